// The crop analysis window; see prncropanalysis.h.
#include "analysis/prncropanalysis.h"

#include "analysis/agentrange.h"
#include "analysis/cropreports.h"
#include "analysis/zrv03library.h"
#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/tradefiles.h"
#include "base/dictionary/workfile.h"

namespace zrv03 {

namespace {

// The radios top to bottom, two columns of four, and the level each stands for.
struct Radio
{
    const char *text;
    CropLevel level;
};
// An entry's index plus one is the option's value, and the constructor fills the grid row by row:
// Grade is left and Pack right in the first row, Land left in the second. Reordering the entries
// moves the radios and their values together.
const Radio Radios[8] = {
    {"Grade", CropLevel::Grade},    {"Pack", CropLevel::Pack},   {"Land", CropLevel::Land},
    {"Count", CropLevel::Count},    {"Variety / Count", CropLevel::VarietyCount},
    {"Agent", CropLevel::Agent},    {"Market", CropLevel::Market}, {"Variety", CropLevel::Variety},
};

} // namespace

// The control numbers follow from the order of the adds: the group is 13, the eight radios are 14
// to 21, and the mass check is therefore 22, as PrintMass expects. A control added in between
// would shift the later numbers.
PrnCropAnalysisWindow::PrnCropAnalysisWindow()
    : LinesAnalysisWindow(QStringLiteral("PrnCropAnalysis"), QStringLiteral("Print Crop Analysis"), cropRange(),
                             {&ACCESS_MrAgent(), &ACCESS_MrW50(), &ACCESS_MrDelND(), &ACCESS_MrGrade(),
                              &ACCESS_MrLand(), &ACCESS_MrDelNH(), &ACCESS_MrPack(), &ACCESS_MrCropV(),
                              &ACCESS_MrMark(), &ACCESS_MrPayD(), &ACCESS_MrPayC(), &ACCESS_MrCount()},
                             QSize(282, 160))
{
    using rt::ControlType;
    const int group = add({.type = ControlType::Option, .useName = QStringLiteral("?LOC:WhichAnalysis"),
                           .text = QStringLiteral("&Which Analysis?"), .at = {8, OptionsTop, 150, 58}});
    Q_ASSERT(group == WhichAnalysis);
    // The remainder of i / 2 gives the column and the quotient the row: i = 5 (Agent) lands at x
    // 76, y 32.
    for (int i = 0; i < 8; ++i)
        add({.type = ControlType::Radio, .text = QString::fromLatin1(Radios[i].text), .parent = group,
             .at = {6 + (i % 2) * 70, 10 + 11 * (i / 2), 68, 10}});
    const int mass = addMassAndFinancial(OptionsTop + 8);
    Q_ASSERT(mass == PrintMass);
    finishControls(OptionsTop + 64);
    // Looking the position up keeps Grade as the opening choice even if the table is reordered.
    on(rt::Event::OpenWindow, 0, [this] { setValue(WhichAnalysis, radioOfLevel(CropLevel::Grade)); });
}

CropLevel PrnCropAnalysisWindow::levelOfRadio(int position)
{
    // Positions are clamped to the table, so 0 reads the first entry and 9 the last, never outside
    // the array.
    return Radios[qBound(1, position, 8) - 1].level;
}

int PrnCropAnalysisWindow::radioOfLevel(CropLevel level)
{
    for (int i = 0; i < 8; ++i)
        if (Radios[i].level == level)
            return i + 1;
    // A level without a radio falls back to the first position.
    return 1;
}

CropLevel PrnCropAnalysisWindow::level() const
{
    return levelOfRadio(value(WhichAnalysis).toInt());
}

std::unique_ptr<LinesAnalysis> PrnCropAnalysisWindow::makeAnalysis()
{
    // The level and the mass choice are read here and again in printReport; both must see the same
    // settings for the report to match the gathered rows.
    return std::make_unique<CropAnalysis>(level(), massChosen(), startDate(), endDate());
}

void PrnCropAnalysisWindow::printReport()
{
    printCropReport(level(), financialChosen(), fromCode(), toCode(), startDate(), endDate(), massChosen());
}

} // namespace zrv03

void PRNCROPANALYSIS()
{
    zrv03::PrnCropAnalysisWindow window;
    (void)window.run(zrv03::GlobalErrors());
}
