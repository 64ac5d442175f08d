// The window manager: a window structure whose controls are declared in order and numbered
// from 1, their readable and writable properties, and the event loop (Init / Ask / Kill) that a
// procedure runs on its procedure thread. Ask shows the window and waits for events without
// blocking other threads; each event resumes the thread, which handles it and waits again.
// Translation, rights and font managers work through the numbered properties and the hooks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "runtime_export.h"

class QWidget;

namespace rt {

class ListFormat;

// Control types, coded as the window toolkit codes them in the language file. The translation
// engine relies on 14, 15, 33, 34 (controls with column headers), 19 and 20 (menus).
enum class ControlType : std::uint8_t {
    None = 0,
    String = 2,      // a text on the window
    Image = 3,
    Entry = 8,       // one-line entry with a picture
    Button = 9,
    Prompt = 10,     // the label of the control declared after it
    Option = 11,     // radio group; its radios are declared with it as parent
    Check = 12,
    Group = 13,
    List = 14,
    Combo = 15,      // editable drop-down with a list
    Text = 17,       // multi-line memo
    Menu = 19,
    Item = 20,
    Radio = 21,
    Window = 25,     // the type of control 0, the window itself
    DropList = 33,
    DropCombo = 34,
    Progress = 35,
    Sheet = 37,
    Tab = 38,        // a page of a sheet; controls declared with it as parent sit on it
};

enum class Event : std::uint8_t {
    Accepted,        // a button pressed, an entry completed, a choice made
    NewSelection,    // a list's highlighted row, a sheet's tab, a drop list's item changed
    Selected,        // a control got the focus
    GainFocus,       // the window became the active one
    LoseFocus,
    OpenWindow,      // first event of every Ask
    CloseWindow,     // the user asked to close the window
    CloseDown,       // the program or thread is ending: the window closes whatever the handler does
    AlertKey,        // a key that the window alerted was pressed
    Timer,
    ScrollUp, ScrollDown, PageUp, PageDown, ScrollTop, ScrollBottom,  // list navigation
};

struct WindowEvent
{
    Event event = Event::OpenWindow;
    int control = 0;           // control number; 0 for window events
    int key = 0;               // AlertKey: the key combination (Qt key | modifiers)
    bool fromToolbar = false;  // posted by the frame's toolbar on behalf of the user
};

// One control as declared. Only the fields that its type uses matter.
struct ControlDecl
{
    ControlType type = ControlType::None;
    QString useName;           // the name code uses for it ("?Agent:AgentCode"); unique or empty
    QString text;              // caption, prompt, tab title, or a drop list's choices "A|B|C"
    QString picture;           // Entry, DropList, Combo: display picture, e.g. "@s4", "@n-13.2"
    QString format;            // List, Combo, DropList, DropCombo: the column format
    QString icon;              // Button, Image: icon file or theme icon name
    QString tip;               // tool tip
    QString message;           // status-bar message while the control has the focus
    int parent = 0;            // the Tab, Group or Option that holds it; 0: the window
    QRect at;                  // position and size in dialog units; empty: placed by the layout
    bool disabled = false;
    bool hidden = false;
    bool readOnly = false;
    bool defaultButton = false;  // Enter presses this button
    bool beside = false;         // placed by the layout: on the line of the control before it, after it
};

// The frame's toolbar buttons, which act on the active window.
enum class ToolbarButton : std::uint8_t {
    Insert, Change, Delete, Select, Top, PageUp, Up, Down, PageDown, Bottom, History, Help,
};

class ORVA_RUNTIME_EXPORT Window
{
public:
    // `structureName` names the structure to translation and capture ("QuickWindow");
    // `designSize` is the designed size in dialog units (the smallest size); empty: the layout's.
    Window(const QString &structureName, const QString &caption, QSize designSize = QSize());
    virtual ~Window();
    Window(const Window &) = delete;
    Window &operator=(const Window &) = delete;

    // ---- Declaration -------------------------------------------------------------------
    // Declares the next control and returns its number; every control is declared before init().
    // A faulty declaration (bad picture or
    // list format, unknown parent, a radio outside an option) still takes its number, and init()
    // then refuses to open the window with a message naming the control.
    int add(const ControlDecl &decl);
    // True when every declaration was sound; otherwise `error` gets the first fault.
    bool declarationsValid(QString *error = nullptr) const;

