// The windows of ZRV05 as they open, their controls declared and nothing read: for the language
// build, the coverage test and the help test.
#pragma once

#include <memory>

#include "zrv05_export.h"

namespace rt {
class Window;
}

namespace zrv05 {

ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> deliveryNotesWindow();
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> editDeliveriesWindow();
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> editDeliveryDetailWindow();
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> editDeliveryPaletsWindow();
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> palletsReceivedWindow();
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> salesAdviceWindow();
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> prodSalesAdvicesWindow();
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> selectDeliveryNoteWindow();
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> exportDestroyedWindow();
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> exportRejectedWindow();

} // namespace zrv05
