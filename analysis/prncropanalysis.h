// The crop analysis window: the crop and date ranges, the level of the analysis (grade, land,
// agent, market, variety, pack, count, or variety and count), whether the quantities print as
// delivered mass, and whether to print the financial variant (never with mass); Print gathers the
// crops' delivery lines of the period at that level and prints the level's report.
#pragma once

#include <memory>

#include "analysis/cropanalysis.h"
#include "analysis/linesanalysiswindow.h"
#include "zrv03_export.h"

namespace zrv03 {

class ORVA_ZRV03_EXPORT PrnCropAnalysisWindow final : public LinesAnalysisWindow
{
public:
    static constexpr int WhichAnalysis = 13;   // the option group; its eight radios follow
    static constexpr int PrintMass = 22;
    static constexpr int PrintFinancial = 23;

    PrnCropAnalysisWindow();
    // The level of the radio at `position` (1-8, top to bottom), and back.
    static CropLevel levelOfRadio(int position);
    static int radioOfLevel(CropLevel level);

protected:
    std::unique_ptr<LinesAnalysis> makeAnalysis() override;
    void printReport() override;

private:
    CropLevel level() const;
};

} // namespace zrv03
