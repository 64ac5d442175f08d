// The twelve reports of the land analysis: for each of the six levels a quantity analysis and a
// financial analysis. Each prints the rows the window left in the work file in the order of their
// sort codes (farm by farm, land by land, crop by crop), with a header per land (its area and its
// income per area), per crop and per deeper level, and sums per crop, per land and for the report;
// the yield of a group is its quantity over its area, and a crop's per-unit figures those of its
// own sums.
#pragma once

#include <QString>

#include "base/services/workfilereport.h"
#include "zrv03_export.h"

namespace zrv03 {

// The report name of a level's (1-6) analysis or financial report ("PrintLandCropAnalysis").
ORVA_ZRV03_EXPORT QString landReportName(int level, bool financial);
ORVA_ZRV03_EXPORT zrv01::WorkFileLayout landReportLayout(int level, bool financial, const QString &from = QString(),
                                                          const QString &to = QString(), qint32 start = 0,
                                                          qint32 end = 0, bool mass = false);
// "From Land ..." with the ending for units or masses.
ORVA_ZRV03_EXPORT QString landRangeLine(const QString &from, const QString &to, qint32 start, qint32 end, bool mass);
ORVA_ZRV03_EXPORT void printLandReport(int level, bool financial, const QString &from, const QString &to,
                                       qint32 start, qint32 end, bool mass);

} // namespace zrv03

// The reports, exported by name; the land analysis window calls them with its ranges.
#define ORVA_LAND_REPORT(NAME)                                                                              \
    ORVA_ZRV03_EXPORT void NAME(const QString &from, const QString &to, qint32 start, qint32 end, quint8 printMass);
ORVA_LAND_REPORT(PRINTLANDCROPANALYSIS)
ORVA_LAND_REPORT(PRINTLANDCROPGRADEANALYSIS)
ORVA_LAND_REPORT(PRINTLANDCROPGRADEPACKANALYSIS)
ORVA_LAND_REPORT(PRINTLANDCROPGRADEPACKCOUNTANALYSIS)
ORVA_LAND_REPORT(PRINTLANDCROPGRADEPACKCOUNTVARANALYSIS)
ORVA_LAND_REPORT(PRINTLANDCROPPACKANALYSIS)
ORVA_LAND_REPORT(PRINTLANDCROPFINANCIAL)
ORVA_LAND_REPORT(PRINTLANDCROPGRADEFINANCIAL)
ORVA_LAND_REPORT(PRINTLANDCROPGRADEPACKFINANCIAL)
ORVA_LAND_REPORT(PRINTLANDCROPGRADEPACKCOUNTFINANCIAL)
ORVA_LAND_REPORT(PRINTLANDCROPGRADEPACKCOUNTVARFINANCIAL)
ORVA_LAND_REPORT(PRINTLANDCROPPACKFINANCIAL)
#undef ORVA_LAND_REPORT
