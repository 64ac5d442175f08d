// Keys typed ahead of a procedure thread that is about to take the keyboard back. A box answered
// with a key goes at once, but its thread takes the answer only on its next turn, and until then
// its windows stay disabled behind the box: a key typed in that time (Alt+O for the form's OK
// right after Alt+Y for the box) would reach a disabled window, or the frame, and be lost. From
// the answer on such keys are held instead, and once the thread's windows are enabled again they
// reach its window in front in the order typed, one at a time, the thread running between them,
// as if typed then: each goes to the control that has the keys by then (an Alt letter before it
// may have moved them), unless it was sent to another control of that window on purpose.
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
//   (2) A box of the thread (or an entry's refusal) that comes up while keys wait never takes
//       them (the user has not seen it): they are forgotten, as they were typed for what the
//       user expected, and its own answer holds again.
//   (3) Keys are held only while the thread's window in front is there and disabled, or keys held
//       earlier still wait: a hold whose window went, or came back without a release (its thread
//       ended, or the box stood before no window), is forgotten and takes nothing more.
#include "runtime/ui/windowprivate.h"

#include <deque>
#include <map>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

namespace rt {

namespace {

struct HeldKey
{
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QString text;
    QPointer<QWidget> sentTo;   // the control of the thread's window it was sent to, when that was
                                // not the control with the keys (a key put there on purpose)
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

} // namespace

bool detail::modifierOnly(int key)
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

namespace {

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

} // namespace

void detail::sendTypedKey(QWidget *to, int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    const QPointer<QWidget> target = to;
    g_delivering = true;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    if (target) {
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QCoreApplication::sendEvent(target, &release);
    }
    g_delivering = false;
}

namespace {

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
    Window *front = frontWindowOf(thread);
    QWidget *top = front ? front->widget() : nullptr;
    if (top && !top->isEnabled())
        return;   // its release posts again
    if (t.keys.empty() || !top) {
        forget(thread);
        return;
    }
    const HeldKey key = t.keys.front();
    t.keys.pop_front();
    detail::activateForKeys(top);
    QWidget *target = key.sentTo;
    if (!target || !top->isAncestorOf(target) || !target->isEnabled() || !target->isVisibleTo(top)) {
        target = QApplication::focusWidget();
        if (!target || (target != top && !top->isAncestorOf(target)))
            target = top->focusWidget() ? top->focusWidget() : top;
    }
    detail::sendTypedKey(target, key.key, key.modifiers, key.text);
    // The key may have ended the thread or started another hold; what is left goes on later.
    it = typeAhead().find(thread);
    if (it == typeAhead().end())
        return;
    if (it->second.keys.empty() && !it->second.holding)
        forget(thread);
    else
        postDelivery(thread);
}

// True while the keys typed now are for `thread`'s window, which is about to take them back.
bool waitsForItsWindow(int thread, TypeAhead &t)
{
    const Window *front = frontWindowOf(thread);
    if (!front || !front->widget())
        return false;   // its window went: nothing waits for the keys
    if (!t.keys.empty())
        return true;    // behind keys held earlier
    return t.holding && !front->widget()->isEnabled();
}

} // namespace

void detail::holdTypedKeys(int thread)
{
    typeAhead()[thread].holding = true;
    g_holder = thread;
}

void detail::dropTypedKeys(int thread)
{
    forget(thread);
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
    const int thread = g_holder;
    const auto it = typeAhead().find(thread);
    if (it == typeAhead().end())
        return false;
    if (!waitsForItsWindow(thread, it->second)) {
        forget(thread);
        return false;
    }
    const auto *ke = static_cast<QKeyEvent *>(event);
    if (detail::modifierOnly(ke->key()) || QApplication::activePopupWidget())
        return false;
    // A box that asks now (of this thread or another, or an entry's refusal) takes what is typed
    // into it; a box that went no longer does.
    auto *widget = static_cast<QWidget *>(watched);
    const QWidget *top = widget->window();
    if (qobject_cast<const QDialog *>(top) && top->isVisible())
        return false;
    if (type == QEvent::KeyPress) {
        const Window *front = frontWindowOf(thread);
        QWidget *sentTo = front && front->widget() && front->widget()->isAncestorOf(widget)
                && widget != widget->window()->focusWidget() ? widget : nullptr;
        it->second.keys.push_back({ke->key(), ke->modifiers(), ke->text(), sentTo});
    }
    event->accept();
    return true;
}

namespace {

// The message box asking over the window that `widget` stands in: the box of the window's thread
// while the window is disabled behind it, or, for a key that reached the frame outside its
// windows, the box of the frame's window in front.
QWidget *boxOver(QWidget *widget)
{
    Window::Private *p = detail::windowOf(widget);
    if (!p) {
        QMdiArea *area = detail::frameArea();
        if (!area || widget->window() != area->window() || !area->activeSubWindow())
            return nullptr;
        p = detail::windowOf(area->activeSubWindow()->widget());
    }
    if (!p || !p->widget || p->widget->isEnabled())
        return nullptr;
    return detail::threadDialog(p->thread);
}

} // namespace

// A key the window system gave to a window that cannot take it, where it would be lost, goes where
// the user sees the keys, if it is theirs: a box that asks takes its own Alt letters typed into
// the window it disabled, or into the frame around that window in front (the window manager has
// not given the box the keys yet); anything else typed there was typed for the window, and goes
// nowhere. The window in front takes the keys that reached a box that went.
bool detail::redirectsStrayKey(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || g_delivering || !watched->isWidgetType())
        return false;
    const auto *ke = static_cast<QKeyEvent *>(event);
    if (detail::modifierOnly(ke->key()) || QApplication::activePopupWidget())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    QWidget *top = widget->window();
    QWidget *to = nullptr;
    QWidget *typedFor = widget;   // the window the key was typed for
    if (qobject_cast<QDialog *>(top)) {
        QWidget *front = detail::frontWindow();
        if (top->isVisible() || !front || !front->isVisible())
            return false;   // a box that asks takes what is typed into it
        if (front->isEnabled())
            to = front->focusWidget() ? front->focusWidget() : front;
        typedFor = front;
    }
    if (QWidget *asking = to ? nullptr : boxOver(typedFor);
        asking && ke->modifiers() & Qt::AltModifier && detail::answersMessage(asking, ke, false))
        to = asking->focusWidget() ? asking->focusWidget() : asking;
    if (!to || to == widget)
        return false;
    event->accept();
    if (type == QEvent::KeyPress)
        detail::sendTypedKey(to, ke->key(), ke->modifiers(), ke->text());
    return true;
}

} // namespace rt
