// The pricing rules of deliveries, sales advices and payments: the VAT part of an amount, the VAT
// of a sales advice, the transport tariff of a delivery line and the market deductions of a sale.
// Plain functions over the calling thread's record buffers and master files; no window. They open
// the master files they read on first use and leave them open for the thread.
#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "runtime/core/decimal.h"

#include "zrv01_export.h"

struct MrTranCoRecord;

// The VAT part of an amount and the amount without it.
struct VatPart
{
    double vat = 0;      // the VAT part
    double amount = 0;   // the amount, less the VAT part when it included VAT
};

// CALCVATPART: the VAT part of `amount` at the rate of `vatCode` (MrVat). Status "I" (exactly, upper
// case) means the amount includes VAT: vat = amount - amount * 100 / (rate + 100) and the amount
// drops by it; any other status puts VAT on top: vat = rate / 100 * amount. A code that is not in
// MrVat (blank included) gives no VAT and leaves the amount as it is. Leaves the MrVat buffer
// holding the rate read.
[[nodiscard]] ORVA_ZRV01_EXPORT VatPart CALCVATPART(double amount, const QString &vatCode, const QString &vatStatus);

namespace zrv01::trade {

// The same rule at a known rate in percent, without reading MrVat.
[[nodiscard]] ORVA_ZRV01_EXPORT VatPart vatPartAtRate(double amount, double rate, bool inclusive);
// A money figure rounded half away from zero to cents, as the payments keep their costs and VAT
// so that every total worked from them adds up to what is shown.
[[nodiscard]] ORVA_ZRV01_EXPORT double cents(double amount);
// The VAT of a payment's cost or line at `rate` percent, rounded to cents where it is worked out;
// an amount that included VAT drops by the rounded VAT (vatPartAtRate's rule otherwise).
[[nodiscard]] ORVA_ZRV01_EXPORT VatPart vatPartInCents(double amount, double rate, bool inclusive);
// The rate in percent of `vatCode`; 0 when the code is blank or not in MrVat.
[[nodiscard]] ORVA_ZRV01_EXPORT double vatRate(const QString &vatCode);

// A sale's income: `quantity` x `price` worked in decimals (the quantity to 6 places, the price
// to 8) and rounded half away from zero to cents, as a sales advice stores its income: 12.5 at
// 110.555 is 1381.9375, stored as 1381.94. The price itself is kept as it was given.
[[nodiscard]] ORVA_ZRV01_EXPORT double salesIncome(double quantity, double price);

// A sales advice's VAT: its income (never inclusive of VAT) at the rate of its VAT code, rounded
// half away from zero to cents as SAdv:VatAmount holds it.
[[nodiscard]] ORVA_ZRV01_EXPORT double salesAdviceVat(double income, const QString &vatCode);

// The market deductions of one sale, with the rows whose cost account was missing counted.
struct Deductions
{
    double amount = 0;        // the deductions in cents, as the sales advice shows and stores them
    int missingAccounts = 0;  // rows that deducted nothing because MrAccs has no such account
    int missingPacks = 0;     // per-mass-unit rows that deducted nothing because the pack is missing
};

// The deductions of a sale of `quantity` units for `income` at `market` of a line of `crop` in
// `pack`: the market's MrMDed rows of the crop in sequence order, each by its account's kind
// (1 fixed, 2 percentage of the income, or of the running nett when the row's DeductType is 2,
// 3 per unit sold, 4 per mass unit of the pack; a missing pack deducts nothing for that row).
// The rows are summed exactly and the sum rounded half away from zero to cents once. Reads MrMDed,
// MrAccs and MrPack; shows nothing.
[[nodiscard]] ORVA_ZRV01_EXPORT Deductions marketDeductions(double income, double quantity, qint32 market,
                                                            quint32 crop, quint32 pack);

// One deduction row of a sale as marketDeductions works it, unrounded, with its account and the
// row's VAT code and status. A row whose account is missing deducts nothing.
struct DeductionRow
{
    qint32 account = 0;
    rt::Decimal amount;
    QString vatCode;
    QString vatStatus;
    bool accountMissing = false;
};

// The rows marketDeductions sums, in sequence order; `missing` (may be null) counts the rows
// whose account or pack is missing.
[[nodiscard]] ORVA_ZRV01_EXPORT std::vector<DeductionRow> marketDeductionRows(double income, double quantity,
                                                                              qint32 market, quint32 crop, quint32 pack,
                                                                              Deductions *missing = nullptr);

// A market's MrMDed row of a crop as stored, with its account's kind: what a sale's deduction row
// is worked from.
struct DeductionRule
{
    qint32 account = 0;
    bool accountMissing = false;
    quint16 kind = 0;        // the account's Accs:TypeOfDeduction
    quint8 deductType = 0;   // MDed:DeductType (2: a percentage of the running nett)
    rt::Decimal amount;      // MDed:Amount
    QString vatCode;
    QString vatStatus;
};

// The rows of `market` for `crop` in sequence order, each with its account read; empty when the
// files cannot be opened. Work that prices many sales of one market and crop inside one
// transaction (nobody writes the rows meanwhile) reads them once and works each sale from them.
[[nodiscard]] ORVA_ZRV01_EXPORT std::vector<DeductionRule> marketDeductionRules(qint32 market, quint32 crop);
// marketDeductionRows and marketDeductions of a sale from rules read by marketDeductionRules.
// Reads MrPack for a row per mass unit.
[[nodiscard]] ORVA_ZRV01_EXPORT std::vector<DeductionRow> marketDeductionRows(const std::vector<DeductionRule> &rules,
                                                                              double income, double quantity, quint32 pack,
                                                                              Deductions *missing = nullptr);
[[nodiscard]] ORVA_ZRV01_EXPORT Deductions marketDeductions(const std::vector<DeductionRule> &rules, double income,
                                                            double quantity, quint32 pack);

} // namespace zrv01::trade

