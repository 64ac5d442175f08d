// The notes-gathering analysis window; see notesanalysiswindow.h.
#include "analysis/notesanalysiswindow.h"

#include "base/services/workfilewriter.h"
#include "runtime/core/threadcontext.h"
#include "runtime/ui/message.h"

namespace zrv03 {

void NotesAnalysisWindow::startFill()
{
    m_notes.clear();
    m_costs.clear();
    m_rows.clear();
}

// The notes of the period are gathered master by master; their lines are read afterwards.
bool NotesAnalysisWindow::fillFor()
{
    if (addNotes(m_notes))
        return true;
    rt::message(rt::ThreadContext::current().errorText(), caption(), rt::MessageIcon::Hand);
    return false;
}

bool NotesAnalysisWindow::finishFill()
{
    bool cancelled = false;
    const bool read = m_notes.accumulate(keyOf(), m_costs, m_rows, [&](int percent) {
        cancelled = !keepAlive(percent);
        return !cancelled;
    });
    if (!read && !cancelled)
        rt::message(rt::ThreadContext::current().errorText(), caption(), rt::MessageIcon::Hand);
    if (read)
        m_rows.writeTo(writer(), order());
    m_notes.clear();
    m_costs.clear();
    m_rows.clear();
    return read;
}

} // namespace zrv03
