// The ZRV03 library's identity, its load and unload steps and its INIT and KILL entries: the
// objects it owns from its load (error handler, settings manager "zrv03.INI", fuzzy matcher,
// login-security registration) live in a LibraryState; ZRV03_INIT hands the main program's
// handler and settings to it and initialises the libraries ZRV03 uses (ZRV01, ZRV04, ZRV1A), ZRV03_KILL
// shuts those down again. Each entry acts once per process.
#include "zrv03_export.h"

#include "base/dictionary/datalibrary.h"
#include "base/librarystate.h"
#include "zrv04_export.h"
#include "zrv1a_export.h"

// The entries of the libraries this one uses, and its own.
ORVA_ZRV04_EXPORT void ZRV04_INIT(rt::ErrorHandler *errors, rt::IniFile *settings);
ORVA_ZRV04_EXPORT void ZRV04_KILL();
ORVA_ZRV1A_EXPORT void ZRV1A_INIT(rt::ErrorHandler *errors, rt::IniFile *settings);
ORVA_ZRV1A_EXPORT void ZRV1A_KILL();
ORVA_ZRV03_EXPORT void ZRV03_INIT(rt::ErrorHandler *errors, rt::IniFile *settings);
ORVA_ZRV03_EXPORT void ZRV03_KILL();

namespace zrv03 {

ORVA_ZRV03_EXPORT rt::ErrorHandler *GlobalErrors();
ORVA_ZRV03_EXPORT rt::IniFile *INIMgr();
ORVA_ZRV03_EXPORT rt::FuzzyMatcher *FuzzyMatcher();

namespace {

// Built when the library is loaded, before the main program's start-up runs.
zrv01::LibraryState g_library(QStringLiteral("zrv03.INI"), QString(), 1);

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

} // namespace zrv03

void ZRV03_INIT(rt::ErrorHandler *errors, rt::IniFile *settings)
{
    if (!zrv03::g_library.init(errors, settings))
        return;
    // The imported libraries get what this entry was given, not the references in force.
    ZRV01_INIT(errors, settings);
    ZRV04_INIT(errors, settings);
    ZRV1A_INIT(errors, settings);
}

void ZRV03_KILL()
{
    if (!zrv03::g_library.kill())
        return;
    ZRV01_KILL();
    ZRV04_KILL();
    ZRV1A_KILL();
}

extern "C" ORVA_ZRV03_EXPORT const char *ZRV03_name()
{
    return "ZRV03";
}
