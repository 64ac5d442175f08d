// What every procedure of the ZRV03 library reaches: the error handler and settings manager in
// force (the library's own until ZRV03_INIT hands it the main program's), and the procedures the
// main program starts by name.
#pragma once

#include "zrv03_export.h"

namespace rt {
class ErrorHandler;
class FuzzyMatcher;
class IniFile;
} // namespace rt

namespace zrv03 {

ORVA_ZRV03_EXPORT rt::ErrorHandler *GlobalErrors();
ORVA_ZRV03_EXPORT rt::IniFile *INIMgr();
ORVA_ZRV03_EXPORT rt::FuzzyMatcher *FuzzyMatcher();

} // namespace zrv03

// The library's entries: INIT takes the main program's error handler and settings manager (either
// may be null), gives the handler to the file managers the library uses and initialises ZRV01,
// ZRV1A and ZRV04; KILL shuts them down in the same order. Each acts once per process.
ORVA_ZRV03_EXPORT void ZRV03_INIT(rt::ErrorHandler *errors, rt::IniFile *settings);
ORVA_ZRV03_EXPORT void ZRV03_KILL();

// The report windows, started by the frame's menu.
extern "C" {
ORVA_ZRV03_EXPORT void PRNAGENTANALYSIS();
ORVA_ZRV03_EXPORT void PRNAGENTOUTSTANDING();
ORVA_ZRV03_EXPORT void PRNAGENTCOMPLETED();
ORVA_ZRV03_EXPORT void PRNAGENTDELIVERIESSHORT();
ORVA_ZRV03_EXPORT void PRNCRATEANALYSIS();
ORVA_ZRV03_EXPORT void PRNCROPANALYSIS();
ORVA_ZRV03_EXPORT void PRNMARKETANALYSIS();
ORVA_ZRV03_EXPORT void PRNLANDANALYSIS();
ORVA_ZRV03_EXPORT void PRNACTIONANALYSIS();
ORVA_ZRV03_EXPORT void PRNSTOREANALYSIS();
ORVA_ZRV03_EXPORT void PRNPICKANALYSIS();
ORVA_ZRV03_EXPORT void PRNPACKAGINGUSED();
ORVA_ZRV03_EXPORT void PRNSALESDATES();
ORVA_ZRV03_EXPORT void PRNSALESPAYMENTS();
ORVA_ZRV03_EXPORT void PRNPAYMENTSPERCROP();
ORVA_ZRV03_EXPORT void PRNSALESANALYSIS();
ORVA_ZRV03_EXPORT void GRAPHS();
ORVA_ZRV03_EXPORT void ZRV03_registerStructures();
}
