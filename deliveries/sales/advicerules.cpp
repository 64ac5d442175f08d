// The sales advices' rules below the windows (see advicerules.h). Quantities are REAL and are
// compared at their third decimal, as they are shown; incomes and deductions add in cents, as
// they are shown; nothing here rounds a stored value.
#include "deliveries/sales/advicerules.h"

#include <cmath>
#include <cstring>

#include "base/dictionary/repostonesalesadvice.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/pricingrules.h"
#include "deliveries/frame/frame.h"
#include "deliveries/notes/noterules.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"
#include "runtime/ui/message.h"

namespace zrv05 {
namespace {

constexpr int LockSeconds = 1;

// Fills a fixed-width field that has no terminator: text longer than N bytes is cut, and shorter
// text leaves the blanks set beforehand behind it. "AB12" in a field of six becomes "AB12" and two
// blanks.
template<size_t N>
void putText(char (&field)[N], const QString &text)
{
    const QByteArray bytes = text.toLatin1().left(int(N));
    std::memset(field, ' ', N);
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
}

// Whole thousandths make sums comparable: 0.1 + 0.2 and 0.3 differ as doubles, but both give 300
// here.
double thousandths(double quantity)
{
    return std::round(quantity * 1000.0);
}

// The first advice of the line in key order into the MrSAdv buffer; false when it has none.
bool firstAdvice(qint32 itemAutoNumber)
{
    rt::RecordFile &advices = ACCESS_MrSAdv().file();
    // With the rest of the buffer cleared, the key position lies before the line's first advice.
    // Reading on can reach another line's advice, hence the number test after next().
    advices.clearBuffer();
    SADV().ItemAutoNumber = itemAutoNumber;
    advices.setFromBuffer(SADV_ITEMAUTONUMBERKEY);
    return ACCESS_MrSAdv().next() && SADV().ItemAutoNumber == itemAutoNumber;
}

// Takes the thread's current error text, so call it straight after the failing step, before
// another file call can replace the text. A null `failure` is allowed.
bool fail(QString *failure)
{
    if (failure)
        *failure = rt::ThreadContext::current().errorText();
    return false;
}

// The note with this internal number into the MrDelNH buffer and re-posted from its advices.
bool repostAdvices(quint32 hAutoNumber, QStringList *leftOut)
{
    ACCESS_MrDelNH().file().clearBuffer();
    DELNH().HAutoNumber = hAutoNumber;
    QStringList skipped;
    // The re-post runs only when the note was found. The MrDelNH buffer stays on this note
    // afterwards, so callers that need another one there keep a copy.
    const bool ok = ACCESS_MrDelNH().tryFetch(DELNH_HAUTONUMBERKEY) && zrv01::repostNote(skipped);
    if (leftOut)
        *leftOut = skipped;
    return ok;
}

bool repost(quint32 hAutoNumber)
{
    return repostAdvices(hAutoNumber, nullptr);
}

// The first advice of a line whose rejected quantity changed by `change` takes the change; the
// quantity sold is what the line loaded less the line's other advices and the advice's own
// destroyed and rejected produce.
bool adjustFirstAdvice(const MrDelNDRecord &line, double change)
{
    // Summed before anything changes, because adviceMaximum needs the stored totals. The sum moves
    // the file's position, so the advice is looked up after it.
    AdviceTotals totals;
    if (!sumAdvices(line.ItemAutoNumber, &totals))
        return false;
    if (!firstAdvice(line.ItemAutoNumber))
        return ACCESS_MrSAdv().file().errorCode() == rt::fileerror::NoRecord;
    MrSAdvRecord &advice = SADV();
    // Must be taken before the change is added, as the totals hold the old rejected quantity.
    // Example: a line loaded 100 and is fully accounted for, 60 of it here (sold 50, destroyed 4,
    // rejected 6). A change of 5 makes rejected 11, the maximum stays 60, and 60 - 15 = 45 is
    // sold. An income of 900 then gives a price of 20.
    const double own = advice.QtySold + advice.Destroyed + advice.ExportRejected;
    advice.ExportRejected += change;
    const double left = adviceMaximum(line.QtyLoaded, totals, own) - (advice.Destroyed + advice.ExportRejected);
    advice.QtySold = left > 0 ? left : 0;
    advice.PriceSold = unitPrice(advice.SalesIncome, advice.QtySold);
    return ACCESS_MrSAdv().tryUpdate();
}

// A line of the transfer note for the rise of a line's rejected produce.
bool addTransferLine(const RejectedAtOpening &entry, const RejectedTransfer &transfer, quint32 note, double rise)
{
    // Replaces the record in the MrDelND buffer, so whatever the caller still needs of the old
    // line must be copied first. The rise becomes the whole load of the new line.
    ACCESS_MrDelND().primeRecord();
    MrDelNDRecord &line = DELND();
    putText(line.DNNumber, transfer.dnNumber);
    line.HAutoNumber = note;
    line.DNDate = transfer.date;
    line.QtyLoaded = rise;
    line.LandNumber = entry.landNumber;
    line.FarmNumber = entry.farmNumber;
    line.StoreNumber = entry.storeNumber;
    line.CropNumber = entry.cropNumber;
    line.VarietyNumber = entry.varietyNumber;
    line.GradeNumber = entry.gradeNumber;
    line.PackNumber = entry.packNumber;
    return ACCESS_MrDelND().tryInsert();
}

bool addTransferNote(const RejectedTransfer &transfer, quint8 tranCode, quint32 *note)
{
    ACCESS_MrDelNH().primeRecord();
    MrDelNHRecord &header = DELNH();
    putText(header.DNNumber, transfer.dnNumber.trimmed());
    header.DNDate = transfer.date;
    header.MarketNumber = transfer.marketNumber;
    header.AgentNumber = transfer.agentNumber;
    header.TranCode = tranCode;
    const QByteArray date = noteDateString(transfer.date);
    // The copy takes the field's full size without padding, so the date text has to fill the
    // field.
    std::memcpy(header.DateString, date.constData(), sizeof header.DateString);
    if (!ACCESS_MrDelNH().tryInsert())
        return false;
    *note = header.HAutoNumber;
    return true;
}

} // namespace

bool sumAdvices(qint32 itemAutoNumber, AdviceTotals *totals)
{
    *totals = AdviceTotals();
    rt::FileManager &advices = ACCESS_MrSAdv();
    if (!advices.useFile())
        return false;
    // A full copy of the buffer, because the loop reads each advice into it. It is put back after
    // a failed read too, but the file's position is not.
    const MrSAdvRecord kept = SADV();
    advices.file().clearBuffer();
    SADV().ItemAutoNumber = itemAutoNumber;
    advices.file().setFromBuffer(SADV_ITEMAUTONUMBERKEY);
    bool ok = true;
    while (true) {
        if (!advices.next()) {
            // Running out of records is the normal end for the last line in key order; another
            // error makes the sum unreliable and returns false.
            ok = advices.file().errorCode() == rt::fileerror::NoRecord;
            break;
        }
        const MrSAdvRecord &a = SADV();
        if (a.ItemAutoNumber != itemAutoNumber)
            break;
        totals->sold += a.QtySold;
        totals->destroyed += a.Destroyed;
        totals->rejected += a.ExportRejected;
        // Each advice counts its income and deductions as it shows them, in cents.
        totals->sales = zrv01::trade::cents(totals->sales + zrv01::trade::cents(a.SalesIncome));
        totals->deductions = zrv01::trade::cents(totals->deductions + zrv01::trade::cents(a.Deductions));
        ++totals->count;
    }
    SADV() = kept;
    return ok;
}

// The advice's own stored share is taken out of the totals, so that it does not count against
// itself. With 100 loaded, 80 accounted for and 30 of that its own, it may take 50; a new advice
// may take 20. The result is negative when the other advices exceed the load.
double adviceMaximum(double loaded, const AdviceTotals &line, double ownStored)
{
    return loaded - (line.accounted() - ownStored);
}

// Equal thousandths are within the limit: 10.0004 against 10 is not beyond, 10.001 is.
bool beyond(double quantity, double limit)
{
    return thousandths(quantity) > thousandths(limit);
}

// Only the sold quantity gives way. Maximum 50 with sold 45, destroyed 4 and rejected 3 makes 52,
// so sold becomes 43. With destroyed 40 and rejected 15 nothing can be sold, and `stillOver` is
// set because 55 alone exceeds 50.
Capped capAdvice(double maximum, double sold, double destroyed, double rejected)
{
    Capped c;
    c.sold = sold;
    if (!beyond(sold + destroyed + rejected, maximum))
        return c;
    c.over = true;
    const double left = maximum - (destroyed + rejected);
    c.stillOver = thousandths(left) < 0;
    c.sold = c.stillOver ? 0 : left;
    return c;
}

double unitPrice(double income, double sold)
{
    return sold != 0 ? income / sold : 0;
}

// An income of 600 for 40 sold gives 15 whatever the old price was. A non-zero income with nothing
// sold gives 0, not the old price.
double priceFromIncome(double income, double sold, double price)
{
    return income != 0 ? unitPrice(income, sold) : price;
}

AdviceWrite writeAdvicesWithNote(quint32 hAutoNumber, qint32 item, const std::function<bool()> &write,
                                 QString *failure, QStringList *leftOut)
{
    // Both buffers are copied first because the re-post works through them; the copies are what
    // the caller gets back when nothing is stored.
    const MrDelNHRecord note = DELNH();
    const MrDelNDRecord line = DELND();
    for (rt::FileManager *f : {&ACCESS_MrDelNH(), &ACCESS_MrDelND(), &ACCESS_MrSAdv()})
        if (!f->useFile()) {
            (void)fail(failure);
            return AdviceWrite::Failed;
        }
    AdviceWrite outcome = AdviceWrite::Failed;
    {
        rt::Transaction transaction;
        if (!transaction.begin(LockSeconds, {&ACCESS_MrDelNH().file(), &ACCESS_MrDelND().file(), &ACCESS_MrSAdv().file()})) {
            (void)fail(failure);
            return AdviceWrite::Failed;
        }
        // A refused write skips the re-post and the commit, and leaves `failure` untouched: the
        // reason is in MrSAdv's error status.
        if (!write()) {
            outcome = AdviceWrite::Refused;
        } else {
            // The advice written stays the current record for the list that shows it.
            ACCESS_MrSAdv().saveBuffer();
            QStringList skipped;
            // The commit is reached only after a successful re-post. The error text is taken
            // inside this block, before the guard's rollback at its end.
            if (repostAdvices(hAutoNumber, &skipped) && transaction.commit()) {
                outcome = AdviceWrite::Written;
                if (leftOut)
                    *leftOut = skipped;
            } else {
                (void)fail(failure);
            }
            // Pairs with saveBuffer above and runs whether or not the re-post succeeded, since the
            // re-post reads advices through the same file.
            ACCESS_MrSAdv().restoreBuffer();
        }
        // The guard rolls back whatever was not committed.
    }
    if (outcome != AdviceWrite::Written) {
        DELNH() = note;
        DELND() = line;
        return outcome;
    }
    // The re-post may have changed the line's stored totals, so the line is read again rather than
    // restored from the copy. The copy serves only when that read fails.
    ACCESS_MrDelND().file().clearBuffer();
    DELND().ItemAutoNumber = item;
    if (!ACCESS_MrDelND().tryFetch(DELND_ITEMAUTONUMBERKEY))
        DELND() = line;
    return outcome;
}

bool writeAdviceRow(int operation)
{
    const MrDelNDRecord line = DELND();
    QString failure;
    QStringList leftOut;
    // The outcome is handled after the call returns, so no message box waits for the user while
    // the transaction is open. An operation other than 0 or 1 deletes.
    const AdviceWrite outcome = writeAdvicesWithNote(line.HAutoNumber, line.ItemAutoNumber, [operation] {
        switch (operation) {
        case 0: return ACCESS_MrSAdv().tryInsert();
        case 1: return ACCESS_MrSAdv().tryUpdate();
        default: return ACCESS_MrSAdv().tryDelete();
        }
    }, &failure, &leftOut);
    switch (outcome) {
    case AdviceWrite::Written:
        // The advice is stored even when others were left out of the re-post: the message informs,
        // and the result stays true.
        if (!leftOut.isEmpty())
            (void)rt::message(QStringLiteral("Error posting to DelnD ...|Error = %1").arg(leftOut.join(QLatin1Char('|'))));
        return true;
    case AdviceWrite::Refused:
        ACCESS_MrSAdv().reportWriteFailure(operation == 0   ? rt::FileManager::Operation::Insert
                                           : operation == 1 ? rt::FileManager::Operation::Update
                                                            : rt::FileManager::Operation::Delete);
        return false;
    case AdviceWrite::Failed: break;
    }
    reportTransactionError(failure);
    return false;
}

RejectedOutcome carryRejected(const std::vector<RejectedAtOpening> &opening, const RejectedTransfer *transfer,
                              QString *failure)
{
    for (rt::FileManager *f : {&ACCESS_MrDelNH(), &ACCESS_MrDelND(), &ACCESS_MrSAdv()})
        if (!f->useFile()) {
            (void)fail(failure);
            return RejectedOutcome::Failed;
        }
    // Kept for three uses: restoring the buffer after the number check, giving the new note its
    // TranCode, and finding the window's note again at the end.
    const MrDelNHRecord windowNote = DELNH();
    if (transfer) {
        const QString number = transfer->dnNumber.trimmed();
        if (number.isEmpty())
            return RejectedOutcome::NumberBlank;
        ACCESS_MrDelNH().file().clearBuffer();
        putText(DELNH().DNNumber, number);
        const bool taken = ACCESS_MrDelNH().tryFetch(DELNH_DNNUMBERKEY);
        // Put back whether or not the number was found, so the early return leaves the window's
        // note in the buffer.
        DELNH() = windowNote;
        if (taken)
            return RejectedOutcome::NumberTaken;
    }
    bool ok = true;
    {
        rt::Transaction transaction;
        ok = transaction.begin(LockSeconds, {&ACCESS_MrDelNH().file(), &ACCESS_MrDelND().file(),
                                             &ACCESS_MrSAdv().file()});
        quint32 newNote = 0;
        if (ok && transfer)
            ok = addTransferNote(*transfer, windowNote.TranCode, &newNote);
        // The first failure ends the loop, and the rollback then undoes the lines already handled.
        for (size_t i = 0; ok && i < opening.size(); ++i) {
            const RejectedAtOpening &entry = opening[i];
            ACCESS_MrDelND().file().clearBuffer();
            DELND().ItemAutoNumber = entry.itemAutoNumber;
            if (!ACCESS_MrDelND().tryFetch(DELND_ITEMAUTONUMBERKEY))
                continue;   // the line went meanwhile
            const MrDelNDRecord line = DELND();
            // The stored line already holds the edited quantity, while `entry` holds the one from
            // the opening. Opened with 5 and now 12, the change is 7; a fall is negative.
            const double change = line.ExportRejected - entry.rejected;
            if (!beyond(std::fabs(change), 0))
                continue;   // lines whose rejected produce did not change keep their advices
            // Only a rise moves to the new note. A fall takes the other branch even with a
            // transfer, and so does each change without one.
            if (transfer && change > 0) {
                // The newly rejected produce moves to the new note and leaves this line once: the
                // line loads that much less, and what stayed is sold or rejected as before.
                MrDelNDRecord stayed = line;
                // Example: loaded 100, rejected from 5 to 12, one advice with 95 sold and 5
                // rejected. The line now loads 93 and rejects 5, the advice sells 88, and the new
                // note's line loads 7. The advice gets a change of 0 because its rejected quantity
                // stays at 5.
                stayed.QtyLoaded = line.QtyLoaded - change;
                stayed.ExportRejected = entry.rejected;
                DELND() = stayed;
                // The transfer line comes last, since adding it replaces the record in the MrDelND
                // buffer.
                ok = ACCESS_MrDelND().tryUpdate() && adjustFirstAdvice(stayed, 0)
                     && addTransferLine(entry, *transfer, newNote, change);
            } else {
                // The load stays the same here, so the change only shifts produce between sold and
                // rejected: 95 and 5 become 88 and 12.
                ok = adjustFirstAdvice(line, change);
            }
        }
        // Waits until the new note has its lines. The window's note follows once its advices are
        // final, and the commit comes last.
        if (ok && transfer)
            ok = repost(newNote);
        ok = ok && repost(windowNote.HAutoNumber) && transaction.commit();
        if (!ok)
            (void)fail(failure);
    }
    if (!ok) {
        DELNH() = windowNote;
        return RejectedOutcome::Failed;
    }
    // The changes are committed by now, so a failed read here only falls back to the copy and the
    // result is still Done. The MrDelND and MrSAdv buffers are not restored.
    ACCESS_MrDelNH().file().clearBuffer();
    DELNH().HAutoNumber = windowNote.HAutoNumber;
    if (!ACCESS_MrDelNH().tryFetch(DELNH_HAUTONUMBERKEY))
        DELNH() = windowNote;
    return RejectedOutcome::Done;
}

} // namespace zrv05
