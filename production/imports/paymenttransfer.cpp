// Transfer of staged payment lines; see paymenttransfer.h.
#include "production/imports/paymenttransfer.h"

#include <array>
#include <cstring>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/importfiles.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/postpayment.h"
#include "base/trade/pricingrules.h"
#include "production/imports/paymentmapping.h"
#include "runtime/core/decimal.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"

namespace zrv06::imports {
namespace {

using zrv01::trade::cents;
using rt::inLanguage;

double value(const unsigned char *field, int width)
{
    // Packed BCD with two decimals. The width has to match the field: callers pass 6 for the gross
    // and nett sales, and 5 for the VAT and every deduction.
    return rt::Decimal::fromPackedBcd(field, width, 2).toDouble();
}

// The eight deduction kinds of a line in their order: amount, VAT, VAT code, account code.
struct Kind
{
    const unsigned char *amount;
    const unsigned char *vat;
    const char *vatCode;
    const char *account;
};

// The result holds pointers into the record passed in, not copies, so that record must outlive the
// array and stay unchanged while it is walked.
std::array<Kind, 8> kinds(const QzA93Record &l)
{
    // Each row must keep the amount, VAT, VAT code and account of one kind together. The row order
    // is also the order in which a transfer adds its cost lines.
    return {{{l.Levy, l.LevyVat, l.LevyVatCode, l.OrvaLevyAcc},
             {l.Dues, l.DuesVat, l.DuesVatCode, l.OrvaDuesAcc},
             {l.Commission, l.CommissionVat, l.CommissionVatCode, l.OrvaCommissionAcc},
             {l.BankCharges, l.BankChargesVat, l.BankChargesVatCode, l.OrvaBankChargesAcc},
             {l.FloorCharges, l.FloorChargesVat, l.FloorChargesVatCode, l.OrvaFloorChargesAcc},
             {l.ColdStorage, l.ColdStorageVat, l.ColdStorageVatCode, l.OrvaColdStorageAcc},
             {l.Transport, l.TransportVat, l.TransportVatCode, l.OrvaTransportAcc},
             {l.OtherDeductions, l.OtherDeductionsVat, l.OtherDeductionsVayCode, l.OrvaOtherDeductionsAcc}}};
}

} // namespace

// Adds the deductions as decimals and converts to double only for the result, so the browse shows
// sums free of binary rounding. It reads nothing but the line and stores nothing.
PaymentFigures paymentFigures(const QzA93Record &line, bool technoFresh)
{
    PaymentFigures f;
    rt::Decimal cost = rt::Decimal::fromInt(0), vat = rt::Decimal::fromInt(0);
    for (const Kind &k : kinds(line)) {
        cost = cost + rt::Decimal::fromPackedBcd(k.amount, 5, 2);
        vat = vat + rt::Decimal::fromPackedBcd(k.vat, 5, 2);
    }
    f.totalCost = cost.toDouble();
    f.costVat = vat.toDouble();
    const rt::Decimal gross = rt::Decimal::fromPackedBcd(line.GrossSales, 6, 2);
    const rt::Decimal nett = rt::Decimal::fromPackedBcd(line.NettSales, 6, 2);
    // With gross 1000.00, VAT 150.00, stored nett 900.00 and costs of 80.00, TechnoFresh gives
    // nett sales 850.00 and nett payment 900.00, while Agritel gives 900.00 and 820.00.
    f.nettSales = technoFresh ? (gross - rt::Decimal::fromPackedBcd(line.Vat, 5, 2)).toDouble() : nett.toDouble();
    // Agritel's nett payment is its nett less the costs; a TechnoFresh file's nett is what the
    // agent paid after the deductions it lists, the nett income its payment keeps.
    f.nettPayment = technoFresh ? nett.toDouble() : (nett - cost).toDouble();
    return f;
}

std::vector<rt::RecordFile *> paymentTransferFiles()
{
    std::vector<rt::RecordFile *> files;
    // The staging file belongs in the list because the posted mark has to commit or roll back with
    // the payment it stands for.
    for (rt::FileManager *f : {&ACCESS_QzA93(), &ACCESS_MrPayH(), &ACCESS_MrPayD(), &ACCESS_MrPayC(), &ACCESS_MrDelNH(),
                               &ACCESS_MrDelND(), &ACCESS_MrSAdv()}) {
        if (!f->useFile())
            return {};
        files.push_back(&f->file());
    }
    // Read only: the deductions' accounts.
    if (!ACCESS_MrAccs().useFile())
        return {};
    return files;
}

RowTransfer transferPaymentLine(qint64 position, QList<TransferWarning> *warnings, QString *error, qint32 *paymentNumber)
{
    if (paymentNumber)
        *paymentNumber = 0;
    const std::vector<rt::RecordFile *> files = paymentTransferFiles();
    rt::Transaction transaction;
    // The empty list is tested first, so no transaction is begun when a file could not be opened.
    if (files.empty() || !transaction.begin(1, files)) {
        *error = rt::ThreadContext::current().errorText();
        return RowTransfer::Failed;
    }
    // Loads the QzA93 buffer, which is where transferStagedPayment takes its line from.
    if (!ACCESS_QzA93().file().getPosition(position))
        return RowTransfer::NotPosted;   // another user took the line away meanwhile
    const RowTransfer outcome = transferStagedPayment(warnings, error, paymentNumber);
    if (outcome != RowTransfer::Posted)
        return outcome;   // nothing of the line was stored, or the guard rolls it back
    // The number was already handed out by the transfer, so a failed commit sets it back to 0: the
    // header carrying it was not kept.
    if (!transaction.commit()) {
        if (paymentNumber)
            *paymentNumber = 0;
        *error = rt::ThreadContext::current().errorText();
        return RowTransfer::Failed;
    }
    return RowTransfer::Posted;
}

// Writes step by step without undoing anything itself: after Failed, some records may already be
// written and the caller must roll back. AlreadyPosted and NotPosted return before the first
// write. Only paymentNumber may be null.
RowTransfer transferStagedPayment(QList<TransferWarning> *warnings, QString *error, qint32 *paymentNumber)
{
    if (paymentNumber)
        *paymentNumber = 0;
    rt::FileManager &staging = ACCESS_QzA93();
    const qint64 position = staging.file().position();
    if (A93().Posted != 0)
        return RowTransfer::AlreadyPosted;
    // A copy, so the figures and the pointers from kinds() do not depend on what the staging
    // buffer holds later.
    const QzA93Record line = A93();
    const QString dnNumber = rt::fromStringField(line.OrvaDeliveryNo, 10).trimmed();

    ACCESS_MrDelNH().file().clearBuffer();
    std::memcpy(DELNH().DNNumber, line.OrvaDeliveryNo, sizeof line.OrvaDeliveryNo);
    // A missing note is a warning, not a failure: the line stays unposted and can be transferred
    // once the note exists, and a batch goes on to its next line.
    if (!ACCESS_MrDelNH().fetch(DELNH_DNNUMBERKEY)) {
        warnings->append({inLanguage("Warning! Missing data", "Waarskuwing! Data tekort"),
                          inLanguage("Cannot find delivery note # %1", "Kry nie Afleweringsbrief # %1").arg(dnNumber)});
        return RowTransfer::NotPosted;
    }
    const quint32 agent = DELNH().AgentNumber;

    rt::RecordFile &headers = ACCESS_MrPayH().file();
    const double gross = value(line.GrossSales, 6), nett = value(line.NettSales, 6), vat = value(line.Vat, 5);
    double vatPaid = 0;
    for (const Kind &k : kinds(line))
        vatPaid += value(k.vat, 5);
    vatPaid = cents(vatPaid);
    // What separates gross from nett beyond the deductions' VAT. Gross 1000.00, nett 880.00 and
    // deduction VAT 15.00 give 120.00 - 15.00 = 105.00.
    const double adjustments = cents(cents(gross - nett) - vatPaid);
    bool anyCost = false;
    for (const Kind &k : kinds(line))
        anyCost = anyCost || value(k.amount, 5) != 0;

    // A line with no gross, nett or deduction amount makes no payment at all, yet is still marked
    // posted below, and its number stays 0.
    const bool anything = nett != 0 || gross != 0 || anyCost;
    qint32 number = 0;
    if (anything) {
        headers.clearBuffer();
        MrPayHRecord &h = PAYH();
        h.AgentNumber = agent;
        h.DatePaid = line.StdDatePay;
        rt::toStringField(dnNumber, h.Reference, int(sizeof h.Reference));
        h.GrossAmount = gross;
        h.TotalPaid = nett;
        h.NettIncome = nett;
        h.AccNumber = qint32(line.OrvaSalesAccNo);
        h.VatAmount = vat;
        h.VatPaid = vatPaid;
        h.TotalAdjustments = adjustments;
        // The number the data set gives next (never one given before), drawn inside this
        // transaction so no other line or station takes it.
        if (!headers.add(PAYH_PAYAUTONUMBERKEY)) {
            *error = rt::ThreadContext::current().errorText();
            return RowTransfer::Failed;
        }
        // Read back from the buffer after the add, since the detail and cost lines are tied to the
        // header by this number.
        number = PAYH().PayAutoNumber;
    }
    // Without a gross there is no detail and nothing is posted to the note, but the header and the
    // cost lines are still written.
    if (gross != 0) {
        ACCESS_MrPayD().file().clearBuffer();
        MrPayDRecord &d = PAYD();
        d.PayAutoNumber = number;
        std::memcpy(d.DnNumber, line.OrvaDeliveryNo, sizeof d.DnNumber);
        d.AccNumber = line.OrvaSalesAccNo;
        d.AmountPaid = gross;
        (void)rt::Decimal::fromPackedBcd(line.Vat, 5, 2).toPackedBcd(d.VatAmount, 7, 2);
        // Comes back to the stored nett: 1000.00 - (105.00 + 15.00) = 880.00.
        d.NettAmount = cents(gross - (adjustments + vatPaid));
        // The deliveries' own rule posts the line to its note inside this transaction.
        if (POSTPAYMENT(PaymentLineBefore{}) != PaymentPosting::Posted) {
            *error = rt::ThreadContext::current().errorText();
            return RowTransfer::Failed;
        }
    }
    for (const Kind &k : kinds(line)) {
        const double amount = value(k.amount, 5);
        // An amount other than 0 also made anyCost true, so each cost line written here has a
        // header and a real number.
        if (amount == 0)
            continue;
        qint32 account = 0;
        ACCESS_MrAccs().file().clearBuffer();
        std::memcpy(ACCS().AccCode, k.account, 4);
        // When no account has this code the cost line is still stored, with account 0.
        if (ACCESS_MrAccs().fetch(ACCS_ACCCODEKEY))
            account = ACCS().AccNumber;
        ACCESS_MrPayC().file().clearBuffer();
        MrPayCRecord &c = PAYC();
        c.PayAutoNumber = number;
        std::memcpy(c.DnNumber, line.OrvaDeliveryNo, sizeof c.DnNumber);
        c.AccNumber = account;
        c.CostAmount = amount;
        std::memcpy(c.VatCode, k.vatCode, 2);
        c.VatPart = value(k.vat, 5);
        c.TranDate = line.StdDatePay;
        if (!ACCESS_MrPayC().file().add()) {
            *error = rt::ThreadContext::current().errorText();
            return RowTransfer::Failed;
        }
    }
    // The put below needs the staged line as the current record, so it is read again at the
    // position noted at the start.
    if (!staging.file().getPosition(position)) {
        *error = rt::ThreadContext::current().errorText();
        return RowTransfer::Failed;
    }
    // Marked last, after every payment record was stored, so that a later transfer returns
    // AlreadyPosted instead of paying twice.
    A93().Posted = 1;
    if (!staging.file().put()) {
        *error = rt::ThreadContext::current().errorText();
        return RowTransfer::Failed;
    }
    // Given out only once all writes succeeded, but it holds only if the caller's transaction
    // commits.
    if (paymentNumber && anything)
        *paymentNumber = number;
    return RowTransfer::Posted;
}

} // namespace zrv06::imports
