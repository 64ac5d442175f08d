// The window's side of events and resizing: the widget that turns closing and activation into
// window events, the application-wide filter that turns alert keys, the history key, Enter for
// the default button and focus changes into events, entry commits, list scrolling, and the
// resizer that spreads absolutely placed controls over a grown window.
#include "runtime/ui/windowprivate.h"

#include <algorithm>
#include <memory>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QStyleOptionTitleBar>
#include <QTimer>
#include <QTreeWidget>

#include "runtime/ui/help.h"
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

// The control of the window that Alt with the key `ke` presses ("&Edit" for Alt+E): a button,
// check box or radio, a tab of a sheet, or a prompt (whose entry takes the focus). The window's
// own controls take their letters before the frame's menus.
bool pressMnemonic(Window::Private *p, const QKeyEvent *ke, bool press)
{
    if ((ke->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) != Qt::AltModifier || !p->widget
        || !p->widget->isEnabled() || ke->key() < Qt::Key_0 || ke->key() > Qt::Key_Z)
        return false;
    const QKeySequence wanted(QKeyCombination(Qt::AltModifier, Qt::Key(ke->key())));
    const auto claims = [&wanted](const QString &text) { return QKeySequence::mnemonic(text) == wanted; };
    const auto usable = [](QWidget *w) { return w && w->isVisible() && w->isEnabled(); };
    for (auto *button : p->widget->findChildren<QAbstractButton *>()) {
        if (usable(button) && claims(button->text())) {
            if (press) {
                // Pressed at once, as a click is: the focus leaving what the user was in is
                // handled first, and a question it asks is answered before the press, never
                // after it on a timer.
                button->setFocus(Qt::ShortcutFocusReason);
                button->click();
            }
            return true;
        }
    }
    for (auto *tabs : p->widget->findChildren<QTabBar *>()) {
        if (!usable(tabs))
            continue;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabEnabled(i) && claims(tabs->tabText(i))) {
                if (press)
                    tabs->setCurrentIndex(i);
                return true;
            }
    }
    for (auto *label : p->widget->findChildren<QLabel *>())
        if (usable(label) && usable(label->buddy()) && claims(label->text())) {
            if (press) {
                QWidget *buddy = label->buddy();
                buddy->setFocus(Qt::ShortcutFocusReason);
                // The entry's text is selected whole by its letter itself, not by the focus
                // coming to it: a letter read before the window heard it has the keys again (a
                // box or list just gone, a busy window manager) moves the focus without telling
                // the entry, and the digits typed next must replace the text, not add to it.
                auto *edit = qobject_cast<QLineEdit *>(buddy);
                if (auto *combo = qobject_cast<QComboBox *>(buddy); combo && combo->isEditable())
                    edit = combo->lineEdit();
                if (edit && edit->inputMask().isEmpty())
                    edit->selectAll();
            }
            return true;
        }
    return false;
}

// Alt with a key, or Alt alone: what opens the frame's menus or moves to their bar. While a
// dialog is the window with the focus, such a key that it does not use itself goes nowhere.
bool shutsFrameMenus(const Window::Private *p, const QKeyEvent *ke)
{
    return p->dialog && (ke->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::AltModifier;
}

// Whether the frame's menus stay shut now: the active window is a dialog, or a message box (or
// another dialog a thread waits on) is up, which a menu of the frame would stand beside.
bool frameMenusShut()
{
    const Window *w = Window::active();
    return (w && w->isOpen() && w->isDialog()) || detail::frontThreadDialog() != nullptr;
}

// The frame's menu bar while it holds the keyboard with none of its menus open: after Alt alone,
// or Esc out of one of its menus, until Esc, Alt alone or a click leaves it. The style draws no
// menu of it chosen then, and the active window still looks active.
QMenuBar *barHoldingKeys(QObject *watched)
{
    auto *bar = qobject_cast<QMenuBar *>(watched);
    QMdiArea *area = detail::frameArea();
    if (!bar || !area || bar->window() != area->window() || !bar->hasFocus() || QApplication::activePopupWidget())
        return nullptr;
    return bar;
}

// The window whose Alt-letters a key typed into `watched` may press: the window holding it, or
// the frame's active window while the frame itself (not its menus) has the focus, as after a
// message box over the frame closed, or while its menu bar holds the keyboard with no menu open.
Window::Private *windowForLetters(QObject *watched)
{
    if (Window::Private *p = detail::windowOf(watched))
        return p;
    QMdiArea *area = detail::frameArea();
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!area || !widget || widget->window() != area->window())
        return nullptr;
    for (QWidget *w = widget; w && !barHoldingKeys(w); w = w->parentWidget()) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w))
            return detail::windowOf(sub->widget());
        if (qobject_cast<QMenuBar *>(w) || qobject_cast<QToolBar *>(w))
            return nullptr;
    }
    return area->activeSubWindow() ? detail::windowOf(area->activeSubWindow()->widget()) : nullptr;
}

