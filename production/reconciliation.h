// Transport reconciliations without their windows: linking and unlinking lines, and deleting a
// reconciliation. What a reconciliation links and comes to is read by base/trade's
// reconciliationdue.h.
//
// Links and the due amount stored on the reconciliation are written together in one transaction,
// with the amount due of every other reconciliation that the notes moved to or from: a failure
// keeps none of it, and the stored amounts always agree with the forms and statements.
#pragma once

#include <set>
#include <vector>

#include <QString>
#include <QtGlobal>

#include "zrv06_export.h"

namespace rt {
class RecordFile;
class RelationManager;
}

namespace zrv06 {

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
// Deletes the reconciliation `recon` has read; its lines stay, unreconciled (as the relation's
// delete rule has it), and the reconciliations that take over the notes of their delivery notes
// have their amount due written again, all in one transaction. False with the reason in `error`
// when it failed (nothing changed). With `asRead`, the manager that read before the user was asked
// (or the form last showed) which lines go with it (RelationManager::readChildren): a line linked,
// changed or let go since refuses the delete, nothing changed.
ORVA_ZRV06_EXPORT bool deleteReconciliation(rt::RecordFile &recon, QString *error,
                                            rt::RelationManager *asRead = nullptr);

} // namespace zrv06
