// A parameter window whose Print reads the delivery lines of each master record in the range (a
// crop's, a land's) into analysis rows, with the choice to count the quantities as delivered mass
// and to print the financial variant, which counts units: ticking the mass clears and disables it.
// Lines left out for want of their pack are named in one message after the reading.
#pragma once

#include <memory>

#include "analysis/linesanalysis.h"
#include "base/services/parameterwindow.h"
#include "zrv03_export.h"

namespace zrv03 {

class ORVA_ZRV03_EXPORT LinesAnalysisWindow : public zrv01::ParameterWindow
{
public:
    using zrv01::ParameterWindow::ParameterWindow;
    ~LinesAnalysisWindow() override;

protected:
    // Adds "Print the delivered mass" and "Print the Financial Analysis" at the dialog-unit line
    // `y`, right of the options; returns the number of the first.
    int addMassAndFinancial(int y);
    bool massChosen() const;
    bool financialChosen() const;
    // The analysis of one Print, at the chosen level and mode.
    virtual std::unique_ptr<LinesAnalysis> makeAnalysis() = 0;

    void startFill() override;
    bool fillFor() override;
    bool finishFill() override;

private:
    int m_mass = 0;
    int m_financial = 0;
    std::unique_ptr<LinesAnalysis> m_analysis;
};

} // namespace zrv03
