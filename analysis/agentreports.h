// The twelve reports of the agent analysis: six levels (crop; crop and grade; crop, grade and
// pack; down to count; down to variety and count; land), each as a quantity analysis and as a
// financial analysis. Each prints the rows the window left in the work file, grouped by agent
// (and by crop and variety where the level has them), with sums per group and for the report;
// the financial reports add per-unit figures per row and, where they group by crop or variety,
// for the group.
#pragma once

#include <QString>

#include "base/services/workfilereport.h"
#include "zrv03_export.h"

namespace zrv03 {

// Members 1 to 12: level 1 analysis, level 1 financial, level 2 analysis, ... level 6 financial.
constexpr int AgentReportCount = 12;
// The report name of a member ("PrintAgentCropAnalysis").
ORVA_ZRV03_EXPORT QString agentReportName(int member);
// The member printed for an analysis level (1-6) and variant.
constexpr int agentReportMember(int level, bool financial) { return 2 * level - (financial ? 0 : 1); }

// The member's layout, with `from`, `to`, `start` and `end` for its range line.
ORVA_ZRV03_EXPORT zrv01::WorkFileLayout agentReportLayout(int member, const QString &from = QString(),
                                                           const QString &to = QString(), qint32 start = 0,
                                                           qint32 end = 0);
// Prints the member over the work file.
ORVA_ZRV03_EXPORT void printAgentReport(int member, const QString &from, const QString &to, qint32 start, qint32 end);

} // namespace zrv03

// The reports, exported by name; the agent analysis window calls them with its ranges.
ORVA_ZRV03_EXPORT void PRINTAGENTCROPANALYSIS(const QString &from, const QString &to, qint32 start, qint32 end);
ORVA_ZRV03_EXPORT void PRINTAGENTCROPFINANCIAL(const QString &from, const QString &to, qint32 start, qint32 end);
ORVA_ZRV03_EXPORT void PRINTAGENTCROPGRADEANALYSIS(const QString &from, const QString &to, qint32 start, qint32 end);
ORVA_ZRV03_EXPORT void PRINTAGENTCROPGRADEFINANCIAL(const QString &from, const QString &to, qint32 start, qint32 end);
ORVA_ZRV03_EXPORT void PRINTAGENTCROPGRADEPACKANALYSIS(const QString &from, const QString &to, qint32 start,
                                                       qint32 end);
ORVA_ZRV03_EXPORT void PRINTAGENTCROPGRADEPACKFINANCIAL(const QString &from, const QString &to, qint32 start,
                                                        qint32 end);
ORVA_ZRV03_EXPORT void PRINTAGENTCROPGRADEPACKCOUNTANALYSIS(const QString &from, const QString &to, qint32 start,
                                                            qint32 end);
ORVA_ZRV03_EXPORT void PRINTAGENTCROPGRADEPACKCOUNTFINANCIAL(const QString &from, const QString &to, qint32 start,
                                                             qint32 end);
ORVA_ZRV03_EXPORT void PRINTAGENTCROPVARGRADEPACKCOUNTANALYSIS(const QString &from, const QString &to, qint32 start,
                                                               qint32 end);
ORVA_ZRV03_EXPORT void PRINTAGENTCROPVARGRADEPACKCOUNTFINANCIAL(const QString &from, const QString &to, qint32 start,
                                                                qint32 end);
ORVA_ZRV03_EXPORT void PRINTAGENTLANDANALYSIS(const QString &from, const QString &to, qint32 start, qint32 end);
ORVA_ZRV03_EXPORT void PRINTAGENTLANDFINANCIAL(const QString &from, const QString &to, qint32 start, qint32 end);
