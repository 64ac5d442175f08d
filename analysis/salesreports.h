// The reports of single sales and payments over the work file: every sales advice of a period per
// agent ("Sales transactions"), the advices and payments already sent to the accounting package
// per agent and delivery note ("Sales and Payments to Simfini"), and every advice per crop with
// its nett sales ("Sales per Crop"). Their range lines name the period and the crop range.
#pragma once

#include <QString>

#include "base/services/workfilereport.h"
#include "zrv03_export.h"

namespace zrv03 {

enum class SalesReport : quint8 { SalesDates, SalesPayments, PaymentsPerCrop };

ORVA_ZRV03_EXPORT QString salesReportName(SalesReport report);
// " For period <start> to <end> and crop <from> to <to>" (Afrikaans " Vir periode ... tot ... en
// gewas ... tot ..."), dates in "@d17", the codes as passed.
ORVA_ZRV03_EXPORT QString salesRangeLine(qint32 start, qint32 end, const QString &fromCrop, const QString &toCrop);
ORVA_ZRV03_EXPORT zrv01::WorkFileLayout salesReportLayout(SalesReport report, qint32 start = 0, qint32 end = 0,
                                                          const QString &fromCrop = QString(),
                                                          const QString &toCrop = QString());
// The sort code of a row: `number` zero-padded to 10 digits, then the 10-character note number, so
// that no two numbers and notes run into one code.
ORVA_ZRV03_EXPORT QString numberAndNoteCode(quint32 number, const QString &note);

} // namespace zrv03

ORVA_ZRV03_EXPORT void PRINTSALESDATES(qint32 start, qint32 end, const QString &fromAgent, const QString &toAgent,
                                       const QString &fromCrop, const QString &toCrop);
ORVA_ZRV03_EXPORT void PRINTSALESPAYMENTS(qint32 start, qint32 end, const QString &fromCrop, const QString &toCrop);
ORVA_ZRV03_EXPORT void PRINTPAYMENTSPERCROP(qint32 start, qint32 end, const QString &fromCrop, const QString &toCrop);
