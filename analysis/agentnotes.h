// The report windows over an agent range and a period that list delivery notes or their lines:
// outstanding and completed payments (notes whose outstanding amount is not, or is exactly,
// zero), short sales (lines with produce not yet accounted for) and the crates out and in per
// note. Each reads the agents' notes of the period into one work row per note or line and prints
// its report, grouped by agent with sums per agent and for the report.
#pragma once

#include "base/services/parameterwindow.h"
#include "base/services/workfilereport.h"
#include "zrv03_export.h"

namespace zrv03 {

enum class AgentNotesReport : int { Outstanding, Completed, Short, Crates };

class ORVA_ZRV03_EXPORT PrnAgentNotesWindow final : public zrv01::ParameterWindow
{
public:
    explicit PrnAgentNotesWindow(AgentNotesReport report);

protected:
    bool fillFor() override;
    void printReport() override;

private:
    AgentNotesReport m_report;
};

// The report's name ("PrintAgentOutstanding") and its layout with the range line's values.
ORVA_ZRV03_EXPORT QString agentNotesReportName(AgentNotesReport report);
ORVA_ZRV03_EXPORT zrv01::WorkFileLayout agentNotesLayout(AgentNotesReport report, const QString &from = QString(),
                                                         const QString &to = QString(), qint32 start = 0,
                                                         qint32 end = 0);
// The window's procedure name ("PrnAgentOutstanding").
ORVA_ZRV03_EXPORT QString agentNotesWindowName(AgentNotesReport report);

// Fills the work rows of `report` for the agent in the MrAgent buffer; false when reading failed
// (the thread's error status says why).
[[nodiscard]] ORVA_ZRV03_EXPORT bool fillAgentNotes(AgentNotesReport report, qint32 start, qint32 end,
                                                    zrv01::WorkFileWriter &writer);

} // namespace zrv03

ORVA_ZRV03_EXPORT void PRINTAGENTOUTSTANDING(const QString &from, const QString &to, qint32 start, qint32 end);
ORVA_ZRV03_EXPORT void PRINTAGENTCOMPLETED(const QString &from, const QString &to, qint32 start, qint32 end);
ORVA_ZRV03_EXPORT void PRINTAGENTDELIVERIESSHORT(const QString &from, const QString &to, qint32 start, qint32 end);
ORVA_ZRV03_EXPORT void PRINTAGENTCRATEANALYSIS(const QString &from, const QString &to, qint32 start, qint32 end);
