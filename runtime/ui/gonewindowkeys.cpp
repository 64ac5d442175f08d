// Keys typed into a box as it goes. The X server gives a key to the window that has the keys when
// the key is typed; the program may have let that box go (and Qt forgotten its window) before it
// reads the key, on a busy machine well before. Qt drops a key of a window it no longer knows, so
// such keys (the form's OK typed right after the box's answer) were lost. They were typed for the
// window the box stood over, and go there: what happens follows from the order the user typed in,
// not from how soon the program read the keys.
#include "runtime/ui/windowprivate.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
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

bool isOpenWindow(WId id)
{
    const QWindowList windows = QGuiApplication::allWindows();
    return std::any_of(windows.cbegin(), windows.cend(), [id](const QWindow *w) { return w->handle() && w->winId() == id; });
}

class KeysOfGoneBoxes : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t" || goneBoxes().empty())
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        const uint8_t kind = event->response_type & 0x7f;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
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

void detail::keysOfBoxGoTo(WId box, QWindow *owner)
{
    static KeysOfGoneBoxes *filter = nullptr;
    if (!box || !owner || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    if (!filter) {
        filter = new KeysOfGoneBoxes;
        QCoreApplication::instance()->installNativeEventFilter(filter);
    }
    auto &boxes = goneBoxes();
    std::erase_if(boxes, [box](const GoneBox &g) { return g.box == box; });
    boxes.push_front({box, owner});
    if (boxes.size() > 8)
        boxes.pop_back();
}

} // namespace rt
