// The writes of pallet content rows. A pallet's carton total (PALL:CARTONS) is the sum of its
// rows' cartons; each function here writes a row and moves the total of its pallet by the same
// number of cartons in one transaction, reading the pallet inside it, so the two never part even
// when two stations change rows of one pallet at once. A pallet on a delivery note (mark 2) is
// left alone: its rows went out with the note.
//
// Every record a row or a new pallet names by its codes (land, store, crop, variety, grade, pack,
// count) is checked inside the write's transaction to be on file: one another station deleted
// since the window looked it up fails the write with nothing written, the thread's error text
// naming it ("The crop AP was deleted by another station.", in the user's language).
//
// The caller opens RELATE_MrPallet and RELATE_MrPallC first. None of these shows a message: on
// failure the thread's error status says why and the caller tells the user.
#pragma once

#include <QString>
#include <QtGlobal>

#include "zrv06_export.h"

namespace zrv06 {

enum class PalletWrite : quint8 {
    Written,
    OnDeliveryNote,   // the pallet is on a delivery note: nothing written
    Failed,           // the database refused (a duplicate row, a record named gone, a lock):
                      // nothing written
};

// Adds the row in PALC()'s buffer to its pallet, creating the pallet when no pallet has that number
// (dated `datePacked`, a day number, with the row's land, store, crop, variety and grade codes,
// mixed, free, on no delivery note), and raises the pallet's total by the row's cartons. PALL()
// holds the pallet afterwards.
ORVA_ZRV06_EXPORT PalletWrite addPalletRow(qint64 datePacked);
// Writes the row in PALC()'s buffer over the row read last, and moves its pallet's total by the
// row's cartons less `openingCartons`.
ORVA_ZRV06_EXPORT PalletWrite changePalletRow(qint32 openingCartons);
// Deletes the row read last into PALC()'s buffer and lowers its pallet's total by its cartons.
ORVA_ZRV06_EXPORT PalletWrite removePalletRow();

// Tells the user why the last of these that returned Failed on this thread failed, through the
// error handler of the file whose write was refused (a record named gone: once, by its name).
ORVA_ZRV06_EXPORT void reportPalletWriteFailure();

// Whether the pallet in PALL()'s buffer is on a delivery note.
ORVA_ZRV06_EXPORT bool onDeliveryNote();
// "Pallet <number> is on a delivery note ..." in the program's language.
ORVA_ZRV06_EXPORT QString onDeliveryNoteText(const QString &pallet);

} // namespace zrv06
