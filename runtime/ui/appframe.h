// The application frame: the main window holding every procedure window as an MDI child, with
// the menus and toolbar addressed by number (menu items negative, as the translation engine and
// the rights address them), tile and cascade, status-bar zones, and the toolbar handler that
// hands the frame's standard buttons to the active window. Closing the frame ends every
// procedure thread cleanly.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>
#include <memory>

#include <QString>

#include "runtime_export.h"

class QMainWindow;

namespace rt {

enum class ToolbarButton : std::uint8_t;

class ORVA_RUNTIME_EXPORT AppFrame
{
public:
    explicit AppFrame(const QString &caption);
    ~AppFrame();
    AppFrame(const AppFrame &) = delete;
    AppFrame &operator=(const AppFrame &) = delete;

    // The open frame, or nullptr. Windows opened while a frame exists become its MDI children.
    static AppFrame *instance();

    using Command = std::function<void()>;
    // Adds a menu to the menu bar (parent 0) or a submenu (parent: a menu's number) and returns
    // its number: -1, -2, ... in declaration order, shared with the items.
    int addMenu(const QString &text, int parent = 0);
    // Adds an item to menu `menu`; `command` runs when the user chooses it. Returns its number.
    int addMenuItem(int menu, const QString &text, Command command);
    void addMenuSeparator(int menu);
    // The number of the last menu or item (-1 .. -n); 0 when none.
    int lastMenuItem() const;
    bool isMenu(int number) const;                  // true for a menu, false for an item
    // The type code of a number: 24 for 0 (the frame itself), 19 a menu, 20 an item, 9 a
    // toolbar button, 0 for no such number. The text of a toolbar button is its tip.
    int typeCode(int number) const;
    QString menuText(int number) const;
    void setMenuText(int number, const QString &text);
    bool isMenuEnabled(int number) const;
    void setMenuEnabled(int number, bool enabled);
    // Runs the item's command as if the user chose it; false when not an enabled item.
    bool triggerMenuItem(int number);

    // A toolbar button that runs `command` (a frame command, e.g. start a procedure); numbered
    // on from the menu items. `icon` names an icon of the desktop's theme (its symbolic variant
    // where the theme has only that); without either the button has no icon.
    int addToolButton(const QString &icon, const QString &tip, Command command);
    // A standard button handed to the active window (Insert, Change, ..., navigation).
    int addToolButton(ToolbarButton button, const QString &icon, const QString &tip);
    // Presses a standard button: the active window's mapped control gets the event. False when
    // the active window has no such control.
    bool pressToolButton(ToolbarButton button);

    // Status bar: zone widths in pixels (-1: takes the rest); zone 1 shows control messages.
    void setStatusZones(const std::vector<int> &widths);
    void setStatusText(int zone, const QString &text);   // 1-based
    QString statusText(int zone) const;

    void tile();
    void cascade();

    void show();
    // Closes the frame: first every form the user changed asks whether to leave its changes (a
    // No leaves the frame open and unchanged); then runs the close hook, asks every procedure
    // thread to end and gives it time to close its windows, unwinds what is left, then deletes
    // the frame. Called on a procedure thread, it closes the frame on the next turn of the event
    // loop instead. The destructor closes without asking.
    void close();
    void setCloseHook(std::function<void()> hook);

    // What closeOtherProcedures() came to.
    enum class OthersClosed : std::uint8_t {
        Closed,         // every other procedure thread has ended
        KeptByUser,     // the user kept a changed form: every window is as it was
        StillRunning,   // a thread asked to end was still running after the grace time
    };
    // Closes the windows of every procedure thread but the calling one and leaves the frame
    // open: first every form the user changed asks, as close() asks; then each of those threads
    // is asked to end and given `graceMs` of event-loop time to do so.
    OthersClosed closeOtherProcedures(int graceMs = 5000);
    // The same without asking: every other procedure thread is asked to end, its windows closing
    // as when the program ends, a changed form's entries unsaved (a user removed meanwhile may
    // do nothing more in them).
    OthersClosed endOtherProcedures(int graceMs = 5000);
    bool isOpen() const;
    // True while close() runs (the frame still answers while its procedures end); a close asked
    // for meanwhile is the same close.
    bool isClosing() const;

    QMainWindow *widget() const;

private:
    bool changedFormsMayClose();
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace rt
