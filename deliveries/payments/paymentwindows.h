// The payment windows of ZRV05 as they open, their controls declared and nothing read: for the
// language build, the coverage test and the help test; and the report they share of a payment
// rule that wrote nothing, and the question before a payment already exported changes.
#pragma once

#include <memory>

#include <QtGlobal>

#include "zrv05_export.h"

struct MrPayHRecord;

namespace rt {
class Window;
}

namespace zrv05 {

struct PaymentResult;

// Tells the user why a payment rule wrote nothing: a refusal in its words, else the transaction
// error report.
void reportPaymentFailure(const PaymentResult &result);

// Whether payment `payment` may be changed or deleted: when the accounting package has it already
// (its header on file is marked exported, said in `exported`), the user is asked first, saying
// that the package will not get the change (No by default). The thread's buffers are kept.
bool mayChangeExported(qint32 payment, bool *exported = nullptr);
// The same question for a payment already read (`read`, as the user saw it when asked): nothing
// is read again. True when it is not marked exported or the user answers Yes.
bool mayChangeExported(const MrPayHRecord &read);

ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> paymentsWindow();
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> editPayHeaderWindow();
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> editPayDeliveriesWindow();
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> editPayDeliveryDetailWindow();
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> selectDeliveriesWindow();
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> selectDeliveryDetailWindow();
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> editPaymentDeductionsWindow();
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> selectSalesAccountsWindow();
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> editSalesAccountsWindow();
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> deliveryNotePaymentsWindow();

} // namespace zrv05
