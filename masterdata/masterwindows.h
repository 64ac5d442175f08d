// The windows of ZRV04's procedures as they open, controls declared and nothing read: what the
// library registers for translation and text capture.
#pragma once

#include <memory>

#include "zrv04_export.h"

namespace rt {
class Window;
}

namespace zrv04 {

ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> vatRatesWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> packStoresWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> paletTypesWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> pickersWindow();
ORVA_ZRV04_EXPORT std::unique_ptr<rt::Window> programSpecsWindow();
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

} // namespace zrv04
