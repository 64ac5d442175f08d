// How a window's caption names the transporter whose records it shows: the transporter in
// MrTrans's buffer, put there by the window that opens it.
#pragma once

#include <QString>

#include "zrv04_export.h"

namespace zrv04 {

// "(<code>) <name>" of the transporter in MrTrans's buffer, as the captions of its tariffs and of
// the tick list of its reconciliation show it after their own words ("Transport Costs for (T1)
// Trucks"), the blanks that fill the stored fields left off.
ORVA_ZRV04_EXPORT QString transporterInCaption();

} // namespace zrv04
