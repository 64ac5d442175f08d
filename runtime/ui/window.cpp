// Window declaration and the event loop (init / ask / kill); the numbered properties are in
// windowproperties.cpp, widgets and layout in windowbuild.cpp, widget events in windowevents.cpp,
// which window is in front in windowfront.cpp. Events from widgets are queued on the window and
// its procedure thread is woken; ask() takes them one by one, filters, handles, then runs the after-event
// hooks. A window belongs to the thread that declared it; it must not outlive that thread.
#include "runtime/ui/window.h"

#include "runtime/ui/help.h"

#include <algorithm>
#include <optional>

#include <QApplication>
#include <QWindow>
#include <QDialog>
#include <QMdiArea>
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStyle>
#include <QTimer>

#include "runtime/core/threadcontext.h"
#include "runtime/ui/picturetext.h"
#include "runtime/ui/procedurethreads.h"
#include "runtime/ui/windowprivate.h"

namespace rt {

namespace {

struct GlobalHooks
{
    std::vector<Window::Hook> afterOpen;
    std::vector<Window::Hook> afterEvent;
    std::vector<Window::EventFilter> filters;
};

GlobalHooks &globalHooks()
{
    static GlobalHooks g;
    return g;
}

// Every open window of the process, oldest first (all procedure threads run on the GUI thread).
std::vector<Window *> &openList()
{
    static std::vector<Window *> windows;
    return windows;
}

// The windows open on one procedure thread, oldest first, and how many message boxes or
// dialogs currently stand in front of them.
struct ThreadWindows : ThreadData
{
    std::vector<Window::Private *> open;
    int disabledDepth = 0;
    // The innermost window was the frame's active one when the first dialog came in front of it.
    bool activeBeforeDialog = false;
    QPointer<QWidget> focusBeforeDialog;   // the control of the innermost window that had the keys
    // When that control is an entry: its text then, its cursor and its selection (start -1: none).
    QString typedBeforeDialog;
    int cursorBeforeDialog = 0;
    int selectedFromBeforeDialog = -1;
    int selectedLengthBeforeDialog = 0;
};

const char threadWindowsKey = 0;

ThreadWindows &threadWindows()
{
    return ThreadContext::current().dataOf<ThreadWindows>(&threadWindowsKey);
}

// Last completed values of history fields, per procedure and structure, on one thread.
struct ThreadHistory : ThreadData
{
    std::map<QString, std::map<int, QVariant>> values;
};

const char threadHistoryKey = 0;

ThreadHistory &threadHistory()
{
    return ThreadContext::current().dataOf<ThreadHistory>(&threadHistoryKey);
}

// The value a history field had when its structure last completed on this thread.
QVariant historyValue(const QString &structure, int field)
{
    const auto &values = threadHistory().values;
    const auto it = values.find(structure);
    if (it == values.end())
        return {};
    const auto f = it->second.find(field);
    return f == it->second.end() ? QVariant() : f->second;
}

bool usesPicture(ControlType t)
{
    return t == ControlType::Entry || t == ControlType::Combo || t == ControlType::DropList
        || t == ControlType::DropCombo;
}

} // namespace

namespace detail {

// Runs the work the calling thread's asking windows were given by postMeanwhile(), each one's
// taken before it runs, as the work may post more or a window may close meanwhile.
void runMeanwhile()
{
    const std::vector<Window::Private *> windows = threadWindows().open;
    for (Window::Private *p : windows) {
        const auto &open = threadWindows().open;
        if (std::find(open.begin(), open.end(), p) == open.end() || p->meanwhile.empty())
            continue;
        std::vector<Window::Handler> work;
        work.swap(p->meanwhile);
        for (const Window::Handler &w : work)
            w();
    }
}

void postMeanwhile(Window::Private *p, std::function<void()> work)
{
    if (!p || !p->open)
        return;
    p->meanwhile.push_back(std::move(work));
    ProcedureThreads::wake(p->thread);
}

void setThreadWindowsEnabled(bool enabled)
{
    auto &tw = threadWindows();
    QMdiArea *area = detail::frameArea();
    if (!enabled && tw.disabledDepth == 0 && !tw.open.empty()) {
        QWidget *child = tw.open.back()->frameChild.data();
        tw.activeBeforeDialog = area && child && area->activeSubWindow() == child;
        // Disabled, the control gives up the keys: Qt would hand them to the first control it
        // finds anywhere in the frame as the frame comes back, in a window behind.
        QWidget *top = tw.open.back()->widget.data();
        tw.focusBeforeDialog = top ? top->focusWidget() : nullptr;
        if (auto *edit = qobject_cast<QLineEdit *>(tw.focusBeforeDialog.data())) {
            tw.typedBeforeDialog = edit->text();
            tw.cursorBeforeDialog = edit->cursorPosition();
            tw.selectedFromBeforeDialog = edit->selectionStart();
            tw.selectedLengthBeforeDialog = edit->selectionLength();
        }
    }
    tw.disabledDepth += enabled ? -1 : 1;
    Q_ASSERT(tw.disabledDepth >= 0);
    // Only the innermost window can be enabled; the ones below it stay disabled while a
    // nested window of the same thread is open.
    if (!tw.open.empty())
        detail::setWidgetTreeEnabled(tw.open.back(), tw.disabledDepth == 0);
    // While the window was disabled behind the dialog, the frame may have made another thread's
    // window the active one; the keys the user types next belong to the window that asked.
    if (enabled && tw.disabledDepth == 0 && tw.activeBeforeDialog && !tw.open.empty()) {
        tw.activeBeforeDialog = false;
        Window::Private *back = tw.open.back();
        detail::activateWidgetTree(back);
        // The keys go back to the control that had them, or to the window's first control when
        // that one went meanwhile: never to a window behind, nor to the bare window.
        QWidget *had = tw.focusBeforeDialog;
        if (had && back->widget && back->widget->isAncestorOf(had) && had->isEnabled() && had->isVisibleTo(back->widget)) {
            had->setFocus(Qt::OtherFocusReason);
            // An entry the user returns to is as it was left (the keys typed next go where they
            // would have gone), unless the window showed something else in it meanwhile.
            auto *edit = qobject_cast<QLineEdit *>(had);
            if (edit && edit->text() == tw.typedBeforeDialog) {
                if (tw.selectedFromBeforeDialog < 0)
                    edit->setCursorPosition(tw.cursorBeforeDialog);
                else if (tw.cursorBeforeDialog == tw.selectedFromBeforeDialog)
                    edit->setSelection(tw.selectedFromBeforeDialog + tw.selectedLengthBeforeDialog,
                                       -tw.selectedLengthBeforeDialog);
                else
                    edit->setSelection(tw.selectedFromBeforeDialog, tw.selectedLengthBeforeDialog);
            }
        } else {
            detail::focusFirstControl(back);
        }
    }
    if (enabled && tw.disabledDepth == 0)
        detail::releaseTypedKeys(ProcedureThreads::currentThread());
}

Window::Private *windowOf(QObject *o)
{
    for (; o; o = o->parent()) {
        if (auto *ww = dynamic_cast<WindowWidget *>(o))
            return ww->owner;
        // A box or dialog a window opened over itself (an entry's refusal) is none of its
        // controls: its keys are its own, never the window's letters or default button.
        if (qobject_cast<QDialog *>(o))
            return nullptr;
    }
    return nullptr;
}

} // namespace detail

void Window::Private::enqueue(const WindowEvent &event)
{
    if (!open)
        return;
    queue.push_back(event);
    ProcedureThreads::wake(thread);
}

Window::Window(const QString &structureName, const QString &caption, QSize designSize)
    : d(std::make_unique<Private>())
{
    d->q = this;
    d->structureName = structureName;
    d->caption = caption;
    d->designedCaption = caption;
    d->designSize = designSize;
    d->thread = ThreadContext::current().threadNumber();
}

Window::~Window()
{
    kill();
}

int Window::add(const ControlDecl &decl)
{
    Q_ASSERT(!d->open);   // a structure is complete before it opens
    ControlState s;
    s.decl = decl;
    const int number = int(d->controls.size()) + 1;
    const ControlState *parent = d->state(decl.parent);
    const ControlType parentType = parent ? parent->decl.type : ControlType::None;
    if (decl.type == ControlType::None || decl.type == ControlType::Window || decl.type == ControlType::Menu
        || decl.type == ControlType::Item)
        s.fault = QStringLiteral("this control type cannot be placed on a window");
    else if (decl.parent != 0 && !parent)
        s.fault = QStringLiteral("its parent %1 is not declared before it").arg(decl.parent);
    else if (decl.type == ControlType::Tab && parentType != ControlType::Sheet)
        s.fault = QStringLiteral("a tab must be declared on a sheet");
    else if (decl.type != ControlType::Tab && parent && parentType != ControlType::Tab
             && parentType != ControlType::Group && parentType != ControlType::Option)
        s.fault = QStringLiteral("its parent %1 is not a tab, group or option").arg(decl.parent);
    else if ((decl.type == ControlType::Radio) != (parentType == ControlType::Option))
        s.fault = QStringLiteral("radios, and only radios, belong in an option");
    else if (usesPicture(decl.type) && !picturetext::isValid(decl.picture))
        s.fault = QStringLiteral("\"%1\" is not a valid picture").arg(decl.picture);
    else if (!decl.useName.isEmpty() && this->number(decl.useName) != 0)
        s.fault = QStringLiteral("the use name %1 is declared twice").arg(decl.useName);
    if (s.fault.isEmpty() && isListType(decl.type) && !decl.format.isEmpty()) {
        QString why;
        s.list = ListFormat::parse(decl.format, &why);
        if (!s.list)
            s.fault = why;
    }
    if (s.fault.isEmpty() && decl.type == ControlType::List && !s.list)
        s.fault = QStringLiteral("a list needs a column format");
    if (decl.type == ControlType::DropList || decl.type == ControlType::Combo || decl.type == ControlType::DropCombo)
        if (!s.list)
            s.choices = decl.text.isEmpty() ? QStringList() : decl.text.split(QLatin1Char('|'));
    if (decl.type == ControlType::Check)
        s.value = false;
    else if (decl.type == ControlType::Sheet)
        s.value = 1;
    if (!s.fault.isEmpty())
        qWarning("window %s: control %d (%s): %s", qPrintable(d->structureName), number,
                 qPrintable(decl.useName), qPrintable(s.fault));
    d->controls.push_back(std::move(s));
    return number;
}

bool Window::declarationsValid(QString *error) const
{
    for (std::size_t i = 0; i < d->controls.size(); ++i) {
        const auto &c = d->controls[i];
        if (!c.fault.isEmpty()) {
            if (error)
                *error = QStringLiteral("Window %1, control %2 (%3): %4")
                             .arg(d->structureName)
                             .arg(i + 1)
                             .arg(c.decl.useName, c.fault);
            return false;
        }
    }
    return true;
}

namespace {
// The frame's area places a window it has no free room for against its right edge, and a stored
// place may come from a larger frame: either can leave the window's left part, with its prompts,
// where nobody can reach it. The top-left goes back inside the area (all of the window when it
// fits); the area's scroll bars reach the rest.
void keepInReach(QMdiSubWindow *sub)
{
    QMdiArea *area = sub ? sub->mdiArea() : nullptr;
    if (!area || (sub->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
        return;
    const QSize room = area->viewport()->size();
    // Wider or taller than the frame's area (a list of many columns in a small frame), it opens
    // as large as the area, down to the least it can show; its lists scroll.
    if (const QSize fits = sub->size().boundedTo(room).expandedTo(sub->minimumSizeHint()); fits != sub->size())
        sub->resize(fits);
    const QPoint at(std::max(0, std::min(sub->x(), room.width() - sub->width())),
                    std::max(0, std::min(sub->y(), room.height() - sub->height())));
    if (at != sub->pos())
        sub->move(at);
}

// A window opened from another of its thread's windows in the frame (a form from its list, a
// look-up list from its form) opens beside that window where the area has room for it, else over
// it, a title bar's height down and right of its corner: never in a far corner of the frame. A
// place the user gave the window before comes back over this one.
void placeByOpener(QMdiSubWindow *sub, const QWidget *opener, int thread)
{
    const auto *over = qobject_cast<const QMdiSubWindow *>(opener);
    QMdiArea *area = sub ? sub->mdiArea() : nullptr;
    const Window::Private *owner = over ? detail::windowOf(over->widget()) : nullptr;
    if (!area || !over || over == sub || over->mdiArea() != area || !over->isVisible() || !owner
        || owner->thread != thread || (over->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
        return;
    const QRect room(QPoint(0, 0), area->viewport()->size());
    const QRect by = over->geometry();
    for (const QPoint at : {QPoint(by.right() + 1, by.top()), QPoint(by.left() - sub->width(), by.top())})
        if (room.contains(QRect(at, sub->size()))) {
            sub->move(at);
            return;
        }
    const int step = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub);
    sub->move(by.topLeft() + QPoint(step, step));
}
} // namespace

bool Window::init()
{
    if (d->open)
        return true;
    QString why;
    if (!declarationsValid(&why)) {
        ThreadContext::current().setError(-1, why);
        qCritical("%s", qPrintable(why));
        return false;
    }
    if (ProcedureThreads::endRequested()) {
        ThreadContext::current().setError(-1, QStringLiteral("The window %1 cannot open while its thread is ending.").arg(d->caption));
        return false;
    }
    d->thread = ThreadContext::current().threadNumber();
    d->open = true;
    d->closing = false;
    d->closeDownQueued = false;
    d->lettered = false;
    d->givenLetters.clear();
    d->build();
    for (ControlState &c : d->controls) {
        c.designed = c.decl;
        c.designedHeaders = c.list ? c.list->headers() : QStringList();
    }
    openList().push_back(this);
    d->opener = d->frameChild ? detail::frontWindow() : nullptr;
    if (d->frameChild) {
        placeByOpener(qobject_cast<QMdiSubWindow *>(d->frameChild.data()), d->opener, d->thread);
        detail::setFrontWindow(d->frameChild);
        d->frameChild->show();
    }
    d->widget->show();
    for (const auto &hook : globalHooks().afterOpen)
        hook(*this);
    for (const auto &hook : d->afterOpen)
        hook(*this);
    d->letterEveryButton();
    d->lettered = true;
    // The hooks may have given prompts and buttons longer texts (a translation): the window
    // grows by what the most cut of them lacks.
    if (QWidget *outer = d->frameChild ? d->frameChild.data() : d->widget.data();
        outer && !(outer->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
        int lacking = 0;
        for (const ControlState &c : d->controls)
            if (c.widget && c.designPixels.isEmpty() && c.widget->isVisible()
                && (qobject_cast<const QLabel *>(c.widget) || qobject_cast<const QAbstractButton *>(c.widget)))
                lacking = std::max(lacking, c.widget->sizeHint().width() - c.widget->width());
        if (lacking > 0)
            outer->resize(outer->width() + lacking, outer->height());
    }
    keepInReach(qobject_cast<QMdiSubWindow *>(d->frameChild.data()));
    return true;
}

int Window::ask()
{
    if (!d->open && !init())
        return response::Cancelled;
    Q_ASSERT(!d->asking);
    // Keeps the thread's window stack right however ask() ends, also when the thread is
    // unwound while it waits here.
    struct AskScope
    {
        Window::Private *p;
        explicit AskScope(Window::Private *w) : p(w)
        {
            auto &tw = threadWindows();
            if (!tw.open.empty()) {
                detail::setWidgetTreeEnabled(tw.open.back(), false);
                tw.open.back()->covered = true;
            }
            tw.open.push_back(p);
            p->asking = true;
        }
        ~AskScope()
        {
            p->asking = false;
            auto &tw = threadWindows();
            tw.open.erase(std::remove(tw.open.begin(), tw.open.end(), p), tw.open.end());
            if (!tw.open.empty()) {
                tw.open.back()->covered = false;
                if (tw.disabledDepth == 0)
                    detail::setWidgetTreeEnabled(tw.open.back(), true);
            }
        }
    };
    std::optional<AskScope> scope(std::in_place, d.get());
    d->queue.push_front({Event::OpenWindow, 0, 0, false});
    if (d->frameChild)
        detail::activateWidgetTree(d.get());
    d->widget->raise();
    d->widget->activateWindow();
    detail::focusFirstControl(d.get());

    QPointer<WindowWidget> guard = d->widget;
    while (!d->closing) {
        if ((ProcedureThreads::endRequested() || !guard) && !d->closeDownQueued) {
            // The program or thread is ending, or the widget went with the frame: CloseDown
            // goes first, and the window closes whatever its handler does.
            d->closeDownQueued = true;
            d->queue.push_front({Event::CloseDown, 0, 0, false});
        }
        detail::runMeanwhile();
        if (d->queue.empty()) {
            if (d->closeDownQueued)
                break;
            ProcedureThreads::wait();
            continue;
        }
        WindowEvent next = d->queue.front();
        d->queue.pop_front();
        dispatch(next);
    }
    const int result = d->response ? d->response : response::Cancelled;
    // The window the user was in closes: the window it was opened over takes the keyboard again,
    // so its Alt-keys are its own and not the frame's menus.
    // The frame may not be active at this moment (a message box has only just gone): the window
    // still hands the front on when it held it. A window opened by another thread's window (a
    // preview, a browse started from a menu) hands it back to that window.
    const bool wasActive = detail::isActiveWidgetTree(d.get()) || (d->frameChild && detail::frontWindow() == d->frameChild);
    const QPointer<QWidget> opener = d->opener;
    // A window of its own on the screen (not one of the frame's) that had the keys hands them on
    // as it goes, as a box does: the window manager may take its time to give them to another
    // window, and what the user types meanwhile is for the window the user goes back to.
    const QWindow *shown = d->frameChild || !d->widget ? nullptr : d->widget->windowHandle();
    const WId shownAs = shown && shown->handle() ? shown->winId() : 0;
    const bool hadKeys = detail::hadXKeys(shownAs);
    kill();
    scope.reset();
    const auto &tw = threadWindows();
    if (wasActive) {
        if (!tw.open.empty()) {
            if (tw.disabledDepth == 0)
                detail::activateWidgetTree(tw.open.back());
        } else {
            detail::handFrontBackTo(opener);
        }
    }
    if (hadKeys && !detail::frontThreadDialog()) {
        QWidget *next = !tw.open.empty() ? tw.open.back()->widget.data() : opener.data();
        if (QWindow *to = next && next->isVisible() ? next->window()->windowHandle() : nullptr) {
            detail::keysOfBoxGoTo(shownAs, to);
            detail::giveXKeysTo(to);
        }
    }
    return result;
}

void Window::dispatch(const WindowEvent &event)
{
    d->current = event;
    bool keep = true;
    // The default button (OK) does not act on an entry's refused text: the entry keeps the focus.
    if (event.event == Event::Accepted && d->refusedEntry())
        if (const auto *s = d->state(event.control); s && s->decl.type == ControlType::Button && s->decl.defaultButton) {
            for (int c = 1; c <= int(d->controls.size()); ++c)
                if (!d->controls[std::size_t(c - 1)].refusal.isEmpty()) {
                    d->showRefusal(c);
                    break;
                }
            keep = false;
        }
    for (const auto &f : globalHooks().filters)
        keep = keep && f(*this, d->current);
    for (const auto &f : d->filters)
        keep = keep && f(*this, d->current);
    if (keep) {
        if (takeEvent(d->current)) {
            switch (d->current.event) {
            case Event::CloseWindow:
            case Event::CloseDown:
                close(d->response ? d->response : response::Cancelled);
                break;
            case Event::ScrollUp: case Event::ScrollDown: case Event::PageUp:
            case Event::PageDown: case Event::ScrollTop: case Event::ScrollBottom:
                d->scrollList(d->current.control, d->current.event);
                break;
            case Event::Accepted:
                // A Help button opens the window's help unless its procedure closed the window.
                if (const auto *s = d->state(d->current.control);
                    s && s->decl.type == ControlType::Button && !d->closing
                    && s->decl.useName.compare(QLatin1String("?Help"), Qt::CaseInsensitive) == 0)
                    showHelp(rt::helpTopic(*this));
                break;
            case Event::AlertKey:
                if (d->current.key == d->historyKey
                    && std::count(d->historyFields.begin(), d->historyFields.end(), d->current.control)) {
                    const QVariant v = historyValue(d->procedureName + QLatin1Char('/') + d->structureName, d->current.control);
                    if (v.isValid())
                        setValue(d->current.control, v);
                }
                break;
            default:
                break;
            }
        } else if (d->current.event == Event::CloseDown) {
            close(d->response ? d->response : response::Cancelled);
        }
    }
    for (const auto &hook : d->afterEvent)
        hook(*this);
    for (const auto &hook : globalHooks().afterEvent)
        hook(*this);
}

bool Window::handlePending()
{
    while (d->open && !d->closing && !d->queue.empty()) {
        WindowEvent next = d->queue.front();
        d->queue.pop_front();
        dispatch(next);
    }
    if (ProcedureThreads::endRequested() && !d->closing)
        close(d->response ? d->response : response::Cancelled);
    return d->open && !d->closing;
}

void Window::kill()
{
    if (!d->open)
        return;
    d->open = false;
    std::erase(openList(), this);
    d->queue.clear();
    detail::clearStatusMessage(d.get());
    if (d->timer) {
        d->timer->stop();
        d->timer = nullptr;
    }
    // The widget never handles its own events beyond queueing them, so it is not inside one
    // of them here and can go at once.
    QWidget *top = d->frameChild ? d->frameChild.data() : static_cast<QWidget *>(d->widget.data());
    // A window that goes without having been asked (a progress window shown while its opener
    // works) hands the front back to the window it was opened over; ask() hands it on itself.
    const bool handsFrontBack = !d->asking && d->frameChild && detail::frontWindow() == d->frameChild;
    if (d->widget)
        d->widget->release();
    for (auto &c : d->controls) {
        c.widget = nullptr;
        c.page = nullptr;
    }
    delete top;
    if (handsFrontBack)
        detail::handFrontBackTo(d->opener);
}

void Window::post(Event event, int control)
{
    post(WindowEvent{event, control, 0, false});
}

void Window::post(const WindowEvent &event)
{
    d->enqueue(event);
}

void Window::dropPendingPresses(const QWidget *control)
{
    const auto pressed = [this, control](const WindowEvent &e) {
        return e.event == Event::Accepted && control && controlWidget(e.control) == control;
    };
    std::erase_if(d->queue, pressed);
}

void Window::close(int response)
{
    d->response = response;
    d->closing = true;
    ProcedureThreads::wake(d->thread);
}

void Window::setResponse(int response) { d->response = response; }
int Window::response() const { return d->response; }
bool Window::isOpen() const { return d->open; }
const WindowEvent &Window::currentEvent() const { return d->current; }

void Window::alertKey(int key)
{
    if (std::find(d->alertKeys.begin(), d->alertKeys.end(), key) == d->alertKeys.end())
        d->alertKeys.push_back(key);
}

void Window::setTimer(int ms)
{
    d->timerMs = ms;
    if (!d->widget)
        return;
    if (!d->timer) {
        d->timer = new QTimer(d->widget);
        QObject::connect(d->timer, &QTimer::timeout, d->widget, [p = d.get()] { p->enqueue({Event::Timer, 0, 0, false}); });
    }
    if (ms > 0)
        d->timer->start(ms);
    else
        d->timer->stop();
}

void Window::select(int control)
{
    const auto *s = d->state(control);
    if (!s || !s->widget)
        return;
    s->widget->setFocus(Qt::OtherFocusReason);
    // An entry selected by the program shows its text selected, as one reached with Tab does:
    // what the user types next replaces it instead of being added to it.
    if (auto *edit = qobject_cast<QLineEdit *>(s->widget))
        edit->selectAll();
    else if (auto *combo = qobject_cast<QComboBox *>(s->widget); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
}

void Window::on(Event event, int control, Handler handler)
{
    d->handlers.push_back({event, control, std::move(handler)});
}

void Window::addEventFilter(EventFilter filter) { d->filters.push_back(std::move(filter)); }
void Window::addAfterEventHook(Hook hook) { d->afterEvent.push_back(std::move(hook)); }
void Window::addAfterOpenHook(Hook hook) { d->afterOpen.push_back(std::move(hook)); }
QString Window::designedText(int control) const
{
    if (control == 0)
        return d->designedCaption;
    const auto *s = d->state(control);
    return s ? s->designed.text : QString();
}

QString Window::designedTip(int control) const
{
    const auto *s = d->state(control);
    return s ? s->designed.tip : QString();
}

QString Window::designedMessage(int control) const
{
    const auto *s = d->state(control);
    return s ? s->designed.message : QString();
}

QStringList Window::designedHeaders(int control) const
{
    const auto *s = d->state(control);
    return s ? s->designedHeaders : QStringList();
}

std::vector<Window *> Window::openWindows() { return openList(); }

void Window::addGlobalAfterOpenHook(Hook hook) { globalHooks().afterOpen.push_back(std::move(hook)); }
void Window::addGlobalAfterEventHook(Hook hook) { globalHooks().afterEvent.push_back(std::move(hook)); }
void Window::addGlobalEventFilter(EventFilter filter) { globalHooks().filters.push_back(std::move(filter)); }

namespace {
int g_globalHooksCleared = 0;
} // namespace

void Window::clearGlobalHooks()
{
    globalHooks() = GlobalHooks();
    ++g_globalHooksCleared;
}

int Window::globalHooksCleared()
{
    return g_globalHooksCleared;
}

bool Window::takeEvent(const WindowEvent &event)
{
    // Copy first: a handler may register further handlers.
    const auto handlers = d->handlers;
    for (const auto &h : handlers)
        if (h.event == event.event && (h.control == event.control || h.control == -1))
            h.handler();
    return true;
}

void Window::setToolbarControl(ToolbarButton button, int control)
{
    d->toolbar[button] = control;
}

bool Window::toolbarPressed(ToolbarButton button)
{
    const auto it = d->toolbar.find(button);
    if (button == ToolbarButton::Help && it == d->toolbar.end() && d->open) {
        showHelp(rt::helpTopic(*this));
        return true;
    }
    if (it == d->toolbar.end() || !d->open)
        return false;
    Event e = Event::Accepted;
    switch (button) {
    case ToolbarButton::Top: e = Event::ScrollTop; break;
    case ToolbarButton::PageUp: e = Event::PageUp; break;
    case ToolbarButton::Up: e = Event::ScrollUp; break;
    case ToolbarButton::Down: e = Event::ScrollDown; break;
    case ToolbarButton::PageDown: e = Event::PageDown; break;
    case ToolbarButton::Bottom: e = Event::ScrollBottom; break;
    default: break;
    }
    d->enqueue({e, it->second, 0, true});
    return true;
}

Window *Window::active()
{
    QWidget *w = nullptr;
    if (QMdiArea *area = detail::frameArea()) {
        if (QMdiSubWindow *sub = area->activeSubWindow())
            w = sub->widget();
    }
    if (!w)
        w = QApplication::activeWindow();
    Window::Private *p = detail::windowOf(w);
    return p ? p->q : nullptr;
}

void Window::setHistory(const std::vector<int> &fields, int key)
{
    d->historyFields = fields;
    d->historyKey = key ? key : (Qt::ControlModifier | Qt::Key_Apostrophe).toCombined();
}

void Window::rememberHistory()
{
    auto &store = threadHistory().values[d->procedureName + QLatin1Char('/') + d->structureName];
    for (int field : d->historyFields)
        if (const auto *s = d->state(field))
            store[field] = s->value;
}

int Window::threadNumber() const { return d->thread; }
QWidget *Window::widget() const { return d->widget; }

QWidget *Window::controlWidget(int control) const
{
    const auto *s = d->state(control);
    return s ? s->widget.data() : nullptr;
}

namespace {
HelpHandler &helpHandler()
{
    static HelpHandler handler;
    return handler;
}
} // namespace

void setHelpHandler(HelpHandler handler) { helpHandler() = std::move(handler); }

void showHelp(const QString &topic)
{
    if (helpHandler())
        helpHandler()(topic);
}

QString helpTopic(const Window &window)
{
    return window.procedureName().isEmpty() ? window.structureName() : window.procedureName();
}

} // namespace rt