// The keyboard goes from the frame's menu bar back to the control of `p` that last had it.
void takeKeysBack(Window::Private *p)
{
    QWidget *last = p->widget->focusWidget();
    (last ? last : p->widget.data())->setFocus(Qt::OtherFocusReason);
}

// The frame's window drawn in front (the area's active window), when the keyboard focus sits in
// another of the frame's windows, `p`: as when the frame came back while the window in front was
// still disabled behind its message box, and Qt gave the keys to the first control it found in a
// window behind. Null when `p` is the one in front or is no window of the frame.
Window::Private *frontOtherThan(const Window::Private *p, const QObject *watched)
{
    QMdiArea *area = detail::frameArea();
    if (!p || !p->frameChild || !area || watched != QApplication::focusWidget())
        return nullptr;
    QMdiSubWindow *active = area->activeSubWindow();
    if (!active || active == p->frameChild)
        return nullptr;
    Window::Private *front = detail::windowOf(active->widget());
    return front && front->open && front->widget ? front : nullptr;
}

// A key meant for the window in front that reached `p` behind it: the keys go back to the window
// in front, which takes the key; nothing of the window behind acts on it.
bool redirectToFront(Window::Private *p, QObject *watched, QKeyEvent *ke)
{
    Window::Private *front = frontOtherThan(p, watched);
    if (!front)
        return false;
    takeKeysBack(front);
    QWidget *to = QApplication::focusWidget();
    if (to && (to == front->widget || front->widget->isAncestorOf(to))) {
        const std::unique_ptr<QEvent> copy(ke->clone());
        QCoreApplication::sendEvent(to, copy.get());
    }
    ke->accept();
    return true;
}

