// The ZRV1A library's identity, its load and unload steps and its INIT and KILL entries. Loading
// the library gives it an error handler, a settings manager ("zrv1a.INI" in the start directory)
// and a fuzzy matcher of its own and registers it with the login-security layer; ZRV1A_INIT
// replaces the first two by the main program's and initialises the libraries ZRV1A uses (ZRV01),
// ZRV1A_KILL shuts those down again.
// Each entry acts once per process; a KILL does not re-arm the INIT.
#include "zrv1a_export.h"

#include <QDir>

#include "base/dictionary/datalibrary.h"
#include "base/services/protaalclass.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/fuzzymatcher.h"
#include "runtime/core/inifile.h"
#include "masterdata/libraryfiles.h"
#include "runtime/security/loginsecurity.h"
ORVA_ZRV1A_EXPORT void ZRV1A_INIT(rt::ErrorHandler *errors, rt::IniFile *settings);
ORVA_ZRV1A_EXPORT void ZRV1A_KILL();

namespace zrv1a {

ORVA_ZRV1A_EXPORT rt::ErrorHandler *GlobalErrors();
ORVA_ZRV1A_EXPORT rt::IniFile *INIMgr();
ORVA_ZRV1A_EXPORT rt::FuzzyMatcher *FuzzyMatcher();

namespace {

struct Library
{
    Library()
        : ownSettings(QDir::current().absoluteFilePath(QStringLiteral("zrv1a.INI")))
    {
        fuzzyMatcher.setOption(rt::FuzzyMatcher::NoCase, 1);
        fuzzyMatcher.setOption(rt::FuzzyMatcher::WordsOnly, 0);
        // Registered with the login-security layer, whose tables lie in the program directory.
        rt::ds_InitFileCallback();
        rt::ds_SetAppName(QStringLiteral("Orva v6"));
        // The layer's tables in the program directory, and the font of its windows.
        rt::ds_SetPath(QString(), QString(), QString(), 1, 1, 1);
        (void)rt::ds_CreSec();
        rt::ds_SetDefaultFont(QStringLiteral("Ms Sans Serif"), 0, 8, 0, 0, 0, 400, 0);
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

} // namespace zrv1a

void ZRV1A_INIT(rt::ErrorHandler *errors, rt::IniFile *settings)
{
    auto &lib = zrv1a::g_library;
    if (lib.initDone)
        return;
    lib.initDone = true;
    (void)lib.translation.INIT(QString(), QString(), 0, 0, 0, 0);
    if (errors)
        lib.errors = errors;
    if (settings)
        lib.settings = settings;
    zrv04::libraryfiles::giveErrorHandler(zrv04::libraryfiles::Common, lib.errors);
    // The imported library gets what this entry was given, not the references in force.
    ZRV01_INIT(errors, settings);
}

void ZRV1A_KILL()
{
    auto &lib = zrv1a::g_library;
    if (lib.killDone)
        return;
    lib.killDone = true;
    lib.translation.KILL();
    ZRV01_KILL();
}

extern "C" ORVA_ZRV1A_EXPORT const char *ZRV1A_name()
{
    return "ZRV1A";
}
