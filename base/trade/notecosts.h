// The market costs of a delivery note: the cost lines (MrPayC) for the note of every payment whose
// lines (MrPayD) pay it, each payment counted once however many lines it has for the note. Note
// numbers compare as the files' keys compare them: without letter case.
#pragma once

#include "zrv01_export.h"

namespace zrv01::trade {

// The sum of the cost amounts of the note numbered `number`; with `withVat` each cost line adds
// its VAT part too. MrPayD and MrPayC must be open on this thread; their buffers are kept.
[[nodiscard]] ORVA_ZRV01_EXPORT double deliveryNoteCosts(const char (&number)[10], bool withVat = false);

} // namespace zrv01::trade
