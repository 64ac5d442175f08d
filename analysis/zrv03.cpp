// The ZRV03 library's identity, its load and unload steps and its INIT and KILL entries: the
// objects it owns from its load (error handler, settings manager "zrv03.INI", fuzzy matcher,
// login-security registration) live in a LibraryState; ZRV03_INIT hands the main program's
// handler and settings to it, gives the handler to the file managers of the files the library
// uses, and initialises the libraries ZRV03 uses (ZRV01, ZRV1A, ZRV04, in that order); ZRV03_KILL
// shuts those down again in the same order. Each entry acts once per process.
#include "zrv03_export.h"

#include "base/dictionary/datalibrary.h"
#include "analysis/zrv03library.h"
#include "base/librarystate.h"
#include "masterdata/libraryfiles.h"
#include "zrv04_export.h"
#include "zrv1a_export.h"

// The entries of the libraries this one uses, and its own.
ORVA_ZRV04_EXPORT void ZRV04_INIT(rt::ErrorHandler *errors, rt::IniFile *settings);
ORVA_ZRV04_EXPORT void ZRV04_KILL();
ORVA_ZRV1A_EXPORT void ZRV1A_INIT(rt::ErrorHandler *errors, rt::IniFile *settings);
ORVA_ZRV1A_EXPORT void ZRV1A_KILL();

namespace zrv03 {

namespace {

// Built when the library is loaded, before the main program's start-up runs.
zrv01::LibraryState g_library(QStringLiteral("zrv03.INI"), QString(), 1);
// The translation hook finds this library's windows and reports by their procedure names.
[[maybe_unused]] const bool g_registered = (ZRV03_registerStructures(), true);

// The files whose managers take the library's error handler: the common list with MrPackItem
// after MrSeas.
std::vector<zrv01::FileId> libraryFiles()
{
    std::vector<zrv01::FileId> files;
    for (const zrv01::FileId id : zrv04::libraryfiles::Common) {
        files.push_back(id);
        if (id == zrv01::FileId::MrSeas)
            files.push_back(zrv01::FileId::MrPackItem);
    }
    return files;
}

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
    zrv04::libraryfiles::giveErrorHandler(zrv03::libraryFiles(), zrv03::g_library.errors());
    // The imported libraries get what this entry was given, not the references in force.
    ZRV01_INIT(errors, settings);
    ZRV1A_INIT(errors, settings);
    ZRV04_INIT(errors, settings);
}

void ZRV03_KILL()
{
    if (!zrv03::g_library.kill())
        return;
    ZRV01_KILL();
    ZRV1A_KILL();
    ZRV04_KILL();
}

extern "C" ORVA_ZRV03_EXPORT const char *ZRV03_name()
{
    return "ZRV03";
}
