// The ZRV05 library's identity, its load and unload steps and its INIT and KILL entries. Loading
// the library gives it an error handler, a settings manager ("zrv05.INI" in the start directory)
// and a fuzzy matcher of its own and registers it with the login-security layer; ZRV05_INIT
// replaces the first two by the main program's and initialises the libraries ZRV05 uses (ZRV01,
// ZRV04, ZRV1A, ZRV06), ZRV05_KILL shuts those down again.
// Each entry acts once per process; a KILL does not re-arm the INIT.
#include "zrv05_export.h"

#include <QDir>

#include "base/dictionary/datalibrary.h"
#include "base/services/protaalclass.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/fuzzymatcher.h"
#include "runtime/core/inifile.h"
#include "runtime/security/loginsecurity.h"
#include "zrv04_export.h"
#include "zrv1a_export.h"
#include "zrv06_export.h"

// The entries of the libraries this one uses.
ORVA_ZRV04_EXPORT void ZRV04_INIT(rt::ErrorHandler *errors, rt::IniFile *settings);
ORVA_ZRV04_EXPORT void ZRV04_KILL();
ORVA_ZRV1A_EXPORT void ZRV1A_INIT(rt::ErrorHandler *errors, rt::IniFile *settings);
ORVA_ZRV1A_EXPORT void ZRV1A_KILL();
ORVA_ZRV06_EXPORT void ZRV06_INIT(rt::ErrorHandler *errors, rt::IniFile *settings);
ORVA_ZRV06_EXPORT void ZRV06_KILL();
ORVA_ZRV05_EXPORT void ZRV05_INIT(rt::ErrorHandler *errors, rt::IniFile *settings);
ORVA_ZRV05_EXPORT void ZRV05_KILL();

namespace zrv05 {

ORVA_ZRV05_EXPORT rt::ErrorHandler *GlobalErrors();
ORVA_ZRV05_EXPORT rt::IniFile *INIMgr();
ORVA_ZRV05_EXPORT rt::FuzzyMatcher *FuzzyMatcher();

namespace {

struct Library
{
    Library()
        : ownSettings(QDir::current().absoluteFilePath(QStringLiteral("zrv05.INI")))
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

} // namespace zrv05

void ZRV05_INIT(rt::ErrorHandler *errors, rt::IniFile *settings)
{
    auto &lib = zrv05::g_library;
    if (lib.initDone)
        return;
    lib.initDone = true;
    (void)lib.translation.INIT(QString(), QString(), 0, 0, 0, 0);
    if (errors)
        lib.errors = errors;
    if (settings)
        lib.settings = settings;
    // The imported libraries get what this entry was given, not the references in force.
    ZRV01_INIT(errors, settings);
    ZRV04_INIT(errors, settings);
    ZRV1A_INIT(errors, settings);
    ZRV06_INIT(errors, settings);
}

void ZRV05_KILL()
{
    auto &lib = zrv05::g_library;
    if (lib.killDone)
        return;
    lib.killDone = true;
    lib.translation.KILL();
    ZRV01_KILL();
    ZRV04_KILL();
    ZRV1A_KILL();
    ZRV06_KILL();
}

extern "C" ORVA_ZRV05_EXPORT const char *ZRV05_name()
{
    return "ZRV05";
}
