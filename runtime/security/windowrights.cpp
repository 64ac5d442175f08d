// Window and frame hooks of the access guard; what each hook does is listed in the header.
#include "runtime/security/windowrights.h"

#include "runtime/ui/appframe.h"
#include "runtime/ui/window.h"

namespace rt {

namespace {


// Routes a window's events through an access guard, which reads and disables controls through two
// thin adapters. The three callbacks capture the guard by reference; the two that apply rights
// build a short-lived adapter around the window on each call.
constexpr int kRightsEditorKey = int(Qt::ControlModifier) | Qt::Key_F8;

} // namespace

void attachAccessGuard(Window &window, AccessGuard &guard)
{
    window.alertKey(kRightsEditorKey);
    window.addEventFilter([&guard](Window &w, const WindowEvent &e) {
        // The alert key carries its modifiers in the high bits: 0x05000037 splits into 0x01000037
        // (F8) and 0x04000000 (Ctrl).
        if (e.event == Event::AlertKey
            && AccessGuard::isRightsEditorKey(e.key & ~int(Qt::KeyboardModifierMask),
                                              Qt::KeyboardModifiers(e.key & int(Qt::KeyboardModifierMask)))) {
            guard.openRightsEditor();
            return false;
        }
        // A filter result of false stops the event, hence the negated answer.
        if (e.event == Event::Accepted)
            return !guard.dropAccepted(e.control, !w.isEnabled(e.control), e.fromToolbar);
        return true;
    });
    window.addAfterOpenHook([&guard](Window &w) {
        WindowControls controls(w);
        guard.apply(controls);
    });
    window.addAfterEventHook([&guard](Window &w) {
        WindowControls controls(w);
        if (w.currentEvent().event == Event::GainFocus)
            guard.focusGained(controls);
        else
            guard.apply(controls);
    });
}

bool WindowControls::isControlDisabled(int control) const
{
    return !m_window.isEnabled(control);
}

// Works one way: the adapter has no call that enables a control again.
void WindowControls::disableControl(int control)
{
    m_window.setEnabled(control, false);
}

bool FrameControls::isControlDisabled(int control) const
{
    return !m_frame.isMenuEnabled(control);
}

void FrameControls::disableControl(int control)
{
    m_frame.setMenuEnabled(control, false);
}

} // namespace rt
