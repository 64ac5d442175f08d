// The delivery-line analysis windows' options and fill; see linesanalysiswindow.h.
#include "analysis/linesanalysiswindow.h"

#include "runtime/core/threadcontext.h"
#include "runtime/ui/message.h"

namespace zrv03 {

LinesAnalysisWindow::~LinesAnalysisWindow() = default;

int LinesAnalysisWindow::addMassAndFinancial(int y)
{
    using rt::ControlType;
    m_mass = add({.type = ControlType::Check, .useName = QStringLiteral("?LOC:PrintMass"),
                  .text = QStringLiteral("Print the delivered mass"),
                  .tip = QStringLiteral("Pruint the mass instead of the units"), .at = {164, y, 112, 12}});
    m_financial = add({.type = ControlType::Check, .useName = QStringLiteral("?LOC:PrintFinancial"),
                       .text = QStringLiteral("Print the Financial Analysis"), .at = {164, y + 16, 112, 12}});
    on(rt::Event::OpenWindow, 0, [this] {
        setValue(m_mass, false);
        setValue(m_financial, false);
    });
    // The financial reports count units: mass leaves them out.
    on(rt::Event::Accepted, m_mass, [this] {
        const bool mass = value(m_mass).toBool();
        if (mass)
            setValue(m_financial, false);
        setEnabled(m_financial, !mass);
    });
    return m_mass;
}

bool LinesAnalysisWindow::massChosen() const
{
    return value(m_mass).toBool();
}

bool LinesAnalysisWindow::financialChosen() const
{
    return !massChosen() && value(m_financial).toBool();
}

void LinesAnalysisWindow::startFill()
{
    m_analysis = makeAnalysis();
}

bool LinesAnalysisWindow::fillFor()
{
    if (m_analysis->addMaster())
        return true;
    rt::message(rt::ThreadContext::current().errorText(), caption(), rt::MessageIcon::Hand);
    return false;
}

// The masters' lines are read after the last master.
bool LinesAnalysisWindow::finishFill()
{
    bool cancelled = false;
    const bool read = m_analysis->read([&](int percent) {
        cancelled = !keepAlive(percent);
        return !cancelled;
    });
    if (!read && !cancelled)
        rt::message(rt::ThreadContext::current().errorText(), caption(), rt::MessageIcon::Hand);
    // The notes whose lines could not be weighed, named once, in a box without a title.
    if (read && !m_analysis->notesWithoutPack().isEmpty())
        rt::message(notesWithoutPackMessage(m_analysis->notesWithoutPack()), QString(), rt::MessageIcon::Exclamation);
    if (read)
        m_analysis->writeTo(writer());
    m_analysis.reset();
    return read;
}

} // namespace zrv03
