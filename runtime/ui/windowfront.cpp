// Which of the windows is in front, and a window's widgets enabled, activated and given the first
// focus as windows open, ask and close (see windowprivate.h).
#include "runtime/ui/windowprivate.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace rt::detail {

namespace {

QPointer<QWidget> &frontWindowRef()
{
    static QPointer<QWidget> front;
    return front;
}

} // namespace

QWidget *frontWindow()
{
    return frontWindowRef();
}

void setFrontWindow(QWidget *subWindow)
{
    frontWindowRef() = subWindow;
}

void setWidgetTreeEnabled(Window::Private *w, bool enabled)
{
    if (w->frameChild)
        w->frameChild->setEnabled(enabled);
    else if (w->widget)
        w->widget->setEnabled(enabled);
}

bool isActiveWidgetTree(const Window::Private *w)
{
    if (w->frameChild) {
        QMdiArea *area = frameArea();
        return area && area->activeSubWindow() == w->frameChild && area->window()->isActiveWindow();
    }
    return w->widget && w->widget->isActiveWindow();
}

void activateWidgetTree(Window::Private *w)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->frameChild.data())) {
        setFrontWindow(sub);
        if (QMdiArea *area = frameArea())
            area->setActiveSubWindow(sub);
        if (w->widget && !w->widget->isAncestorOf(QApplication::focusWidget()))
            w->widget->setFocus(Qt::ActiveWindowFocusReason);
    } else if (w->widget) {
        w->widget->raise();
        w->widget->activateWindow();
    }
}

// A window opens with the focus on its first control a user can change or press, in Tab order:
// never on an entry that only shows a value. Its text is not selected, so a key typed at once
// does not replace what the field holds. A handler of the opening may still select another.
void focusFirstControl(Window::Private *w)
{
    QWidget *top = w->widget;
    if (!top)
        return;
    if (QWidget *focus = top->focusWidget(); focus && focus != top && (focus->focusPolicy() & Qt::TabFocus))
        return;
    for (QWidget *next = top->nextInFocusChain(); next && next != top; next = next->nextInFocusChain()) {
        if (!top->isAncestorOf(next))
            continue;
        if ((next->focusPolicy() & Qt::TabFocus) && next->isEnabled() && next->isVisibleTo(top)) {
            next->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

// The frame's window `opener` takes the front back from a window that held it and goes.
void handFrontBackTo(const QPointer<QWidget> &opener)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(opener.data());
    if (!sub || !sub->isVisible())
        return;
    setFrontWindow(sub);
    if (QMdiArea *area = frameArea(); area && sub->mdiArea() == area)
        area->setActiveSubWindow(sub);
}

} // namespace rt::detail
