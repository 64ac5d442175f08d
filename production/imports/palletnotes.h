// Delivery notes from imported pallets: every pallet waiting with mark 3 goes onto the delivery
// note its pallet file named, found by number or added with the pallet's market, agent, order,
// transporter and vehicle. A pallet becomes one line of its note: its first content (in key
// order) gives the line its codes, and the cartons of every further content are added to it.
// Each content takes its packaging from stock, and the line's transport follows the
// transporter's tariff valid on the note's date for all its cartons.
//
// A pallet is checked whole before anything is written for it: a pallet with a code the master
// files do not hold (crop, variety, grade, pack, or count where its crop uses counts) is left
// waiting, with nothing written for it, and reported; correcting the code and importing any
// file places it.
#pragma once

#include <atomic>

#include <QStringList>

#include "production/imports/palletimport.h"
#include "zrv06_export.h"

namespace zrv06::imports {

struct PalletNotesRun
{
    bool ok = false;         // false: nothing of the run is stored (`error` says why, or cancelled)
    bool cancelled = false;
    int placed = 0;          // pallets put on a delivery note
    int notesAdded = 0;      // delivery notes added for them
    int linesAdded = 0;
    QStringList refused;     // one text per pallet left waiting, in the user's language
    QString error;
};

// Places every waiting pallet, in pallet-number order, in one transaction over MrDelNH, MrDelND,
// MrPallet and MrItem; a write that fails, or `cancel` set meanwhile, rolls the whole run back and
// every pallet keeps waiting. Opens what it reads without messages, so that it may run on a
// worker thread.
[[nodiscard]] ORVA_ZRV06_EXPORT PalletNotesRun placeImportedPallets(const std::atomic<bool> *cancel = nullptr,
                                                                    const RunProgress &progress = {});

} // namespace zrv06::imports
