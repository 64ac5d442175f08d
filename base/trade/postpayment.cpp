// Posting and reversing payment lines. The steps run inside one transaction over the delivery
// notes, their lines, the sales advices and the payment lines (all in the data set's database);
// messages wait until it has ended. A posting checks that the paid note exists before it writes
// anything, so a missing note leaves everything as it was.
#include "base/trade/postpayment.h"

#include <cstring>

#include <QStringList>

#include "base/dictionary/repostonesalesadvice.h"
#include "base/dictionary/sharedprocedures.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/outstanding.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"
#include "runtime/ui/message.h"

namespace {

constexpr int LockSeconds = 1;

QString noteNumber(const char (&field)[10])
{
    return QString::fromLatin1(field, 10).trimmed();
}

// Reads the note `number` into the MrDelNH buffer. False when it is not there or the read failed;
// `missing` tells which.
bool fetchNote(const QString &number, bool &missing)
{
    ACCESS_MrDelNH().file().clearBuffer();
    const QByteArray bytes = number.toLatin1();
    std::memcpy(DELNH().DNNumber, bytes.constData(), size_t(std::min<qsizetype>(bytes.size(), 10)));
    missing = false;
    if (ACCESS_MrDelNH().fetch(DELNH_DNNUMBERKEY))
        return true;
    missing = ACCESS_MrDelNH().file().errorCode() == rt::fileerror::NotFound;
    return false;
}

PaymentPosting failedOrMissing(bool missing)
{
    return missing ? PaymentPosting::NoteMissing : PaymentPosting::Failed;
}

// The note in the buffer after a change of TotalPaid: outstanding, completion, written back.
bool settleNote(OutstandingVariant variant)
{
    if (!CALCOUTSTANDING(variant))
        return false;
    CALCCOMPLETE();
    return ACCESS_MrDelNH().tryUpdate();
}

PaymentPosting postInside(const PaymentLineBefore &before, QStringList &leftOut)
{
    MrPayDRecord &line = PAYD();
    MrDelNHRecord &note = DELNH();
    const QString paid = noteNumber(line.DnNumber);
    bool missing = false;
    if (!fetchNote(paid, missing))
        return failedOrMissing(missing);

    double alreadyPosted = before.stored ? before.amount : 0;
    if (before.stored && before.dnNumber.trimmed().compare(paid, Qt::CaseInsensitive) != 0) {
        // The line moved to another note: its old note no longer counts it.
        alreadyPosted = 0;
        if (fetchNote(before.dnNumber.trimmed(), missing)) {
            note.TotalPaid -= before.amount;
            if (!settleNote(OutstandingVariant::A))
                return PaymentPosting::Failed;
        } else if (!missing) {
            return PaymentPosting::Failed;
        }
        if (!fetchNote(paid, missing))
            return failedOrMissing(missing);
    }

    note.TotalPaid += line.AmountPaid - alreadyPosted;
    if (!settleNote(OutstandingVariant::B))
        return PaymentPosting::Failed;
    if (note.IsExport != 0) {
        line.IsExport = 1;
        if (!zrv01::repostNote(leftOut))
            return PaymentPosting::Failed;
        line.UnitPrice = line.QtyPaid != 0 ? line.AmountPaid / line.QtyPaid : 0;
    }
    const bool written = before.stored ? ACCESS_MrPayD().tryUpdate() : ACCESS_MrPayD().tryInsert();
    return written ? PaymentPosting::Posted : PaymentPosting::Failed;
}

PaymentPosting reverseInside(QStringList &leftOut)
{
    MrPayDRecord &line = PAYD();
    const QString paid = noteNumber(line.DnNumber);
    const double amount = line.AmountPaid;
    bool missing = false;
    const bool found = fetchNote(paid, missing);
    if (!found && !missing)
        return PaymentPosting::Failed;
    if (found && line.IsExport != 0 && !zrv01::repostNote(leftOut))
        return PaymentPosting::Failed;
    if (!ACCESS_MrPayD().tryDelete())
        return PaymentPosting::Failed;
    if (!found)
        return PaymentPosting::NoteMissing;
    DELNH().TotalPaid -= amount;
    return settleNote(OutstandingVariant::A) ? PaymentPosting::Posted : PaymentPosting::Failed;
}

// Runs `step` in the thread's transaction, or in one of its own when none runs. With its own
// transaction a failure rolls back, puts the buffers back and reports; `leftOut` advices are
// told after the commit.
template<typename Step>
PaymentPosting inTransaction(Step step, bool reportMissingNote)
{
    const MrDelNHRecord noteAsCalled = DELNH();
    const MrPayDRecord lineAsCalled = PAYD();
    if (!ACCESS_MrDelNH().useFile() || !ACCESS_MrDelND().useFile() || !ACCESS_MrSAdv().useFile()
        || !ACCESS_MrPayD().useFile())
        return PaymentPosting::Failed;
    QStringList leftOut;
    if (rt::inTransaction())
        return step(leftOut);

    PaymentPosting result = PaymentPosting::Failed;
    QString reason;
    {
        rt::Transaction transaction;
        if (transaction.begin(LockSeconds, {&ACCESS_MrDelNH().file(), &ACCESS_MrDelND().file(),
                                            &ACCESS_MrSAdv().file(), &ACCESS_MrPayD().file()})) {
            result = step(leftOut);
            const bool keep = result == PaymentPosting::Posted || (result == PaymentPosting::NoteMissing && !reportMissingNote);
            if (keep && !transaction.commit())
                result = PaymentPosting::Failed;
        }
        if (result == PaymentPosting::Failed || (result == PaymentPosting::NoteMissing && reportMissingNote))
            reason = rt::ThreadContext::current().errorText();
        // The guard rolls back whatever was not committed.
    }
    if (result == PaymentPosting::Failed || (result == PaymentPosting::NoteMissing && reportMissingNote)) {
        DELNH() = noteAsCalled;
        PAYD() = lineAsCalled;
    }
    if (result == PaymentPosting::Failed) {
        zrv01::reportTransactionError(reason);
    } else if (result == PaymentPosting::NoteMissing && reportMissingNote) {
        (void)rt::message(QStringLiteral("Cannot find Delivery Note # %1|Error %2").arg(noteNumber(lineAsCalled.DnNumber), reason),
                          QString(), rt::MessageIcon::None);
    } else if (!leftOut.isEmpty()) {
        (void)rt::message(QStringLiteral("Error posting to DelnD ...|Error = %1").arg(leftOut.join(QLatin1Char('|'))));
    }
    return result;
}

} // namespace

PaymentPosting POSTPAYMENT(const PaymentLineBefore &before)
{
    return inTransaction([&before](QStringList &leftOut) { return postInside(before, leftOut); }, true);
}

PaymentPosting REVERSEPAYMENT()
{
    return inTransaction([](QStringList &leftOut) { return reverseInside(leftOut); }, false);
}
