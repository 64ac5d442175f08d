// Keys typed ahead of a procedure thread that is about to take the keyboard back. A box answered
// with a key goes at once, but its thread takes the answer only on its next turn, and until then
// its windows stay disabled behind the box: a key typed in that time (Alt+O for the form's OK
// right after Alt+Y for the box) would reach a disabled window, or the frame, and be lost. From
// the answer on the keys are held instead, and once the thread's windows are enabled again they
// reach its window in front in the order typed, one at a time, the thread running between them,
// as if typed then.
//
// States of one thread's type-ahead (per procedure thread):
//
//   (none) --holdTypedKeys()--> HOLDING --releaseTypedKeys()--> DELIVERING --keys gone--> (none)
//                                  ^                                 |
//                                  +---------holdTypedKeys()---------+
//
// Invariants:
//   (1) Keys are taken while HOLDING and also while DELIVERING, so that a key typed after the
//       release never overtakes one held before it.
//   (2) A box of the thread that comes up while keys wait does not take them (the user has not
//       seen it): they wait for the window it returns to, and its own answer holds again.
#include "runtime/ui/windowprivate.h"

#include <deque>
#include <map>

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace rt {

namespace {

struct HeldKey
{
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QString text;
};

struct TypeAhead
{
    bool holding = false;        // the thread's box was answered; its windows are not back yet
    bool posted = false;         // a delivery is on its way
    std::deque<HeldKey> keys;    // oldest first
};

std::map<int, TypeAhead> &typeAhead()
{
    static std::map<int, TypeAhead> threads;
    return threads;
}

int g_holder = 0;           // the thread whose box was answered last: it takes the keys typed now
bool g_delivering = false;  // a held key is on its way to its window: not held again

bool modifierOnly(int key)
{
    switch (key) {
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Meta: case Qt::Key_AltGr:
    case Qt::Key_CapsLock: case Qt::Key_NumLock: case Qt::Key_ScrollLock: case Qt::Key_Super_L:
    case Qt::Key_Super_R: case Qt::Key_Hyper_L: case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

// The window the thread's keys belong to: its newest open window.
Window *frontWindowOf(int thread)
{
    const std::vector<Window *> open = Window::openWindows();
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if ((*it)->threadNumber() == thread)
            return *it;
    return nullptr;
}

void forget(int thread)
{
    typeAhead().erase(thread);
    if (g_holder == thread)
        g_holder = 0;
}

void deliverNext(int thread);

void postDelivery(int thread)
{
    TypeAhead &t = typeAhead()[thread];
    if (t.posted)
        return;
    t.posted = true;
    // Queued after the wake of the thread, so the thread runs first.
    QTimer::singleShot(0, qApp, [thread] { deliverNext(thread); });
}

void deliverNext(int thread)
{
    auto it = typeAhead().find(thread);
    if (it == typeAhead().end())
        return;
    TypeAhead &t = it->second;
    t.posted = false;
    if (t.holding || detail::threadDialog(thread))
        return;   // answered again, or a new box asks: its release posts again
    QWidget *target = QApplication::focusWidget();
    if (Window *front = frontWindowOf(thread); front && front->widget()) {
        QWidget *top = front->widget();
        if (!top->isEnabled())
            return;
        if (!target || (target != top && !top->isAncestorOf(target)))
            target = top->focusWidget() ? top->focusWidget() : top;
    }
    if (t.keys.empty() || !target) {
        forget(thread);
        return;
    }
    const HeldKey key = t.keys.front();
    t.keys.pop_front();
    const QPointer<QWidget> to = target;
    g_delivering = true;
    QKeyEvent press(QEvent::KeyPress, key.key, key.modifiers, key.text);
    QCoreApplication::sendEvent(to, &press);
    if (to) {
        QKeyEvent release(QEvent::KeyRelease, key.key, key.modifiers, key.text);
        QCoreApplication::sendEvent(to, &release);
    }
    g_delivering = false;
    // The key may have ended the thread or started another hold; what is left goes on later.
    it = typeAhead().find(thread);
    if (it == typeAhead().end())
        return;
    if (it->second.keys.empty() && !it->second.holding)
        forget(thread);
    else
        postDelivery(thread);
}

} // namespace

void detail::holdTypedKeys(int thread)
{
    typeAhead()[thread].holding = true;
    g_holder = thread;
}

void detail::releaseTypedKeys(int thread)
{
    auto it = typeAhead().find(thread);
    if (it == typeAhead().end())
        return;
    it->second.holding = false;
    if (it->second.keys.empty())
        forget(thread);
    else
        postDelivery(thread);
}

bool detail::holdsTypedKey(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !g_holder || g_delivering
        || !watched->isWidgetType())
        return false;
    const auto it = typeAhead().find(g_holder);
    if (it == typeAhead().end() || (!it->second.holding && it->second.keys.empty()))
        return false;
    const auto *ke = static_cast<QKeyEvent *>(event);
    if (modifierOnly(ke->key()) || QApplication::activePopupWidget())
        return false;
    // A box that asks now (of this thread or another) takes what is typed into it.
    const QWidget *top = static_cast<QWidget *>(watched)->window();
    if (QWidget *asking = detail::frontThreadDialog(); asking && asking == top)
        return false;
    if (type == QEvent::KeyPress)
        it->second.keys.push_back({ke->key(), ke->modifiers(), ke->text()});
    event->accept();
    return true;
}

} // namespace rt
