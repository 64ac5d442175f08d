// Deletes of delivery lines and notes. What would refuse the delete is checked inside the
// transaction, before anything is written, so the answer holds for the data the delete changes;
// messages are the caller's, after the transaction has ended.
#include "deliveries/notes/deliverydeletes.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/stockfiles.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/packagingstock.h"
#include "base/trade/paymententry.h"
#include "base/trade/reconciliationdue.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/references.h"
#include "runtime/records/transaction.h"

namespace zrv05 {
namespace {

constexpr int LockSeconds = 1;

using rt::inLanguage;

DeleteResult refused(const QString &text)
{
    return {DeleteResult::Outcome::Refused,
            inLanguage(QStringLiteral("Cannot Delete this record!"), QStringLiteral("Kan NIE rekord Skrap nie!")), text};
}

DeleteResult failed(const QString &reason = rt::ThreadContext::current().errorText())
{
    return {DeleteResult::Outcome::Failed, QString(), reason};
}

DeleteResult gone()
{
    return {DeleteResult::Outcome::Gone, QString(), QString()};
}

// The standard refusal of a delete that a record of `holder` holds (the one in its buffer), naming
// that record as the user knows it, as every other refused delete does.
DeleteResult referencedFrom(rt::FileManager &holder)
{
    const rt::RecordFile &file = holder.file();
    rt::ErrorArgs args;
    args.file = file.label();
    args.records = rt::holdersNameForUser(file.decl(), file.buffer());
    return refused(rt::ErrorHandler().message(rt::ErrorId::RestrictDelete, args).text);
}

// Whether `file` holds a record whose first key component of `key` is set in its buffer by `set`.
template<typename Set>
bool holds(rt::FileManager &file, int key, Set set)
{
    file.file().clearBuffer();
    set();
    return file.tryFetch(key);
}

bool lineHasAdvices(qint32 line)
{
    return holds(ACCESS_MrSAdv(), SADV_ITEMAUTONUMBERKEY, [line] { SADV().ItemAutoNumber = line; });
}

bool lineHasPayments(qint32 line)
{
    return holds(ACCESS_MrPayD(), PAYD_ITEMAUTONUMBERKEY, [line] { PAYD().ItemAutoNumber = line; });
}

// Another line of the note `line` belongs to that carries the mixed pallet `pallet`; 0 when none.
qint32 otherLineOfPallet(const MrDelNDRecord &line, const char (&pallet)[18])
{
    rt::RecordFile &file = ACCESS_MrDelND().file();
    file.clearBuffer();
    DELND().HAutoNumber = line.HAutoNumber;
    file.setFromBuffer(DELND_HAUTONUMBERKEY);
    while (ACCESS_MrDelND().next() && DELND().HAutoNumber == line.HAutoNumber) {
        if (DELND().ItemAutoNumber != line.ItemAutoNumber && std::memcmp(DELND().PalletNo, pallet, sizeof pallet) == 0)
            return DELND().ItemAutoNumber;
    }
    return 0;
}

// The line in the buffer: its pallets released, its packaging back, the line deleted. A mixed
// pallet split over several lines stays on the note, with the next of its lines, until its last
// line goes.
bool removeLine()
{
    const MrDelNDRecord line = DELND();
    rt::RecordFile &pallets = ACCESS_MrPallet().file();
    while (line.ItemAutoNumber != 0) {
        pallets.clearBuffer();
        PALL().ItemAutoNumber = line.ItemAutoNumber;
        if (!ACCESS_MrPallet().tryFetch(PALL_KEYDELNOTEDETAIL))
            break;
        const MrPalletRecord pallet = PALL();
        const qint32 other = pallet.MixedPallet != 0 ? otherLineOfPallet(line, pallet.PalletNumber) : 0;
        PALL() = pallet;
        if (other != 0) {
            PALL().ItemAutoNumber = other;
        } else {
            PALL().HAutoNumber = 0;
            PALL().ItemAutoNumber = 0;
            PALL().MarkRecord = 0;
        }
        if (!ACCESS_MrPallet().tryUpdate())
            return false;
    }
    if (!zrv01::trade::movePackagingStock(line.PackNumber, line.QtyLoaded, +1))
        return false;
    ACCESS_MrDelND().file().clearBuffer();
    DELND().ItemAutoNumber = line.ItemAutoNumber;
    return ACCESS_MrDelND().fetch(DELND_ITEMAUTONUMBERKEY) && ACCESS_MrDelND().tryDelete();
}

QString noteLabel(const MrDelNHRecord &note)
{
    return QString::fromLatin1(note.DNNumber, int(sizeof note.DNNumber)).trimmed();
}

bool byLine(const MrDelNDRecord &a, const MrDelNDRecord &b)
{
    return a.ItemAutoNumber < b.ItemAutoNumber;
}

// The lines of note `note` in the MrDelND buffer's file, in `lines` by their auto-numbers.
void gatherLines(quint32 note, std::vector<MrDelNDRecord> *lines)
{
    lines->clear();
    rt::RecordFile &file = ACCESS_MrDelND().file();
    file.clearBuffer();
    DELND().HAutoNumber = note;
    file.setFromBuffer(DELND_HAUTONUMBERKEY);
    while (ACCESS_MrDelND().next() && DELND().HAutoNumber == note)
        lines->push_back(DELND());
    std::sort(lines->begin(), lines->end(), byLine);
}

bool openFiles()
{
    for (rt::FileManager *f : {&ACCESS_MrDelNH(), &ACCESS_MrDelND(), &ACCESS_MrSAdv(), &ACCESS_MrPayD(),
                               &ACCESS_MrPallet(), &ACCESS_MrPalT(), &ACCESS_MrDNNote(), &ACCESS_MrPackItem(),
                               &ACCESS_MrItem(), &ACCESS_MrRecon()}) {
        if (!f->useFile())
            return false;
    }
    return true;
}

std::vector<rt::RecordFile *> writtenFiles()
{
    return {&ACCESS_MrDelNH().file(), &ACCESS_MrDelND().file(), &ACCESS_MrPallet().file(), &ACCESS_MrItem().file(),
            &ACCESS_MrRecon().file()};
}

} // namespace

DeleteResult deleteDeliveryLine()
{
    const MrDelNDRecord line = DELND();
    if (!openFiles())
        return failed();
    rt::Transaction transaction;
    if (!transaction.begin(LockSeconds, writtenFiles()))
        return failed();
    // The line on file must still be the line read: another station may have changed or deleted
    // it while the user was asked, and another line may carry its number since.
    ACCESS_MrDelND().file().clearBuffer();
    DELND().ItemAutoNumber = line.ItemAutoNumber;
    if (!ACCESS_MrDelND().tryFetch(DELND_ITEMAUTONUMBERKEY))
        return ACCESS_MrDelND().file().errorCode() == rt::fileerror::NotFound ? gone() : failed();
    if (std::memcmp(&DELND(), &line, sizeof line) != 0)
        return gone();
    if (lineHasAdvices(line.ItemAutoNumber))
        return refused(inLanguage(QStringLiteral("There are Sales Advices referencing this record ..."),
                                  QStringLiteral("Daar is Verkoops Advieste wat verwys na hierdie rekord ...")));
    if (lineHasPayments(line.ItemAutoNumber))
        return refused(inLanguage(QStringLiteral("There are payment lines referencing this record ..."),
                                  QStringLiteral("Daar is betalingslyne wat na hierdie rekord verwys ...")));
    // The reconciliations holding lines of the note: the line's own loses it, and the notes of
    // the delivery note may move to another.
    QString unread;
    const std::set<qint32> recons = zrv01::trade::reconciliationsOfNote(line.HAutoNumber, &unread);
    if (!unread.isEmpty())
        return failed(unread);
    DELND() = line;
    if (!removeLine())
        return failed();
    if (QString reason; !zrv01::trade::rewriteAmountsDue(recons, &reason))
        return failed(reason);
    if (!transaction.commit())
        return failed();
    return {DeleteResult::Outcome::Deleted, QString(), QString()};
}

bool readNoteLines(qint32 note, std::vector<MrDelNDRecord> *lines)
{
    if (!ACCESS_MrDelND().useFile())
        return false;
    const MrDelNDRecord kept = DELND();
    gatherLines(quint32(note), lines);
    const int code = ACCESS_MrDelND().file().errorCode();
    const bool read = code == rt::fileerror::NoError || code == rt::fileerror::NoRecord || code == rt::fileerror::NotFound;
    DELND() = kept;
    return read;
}

DeleteResult deleteDeliveryNote(const std::vector<MrDelNDRecord> &linesRead, const MrDelNHRecord *asWritten,
                                const zrv01::trade::NoteHold *own)
{
    const MrDelNHRecord note = DELNH();
    if (!openFiles())
        return failed();
    // Taken until the transaction has ended: no form opens the note while it goes, and a note
    // open in a form at another window or station stays.
    zrv01::trade::NoteTaking taking;
    rt::Transaction transaction;
    if (!transaction.begin(LockSeconds, writtenFiles()))
        return failed();
    QString why;
    switch (taking.take(ACCESS_MrDelNH().file(), note.HAutoNumber, own, &why)) {
    case zrv01::trade::HoldState::Free: break;
    case zrv01::trade::HoldState::Entered:
        return refused(inLanguage(QStringLiteral("Delivery note %1 is open in a form at another window or station. It "
                                                 "was not deleted."),
                                  QStringLiteral("Afleweringsbrief %1 is in 'n vorm by 'n ander venster of werkstasie "
                                                 "oop. Dit is nie geskrap nie."))
                           .arg(noteLabel(note)));
    case zrv01::trade::HoldState::Unknown:
        return refused(inLanguage(QStringLiteral("Whether delivery note %1 is open in a form at another window or "
                                                 "station cannot be told (%2). It was not deleted."),
                                  QStringLiteral("Of afleweringsbrief %1 in 'n vorm by 'n ander venster of werkstasie oop "
                                                 "is, kan nie bepaal word nie (%2). Dit is nie geskrap nie."))
                           .arg(noteLabel(note), why));
    }
    rt::RecordFile &notes = ACCESS_MrDelNH().file();
    notes.clearBuffer();
    DELNH().HAutoNumber = note.HAutoNumber;
    if (!ACCESS_MrDelNH().tryFetch(DELNH_HAUTONUMBERKEY))
        return notes.errorCode() == rt::fileerror::NotFound ? gone() : failed();
    // The note read (every field as read), or the note a form wrote early (every key as written:
    // its lines change its totals meanwhile); another station's note under its numbers stays.
    if (asWritten ? !rt::sameRecord(notes.decl(), notes.buffer(), reinterpret_cast<const unsigned char *>(asWritten), true)
                  : std::memcmp(notes.buffer(), &note, sizeof note) != 0)
        return gone();
    if (holds(ACCESS_MrDNNote(), DNNOTE_KEYDNNOTE, [&note] { DNNOTE().HAutoNumber = note.HAutoNumber; }))
        return referencedFrom(ACCESS_MrDNNote());
    if (holds(ACCESS_MrPallet(), PALL_KEYDELNOTEHEADER, [&note] { PALL().HAutoNumber = note.HAutoNumber; }))
        return referencedFrom(ACCESS_MrPallet());
    if (holds(ACCESS_MrPalT(), PALT_HAUTONUMBERKEY, [&note] { PALT().HAutoNumber = note.HAutoNumber; }))
        return referencedFrom(ACCESS_MrPalT());
    if (holds(ACCESS_MrPayD(), PAYD_DNNUMBERKEY, [&note] { std::memcpy(PAYD().DnNumber, note.DNNumber, sizeof note.DNNumber); }))
        return referencedFrom(ACCESS_MrPayD());

    // Only the lines read before the user was asked go: a line added, changed or deleted since
    // (at another window or station) keeps the whole note as it is.
    std::vector<MrDelNDRecord> lines;
    gatherLines(note.HAutoNumber, &lines);
    std::vector<MrDelNDRecord> read = linesRead;
    std::sort(read.begin(), read.end(), byLine);
    const bool same = lines.size() == read.size()
                      && std::equal(lines.begin(), lines.end(), read.begin(), [](const auto &a, const auto &b) {
                             return std::memcmp(&a, &b, sizeof a) == 0;
                         });
    if (!same)
        return refused(inLanguage(QStringLiteral("The lines of delivery note %1 were changed at another window or "
                                                 "station since they were read. Nothing was deleted: look at the note "
                                                 "again and try again."),
                                  QStringLiteral("Die lyne van afleweringsbrief %1 is by 'n ander venster of werkstasie "
                                                 "verander nadat hulle gelees is. Niks is geskrap nie: kyk weer na die "
                                                 "nota en probeer weer."))
                           .arg(noteLabel(note)));
    for (const MrDelNDRecord &line : lines) {
        if (lineHasAdvices(line.ItemAutoNumber))
            return referencedFrom(ACCESS_MrSAdv());
        if (lineHasPayments(line.ItemAutoNumber))
            return referencedFrom(ACCESS_MrPayD());
        if (holds(ACCESS_MrPallet(), PALL_KEYDELNOTEDETAIL, [&line] { PALL().ItemAutoNumber = line.ItemAutoNumber; }))
            return referencedFrom(ACCESS_MrPallet());
    }
    QString unread;
    const std::set<qint32> recons = zrv01::trade::reconciliationsOfNote(note.HAutoNumber, &unread);
    if (!unread.isEmpty())
        return failed(unread);
    for (const MrDelNDRecord &line : lines) {
        DELND() = line;
        if (!removeLine())
            return failed();
    }
    if (QString reason; !zrv01::trade::rewriteAmountsDue(recons, &reason))
        return failed(reason);
    DELNH() = note;
    ACCESS_MrDelNH().file().clearBuffer();
    DELNH().HAutoNumber = note.HAutoNumber;
    if (!ACCESS_MrDelNH().fetch(DELNH_HAUTONUMBERKEY) || !ACCESS_MrDelNH().tryDelete() || !transaction.commit())
        return failed();
    return {DeleteResult::Outcome::Deleted, QString(), QString()};
}

} // namespace zrv05
