// A user's clicks and keys through the X server's XTEST extension on a connection of our own (the
// window manager sees them as it sees a user's), or handed to Qt's windows offscreen.
#include "runtime/testsupport/desktop.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include "runtime/testsupport/hang.h"

#include <csignal>
#include <sys/types.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XInput2.h>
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

// The window the X server gives the keys to now.
Window focusOf(Display *d)
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    return focus;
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

// Counts the mouse buttons let go over this program's windows, as the X server tells them, before
// Qt hands them on (a window a dialog blocks sees none of them): the core event, or the input
// extension's that Qt asks for instead, which comes once for the master pointer and once more for
// the device under it: only the master's counts.
class ButtonsLetGo : public QAbstractNativeEventFilter
{
public:
    ButtonsLetGo(int inputOpcode, int masterPointer) : m_inputOpcode(inputOpcode), m_masterPointer(masterPointer) {}
    int count = 0;

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        // An event's first byte is its type (the top bit marks one sent by a client); an
        // extension's event names the extension next, its own type at byte 8 and the input
        // extension's its device at byte 10.
        const auto *bytes = static_cast<const unsigned char *>(message);
        const int kind = bytes[0] & 0x7f;
        if (kind == ButtonRelease)
            ++count;
        else if (kind == GenericEvent && bytes[1] == m_inputOpcode && (bytes[8] | bytes[9] << 8) == XI_ButtonRelease
                 && (bytes[10] | bytes[11] << 8) == m_masterPointer)
            ++count;
        return false;
    }

private:
    int m_inputOpcode;
    int m_masterPointer;
};

ButtonsLetGo &buttonsLetGo(Display *d)
{
    static ButtonsLetGo *const filter = [d] {
        int opcode = -1, event = 0, error = 0, master = -1, major = 2, minor = 0;
        if (!XQueryExtension(d, "XInputExtension", &opcode, &event, &error))
            opcode = -1;
        else if (XIQueryVersion(d, &major, &minor) == Success) {
            int n = 0;
            if (XIDeviceInfo *devices = XIQueryDevice(d, XIAllMasterDevices, &n)) {
                for (int i = 0; i < n && master < 0; ++i)
                    if (devices[i].use == XIMasterPointer)
                        master = devices[i].deviceid;
                XIFreeDeviceInfo(devices);
            }
        }
        if (opcode >= 0 && master < 0)
            ADD_FAILURE() << "the X server names no pointer";
        auto *f = new ButtonsLetGo(opcode, master);
        QCoreApplication::instance()->installNativeEventFilter(f);
        return f;
    }();
    return *filter;
}

// A click (`times` of them) at `global` on the screen. Into a window of this program (`ours`), it
// returns once the program has it: a window manager that holds the click until it has given the
// window the keys would otherwise let keys typed next overtake it.
void clickAt(Display *d, QPoint global, Qt::MouseButton button, int times, bool ours = true)
{
    const unsigned number = button == Qt::RightButton ? 3 : button == Qt::MiddleButton ? 2 : 1;
    const int before = buttonsLetGo(d).count;
    XTestFakeMotionEvent(d, -1, global.x(), global.y(), CurrentTime);
    for (int i = 0; i < times; ++i) {
        XTestFakeButtonEvent(d, number, True, CurrentTime);
        XTestFakeButtonEvent(d, number, False, CurrentTime);
    }
    XSync(d, False);
    if (ours && !until([&] { return buttonsLetGo(d).count >= before + times; }))
        ADD_FAILURE() << "the click never reached the program";
}


// Offscreen there is no window manager: the part of one that the clicks and keys rest on is played
// here, once a test uses them. A window clicked is given the keys before the click comes (as a
// window manager that focuses a window when it is clicked does), and when the window with the keys
// goes, the window used last before it that is still shown takes them.
class OffscreenManager : public QObject
{
public:
    OffscreenManager() : QObject(qApp)
    {
        connect(qApp, &QGuiApplication::focusWindowChanged, this, &OffscreenManager::used);
        used(QGuiApplication::focusWindow());
    }

    void giveKeysOnClick(QWidget *widget)
    {
        QWindow *window = widget->window()->windowHandle();
        if (!window || QGuiApplication::focusWindow() == window || QApplication::activePopupWidget())
            return;
        // It has the keys once the program has been told, even if it gives them on at once.
        m_told = false;
        m_awaited = window;
        window->requestActivate();
        if (!until([&] { return m_told; }))
            ADD_FAILURE() << "the window clicked never had the keys";
        m_awaited = nullptr;
    }