// SALESADVICEVAT: SAdv:VatAmount of the advice in the MrSAdv buffer from its SAdv:SalesIncome and
// SAdv:VatCode.
ORVA_ZRV01_EXPORT void SALESADVICEVAT();

// TRANSPORTTARIFF: the transport of the line in the MrDelND buffer on the note in the MrDelNH
// buffer. A line without a pack keeps its transport fields; a note without market or transporter
// clears them (blank VAT code, no cost, no VAT). Otherwise every tariff of the note's transporter
// and market and the line's crop and pack whose dates hold the note's date (both ends included)
// sets, in key order, DelND:VatCode, DelND:TransportCosts (QtyLoaded x cost, less the VAT part
// when the tariff includes VAT) and DelND:TransportVAT, so the last such tariff wins; when none
// holds the date the fields stay as they were.
ORVA_ZRV01_EXPORT void TRANSPORTTARIFF();

namespace zrv01::trade {
// The tariffs TRANSPORTTARIFF walks (MrTranCo of transporter `transport`, `market`, `crop` and
// `pack`, in key order); empty when the file cannot be opened. Work that prices many lines inside
// one transaction (nobody writes the tariffs meanwhile) reads them once per transporter, market,
// crop and pack and works each line from them.
[[nodiscard]] ORVA_ZRV01_EXPORT std::vector<MrTranCoRecord> transportTariffs(quint32 transport, qint32 market, quint32 crop,
                                                                             quint32 pack);
// TRANSPORTTARIFF with the tariffs of the line's transporter, market, crop and pack read by
// transportTariffs: `tariffs` asks for them (called only for a line that has a pack, on a note with
// market and transporter).
ORVA_ZRV01_EXPORT void transportTariff(const std::function<const std::vector<MrTranCoRecord> &()> &tariffs);
} // namespace zrv01::trade

// CALCMARKETDEDUCTIONS: the deductions of a sale of `quantitySold` for `income` on the line in the
// MrDelND buffer of the note in the MrDelNH buffer (zrv01::trade::marketDeductions). Each row
// whose account is missing shows "Unable to find Market Account ..." once and deducts nothing.
// Call it outside any transaction: the warning waits for the user.
[[nodiscard]] ORVA_ZRV01_EXPORT double CALCMARKETDEDUCTIONS(double income, double quantitySold);
