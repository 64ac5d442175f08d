// Ties the rights of a guarded procedure to its window or to the application frame, so that a
// procedure only declares its rights name, ActionList and guard table:
//  - Ctrl+F8 is alerted and opens the rights editor (the key is consumed);
//  - Accepted events of refused controls are dropped, and those of disabled controls unless the
//    frame's toolbar posted them;
//  - the flags are applied after the window opens and after every event, and fetched again
//    when it gains focus.
// The guard must live as long as the window (the procedure keeps both).
#pragma once

#include <memory>

#include "runtime/security/accessguard.h"
#include "runtime_export.h"

namespace rt {

class AppFrame;
class Window;

// Hooks `guard` into `window`. Call before window.init() (after guard.initialise() allowed it).
ORVA_RUNTIME_EXPORT void attachAccessGuard(Window &window, AccessGuard &guard);

// A window's controls as guarded controls: a refused control is disabled.
class ORVA_RUNTIME_EXPORT WindowControls final : public GuardedControls
{
public:
    explicit WindowControls(Window &window) : m_window(window) {}
    bool isControlDisabled(int control) const override;
    void disableControl(int control) override;

private:
    Window &m_window;
};

// The frame's menus, items and toolbar buttons as guarded controls, by their negative numbers.
// A refused toolbar button is disabled like the menu item that starts the same procedure, so
// it never starts what the menu may not.
class ORVA_RUNTIME_EXPORT FrameControls final : public GuardedControls
{
public:
    explicit FrameControls(AppFrame &frame) : m_frame(frame) {}
    bool isControlDisabled(int control) const override;
    void disableControl(int control) override;

private:
    AppFrame &m_frame;
};

} // namespace rt