    // The window a key typed now goes to: the one with the keys; with none (the one that had them
    // went), the one the keys go back to, as a window manager gives them.
    QWindow *windowWithKeys()
    {
        if (takesKeys(QGuiApplication::focusWindow()))
            return QGuiApplication::focusWindow();
        for (const QPointer<QWindow> &w : m_used)
            if (takesKeys(w)) {
                w->requestActivate();
                return w;
            }
        return nullptr;
    }

private:
    static bool takesKeys(const QWindow *w)
    {
        return w && w->isVisible() && w->type() != Qt::Popup && w->type() != Qt::ToolTip;
    }

    void used(QWindow *window)
    {
        if (!window)
            return;
        if (window == m_awaited)
            m_told = true;
        m_used.erase(std::remove(m_used.begin(), m_used.end(), window), m_used.end());
        m_used.insert(m_used.begin(), window);
        if (!window->property("orvaTestWatched").toBool()) {
            window->setProperty("orvaTestWatched", true);
            connect(window, &QWindow::visibleChanged, this, [this](bool visible) {
                if (!visible)
                    QMetaObject::invokeMethod(this, [this] { gone(); }, Qt::QueuedConnection);
            });
        }
    }

    void gone()
    {
        if (takesKeys(QGuiApplication::focusWindow()))
            return;
        for (const QPointer<QWindow> &w : m_used)
            if (takesKeys(w)) {
                w->requestActivate();
                return;
            }
    }

    std::vector<QPointer<QWindow>> m_used;   // the windows that had the keys, the last first
    QPointer<QWindow> m_awaited;               // a window clicked, until the program is told it has the keys
    bool m_told = false;
};

OffscreenManager &offscreen()
{
    static QPointer<OffscreenManager> manager;
    if (!manager)
        manager = new OffscreenManager;
    return *manager;
}

// Offscreen: a key handed to the window with the keys, as the platform hands a key over.
void handOver(Qt::Key k, Qt::KeyboardModifiers modifiers, const QString &text)
{
    QWindow *window = offscreen().windowWithKeys();
    if (!window) {
        ADD_FAILURE() << "no window has the keys";
        return;
    }
    // A modifier key holds its modifier once pressed, as the X server tells it: Alt alone is
    // pressed without Alt and let go with it.
    const Qt::KeyboardModifiers own = k == Qt::Key_Alt ? Qt::AltModifier
        : k == Qt::Key_Control                         ? Qt::ControlModifier
        : k == Qt::Key_Shift                           ? Qt::ShiftModifier
                                                       : Qt::NoModifier;
    if (!qt_sendShortcutOverrideEvent(window, 0, k, modifiers & ~own, text))
        qt_handleKeyEvent(window, QEvent::KeyPress, k, modifiers & ~own, text);
    qt_handleKeyEvent(window, QEvent::KeyRelease, k, modifiers | own, text);
}

// Where the widget is on the screen once the window manager has placed its window: it is shown
// (exposed) there before a click can land on it.
bool placed(QWidget *widget)
{
    if (!widget || !widget->isVisible()) {
        ADD_FAILURE() << "no shown widget to click";
        return false;
    }
    QWidget *top = widget->window();
    if (!QTest::qWaitForWindowExposed(top, HangMs)) {
        ADD_FAILURE() << "the window " << top->windowTitle().toStdString() << " was never shown";
        return false;
    }
    return true;
}

} // namespace

bool real()
{
    return server() != nullptr;
}

bool keyRead(QKeyCombination key)
{
    struct Seen : QObject
    {
        QKeyCombination key;
        bool seen = false;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if ((e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride)
                && static_cast<QKeyEvent *>(e)->keyCombination() == key)
                seen = true;
            return false;
        }
    } seen;
    seen.key = key;
    QCoreApplication::instance()->installEventFilter(&seen);
    desktop::key(key);
    const bool read = until([&] { return seen.seen; });
    QCoreApplication::instance()->removeEventFilter(&seen);
    return read;
}

bool hasKeys(const QWidget *widget)
{
    const QWidget *top = widget ? widget->window() : nullptr;
    if (!top || QApplication::activeWindow() != top)
        return false;
    Display *d = server();
    if (!d)
        return true;
    const QWindow *window = top->windowHandle();
    return window && window->handle() && window->winId() == focusOf(d);
}

