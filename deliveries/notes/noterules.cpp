// The delivery notes' refresh, number carry and number lock (see noterules.h).
#include "deliveries/notes/noterules.h"

#include <cstring>
#include <set>
#include <vector>

#include "base/dictionary/tradefiles.h"
#include "base/trade/outstanding.h"
#include "base/trade/pricingrules.h"
#include "base/trade/reconciliationdue.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"

namespace zrv05 {
namespace {

constexpr int LockSeconds = 1;

// Returns false in every case, so a caller can report and leave in one statement, or write `done
// || failedWith(failure)`. The text is the thread's error at the moment of the call, so the error
// must be set before it.
bool failedWith(QString *failure)
{
    if (failure)
        *failure = rt::ThreadContext::current().errorText();
    return false;
}

} // namespace

QByteArray noteDateString(qint32 day)
{
    // Eight blanks keep the width of a real date and sort before any digit, so undated notes come
    // first in ascending order.
    if (day <= 0)
        return QByteArray(8, ' ');
    const rt::Ymd d = rt::fromDayNumber(day);
    return QStringLiteral("%1%2%3")
        .arg(d.year, 4, 10, QLatin1Char('0'))
        .arg(d.month, 2, 10, QLatin1Char('0'))
        .arg(d.day, 2, 10, QLatin1Char('0'))
        .toLatin1()
        .left(8);
}

bool REFRESHOUTSTANDING(QString *failure)
{
    rt::FileManager &notes = ACCESS_MrDelNH();
    if (!notes.useFile())
        return failedWith(failure);
    // The loops below read each note into the shared DELNH buffer, so the caller's record is
    // copied here and put back on every way out from this point.
    const MrDelNHRecord kept = DELNH();
    rt::Transaction transaction;
    if (!transaction.begin(LockSeconds, {&notes.file()})) {
        DELNH() = kept;
        return failedWith(failure);
    }
    // Read first, then written: a write never moves the reading on.
    std::vector<qint64> positions;
    notes.file().set(-1);
    while (notes.next())
        positions.push_back(notes.file().position());
    for (qint64 position : positions) {
        // A position that can no longer be read is passed over, and the refresh goes on with the
        // next note.
        if (!notes.file().getPosition(position))
            continue;
        // The test on TotalPaid comes first, so a note without payments skips the calculation and
        // keeps its outstanding amount; it still gets its date string below.
        if (DELNH().TotalPaid != 0 && !CALCOUTSTANDING(OutstandingVariant::B)) {
            rt::ThreadContext::current().setError(-1, QStringLiteral("The outstanding amount is too large"),
                                                  notes.label());
            DELNH() = kept;
            return failedWith(failure);
        }
        const QByteArray date = noteDateString(DELNH().DNDate);
        std::memcpy(DELNH().DateString, date.constData(), sizeof DELNH().DateString);
        if (!notes.tryUpdate()) {
            DELNH() = kept;
            return failedWith(failure);
        }
    }
    const bool done = transaction.commit();
    DELNH() = kept;
    return done || failedWith(failure);
}

bool carryNoteNumber(QString *failure)
{
    const MrDelNHRecord note = DELNH();
    rt::FileManager &lines = ACCESS_MrDelND();
    rt::FileManager &advices = ACCESS_MrSAdv();
    if (!lines.useFile() || !advices.useFile())
        return failedWith(failure);
    rt::Transaction transaction;
    if (!transaction.begin(LockSeconds, {&lines.file(), &advices.file()}))
        return failedWith(failure);
    // Holds the item numbers of the lines rewritten below. Sales advices are found by their line,
    // not by the note, so the second pass needs this list.
    std::vector<qint32> moved;
    // Clearing the buffer and then filling in the key starts the reading at the note's first line;
    // the loop ends at the first line with another header number.
    lines.file().clearBuffer();
    DELND().HAutoNumber = note.HAutoNumber;
    lines.file().setFromBuffer(DELND_HAUTONUMBERKEY);
    std::vector<qint64> positions;
    while (lines.next() && DELND().HAutoNumber == note.HAutoNumber)
        if (std::memcmp(DELND().DNNumber, note.DNNumber, sizeof note.DNNumber) != 0)
            positions.push_back(lines.file().position());
    for (qint64 position : positions) {
        if (!lines.file().getPosition(position))
            continue;
        std::memcpy(DELND().DNNumber, note.DNNumber, sizeof note.DNNumber);
        DELND().DNDate = note.DNDate;
        if (!lines.tryUpdate())
            return failedWith(failure);
        moved.push_back(qint32(DELND().ItemAutoNumber));
    }
    // Only advices of lines that were just changed are visited. An advice under a line that
    // already had the right number is left alone, and advices take the number but not the date.
    for (qint32 line : moved) {
        std::vector<qint64> advicePositions;
        advices.file().clearBuffer();
        SADV().ItemAutoNumber = line;
        advices.file().setFromBuffer(SADV_ITEMAUTONUMBERKEY);
        while (advices.next() && SADV().ItemAutoNumber == line)
            advicePositions.push_back(advices.file().position());
        for (qint64 position : advicePositions) {
            if (!advices.file().getPosition(position))
                continue;
            std::memcpy(SADV().DNNumber, note.DNNumber, sizeof note.DNNumber);
            if (!advices.tryUpdate())
                return failedWith(failure);
        }
    }
    return transaction.commit() || failedWith(failure);
}

bool repriceTransport(QString *failure)
{
    const MrDelNHRecord note = DELNH();
    const MrDelNDRecord keptLine = DELND();
    rt::FileManager &lines = ACCESS_MrDelND();
    if (!lines.useFile() || !ACCESS_MrRecon().useFile())
        return failedWith(failure);
    rt::Transaction transaction;
    if (!transaction.begin(LockSeconds, {&lines.file(), &ACCESS_MrRecon().file()}))
        return failedWith(failure);
    // Every failure inside the transaction leaves through here: the changes are rolled back and
    // both shared buffers get the caller's records again. With an empty `why` the error already
    // set on the thread is the one reported.
    const auto failed = [&](const QString &why = QString()) {
        if (!why.isEmpty())
            rt::ThreadContext::current().setError(-1, why, lines.file().label());
        transaction.rollback();
        DELNH() = note;
        DELND() = keptLine;
        return failedWith(failure);
    };
    // Read in the transaction, before the change, as the lines name them now; a read that stopped
    // early would leave a reconciliation's amount due, or a line, as it was.
    QString unread;
    const std::set<qint32> reconciled = zrv01::trade::reconciliationsOfNote(note.HAutoNumber, &unread);
    if (!unread.isEmpty())
        return failed(unread);
    std::vector<qint64> positions;
    lines.file().clearBuffer();
    DELND().HAutoNumber = note.HAutoNumber;
    lines.file().setFromBuffer(DELND_HAUTONUMBERKEY);
    while (lines.next() && DELND().HAutoNumber == note.HAutoNumber)
        positions.push_back(lines.file().position());
    // NoRecord is how a reading normally ends, so only another code counts as a failure. The check
    // has to come before the next file call replaces the code.
    if (const int code = lines.file().errorCode(); code != rt::fileerror::NoError && code != rt::fileerror::NoRecord)
        return failed(QStringLiteral("%1: %2").arg(lines.file().decl().description, lines.file().databaseErrorText()));
    for (qint64 position : positions) {
        // Unlike the number carry, a line that cannot be read again stops the whole run, since
        // skipping it would leave an old price behind.
        if (!lines.file().getPosition(position))
            return failed();
        // Cleared before the tariff is applied, so that an earlier transporter's VAT code and
        // costs cannot remain when no tariff holds. A line with pack number 0 keeps its values at
        // this step.
        if (DELND().PackNumber != 0) {
            // What the tariff of the note's transporter says, or nothing where none holds.
            std::memset(DELND().VatCode, ' ', sizeof DELND().VatCode);
            DELND().TransportCosts = 0;
            DELND().TransportVAT = 0;
        }
        // The buffer is set to the note again for each line, so every pricing starts from the same
        // header.
        DELNH() = note;
        TRANSPORTTARIFF();
        if (!lines.tryUpdate())
            return failed();
    }
    // Runs after all lines are written and before the commit, so the amounts due and the new
    // transport costs are kept or dropped together.
    if (QString why; !zrv01::trade::rewriteAmountsDue(reconciled, &why))
        return failed(why);
    const bool done = transaction.commit();
    DELNH() = note;
    DELND() = keptLine;
    return done || failedWith(failure);
}

// Lines are looked up by the header's auto-number and payment lines by the delivery-note number.
// Each lookup uses the file's shared buffer, which is restored before the answer is given. A
// header number of 0 skips the lines.
bool noteHasDependants(quint32 hAutoNumber, const char (&dnNumber)[10])
{
    rt::FileManager &lines = ACCESS_MrDelND();
    if (hAutoNumber != 0 && lines.useFile()) {
        const MrDelNDRecord kept = DELND();
        lines.file().clearBuffer();
        DELND().HAutoNumber = hAutoNumber;
        const bool has = lines.tryFetch(DELND_HAUTONUMBERKEY);
        DELND() = kept;
        if (has)
            return true;
    }
    rt::FileManager &payments = ACCESS_MrPayD();
    if (payments.useFile()) {
        const MrPayDRecord kept = PAYD();
        payments.file().clearBuffer();
        std::memcpy(PAYD().DnNumber, dnNumber, sizeof PAYD().DnNumber);
        // A number of ten blanks trims to size 0, so the fetch is not made and a note without a
        // number is not matched to payment lines with a blank one.
        const bool has = QByteArray(dnNumber, 10).trimmed().size() > 0 && payments.tryFetch(PAYD_DNNUMBERKEY);
        PAYD() = kept;
        return has;
    }
    return false;
}

// Both pointers must be valid and `failure` must be empty on entry, since its being filled is what
// tells a read error from a missing note further down.
bool lineNoteOnFile(QString *refusal, QString *failure)
{
    const MrDelNHRecord note = DELNH();
    ACCESS_MrDelNH().file().clearBuffer();
    DELNH().HAutoNumber = note.HAutoNumber;
    const bool found = ACCESS_MrDelNH().useFile() && ACCESS_MrDelNH().tryFetch(DELNH_HAUTONUMBERKEY);
    const int error = ACCESS_MrDelNH().file().errorCode();
    // Compared while the buffer still holds the record from file. If auto-number 7 has "A12" on
    // the form but "B03" on file, the fetch succeeds, `same` is false and the line is refused.
    const bool same = found && std::memcmp(DELNH().DNNumber, note.DNNumber, sizeof note.DNNumber) == 0;
    // NotFound is an ordinary answer that leads to the refusal; any other error is the driver's
    // and goes to `failure`.
    if (!found && error != rt::fileerror::NotFound)
        *failure = ACCESS_MrDelNH().file().errorText();
    DELNH() = note;
    if (same || !failure->isEmpty())
        return same;
    *refusal = rt::inLanguage("Delivery note %1 is no longer on file: another window or station has deleted it. The "
                              "line was not saved.",
                              "Afleweringsbrief %1 is nie meer op lêer nie: 'n ander venster of werkstasie het dit "
                              "geskrap. Die lyn is nie gestoor nie.")
                   .arg(QString::fromLatin1(note.DNNumber, int(sizeof note.DNNumber)).trimmed());
    return false;
}

} // namespace zrv05
