// What every procedure of the ZRV02 library reaches: the error handler and settings manager in
// force (the library's own until ZRV02_INIT hands it the main program's), and the procedures the
// main program starts by name.
#pragma once

#include "zrv02_export.h"

namespace rt {
class ErrorHandler;
class FuzzyMatcher;
class IniFile;
} // namespace rt

namespace zrv02 {

ORVA_ZRV02_EXPORT rt::ErrorHandler *GlobalErrors();
ORVA_ZRV02_EXPORT rt::IniFile *INIMgr();
ORVA_ZRV02_EXPORT rt::FuzzyMatcher *FuzzyMatcher();

} // namespace zrv02

// The library's entries: INIT takes the main program's error handler and settings manager (either
// may be null) and initialises ZRV01 and ZRV1A; KILL shuts them down. Each acts once per process.
ORVA_ZRV02_EXPORT void ZRV02_INIT(rt::ErrorHandler *errors, rt::IniFile *settings);
ORVA_ZRV02_EXPORT void ZRV02_KILL();

// The list reports and the agent choice window, started by the frame's menu.
extern "C" {
ORVA_ZRV02_EXPORT void PRINTACCOUNTS();
ORVA_ZRV02_EXPORT void PRINTSUPPLIERS();
ORVA_ZRV02_EXPORT void PRINTITEMS();
ORVA_ZRV02_EXPORT void PRINTVATRATES();
ORVA_ZRV02_EXPORT void PRINTTRANSPORTERS();
ORVA_ZRV02_EXPORT void PRINTFARMS();
ORVA_ZRV02_EXPORT void PRINTCROPS();
ORVA_ZRV02_EXPORT void PRINTPACKAGING();
ORVA_ZRV02_EXPORT void PRINTMARKETS();
ORVA_ZRV02_EXPORT void PRINTACTIONS();
ORVA_ZRV02_EXPORT void PRINTAGENTS();
ORVA_ZRV02_EXPORT void PRINTAGENTSNAMES();
ORVA_ZRV02_EXPORT void PRNAGENTS();
ORVA_ZRV02_EXPORT void ZRV02_registerStructures();
}
