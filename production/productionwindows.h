// The windows of ZRV06's procedures as they open, controls declared and nothing read: what the
// library registers for translation and text capture.
#pragma once

#include <memory>

#include "zrv06_export.h"

namespace rt {
// Declared, not included, which is enough for the return types below. Code that lets a returned
// pointer go needs the full class from runtime/ui/window.h, because std::unique_ptr deletes
// through the complete type.
class Window;
}

namespace zrv06 {

// The caller owns the window it gets back.
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> buildPalletsWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> editPalletsWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> editMixedPalletsWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> addPalletsWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> addMixedPalletsWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> landActionsWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> editLandActionsWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> agentTargetsWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> editAgentTargetsWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> priceEvaluationsWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> readPriceEvaluationsWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> targetEvaluationsWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> readTargetEvaluationsWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> updateDeductDatesWindow();
// This and the next two are laid out by one shared function from a table for each view, so a
// change to that layout shows in all three.
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> cropProductionWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> landProductionWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> packStoreProductionWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> viewAccountsDatesWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> viewAllAccountsDatesWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> viewDeliveriesDatesWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> viewPaymentsDatesWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> reconcileTransportWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> editReconWindow();
// Its caption ends in "for": the transporter is added by a hook that runs when the window opens,
// so the caption returned here holds no name.
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> reconcileDeliveriesWindow();

} // namespace zrv06