void click(QWidget *widget, QPoint at, Qt::MouseButton button)
{
    if (!placed(widget))
        return;
    at = pointIn(widget, at);
    if (Display *d = server()) {
        clickAt(d, widget->mapToGlobal(at), button, 1);
        return;
    }
    offscreen().giveKeysOnClick(widget);
    QTest::mouseClick(widget, button, Qt::NoModifier, at);
}

void clickReadLate(QWidget *widget, QPoint at)
{
    Display *d = server();
    if (!d) {
        ADD_FAILURE() << "a click read late needs a real X server";
        return;
    }
    if (placed(widget))
        clickAt(d, widget->mapToGlobal(pointIn(widget, at)), Qt::LeftButton, 1, false);
}

void clickTitleBar(QWidget *window)
{
    if (!placed(window))
        return;
    window = window->window();
    if (Display *d = server()) {
        // The window manager's title bar stands above the window's own area, in its frame.
        const QRect frame = window->frameGeometry();
        const QRect inside = window->geometry();
        if (inside.top() - frame.top() < 4) {
            ADD_FAILURE() << "the window " << window->windowTitle().toStdString() << " has no title bar";
            return;
        }
        clickAt(d, QPoint(frame.center().x(), (frame.top() + inside.top()) / 2), Qt::LeftButton, 1, false);
        return;
    }
    offscreen().giveKeysOnClick(window);
}

void doubleClick(QWidget *widget, QPoint at)
{
    if (!placed(widget))
        return;
    at = pointIn(widget, at);
    if (Display *d = server()) {
        clickAt(d, widget->mapToGlobal(at), Qt::LeftButton, 2);
        return;
    }
    offscreen().giveKeysOnClick(widget);
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

namespace {

// WindowManagerHeldUp guards standing: while the window manager is stopped the server cannot
// give the keys where the program asks, and what is typed then goes where the server has them.
int g_heldUp = 0;

// A user types once the keys are with the program's window in front. The X server sends a key
// to the window it gives the keys to, and the program takes it into the window it takes as active
// (a box it brought back before the window manager acted takes the keys typed into the frame).
// Between a window going and the window manager giving the keys to another, the server gives them
// to no window of the program, and a key typed then is lost. So the first key of what is typed at
// one go waits, while the program takes one of its windows as active, until the server gives the
// keys to a window of the program; the keys after it follow at once, as keys typed ahead do.
void keysWhereTheProgramTakesThem()
{
    Display *d = server();
    if (!d || g_heldUp > 0)
        return;
    const auto withTheProgram = [d] {
        if (!QApplication::activeWindow())
            return true;
        const Window focus = focusOf(d);
        const QWindowList windows = QGuiApplication::allWindows();
        return std::any_of(windows.begin(), windows.end(),
                           [focus](const QWindow *w) { return w->handle() && w->winId() == focus; });
    };
    if (!until(withTheProgram))
        ADD_FAILURE() << "the X server never gave the keys to a window of the program, which takes one as active";
}

void keyStruck(QKeyCombination combination)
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
    const Qt::Key k = combination.key();
    handOver(k, combination.keyboardModifiers(), QString(QChar::fromLatin1(QTest::keyToAscii(k))));
}

} // namespace

void key(QKeyCombination combination)
{
    keysWhereTheProgramTakesThem();
    keyStruck(combination);
}

void keys(std::initializer_list<QKeyCombination> combinations, int msBetween)
{
    keysWhereTheProgramTakesThem();
    bool first = true;
    for (const QKeyCombination k : combinations) {
        if (!first && msBetween > 0)
            runEvents(msBetween);
        first = false;
        keyStruck(k);
    }
}

void type(const QString &text, int msBetween)
{
    keysWhereTheProgramTakesThem();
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
        handOver(static_cast<Qt::Key>(c.toUpper().unicode()), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
    }
}

void pointTo(QPoint global)
{
    if (Display *d = server()) {
        XTestFakeMotionEvent(d, -1, global.x(), global.y(), CurrentTime);
        XSync(d, False);
    }
}

