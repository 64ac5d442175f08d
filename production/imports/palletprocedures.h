// The pallet-file import of ZRV06, exported by name: the frame starts it on a thread of its own.
// It takes its request from GLOBALREQUEST and leaves its answer in GLOBALRESPONSE.
#pragma once

#include "zrv06_export.h"

extern "C" {
ORVA_ZRV06_EXPORT void PALLTRACKIMPORT();   // read a PallTrack pallet file, place its pallets on delivery notes
}
