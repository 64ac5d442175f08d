// The ZRV04 library's identity, its load and unload steps and its INIT and KILL entries: the
// objects it owns from its load (error handler, settings manager "zrv04.INI", fuzzy matcher,
// login-security registration) live in a LibraryState; ZRV04_INIT hands the main program's
// handler and settings to it and initialises the libraries ZRV04 uses (ZRV01), ZRV04_KILL
// shuts those down again. Each entry acts once per process.
#include "zrv04_export.h"

#include <QFileInfo>

#include "base/dictionary/datalibrary.h"
#include "base/librarystate.h"
#include "masterdata/libraryfiles.h"
#include "masterdata/accounttypes.h"
#include "base/dictionary/globals.h"
#include "runtime/security/loginsecurity.h"

// The entries of the libraries this one uses, and its own.
ORVA_ZRV04_EXPORT void ZRV04_INIT(rt::ErrorHandler *errors, rt::IniFile *settings);
ORVA_ZRV04_EXPORT void ZRV04_KILL();
extern "C" ORVA_ZRV04_EXPORT void ZRV04_registerStructures();

namespace zrv04 {

void registerGuardedProcedures();   // guardedmasters.cpp

ORVA_ZRV04_EXPORT rt::ErrorHandler *GlobalErrors();
ORVA_ZRV04_EXPORT rt::IniFile *INIMgr();
ORVA_ZRV04_EXPORT rt::FuzzyMatcher *FuzzyMatcher();

namespace {

// Built when the library is loaded, before the main program's start-up runs.
zrv01::LibraryState g_library(QStringLiteral("zrv04.INI"), QStringLiteral("EXEDIR"), 0, QStringLiteral("zrv04"));
// The translation hook finds this library's windows by their procedure names, and the rights
// editor knows the guarded windows before anybody opens them.
[[maybe_unused]] const bool g_registered = (ZRV04_registerStructures(), registerGuardedProcedures(), true);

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

} // namespace zrv04

void ZRV04_INIT(rt::ErrorHandler *errors, rt::IniFile *settings)
{
    if (!zrv04::g_library.init(errors, settings))
        return;
    zrv04::libraryfiles::giveErrorHandler(zrv04::libraryfiles::MasterData, zrv04::g_library.errors());
    // First start: the shipped account types into the program directory, whose database the
    // login-security layer must have found to be Orva's (or new) first: a database it refused
    // (another program's) is left exactly as it was.
    const QString programDir = GLO_PROGRAMDIR().isEmpty() ? rt::LoginSecurity::programDirectory() : GLO_PROGRAMDIR();
    if (rt::LoginSecurity::service()
        && QFileInfo(rt::LoginSecurity::databasePath()).absolutePath() == QFileInfo(programDir).absoluteFilePath())
        (void)zrv04::installAccountTypes(programDir);
    // The imported libraries get what this entry was given, not the references in force.
    ZRV01_INIT(errors, settings);
}

void ZRV04_KILL()
{
    if (!zrv04::g_library.kill())
        return;
    ZRV01_KILL();
}

extern "C" ORVA_ZRV04_EXPORT const char *ZRV04_name()
{
    return "ZRV04";
}
