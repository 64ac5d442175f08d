// The reports of the pack store, harvester and packaging-used analyses. Each prints every row
// its window left in the work file, with a header per group (pack store, crop, harvester, land),
// the sums of the quantity and amount columns per group and for the report; ratios and moisture
// are never totalled. Their arguments serve the range line only.
#pragma once

#include <QString>

#include "base/services/workfilereport.h"
#include "zrv03_export.h"

namespace zrv03 {

// The pack store reports by the window's choice, 1 to 5.
ORVA_ZRV03_EXPORT QString storeReportName(int choice);
ORVA_ZRV03_EXPORT zrv01::WorkFileLayout storeReportLayout(int choice, const QString &from = QString(),
                                                           const QString &to = QString(), qint32 start = 0,
                                                           qint32 end = 0);
ORVA_ZRV03_EXPORT void printStoreReport(int choice, const QString &from, const QString &to, qint32 start, qint32 end);

// The harvester reports: by crop (harvesters within each crop) or by harvester.
ORVA_ZRV03_EXPORT QString harvesterReportName(bool byCrop);
ORVA_ZRV03_EXPORT zrv01::WorkFileLayout harvesterReportLayout(bool byCrop, const QString &from = QString(),
                                                               const QString &to = QString(), qint32 start = 0,
                                                               qint32 end = 0);
ORVA_ZRV03_EXPORT void printHarvesterReport(bool byCrop, const QString &from, const QString &to, qint32 start,
                                            qint32 end);

// The packs loaded in a period, crop by crop.
ORVA_ZRV03_EXPORT zrv01::WorkFileLayout packagingUsedLayout(qint32 start = 0, qint32 end = 0);

} // namespace zrv03

// The reports, exported by name; their windows call them with the ranges.
#define ORVA_STORE_REPORT(NAME)                                                                             \
    ORVA_ZRV03_EXPORT void NAME(const QString &from, const QString &to, qint32 start, qint32 end);
ORVA_STORE_REPORT(PRINTPSTORECROPANALYSIS)
ORVA_STORE_REPORT(PRINTPSTORECROPGRADEANALYSIS)
ORVA_STORE_REPORT(PRINTPSTORERECCROPANALYSIS)
ORVA_STORE_REPORT(PRINTPSTORERECPICKANALYSIS)
ORVA_STORE_REPORT(PRINTPSTORELANDCROPANALYSIS)
ORVA_STORE_REPORT(PRINTPICKCROPANALYSIS)
ORVA_STORE_REPORT(PRINTPICKANALYSIS)
#undef ORVA_STORE_REPORT
ORVA_ZRV03_EXPORT void PRINTPACKAGINGUSED(qint32 start, qint32 end);
