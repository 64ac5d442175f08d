// What a transport reconciliation is due, and writing it again after a change: read from the
// delivery lines it links (DelND:ReconNumber), their transport costs and VAT, and the notes of
// their delivery notes (MrDNNote). Shared by the reconciliation windows and by every write that
// changes what a reconciliation holds: a delivery line or note deleted or edited, a note's notes
// typed, the season close-off.
//
// What a reconciliation is due: the transport costs and transport VAT of every line it links,
// plus the amounts (with their signs) of the notes of the delivery notes of those lines. A
// delivery note's notes count once across all reconciliations: in the one that links the note's
// first linked line (in line order). So two reconciliations that each link some lines of one
// note never both charge its notes, and the notes move to the other reconciliation when the one
// that held them lets its lines go.
#pragma once

#include <set>
#include <vector>

#include <QString>
#include <QtGlobal>

#include "runtime/core/decimal.h"
#include "zrv01_export.h"

namespace rt {
class RecordFile;
}

namespace zrv01::trade {

struct ReconTotals
{
    rt::Decimal amountDue;      // lines' transport and VAT, plus the notes counted here; 2 places
    double transportCosts = 0;  // sum of the lines' transport costs
    double transportVat = 0;    // sum of the lines' transport VAT
    rt::Decimal notes;          // sum of the notes counted here; 2 places
};

// A delivery line as a reconciliation shows and prints it.
struct ReconLine
{
    qint32 itemAutoNumber = 0;
    quint32 hAutoNumber = 0;
    QString dnNumber;
    qint32 dnDate = 0;
    quint32 cropNumber = 0, gradeNumber = 0, packNumber = 0;
    quint16 varietyNumber = 0;
    double loaded = 0, destroyed = 0, transport = 0, vat = 0;
};

// A note of a delivery note.
struct ReconNote
{
    QString code;
    rt::Decimal quantity;   // 3 places
    rt::Decimal amount;     // 2 places
};

// The readers below give what they could read. When a file cannot be opened or a read fails (a
// busy database, an I/O error) they stop there and, when `error` is given and still empty, put
// the reason in it: what they give is then only part, and no write may rest on it.

// The lines linked to reconciliation `number`, in link order (none for number 0).
ORVA_ZRV01_EXPORT std::vector<ReconLine> linkedLines(qint32 number, QString *error = nullptr);
// The notes of delivery note `hAutoNumber`, in note-code order.
ORVA_ZRV01_EXPORT std::vector<ReconNote> deliveryNoteNotes(quint32 hAutoNumber, QString *error = nullptr);
// The reconciliation of delivery note `hAutoNumber`'s first linked line, which counts its notes;
// 0 when no reconciliation links a line of it.
ORVA_ZRV01_EXPORT qint32 firstLinkOf(quint32 hAutoNumber, QString *error = nullptr);
// The delivery notes whose notes count in reconciliation `number`, ascending.
ORVA_ZRV01_EXPORT std::vector<quint32> notesCountedIn(qint32 number, QString *error = nullptr);
// What reconciliation `number` comes to as its links and notes stand now.
ORVA_ZRV01_EXPORT ReconTotals reconTotals(qint32 number, QString *error = nullptr);

// The reconciliations that link a line of delivery note `hAutoNumber`: every one whose amount due
// a change to the note's lines or notes can move, the one counting its notes among them. Read it
// before the change, in the change's transaction: a line deleted or let go no longer names its
// reconciliation.
ORVA_ZRV01_EXPORT std::set<qint32> reconciliationsOfNote(quint32 hAutoNumber, QString *error = nullptr);
// Writes the amount due of the reconciliation `recon` has read (its buffer an MrRecon record) as
// its links and notes stand now, in the calling thread's running transaction. False with the
// reason in `error` when a read or the write failed.
ORVA_ZRV01_EXPORT bool writeAmountDue(rt::RecordFile &recon, QString *error);
// Writes again the amount due of each reconciliation of `numbers` still on file, as its links and
// notes stand now, inside the calling thread's running transaction over the delivery lines and
// the reconciliations. False with the reason in `error` when a read or write failed (the caller
// rolls back).
ORVA_ZRV01_EXPORT bool rewriteAmountsDue(const std::set<qint32> &numbers, QString *error);

} // namespace zrv01::trade
