// The eight reports of the market analysis: for each of the four levels (crop; crop and grade;
// crop and agent; crop, grade and agent) a quantity analysis and a financial analysis. Each prints
// the rows the window left in the work file market by market, then by crop and grade number, the
// agents of a crop or grade with the best nett price per unit first; with sums per group and for
// the report, and in the financial reports the per-unit figures of each crop and grade group.
#pragma once

#include <QString>

#include "base/services/workfilereport.h"
#include "zrv03_export.h"

namespace zrv03 {

// The report name of a level's (1-4) analysis or financial report ("PrintMarketCropAnalysis").
ORVA_ZRV03_EXPORT QString marketReportName(int level, bool financial);
ORVA_ZRV03_EXPORT zrv01::WorkFileLayout marketReportLayout(int level, bool financial, const QString &from = QString(),
                                                            const QString &to = QString(), qint32 start = 0,
                                                            qint32 end = 0);
ORVA_ZRV03_EXPORT void printMarketReport(int level, bool financial, const QString &from, const QString &to,
                                         qint32 start, qint32 end);

} // namespace zrv03

// The reports, exported by name; the market analysis window calls them with its ranges.
#define ORVA_MARKET_REPORT(NAME) \
    ORVA_ZRV03_EXPORT void NAME(const QString &from, const QString &to, qint32 start, qint32 end);
ORVA_MARKET_REPORT(PRINTMARKETCROPANALYSIS)
ORVA_MARKET_REPORT(PRINTMARKETCROPGRADEANALYSIS)
ORVA_MARKET_REPORT(PRINTMARKETCROPAGENTANALYSIS)
ORVA_MARKET_REPORT(PRINTMARKETCROPGRADEAGENTANALYSIS)
ORVA_MARKET_REPORT(PRINTMARKETCROPFINANCIAL)
ORVA_MARKET_REPORT(PRINTMARKETCROPGRADEFINANCIAL)
ORVA_MARKET_REPORT(PRINTMARKETCROPAGENTFINANCIAL)
ORVA_MARKET_REPORT(PRINTMARKETCROPGRADEAGENTFINANCIAL)
#undef ORVA_MARKET_REPORT
