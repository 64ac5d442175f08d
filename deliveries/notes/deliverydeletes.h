// Deleting a delivery line or a whole delivery note with what hangs on it: the line's pallets are
// released, its packaging goes back to stock and every transport reconciliation that held lines of
// its note has its amount due written again, in one transaction with the delete, so a failure
// half-way leaves stock, pallets, lines and amounts due as they were. Widget-free: the browse and the form ask
// FCDELETE first and show what comes back.
#pragma once

#include <vector>

#include <QString>
#include <QtGlobal>

#include "zrv05_export.h"

struct MrDelNHRecord;
struct MrDelNDRecord;

namespace zrv01::trade {
class NoteHold;
}

namespace zrv05 {

struct DeleteResult
{
    // Gone: the record is no longer on file (another station deleted it); nothing was deleted.
    enum class Outcome : quint8 { Deleted, Refused, Failed, Gone };
    Outcome outcome = Outcome::Failed;
    QString caption;   // Refused: the title of the message, in the user's language
    QString text;      // Refused: why; Failed: the driver's reason
};

// Deletes the line in the MrDelND buffer (the record last read). Refused while a sales advice or
// a payment line refers to it. Its pallets go back to free (unticked, on no note or line) and the
// packaging of its quantity goes back to the stock items of its pack. Gone, deleting nothing, when
// the line on file is no longer the one read (another station changed or deleted it).
[[nodiscard]] ORVA_ZRV05_EXPORT DeleteResult deleteDeliveryLine();

// The lines of note `note` (its auto-number) as they stand on file, in `lines`; false when they
// cannot be read. What a note's delete is given as the lines it read.
[[nodiscard]] ORVA_ZRV05_EXPORT bool readNoteLines(qint32 note, std::vector<MrDelNDRecord> *lines);

// Deletes the note in the MrDelNH buffer with its lines, giving each line's packaging back: the
// lines `linesRead` (read before the user was asked), and only while they are the note's lines on
// file as read; a line added, changed or deleted since refuses the delete, deleting nothing.
// Refused while the note has notes, pallets, pallet movements or payment lines, or one of its
// lines has sales advices, payment lines or pallets, and while a form other than `own` holds the
// note (zrv01::trade::NoteHold): the note is taken for the delete.
// The note is found by its auto-number: Gone, deleting nothing, when another station deleted it
// or changed it since it was read, also when another note took its auto-number since, whose lines
// carry that number now and stay. With `asWritten` (the note as a form wrote it before its OK)
// the note on file must have every key as written instead of every field as read.
[[nodiscard]] ORVA_ZRV05_EXPORT DeleteResult deleteDeliveryNote(const std::vector<MrDelNDRecord> &linesRead,
                                                                const MrDelNHRecord *asWritten = nullptr,
                                                                const zrv01::trade::NoteHold *own = nullptr);

} // namespace zrv05
