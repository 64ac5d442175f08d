// The ZRV06 library's identity, its load and unload steps and its INIT and KILL entries: the
// objects it owns from its load (error handler, settings manager "zrv06.INI", fuzzy matcher,
// login-security registration) live in a LibraryState; ZRV06_INIT hands the main program's
// handler and settings to it and initialises the libraries ZRV06 uses (ZRV01, ZRV04, ZRV1A), ZRV06_KILL
// shuts those down again. Each entry acts once per process.
#include "zrv06_export.h"

#include "base/dictionary/datalibrary.h"
#include "base/librarystate.h"
#include "masterdata/libraryfiles.h"
#include "zrv04_export.h"
#include "zrv1a_export.h"

// The entries of the libraries this one uses, and its own.
ORVA_ZRV04_EXPORT void ZRV04_INIT(rt::ErrorHandler *errors, rt::IniFile *settings);
ORVA_ZRV04_EXPORT void ZRV04_KILL();
ORVA_ZRV1A_EXPORT void ZRV1A_INIT(rt::ErrorHandler *errors, rt::IniFile *settings);
ORVA_ZRV1A_EXPORT void ZRV1A_KILL();
ORVA_ZRV06_EXPORT void ZRV06_INIT(rt::ErrorHandler *errors, rt::IniFile *settings);
ORVA_ZRV06_EXPORT void ZRV06_KILL();
extern "C" ORVA_ZRV06_EXPORT void ZRV06_registerStructures();

namespace zrv06 {

void registerGuardedProcedures();   // guardedproduction.cpp
void registerGuardedImports();      // imports/guardedimports.cpp

ORVA_ZRV06_EXPORT rt::ErrorHandler *GlobalErrors();
ORVA_ZRV06_EXPORT rt::IniFile *INIMgr();
ORVA_ZRV06_EXPORT rt::FuzzyMatcher *FuzzyMatcher();

namespace {

// Built when the library is loaded, before the main program's start-up runs.
zrv01::LibraryState g_library(QStringLiteral("zrv06.INI"), QString(), 1);
// The translation hook finds this library's windows by their procedure names, and the rights
// editor knows the guarded windows before anybody opens them.
[[maybe_unused]] const bool g_registered = (ZRV06_registerStructures(), registerGuardedProcedures(), registerGuardedImports(), true);

} // namespace

rt::ErrorHandler *GlobalErrors()
{
    return g_library.errors();
}

rt::IniFile *INIMgr()
{
    return g_library.settings();
}

rt::FuzzyMatcher *FuzzyMatcher()
{
    return g_library.fuzzyMatcher();
}

} // namespace zrv06

void ZRV06_INIT(rt::ErrorHandler *errors, rt::IniFile *settings)
{
    if (!zrv06::g_library.init(errors, settings))
        return;
    zrv04::libraryfiles::giveErrorHandler(zrv04::libraryfiles::MasterData, zrv06::g_library.errors());
    zrv04::libraryfiles::giveErrorHandler(zrv04::libraryfiles::Imports, zrv06::g_library.errors());
    // The imported libraries get what this entry was given, not the references in force.
    ZRV01_INIT(errors, settings);
    ZRV04_INIT(errors, settings);
    ZRV1A_INIT(errors, settings);
}

void ZRV06_KILL()
{
    if (!zrv06::g_library.kill())
        return;
    ZRV01_KILL();
    ZRV04_KILL();
    ZRV1A_KILL();
}

extern "C" ORVA_ZRV06_EXPORT const char *ZRV06_name()
{
    return "ZRV06";
}
