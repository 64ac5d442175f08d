// Transport reconciliations' links (see reconciliation.h). Reads go through record files of their
// own, so the calling window's buffers stay as they are; writes of a link go through a line
// handle of their own and the caller's reconciliation file, in one transaction.
#include "production/reconciliation.h"

#include <cstring>
#include <map>
#include <set>

#include "base/dictionary/farmfiles.h"
#include "base/dictionary/ownrecord.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/reconciliationdue.h"
#include "base/dictionary/workfile.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/records/transaction.h"

namespace zrv06 {
namespace {

using zrv01::FileId;
using zrv01::OwnRecord;
using zrv01::trade::firstLinkOf;
using zrv01::trade::linkedLines;
using zrv01::trade::ReconLine;
using zrv01::trade::rewriteAmountsDue;
using zrv01::trade::writeAmountDue;

constexpr int LockSeconds = 2;

template<size_t N>
QString trimmedText(const char (&field)[N])
{
    QString s = QString::fromLatin1(field, int(N));
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

QString failure(const rt::RecordFile &file)
{
    return QStringLiteral("%1: %2").arg(file.decl().description, file.databaseErrorText());
}

} // namespace

bool fillTickRows(quint32 transporter, QString *error)
{
    OwnRecord<MrDelNHRecord> notes(FileId::MrDelNH);
    OwnRecord<MrDelNDRecord> lines(FileId::MrDelND);
    OwnRecord<MrCropRecord> crops(FileId::MrCrop);
    OwnRecord<MrGradeRecord> grades(FileId::MrGrade);
    OwnRecord<MrPackRecord> packs(FileId::MrPack);
    for (rt::RecordFile *f : {&notes.file, &lines.file, &crops.file, &grades.file, &packs.file})
        if (!f->open()) {
            *error = failure(*f);
            return false;
        }
    rt::RecordFile &work = ACCESS_MrW50().file();
    rt::Transaction transaction;
    if (!transaction.begin(LockSeconds, {&work})) {
        *error = rt::ThreadContext::current().errorText();
        return false;
    }
    // The code of record `number` of a master file, blank when there is none.
    auto codeOf = [](auto &master, auto setNumber, int key, auto code) {
        master.file.clearBuffer();
        setNumber(master.rec);
        return master.file.get(key) ? code(master.rec) : QString();
    };
    notes.rec.TransportNumber = transporter;
    notes.file.setFromBuffer(DELNH_TRANSPORTNUMBERKEY, 1);
    while (notes.file.next() && notes.rec.TransportNumber == transporter) {
        const quint32 h = notes.rec.HAutoNumber;
        lines.file.clearBuffer();
        lines.rec.HAutoNumber = h;
        lines.file.setFromBuffer(DELND_HAUTONUMBERKEY);
        while (lines.file.next() && lines.rec.HAutoNumber == h) {
            const MrDelNDRecord l = lines.rec;
            if (l.ReconNumber != 0)
                continue;
            work.clearBuffer();
            MrW50Record &w = W50();
            std::memcpy(w.DnNumber, l.DNNumber, sizeof w.DnNumber);
            std::memset(w.SortCodes, ' ', sizeof w.SortCodes);
            std::memcpy(w.SortCodes, l.DNNumber, sizeof l.DNNumber);
            w.ItemAutoNumber = l.ItemAutoNumber;
            const auto put = [](char (&field)[4], const QString &code) {
                std::memset(field, ' ', 4);
                const QByteArray bytes = code.toLatin1();
                std::memcpy(field, bytes.constData(), size_t(qMin<qsizetype>(bytes.size(), 4)));
            };
            put(w.CropCode, codeOf(crops, [&](MrCropRecord &c) { c.CropNumber = l.CropNumber; }, CROP_CROPNUMBERKEY,
                                   [](const MrCropRecord &c) { return trimmedText(c.CropCode); }));
            put(w.GradeCode, codeOf(grades, [&](MrGradeRecord &g) { g.GradeNumber = l.GradeNumber; },
                                    GRADE_GRADENUMBERKEY, [](const MrGradeRecord &g) { return trimmedText(g.GradeCode); }));
            put(w.PackCode, codeOf(packs, [&](MrPackRecord &p) { p.PackNumber = l.PackNumber; }, PACK_PACKNUMBERKEY,
                                   [](const MrPackRecord &p) { return trimmedText(p.PackCode); }));
            w.QtyLoaded = l.QtyLoaded;
            w.QtyDestroyed = l.Destroyed;
            w.CostAmount = l.TransportCosts;
            w.TotalVat = l.TransportVAT;
            w.StoreNumber = 0;
            if (!work.add()) {
                *error = failure(work);
                return false;
            }
        }
    }
    if (notes.file.errorCode() != rt::fileerror::NoRecord && notes.file.errorCode() != rt::fileerror::NoError) {
        *error = failure(notes.file);
        return false;
    }
    if (!transaction.commit()) {
        *error = rt::ThreadContext::current().errorText();
        return false;
    }
    return true;
}

namespace {

// Which reconciliation counts the notes of each delivery note, before a change of links.
using NoteHolders = std::map<quint32, qint32>;

// False, with the reason in `error`, when the lines of a note could not be read: what the step
// would then move is not known, and it must stop.
bool holdersOf(const std::set<quint32> &deliveryNotes, NoteHolders &holders, QString *error)
{
    for (const quint32 h : deliveryNotes) {
        QString unread;
        holders[h] = firstLinkOf(h, &unread);
        if (!unread.isEmpty()) {
            *error = unread;
            return false;
        }
    }
    return true;
}

// After a change of links in the running transaction: every other reconciliation that gained or
// lost the notes of one of `before`'s delivery notes has its amount due written again, so the
// stored amounts stay what the forms and statements work out. `except` is written by the caller.
bool rewriteMovedNotes(const NoteHolders &before, qint32 except, QString *error)
{
    std::set<qint32> changed;
    for (const auto &[h, holder] : before) {
        QString unread;
        const qint32 now = firstLinkOf(h, &unread);
        if (!unread.isEmpty()) {
            *error = unread;
            return false;
        }
        if (now == holder)
            continue;
        for (const qint32 number : {holder, now})
            if (number != 0 && number != except)
                changed.insert(number);
    }
    return rewriteAmountsDue(changed, error);
}

std::set<quint32> deliveryNotesOf(const std::vector<ReconLine> &lines)
{
    std::set<quint32> out;
    for (const ReconLine &l : lines)
        out.insert(l.hAutoNumber);
    return out;
}

// Opens the delivery lines and begins the transaction over them and the reconciliations; false,
// with the reason in `error`, when either cannot be done.
bool beginOnLines(rt::Transaction &transaction, rt::RecordFile &recon, OwnRecord<MrDelNDRecord> &lines,
                  QString *error)
{
    if (!lines.file.open()) {
        *error = failure(lines.file);
        return false;
    }
    if (!transaction.begin(LockSeconds, {&recon, &lines.file})) {
        *error = rt::ThreadContext::current().errorText();
        return false;
    }
    return true;
}

} // namespace

int linkTickedLines(rt::RecordFile &recon, QString *error)
{
    auto &r = *reinterpret_cast<MrReconRecord *>(recon.buffer());
    const MrReconRecord before = r;
    OwnRecord<MrDelNDRecord> lines(FileId::MrDelND);
    rt::RecordFile &work = ACCESS_MrW50().file();
    const QByteArray workBefore(reinterpret_cast<const char *>(work.buffer()), work.decl().recordSize);
    int linked = 0;
    bool ok = false;
    {
        rt::Transaction transaction;
        if (!beginOnLines(transaction, recon, lines, error))
            return -1;
        std::vector<qint32> ticked;
        NoteHolders holders;
        work.set(-1);
        while (work.next())
            if (W50().StoreNumber != 0)
                ticked.push_back(qint32(W50().ItemAutoNumber));
        ok = true;
        for (const qint32 item : ticked) {
            lines.file.clearBuffer();
            lines.rec.ItemAutoNumber = item;
            if (!lines.file.get(DELND_ITEMAUTONUMBERKEY)) {
                if (lines.file.errorCode() == rt::fileerror::NotFound)
                    continue;
                *error = failure(lines.file);
                ok = false;
                break;
            }
            // Another reconciliation may have taken it since it was offered.
            if (lines.rec.ReconNumber != 0)
                continue;
            if (const quint32 h = lines.rec.HAutoNumber; holders.count(h) == 0 && !holdersOf({h}, holders, error)) {
                ok = false;
                break;
            }
            lines.rec.ReconNumber = r.ReconNumber;
            if (!lines.file.put()) {
                *error = failure(lines.file);
                ok = false;
                break;
            }
            ++linked;
        }
        ok = ok && writeAmountDue(recon, error) && rewriteMovedNotes(holders, r.ReconNumber, error);
        if (ok && !transaction.commit()) {
            *error = rt::ThreadContext::current().errorText();
            ok = false;
        }
    }
    std::memcpy(work.buffer(), workBefore.constData(), size_t(workBefore.size()));
    if (!ok) {
        r = before;
        return -1;
    }
    return linked;
}

bool unlinkLine(rt::RecordFile &recon, qint32 itemAutoNumber, QString *error)
{
    auto &r = *reinterpret_cast<MrReconRecord *>(recon.buffer());
    const MrReconRecord before = r;
    OwnRecord<MrDelNDRecord> lines(FileId::MrDelND);
    rt::Transaction transaction;
    if (!beginOnLines(transaction, recon, lines, error))
        return false;
    lines.rec.ItemAutoNumber = itemAutoNumber;
    bool ok = true;
    NoteHolders holders;
    if (lines.file.get(DELND_ITEMAUTONUMBERKEY)) {
        if (lines.rec.ReconNumber == r.ReconNumber && r.ReconNumber != 0) {
            ok = holdersOf({quint32(lines.rec.HAutoNumber)}, holders, error);
            lines.rec.ReconNumber = 0;
            if (ok && !lines.file.put()) {
                *error = failure(lines.file);
                ok = false;
            }
        }
    } else if (lines.file.errorCode() != rt::fileerror::NotFound) {
        *error = failure(lines.file);
        ok = false;
    }
    ok = ok && writeAmountDue(recon, error) && rewriteMovedNotes(holders, r.ReconNumber, error);
    if (ok && !transaction.commit()) {
        *error = rt::ThreadContext::current().errorText();
        ok = false;
    }
    if (!ok)
        r = before;
    return ok;
}

bool deleteReconciliation(rt::RecordFile &recon, QString *error, rt::RelationManager *asRead)
{
    const qint32 number = reinterpret_cast<const MrReconRecord *>(recon.buffer())->ReconNumber;
    OwnRecord<MrDelNDRecord> lines(FileId::MrDelND);
    rt::Transaction transaction;
    if (!beginOnLines(transaction, recon, lines, error))
        return false;
    // The lines it lets go are those the user saw go with it: one linked since stays linked.
    if (asRead && !asRead->childrenStillAsRead(error))
        return false;
    // Every line it links is let go, or none: a read that stopped early would leave lines linked
    // to a reconciliation no longer on file.
    QString unread;
    const std::vector<ReconLine> linked = linkedLines(number, &unread);
    if (!unread.isEmpty()) {
        *error = unread;
        return false;
    }
    NoteHolders holders;
    if (!holdersOf(deliveryNotesOf(linked), holders, error))
        return false;
    // What the relation's delete rule does (the lines stay, unreconciled), done here so that a
    // failure is told after the transaction has ended, never while it holds the data set.
    for (const ReconLine &l : linked) {
        lines.file.clearBuffer();
        lines.rec.ItemAutoNumber = l.itemAutoNumber;
        if (!lines.file.get(DELND_ITEMAUTONUMBERKEY)) {
            *error = failure(lines.file);
            return false;
        }
        lines.rec.ReconNumber = 0;
        if (!lines.file.put()) {
            *error = failure(lines.file);
            return false;
        }
    }
    if (!recon.remove()) {
        *error = failure(recon);
        return false;
    }
    if (!rewriteMovedNotes(holders, number, error))
        return false;
    if (!transaction.commit()) {
        *error = rt::ThreadContext::current().errorText();
        return false;
    }
    return true;
}

} // namespace zrv06
