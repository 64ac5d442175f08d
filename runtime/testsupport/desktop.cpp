// A user's clicks and keys through the X server's XTEST extension on a connection of our own (the
// window manager sees them as it sees a user's), or handed to Qt's windows offscreen.
#include "runtime/testsupport/desktop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include "runtime/testsupport/hang.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef KeyPress     // Xlib's event numbers, not Qt's event types
#undef KeyRelease

namespace rt::test::desktop {

namespace {

// Runs the program's events for `ms` (at least one turn).
void runEvents(int ms)
{
    QElapsedTimer t;
    t.start();
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    while (t.elapsed() < ms);
}

bool until(const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > HangMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

QPoint pointIn(QWidget *widget, QPoint at)
{
    return at == QPoint(-1, -1) ? widget->rect().center() : at;
}

// The connection the clicks and keys go through, opened once; nullptr when the program is not on
// an X server or the server has no XTEST.
Display *server()
{
    static Display *const display = []() -> Display * {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return nullptr;
        Display *d = XOpenDisplay(nullptr);
        if (!d)
            return nullptr;
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(d, &event, &error, &major, &minor)) {
            XCloseDisplay(d);
            return nullptr;
        }
        return d;
    }();
    return display;
}

// The key sym of a Qt key: Latin-1 keys are their own syms (letters in lower case), the rest from
// the table below; 0 when it has none.
KeySym symOf(Qt::Key key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + (key - Qt::Key_A);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return XK_F1 + (key - Qt::Key_F1);
    if (key >= Qt::Key_Space && key <= 0xff)
        return static_cast<KeySym>(key);
    static const struct { Qt::Key key; KeySym sym; } special[] = {
        {Qt::Key_Escape, XK_Escape}, {Qt::Key_Tab, XK_Tab}, {Qt::Key_Backtab, XK_Tab},
        {Qt::Key_Backspace, XK_BackSpace}, {Qt::Key_Return, XK_Return}, {Qt::Key_Enter, XK_KP_Enter},
        {Qt::Key_Insert, XK_Insert}, {Qt::Key_Delete, XK_Delete}, {Qt::Key_Home, XK_Home}, {Qt::Key_End, XK_End},
        {Qt::Key_Left, XK_Left}, {Qt::Key_Up, XK_Up}, {Qt::Key_Right, XK_Right}, {Qt::Key_Down, XK_Down},
        {Qt::Key_PageUp, XK_Prior}, {Qt::Key_PageDown, XK_Next}, {Qt::Key_Shift, XK_Shift_L},
        {Qt::Key_Control, XK_Control_L}, {Qt::Key_Alt, XK_Alt_L}, {Qt::Key_Menu, XK_Menu},
    };
    for (const auto &s : special)
        if (s.key == key)
            return s.sym;
    return 0;
}

void sendKey(Display *d, KeyCode code, bool down)
{
    XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
}

// Presses and releases the key of `sym`, with the modifiers held around it (Shift too where the sym
// is on the key's shifted level).
void strike(Display *d, KeySym sym, Qt::KeyboardModifiers modifiers)
{
    const KeyCode code = XKeysymToKeycode(d, sym);
    if (code == 0) {
        ADD_FAILURE() << "no key of this keyboard types the sym " << sym;
        return;
    }
    if (XkbKeycodeToKeysym(d, code, 0, 0) != sym && XkbKeycodeToKeysym(d, code, 0, 1) == sym)
        modifiers |= Qt::ShiftModifier;
    KeyCode held[3];
    int n = 0;
    if (modifiers & Qt::ControlModifier)
        held[n++] = XKeysymToKeycode(d, XK_Control_L);
    if (modifiers & Qt::AltModifier)
        held[n++] = XKeysymToKeycode(d, XK_Alt_L);
    if (modifiers & Qt::ShiftModifier)
        held[n++] = XKeysymToKeycode(d, XK_Shift_L);
    for (int i = 0; i < n; ++i)
        sendKey(d, held[i], true);
    sendKey(d, code, true);
    sendKey(d, code, false);
    for (int i = n; i-- > 0;)
        sendKey(d, held[i], false);
    XSync(d, False);
}

void clickAt(Display *d, QPoint global, Qt::MouseButton button, int times)
{
    const unsigned number = button == Qt::RightButton ? 3 : button == Qt::MiddleButton ? 2 : 1;
    XTestFakeMotionEvent(d, -1, global.x(), global.y(), CurrentTime);
    for (int i = 0; i < times; ++i) {
        XTestFakeButtonEvent(d, number, True, CurrentTime);
        XTestFakeButtonEvent(d, number, False, CurrentTime);
    }
    XSync(d, False);
}


// Offscreen: the key handed to the window with the keys, as the platform hands a key over.
void handOver(QKeyCombination combination)
{
    QWindow *window = QGuiApplication::focusWindow();
    if (!window && QApplication::activeWindow())
        window = QApplication::activeWindow()->windowHandle();
    if (!window) {
        ADD_FAILURE() << "no window has the keys";
        return;
    }
    const Qt::Key k = combination.key();
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    const QString text(QChar::fromLatin1(QTest::keyToAscii(k)));
    if (!qt_sendShortcutOverrideEvent(window, 0, k, modifiers, text))
        qt_handleKeyEvent(window, QEvent::KeyPress, k, modifiers, text);
    qt_handleKeyEvent(window, QEvent::KeyRelease, k, modifiers, text);
}

} // namespace

bool real()
{
    return server() != nullptr;
}

void click(QWidget *widget, QPoint at, Qt::MouseButton button)
{
    at = pointIn(widget, at);
    if (Display *d = server()) {
        clickAt(d, widget->mapToGlobal(at), button, 1);
        return;
    }
    QTest::mouseClick(widget, button, Qt::NoModifier, at);
}

void doubleClick(QWidget *widget, QPoint at)
{
    at = pointIn(widget, at);
    if (Display *d = server()) {
        clickAt(d, widget->mapToGlobal(at), Qt::LeftButton, 2);
        return;
    }
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

void key(QKeyCombination combination)
{
    if (Display *d = server()) {
        Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
        if (combination.key() == Qt::Key_Backtab)
            modifiers |= Qt::ShiftModifier;
        const KeySym sym = symOf(combination.key());
        if (sym == 0)
            ADD_FAILURE() << "no key sym for Qt key " << combination.key();
        else
            strike(d, sym, modifiers);
        return;
    }
    handOver(combination);
}

void keys(std::initializer_list<QKeyCombination> combinations, int msBetween)
{
    bool first = true;
    for (const QKeyCombination k : combinations) {
        if (!first && msBetween > 0)
            runEvents(msBetween);
        first = false;
        key(k);
    }
}

void type(const QString &text, int msBetween)
{
    bool first = true;
    for (const QChar c : text) {
        if (!first && msBetween > 0)
            runEvents(msBetween);
        first = false;
        const char16_t u = c.unicode();
        if (Display *d = server()) {
            if (u < 0x20 || u > 0xff) {
                ADD_FAILURE() << "only Latin-1 text is typed";
                continue;
            }
            strike(d, static_cast<KeySym>(u), Qt::NoModifier);
            continue;
        }
        const bool capital = c.isUpper();
        const Qt::Key k = static_cast<Qt::Key>(c.toUpper().unicode());
        QWindow *window = QGuiApplication::focusWindow();
        if (!window) {
            ADD_FAILURE() << "no window has the keys";
            return;
        }
        const Qt::KeyboardModifiers modifiers = capital ? Qt::ShiftModifier : Qt::NoModifier;
        if (!qt_sendShortcutOverrideEvent(window, 0, k, modifiers, QString(c)))
            qt_handleKeyEvent(window, QEvent::KeyPress, k, modifiers, QString(c));
        qt_handleKeyEvent(window, QEvent::KeyRelease, k, modifiers, QString(c));
    }
}

// ---------------------------------------------------------------------------------------------
// Another program

struct OtherProgram::Impl
{
    QString title;
    Display *display = nullptr;   // a connection of its own: to the window manager, another program
    Window window = 0;
    std::unique_ptr<QWidget> widget;   // offscreen
};

OtherProgram::OtherProgram(const QString &title) : d(std::make_unique<Impl>())
{
    d->title = title;
    if (real()) {
        d->display = XOpenDisplay(nullptr);
        if (!d->display) {
            ADD_FAILURE() << "cannot open a second connection to the X server";
            return;
        }
        Display *x = d->display;
        const int screen = DefaultScreen(x);
        d->window = XCreateSimpleWindow(x, RootWindow(x, screen), 40, 40, 300, 200, 1, BlackPixel(x, screen),
                                        WhitePixel(x, screen));
        const QByteArray name = title.toUtf8();
        XStoreName(x, d->window, name.constData());
        XChangeProperty(x, d->window, XInternAtom(x, "_NET_WM_NAME", False), XInternAtom(x, "UTF8_STRING", False), 8,
                        PropModeReplace, reinterpret_cast<const unsigned char *>(name.constData()), name.size());
        XWMHints hints{};
        hints.flags = InputHint;
        hints.input = True;
        XSetWMHints(x, d->window, &hints);
        XMapWindow(x, d->window);
        XSync(x, False);
        return;
    }
    d->widget = std::make_unique<QWidget>();
    d->widget->setWindowTitle(title);
    d->widget->resize(300, 200);
    d->widget->show();
}

OtherProgram::~OtherProgram()
{
    if (d->display) {
        if (d->window)
            XDestroyWindow(d->display, d->window);
        XCloseDisplay(d->display);
    }
}

bool OtherProgram::hasKeys() const
{
    if (d->display) {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(d->display, &focus, &revert);
        return focus == d->window;
    }
    return d->widget && d->widget->isActiveWindow();
}

bool OtherProgram::toFront()
{
    if (d->display) {
        Display *x = d->display;
        // Shown by the window manager first: then a click in its middle lands on it.
        const bool shown = until([&] {
            XWindowAttributes a{};
            return XGetWindowAttributes(x, d->window, &a) && a.map_state == IsViewable;
        });
        if (!shown)
            return false;
        Window child = 0;
        int gx = 0, gy = 0;
        XTranslateCoordinates(x, d->window, DefaultRootWindow(x), 150, 100, &gx, &gy, &child);
        clickAt(server(), QPoint(gx, gy), Qt::LeftButton, 1);
        return until([&] { return hasKeys(); });
    }
    // Offscreen there is no window manager to bring it forward.
    d->widget->activateWindow();
    return until([&] { return d->widget->isActiveWindow(); });
}

} // namespace rt::test::desktop
