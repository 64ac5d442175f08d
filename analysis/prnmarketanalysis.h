// The market analysis window: the market and date ranges, the level of the analysis (crop; crop
// and grade; crop and agent; crop, grade and agent) and whether to print the financial variant;
// Print gathers the markets' delivery lines of the period at that level and prints its report.
#pragma once

#include "analysis/notesanalysiswindow.h"
#include "zrv03_export.h"

namespace zrv03 {

class ORVA_ZRV03_EXPORT PrnMarketAnalysisWindow final : public NotesAnalysisWindow
{
public:
    static constexpr int WhichAnalysis = 13;   // the option group; its four radios follow
    static constexpr int PrintFinancial = 18;

    PrnMarketAnalysisWindow();

protected:
    bool addNotes(AgentNotes &notes) override;
    AgentNotes::KeyOf keyOf() const override;
    AnalysisAccumulation::Order order() const override { return marketRowBefore; }
    void printReport() override;

private:
    int level() const;
};

} // namespace zrv03
