// The land analysis window; see prnlandanalysis.h.
#include "analysis/prnlandanalysis.h"

#include "analysis/agentrange.h"
#include "analysis/landanalysis.h"
#include "analysis/landreports.h"
#include "analysis/zrv03library.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/tradefiles.h"
#include "base/dictionary/workfile.h"

namespace zrv03 {

// Builds the controls for a lands analysis and hands the chosen settings on twice: makeAnalysis
// gives them to the object that gathers the lines, and printReport gives them to the report. The
// level travels as a plain number from 1 to 6, the position of the radio, with no table in
// between. The header's constants are control numbers, so the order of the adds must match them.
PrnLandAnalysisWindow::PrnLandAnalysisWindow()
    : LinesAnalysisWindow(QStringLiteral("PrnLandAnalysis"), QStringLiteral("Print Lands Analysis"), landRange(),
                          {&ACCESS_MrCount(), &ACCESS_MrW50(), &ACCESS_MrDelND(), &ACCESS_MrDelNH(), &ACCESS_MrFarm(),
                           &ACCESS_MrCrop(), &ACCESS_MrGrade(), &ACCESS_MrPack(), &ACCESS_MrCropV(), &ACCESS_MrPayD(),
                           &ACCESS_MrPayC()},
                          QSize(282, 182))
{
    using rt::ControlType;
    const int group = add({.type = ControlType::Option, .useName = QStringLiteral("?LOC:WhichAnalysis"),
                           .text = QStringLiteral("&Which Analysis?"), .tip = QStringLiteral("1=Crop 2=Grade"),
                           .at = {8, OptionsTop, 150, 80}});
    Q_ASSERT(group == WhichAnalysis);
    // The position of a text is the level number passed to LandAnalysis and printLandReport, so
    // the texts cannot be reordered alone.
    const char *levels[] = {"Crop", "Crop, Grade", "Crop, Grade, Pack", "Crop, Grade, Pack, Count",
                            "Crop, Grade, Pack, Count, Variety", "Crop, Pack"};
    for (int i = 0; i < 6; ++i)
        add({.type = ControlType::Radio, .text = QString::fromLatin1(levels[i]), .parent = group,
             .at = {6, 10 + 11 * i, 140, 10}});
    // With the group at 13 and the radios at 14 to 19, the mass check comes out as 20. The call
    // must stay outside the assertion, which release builds normally drop.
    const int mass = addMassAndFinancial(OptionsTop + 8);
    Q_ASSERT(mass == PrintMass);
    finishControls(OptionsTop + 88);
    on(rt::Event::OpenWindow, 0, [this] { setValue(WhichAnalysis, 1); });
}

int PrnLandAnalysisWindow::level() const
{
    const int chosen = value(WhichAnalysis).toInt();
    // The fallback for a value outside 1 to 6 is the last level, crop and pack, and not the level
    // 1 that the window opens with.
    return chosen >= 1 && chosen <= 6 ? chosen : 6;
}

std::unique_ptr<LinesAnalysis> PrnLandAnalysisWindow::makeAnalysis()
{
    // The caller owns the new analysis, which is set up from the controls as they are at this
    // moment.
    return std::make_unique<LandAnalysis>(level(), massChosen(), startDate(), endDate());
}

void PrnLandAnalysisWindow::printReport()
{
    printLandReport(level(), financialChosen(), fromCode(), toCode(), startDate(), endDate(), massChosen());
}

} // namespace zrv03

void PRNLANDANALYSIS()
{
    zrv03::PrnLandAnalysisWindow window;
    (void)window.run(zrv03::GlobalErrors());
}
