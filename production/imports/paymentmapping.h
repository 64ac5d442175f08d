// Account mapping of staged payment lines: the nine account codes of a line (the sales account
// and one per deduction kind), the defaults of QzA94 stamped on lines that lack them, and the
// account number and VAT codes each code brings from MrAccs. Codes the user set on a line stay.
#pragma once

#include <array>

#include <QString>

#include "base/dictionary/importfiles.h"
#include "zrv06_export.h"

namespace zrv06::imports {

// The nine kinds in their order: sales, levy, dues, commission, bank charges, floor charges,
// cold storage, transport, other deductions.
constexpr int AccountKinds = 9;

// The code fields of a staged line, of the defaults record, and each deduction kind's VAT code
// field on the line (nullptr for the sales account, whose VAT code is A93:VatCode).
ORVA_ZRV06_EXPORT std::array<char *, AccountKinds> lineAccounts(QzA93Record &line);
ORVA_ZRV06_EXPORT std::array<char *, AccountKinds> defaultAccounts(QzA94Record &defaults);
ORVA_ZRV06_EXPORT std::array<char *, AccountKinds> lineVatCodes(QzA93Record &line);

// Whether every one of the nine default codes is set.
[[nodiscard]] ORVA_ZRV06_EXPORT bool defaultsComplete(const QzA94Record &defaults);
// The first (only) defaults record into `defaults`; a blank record when there is none.
ORVA_ZRV06_EXPORT QzA94Record readDefaults();
// Writes `defaults` as the one defaults record (added when there is none); false on failure.
[[nodiscard]] ORVA_ZRV06_EXPORT bool writeDefaults(const QzA94Record &defaults);

// Gives each blank code of `line` its default, then sets the line's sales account number and
// every VAT code from the account record of each code (0 and blank for a code MrAccs lacks).
ORVA_ZRV06_EXPORT void stampAccounts(QzA93Record &line, const QzA94Record &defaults);
// The same lookups alone, for codes typed or chosen on the form.
ORVA_ZRV06_EXPORT void refreshAccounts(QzA93Record &line);
// Whether `code` is an account of MrAccs (its record then stands in the MrAccs buffer).
[[nodiscard]] ORVA_ZRV06_EXPORT bool accountExists(const QString &code);

} // namespace zrv06::imports
