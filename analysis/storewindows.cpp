// The pack store, harvester and packaging-used windows; see storewindows.h.
#include "analysis/storewindows.h"

#include "analysis/agentrange.h"
#include "analysis/storereports.h"
#include "analysis/zrv03library.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/tradefiles.h"
#include "base/dictionary/workfile.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/threadcontext.h"
#include "runtime/ui/message.h"

namespace zrv03 {

namespace {

// A failed read of the window's fill, said in the window's name.
bool reported(bool ok, const QString &caption)
{
    // The text comes from the current thread's context, so call this on the thread that did the
    // read and directly after it, before other file work can replace the error.
    if (!ok)
        rt::message(rt::ThreadContext::current().errorText(), caption, rt::MessageIcon::Hand);
    // The result passes through unchanged, so a fillFor() can show the message and return the
    // failure in one expression.
    return ok;
}

// The option group "&Which Analysis?" with one radio per text.
int addChoices(zrv01::ParameterWindow &w, const std::vector<const char *> &texts, int width)
{
    using rt::ControlType;
    // The box grows with the list: five texts give 14 + 55 = 69 units, two give 36.
    const int group = w.add({.type = ControlType::Option, .useName = QStringLiteral("?LOC:WhichAnalysis"),
                             .text = QStringLiteral("&Which Analysis?"),
                             .at = {8, zrv01::ParameterWindow::OptionsTop, width, 14 + 11 * int(texts.size())}});
    // Radios sit 11 apart and are 10 high, so the fifth starts at 10 + 44 = 54 and ends at 64,
    // inside the box of 69. Their order gives the choice its meaning: the first text is choice 1.
    for (size_t i = 0; i < texts.size(); ++i)
        w.add({.type = ControlType::Radio, .text = QString::fromLatin1(texts[i]), .parent = group,
               .at = {6, 10 + 11 * int(i), width - 10, 10}});
    // The first radio is preselected when the window opens. The handler runs after this function
    // has returned, so it holds the group number by copy; the window it refers to must still exist
    // then.
    w.on(rt::Event::OpenWindow, 0, [&w, group] { w.setValue(group, 1); });
    return group;
}

} // namespace

PrnStoreAnalysisWindow::PrnStoreAnalysisWindow()
    : zrv01::ParameterWindow(QStringLiteral("PrnStoreAnalysis"), QStringLiteral("Print Pack Store / Silo Analysis"),
                             storeRange(), {&ACCESS_MrW50(), &ACCESS_MrDelNH(), &ACCESS_MrDelND(), &ACCESS_MrPack()},
                             QSize(310, 164))
{
    // The order of these texts must match the numbering that StoreAnalysis and printStoreReport()
    // take, as the chosen position is handed to both as it is.
    const int group = addChoices(*this,
                                 {"Sales - Crop Analysis", "Sales - Crop / Grade Analysis", "Received - Crop Analysis",
                                  "Received - Harvest Analysis", "Received - Field/Crop Analysis"},
                                 150);
    // choice() reads the group through the constant, not through this result, so the two must
    // agree. Where asserts are compiled out, the cast keeps the variable from counting as unused.
    Q_ASSERT(group == WhichAnalysis);
    (void)group;
    // 72 clears the 69 units of the five-radio box by 3.
    finishControls(OptionsTop + 72);
    sayWhenNothingToPrint();
}

PrnStoreAnalysisWindow::~PrnStoreAnalysisWindow() = default;

int PrnStoreAnalysisWindow::choice() const
{
    const int chosen = value(WhichAnalysis).toInt();
    // Values outside 1 to 5, such as 0 or 6, fall back to the first analysis.
    return chosen >= 1 && chosen <= 5 ? chosen : 1;
}

void PrnStoreAnalysisWindow::startFill()
{
    // A new object for each fill, so no sums carry over from an earlier one. fillFor() and
    // finishFill() dereference it and need this call first.
    m_analysis = std::make_unique<StoreAnalysis>(choice(), startDate(), endDate());
}

bool PrnStoreAnalysisWindow::fillFor()
{
    return reported(m_analysis->addStore(), caption());
}

bool PrnStoreAnalysisWindow::finishFill()
{
    m_analysis->writeTo(writer());
    // The sums are dropped once handed to the writer; another fillFor() needs startFill() again.
    m_analysis.reset();
    return true;
}

void PrnStoreAnalysisWindow::printReport()
{
    // The choice is read again from the control, so the layout fits the rows only while it is
    // still the one startFill() took.
    printStoreReport(choice(), fromCode(), toCode(), startDate(), endDate());
}

PrnPickAnalysisWindow::PrnPickAnalysisWindow()
    : zrv01::ParameterWindow(QStringLiteral("PrnPickAnalysis"), QStringLiteral("Print Harvesters Analysis"),
                             harvesterRange(), {&ACCESS_MrW50(), &ACCESS_MrDelNH(), &ACCESS_MrDelND()},
                             QSize(282, 130))
{
    const int group = addChoices(*this, {"Crop Analysis", "Harvester Analysis"}, 150);
    Q_ASSERT(group == WhichAnalysis);
    (void)group;
    finishControls(OptionsTop + 38);
    sayWhenNothingToPrint();
}

PrnPickAnalysisWindow::~PrnPickAnalysisWindow() = default;

bool PrnPickAnalysisWindow::byCrop() const
{
    // Only 2 means by harvester; every other value, 0 included, counts as by crop.
    return value(WhichAnalysis).toInt() != 2;
}

void PrnPickAnalysisWindow::startFill()
{
    m_analysis = std::make_unique<HarvesterAnalysis>(byCrop(), startDate(), endDate());
}

bool PrnPickAnalysisWindow::fillFor()
{
    return reported(m_analysis->addHarvester(), caption());
}

bool PrnPickAnalysisWindow::finishFill()
{
    m_analysis->writeTo(writer());
    m_analysis.reset();
    return true;
}

void PrnPickAnalysisWindow::printReport()
{
    printHarvesterReport(byCrop(), fromCode(), toCode(), startDate(), endDate());
}

namespace {

// Every delivery-note header, in note-number order; no code range.
zrv01::RangeMaster noteHeaders()
{
    return {.file = &ACCESS_MrDelNH(), .codeKey = DELNH_DNNUMBERKEY};
}

} // namespace

// The note headers are the file being ranged over here, so they come in through noteHeaders() and
// not in the list of further files, where the other two windows name them.
PrnPackagingUsedWindow::PrnPackagingUsedWindow()
    : zrv01::ParameterWindow(QStringLiteral("PrnPackagingUsed"), QStringLiteral("Print Packaging Material Used"),
                             noteHeaders(), {&ACCESS_MrW50(), &ACCESS_MrDelND(), &ACCESS_MrCrop(), &ACCESS_MrPack()},
                             QSize(282, 64))
{
    finishControls(44);
}

PrnPackagingUsedWindow::~PrnPackagingUsedWindow() = default;

void PrnPackagingUsedWindow::startFill()
{
    // The period goes to the analysis because noteHeaders() sets no date limit of its own.
    m_analysis = std::make_unique<PackagingUsed>(startDate(), endDate());
}

bool PrnPackagingUsedWindow::fillFor()
{
    return reported(m_analysis->addNote(), caption());
}

bool PrnPackagingUsedWindow::finishFill()
{
    m_analysis->writeTo(writer());
    m_analysis.reset();
    return true;
}

void PrnPackagingUsedWindow::printReport()
{
    PRINTPACKAGINGUSED(startDate(), endDate());
}

} // namespace zrv03

void PRNSTOREANALYSIS()
{
    zrv03::PrnStoreAnalysisWindow window;
    (void)window.run(zrv03::GlobalErrors());
}

void PRNPICKANALYSIS()
{
    zrv03::PrnPickAnalysisWindow window;
    (void)window.run(zrv03::GlobalErrors());
}

void PRNPACKAGINGUSED()
{
    zrv03::PrnPackagingUsedWindow window;
    (void)window.run(zrv03::GlobalErrors());
}