    const QString &structureName() const;
    // The procedure's name in mixed case ("EditAgents"): under it the window is translated, keeps
    // its position and its history; empty until set.
    const QString &procedureName() const;
    void setProcedureName(const QString &name);
    QString caption() const;
    void setCaption(const QString &caption);
    // A small question asked over another window of its thread (a file name, a date, a value):
    // while it is the active window no menu of the frame opens, from the keyboard or the mouse;
    // its own letters work as in any window. Forms and lists leave the frame's menus open.
    void setDialog(bool dialog);
    bool isDialog() const;

    // ---- Controls by number (field equates) ---------------------------------------------
    int lastControl() const;                     // highest control number
    int number(const QString &useName) const;    // 0: no such control
    QString useName(int control) const;
    ControlType type(int control) const;         // None for an unknown number; Window for 0
    int typeCode(int control) const { return int(type(control)); }

    QString text(int control) const;             // 0: the caption
    void setText(int control, const QString &text);
    QString message(int control) const;
    void setMessage(int control, const QString &message);
    QString tip(int control) const;
    int parent(int control) const;               // the Tab, Group or Option that holds it; 0: none
    QSize designSize() const;                    // the designed (smallest) size in dialog units
    void setTip(int control, const QString &tip);
    QString picture(int control) const;
    [[nodiscard]] bool setPicture(int control, const QString &picture);   // false: invalid, unchanged
    QString format(int control) const;           // list formats, with their headers
    [[nodiscard]] bool setFormat(int control, const QString &format);     // false: invalid, unchanged
    QStringList headers(int control) const;      // a list's column headers
    void setHeaders(int control, const QStringList &headers);
    // Column `column` (0-based) of a list is never narrower than a value of its string picture's
    // length in the font's widest character (a pallet number); codes of up to 4 characters
    // always show whole.
    void setColumnWhole(int control, int column);
    // Enter in the entry `control` accepts it as it stands, as leaving it does, and presses no
    // default button: a code entry whose lookup answers Enter.
    void setEnterAcceptsEntry(int control);
    QString icon(int control) const;
    void setIcon(int control, const QString &icon);
    bool isEnabled(int control) const;
    void setEnabled(int control, bool enabled);
    bool isHidden(int control) const;
    void setHidden(int control, bool hidden);
    bool isReadOnly(int control) const;
    void setReadOnly(int control, bool readOnly);

    // The control's value: Entry, Combo: the value under its picture (QString for @s, rt::Decimal
    // for @n, qint64 for dates, times and patterns); Text: the text; Check:
    // true/false; Option: the 1-based index of the chosen radio (0 none); DropList: the chosen
    // text; List: the 1-based highlighted row (0 none); Sheet: the 1-based tab; Progress: 0-100.
    QVariant value(int control) const;
    void setValue(int control, const QVariant &value);
    // The text the control shows (an Entry's value through its picture).
    QString displayText(int control) const;
    // Drop list and combo choices.
    void setChoices(int control, const QStringList &choices);
    // What the user can change (entries, including text typed and not yet accepted, memos,
    // checks, options, drop lists and combos that are neither read-only nor hidden): taken as it
    // stands now, and whether any of it differs since (false before the first mark).
    void markUnchanged();
    bool changedSinceMark() const;

    // List rows: per column its value (formatted by the column's picture), its colours and icon
    // number where the format asks for them (see listformat.h), then hidden values.
    void setRows(int list, const std::vector<QVariantList> &rows);
    // The icons that icon numbers in a list's rows refer to (files or theme names), from 1.
    void setListIcons(int list, const QStringList &icons);
    int rowCount(int list) const;
    QVariantList row(int list, int row) const;            // 1-based; empty when out of range
    QStringList displayedRow(int list, int row) const;    // texts as the list shows them

