// The agent sales analysis report: per agent every delivery line of the period with its sales one
// by one, the quantity on hand after each sale, the average price of each day's sales and of each
// note, and per agent the quantities loaded and sold and the quantity still on hand.
#pragma once

#include <QString>

#include "base/services/workfilereport.h"
#include "zrv03_export.h"

namespace zrv03 {

ORVA_ZRV03_EXPORT zrv01::WorkFileLayout salesAnalysisLayout(const QString &from = QString(),
                                                            const QString &to = QString(), qint32 start = 0,
                                                            qint32 end = 0);

} // namespace zrv03

ORVA_ZRV03_EXPORT void PRINTSALESANALYSIS(const QString &from, const QString &to, qint32 start, qint32 end);
