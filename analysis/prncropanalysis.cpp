// The crop analysis window; see prncropanalysis.h.
#include "analysis/prncropanalysis.h"

#include "analysis/agentrange.h"
#include "analysis/cropreports.h"
#include "analysis/zrv03library.h"
#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/tradefiles.h"
#include "base/dictionary/workfile.h"
#include "base/services/workfilewriter.h"
#include "runtime/core/threadcontext.h"
#include "runtime/ui/message.h"

namespace zrv03 {

namespace {

// The radios top to bottom, two columns of four, and the level each stands for.
struct Radio
{
    const char *text;
    CropLevel level;
};
const Radio Radios[8] = {
    {"Grade", CropLevel::Grade},    {"Pack", CropLevel::Pack},   {"Land", CropLevel::Land},
    {"Count", CropLevel::Count},    {"Variety / Count", CropLevel::VarietyCount},
    {"Agent", CropLevel::Agent},    {"Market", CropLevel::Market}, {"Variety", CropLevel::Variety},
};

} // namespace

PrnCropAnalysisWindow::PrnCropAnalysisWindow()
    : zrv01::ParameterWindow(QStringLiteral("PrnCropAnalysis"), QStringLiteral("Print Crop Analysis"), cropRange(),
                             {&ACCESS_MrAgent(), &ACCESS_MrW50(), &ACCESS_MrDelND(), &ACCESS_MrGrade(),
                              &ACCESS_MrLand(), &ACCESS_MrDelNH(), &ACCESS_MrPack(), &ACCESS_MrCropV(),
                              &ACCESS_MrMark(), &ACCESS_MrPayD(), &ACCESS_MrPayC(), &ACCESS_MrCount()},
                             QSize(282, 160))
{
    using rt::ControlType;
    const int group = add({.type = ControlType::Option, .useName = QStringLiteral("?LOC:WhichAnalysis"),
                           .text = QStringLiteral("&Which Analysis?"), .at = {8, OptionsTop, 150, 58}});
    Q_ASSERT(group == WhichAnalysis);
    for (int i = 0; i < 8; ++i)
        add({.type = ControlType::Radio, .text = QString::fromLatin1(Radios[i].text), .parent = group,
             .at = {6 + (i % 2) * 70, 10 + 11 * (i / 2), 68, 10}});
    const int mass = add({.type = ControlType::Check, .useName = QStringLiteral("?LOC:PrintMass"),
                          .text = QStringLiteral("Print the delivered mass"),
                          .tip = QStringLiteral("Pruint the mass instead of the units"),
                          .at = {164, OptionsTop + 8, 112, 12}});
    Q_ASSERT(mass == PrintMass);
    const int financial = add({.type = ControlType::Check, .useName = QStringLiteral("?LOC:PrintFinancial"),
                               .text = QStringLiteral("Print the Financial Analysis"),
                               .at = {164, OptionsTop + 24, 112, 12}});
    Q_ASSERT(financial == PrintFinancial);
    finishControls(OptionsTop + 64);
    on(rt::Event::OpenWindow, 0, [this] {
        setValue(WhichAnalysis, radioOfLevel(CropLevel::Grade));
        setValue(PrintMass, false);
        setValue(PrintFinancial, false);
    });
    // The financial reports count units: mass leaves them out.
    on(rt::Event::Accepted, PrintMass, [this] {
        const bool mass = value(PrintMass).toBool();
        if (mass)
            setValue(PrintFinancial, false);
        setEnabled(PrintFinancial, !mass);
    });
}

CropLevel PrnCropAnalysisWindow::levelOfRadio(int position)
{
    return Radios[qBound(1, position, 8) - 1].level;
}

int PrnCropAnalysisWindow::radioOfLevel(CropLevel level)
{
    for (int i = 0; i < 8; ++i)
        if (Radios[i].level == level)
            return i + 1;
    return 1;
}

CropLevel PrnCropAnalysisWindow::level() const
{
    return levelOfRadio(value(WhichAnalysis).toInt());
}

void PrnCropAnalysisWindow::startFill()
{
    m_analysis = std::make_unique<CropAnalysis>(level(), value(PrintMass).toBool(), startDate(), endDate());
}

bool PrnCropAnalysisWindow::fillFor()
{
    bool cancelled = false;
    if (m_analysis->addCrop([&] {
            cancelled = !keepAlive();
            return !cancelled;
        }))
        return true;
    if (!cancelled)
        rt::message(rt::ThreadContext::current().errorText(), caption(), rt::MessageIcon::Hand);
    return false;
}

bool PrnCropAnalysisWindow::finishFill()
{
    // The lines left out for want of their pack, named once.
    if (!m_analysis->notesWithoutPack().isEmpty())
        rt::message(notesWithoutPackMessage(m_analysis->notesWithoutPack()), caption(), rt::MessageIcon::Exclamation);
    m_analysis->writeTo(writer());
    m_analysis.reset();
    return true;
}

void PrnCropAnalysisWindow::printReport()
{
    const bool mass = value(PrintMass).toBool();
    printCropReport(level(), !mass && value(PrintFinancial).toBool(), fromCode(), toCode(), startDate(), endDate(),
                    mass);
}

} // namespace zrv03

void PRNCROPANALYSIS()
{
    zrv03::PrnCropAnalysisWindow window;
    (void)window.run(zrv03::GlobalErrors());
}
