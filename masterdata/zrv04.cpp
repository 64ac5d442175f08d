// The ZRV04 library's identity, its load and unload steps and its INIT and KILL entries. Loading
// the library gives it an error handler, a settings manager ("zrv04.INI" in the start directory)
// and a fuzzy matcher of its own and registers it with the login-security layer; ZRV04_INIT
// replaces the first two by the main program's and initialises the libraries ZRV04 uses (ZRV01),
// ZRV04_KILL shuts those down again.
// Each entry acts once per process; a KILL does not re-arm the INIT.
#include "zrv04_export.h"

#include <QDir>

#include "base/dictionary/datalibrary.h"
#include "base/services/protaalclass.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/fuzzymatcher.h"
#include "runtime/core/inifile.h"
#include "runtime/security/loginsecurity.h"
#include "masterdata/libraryfiles.h"
#include "masterdata/accounttypes.h"
#include "base/dictionary/globals.h"
ORVA_ZRV04_EXPORT void ZRV04_INIT(rt::ErrorHandler *errors, rt::IniFile *settings);
ORVA_ZRV04_EXPORT void ZRV04_KILL();
extern "C" ORVA_ZRV04_EXPORT void ZRV04_registerStructures();

namespace zrv04 {

void registerGuardedProcedures();   // guardedmasters.cpp
ORVA_ZRV04_EXPORT rt::ErrorHandler *GlobalErrors();
ORVA_ZRV04_EXPORT rt::IniFile *INIMgr();
ORVA_ZRV04_EXPORT rt::FuzzyMatcher *FuzzyMatcher();

namespace {

struct Library
{
    Library()
        : ownSettings(QDir::current().absoluteFilePath(QStringLiteral("zrv04.INI")))
    {
        fuzzyMatcher.setOption(rt::FuzzyMatcher::NoCase, 1);
        fuzzyMatcher.setOption(rt::FuzzyMatcher::WordsOnly, 0);
        // Registered with the login-security layer, whose tables lie in the program directory.
        rt::ds_InitFileCallback();
        rt::ds_SetAppName(QStringLiteral("Orva v6"));
        // The layer's tables in the program directory, and the font of its windows.
        rt::ds_SetPath(QStringLiteral("EXEDIR"), QString(), QString(), 0, 1, 1);
        (void)rt::ds_CreSec();
        rt::ds_SetDefaultFont(QStringLiteral("Ms Sans Serif"), 0, 8, 0, 0, 0, 400, 0);
        // The translation hook finds this library's windows by their procedure names.
        ZRV04_registerStructures();
        registerGuardedProcedures();
    }
    // Unloading closes the layer's tables.
    ~Library() { rt::ds_CloseTables(); }
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;

    rt::ErrorHandler ownErrors;
    rt::IniFile ownSettings;
    rt::FuzzyMatcher fuzzyMatcher;
    rt::ErrorHandler *errors = &ownErrors;    // the handler in force
    rt::IniFile *settings = &ownSettings;     // the settings manager in force
    PROTAALCLASS translation;                 // the library's translation object
    bool initDone = false;
    bool killDone = false;
};

// Built when the library is loaded, before the main program's start-up runs.
Library g_library;

} // namespace

rt::ErrorHandler *GlobalErrors()
{
    return g_library.errors;
}

rt::IniFile *INIMgr()
{
    return g_library.settings;
}

rt::FuzzyMatcher *FuzzyMatcher()
{
    return &g_library.fuzzyMatcher;
}

} // namespace zrv04

void ZRV04_INIT(rt::ErrorHandler *errors, rt::IniFile *settings)
{
    auto &lib = zrv04::g_library;
    if (lib.initDone)
        return;
    lib.initDone = true;
    (void)lib.translation.INIT(QString(), QString(), 0, 0, 0, 0);
    if (errors)
        lib.errors = errors;
    if (settings)
        lib.settings = settings;
    zrv04::libraryfiles::giveErrorHandler(zrv04::libraryfiles::MasterData, lib.errors);
    // First start: the shipped account types into the program directory.
    (void)zrv04::installAccountTypes(GLO_PROGRAMDIR().isEmpty() ? rt::LoginSecurity::programDirectory()
                                                                : GLO_PROGRAMDIR());
    // The imported library gets what this entry was given, not the references in force.
    ZRV01_INIT(errors, settings);
}

void ZRV04_KILL()
{
    auto &lib = zrv04::g_library;
    if (lib.killDone)
        return;
    lib.killDone = true;
    lib.translation.KILL();
    ZRV01_KILL();
}

extern "C" ORVA_ZRV04_EXPORT const char *ZRV04_name()
{
    return "ZRV04";
}
