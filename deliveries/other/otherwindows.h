// The market average prices, the memorised words, the internal deliveries and the stock purchases:
// the exported procedures and the windows as they open (for the translation build and the help test).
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
ORVA_ZRV05_EXPORT void INTERNALDELIVERIES();      // produce brought into the farm's own stores
ORVA_ZRV05_EXPORT void EDITINTERNALDELIVERIES();  // one internal delivery with its loads (MrDelNH's buffer)
ORVA_ZRV05_EXPORT void EDITINTDELVDETAIL();       // one load (MrDelND's buffer), the delivery in MrDelNH's
ORVA_ZRV05_EXPORT void ITEMPURCHASES();           // purchases of stock items from suppliers
ORVA_ZRV05_EXPORT void EDITPURCHASES();           // one purchase with its lines (MrPurcH's buffer)
ORVA_ZRV05_EXPORT void EDITPURCHASESDETAIL();     // one purchase line (MrPurcD's buffer)
}

namespace zrv05 {
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> averagePricesWindow();
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> editAveragePricesWindow();
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> memoWordsWindow();
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> selectMemoLandsWindow();
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> selectMemoStoresWindow();
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> editMemoWordsWindow();
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> internalDeliveriesWindow();
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> editInternalDeliveriesWindow();
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> editIntDelvDetailWindow();
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> itemPurchasesWindow();
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> editPurchasesWindow();
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> editPurchasesDetailWindow();
} // namespace zrv05