// Alt with a character that no control of the window answers, and that is no alert key of it:
// the frame's menus, whose letters come before the key press, did not take it either. It does
// nothing: an entry, a list or a drop list would take the character as typed.
bool strayAltCharacter(const QKeyEvent *ke)
{
    return (ke->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::AltModifier
        && ke->key() > Qt::Key_Space && ke->key() <= Qt::Key_ydiaeresis;
}

// While a list, a text or a button is given its Enter (and the windows it stands in after it),
// not zero: the key is theirs alone.
int g_enterTakenBelow = 0;

bool isEnter(const QKeyEvent *ke)
{
    return (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && ke->modifiers() == Qt::NoModifier;
}

bool handleKey(Window::Private *p, QObject *watched, QKeyEvent *ke)
{
    if (g_enterTakenBelow > 0 && isEnter(ke))
        return false;
    if (pressMnemonic(p, ke, true))
        return true;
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
    if (shutsFrameMenus(p, ke) || strayAltCharacter(ke))
        return true;
    if (ke->key() == Qt::Key_F1 && ke->modifiers() == Qt::NoModifier) {
        showHelp(helpTopic(*p->q));
        return true;
    }
    if (isEnter(ke)) {
        const ControlState *s = p->state(control);
        const ControlType t = s ? s->decl.type : ControlType::None;
        // A list, a text or a button takes Enter itself (a list's row is activated); the key
        // then goes on up to the window it stands in, where it is not the default button's too:
        // one Enter never does two things. It is delivered here, its way up included, while
        // `g_enterTakenBelow` says so.
        if (t == ControlType::List || t == ControlType::Text || t == ControlType::Button) {
            const std::unique_ptr<QEvent> copy(ke->clone());
            ++g_enterTakenBelow;
            QCoreApplication::sendEvent(watched, copy.get());
            --g_enterTakenBelow;
            ke->accept();
            return true;
        }
        int def = 0;
        for (std::size_t i = 0; i < p->controls.size() && !def; ++i)
            if (p->controls[i].decl.defaultButton && !p->controls[i].decl.disabled)
                def = int(i + 1);
        if (!def)
            return false;
        if (t == ControlType::Entry) {
            auto *edit = qobject_cast<QLineEdit *>(s->widget);
            const bool typed = edit && edit->isModified();
            if (typed && !p->commitEntry(control))
                return true;
            if (typed || s->enterAcceptsEntry)
                p->enqueue({Event::Accepted, control, 0, false});
            if (s->enterAcceptsEntry)
                return true;   // the entry's own key: the default button is not pressed
        }
        p->enqueue({Event::Accepted, def, 0, false});
        return true;
    }
    return false;
}

// The open window that `watched` belongs to, its sub-window in the frame included.
Window::Private *openWindowAt(QObject *watched)
{
    Window::Private *p = detail::windowOf(watched);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(watched); !p && sub)
        for (QWidget *child : sub->findChildren<QWidget *>())
            if (auto *ww = dynamic_cast<WindowWidget *>(child)) {
                p = ww->owner;
                break;
            }
    return p && p->open ? p : nullptr;
}

// The dialog comes to the front with the keys (the window manager is asked to give them).
void bringBack(QWidget *dialog)
{
    dialog->raise();
    dialog->activateWindow();
}

// The user clicked `watched`. The window clicked is the one the user chose: its thread's box comes
// back over it; with none, that window keeps the keys the window manager gave the frame for the
// click, whichever thread's box is up. The boxes of other threads are left standing for it.
void chooseClickedWindow(QObject *watched, const QMouseEvent *click)
{
    Window::Private *clicked = openWindowAt(watched);
    if (!clicked)
        return;
    detail::chooseThreadWindows(clicked->thread, click->timestamp());
    QMdiArea *area = detail::frameArea();
    if (auto *sub = qobject_cast<QMdiSubWindow *>(clicked->frameChild.data()); sub && area && sub->mdiArea() == area)
        detail::setFrontWindow(sub);
    if (QWidget *dialog = detail::threadDialog(clicked->thread))
        bringBack(dialog);
}

// The box that had the keys when the frame came to the front with no click of the user's (the
// window manager brought the frame, not the box over it, as some do when the user comes back by
// the keyboard): the keys typed into the frame are the box's, and it comes back to the front with
// them, until the user clicks or the box has the keys itself. A click on the frame comes after the
// frame has been told it is in front, so only what the user does next tells the two apart.
QPointer<QWidget> g_boxOnReturn;

bool takesKeyForBoxOnReturn(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    QWidget *box = g_boxOnReturn;
    if (!box || (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !watched->isWidgetType())
        return false;
    QMdiArea *area = detail::frameArea();
    if (!box->isVisible() || !area) {
        g_boxOnReturn = nullptr;
        return false;
    }
    const auto *ke = static_cast<QKeyEvent *>(event);
    if (static_cast<QWidget *>(watched)->window() != area->window() || detail::modifierOnly(ke->key())
        || QApplication::activePopupWidget())
        return false;
    event->accept();
    if (type == QEvent::KeyPress) {
        bringBack(box);
        detail::sendTypedKey(box->focusWidget() ? box->focusWidget() : box, ke->key(), ke->modifiers(), ke->text());
    }
    return true;
}

bool g_keyboardInput = false;

bool KeyRouter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // A click soon after the last one at the same spot comes as a double click only.
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) && watched->isWidgetType()) {
        g_keyboardInput = false;
        g_boxOnReturn = nullptr;
        chooseClickedWindow(watched, static_cast<QMouseEvent *>(event));
        if (!qobject_cast<QMenuBar *>(watched) || !frameMenusShut())
            return false;
        // The click is the box's, which comes back to the front with the keys.
        if (QWidget *dialog = detail::frontThreadDialog())
            bringBack(dialog);
        return true;
    }
    if (type == QEvent::KeyPress)
        g_keyboardInput = true;
    if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride) && event->spontaneous() && watched->isWidgetType())
        detail::activateForKeys(static_cast<QWidget *>(watched));
    if (detail::holdsTypedKey(watched, event) || (event->spontaneous() && takesKeyForBoxOnReturn(watched, event))
        || detail::redirectsStrayKey(watched, event))
        return true;
    if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress) && watched->isWidgetType()
        && detail::answersMessage(watched, static_cast<QKeyEvent *>(event), type == QEvent::KeyPress)) {
        event->accept();
        return true;
    }
    if (type == QEvent::WindowDeactivate && g_boxOnReturn && detail::frameArea()
        && watched == detail::frameArea()->window())
        g_boxOnReturn = nullptr;
    if (type == QEvent::WindowActivate && watched->isWidgetType()) {
        QMdiArea *area = detail::frameArea();
        if (area && watched == area->window()) {
            // The frame came to the front. The area reactivates the window of its own choice; the
            // front window takes its place once the area is done (a click makes the window it
            // chose the front window, whether it comes before that or after).
            QMetaObject::invokeMethod(
                area,
                [area] {
                    auto *sub = qobject_cast<QMdiSubWindow *>(detail::frontWindow());
                    if (sub && sub->mdiArea() == area && sub->isVisible() && area->activeSubWindow() != sub)
                        area->setActiveSubWindow(sub);
                },
                Qt::QueuedConnection);
            g_boxOnReturn = detail::unleftThreadDialog();
        } else if (auto *ww = dynamic_cast<WindowWidget *>(watched); ww && ww->owner && ww->owner->open
                   && !ww->owner->frameChild) {
            // A window of its own came to the front: the box its thread asks comes over it.
            if (QWidget *dialog = detail::threadDialog(ww->owner->thread))
                bringBack(dialog);
        }
        return false;
    }
    if (type == QEvent::ShortcutOverride && watched->isWidgetType()) {
        // Claiming the key here keeps it from the frame's menus: it then comes as a key press.
        // A dialog claims every Alt key, Alt alone included, so that no menu opens under it.
        const auto *ke = static_cast<QKeyEvent *>(event);
        Window::Private *p = windowForLetters(watched);
        // The letters of a window behind the one in front (where the keys strayed) never act: the
        // key comes as a key press, which goes to the window in front.
        if (Window::Private *front = frontOtherThan(p, watched);
            front && ((p->open && pressMnemonic(p, ke, false)) || pressMnemonic(front, ke, false))) {
            event->accept();
            return true;
        }
        if (p && p->open && (pressMnemonic(p, ke, false) || shutsFrameMenus(p, ke))) {
            event->accept();
            return true;
        }
        return false;
    }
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
    if (type == QEvent::KeyPress && !p) {
        // The frame has the focus: only the active window's letters are its. From the menu bar
        // holding the keyboard, the window takes it back for its letters and for Tab.
        Window::Private *active = windowForLetters(watched);
        const auto *ke = static_cast<QKeyEvent *>(event);
        // F1 in the frame: the help of its active window, or with none the frame's own page.
        if (QMdiArea *area = detail::frameArea(); ke->key() == Qt::Key_F1 && ke->modifiers() == Qt::NoModifier
            && area && static_cast<QWidget *>(watched)->window() == area->window() && !QApplication::activePopupWidget()) {
            showHelp(active && active->open ? helpTopic(*active->q) : QString());
            return true;
        }
        if (!active || !active->open)
            return false;
        const bool fromBar = barHoldingKeys(watched) != nullptr;
        if (fromBar && (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab)
            && !(ke->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) {
            takeKeysBack(active);
            return true;
        }
        if (fromBar && pressMnemonic(active, ke, false))
            takeKeysBack(active);
        return pressMnemonic(active, ke, true) || shutsFrameMenus(active, ke);
    }
    if (!p || !p->open)
        return false;
    if (type == QEvent::KeyPress)
        return redirectToFront(p, watched, static_cast<QKeyEvent *>(event)) || handleKey(p, watched, static_cast<QKeyEvent *>(event));
    const int control = controlOf(watched);
    if (!control || watched->property(detail::ControlProperty).toInt() != control)
        return false;
    if (auto *edit = qobject_cast<QLineEdit *>(watched)) {
        const Qt::FocusReason reason = type == QEvent::FocusOut ? static_cast<QFocusEvent *>(event)->reason()
                                                                 : Qt::OtherFocusReason;
        const bool away = type == QEvent::FocusOut && reason == Qt::ActiveWindowFocusReason;
        edit->setProperty(detail::AwayProperty, away);
        // The entry's end of editing is told once per edit: told while the keys were with another
        // window, it is not told again as the entry is left after the user came back, so the
        // entry is taken here (or OK would save the value it held before).
        if (type == QEvent::FocusOut && !away && reason != Qt::PopupFocusReason
            && edit->property(detail::ToldAwayProperty).toBool()) {
            edit->setProperty(detail::ToldAwayProperty, false);
            if (edit->isModified() && edit->isEnabled() && p->commitEntry(control))
                p->enqueue({Event::Accepted, control, 0, false});
        }
    }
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

bool detail::lastInputFromKeyboard() { return g_keyboardInput; }

void detail::activateForKeys(QWidget *to)
{
    QWidget *top = to ? to->window() : nullptr;
    if (QApplication::activeWindow() || !top || !top->isVisible() || QApplication::activePopupWidget())
        return;
    QApplication::setActiveWindow(top);
}

void detail::ensureKeyRouter()
{
    static QPointer<KeyRouter> router;
    if (!router && qApp) {
        router = new KeyRouter(qApp);
        qApp->installEventFilter(router);
        detail::watchKeysOfBoxes();
    }
}

WindowWidget::WindowWidget(Window::Private *o)
    : owner(o)
{
}

WindowWidget::~WindowWidget()
{
    release();
}

void WindowWidget::release()
{
    owner = nullptr;
    *m_takesEvents = false;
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

void WindowWidget::keyPressEvent(QKeyEvent *event)
{
    // Esc that no control took does what the window's Close or Cancel does: the procedure gets
    // CloseWindow as from the close box, marked with the key (a changed form asks first).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && owner && owner->open) {
        owner->enqueue({Event::CloseWindow, 0, Qt::Key_Escape, false});
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WindowWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && owner && owner->open && !owner->frameChild)
        owner->enqueue({isActiveWindow() ? Event::GainFocus : Event::LoseFocus, 0, 0, false});
    if (event->type() == QEvent::WindowTitleChange && owner)
        owner->fitCaption();
    QWidget::changeEvent(event);
}

void WindowWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (owner) {
        relayout(owner, this);
        owner->fitCaption();
    }
}

