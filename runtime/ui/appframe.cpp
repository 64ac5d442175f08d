// The MDI application frame; see appframe.h. Procedure windows find the frame's MDI area
// through detail::frameArea(), so a window never needs to know whether a frame exists.
#include "runtime/ui/appframe.h"

#include <algorithm>
#include <vector>

#include <QAction>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>

#include "runtime/core/language.h"
#include "runtime/ui/message.h"
#include "runtime/ui/procedurethreads.h"
#include "runtime/ui/updateform.h"
#include "runtime/ui/window.h"
#include "runtime/ui/windowprivate.h"

namespace rt {

namespace {

AppFrame *g_frame = nullptr;
const void *g_statusOwner = nullptr;   // the window whose text the first status zone shows

class FrameWindow : public QMainWindow
{
public:
    std::function<bool()> onClose;   // true once the frame closes for good

protected:
    void closeEvent(QCloseEvent *event) override
    {
        inCloseEvent = true;
        const bool closed = !onClose || onClose();
        inCloseEvent = false;
        // A frame that closes later (asked from a procedure thread) stays on the screen until
        // then: a hidden frame would leave the program running with nothing to show for it.
        if (closed)
            event->accept();
        else
            event->ignore();
    }

public:
    bool inCloseEvent = false;
};

} // namespace

struct AppFrame::Private
{
    QPointer<FrameWindow> window;
    QMdiArea *area = nullptr;             // owned by window
    QToolBar *toolbar = nullptr;          // owned by window
    struct Entry
    {
        QPointer<QMenu> menu;             // for a menu
        QPointer<QAction> action;         // the item's action, or the menu's own action
        bool isMenu = false;
        bool isToolButton = false;
    };
    std::vector<Entry> entries;           // index = -number - 1
    std::vector<QPointer<QLabel>> zones;
    std::function<void()> closeHook;
    bool closing = false;
    bool inClose = false;                 // close() is running
    bool askingForms = false;             // close() asks the changed forms whether to leave them
    bool forced = false;                  // the frame goes whatever the forms hold (destructor)

