// The market analysis window; see prnmarketanalysis.h.
#include "analysis/prnmarketanalysis.h"

#include "analysis/agentrange.h"
#include "analysis/marketreports.h"
#include "analysis/zrv03library.h"
#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/tradefiles.h"
#include "base/dictionary/workfile.h"

namespace zrv03 {

// Builds the controls for a market analysis and supplies the steps that depend on the market:
// addNotes collects the notes of one market, keyOf groups their lines, and printReport prints the
// result. The chosen level is a number from 1 to 4 that both the key and the report use, so it
// must not change between the two. The order in which the controls are added gives them the
// numbers the header's constants name.
PrnMarketAnalysisWindow::PrnMarketAnalysisWindow()
    : NotesAnalysisWindow(QStringLiteral("PrnMarketAnalysis"), QStringLiteral("Print Market Analysis"), marketRange(),
                          {&ACCESS_MrAgent(), &ACCESS_MrW50(), &ACCESS_MrDelND(), &ACCESS_MrCrop(), &ACCESS_MrGrade(),
                           &ACCESS_MrLand(), &ACCESS_MrDelNH(), &ACCESS_MrPack(), &ACCESS_MrPayD(), &ACCESS_MrPayC()},
                          QSize(282, 160))
{
    using rt::ControlType;
    const int group = add({.type = ControlType::Option, .useName = QStringLiteral("?LOC:WhichAnalysis"),
                           .text = QStringLiteral("&Which Analysis?"), .at = {8, OptionsTop, 150, 58}});
    Q_ASSERT(group == WhichAnalysis);
    // The texts stand in the order of the level numbers 1 to 4 that marketAnalysisKey and
    // printMarketReport receive.
    const char *levels[] = {"Crop Analysis", "Crop / Grade Analysis", "Crop / Agent Analysis",
                            "Crop / Grade / Agent Analysis"};
    for (int i = 0; i < 4; ++i)
        add({.type = ControlType::Radio, .text = QString::fromLatin1(levels[i]), .parent = group,
             .at = {6, 10 + 11 * i, 140, 10}});
    // The group is 13 and its four radios are 14 to 17, so this check must come out as 18.
    const int financial = add({.type = ControlType::Check, .useName = QStringLiteral("?LOC:PrintFinancial"),
                               .text = QStringLiteral("Print the Financial Analysis"), .at = {164, OptionsTop + 8, 112, 12}});
    Q_ASSERT(financial == PrintFinancial);
    finishControls(OptionsTop + 64);
    on(rt::Event::OpenWindow, 0, [this] {
        setValue(WhichAnalysis, 1);
        setValue(PrintFinancial, false);
    });
}

int PrnMarketAnalysisWindow::level() const
{
    const int chosen = value(WhichAnalysis).toInt();
    // Anything outside 1 to 4 is treated as the crop level, so 0 and 5 both give 1.
    return chosen >= 1 && chosen <= 4 ? chosen : 1;
}

bool PrnMarketAnalysisWindow::addNotes(AgentNotes &notes)
{
    // Takes the market from the record now in the MARK buffer, which the caller must have read
    // before.
    return notes.addMarket(MARK().MarketNumber, startDate(), endDate());
}

AgentNotes::KeyOf PrnMarketAnalysisWindow::keyOf() const
{
    // The level is captured by value when the function is made. The agent and market come from the
    // note, since the key needs them besides the line's own fields.
    return [level = level()](const AgentNotes::Note &n, const MrDelNDRecord &line) {
        return marketAnalysisKey(level, n.agent, n.market, line);
    };
}

void PrnMarketAnalysisWindow::printReport()
{
    printMarketReport(level(), value(PrintFinancial).toBool(), fromCode(), toCode(), startDate(), endDate());
}

} // namespace zrv03

void PRNMARKETANALYSIS()
{
    zrv03::PrnMarketAnalysisWindow window;
    (void)window.run(zrv03::GlobalErrors());
}
