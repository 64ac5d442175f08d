// The windows of the market-data imports as they open, controls declared and nothing read: what
// ZRV06 registers for translation and text capture.
#pragma once

#include <memory>

#include "zrv06_export.h"

namespace rt {
class Window;
}

namespace zrv06 {

ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> technoFreshImportsWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> agritelImportsWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> importVuvuVadWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> importAgritelWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> tranImportWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> tranImportAgritelWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> updateImportsWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> editImportWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> transferDataWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> importPayDataWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> importAgritelPayDataWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> payImportWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> payImportAgritelWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> updatePaymentsWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> editImportPaymentsWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> transferPayDataWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> pallTrackImportWindow();

} // namespace zrv06
