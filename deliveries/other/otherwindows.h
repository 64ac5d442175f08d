// The market average prices and the memorised words: the exported procedures and the windows as they open (for the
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
ORVA_ZRV05_EXPORT void MEMOWORDS();           // the memorised words, per land, crop, grade, pack or store
ORVA_ZRV05_EXPORT void SELECTMEMOLANDS();     // the words of lands, to choose one (MrMemo's buffer)
ORVA_ZRV05_EXPORT void SELECTMEMOSTORES();    // the words of pack stores, to choose one
ORVA_ZRV05_EXPORT void EDITMEMOWORDS();       // one word, by GLOBALREQUEST
}

namespace zrv05 {
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> averagePricesWindow();
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> editAveragePricesWindow();
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> memoWordsWindow();
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> selectMemoLandsWindow();
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> selectMemoStoresWindow();
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> editMemoWordsWindow();
} // namespace zrv05
