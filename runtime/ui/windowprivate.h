// Internal to the window runtime: the state behind Window, shared by window.cpp (declaration,
// properties, event loop), windowbuild.cpp (widgets, layout, resizer, key routing) and
// windowletters.cpp (the Alt letters of its controls).
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QPointer>
#include <QSet>
#include <QWidget>

#include "runtime/ui/listformat.h"
#include "runtime/ui/window.h"

class QKeyEvent;
class QMdiArea;
class QTreeWidget;
class QTimer;
class QWindow;

namespace rt {

struct ControlState
{
    ControlDecl decl;                  // as declared, kept current by the property setters
    QString fault;                     // declaration fault, empty when sound
    std::optional<ListFormat> list;    // parsed format of list-type controls
    QPointer<QWidget> widget;          // the control's widget while the window is open
    QPointer<QWidget> page;            // Tab: its page; Group/Option: its box (children sit there)
    QVariant value;                    // see Window::value()
    QStringList choices;               // DropList/Combo/DropCombo choices
    std::vector<QVariantList> rows;    // List rows (layout in listformat.h)
    QStringList icons;                 // List: icon files or theme names, numbered from 1
    QRect designPixels;                // `at` in pixels at build time (absolute placement)
    QString refusal;                   // Entry: why the text it shows was refused; empty: taken
    ControlDecl designed;              // text, tip and message as the window opened, before any
    QStringList designedHeaders;       // translation; a list's headers likewise
    QSet<int> wholeColumns;            // List: columns (0-based) whose values always show whole
    bool enterAcceptsEntry = false;    // Entry: see Window::setEnterAcceptsEntry
};

class WindowWidget;

struct Window::Private
{
    Window *q = nullptr;
    QString structureName;
    QString procedureName;             // "EditAgents": names the window to translation, history
    QString caption;
    QString designedCaption;    // the caption as declared, before a procedure builds on it
    QSize designSize;                  // dialog units; empty: the layout decides
    std::vector<ControlState> controls;  // index = number - 1

    QPointer<WindowWidget> widget;     // the window's own widget
    QPointer<QWidget> frameChild;      // the MDI sub-window holding it, if any
    QPointer<QWidget> opener;          // the frame's front window when this one opened, if any
    QTimer *timer = nullptr;           // owned by widget
    int timerMs = 0;

    std::deque<WindowEvent> queue;     // events waiting for the handler, oldest first
    WindowEvent current;
    bool open = false;                 // init() succeeded and kill() not yet run
    bool lettered = false;             // the buttons got their Alt letters as the window opened
    std::map<const QObject *, std::pair<QString, QString>> givenLetters;  // per button its text
                                       // and what it shows with the letter given; cleared on open
    bool dialog = false;               // a small question: the frame's menus stay shut under it
    bool asking = false;               // inside ask()
    bool covered = false;              // asking, with a window of its thread asking over it
    std::vector<Handler> meanwhile;    // work to do while covered (postMeanwhile), oldest first
    bool closing = false;              // close() called: ask() ends after this event
    bool closeDownQueued = false;
    int response = 0;
    int thread = 1;                    // procedure thread that declared the window

    struct HandlerEntry { Event event; int control; Handler handler; };
    std::vector<HandlerEntry> handlers;
    std::vector<EventFilter> filters;
    std::vector<Hook> afterEvent;
    std::vector<Hook> afterOpen;
    std::vector<int> alertKeys;
    std::map<ToolbarButton, int> toolbar;
    std::vector<int> historyFields;
    int historyKey = 0;
    std::vector<QVariant> marked;      // markUnchanged(): per control its value, or the text an
                                       // entry showed; empty before the first mark

    ControlState *state(int control)
    {
        return control >= 1 && control <= int(controls.size()) ? &controls[std::size_t(control - 1)] : nullptr;
    }
    const ControlState *state(int control) const
    {
        return control >= 1 && control <= int(controls.size()) ? &controls[std::size_t(control - 1)] : nullptr;
    }

