// The writes of pallet content rows. A pallet's carton total (PALL:CARTONS) is the sum of its
// rows' cartons; each function here writes a row and moves the total of its pallet by the same
// number of cartons in one transaction, reading the pallet inside it, so the two never part even
// when two stations change rows of one pallet at once. A pallet on a delivery note (mark 2) is
// left alone: its rows went out with the note.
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
    Failed,           // the database refused (a duplicate row, a lock): nothing written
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

// Whether the pallet in PALL()'s buffer is on a delivery note.
ORVA_ZRV06_EXPORT bool onDeliveryNote();
// "Pallet <number> is on a delivery note ..." in the program's language.
ORVA_ZRV06_EXPORT QString onDeliveryNoteText(const QString &pallet);

} // namespace zrv06
