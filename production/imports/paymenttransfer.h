// Transfer of staged payment lines into payments. What a line makes is kept together or not at
// all, in the transaction of its batch (a Transfer of every staged line) or of its own: the
// payment header (numbered inside it, one above the highest number), its detail posted to the
// delivery note by the deliveries' payment rule (POSTPAYMENT, so the note's paid total and
// completion follow it as they follow a payment entered by hand), one cost line per deduction
// kind with an amount, and the line's posted mark. A header is written whenever anything of its
// line is.
#pragma once

#include <vector>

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

// Lines of one transaction in the Transfer of every staged payment line.
constexpr int PaymentBatchRows = 200;

// The files a payment transfer's transaction covers, opened on the calling thread; empty when one
// could not be opened (the thread's error status says why).
ORVA_ZRV06_EXPORT std::vector<rt::RecordFile *> paymentTransferFiles();
// Transfers the staged line in the QzA93 buffer, read inside the caller's transaction over
// paymentTransferFiles(), and marks it posted; `paymentNumber` as below.
[[nodiscard]] ORVA_ZRV06_EXPORT RowTransfer transferStagedPayment(QList<TransferWarning> *warnings, QString *error,
                                                                  qint32 *paymentNumber = nullptr);
// Transfers the staged payment line at `position` of QzA93 in a transaction of its own. Files are opened on the calling
// thread; `paymentNumber` gets the number given (0 when none was).
[[nodiscard]] ORVA_ZRV06_EXPORT RowTransfer transferPaymentLine(qint64 position, QList<TransferWarning> *warnings,
                                                                QString *error, qint32 *paymentNumber = nullptr);

} // namespace zrv06::imports
