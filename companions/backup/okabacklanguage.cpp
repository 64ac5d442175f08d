// The OKABACKLANG library: the backup program's windows, frame and texts for the language build,
// which loads libraries by file and calls their "<TARGET>_registerStructures".
#include "okabacklang_export.h"

#include "companions/backup/okabackwindows.h"

extern "C" ORVA_OKABACKLANG_EXPORT void OKABACKLANG_registerStructures()
{
    okaback::registerStructures();
}
