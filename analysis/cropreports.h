// The sixteen reports of the crop analysis: for each of the eight levels a quantity analysis
// (loaded, sold, destroyed and short, income, costs, nett price, yield and income per mass unit)
// and a financial analysis (gross, costs and nett, each per unit). Each prints the rows the window
// left in the work file in the order of their sort codes, grouped by crop (and by grade or variety
// where the level has them), with sums per group and for the report; the yield and the per-unit
// figures of a group are those of the group's own sums.
#pragma once

#include <QString>

#include "analysis/cropanalysis.h"
#include "base/services/workfilereport.h"
#include "zrv03_export.h"

namespace zrv03 {

// The report name of a level's analysis or financial report ("PrintCropGradeAnalysis").
ORVA_ZRV03_EXPORT QString cropReportName(CropLevel level, bool financial);
// The report's layout, with the window's ranges for its range line.
ORVA_ZRV03_EXPORT zrv01::WorkFileLayout cropReportLayout(CropLevel level, bool financial, const QString &from = QString(),
                                                          const QString &to = QString(), qint32 start = 0,
                                                          qint32 end = 0, bool mass = false);
// The range line of the report: "From Crop ..." with the level's ending for units or masses.
ORVA_ZRV03_EXPORT QString cropRangeLine(CropLevel level, const QString &from, const QString &to, qint32 start,
                                        qint32 end, bool mass);
// Prints the report over the work file.
ORVA_ZRV03_EXPORT void printCropReport(CropLevel level, bool financial, const QString &from, const QString &to,
                                       qint32 start, qint32 end, bool mass);

} // namespace zrv03

// The reports, exported by name; the crop analysis window calls them with its ranges.
#define ORVA_CROP_REPORT(NAME)                                                                             \
    ORVA_ZRV03_EXPORT void NAME(const QString &from, const QString &to, qint32 start, qint32 end, quint8 printMass);
ORVA_CROP_REPORT(PRINTCROPGRADEANALYSIS)
ORVA_CROP_REPORT(PRINTCROPLANDANALYSIS)
ORVA_CROP_REPORT(PRINTCROPAGENTANALYSIS)
ORVA_CROP_REPORT(PRINTCROPMARKETANALYSIS)
ORVA_CROP_REPORT(PRINTCROPVARIETYANALYSIS)
ORVA_CROP_REPORT(PRINTCROPPACKAGINGANALYSIS)
ORVA_CROP_REPORT(PRINTCROPPACKCOUNTANALYSIS)
ORVA_CROP_REPORT(PRINTCROPPACKCOUNTVARANALYSIS)
ORVA_CROP_REPORT(PRINTCROPGRADEFINANCIAL)
ORVA_CROP_REPORT(PRINTCROPLANDFINANCIAL)
ORVA_CROP_REPORT(PRINTCROPAGENTFINANCIAL)
ORVA_CROP_REPORT(PRINTCROPMARKETFINANCIAL)
ORVA_CROP_REPORT(PRINTCROPVARIETYFINANCIAL)
ORVA_CROP_REPORT(PRINTCROPPACKAGINGFINANCIAL)
ORVA_CROP_REPORT(PRINTCROPPACKCOUNTFINANCIAL)
ORVA_CROP_REPORT(PRINTCROPPACKCOUNTVARFINANCIAL)
#undef ORVA_CROP_REPORT
