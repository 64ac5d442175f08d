// Account mapping of staged payment lines; see paymentmapping.h.
#include "production/imports/paymentmapping.h"

#include <cstring>

#include "base/dictionary/agentfiles.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"

namespace zrv06::imports {
namespace {

// Code fields have no terminator, so exactly `width` bytes are looked at. Zero bytes count as
// blank as well as spaces.
bool blank(const char *code, int width)
{
    for (int i = 0; i < width; ++i)
        if (code[i] != ' ' && code[i] != '\0')
            return false;
    return true;
}

// Reads the account of a 4-character code into the MrAccs buffer (cleared when it is missing).
bool fetchAccount(const char *code)
{
    if (!ACCESS_MrAccs().useFile())
        return false;
    // Cleared before the blank test, so that a blank code does not leave the account of an earlier
    // lookup in the buffer.
    ACCESS_MrAccs().file().clearBuffer();
    if (blank(code, 4))
        return false;
    std::memcpy(ACCS().AccCode, code, 4);
    return ACCESS_MrAccs().fetch(ACCS_ACCCODEKEY);
}

} // namespace

// The pointers lead into `l` itself, so writing through them changes the record, and they last
// only as long as it does. An index must mean the same kind in all three arrays.
std::array<char *, AccountKinds> lineAccounts(QzA93Record &l)
{
    return {l.OrvaSalesAcc, l.OrvaLevyAcc, l.OrvaDuesAcc, l.OrvaCommissionAcc, l.OrvaBankChargesAcc,
            l.OrvaFloorChargesAcc, l.OrvaColdStorageAcc, l.OrvaTransportAcc, l.OrvaOtherDeductionsAcc};
}

std::array<char *, AccountKinds> defaultAccounts(QzA94Record &d)
{
    return {d.OrvaSalesAcc, d.OrvaLevyAcc, d.OrvaDuesAcc, d.OrvaCommissionAcc, d.OrvaBankChargesAcc,
            d.OrvaFloorChargesAcc, d.OrvaColdChargesAcc, d.OrvaTransportAcc, d.OrvaOtherDeductionsAcc};
}

std::array<char *, AccountKinds> lineVatCodes(QzA93Record &l)
{
    return {nullptr, l.LevyVatCode, l.DuesVatCode, l.CommissionVatCode, l.BankChargesVatCode,
            l.FloorChargesVatCode, l.ColdStorageVatCode, l.TransportVatCode, l.OtherDeductionsVayCode};
}

bool defaultsComplete(const QzA94Record &defaults)
{
    // defaultAccounts takes a record it may change, so the const one is copied first.
    QzA94Record d = defaults;
    for (const char *code : defaultAccounts(d))
        if (blank(code, 4))
            return false;
    return true;
}

QzA94Record readDefaults()
{
    rt::FileManager &file = ACCESS_QzA94();
    if (file.useFile()) {
        file.file().set(-1);
        if (file.next())
            return A94();
    }
    // Also reached when the file cannot be used. All spaces means all codes are blank, so
    // defaultsComplete is false for this record.
    QzA94Record blankDefaults;
    std::memset(&blankDefaults, ' ', sizeof blankDefaults);
    return blankDefaults;
}

bool writeDefaults(const QzA94Record &defaults)
{
    rt::FileManager &file = ACCESS_QzA94();
    if (!file.useFile())
        return false;
    file.file().set(-1);
    // Must run before the buffer is filled, since it reads the stored record into that buffer.
    // `defaults` must therefore not be A94() itself.
    const bool exists = file.next();
    A94() = defaults;
    return exists ? file.file().put() : file.file().add();
}

void refreshAccounts(QzA93Record &line)
{
    const auto codes = lineAccounts(line);
    const auto vat = lineVatCodes(line);
    for (int k = 0; k < AccountKinds; ++k) {
        const bool found = fetchAccount(codes[size_t(k)]);
        // This is the shared MrAccs buffer, which the next fetch overwrites, so the VAT code and
        // number are copied out within the same pass.
        const MrAccsRecord &account = ACCS();
        // The sales entry of `vat` is nullptr, so index 0 has to take VatCode.
        char *vatCode = k == 0 ? line.VatCode : vat[size_t(k)];
        if (found)
            std::memcpy(vatCode, account.VatCode, 2);
        else
            std::memset(vatCode, ' ', 2);
        if (k == 0)
            line.OrvaSalesAccNo = found ? quint32(account.AccNumber) : 0;
    }
}

void stampAccounts(QzA93Record &line, const QzA94Record &defaults)
{
    QzA94Record d = defaults;
    const auto codes = lineAccounts(line);
    const auto given = defaultAccounts(d);
    // A blank code with default "4000" becomes "4000"; a line already holding "4100" keeps it.
    // Filling comes before refreshAccounts so that the VAT codes belong to the final accounts.
    for (int k = 0; k < AccountKinds; ++k)
        if (blank(codes[size_t(k)], 4))
            std::memcpy(codes[size_t(k)], given[size_t(k)], 4);
    refreshAccounts(line);
}

// Spaces around the code are ignored. An empty code returns false without a lookup, leaving the
// MrAccs buffer as it was.
bool accountExists(const QString &code)
{
    char field[4];
    rt::toStringField(code.trimmed(), field, 4);
    return !code.trimmed().isEmpty() && fetchAccount(field);
}

} // namespace zrv06::imports
