// Keys typed into a box as it goes. The X server gives a key to the window that has the keys when
// the key is typed; the program may have let that box go (and Qt forgotten its window) before it
// reads the key, on a busy machine well before. Qt drops a key of a window it no longer knows, so
// such keys (the form's OK typed right after the box's answer) were lost. They were typed for the
// window the box stood over, and go there: what happens follows from the order the user typed in,
// not from how soon the program read the keys.
//
// Nor does the program wait for the window manager to give the keys back as a box goes: a busy
// window manager takes its time, and the X server gives what is typed meanwhile to no window. The
// program hands the keys to the window the box stood over itself, as the box goes, when the box
// had them (the X server's last word on it before it went): a box that goes while the user works
// in another program takes nothing from it.
//
// Nor does the program take a window for the one with the keys that the X server never gave them.
// Qt takes a window asked to the front for the one with the keys as soon as it asks (a box
// brought back over the frame clicked); a busy window manager may not do it, and the keys stay
// with the frame. When such a window goes, Qt is left with no window having the keys, and no word
// of the X server comes to change that: the frame looked inactive and a click on its menus did
// nothing. Once a window of the program goes, or Qt lets go of the keys, the window the X server
// last gave them is the one with the keys.
#include "runtime/ui/windowprivate.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QWindow>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <deque>

namespace rt {

namespace {

struct GoneBox
{
    WId box = 0;
    QPointer<QWindow> owner;
};

// The boxes that went last, newest first; a handful is plenty (keys typed ahead reach the program
// within a box or two of being typed).
std::deque<GoneBox> &goneBoxes()
{
    static std::deque<GoneBox> boxes;
    return boxes;
}

// The window of the program that has the keys as the X server last told, or 0.
xcb_window_t g_keysAt = 0;

// The server's clock, read from the events: a property of a window of our own that no one sees
// is changed, and the server tells the time of the change as it tells anything else, in order.
struct ServerClock
{
    xcb_window_t window = 0;
    xcb_atom_t atom = XCB_NONE;
    quint32 asked = 0;                 // marks handed out
    quint32 told = 0;                  // marks the server's answer was read for
    std::deque<quint32> times;         // the times of the last marks told, newest last
};

ServerClock &serverClock()
{
    static ServerClock clock;
    return clock;
}

bool isOpenWindow(WId id)
{
    const QWindowList windows = QGuiApplication::allWindows();
    return std::any_of(windows.cbegin(), windows.cend(), [id](const QWindow *w) { return w->handle() && w->winId() == id; });
}

// The window that has the keys now, as the X server answers when asked (what it told last may be
// on its way out: another window may have them already), or 0.
xcb_window_t keysNow()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return 0;
    xcb_get_input_focus_reply_t *reply = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const xcb_window_t at = reply ? reply->focus : 0;
    free(reply);
    return at;
}

// Qt has no window with the keys, yet a window of the program that is still shown has them, as
// the X server told and still says: that window has them.
void keysWhereTheServerPutThem()
{
    const QWindow *focus = QGuiApplication::focusWindow();
    if (!g_keysAt || (focus && focus->isVisible()) || QApplication::activePopupWidget())
        return;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    const auto at = std::find_if(windows.cbegin(), windows.cend(), [](const QWindow *w) {
        return w->handle() && w->winId() == g_keysAt && w->isVisible() && !(w->windowStates() & Qt::WindowMinimized)
            && w->type() != Qt::Popup && w->type() != Qt::ToolTip;
    });
    if (at == windows.cend() || keysNow() != g_keysAt)
        return;
    (*at)->requestActivate();
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->windowHandle() == *at)
            detail::activateForKeys(top);
}

void checkKeysSoon()
{
    QMetaObject::invokeMethod(qApp, &keysWhereTheServerPutThem, Qt::QueuedConnection);
}

// A window of the program that goes may have been the one Qt took for having the keys.
class GoneWindows : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWindowType())
            return false;
        if (event->type() == QEvent::Hide
            || (event->type() == QEvent::PlatformSurface
                && static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed))
            checkKeysSoon();
        return false;
    }
};

