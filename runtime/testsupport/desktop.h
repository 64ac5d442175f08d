// What a user does at the desktop, for the window tests: clicks and keys sent as a user's are.
// On a real X server they go through the server (its XTEST extension, as xdotool sends them), so
// the window manager does its part: activation, focus and stacking follow from the click, and a
// key goes to the window that has the keys. A test that stands for the user never activates,
// raises or focuses a window itself. Offscreen, where there is no window manager, the same clicks
// and keys are handed to the widget clicked and to the window with the keys, as Qt's platform does.
#pragma once

#include <initializer_list>
#include <memory>

#include <QKeyCombination>
#include <QPoint>
#include <QString>

class QWidget;

namespace rt::test::desktop {

// Whether clicks and keys go through a real X server (the xcb platform with XTEST).
bool real();

// A click of `button` at `at` in `widget` (its middle when `at` is left out), made where the
// widget is on the screen once its window is shown there: on a real X server whatever window is
// on top there takes it, and the window manager gives the keys to the window clicked. Offscreen,
// the window clicked is given the keys before the click comes, as a window manager does.
void click(QWidget *widget, QPoint at = QPoint(-1, -1), Qt::MouseButton button = Qt::LeftButton);
void doubleClick(QWidget *widget, QPoint at = QPoint(-1, -1));
// The pointer moved (no click) to `global` on the screen, as a user leaves the mouse anywhere.
void pointTo(QPoint global);
// A click on the window manager's title bar of `window`'s top-level window: the window manager
// gives it the keys, and the program sees no click.
void clickTitleBar(QWidget *window);
// A click made as click() makes it that the program reads late, as a busy program does: the call
// returns at once, before the program has run its events, so that what it does next comes before
// it reads the click. Real X server only.
void clickReadLate(QWidget *widget, QPoint at = QPoint(-1, -1));

// Keys pressed and released in order, each with its modifiers held, the program running its events
// for `msBetween` between two keys (0: all in one burst, as keys typed ahead of a busy program).
// On a real X server the first key waits, while the program takes one of its windows as active,
// until the server gives the keys to a window of the program (not while the window manager is held
// up): between a window going and the window manager giving the keys on, a key typed is lost.
void keys(std::initializer_list<QKeyCombination> keys, int msBetween = 0);
void key(QKeyCombination key);
inline void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { key(QKeyCombination(modifiers, k)); }

// A key pressed as key() presses it; true once the program has read it (from a real X server it
// comes a moment later), so that what it set off, or did not, can be told.
bool keyRead(QKeyCombination key);

// Whether `widget`'s window has the keys as the user sees it: on a real X server, the server gives
// it the keys (the window manager has done its part) and the program knows; offscreen, the program
// takes it as the active window. A test waits for this before it types into a window just shown:
// the program may take a window it asked to the front as active before the window manager acts.
bool hasKeys(const QWidget *widget);

// Text typed as a user types it, a character at a time (capitals with Shift).
void type(const QString &text, int msBetween = 0);

// Keys the X server gave to the window `typedInto` that the program reads only now, after it let
// that window go (as when the window had the keys as they were typed and a busy program read them
// late): the server hands the program key events of that window, through its window `via` that
// is still there. Real X server only.
void keysReadLate(unsigned long typedInto, QWidget *via, std::initializer_list<QKeyCombination> keys);

// While one stands, the window manager is stopped, as a busy machine holds it up: what the program
// does meanwhile it does without it (the X server maps no new window until it runs again). Needs
// the window manager's process: ORVA_TEST_WM_PID, as scripts/test-x sets it.
class WindowManagerHeldUp
{
public:
    WindowManagerHeldUp();
    ~WindowManagerHeldUp();
    WindowManagerHeldUp(const WindowManagerHeldUp &) = delete;
    WindowManagerHeldUp &operator=(const WindowManagerHeldUp &) = delete;
    bool held() const { return m_pid > 0; }

private:
    long long m_pid = 0;
};

// Another program's window: its own client of the X server (offscreen, a window of this process).
// `toFront()` clicks into it as the user would, and waits until it has the keys (and, on a real X
// server, until this program has been told that it lost them).
class OtherProgram
{
public:
    explicit OtherProgram(const QString &title);
    ~OtherProgram();
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;

    bool toFront();
    // The other program closes its window (the user ended it from the keyboard): the window
    // manager gives the keys to a window of its choice, the one used last (offscreen, the window
    // that had the keys before `toFront()`). True once it is gone.
    bool close();
    bool hasKeys() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace rt::test::desktop
