// The ZRV1A library's identity, its load and unload steps and its INIT and KILL entries: the
// objects it owns from its load (error handler, settings manager "zrv1a.INI", fuzzy matcher,
// login-security registration) live in a LibraryState; ZRV1A_INIT hands the main program's
// handler and settings to it and initialises the libraries ZRV1A uses (ZRV01), ZRV1A_KILL
// shuts those down again. Each entry acts once per process.
#include "zrv1a_export.h"

#include "base/dictionary/datalibrary.h"
#include "base/librarystate.h"
#include "masterdata/libraryfiles.h"
#include "base/services/structureregistry.h"
#include "lookups/selectionlists.h"
#include "runtime/ui/window.h"

#include <functional>
#include <memory>

// The entries of the libraries this one uses, and its own.
ORVA_ZRV1A_EXPORT void ZRV1A_INIT(rt::ErrorHandler *errors, rt::IniFile *settings);
ORVA_ZRV1A_EXPORT void ZRV1A_KILL();
extern "C" ORVA_ZRV1A_EXPORT void ZRV1A_registerStructures();

namespace zrv1a {

ORVA_ZRV1A_EXPORT rt::ErrorHandler *GlobalErrors();
ORVA_ZRV1A_EXPORT rt::IniFile *INIMgr();
ORVA_ZRV1A_EXPORT rt::FuzzyMatcher *FuzzyMatcher();

namespace {

// Built when the library is loaded, before the main program's start-up runs.
zrv01::LibraryState g_library(QStringLiteral("zrv1a.INI"), QString(), 1);
// The translation hook finds this library's windows by their procedure names.
[[maybe_unused]] const bool g_registered = (ZRV1A_registerStructures(), true);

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

} // namespace zrv1a

void ZRV1A_INIT(rt::ErrorHandler *errors, rt::IniFile *settings)
{
    if (!zrv1a::g_library.init(errors, settings))
        return;
    zrv04::libraryfiles::giveErrorHandler(zrv04::libraryfiles::Common, zrv1a::g_library.errors());
    // The imported libraries get what this entry was given, not the references in force.
    ZRV01_INIT(errors, settings);
}

void ZRV1A_KILL()
{
    if (!zrv1a::g_library.kill())
        return;
    ZRV01_KILL();
}

extern "C" ORVA_ZRV1A_EXPORT const char *ZRV1A_name()
{
    return "ZRV1A";
}

// ZRV1A's translatable structures: every selection list and the tick list, registered for the
// translation hook, the language build and the coverage test (texts in lookups.af.txt).
extern "C" void ZRV1A_registerStructures()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    auto add = [](const QString &procedure, std::function<std::unique_ptr<rt::Window>()> make) {
        zrv01::StructureRegistry::add({QStringLiteral("zrv1a"), procedure, QStringLiteral("QuickWindow"),
                                       [make] { return zrv01::OpenedStructure::window(make()); }});
    };
    for (const char *name : zrv1a::selectionListNames())
        add(QString::fromLatin1(name), [name] { return zrv1a::selectionListWindow(name); });
    add(QStringLiteral("SelectBuiltPallets"), [] { return zrv1a::selectBuiltPalletsWindow(); });
}
