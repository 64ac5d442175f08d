// The rights of one open guarded window: its AccessFlags, the just-fetched flag and its guard
// table of (flag position, control) pairs. The window calls the guard at fixed points:
//   initialise()            before its window manager starts; false: end without opening
//   apply(window)           after it opened and after every event
//   dropAccepted(...)       before handling an Accepted event: true drops the event
//   isRightsEditorKey/openRightsEditor()   Ctrl+F8 before handling any key
//   focusGained(window)     when the window gains focus
// Invariants:
//  (1) a position whose flag is not "1", including one beyond the end of the flags, refuses;
//  (2) the guard never enables a control, and a control that rights disabled once stays refused
//      while the window is open, whatever later fetches say;
//  (3) a refused control's Accepted events are dropped, toolbar buttons included, so a button
//      never starts what the menu item with the same flag may not.
#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QtCore/qnamespace.h>

#include "runtime_export.h"

namespace rt {

// What the guard needs of a window: its controls by number.
class ORVA_RUNTIME_EXPORT GuardedControls
{
public:
    virtual ~GuardedControls();
    [[nodiscard]] virtual bool isControlDisabled(int control) const = 0;
    virtual void disableControl(int control) = 0;
};

class ORVA_RUNTIME_EXPORT AccessGuard
{
public:
    // Answers the AccessFlags for a rights name; the default asks the login-security layer for
    // the logged-in user (ds_UserAllowed with the current login handle).
    using FlagSource = std::function<QString(const QString &rightsName)>;

    // `actionList` may be given with or without its trailing empty entries.
    AccessGuard(const QString &rightsName, const QString &actionList, FlagSource source = {});
    ~AccessGuard();
    AccessGuard(const AccessGuard &) = delete;
    AccessGuard &operator=(const AccessGuard &) = delete;

    // One pair of the guard table; pairs are applied in the order added. A control may appear
    // in several pairs (a menu item under a guarded menu): any refusing flag disables it.
    void addGuard(int flagPosition, int control);

    // Fetches the flags and sets the just-fetched flag. When flag 1 refuses, shows the
    // "AccessRestricted" message, sets GLOBALRESPONSE to Cancelled and returns false.
    [[nodiscard]] bool initialise();
    // Fetches the flags, or only clears the just-fetched flag when it is set.
    void fetch();
    // Disables every control of the guard table whose flag refuses, and every control refused
    // before; enables nothing.
    void apply(GuardedControls &window);
    // fetch() then apply().
    void focusGained(GuardedControls &window);

    // True when an Accepted event of `control` must be dropped: rights refused it, or it is
    // disabled and not a toolbar button (a disabled toolbar button belongs to the frame).
    [[nodiscard]] bool dropAccepted(int control, bool controlDisabled, bool onToolbar) const;
    // True when rights have refused `control` while this window was open. Popup menu items use
    // it for the button they stand for.
    [[nodiscard]] bool refuses(int control) const;

    // Ctrl+F8: the key that opens the rights editor for this window's procedure.
    [[nodiscard]] static bool isRightsEditorKey(int key, Qt::KeyboardModifiers modifiers);
    // Opens the rights editor for this procedure's ActionList (ds_SetAccess); returns when it
    // closes. The flags take effect at the window's next gain of focus.
    void openRightsEditor();

    [[nodiscard]] const QString &rightsName() const;
    [[nodiscard]] QString actionList() const;   // the full list of 251 entries
    [[nodiscard]] const QString &flags() const;
    [[nodiscard]] bool justFetched() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace rt
