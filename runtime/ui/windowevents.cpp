// The window's side of events and resizing: the widget that turns closing and activation into
// window events, the application-wide filter that turns alert keys, the history key, Enter for
// the default button and focus changes into events, entry commits, list scrolling, and the
// resizer that spreads absolutely placed controls over a grown window.
#include "runtime/ui/windowprivate.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>

#include "runtime/ui/picturetext.h"

namespace rt {

namespace {

int controlOf(QObject *o)
{
    for (; o; o = o->parent()) {
        const QVariant v = o->property(detail::ControlProperty);
        if (v.isValid())
            return v.toInt();
        if (dynamic_cast<WindowWidget *>(o))
            return 0;
    }
    return 0;
}

// Places the absolutely positioned children of `host` for its current size. Controls that hold
// content stretch with the host; the others keep their size and keep their centre in proportion.
void relayout(Window::Private *p, QWidget *host)
{
    const QSize design = host->property(detail::DesignProperty).toSize();
    if (design.isEmpty())
        return;
    const double sx = std::max(1.0, double(host->width()) / design.width());
    const double sy = std::max(1.0, double(host->height()) / design.height());
    for (auto &c : p->controls) {
        if (!c.widget || c.designPixels.isEmpty() || c.widget->parentWidget() != host)
            continue;
        const QRect r = c.designPixels;
        if (detail::stretches(c.decl.type)) {
            c.widget->setGeometry(qRound(r.x() * sx), qRound(r.y() * sy), qRound(r.width() * sx),
                                  qRound(r.height() * sy));
        } else {
            const QPointF centre(r.center().x() * sx, r.center().y() * sy);
            c.widget->setGeometry(qRound(centre.x() - r.width() / 2.0), qRound(centre.y() - r.height() / 2.0),
                                  r.width(), r.height());
        }
    }
}

// Routes key presses, focus changes and host resizes of every window to its Window.
class KeyRouter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

bool handleKey(Window::Private *p, QObject *watched, QKeyEvent *ke)
{
    const int combined = ke->key() | int(ke->modifiers() & ~Qt::KeypadModifier);
    const int control = controlOf(watched);
    if (std::find(p->alertKeys.begin(), p->alertKeys.end(), combined) != p->alertKeys.end()) {
        p->enqueue({Event::AlertKey, control, combined, false});
        return true;
    }
    if (p->historyKey && combined == p->historyKey
        && std::count(p->historyFields.begin(), p->historyFields.end(), control)) {
        p->enqueue({Event::AlertKey, control, combined, false});
        return true;
    }
    if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && ke->modifiers() == Qt::NoModifier) {
        const ControlState *s = p->state(control);
        const ControlType t = s ? s->decl.type : ControlType::None;
        if (t == ControlType::List || t == ControlType::Text || t == ControlType::Button)
            return false;
        int def = 0;
        for (std::size_t i = 0; i < p->controls.size() && !def; ++i)
            if (p->controls[i].decl.defaultButton && !p->controls[i].decl.disabled)
                def = int(i + 1);
        if (!def)
            return false;
        if (t == ControlType::Entry) {
            auto *edit = qobject_cast<QLineEdit *>(s->widget);
            if (edit && edit->isModified()) {
                if (!p->commitEntry(control))
                    return true;
                p->enqueue({Event::Accepted, control, 0, false});
            }
        }
        p->enqueue({Event::Accepted, def, 0, false});
        return true;
    }
    return false;
}

bool KeyRouter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::FocusIn && type != QEvent::FocusOut && type != QEvent::Resize)
        return false;
    if (!watched->isWidgetType())
        return false;
    if (type == QEvent::Resize) {
        if (watched->property(detail::DesignProperty).isValid() && !dynamic_cast<WindowWidget *>(watched))
            if (Window::Private *p = detail::windowOf(watched))
                relayout(p, static_cast<QWidget *>(watched));
        return false;
    }
    Window::Private *p = detail::windowOf(watched);
    if (!p || !p->open)
        return false;
    if (type == QEvent::KeyPress)
        return handleKey(p, watched, static_cast<QKeyEvent *>(event));
    const int control = controlOf(watched);
    if (!control || watched->property(detail::ControlProperty).toInt() != control)
        return false;
    if (type == QEvent::FocusIn) {
        p->enqueue({Event::Selected, control, 0, false});
        if (const ControlState *s = p->state(control))
            detail::showStatusMessage(s->decl.message, p);
    } else if (watched->property(detail::DirtyProperty).toBool()) {
        watched->setProperty(detail::DirtyProperty, false);
        p->enqueue({Event::Accepted, control, 0, false});
    }
    return false;
}

} // namespace

bool detail::stretches(ControlType t)
{
    return t == ControlType::List || t == ControlType::Text || t == ControlType::Sheet
        || t == ControlType::Group || t == ControlType::Option || t == ControlType::Image;
}

void detail::ensureKeyRouter()
{
    static QPointer<KeyRouter> router;
    if (!router && qApp) {
        router = new KeyRouter(qApp);
        qApp->installEventFilter(router);
    }
}

WindowWidget::WindowWidget(Window::Private *o)
    : owner(o)
{
}

void WindowWidget::closeEvent(QCloseEvent *event)
{
    // The procedure decides: CloseWindow reaches its handler, and the default action closes.
    if (owner && owner->open) {
        owner->enqueue({Event::CloseWindow, 0, 0, false});
        event->ignore();
        return;
    }
    event->accept();
}

void WindowWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && owner && owner->open && !owner->frameChild)
        owner->enqueue({isActiveWindow() ? Event::GainFocus : Event::LoseFocus, 0, 0, false});
    QWidget::changeEvent(event);
}

void WindowWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (owner)
        relayout(owner, this);
}

bool Window::Private::commitEntry(int control)
{
    ControlState *s = state(control);
    auto *edit = s ? qobject_cast<QLineEdit *>(s->widget) : nullptr;
    if (!edit)
        return false;
    const auto parsed = picturetext::parse(s->decl.picture, edit->text());
    if (!parsed) {
        QApplication::beep();
        edit->setText(picturetext::format(s->decl.picture, s->value));
        edit->setModified(false);
        return false;
    }
    s->value = *parsed;
    edit->setText(picturetext::format(s->decl.picture, s->value));
    edit->setModified(false);
    return true;
}

void Window::Private::scrollList(int control, Event event)
{
    ControlState *s = state(control);
    if (!s || s->decl.type != ControlType::List || s->rows.empty())
        return;
    const int count = int(s->rows.size());
    int page = 10;
    if (auto *tree = qobject_cast<QTreeWidget *>(s->widget)) {
        const int rowHeight = std::max(1, tree->sizeHintForRow(0));
        page = std::max(1, tree->viewport()->height() / rowHeight - 1);
    }
    int row = s->value.toInt();
    switch (event) {
    case Event::ScrollUp: row -= 1; break;
    case Event::ScrollDown: row += 1; break;
    case Event::PageUp: row -= page; break;
    case Event::PageDown: row += page; break;
    case Event::ScrollTop: row = 1; break;
    case Event::ScrollBottom: row = count; break;
    default: return;
    }
    row = std::clamp(row, 1, count);
    if (row == s->value.toInt())
        return;
    s->value = row;
    showValue(control);
    enqueue({Event::NewSelection, control, 0, false});
}

} // namespace rt
