// The data set's one program settings record (MrSpec), as the settings window and the windows
// that keep a setting of their own (the accounting export's directory) read it.
#pragma once

#include "zrv04_export.h"

namespace zrv04 {

// Reads the settings record into the thread's MrSpec buffer: the first in file order, added with
// its defaults when the file has none. MrSpec must be open. False when it can be neither read nor
// added (reported by the managers).
ORVA_ZRV04_EXPORT bool readSettingsRecord();

} // namespace zrv04