    Entry *entry(int number)
    {
        const int i = -number - 1;
        return i >= 0 && i < int(entries.size()) ? &entries[std::size_t(i)] : nullptr;
    }
    const Entry *entry(int number) const
    {
        const int i = -number - 1;
        return i >= 0 && i < int(entries.size()) ? &entries[std::size_t(i)] : nullptr;
    }
};

namespace detail {

QMdiArea *frameArea()
{
    return g_frame && g_frame->isOpen() ? g_frame->widget()->findChild<QMdiArea *>() : nullptr;
}

void showStatusMessage(const QString &text, const void *owner)
{
    if (g_frame && g_frame->isOpen()) {
        g_frame->setStatusText(1, text);
        g_statusOwner = owner;
    }
}

void clearStatusMessage(const void *owner)
{
    if (g_frame && g_frame->isOpen() && owner && g_statusOwner == owner)
        g_frame->setStatusText(1, QString());
}

void replaceStatusMessage(const QString &before, const QString &now, const void *owner)
{
    if (g_frame && g_frame->isOpen() && owner && g_statusOwner == owner && g_frame->statusText(1) == before)
        showStatusMessage(now, owner);
}

} // namespace detail

AppFrame::AppFrame(const QString &caption)
    : d(std::make_unique<Private>())
{
    Q_ASSERT(!g_frame);
    g_frame = this;
    // The frame's keys (F1, the active window's letters) are routed before any window opens.
    detail::ensureKeyRouter();
    auto *w = new FrameWindow;
    d->window = w;
    w->setWindowTitle(caption);
    d->area = new QMdiArea(w);
    // A window larger than the area stays reachable in all its parts.
    d->area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    d->area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A window that closes gives the front to the one the user was in before it, not to the
    // oldest: the windows behind keep their order.
    d->area->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    // A window that comes in front of a maximized one (a form opened from its list) keeps its own
    // size, and the maximized one stays so behind it: stretched to the area, a form would reach
    // past the frame's edge with its buttons out of view.
    d->area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    w->setCentralWidget(d->area);
    // A window the area activates while the frame is in front is the user's choice (a click, the
    // Window menu) or one a procedure asked for: it is the front window from now on. What the area
    // activates while the frame is not in front is only its own guess.
    QObject::connect(d->area, &QMdiArea::subWindowActivated, d->area, [area = d->area](QMdiSubWindow *sub) {
        if (sub && area->window()->isActiveWindow())
            detail::setFrontWindow(sub);
    });
    d->toolbar = w->addToolBar(QString());
    d->toolbar->setObjectName(QStringLiteral("orvaToolbar"));
    w->onClose = [this] {
        close();
        return d->closing;
    };
    setStatusZones({-1});
}

AppFrame::~AppFrame()
{
    if (d)
        d->forced = true;
    close();
    g_frame = nullptr;
}

AppFrame *AppFrame::instance()
{
    return g_frame;
}

int AppFrame::addMenu(const QString &text, int parent)
{
    Private::Entry e;
    e.isMenu = true;
    if (parent == 0) {
        e.menu = d->window->menuBar()->addMenu(text);
    } else if (Private::Entry *p = d->entry(parent); p && p->isMenu) {
        e.menu = p->menu->addMenu(text);
    } else {
        return 0;
    }
    e.action = e.menu->menuAction();
    d->entries.push_back(e);
    return -int(d->entries.size());
}

int AppFrame::addMenuItem(int menu, const QString &text, Command command)
{
    Private::Entry *p = d->entry(menu);
    if (!p || !p->isMenu)
        return 0;
    Private::Entry e;
    e.action = p->menu->addAction(text);
    QObject::connect(e.action, &QAction::triggered, e.action, [command] {
        if (command)
            command();
    });
    d->entries.push_back(e);
    return -int(d->entries.size());
}

void AppFrame::addMenuSeparator(int menu)
{
    if (Private::Entry *p = d->entry(menu); p && p->isMenu)
        p->menu->addSeparator();
}

int AppFrame::lastMenuItem() const { return -int(d->entries.size()); }

bool AppFrame::isMenu(int number) const
{
    const auto *e = d->entry(number);
    return e && e->isMenu;
}

int AppFrame::typeCode(int number) const
{
    if (number == 0)
        return 24;
    const auto *e = d->entry(number);
    if (!e)
        return 0;
    return e->isMenu ? 19 : e->isToolButton ? 9 : 20;
}

QString AppFrame::menuText(int number) const
{
    const auto *e = d->entry(number);
    return e && e->action ? e->action->text() : QString();
}

void AppFrame::setMenuText(int number, const QString &text)
{
    auto *e = d->entry(number);
    if (!e || !e->action)
        return;
    // A tool button's tip and status text are its text, so they follow it (translation); a tip
    // set apart from the text stays.
    const QString before = e->action->text();
    e->action->setText(text);
    if (e->isToolButton) {
        if (e->action->toolTip() == before)
            e->action->setToolTip(text);
        if (e->action->statusTip() == before)
            e->action->setStatusTip(text);
    }
}

bool AppFrame::isMenuEnabled(int number) const
{
    const auto *e = d->entry(number);
    return e && e->action && e->action->isEnabled();
}

void AppFrame::setMenuEnabled(int number, bool enabled)
{
    if (auto *e = d->entry(number); e && e->action)
        e->action->setEnabled(enabled);
}

bool AppFrame::triggerMenuItem(int number)
{
    auto *e = d->entry(number);
    if (!e || e->isMenu || !e->action || !e->action->isEnabled())
        return false;
    e->action->trigger();
    return true;
}

namespace {

// The theme's icon of that name, else its symbolic variant (the only one some themes carry);
// null when the theme has neither.
QIcon themeIcon(const QString &name)
{
    if (name.isEmpty())
        return {};
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    const QString symbolic = name + QStringLiteral("-symbolic");
    return QIcon::hasThemeIcon(symbolic) ? QIcon::fromTheme(symbolic) : QIcon();
}

} // namespace

int AppFrame::addToolButton(const QString &icon, const QString &tip, Command command)
{
    QAction *a = d->toolbar->addAction(themeIcon(icon), tip);
    a->setToolTip(tip);
    QObject::connect(a, &QAction::triggered, a, [command] {
        if (command)
            command();
    });
    Private::Entry e;
    e.action = a;
    e.isToolButton = true;
    d->entries.push_back(e);
    return -int(d->entries.size());
}

int AppFrame::addToolButton(ToolbarButton button, const QString &icon, const QString &tip)
{
    return addToolButton(icon, tip, [this, button] { pressToolButton(button); });
}

bool AppFrame::pressToolButton(ToolbarButton button)
{
    Window *w = Window::active();
    return w && w->toolbarPressed(button);
}

void AppFrame::setStatusZones(const std::vector<int> &widths)
{
    QStatusBar *bar = d->window->statusBar();
    for (auto &z : d->zones)
        delete z.data();
    d->zones.clear();
    for (int width : widths) {
        auto *label = new QLabel(bar);
        if (width > 0)
            label->setFixedWidth(width);
        bar->addWidget(label, width > 0 ? 0 : 1);
        d->zones.push_back(label);
    }
}

void AppFrame::setStatusText(int zone, const QString &text)
{
    if (zone >= 1 && zone <= int(d->zones.size()) && d->zones[std::size_t(zone - 1)])
        d->zones[std::size_t(zone - 1)]->setText(text);
    if (zone == 1)
        g_statusOwner = nullptr;
}

QString AppFrame::statusText(int zone) const
{
    if (zone >= 1 && zone <= int(d->zones.size()) && d->zones[std::size_t(zone - 1)])
        return d->zones[std::size_t(zone - 1)]->text();
    return QString();
}

void AppFrame::tile()
{
    d->area->tileSubWindows();
}

void AppFrame::cascade()
{
    d->area->cascadeSubWindows();
}

void AppFrame::show()
{
    d->window->show();
}

void AppFrame::setCloseHook(std::function<void()> hook)
{
    d->closeHook = std::move(hook);
}

bool AppFrame::isOpen() const
{
    return d->window && !d->closing;
}

bool AppFrame::isClosing() const
{
    return d->inClose;
}

void AppFrame::close()
{
    if (!d->window || d->closing || d->inClose)
        return;
    if (ProcedureThreads::onProcedureThread()) {
        // A procedure asked for the program to end: its own thread must be unwound too, which
        // cannot happen from inside it, so the frame closes on the next turn of the event loop.
        QMetaObject::invokeMethod(
            d->window,
            [window = d->window.data()] {
                if (g_frame && g_frame->widget() == window)
                    g_frame->close();
            },
            Qt::QueuedConnection);
        return;
    }
    if (!d->forced && !changedFormsMayClose())
        return;
    d->inClose = true;
    d->closing = true;
    if (d->closeHook)
        d->closeHook();
    // Threads close their windows while the frame still stands; any window left is a child of
    // the MDI area and goes with it.
    d->closing = false;
    ProcedureThreads::shutdown();
    d->closing = true;
    d->window->onClose = nullptr;
    // Never delete the frame inside its own close event.
    if (d->window->inCloseEvent)
        d->window->deleteLater();
    else
        delete d->window.data();
    d->inClose = false;
}

AppFrame::OthersClosed AppFrame::closeOtherProcedures(int graceMs)
{
    if (!changedFormsMayClose())
        return OthersClosed::KeptByUser;
    return endOtherProcedures(graceMs);
}

AppFrame::OthersClosed AppFrame::endOtherProcedures(int graceMs)
{
    const int own = ProcedureThreads::currentThread();
    std::vector<int> asked;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        bool running = false;
        for (const int thread : ProcedureThreads::threadNumbers()) {
            if (thread == own)
                continue;
            running = true;
            // A thread started meanwhile is asked too: it would open its files in the old place.
            if (std::find(asked.begin(), asked.end(), thread) == asked.end()) {
                asked.push_back(thread);
                ProcedureThreads::requestEnd(thread);
            }
        }
        if (!running)
            return OthersClosed::Closed;
        if (waited.elapsed() >= graceMs)
            return OthersClosed::StillRunning;
        ProcedureThreads::yield();
    }
}

