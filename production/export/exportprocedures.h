// The accounting export's procedure of ZRV06, exported by name for the frame's menu command. It
// takes its request from GLOBALREQUEST and leaves its answer in GLOBALRESPONSE.
#pragma once

#include "zrv06_export.h"

extern "C" {
ORVA_ZRV06_EXPORT void EXPORTTRIM();   // sales, payments and transport costs into the accounting package's file
}
