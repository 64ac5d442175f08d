// The land analysis window: the land and date ranges, the level of the analysis (crop; with grade;
// with pack; with count; with variety; crop and pack), whether the quantities print as delivered
// mass, and whether to print the financial variant (never with mass); Print gathers the lands'
// delivery lines of the period at that level and prints the level's report.
#pragma once

#include "analysis/linesanalysiswindow.h"
#include "zrv03_export.h"

namespace zrv03 {

class ORVA_ZRV03_EXPORT PrnLandAnalysisWindow final : public LinesAnalysisWindow
{
public:
    static constexpr int WhichAnalysis = 13;   // the option group; its six radios follow
    static constexpr int PrintMass = 20;
    static constexpr int PrintFinancial = 21;

    PrnLandAnalysisWindow();

protected:
    std::unique_ptr<LinesAnalysis> makeAnalysis() override;
    void printReport() override;

private:
    int level() const;
};

} // namespace zrv03
