// How the sales windows fill the work file: one row per sales advice of the period (and, for the
// accounting package, one row per transferred payment line), read by sales or payment date and
// kept to the agent and crop ranges; and the agent sales analysis, which follows every delivery
// line of an agent through its sales, one row per line, sale and note. Rows go to a
// WorkFileWriter in the order they are read; `keepAlive` gets the progress and answers false
// once the user cancelled.
#pragma once

#include <functional>

#include <QString>

#include "zrv03_export.h"

namespace zrv01 {
class WorkFileWriter;
} // namespace zrv01

namespace zrv03 {

struct SalesRange
{
    qint32 start = 0;
    qint32 end = 0;
    QString fromAgent;     // codes as typed; a blank From takes every code up to To
    QString toAgent;
    QString fromCrop;
    QString toCrop;
};

using KeepAlive = std::function<bool(int percent)>;

// Every advice dated in the period whose note's agent and whose crop lie in the ranges.
ORVA_ZRV03_EXPORT bool fillSalesDates(const SalesRange &range, zrv01::WorkFileWriter &writer, const KeepAlive &keepAlive);
// The transferred advices of the period in the ranges, then one row per line of each transferred
// payment of the period whose agent is in the range, with the costs of that payment for that note.
ORVA_ZRV03_EXPORT bool fillSalesPayments(const SalesRange &range, zrv01::WorkFileWriter &writer,
                                         const KeepAlive &keepAlive);
// Every advice of the period whose crop lies in the range, with its nett sales.
ORVA_ZRV03_EXPORT bool fillPaymentsPerCrop(const SalesRange &range, zrv01::WorkFileWriter &writer,
                                           const KeepAlive &keepAlive);

// The filters of the agent sales analysis; 0 takes every crop, variety or grade.
struct SalesAnalysisFilter
{
    qint32 start = 0;
    qint32 end = 0;
    quint32 crop = 0;
    quint16 variety = 0;
    quint32 grade = 0;
};

// The rows of the agent in the AGENT buffer: per taken line of its notes a line row, a row per
// sale and after each note with income a note row, numbered on from the rows the writer has.
ORVA_ZRV03_EXPORT bool fillSalesAnalysis(const SalesAnalysisFilter &filter, zrv01::WorkFileWriter &writer);

} // namespace zrv03
