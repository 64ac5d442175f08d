// The windows of ZRV04's procedures as they open, controls declared and nothing read: what the
// library registers for translation and text capture.
#pragma once

#include <memory>

#include "zrv04_export.h"

namespace rt {
// Gives each window of the library a factory without arguments that returns the window to its
// caller as sole owner. The registration in masterstructures.cpp stores pointers to these
// functions in one table, so they must all share this exact signature. A forward declaration is
// enough to declare them, but code that calls one and lets the result be destroyed needs the full
// definition of rt::Window, which masterstructures.cpp gets from runtime/ui/window.h.
class Window;
}

namespace zrv04 {

// The declarations follow the order of the registration table, which makes it easy to compare the
// two when a window is added or removed.
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> vatRatesWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> packStoresWindow();
// The spelling with a single l is also that of the table's key "PaletTypes" and the exported
// PALETTYPES. A rename here is caught by the compiler in the table, but the key is text and would
// stay as it was.
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> paletTypesWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> pickersWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> programSpecsWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> suppliersWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> itemsWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> editItemsWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> selectBreakUpItemsWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> farmsWindow();
// The LANDS procedure works on the farm in MrFarm's buffer, but this function takes no farm and
// has to succeed when none has been read. The same holds for the other windows that depend on a
// parent record, such as those for delivery addresses, varieties and tariffs.
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> landsWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> unattachedLandsWindow();
// A browse and its form are separate windows with separate factories, so a change to the form's
// controls does not show in unattachedLandsWindow().
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> editUnattachedLandsWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> agentsWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> editAgentsWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> agentDeliveryAddressWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> editDeliveryAddressWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> marketAccountsWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> editAccountsWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> selectAccountTypesWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> marketsWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> marketDeductionsWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> editMarketAccountsWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> cropsWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> editCropsWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> cropVarietiesWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> gradesWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> packCodesWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> editPackCodesWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> editCountsWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> unattachedGradesWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> editUnattachedGradesWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> unattachedVarietiesWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> editUnattachedVarietiesWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> transportersWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> editTransporterWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> transporterCostsWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> editTransporterCostsWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> maintainDNNotesWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> viewLandActionsWindow();
// SELECTITEMS takes a pack number, yet this function takes none: the table's pointer type has no
// parameters, and even a defaulted one would change the function's type and stop the row from
// compiling.
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> selectItemsWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> actionTypesWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> select4LandsWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> seasonsWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> editSeasonsWindow();
// Opening the window this way only declares its controls; closing off a season belongs to the
// CLOSEOFFSEASON procedure.
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> closeOffSeasonWindow();
// The four history views are registered one by one under their own names, so a control added to
// one of them has to be considered for the other three as well.
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> seasonHistoryAllWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> seasonHistoryAgentsWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> seasonHistoryLandsWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> seasonHistoryCropsWindow();

} // namespace zrv04
