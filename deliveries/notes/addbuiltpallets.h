// Delivery lines from built pallets: the pallets the user ticked (mark 1) become lines of the note
// in the MrDelNH buffer, one line per crop, variety, grade, pack and count, with their transport
// and packaging stock; each pallet is then marked used (2) by its line. Widget-free: the form
// shows what the run reports.
#pragma once

#include <QString>
#include <QStringList>

#include "zrv05_export.h"

namespace zrv05 {

struct BuiltPalletsRun
{
    bool committed = false;  // false: nothing of the run is stored
    int linesAdded = 0;      // new lines
    int palletsUsed = 0;     // pallets marked used by a line
    QStringList warnings;    // one per pallet skipped (an invalid code, or claimed by someone else)
    QString failure;         // why the run was rolled back
};

// Takes the pallets marked 1 as they stand now, then, in one transaction over the lines, the
// pallets and the stock items, claims each of them that is still marked 1 (a pallet another user
// claimed meanwhile is skipped with a warning) and adds it to the note. A pallet with a code that
// is not on file is skipped with a warning and stays ticked. A line that cannot be added rolls
// the whole run back. Shows nothing; warnings are in the user's language.
[[nodiscard]] ORVA_ZRV05_EXPORT BuiltPalletsRun ADDBUILTPALLETS();

} // namespace zrv05
