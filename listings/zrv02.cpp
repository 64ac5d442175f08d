// The ZRV02 library's identity, its load and unload steps and its INIT and KILL entries: the
// objects it owns from its load (error handler, settings manager "zrv02.INI", fuzzy matcher,
// login-security registration) live in a LibraryState; ZRV02_INIT hands the main program's
// handler and settings to it and initialises the libraries ZRV02 uses (ZRV01, ZRV1A), ZRV02_KILL
// shuts those down again. Each entry acts once per process.
#include "zrv02_export.h"

#include "base/dictionary/datalibrary.h"
#include "base/librarystate.h"
#include "listings/zrv02library.h"
#include "masterdata/libraryfiles.h"
#include "zrv1a_export.h"

// The entries of the libraries this one uses, and its own.
ORVA_ZRV1A_EXPORT void ZRV1A_INIT(rt::ErrorHandler *errors, rt::IniFile *settings);
ORVA_ZRV1A_EXPORT void ZRV1A_KILL();

namespace zrv02 {

namespace {

// Built when the library is loaded, before the main program's start-up runs.
zrv01::LibraryState g_library(QStringLiteral("zrv02.INI"), QString(), 1);
// The translation hook finds this library's windows and reports by their procedure names.
[[maybe_unused]] const bool g_registered = (ZRV02_registerStructures(), true);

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

} // namespace zrv02

void ZRV02_INIT(rt::ErrorHandler *errors, rt::IniFile *settings)
{
    if (!zrv02::g_library.init(errors, settings))
        return;
    zrv04::libraryfiles::giveErrorHandler(zrv04::libraryfiles::Listings, zrv02::g_library.errors());
    // The imported libraries get what this entry was given, not the references in force.
    ZRV01_INIT(errors, settings);
    ZRV1A_INIT(errors, settings);
}

void ZRV02_KILL()
{
    if (!zrv02::g_library.kill())
        return;
    ZRV01_KILL();
    ZRV1A_KILL();
}

extern "C" ORVA_ZRV02_EXPORT const char *ZRV02_name()
{
    return "ZRV02";
}