void Window::Private::fitCaption()
{
    auto *sub = qobject_cast<QMdiSubWindow *>(frameChild.data());
    if (!widget || !sub)
        return;
    // The title bar as the sub-window's style lays it out at the present width.
    QStyleOptionTitleBar bar;
    bar.initFrom(sub);
    bar.text = widget->windowTitle();
    bar.titleBarFlags = sub->windowFlags();
    bar.titleBarState = int(sub->windowState());
    bar.rect = QRect(0, 0, sub->width(), sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, sub));
    const QRect label = sub->style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, sub);
    // The style draws the title inside that label with margins of its own (Fusion keeps 14
    // pixels) and cuts what they leave no room for: a line's height and a character more keep it
    // whole.
    const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
    const int wanted = metrics.horizontalAdvance(bar.text) + metrics.height() + metrics.averageCharWidth();
    const int missing = wanted - label.width();
    if (missing <= 0 || sub->isMaximized() || fittingCaption)
        return;
    // Growing resizes the window, which asks again: it is answered by this pass.
    fittingCaption = true;
    const int width = widget->width() + missing;
    sub->resize(sub->width() + missing, sub->height());
    widget->setMinimumWidth(std::max(widget->minimumWidth(), width));
    fittingCaption = false;
}

bool Window::Private::commitEntry(int control)
{
    ControlState *s = state(control);
    auto *edit = s ? qobject_cast<QLineEdit *>(s->widget) : nullptr;
    if (!edit)
        return false;
    QString refusal;
    const auto parsed = picturetext::parse(s->decl.picture, edit->text(), &refusal);
    if (!parsed) {
        // Refused, never read as something else: the text stays for the user to mend, the entry
        // keeps the focus and the message says what the entry takes.
        QApplication::beep();
        s->refusal = refusal.isEmpty() ? edit->text() : refusal;
        edit->setModified(false);
        showRefusal(control);
        return false;
    }
    s->refusal.clear();
    s->value = *parsed;
    const QString text = picturetext::format(s->decl.picture, s->value);
    if (edit->maxLength() < text.size())
        edit->setMaxLength(int(text.size()));   // a figure wider than its picture shows whole
    edit->setText(text);
    edit->setModified(false);
    return true;
}

