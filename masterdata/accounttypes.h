// The account types shipped with the program: one file per language in the program directory
// (MrA01e English, MrA01a Afrikaans). The deduction rules fix what each type number means.
#pragma once

#include <QString>

#include "zrv04_export.h"

namespace zrv04 {

// Puts the shipped account types into `programDir` for each language whose file has none yet
// (the first start); a file that already holds types is left as it is, so that an office's own
// descriptions survive. False when a file could not be opened or written.
ORVA_ZRV04_EXPORT bool installAccountTypes(const QString &programDir);

} // namespace zrv04
