// ZRV01's process-wide objects and its life cycle: what the library does when it is loaded and
// unloaded, when a procedure thread starts and ends, and its two entries ZRV01_INIT and
// ZRV01_KILL, which every library calls from its own INIT and KILL entries.
//
// Process states:
//
//   LOADED ------first ZRV01_INIT------> INITIALISED ------first ZRV01_KILL------> KILLED
//   (DataLibraryStart: own error handler    (the caller's handler and settings    (record files
//    and settings in force, thread 1's      manager in force where given)          still usable)
//    dictionary ready)                                                             --unload-->
//                                                                                  DataLibraryStop
//
// Only the first call of each entry has an effect; a ZRV01_KILL does not re-arm ZRV01_INIT.
// The references below are written only by these steps, on the main thread, and read by every
// procedure thread.
#pragma once

#include <QString>

#include "zrv01_export.h"

namespace rt {
class ErrorHandler;
class FuzzyMatcher;
class IniFile;
class ThreadContext;
} // namespace rt

// Once per process: makes every record file report through `errors` and ZRV01's procedures keep
// their settings through `settings`; a null argument leaves the one in force. Later calls do
// nothing.
ORVA_ZRV01_EXPORT void ZRV01_INIT(rt::ErrorHandler *errors, rt::IniFile *settings);
// Once per process: releases ZRV01's translation object. Later calls do nothing.
ORVA_ZRV01_EXPORT void ZRV01_KILL();

namespace zrv01 {

// The handler every file manager reports through; ZRV01's own until ZRV01_INIT gives another.
// Null only after the library is unloaded.
ORVA_ZRV01_EXPORT rt::ErrorHandler *GlobalErrors();
// The settings manager of ZRV01's procedures: ZRV01's own ("zrv01.INI" in the start directory)
// until ZRV01_INIT gives another.
ORVA_ZRV01_EXPORT rt::IniFile *INIMgr();
// ZRV01's fuzzy matcher: case-insensitive, not whole words only.
ORVA_ZRV01_EXPORT rt::FuzzyMatcher *FuzzyMatcher();
// The application name and version given to the login-security layer: "Orva v6".
ORVA_ZRV01_EXPORT QString AppNameDesc();
// A library's load sets it to its own application name.
ORVA_ZRV01_EXPORT void setAppNameDesc(const QString &name);

// The library's load and unload steps (run by its static set-up) and the thread hooks.
void DataLibraryStart();
void DataLibraryStop();
int DataLibraryThreadStart(rt::ThreadContext &context);
void DataLibraryThreadEnd(rt::ThreadContext &context);

} // namespace zrv01