void Window::Private::showRefusal(int control)
{
    ControlState *s = state(control);
    auto *edit = s ? qobject_cast<QLineEdit *>(s->widget) : nullptr;
    if (!edit || !widget)
        return;
    QPointer<QLineEdit> entry = edit;
    QPointer<WindowWidget> owner = widget;
    const QString text = s->refusal;
    const QString title = caption;
    // After the key or focus change that committed the entry is done with.
    // Not while the window is disabled behind a box of its thread (the entry gave up the keys to
    // it): that box speaks first, and the refusal stands for the default button after it.
    QTimer::singleShot(0, edit, [entry, owner, text, title] {
        if (!entry || !owner || !entry->isEnabled() || owner->findChild<QMessageBox *>(QStringLiteral("orvaRefusal")))
            return;
        if (owner->owner)
            detail::dropTypedKeys(owner->owner->thread);
        auto *box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, owner);
        box->setObjectName(QStringLiteral("orvaRefusal"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        QObject::connect(box, &QDialog::finished, entry, [entry] {
            entry->setFocus(Qt::OtherFocusReason);
            entry->selectAll();
        });
        box->open();
    });
}

bool Window::Private::refusedEntry() const
{
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (!controls[i].refusal.isEmpty() && controls[i].widget && controls[i].widget->isVisible())
            return true;
    return false;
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