void keysReadLate(unsigned long typedInto, QWidget *via, std::initializer_list<QKeyCombination> keys)
{
    Display *d = server();
    if (!d || !via) {
        ADD_FAILURE() << "keys read late need a real X server and a window that is there";
        return;
    }
    const ::Window to = via->window()->winId();
    for (const QKeyCombination k : keys) {
        const KeySym sym = symOf(k.key());
        const KeyCode code = sym ? XKeysymToKeycode(d, sym) : 0;
        if (code == 0) {
            ADD_FAILURE() << "no key types the Qt key " << k.key();
            continue;
        }
        unsigned state = 0;
        if (k.keyboardModifiers() & Qt::AltModifier)
            state |= Mod1Mask;
        if (k.keyboardModifiers() & Qt::ControlModifier)
            state |= ControlMask;
        if (k.keyboardModifiers() & Qt::ShiftModifier
            || (XkbKeycodeToKeysym(d, code, 0, 0) != sym && XkbKeycodeToKeysym(d, code, 0, 1) == sym))
            state |= ShiftMask;
        // What the server would have sent: the event names the window the key was typed into.
        XEvent e{};
        e.xkey.type = 2;   // KeyPress (the name is Qt's here)
        e.xkey.display = d;
        e.xkey.window = typedInto;
        e.xkey.root = DefaultRootWindow(d);
        e.xkey.time = CurrentTime;
        e.xkey.same_screen = True;
        e.xkey.keycode = code;
        e.xkey.state = state;
        XSendEvent(d, to, False, KeyPressMask, &e);
        e.xkey.type = 3;   // KeyRelease
        XSendEvent(d, to, False, KeyReleaseMask, &e);
    }
    XSync(d, False);
}

namespace {

// Whether the X server answers a client of its own within a while. A window manager stopped while
// it holds the server (a grab) stops every other client with it, this program too.
bool serverAnswers()
{
    // A connection of its own, on a thread of its own: a server held by the stopped window
    // manager never answers, and the thread is left waiting. (Qt's xcb platform has made Xlib
    // safe for threads before any test runs.)
    auto answered = std::make_shared<std::atomic<bool>>(false);
    std::thread([answered] {
        if (Display *d = XOpenDisplay(nullptr)) {
            XSync(d, False);
            XCloseDisplay(d);
        }
        *answered = true;
    }).detach();
    QElapsedTimer t;
    t.start();
    while (!*answered && t.elapsed() < 2000)
        QThread::msleep(5);
    return *answered;
}

} // namespace

WindowManagerHeldUp::WindowManagerHeldUp()
{
    bool ok = false;
    const long long pid = qEnvironmentVariableIntValue("ORVA_TEST_WM_PID", &ok);
    if (!server() || !ok || pid <= 0)
        return;
    // Stopped in the middle of holding the server, it is let run on until it lets go.
    for (int tries = 0;; ++tries) {
        if (::kill(pid_t(pid), SIGSTOP) != 0)
            return;
        if (serverAnswers())
            break;
        ::kill(pid_t(pid), SIGCONT);
        if (tries == 50) {
            ADD_FAILURE() << "the X server never answered with the window manager stopped";
            return;
        }
        QThread::msleep(20);
    }
    m_pid = pid;
    ++g_heldUp;
}

WindowManagerHeldUp::~WindowManagerHeldUp()
{
    if (m_pid > 0) {
        ::kill(pid_t(m_pid), SIGCONT);
        --g_heldUp;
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
        // In the screen's far corner, away from the program's windows the test clicks.
        d->window = XCreateSimpleWindow(x, RootWindow(x, screen), DisplayWidth(x, screen) - 340,
                                        DisplayHeight(x, screen) - 240, 300, 200, 1, BlackPixel(x, screen),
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
    offscreen();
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
        if (!d->window)
            return false;
        return focusOf(d->display) == d->window;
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
        clickAt(server(), QPoint(gx, gy), Qt::LeftButton, 1, false);
        // Until it has the keys, and the program has been told it has lost them.
        return until([&] { return hasKeys() && QGuiApplication::focusWindow() == nullptr; });
    }
    if (!placed(d->widget.get()))
        return false;
    offscreen().giveKeysOnClick(d->widget.get());
    return hasKeys();
}

bool OtherProgram::close()
{
    if (d->display) {
        if (d->window)
            XDestroyWindow(d->display, d->window);
        d->window = 0;
        XSync(d->display, False);
        // Until the window manager has given the keys to a window of this program, and the program
        // has been told.
        return until([&] {
            const Window focus = focusOf(d->display);
            const QWindowList windows = QGuiApplication::topLevelWindows();
            return std::any_of(windows.begin(), windows.end(), [focus](QWindow *w) {
                return w->handle() && w->winId() == focus && QGuiApplication::focusWindow() == w;
            });
        });
    }
    d->widget.reset();
    return until([] { return QGuiApplication::focusWindow() != nullptr; });
}

} // namespace rt::test::desktop
