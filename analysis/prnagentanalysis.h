// The agent analysis window: the agent and date ranges, the level of the analysis (crop down to
// variety and count, or land) and whether to print the financial variant; Print accumulates the
// agents' delivery lines of the period at that level and prints the level's report.
#pragma once

#include "analysis/analysisaccumulation.h"
#include "analysis/notesanalysiswindow.h"
#include "zrv03_export.h"

namespace zrv03 {

class ORVA_ZRV03_EXPORT PrnAgentAnalysisWindow final : public NotesAnalysisWindow
{
public:
    static constexpr int WhichAnalysis = 13;   // the option group; its radios follow
    static constexpr int PrintFinancial = 20;

    PrnAgentAnalysisWindow();

protected:
    bool addNotes(AgentNotes &notes) override;
    AgentNotes::KeyOf keyOf() const override;
    void printReport() override;

private:
    AgentLevel level() const;
};

} // namespace zrv03
