// Transfer of staged payment lines into payments. Each line is one transaction: the payment
// header (numbered inside it, one above the highest number), its detail posted to the delivery
// note by the deliveries' payment rule (POSTPAYMENT, so the note's paid total and completion
// follow it as they follow a payment entered by hand), one cost line per deduction kind with an
// amount, and the line's posted mark. A header is written whenever anything of its line is.
#pragma once

#include <QList>
#include <QString>

#include "base/dictionary/importfiles.h"
#include "production/imports/salestransfer.h"
#include "zrv06_export.h"

namespace zrv06::imports {

// The browse's computed columns of a staged line.
struct PaymentFigures
{
    double totalCost = 0;    // the eight deduction amounts
    double costVat = 0;      // their VAT
    double nettSales = 0;    // TechnoFresh: gross less VAT; Agritel: the stored nett
    double nettPayment = 0;  // TechnoFresh: the stored nett; Agritel: the stored nett less the total cost
};
ORVA_ZRV06_EXPORT PaymentFigures paymentFigures(const QzA93Record &line, bool technoFresh);

// Transfers the staged payment line at `position` of QzA93. Files are opened on the calling
// thread; `paymentNumber` gets the number given (0 when none was).
[[nodiscard]] ORVA_ZRV06_EXPORT RowTransfer transferPaymentLine(qint64 position, QList<TransferWarning> *warnings,
                                                                QString *error, qint32 *paymentNumber = nullptr);

} // namespace zrv06::imports
