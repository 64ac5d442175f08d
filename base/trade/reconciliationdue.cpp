// What a transport reconciliation is due (see reconciliationdue.h). Reads go through record
// files of their own, so the calling window's buffers stay as they are.
#include "base/trade/reconciliationdue.h"

#include "base/dictionary/ownrecord.h"
#include "base/dictionary/tradefiles.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/recordfile.h"

namespace zrv01::trade {
namespace {

template<size_t N>
QString trimmedText(const char (&field)[N])
{
    return rt::clipString(rt::fromStringField(field, int(N)));
}

QString failure(const rt::RecordFile &file)
{
    return QStringLiteral("%1: %2").arg(file.decl().description, file.databaseErrorText());
}

// Whether `file` failed to open or stopped on a failed read (a busy database, an I/O error)
// rather than at the end of its records; the reason in `error`, when given, the first time.
bool failed(const rt::RecordFile &file, QString *error)
{
    const int code = file.errorCode();
    if (code == rt::fileerror::NoError || code == rt::fileerror::NoRecord || code == rt::fileerror::NotFound)
        return false;
    if (error && error->isEmpty())
        *error = failure(file);
    return true;
}

bool opened(rt::RecordFile &file, QString *error)
{
    if (file.open())
        return true;
    if (error && error->isEmpty())
        *error = failure(file);
    return false;
}

// Calls `visit` with each line of the delivery note in line order while it returns true. False
// when the lines could not be read.
template<typename Visit>
bool eachLineOfNote(quint32 hAutoNumber, QString *error, Visit visit)
{
    OwnRecord<MrDelNDRecord> lines(FileId::MrDelND);
    if (!opened(lines.file, error))
        return false;
    lines.rec.HAutoNumber = hAutoNumber;
    lines.file.setFromBuffer(DELND_HAUTONUMBERKEY);
    while (lines.file.next() && lines.rec.HAutoNumber == hAutoNumber)
        if (!visit(lines.rec))
            return true;
    return !failed(lines.file, error);
}

} // namespace

qint32 firstLinkOf(quint32 hAutoNumber, QString *error)
{
    qint32 first = 0;
    (void)eachLineOfNote(hAutoNumber, error, [&first](const MrDelNDRecord &l) {
        first = l.ReconNumber;
        return first == 0;
    });
    return first;
}

std::vector<ReconLine> linkedLines(qint32 number, QString *error)
{
    std::vector<ReconLine> out;
    if (number == 0)
        return out;
    OwnRecord<MrDelNDRecord> lines(FileId::MrDelND);
    if (!opened(lines.file, error))
        return out;
    lines.rec.ReconNumber = number;
    lines.file.setFromBuffer(DELND_KEYRECONNUMBER);
    while (lines.file.next() && lines.rec.ReconNumber == number) {
        const MrDelNDRecord &l = lines.rec;
        out.push_back({l.ItemAutoNumber, l.HAutoNumber, trimmedText(l.DNNumber), l.DNDate, l.CropNumber,
                       l.GradeNumber, l.PackNumber, l.VarietyNumber, l.QtyLoaded, l.Destroyed, l.TransportCosts,
                       l.TransportVAT});
    }
    (void)failed(lines.file, error);
    return out;
}

std::vector<ReconNote> deliveryNoteNotes(quint32 hAutoNumber, QString *error)
{
    std::vector<ReconNote> out;
    OwnRecord<MrDNNoteRecord> notes(FileId::MrDNNote);
    if (!opened(notes.file, error))
        return out;
    notes.rec.HAutoNumber = hAutoNumber;
    notes.file.setFromBuffer(DNNOTE_KEYDNNOTE, 1);
    while (notes.file.next() && notes.rec.HAutoNumber == hAutoNumber)
        out.push_back({trimmedText(notes.rec.NoteCode),
                       rt::Decimal::fromPackedBcd(notes.rec.Qty, sizeof notes.rec.Qty, 3),
                       rt::Decimal::fromPackedBcd(notes.rec.Amount, sizeof notes.rec.Amount, 2)});
    (void)failed(notes.file, error);
    return out;
}

std::vector<quint32> notesCountedIn(qint32 number, QString *error)
{
    std::set<quint32> notes;
    for (const ReconLine &l : linkedLines(number, error))
        notes.insert(l.hAutoNumber);
    std::vector<quint32> out;
    for (const quint32 h : notes)
        if (firstLinkOf(h, error) == number)
            out.push_back(h);
    return out;
}

ReconTotals reconTotals(qint32 number, QString *error)
{
    ReconTotals t;
    t.amountDue = rt::Decimal::fromInt(0).roundedTo(2);
    t.notes = t.amountDue;
    for (const ReconLine &l : linkedLines(number, error)) {
        // Worked out in floating point and kept to cents after each line.
        t.amountDue = rt::Decimal::fromDouble(t.amountDue.toDouble() + l.transport + l.vat, 2);
        t.transportCosts += l.transport;
        t.transportVat += l.vat;
    }
    for (const quint32 h : notesCountedIn(number, error))
        for (const ReconNote &n : deliveryNoteNotes(h, error)) {
            t.notes = (t.notes + n.amount).roundedTo(2);
            t.amountDue = (t.amountDue + n.amount).roundedTo(2);
        }
    return t;
}

bool writeAmountDue(rt::RecordFile &recon, QString *error)
{
    auto &r = *reinterpret_cast<MrReconRecord *>(recon.buffer());
    // A due worked from part of the lines or notes is never stored.
    QString unread;
    const ReconTotals t = reconTotals(r.ReconNumber, &unread);
    if (!unread.isEmpty()) {
        *error = unread;
        return false;
    }
    if (!t.amountDue.toPackedBcd(r.AmountDue, sizeof r.AmountDue, 2) || !recon.put()) {
        *error = failure(recon);
        return false;
    }
    return true;
}

std::set<qint32> reconciliationsOfNote(quint32 hAutoNumber, QString *error)
{
    std::set<qint32> out;
    (void)eachLineOfNote(hAutoNumber, error, [&out](const MrDelNDRecord &l) {
        if (l.ReconNumber != 0)
            out.insert(qint32(l.ReconNumber));   // a copy: the record is packed
        return true;
    });
    return out;
}

bool rewriteAmountsDue(const std::set<qint32> &numbers, QString *error)
{
    if (numbers.empty())
        return true;
    OwnRecord<MrReconRecord> recons(FileId::MrRecon);
    if (!recons.file.open()) {
        *error = failure(recons.file);
        return false;
    }
    for (const qint32 number : numbers) {
        recons.file.clearBuffer();
        recons.rec.ReconNumber = number;
        if (!recons.file.get(RECON_KEYRECONNUMBER)) {
            if (recons.file.errorCode() == rt::fileerror::NotFound)
                continue;
            *error = failure(recons.file);
            return false;
        }
        if (!writeAmountDue(recons.file, error))
            return false;
    }
    return true;
}

} // namespace zrv01::trade