class KeysOfGoneBoxes : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        const uint8_t kind = event->response_type & 0x7f;
        if (kind == XCB_PROPERTY_NOTIFY) {
            ServerClock &clock = serverClock();
            const auto *change = reinterpret_cast<xcb_property_notify_event_t *>(event);
            if (clock.window && change->window == clock.window && change->atom == clock.atom) {
                ++clock.told;
                clock.times.push_back(change->time);
                if (clock.times.size() > 64)
                    clock.times.pop_front();
            }
            return false;
        }
        if (kind == XCB_FOCUS_IN || kind == XCB_FOCUS_OUT) {
            const auto *focus = reinterpret_cast<xcb_focus_in_event_t *>(event);
            // Focus passing to or from a window inside, or the pointer's, leaves the keys where they are.
            if (focus->detail == XCB_NOTIFY_DETAIL_INFERIOR || focus->detail == XCB_NOTIFY_DETAIL_POINTER)
                return false;
            if (kind == XCB_FOCUS_IN)
                g_keysAt = focus->event;
            else if (focus->event == g_keysAt)
                g_keysAt = 0;
            return false;
        }
        if ((kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) || goneBoxes().empty())
            return false;
        auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
        for (const GoneBox &gone : goneBoxes()) {
            if (gone.box != key->event)
                continue;
            // A window of the program took the number again: the key is that window's.
            if (gone.owner && gone.owner->isVisible() && gone.owner->handle() && !isOpenWindow(gone.box))
                key->event = xcb_window_t(gone.owner->winId());
            break;
        }
        return false;
    }
};

} // namespace

void detail::watchKeysOfBoxes()
{
    static KeysOfGoneBoxes *filter = nullptr;
    if (filter || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    filter = new KeysOfGoneBoxes;
    QCoreApplication::instance()->installNativeEventFilter(filter);
    qApp->installEventFilter(new GoneWindows(qApp));
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow *now) {
        if (!now)
            checkKeysSoon();
    });
}

quint32 detail::askServerTime()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return 0;
    watchKeysOfBoxes();
    ServerClock &clock = serverClock();
    if (!clock.window) {
        const QByteArray name("_ORVA_CLOCK");
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, quint16(name.size()), name.constData()), nullptr);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        if (!atom || !screen) {
            free(atom);
            return 0;
        }
        clock.atom = atom->atom;
        free(atom);
        clock.window = xcb_generate_id(connection);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, clock.window, screen->root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    }
    const quint32 mark = ++clock.asked;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, clock.window, clock.atom, XCB_ATOM_CARDINAL, 32, 1, &mark);
    xcb_flush(connection);
    return mark;
}

bool detail::serverTimeBefore(quint32 mark, quint64 time)
{
    const ServerClock &clock = serverClock();
    if (mark == 0 || mark > clock.told)
        return false;
    if (clock.told - mark >= clock.times.size())
        return true;   // read long ago
    const quint32 told = clock.times[clock.times.size() - 1 - (clock.told - mark)];
    return qint32(quint32(time) - told) >= 0;
}

void detail::keysOfBoxGoTo(WId box, QWindow *owner)
{
    if (!box || !owner || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    watchKeysOfBoxes();
    auto &boxes = goneBoxes();
    std::erase_if(boxes, [box](const GoneBox &g) { return g.box == box; });
    boxes.push_front({box, owner});
    if (boxes.size() > 8)
        boxes.pop_back();
}

bool detail::hadXKeys(WId window)
{
    // What the server last told, or what it says now: a busy program may not have read yet that
    // the window was given the keys.
    return window != 0 && (g_keysAt == window || keysNow() == window);
}

void detail::giveXKeysTo(QWindow *to)
{
    if (!to || !to->isVisible() || (to->windowStates() & Qt::WindowMinimized) || !to->handle())
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_set_input_focus(x11->connection(), XCB_INPUT_FOCUS_PARENT, xcb_window_t(to->winId()), XCB_CURRENT_TIME);
    xcb_flush(x11->connection());
}

} // namespace rt
