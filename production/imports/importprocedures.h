// The market-data import procedures of ZRV06, exported by name: the package windows the frame
// starts, the staged-sales and staged-payment browses, the file readers, the mapping forms and
// the transfers. Each takes its request from GLOBALREQUEST and leaves its answer in GLOBALRESPONSE.
#pragma once

#include "zrv06_export.h"

extern "C" {
// Packages and the services' windows
ORVA_ZRV06_EXPORT void TECHNOFRESHIMPORTS();   // unpack the TechnoFresh package, open a browse
ORVA_ZRV06_EXPORT void AGRITELIMPORTS();       // open an Agritel browse
// Imported sales lines
ORVA_ZRV06_EXPORT void IMPORTVUVUVAD();        // staged TechnoFresh sales lines
ORVA_ZRV06_EXPORT void IMPORTAGRITEL();        // staged Agritel sales lines
ORVA_ZRV06_EXPORT void TRANIMPORT();           // read a TechnoFresh sales file
ORVA_ZRV06_EXPORT void TRANIMPORTAGRITEL();    // read an Agritel sales file
ORVA_ZRV06_EXPORT void UPDATEIMPORTS();        // map every staged row's codes
ORVA_ZRV06_EXPORT void EDITIMPORT();           // one staged sales row
ORVA_ZRV06_EXPORT void TRANSFERDATA();         // staged rows into sales advices
}
