// ZRV04's translatable structures, registered for the translation hook, the language build and
// the coverage test. Every window of the library is added here; its Afrikaans texts are in
// masterdata.af.txt.
#include <memory>

#include "base/services/structureregistry.h"
#include "masterdata/masterwindows.h"
#include "runtime/ui/window.h"
#include "zrv04_export.h"

// Hands the registry one entry per window of this library, so that a caller can later open any of
// them by procedure name. It walks a local table that pairs each name with its factory from
// masterwindows.h and wraps the factory in a callable. The loop builds no window itself: a factory
// runs when its callable is invoked, and each invocation makes a fresh window. A static flag makes
// a repeated call return without adding anything. A window left out of the table still compiles
// and links, but is not registered here.
extern "C" ORVA_ZRV04_EXPORT void ZRV04_registerStructures()
{
    using zrv01::OpenedStructure;
    // Keeps its value between calls for the life of the process, so the table is handed over on
    // the first call and a second call adds no duplicate entries.
    static bool done = false;
    if (done)
        return;
    // Set before the loop, so a call that arrives while the entries are being added also returns
    // at once.
    done = true;
    // The array takes its length from its rows, so a new window needs just its row here and its
    // declaration in masterwindows.h. The compiler checks the factory's name and signature but not
    // the text beside it: a row that pairs a name with another window's factory would compile and
    // register the wrong window.
    const struct
    {
        // Plain Latin-1 text, turned into a QString in the loop; QStringLiteral would not do there
        // because it accepts only a literal, not a pointer.
        const char *procedure;
        std::unique_ptr<rt::Window> (*window)();
    } windows[] = {
        {"VatRates", zrv04::vatRatesWindow},     {"PackStores", zrv04::packStoresWindow},
        {"PaletTypes", zrv04::paletTypesWindow}, {"Pickers", zrv04::pickersWindow},
        {"ProgramSpecs", zrv04::programSpecsWindow},
        {"Suppliers", zrv04::suppliersWindow},
        {"Items", zrv04::itemsWindow},
        {"EditItems", zrv04::editItemsWindow},
        {"SelectBreakUpItems", zrv04::selectBreakUpItemsWindow},
        {"Farms", zrv04::farmsWindow},
        {"Lands", zrv04::landsWindow},
        {"UnattachedLands", zrv04::unattachedLandsWindow},
        {"EditUnattachedLands", zrv04::editUnattachedLandsWindow},
        {"Agents", zrv04::agentsWindow},
        {"EditAgents", zrv04::editAgentsWindow},
        {"AgentDeliveryAddress", zrv04::agentDeliveryAddressWindow},
        {"EditDeliveryAddress", zrv04::editDeliveryAddressWindow},
        {"MarketAccounts", zrv04::marketAccountsWindow},
        {"EditAccounts", zrv04::editAccountsWindow},
        {"SelectAccountTypes", zrv04::selectAccountTypesWindow},
        {"Markets", zrv04::marketsWindow},
        {"MarketDeductions", zrv04::marketDeductionsWindow},
        {"EditMarketAccounts", zrv04::editMarketAccountsWindow},
        {"Crops", zrv04::cropsWindow},
        {"EditCrops", zrv04::editCropsWindow},
        {"CropVarieties", zrv04::cropVarietiesWindow},
        {"Grades", zrv04::gradesWindow},
        {"PackCodes", zrv04::packCodesWindow},
        {"EditPackCodes", zrv04::editPackCodesWindow},
        {"EditCounts", zrv04::editCountsWindow},
        {"UnattachedGrades", zrv04::unattachedGradesWindow},
        {"EditUnattachedGrades", zrv04::editUnattachedGradesWindow},
        {"UnattachedVarieties", zrv04::unattachedVarietiesWindow},
        {"EditUnattachedVarieties", zrv04::editUnattachedVarietiesWindow},
        {"Transporters", zrv04::transportersWindow},
        {"EditTransporter", zrv04::editTransporterWindow},
        {"TransporterCosts", zrv04::transporterCostsWindow},
        {"EditTransporterCosts", zrv04::editTransporterCostsWindow},
        {"MaintainDNNotes", zrv04::maintainDNNotesWindow},
        {"ViewLandActions", zrv04::viewLandActionsWindow},
        {"SelectItems", zrv04::selectItemsWindow},
        {"ActionTypes", zrv04::actionTypesWindow},
        {"Select4Lands", zrv04::select4LandsWindow},
        {"Seasons", zrv04::seasonsWindow},
        {"EditSeasons", zrv04::editSeasonsWindow},
        {"CloseOffSeason", zrv04::closeOffSeasonWindow},
        {"SeasonHistoryAll", zrv04::seasonHistoryAllWindow},
        {"SeasonHistoryAgents", zrv04::seasonHistoryAgentsWindow},
        {"SeasonHistoryLands", zrv04::seasonHistoryLandsWindow},
        {"SeasonHistoryCrops", zrv04::seasonHistoryCropsWindow},
    };
    for (const auto &w : windows) {
        // The pointer is copied out of the row and captured by value, because the table is a local
        // that is gone once this function returns while the callable lives on. Capturing w by
        // reference would leave it dangling.
        auto make = w.window;
        // For the first row this adds "zrv04", "VatRates" and "QuickWindow" with a callable that
        // runs vatRatesWindow() and passes the window's ownership on to OpenedStructure::window.
        zrv01::StructureRegistry::add({QStringLiteral("zrv04"), QString::fromLatin1(w.procedure),
                                       QStringLiteral("QuickWindow"),
                                       [make] { return OpenedStructure::window(make()); }});
    }
}