    // Queues an event and wakes the window's thread.
    void enqueue(const WindowEvent &event);
    // windowbuild.cpp: creates the widgets of every control and lays them out.
    void build();
    // windowcontrols.cpp: the widget of control `number` in `host` (null for a control without
    // one of its own: a tab is its sheet's page, made here); the handlers of its widget's signals.
    QWidget *makeWidget(int number, QWidget *host);
    void connectWidget(int number);
    // windowbuild.cpp: puts the window into the frame, when there is one.
    void showInFrame();
    // windowbuild.cpp: pushes a control's value / list rows / choices to its widget.
    void showValue(int control);
    void showRows(int control);
    static int shownWidth(const QTreeWidget *tree, const ListColumn &col, bool whole);
    static void showFiguresWhole(QTreeWidget *tree, const std::vector<ListColumn> &cols);
    // Widens a window in the frame whose title bar would cut its caption.
    void fitCaption();
    bool fittingCaption = false;
    void showChoices(int control);
    void applyFlags(int control);
    void applyText(int control);
    void letterEveryButton();
    // windowbuild.cpp: whether any control sits inside `container` (through its tabs too), and
    // whether a control takes a share of the extra height (a sheet only when it holds controls).
    bool holdsControls(int container) const;
    bool stretches(int control) const;
    // windowbuild.cpp: moves the selection of a list for a scroll event.
    void scrollList(int control, Event event);
    // Entry completed by the user: parse, store, reformat; false when the text does not fit.
    bool commitEntry(int control);
    // windowevents.cpp: tells the user why an entry's text was refused (a message over the window;
    // the entry then takes the focus back).
    void showRefusal(int control);
    // Whether an entry still shows refused text.
    bool refusedEntry() const;
};

// The widget of one window; routes closing and activation to its Window as events.
class WindowWidget : public QWidget
{
public:
    explicit WindowWidget(Window::Private *owner);
    ~WindowWidget() override;
    Window::Private *owner = nullptr;  // cleared by release() before the widget is deleted

