// The agent analysis window; see prnagentanalysis.h.
#include "analysis/prnagentanalysis.h"

#include "analysis/agentrange.h"
#include "analysis/agentreports.h"
#include "analysis/zrv03library.h"
#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/tradefiles.h"
#include "base/dictionary/workfile.h"
#include "base/services/workfilewriter.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/recordfile.h"
#include "runtime/ui/message.h"

namespace zrv03 {

// Builds the controls of the window and turns the user's choices into the grouping and the report.
// The controls are added in a fixed order, because the header's constants are their numbers.
// Printing goes through three overrides: addNotes collects the notes of one agent, keyOf says
// which lines share a row, and printReport picks the report. All three take the period or the
// level from the controls as they stand when called, so the choice must stay the same from
// gathering to printing.
PrnAgentAnalysisWindow::PrnAgentAnalysisWindow()
    : NotesAnalysisWindow(QStringLiteral("PrnAgentAnalysis"), QStringLiteral("Print Agent Analysis"), agentRange(),
                             {&ACCESS_MrW50(), &ACCESS_MrDelND(), &ACCESS_MrCrop(), &ACCESS_MrGrade(), &ACCESS_MrLand(),
                              &ACCESS_MrDelNH(), &ACCESS_MrPack(), &ACCESS_MrPayH(), &ACCESS_MrPayD(),
                              &ACCESS_MrPayC()},
                             QSize(282, 182))
{
    using rt::ControlType;
    const int group = add({.type = ControlType::Option, .useName = QStringLiteral("?LOC:WhichAnalysis"),
                           .text = QStringLiteral("&Which Analysis?"), .tip = QStringLiteral("1=Crop 2=Grade"),
                           .at = {8, OptionsTop, 150, 80}});
    Q_ASSERT(group == WhichAnalysis);
    // The order matters: level() casts the radio's position straight to AgentLevel, so the first
    // text stands for 1 and the last for 6.
    const char *levels[] = {"Crop", "Crop, Grade", "Crop, Grade, Pack", "Crop, Grade, Pack, Count",
                            "Crop, Var, Grade, Pack, Count", "Land"};
    for (int i = 0; i < 6; ++i)
        add({.type = ControlType::Radio, .text = QString::fromLatin1(levels[i]), .parent = group,
             .at = {6, 10 + 11 * i, 140, 10}});
    // The group is 13 and its six radios take 14 to 19, which makes this control 20. The add stays
    // outside the assertion because Q_ASSERT is normally compiled out of release builds.
    const int financial = add({.type = ControlType::Check, .useName = QStringLiteral("?LOC:PrintFinancial"),
                               .text = QStringLiteral("Print the Financial Analysis"), .at = {164, OptionsTop + 8, 112, 12}});
    Q_ASSERT(financial == PrintFinancial);
    finishControls(OptionsTop + 88);
    on(rt::Event::OpenWindow, 0, [this] {
        setValue(WhichAnalysis, 1);
        setValue(PrintFinancial, false);
    });
}

AgentLevel PrnAgentAnalysisWindow::level() const
{
    // A value outside 1 to 6 counts as 1, so 0 and 7 both give the crop level.
    const int chosen = value(WhichAnalysis).toInt();
    return AgentLevel(chosen >= 1 && chosen <= 6 ? chosen : 1);
}

bool PrnAgentAnalysisWindow::addNotes(AgentNotes &notes)
{
    // Works on the agent record now in the AGENT buffer, so the caller must have read it first.
    return notes.addAgent(AGENT().AgentNumber, startDate(), endDate());
}

AgentNotes::KeyOf PrnAgentAnalysisWindow::keyOf() const
{
    // The level is read once, when the function is made, and captured by value; every line it is
    // given is grouped at that level.
    return [level = level()](const AgentNotes::Note &n, const MrDelNDRecord &line) {
        return agentAnalysisKey(level, n.agent, line);
    };
}

void PrnAgentAnalysisWindow::printReport()
{
    printAgentReport(agentReportMember(int(level()), value(PrintFinancial).toBool()), fromCode(), toCode(),
                     startDate(), endDate());
}

} // namespace zrv03

void PRNAGENTANALYSIS()
{
    zrv03::PrnAgentAnalysisWindow window;
    (void)window.run(zrv03::GlobalErrors());
}