// Each open form the user changed comes to the front in turn and asks what Esc on it asks; the
// first No keeps the frame (and that form) as they are. Asked once at a time: Exit chosen again
// while a question is open is the same Exit.
bool AppFrame::changedFormsMayClose()
{
    if (d->askingForms)
        return false;
    d->askingForms = true;
    bool leave = true;
    // A question waits in an event loop, where other windows may open and close: the list is
    // read again after each.
    std::vector<const Window *> asked;
    for (;;) {
        Window *w = nullptr;
        for (Window *open : Window::openWindows())
            if (open->isOpen() && open->changedSinceMark() && std::find(asked.begin(), asked.end(), open) == asked.end()) {
                w = open;
                break;
            }
        if (!w)
            break;
        asked.push_back(w);
        for (QWidget *p = w->widget(); p; p = p->parentWidget())
            if (auto *sub = qobject_cast<QMdiSubWindow *>(p); sub && sub->mdiArea() == d->area) {
                d->area->setActiveSubWindow(sub);
                break;
            }
        if (message(leaveChangesText(), w->caption(), MessageIcon::Question, inLanguage("&Yes|&No", "&Ja|&Nee"), 2) != 1) {
            leave = false;
            break;
        }
        // The program may have ended meanwhile, from elsewhere.
        if (!d->window || d->closing)
            break;
    }
    d->askingForms = false;
    return leave && d->window && !d->closing;
}

QMainWindow *AppFrame::widget() const
{
    return d->window;
}

} // namespace rt