    // Whether the window still takes its controls' events; false from release() or the start of
    // the widget's destruction. The flag outlives the widget, so a control's signal handler may
    // read it while the widget's children are being destroyed.
    std::shared_ptr<const bool> takesEvents() const { return m_takesEvents; }
    void release();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::shared_ptr<bool> m_takesEvents = std::make_shared<bool>(true);
};

// Controls that carry a column format.
inline bool isListType(ControlType t)
{
    return t == ControlType::List || t == ControlType::Combo || t == ControlType::DropList
        || t == ControlType::DropCombo;
}

namespace detail {
inline const char *const ControlProperty = "orvaControl";  // control number on a control's widget
inline const char *const DesignProperty = "orvaDesign";    // design size (pixels) of a placing host
inline const char *const DirtyProperty = "orvaDirty";      // a memo changed since it got the focus
inline const char *const AwayProperty = "orvaAway";        // an entry gave up the keys to another
                                                           // window (a box over it): it is not left
inline const char *const ToldAwayProperty = "orvaToldAway"; // its end of editing was told while away
// windowevents.cpp: controls that hold content and so grow with the window.
bool stretches(ControlType type);
// windowevents.cpp: installs the application-wide key and focus router once.
void ensureKeyRouter();
// windowevents.cpp: whether the user's last key press or mouse press was a key (the router sees
// both), so that a popup the key asked for opens at its control rather than at the mouse.
bool lastInputFromKeyboard();
// appframe.cpp: the frame's MDI area, nullptr when no frame is open.
QMdiArea *frameArea();
// windowfront.cpp: the frame's window that belongs in front: the one the user last chose, or the one
// a procedure last opened or asked on, or the one a closed window hands back to. The frame gives
// it the front again when it becomes active (after a message box, another program), so that the
// area's own choice never brings forward a window nobody asked for.
QWidget *frontWindow();
void setFrontWindow(QWidget *subWindow);
// windowfront.cpp: a window's widgets (its sub-window in the frame) enabled or not, whether they
// are the active ones, made active and put in front; the front handed back to the frame's window
// `opener` when a window that held it goes.
void setWidgetTreeEnabled(Window::Private *w, bool enabled);
bool isActiveWidgetTree(const Window::Private *w);
void activateWidgetTree(Window::Private *w);
void focusFirstControl(Window::Private *w);
void handFrontBackTo(const QPointer<QWidget> &opener);
// appframe.cpp: shows `text` in the frame's first status zone for the window `owner` (nothing
// without a frame); clearStatusMessage empties the zone while it still shows that window's text.
void showStatusMessage(const QString &text, const void *owner);
void clearStatusMessage(const void *owner);
// Puts `now` in place of `before` while the zone still shows `before` for `owner` (a control's
// message changed while it had the focus: translated right after the window opened).
void replaceStatusMessage(const QString &before, const QString &now, const void *owner);
// window.cpp: disables (false) or re-enables the open windows of the calling thread, for a
// message box or dialog that stands in front of them. Calls nest.
void setThreadWindowsEnabled(bool enabled);
// Work a window may do while covered (a list reading its files again after a commit): the
// window in front on its thread runs it between its own events, on the thread (runMeanwhile,
// from ask()). Work posted while the window is not covered runs as soon as its thread waits.
void postMeanwhile(Window::Private *window, std::function<void()> work);
void runMeanwhile();
// message.cpp: the dialogs (message boxes and other dialogs) that procedure threads wait on.
// Shows `dialog` above its thread's windows and the frame: its window stays on top of them
// (transient) and is raised again when anything of its thread is clicked, until it finishes.
void showThreadDialog(QWidget *dialog);
void endThreadDialog(QWidget *dialog);
// Asks the keys back for the window `dialog` stood over, as it goes, where no other window has them.
void giveKeysBackFrom(QWidget *dialog);
// gonewindowkeys.cpp: the keys the window system gives to the box shown as window `box` from here
// on (typed before it heard the box went) go to `owner`, the window the box stood over.
void keysOfBoxGoTo(WId box, QWindow *owner);
// On X, the keys typed from here on go to `to` (a window of the program that is shown), without
// waiting for the window manager; elsewhere nothing. hadXKeys(): whether the window shown as
// `window` has the keys as the X server last told or says when asked (watchKeysOfBoxes() keeps
// count from then on).
void giveXKeysTo(QWindow *to);
bool hadXKeys(WId window);
void watchKeysOfBoxes();
// On X, asks the server for its time now and returns a mark for the answer (0 elsewhere). The
// answer comes in order with the clicks and keys: serverTimeBefore() tells whether it came at or
// before `time` (of a click read now), false while it has not been read.
quint32 askServerTime();
bool serverTimeBefore(quint32 mark, quint64 time);
// The dialog that thread `thread` waits on now, or nullptr.
QWidget *threadDialog(int thread);
// The dialog shown last that any thread waits on now, or nullptr.
QWidget *frontThreadDialog();
// The user chose a window of thread `thread` (a click on it, at `clickTime` on the window
// system's clock, 0 where unknown): the dialogs of the other threads that came before the click
// are left standing, and the keys do not go back to them by themselves. unleftThreadDialog() is
// the dialog shown last that the user has not left, or nullptr.
void chooseThreadWindows(int thread, quint64 clickTime);
QWidget *unleftThreadDialog();
// window.cpp: the open window whose widget is `w` or holds it.
Window::Private *windowOf(QObject *w);
// windowtypeahead.cpp: keys typed while thread `thread` takes back the keyboard from a box. From
// holdTypedKeys() (its box or popup was answered; its windows are still disabled behind it) the
// keys typed are held, and once its windows are enabled again (releaseTypedKeys()) they reach its
// window in front in the order typed. holdsTypedKey() is the key router's first question: true
// when the key press (or the shortcut check before one) was taken to be held.
void holdTypedKeys(int thread);
void releaseTypedKeys(int thread);
// Forgets the keys held for thread `thread`: it shows another box (or an entry's refusal) before
// they reached its window.
void dropTypedKeys(int thread);
// The window system gave a key to `to` while no window of the program is the active one (it gives
// the keys before it tells of the activation, as a box goes): the window `to` stands in is active
// from then on, so that the key acts as typed into an active window does.
void activateForKeys(QWidget *to);
bool holdsTypedKey(QObject *watched, QEvent *event);
// The key pressed and let go at `to`, as if typed there; never held or sent on again meanwhile.
void sendTypedKey(QWidget *to, int key, Qt::KeyboardModifiers modifiers, const QString &text);
// Whether `key` is a modifier alone (Shift, Ctrl, Alt, ...), which goes where the window system
// sends it.
bool modifierOnly(int key);
// The key router's next question: true when the key press (or the shortcut check before one)
// reached a window that cannot take it and was given to the one that asks for the keys instead:
// an Alt letter of a message box typed into the window the box disabled (or the frame around it
// while it is in front), or a key that reached a box that went.
bool redirectsStrayKey(QObject *watched, QEvent *event);
// message.cpp: a key typed into a message box of ours that answers it (a button's letter, with
// Alt or alone) presses that button at once when `press`; true when it answers the box.
bool answersMessage(QObject *watched, const QKeyEvent *ke, bool press);
} // namespace detail

} // namespace rt
