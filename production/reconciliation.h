// Transport reconciliations without their windows: which delivery lines a reconciliation links,
// what it comes to, and linking and unlinking lines.
//
// What a reconciliation is due: the transport costs and transport VAT of every line it links,
// plus the amounts (with their signs) of the notes of the delivery notes of those lines. A
// delivery note's notes count once across all reconciliations: in the one that links the note's
// first linked line (in line order). So two reconciliations that each link some lines of one
// note never both charge its notes, and the notes move to the other reconciliation when the one
// that held them lets its lines go.
//
// Links and the due amount stored on the reconciliation are written together in one transaction,
// with the amount due of every other reconciliation that the notes moved to or from: a failure
// keeps none of it, and the stored amounts always agree with the forms and statements.
#pragma once

#include <set>
#include <vector>

#include <QString>
#include <QtGlobal>

#include "runtime/core/decimal.h"
#include "zrv06_export.h"

namespace rt {
class RecordFile;
}

namespace zrv06 {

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

// The lines linked to reconciliation `number`, in link order (none for number 0).
ORVA_ZRV06_EXPORT std::vector<ReconLine> linkedLines(qint32 number);
// The notes of delivery note `hAutoNumber`, in note-code order.
ORVA_ZRV06_EXPORT std::vector<ReconNote> deliveryNoteNotes(quint32 hAutoNumber);
// The delivery notes whose notes count in reconciliation `number`, ascending.
ORVA_ZRV06_EXPORT std::vector<quint32> notesCountedIn(qint32 number);
// What reconciliation `number` comes to as its links and notes stand now.
ORVA_ZRV06_EXPORT ReconTotals reconTotals(qint32 number);

// Fills the calling thread's work file (open, and emptied by the caller) with one row per
// unreconciled line of the delivery notes of `transporter`, unticked, in one transaction. False,
// with the reason in `error`, when it failed (no rows kept).
ORVA_ZRV06_EXPORT bool fillTickRows(quint32 transporter, QString *error);

// Links the lines ticked in the calling thread's work file to the reconciliation that `recon`
// has read (its buffer an MrRecon record), each read again first: a line that is gone or that
// another reconciliation took meanwhile is passed over. Writes the reconciliation's amount due
// with the links, in one transaction. Returns the number of lines linked, or -1 with the reason
// in `error` (nothing written, the buffer's amount due as it was).
ORVA_ZRV06_EXPORT int linkTickedLines(rt::RecordFile &recon, QString *error);
// Lets line `itemAutoNumber` go from the reconciliation `recon` has read, and writes its amount
// due, in one transaction. False with the reason in `error` when it failed (nothing written); a
// line that is gone or not linked here is left as it is.
ORVA_ZRV06_EXPORT bool unlinkLine(rt::RecordFile &recon, qint32 itemAutoNumber, QString *error);
// The reconciliations that link a line of delivery note `hAutoNumber`: every one whose amount due
// a change to the note's lines can move, the one counting its notes among them.
ORVA_ZRV06_EXPORT std::set<qint32> reconciliationsOfNote(quint32 hAutoNumber);
// Writes again the amount due of each reconciliation of `numbers` still on file, as its links and
// notes stand now, inside the calling thread's running transaction over the delivery lines and
// the reconciliations. False with the reason in `error` when a read or write failed (the caller
// rolls back).
ORVA_ZRV06_EXPORT bool rewriteAmountsDue(const std::set<qint32> &numbers, QString *error);

// Deletes the reconciliation `recon` has read; its lines stay, unreconciled (as the relation's
// delete rule has it), and the reconciliations that take over the notes of their delivery notes
// have their amount due written again, all in one transaction. False with the reason in `error`
// when it failed (nothing changed).
ORVA_ZRV06_EXPORT bool deleteReconciliation(rt::RecordFile &recon, QString *error);

} // namespace zrv06
