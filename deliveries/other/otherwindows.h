// The market average prices: the exported procedures and the windows as they open (for the
// translation build and the help test).
#pragma once

#include <memory>

#include "zrv05_export.h"

namespace rt {
class Window;
}

extern "C" {
ORVA_ZRV05_EXPORT void AVERAGEPRICES();       // the market average prices, per market, crop, grade or pack
ORVA_ZRV05_EXPORT void EDITAVERAGEPRICES();   // one price, by GLOBALREQUEST
}

namespace zrv05 {
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> averagePricesWindow();
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> editAveragePricesWindow();
} // namespace zrv05