    // ---- Running ----------------------------------------------------------------------------
    // Builds and shows the window, then runs the after-open hooks. Returns false
    // (and sets the thread's error status) when a declaration is faulty or the thread is ending.
    [[nodiscard]] bool init();
    // Runs the event loop until close(); returns the response (Cancelled when none was set).
    // Opens the window first if init() was not called. Other windows of this thread are
    // disabled while it runs; windows of other threads are not.
    int ask();
    // Closes the window and releases its widgets; safe to call twice.
    void kill();
    // Handles the events waiting now, without waiting for more: long work that runs outside
    // ask() (a batch loop under a progress window) calls it after each yield so that Cancel
    // works. Returns false once the window was closed or the thread is asked to end.
    bool handlePending();

    // Queues an event after those already waiting (so it reaches the handler after the current
    // event): posting Accepted to a button presses it for the user.
    void post(Event event, int control = 0);
    void post(const WindowEvent &event);
    // Drops the presses still waiting of the control whose widget is `control`: a press that
    // moved the focus out of what asked first, and whose question the user cancelled, is not
    // pressed after it.
    void dropPendingPresses(const QWidget *control);
    // Ends ask() once the current event has been handled.
    void close(int response);
    void setResponse(int response);
    int response() const;
    bool isOpen() const;
    const WindowEvent &currentEvent() const;

    // Keys that raise AlertKey while the window is active (key | modifiers, as Qt combines them).
    void alertKey(int key);
    // A Timer event every `ms` milliseconds; 0 stops it.
    void setTimer(int ms);
    // Gives the focus to a control.
    void select(int control);

    // ---- Handlers and hooks -------------------------------------------------------------
    using Handler = std::function<void()>;
    // Runs `handler` for `event` on `control` (0 with a window event; -1: any control).
    void on(Event event, int control, Handler handler);
    // Called before an event is handled; returning false discards the event (rights use this
    // to drop the Accepted events of disabled controls).
    using EventFilter = std::function<bool(Window &, const WindowEvent &)>;
    void addEventFilter(EventFilter filter);
    using Hook = std::function<void(Window &)>;
    void addAfterEventHook(Hook hook);     // after every event this window handled
    void addAfterOpenHook(Hook hook);      // right after the window opened
    // What the control showed when the window was built, before translation or anything the
    // procedure set since (0: the caption as declared); a list's headers likewise. A language
    // switch puts these back before it translates the open window again.
    QString designedText(int control) const;
    QString designedTip(int control) const;
    QString designedMessage(int control) const;
    QStringList designedHeaders(int control) const;
    // The windows open now, on every procedure thread, oldest first.
    static std::vector<Window *> openWindows();
    // Hooks for every window of the process (translation engine, fonts, rights).
    static void addGlobalAfterOpenHook(Hook hook);
    static void addGlobalAfterEventHook(Hook hook);
    static void addGlobalEventFilter(EventFilter filter);
    static void clearGlobalHooks();        // tests only
    // Counts the calls of clearGlobalHooks: a hook installed once per process installs itself
    // again when the count moved since.
    static int globalHooksCleared();

    // ---- Frame toolbar ------------------------------------------------------------------------
    // The frame's toolbar button acts on `control` of this window while it is active: Accepted
    // for Insert/Change/Delete/Select/History/Help, the matching scroll event for navigation.
    void setToolbarControl(ToolbarButton button, int control);
    // Called by the frame's toolbar: posts the mapped event; false when nothing is mapped.
    bool toolbarPressed(ToolbarButton button);
    // The window that is active now (the frame's active child, or the active top-level window).
    static Window *active();

    // ---- History key ------------------------------------------------------------------------
    // Pressing `key` (default Ctrl+') in one of `fields` puts back the value it had when
    // rememberHistory() last ran for this procedure's window on this thread.
    void setHistory(const std::vector<int> &fields, int key = 0);
    void rememberHistory();

    int threadNumber() const;    // the procedure thread the window belongs to
    QWidget *widget() const;     // the window's widget; nullptr before init() and after kill()
    // The widget of a control, for tests and for runtime classes built on this one.
    QWidget *controlWidget(int control) const;

private:
    void dispatch(const WindowEvent &event);

protected:
    // Handles one event: runs the handlers given with on(). Return false to skip the default
    // action (closing on CloseWindow, moving a list on scroll events).
    virtual bool takeEvent(const WindowEvent &event);

public:
    struct Private;   // internal to the window runtime (windowprivate.h)

private:
    std::unique_ptr<Private> d;
};

} // namespace rt
