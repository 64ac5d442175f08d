// The ZRV05 library's identity, its load and unload steps and its INIT and KILL entries: the
// objects it owns from its load (error handler, settings manager "zrv05.INI", fuzzy matcher,
// login-security registration) live in a LibraryState; ZRV05_INIT hands the main program's
// handler and settings to it and initialises the libraries ZRV05 uses (ZRV01, ZRV04, ZRV1A, ZRV06), ZRV05_KILL
// shuts those down again. Each entry acts once per process.
#include "zrv05_export.h"

#include "base/dictionary/datalibrary.h"
#include "base/dictionary/dictionary.h"
#include "base/librarystate.h"
#include "deliveries/frame/frame.h"
#include "runtime/records/filemanager.h"
#include "zrv04_export.h"
#include "zrv1a_export.h"
#include "zrv06_export.h"

// The entries of the libraries this one uses, and its own.
ORVA_ZRV04_EXPORT void ZRV04_INIT(rt::ErrorHandler *errors, rt::IniFile *settings);
ORVA_ZRV04_EXPORT void ZRV04_KILL();
ORVA_ZRV1A_EXPORT void ZRV1A_INIT(rt::ErrorHandler *errors, rt::IniFile *settings);
ORVA_ZRV1A_EXPORT void ZRV1A_KILL();
ORVA_ZRV06_EXPORT void ZRV06_INIT(rt::ErrorHandler *errors, rt::IniFile *settings);
ORVA_ZRV06_EXPORT void ZRV06_KILL();
ORVA_ZRV05_EXPORT void ZRV05_INIT(rt::ErrorHandler *errors, rt::IniFile *settings);
ORVA_ZRV05_EXPORT void ZRV05_KILL();
extern "C" ORVA_ZRV05_EXPORT void ZRV05_registerStructures();

namespace zrv05 {

ORVA_ZRV05_EXPORT rt::ErrorHandler *GlobalErrors();
ORVA_ZRV05_EXPORT rt::IniFile *INIMgr();
ORVA_ZRV05_EXPORT rt::FuzzyMatcher *FuzzyMatcher();

namespace {

// Built when the library is loaded, before the main program's start-up runs.
zrv01::LibraryState g_library(QStringLiteral("zrv05.INI"), QString(), 1);
// The rights editor knows the guarded windows before anybody opens them.
[[maybe_unused]] const bool g_registered = (ZRV05_registerStructures(), registerGuardedProcedures(), true);

// Every record file of the dictionary but the system summary files and the import staging files
// reports through the library's error handler.
bool reportsThroughLibrary(zrv01::FileId id)
{
    using F = zrv01::FileId;
    return id != F::MrSpes && id != F::MrSum && id != F::QzA90 && id != F::QzA92 && id != F::QzA93 && id != F::QzA94;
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

} // namespace zrv05

void ZRV05_INIT(rt::ErrorHandler *errors, rt::IniFile *settings)
{
    if (!zrv05::g_library.init(errors, settings))
        return;
    for (int i = 0; i < zrv01::FileCount; ++i) {
        const auto id = zrv01::FileId(i);
        if (zrv05::reportsThroughLibrary(id))
            zrv01::access(id).setErrorHandler(zrv05::g_library.errors());
    }
    // The imported libraries get what this entry was given, not the references in force.
    ZRV01_INIT(errors, settings);
    ZRV04_INIT(errors, settings);
    ZRV1A_INIT(errors, settings);
    ZRV06_INIT(errors, settings);
}

void ZRV05_KILL()
{
    if (!zrv05::g_library.kill())
        return;
    ZRV01_KILL();
    ZRV04_KILL();
    ZRV1A_KILL();
    ZRV06_KILL();
}

extern "C" ORVA_ZRV05_EXPORT const char *ZRV05_name()
{
    return "ZRV05";
}
