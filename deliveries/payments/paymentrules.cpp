// Payment rules. Every writing rule checks and writes inside one transaction over the files it
// changes and leaves its messages to the caller, after the transaction has ended.
#include "deliveries/payments/paymentrules.h"

#include <cstring>
#include <set>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/outstanding.h"
#include "base/trade/paymententry.h"
#include "base/trade/paymenttotals.h"
#include "base/trade/pricingrules.h"
#include "deliveries/payments/paymentfiles.h"
#include "runtime/core/decimal.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/records/transaction.h"

namespace zrv05 {

using namespace paymentfiles;

namespace {

constexpr int LockSeconds = 1;

QString reason()
{
    return rt::ThreadContext::current().errorText();
}

PaymentResult failed()
{
    PaymentResult r;
    r.reason = reason();
    return r;
}

// The files a payment's writes touch; one transaction covers their database.
std::vector<rt::RecordFile *> paymentFiles()
{
    return {&ACCESS_MrDelNH().file(), &ACCESS_MrDelND().file(), &ACCESS_MrSAdv().file(),
            &ACCESS_MrPayH().file(), &ACCESS_MrPayD().file(), &ACCESS_MrPayC().file()};
}

bool openPaymentFiles()
{
    return useFiles({&ACCESS_MrDelNH(), &ACCESS_MrDelND(), &ACCESS_MrSAdv(), &ACCESS_MrPayH(), &ACCESS_MrPayD(),
                     &ACCESS_MrPayC()});
}

using zrv01::trade::cents;
using zrv01::trade::PaymentEntry;
using zrv01::trade::PaymentHold;

// Payment `payment` as a refusal names it: its reference, or its number when it has none; taken
// from `header` when that is the payment, else from file. The thread's buffers are kept.
QString labelOf(qint32 payment, const MrPayHRecord *header = nullptr)
{
    MrPayHRecord h{};
    if (header && header->PayAutoNumber == payment) {
        h = *header;
    } else {
        const MrPayHRecord kept = PAYH();
        if (fetchHeader(payment))
            h = PAYH();
        PAYH() = kept;
    }
    const QString reference = textOf(h.Reference);
    return reference.isEmpty() ? QString::number(payment) : reference;
}

PaymentResult refused(PaymentRefusal why, const QString &payment, const QString &reason = QString())
{
    PaymentResult r;
    r.refused = why;
    r.payment = payment;
    r.reason = reason;
    return r;
}

// A refusal for a payment a form holds, or that cannot be told to be free; None when it is.
PaymentResult refusalOf(PaymentHold hold, qint32 payment, const QString &reason)
{
    switch (hold) {
    case PaymentHold::Free: break;
    case PaymentHold::Entered: return refused(PaymentRefusal::BeingEntered, labelOf(payment));
    case PaymentHold::Unknown: return refused(PaymentRefusal::Unknown, labelOf(payment), reason);
    }
    return PaymentResult{};
}

// Whether payment `payment`'s header is on file, in `onFile`; false (the thread's error status
// set) when it cannot be read. PAYH() is kept.
bool headerOnFile(qint32 payment, bool *onFile)
{
    const MrPayHRecord kept = PAYH();
    *onFile = fetchHeader(payment);
    const bool read = *onFile || ACCESS_MrPayH().file().errorCode() == rt::fileerror::NotFound;
    PAYH() = kept;
    return read;
}


} // namespace

double quantityPaidOnNote(const QString &dnNumber)
{
    if (!ACCESS_MrPayD().useFile())
        return 0;
    const MrPayDRecord kept = PAYD();
    rt::RecordFile &file = ACCESS_MrPayD().file();
    file.clearBuffer();
    putText(PAYD().DnNumber, dnNumber);
    const QByteArray number(PAYD().DnNumber, sizeof PAYD().DnNumber);
    file.setFromBuffer(PAYD_DNNUMBERKEY);
    rt::Decimal sum = rt::Decimal::fromInt(0);
    while (ACCESS_MrPayD().next() && QByteArray(PAYD().DnNumber, sizeof PAYD().DnNumber) == number)
        sum = sum + rt::Decimal::fromDouble(PAYD().QtyPaid, 3);
    PAYD() = kept;
    return sum.toDouble();
}

bool proposePaymentLine()
{
    if (!useFiles({&ACCESS_MrDelNH(), &ACCESS_MrPayD()}) || !fetchNote(textOf(PAYD().DnNumber)))
        return false;
    MrPayDRecord &line = PAYD();
    if (cents(line.AmountPaid) != 0)
        return true;
    const MrDelNHRecord note = DELNH();
    const double q = quantityPaidOnNote(textOf(line.DnNumber));
    line.QtyPaid = std::max(0.0, note.UnitsSold - q);
    line.UnitPrice = note.UnitsSold != 0 ? note.TotalSales / note.UnitsSold : 0;
    line.AmountPaid = std::max(0.0, note.TotalSales - note.TotalPaid);
    DELNH() = note;
    return true;
}

bool deliveryLinePaidOnPayment(qint32 payment, qint32 item, qint32 exceptLink)
{
    if (!ACCESS_MrPayDA().useFile())
        return false;
    rt::RecordFile &file = ACCESS_MrPayDA().file();
    file.clearBuffer();
    PAYDA().PayAutoNumber = payment;
    PAYDA().ItemAutoNumber = item;
    file.setFromBuffer(PAYDA_KEYPAYAUTOITEMAUTO);
    while (ACCESS_MrPayDA().next() && PAYDA().PayAutoNumber == payment && PAYDA().ItemAutoNumber == item)
        if (exceptLink == 0 || PAYDA().DetailCostNumber != exceptLink)
            return true;
    return false;
}

qint32 highestCostLink(qint32 payment)
{
    const MrPayDRecord kept = PAYD();
    qint32 highest = 0;
    (void)eachLine(payment, [&highest] {
        highest = std::max(highest, qint32(PAYD().DetailCostNumber));
        return true;
    });
    PAYD() = kept;
    return highest;
}

PaymentPosting savePaymentLine(const PaymentLineBefore &before, QString *why)
{
    if (!openPaymentFiles()) {
        if (why)
            *why = reason();
        return PaymentPosting::Failed;
    }
    const MrPayDRecord asCalled = PAYD();
    PaymentPosting result = PaymentPosting::Failed;
    {
        rt::Transaction transaction;
        if (!transaction.begin(LockSeconds, paymentFiles())) {
            if (why)
                *why = reason();
            return PaymentPosting::Failed;
        }
        bool onFile = false;
        if (!headerOnFile(asCalled.PayAutoNumber, &onFile)) {
            if (why)
                *why = reason();
            return PaymentPosting::Failed;
        }
        if (!onFile)
            return PaymentPosting::PaymentMissing;
        std::set<qint64> fromFile;
        if (!linesFromPaymentFile(asCalled.PayAutoNumber, &fromFile)) {
            if (why)
                *why = reason();
            return PaymentPosting::Failed;
        }
        if (!before.stored) {
            // A number given again is a line of the form's: a mark left by a line that had it goes.
            PAYD().DetailCostNumber = highestCostLink(asCalled.PayAutoNumber) + 1;
            zrv01::trade::PaymentFileMarks marks;
            if (!marks.forget(asCalled.PayAutoNumber, PAYD().DetailCostNumber)) {
                if (why)
                    *why = reason();
                return PaymentPosting::Failed;
            }
        }
        // The account the form shows must still be the one on file.
        if (!RELATE_MrPayD().chosenStillStored()) {
            if (why)
                *why = reason();
            return PaymentPosting::Failed;
        }
        const MrPayDRecord line = PAYD();
        result = POSTPAYMENT(before);
        const qint64 written = ACCESS_MrPayD().file().position();
        // The costs of a line moved to another note go with it.
        const QString paid = textOf(line.DnNumber);
        if (result == PaymentPosting::Posted && before.stored
            && before.dnNumber.trimmed().compare(paid, Qt::CaseInsensitive) != 0) {
            const MrPayDRecord saved = PAYD();
            char oldNumber[10];
            putText(oldNumber, before.dnNumber.trimmed());
            const bool walked = eachCost(line.PayAutoNumber, [&] {
                if (!sameCostLine(PAYC(), line.PayAutoNumber, oldNumber, line.DetailCostNumber))
                    return true;
                putText(PAYC().DnNumber, paid);
                return ACCESS_MrPayC().tryUpdate();
            });
            PAYD() = saved;
            if (!walked)
                result = PaymentPosting::Failed;
        }
        // The header follows its lines at every step, so a station that stops here leaves it whole.
        // The line is read again as the totals left it, so the caller's list finds the line it
        // saved (not another its totalling read last) and shows its stored figures.
        if (result == PaymentPosting::Posted
            && (!totalHeader(line.PayAutoNumber, &fromFile) || !ACCESS_MrPayD().file().getPosition(written) || !transaction.commit()))
            result = PaymentPosting::Failed;
        if (result != PaymentPosting::Posted && why)
            *why = reason();
    }
    if (result != PaymentPosting::Posted)
        PAYD() = asCalled;
    return result;
}

PaymentResult deletePaymentLine(const PaymentEntry *own)
{
    const MrPayDRecord line = PAYD();
    if (!openPaymentFiles())
        return failed();
    PaymentResult r;
    rt::Transaction transaction;
    if (!transaction.begin(LockSeconds, paymentFiles()))
        return failed();
    QString why;
    if (const PaymentHold hold = zrv01::trade::paymentBeingEntered(ACCESS_MrPayH().file(), line.PayAutoNumber, own, &why);
        hold != PaymentHold::Free)
        return refusalOf(hold, line.PayAutoNumber, why);
    // The lines are told before the change, as every rule here tells them.
    std::set<qint64> fromFile;
    if (!linesFromPaymentFile(line.PayAutoNumber, &fromFile))
        return failed();
    if (!eachCost(line.PayAutoNumber, [&] {
            if (sameCostLine(PAYC(), line.PayAutoNumber, line.DnNumber, line.DetailCostNumber))
                return ACCESS_MrPayC().tryDelete();
            return true;
        }))
        return failed();
    // The line is read again: the reversal deletes the record read.
    ACCESS_MrPayD().file().clearBuffer();
    PAYD().PayAutoNumber = line.PayAutoNumber;
    std::memcpy(PAYD().DnNumber, line.DnNumber, sizeof line.DnNumber);
    PAYD().DetailCostNumber = line.DetailCostNumber;
    if (!ACCESS_MrPayD().tryFetch(PAYD_PAYAUTODNDETAILCOSTKEY))
        return failed();
    const PaymentPosting posted = REVERSEPAYMENT();
    zrv01::trade::PaymentFileMarks marks;
    if (posted == PaymentPosting::Failed || !marks.forget(line.PayAutoNumber, line.DetailCostNumber)
        || !totalHeader(line.PayAutoNumber, &fromFile) || !transaction.commit())
        return failed();
    if (posted == PaymentPosting::NoteMissing)
        r.notesMissing << textOf(line.DnNumber);
    r.ok = true;
    return r;
}

PaymentResult writeGeneratedCosts(const std::vector<GeneratedCost> &costs, bool workedOutAgain)
{
    PaymentResult r;
    if (costs.empty()) {
        r.ok = true;
        return r;
    }
    const MrPayDRecord line = PAYD();
    const qint32 payment = PAYH().PayAutoNumber;
    if (!openPaymentFiles())
        return failed();
    rt::Transaction transaction;
    if (!transaction.begin(LockSeconds, paymentFiles()))
        return failed();
    bool onFile = false;
    if (!headerOnFile(payment, &onFile))
        return failed();
    if (!onFile)
        return refused(PaymentRefusal::Gone, labelOf(payment, &PAYH()));
    std::set<qint64> fromFile;
    if (!linesFromPaymentFile(payment, &fromFile))
        return failed();
    // What the note's other payments booked may have changed while the user read the messages
    // (another station's Auto on the same note): the costs stand only as worked out from what is
    // on file now.
    if (workedOutAgain) {
        QStringList messages;
        const std::vector<GeneratedCost> again = marketCostsOfLine(messages);
        PAYD() = line;
        if (again != costs)
            return refused(PaymentRefusal::Changed, labelOf(payment, &PAYH()));
    }
    if (!eachCost(payment, [&] {
            if (!sameCostLine(PAYC(), payment, line.DnNumber, line.DetailCostNumber))
                return true;
            for (const GeneratedCost &c : costs)
                if (c.account == PAYC().AccNumber)
                    return ACCESS_MrPayC().tryDelete();
            return true;
        }))
        return failed();
    for (const GeneratedCost &c : costs) {
        ACCESS_MrPayC().file().clearBuffer();
        MrPayCRecord &cost = PAYC();
        cost.PayAutoNumber = payment;
        cost.AccNumber = c.account;
        cost.CostAmount = c.amount;
        putText(cost.VatCode, c.vatCode);
        cost.VatPart = c.vatPart;
        std::memcpy(cost.DnNumber, line.DnNumber, sizeof line.DnNumber);
        cost.DetailCostNumber = line.DetailCostNumber;
        if (!ACCESS_MrPayC().tryInsert())
            return failed();
    }
    if (!totalHeader(payment, &fromFile) || !transaction.commit())
        return failed();
    r.ok = true;
    return r;
}

PaymentResult writeCost(bool insert)
{
    const MrPayCRecord cost = PAYC();
    if (!openPaymentFiles())
        return failed();
    rt::Transaction transaction;
    if (!transaction.begin(LockSeconds, paymentFiles()))
        return failed();
    bool onFile = false;
    if (!headerOnFile(cost.PayAutoNumber, &onFile))
        return failed();
    if (!onFile)
        return refused(PaymentRefusal::Gone, labelOf(cost.PayAutoNumber, &PAYH()));
    std::set<qint64> fromFile;
    if (!linesFromPaymentFile(cost.PayAutoNumber, &fromFile))
        return failed();
    PAYC() = cost;
    // The account and VAT code the form shows must still be the ones on file.
    if (!RELATE_MrPayC().chosenStillStored())
        return failed();
    if (!(insert ? ACCESS_MrPayC().tryInsert() : ACCESS_MrPayC().tryUpdate()))
        return failed();
    const MrPayCRecord written = PAYC();
    if (!totalHeader(cost.PayAutoNumber, &fromFile) || !transaction.commit())
        return failed();
    PAYC() = written;
    PaymentResult r;
    r.ok = true;
    return r;
}

PaymentResult deleteCost(const PaymentEntry *own)
{
    const MrPayCRecord cost = PAYC();
    if (!openPaymentFiles())
        return failed();
    rt::Transaction transaction;
    if (!transaction.begin(LockSeconds, paymentFiles()))
        return failed();
    QString why;
    if (const PaymentHold hold = zrv01::trade::paymentBeingEntered(ACCESS_MrPayH().file(), cost.PayAutoNumber, own, &why);
        hold != PaymentHold::Free)
        return refusalOf(hold, cost.PayAutoNumber, why);
    std::set<qint64> fromFile;
    if (!linesFromPaymentFile(cost.PayAutoNumber, &fromFile))
        return failed();
    // The cost is found again inside the transaction by what it is, among the costs of its line,
    // and must still hold every field as read: another station may have changed or deleted it,
    // and added another in its place, meanwhile. The place it was read at proves nothing once the
    // list that read it has let the file go.
    rt::RecordFile &costs = ACCESS_MrPayC().file();
    const QByteArray asRead(reinterpret_cast<const char *>(&cost), sizeof cost);
    costs.clearBuffer();
    PAYC().PayAutoNumber = cost.PayAutoNumber;
    std::memcpy(PAYC().DnNumber, cost.DnNumber, sizeof cost.DnNumber);
    PAYC().DetailCostNumber = cost.DetailCostNumber;
    costs.setFromBuffer(PAYC_PAYAUTODNDETAILCOSTKEY);
    bool found = false;
    while (!found && ACCESS_MrPayC().next()
           && sameCostLine(PAYC(), cost.PayAutoNumber, cost.DnNumber, cost.DetailCostNumber)) {
        found = costs.getUnchanged(costs.position(), asRead);
        if (!found && costs.errorCode() != rt::fileerror::ChangedByOther)
            return failed();
    }
    if (!found) {
        const int code = costs.errorCode();
        if (code != rt::fileerror::NoError && code != rt::fileerror::NoRecord && code != rt::fileerror::ChangedByOther
            && code != rt::fileerror::NotFound)
            return failed();
        PaymentResult r;
        r.reason = rt::errorTemplate(rt::ErrorId::DeletedElsewhere);
        return r;
    }
    if (!ACCESS_MrPayC().tryDelete() || !totalHeader(cost.PayAutoNumber, &fromFile) || !transaction.commit())
        return failed();
    PaymentResult r;
    r.ok = true;
    return r;
}

PaymentResult saveHeaderEntries(const MrPayHRecord &entries)
{
    if (!openPaymentFiles())
        return failed();
    rt::Transaction transaction;
    if (!transaction.begin(LockSeconds, paymentFiles()))
        return failed();
    if (!fetchHeader(entries.PayAutoNumber))
        return failed();
    PAYH().DatePaid = entries.DatePaid;
    PAYH().AgentNumber = entries.AgentNumber;
    std::memcpy(PAYH().Reference, entries.Reference, sizeof entries.Reference);
    // The agent the form shows must still be the one on file.
    if (!RELATE_MrPayH().chosenStillStored())
        return failed();
    if (!ACCESS_MrPayH().tryUpdate() || !totalHeader(entries.PayAutoNumber))
        return failed();
    if (!fetchHeader(entries.PayAutoNumber))
        return failed();
    const MrPayHRecord stored = PAYH();
    if (!transaction.commit())
        return failed();
    PAYH() = stored;
    PaymentResult r;
    r.ok = true;
    return r;
}

bool paymentAsWritten(const MrPayHRecord &asWritten, bool *same)
{
    const MrPayHRecord kept = PAYH();
    const bool found = ACCESS_MrPayH().useFile() && fetchHeader(asWritten.PayAutoNumber);
    const bool read = found || ACCESS_MrPayH().file().errorCode() == rt::fileerror::NotFound;
    const MrPayHRecord &h = PAYH();
    *same = found && h.AgentNumber == asWritten.AgentNumber && h.DatePaid == asWritten.DatePaid
            && std::memcmp(h.Reference, asWritten.Reference, sizeof h.Reference) == 0;
    PAYH() = kept;
    return read;
}

int costsWithoutNote(qint32 payment)
{
    if (!ACCESS_MrPayC().useFile())
        return 0;
    const MrPayCRecord kept = PAYC();
    int n = 0;
    (void)eachCost(payment, [&n] {
        if (textOf(PAYC().DnNumber).isEmpty())
            ++n;
        return true;
    });
    PAYC() = kept;
    return n;
}

PaymentResult settlePayment(qint32 payment, bool dropCostsWithoutNote)
{
    PaymentResult r;
    if (!openPaymentFiles())
        return failed();
    rt::Transaction transaction;
    if (!transaction.begin(LockSeconds, paymentFiles()))
        return failed();
    ACCESS_MrPayH().file().clearBuffer();
    PAYH().PayAutoNumber = payment;
    if (payment == 0 || !ACCESS_MrPayH().tryFetch(PAYH_PAYAUTONUMBERKEY)) {
        r.ok = true;
        return r;
    }
    const MrPayHRecord header = PAYH();
    // Costs: dated with the payment; a cost stored before its figures were kept in cents is
    // stored in cents now.
    if (!eachCost(payment, [&] {
            MrPayCRecord &cost = PAYC();
            if (textOf(cost.DnNumber).isEmpty() && dropCostsWithoutNote)
                return ACCESS_MrPayC().tryDelete();
            const double amount = cents(cost.CostAmount), vat = cents(cost.VatPart);
            if (cost.TranDate == header.DatePaid && cost.CostAmount == amount && cost.VatPart == vat)
                return true;
            cost.TranDate = header.DatePaid;
            cost.CostAmount = amount;
            cost.VatPart = vat;
            return ACCESS_MrPayC().tryUpdate();
        }))
        return failed();
    // Lines and header: their totals as they stand on file, so a form left by Cancel or its
    // close box after a line changed still totals what it holds.
    if (!totalHeader(payment))
        return failed();
    if (!fetchHeader(payment))
        return failed();
    const MrPayHRecord totalled = PAYH();
    if (!transaction.commit())
        return failed();
    PAYH() = totalled;
    r.ok = true;
    return r;
}

PaymentResult deleteWholePayment(qint32 payment, const PaymentEntry *own, const MrPayHRecord *asWritten,
                                 bool exportedToo)
{
    PaymentResult r;
    if (!openPaymentFiles())
        return failed();
    // Taken until the transaction has ended, so no form opens the payment while it goes.
    zrv01::trade::PaymentTaking taking;
    rt::Transaction transaction;
    if (!transaction.begin(LockSeconds, paymentFiles()))
        return failed();
    if (PaymentResult taken = takePayment(taking, payment, own); !taken.ok)
        return taken;
    // A form's own payment goes only while it is the one the form wrote: its number may have been
    // given again to another station's payment.
    if (asWritten) {
        bool same = false;
        if (!paymentAsWritten(*asWritten, &same))
            return failed();
        if (!same)
            return refused(PaymentRefusal::Gone, labelOf(payment, asWritten));
    }
    // Exported since the user was asked: the accounting package keeps it, so it stays.
    if (!exportedToo) {
        const MrPayHRecord kept = PAYH();
        const bool exported = fetchHeader(payment) && PAYH().Transferred != 0;
        PAYH() = kept;
        if (exported)
            return refused(PaymentRefusal::Changed, labelOf(payment, asWritten));
    }
    // Each line leaves its note by the one reversal every delete uses, which leaves the sales
    // advices alone: posting never added to them.
    std::vector<qint64> lines;
    if (!eachLine(payment, [&lines] {
            lines.push_back(ACCESS_MrPayD().file().position());
            return true;
        }))
        return failed();
    for (const qint64 position : lines) {
        if (!ACCESS_MrPayD().file().getPosition(position))
            return failed();
        const QString number = textOf(PAYD().DnNumber);
        const PaymentPosting reversed = REVERSEPAYMENT();
        if (reversed == PaymentPosting::Failed)
            return failed();
        if (reversed == PaymentPosting::NoteMissing && !r.notesMissing.contains(number))
            r.notesMissing << number;
    }
    if (!eachCost(payment, [] { return ACCESS_MrPayC().tryDelete(); }))
        return failed();
    zrv01::trade::PaymentFileMarks marks;
    if (!marks.forget(payment))
        return failed();
    if (fetchHeader(payment) && !ACCESS_MrPayH().tryDelete())
        return failed();
    if (!transaction.commit())
        return failed();
    r.ok = true;
    return r;
}

PaymentResult takePayment(zrv01::trade::PaymentTaking &taking, qint32 payment, const PaymentEntry *own)
{
    QString why;
    const PaymentHold hold = taking.take(ACCESS_MrPayH().file(), payment, own, &why);
    PaymentResult r = refusalOf(hold, payment, why);
    r.ok = hold == PaymentHold::Free;
    return r;
}

PaymentResult holdForEntry(PaymentEntry &entry, qint32 payment)
{
    QString why;
    zrv01::trade::EntryRefused cause = zrv01::trade::EntryRefused::Unknown;
    if (entry.hold(ACCESS_MrPayH().file(), payment, &why, &cause)) {
        PaymentResult r;
        r.ok = true;
        return r;
    }
    if (cause == zrv01::trade::EntryRefused::Entered)
        return refused(PaymentRefusal::BeingEntered, labelOf(payment));
    PaymentResult r;
    r.reason = why;
    return r;
}

QString refusalText(const PaymentResult &result)
{
    switch (result.refused) {
    case PaymentRefusal::None: break;
    case PaymentRefusal::BeingEntered:
        return rt::inLanguage("Payment %1 is being entered at another window or station. Nothing was changed.",
                              "Betaling %1 word by 'n ander venster of werkstasie ingevoer. Niks is verander nie.")
            .arg(result.payment);
    case PaymentRefusal::Gone:
        return rt::inLanguage("Payment %1 is no longer on file: another window or station has deleted it. Nothing "
                              "was changed.",
                              "Betaling %1 is nie meer op lêer nie: 'n ander venster of werkstasie het dit geskrap. "
                              "Niks is verander nie.")
            .arg(result.payment);
    case PaymentRefusal::Unknown:
        return rt::inLanguage("Whether payment %1 is being entered at another window or station cannot be told (%2). "
                              "Nothing was changed.",
                              "Of betaling %1 by 'n ander venster of werkstasie ingevoer word, kan nie bepaal word nie "
                              "(%2). Niks is verander nie.")
            .arg(result.payment, result.reason);
    case PaymentRefusal::Changed:
        return rt::inLanguage("Payment %1 was changed by another window or station meanwhile. Nothing was changed: "
                              "look at it again and try again.",
                              "Betaling %1 is intussen deur 'n ander venster of werkstasie verander. Niks is verander "
                              "nie: kyk weer daarna en probeer weer.")
            .arg(result.payment);
    }
    return QString();
}

bool reconcileNotePaid(double paidOnLines)
{
    const MrDelNHRecord before = DELNH();
    // The note as it stands on file now, so that the write goes over what is stored.
    if (!fetchNote(textOf(before.DNNumber))) {
        DELNH() = before;
        return ACCESS_MrDelNH().file().errorCode() == rt::fileerror::NotFound;
    }
    MrDelNHRecord &note = DELNH();
    const double storedPaid = note.TotalPaid;
    if (cents(note.TotalPaid) != cents(paidOnLines))
        note.TotalPaid = paidOnLines;
    const rt::Decimal stored = rt::Decimal::fromPackedBcd(note.TotalOutstanding, int(sizeof note.TotalOutstanding), 2);
    const rt::Decimal wanted =
        zrv01::trade::outstandingAmount(note.TotalSales, note.TotalPaid, note.ProvDeductions, OutstandingVariant::B);
    // A stored outstanding amount of 0 is left alone unless the paid total moved.
    if (note.TotalPaid == storedPaid && (stored == rt::Decimal::fromInt(0) || stored == wanted))
        return true;
    if (!CALCOUTSTANDING(OutstandingVariant::B) || !ACCESS_MrDelNH().tryUpdate()) {
        note = before;
        return false;
    }
    return true;
}

} // namespace zrv05
