// The master-data procedures that the frame's commands start and other windows open as lookups.
// Each takes its request from GLOBALREQUEST and leaves its answer in GLOBALRESPONSE; the frame
// finds them by these exported names.
#pragma once

#include "zrv04_export.h"

extern "C" {
ORVA_ZRV04_EXPORT void VATRATES();      // VAT rates, edited in place
ORVA_ZRV04_EXPORT void PACKSTORES();    // pack stores and silos, edited in place
ORVA_ZRV04_EXPORT void PALETTYPES();    // pallet types, edited in place
ORVA_ZRV04_EXPORT void PICKERS();       // harvesters, edited in place
ORVA_ZRV04_EXPORT void PROGRAMSPECS();  // the data set's program settings record
}
