// The application frame's life cycle, title and status bar; the commands are in
// framecommands.cpp, the language menu and font in framelanguage.cpp. See mainframe.h.
#include "main/mainframe.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMainWindow>
#include <QScreen>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "base/services/anyfont.h"
#include "base/services/protaalclass.h"
#include "main/commandtable.h"
#include "main/datasetchoice.h"
#include "main/datasets.h"
#include "main/datasetsfile.h"
#include "main/frametranslation.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/sharedprocedures.h"
#include "main/frametext.h"
#include "main/mainframe_p.h"
#include "main/programstate.h"
#include "main/settingsfiles.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/inifile.h"
#include "runtime/core/picture.h"
#include "runtime/core/threadcontext.h"
#include "runtime/security/accessguard.h"
#include "runtime/security/guardedprocedures.h"
#include "runtime/security/loginsecurity.h"
#include "runtime/security/windowrights.h"
#include "runtime/ui/appframe.h"
#include "runtime/ui/message.h"
#include "runtime/ui/procedurethreads.h"

namespace orva {

namespace {

// Seven day names of nine characters, Sunday first.
constexpr char EnglishDays[] = "Sunday   Monday   Tuesday  WednesdayThursday Friday   Saturday ";
constexpr char AfrikaansDays[] = "Sondag   Maandag  Dinsdag  Woensdag DonderdagVrydag   Saterdag ";

// The frame's own window events: `activated` whenever the frame becomes the active window, and
// `rightsKey` for Ctrl+F8 pressed where no procedure window took it (key presses that a child
// window does not handle travel up to the frame).
class FrameEvents final : public QObject
{
public:
    FrameEvents(QObject *parent, std::function<void()> activated, std::function<void()> rightsKey)
        : QObject(parent), m_activated(std::move(activated)), m_rightsKey(std::move(rightsKey))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate) {
            m_activated();
        } else if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (rt::AccessGuard::isRightsEditorKey(key->key(), key->modifiers())) {
                m_rightsKey();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_activated;
    std::function<void()> m_rightsKey;
};

// Logs the user out and takes the handle off the login queue.
void logOut()
{
    AppNumQueueType &login = AppNumQueue();
    if (login.AppNum == 0)
        return;
    rt::ds_Logout(login.AppNum);
    login.entries.removeOne(login.AppNum);
    login.AppNum = login.entries.value(0);
}

} // namespace

MainFrame::MainFrame(PROTAALCLASS &translation, rt::IniFile &settings, rt::ErrorHandler &errors)
    : d(std::make_unique<Private>(translation, settings, errors))
{
    d->clock = [] { return QDateTime::currentDateTime(); };
}

MainFrame::~MainFrame()
{
    close();
}

bool MainFrame::init()
{
    d->errors.setProcedureName(QStringLiteral("Main"));

    // Login: without one the frame never opens.
    AppNumQueueType &login = AppNumQueue();
    // The log-in window's title names the program and its frame in the user's language.
    login.AppNum = rt::ds_LoginText(5, inLanguage("Orva v6 | Main", "Orva v6 | Hoof"));
    if (login.AppNum == 0) {
        login.AppNum = login.entries.value(0);
        d->errors.setProcedureName(QString());
        return false;
    }
    login.entries = {login.AppNum};

    GLO_PROGRAMDIR() = programDirectory();
    // The title names the data set in use: none until one is chosen (the data-set selection
    // starts as the frame opens).
    dataSetTitle().clear();
    (void)writeProgramKey(GLO_PROGRAMDIR());
    d->rememberedLanguage = GLO_LANGUAGENO();
    (void)SETCONTROLFILES();

    rt::GuardedProcedures::registerProcedure(QStringLiteral("Main"), frameActionList());
    // Nothing works for a user before a data set is chosen: the rights editor says so of a user
    // without that right.
    rt::GuardedProcedures::setNeededFirst(QStringLiteral("DataSets"));
    // Rights refusals and the rights editor name a procedure by its menu item as the frame shows it.
    rt::GuardedProcedures::setCaptionSource([](const QString &rightsName) {
        if (rightsName.compare(QLatin1String("Main"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("Orva");
        rt::AppFrame *frame = rt::AppFrame::instance();
        for (const CommandEntry &e : commandTable())
            if (e.kind == CommandKind::Start && e.parent != 0
                && e.procedure.compare(rightsName, Qt::CaseInsensitive) == 0) {
                QString text = frame ? frame->menuText(e.control) : e.caption;
                return text.remove(QLatin1Char('&')).remove(QStringLiteral("...")).trimmed();
            }
        return QString();
    });
    // The frame's own rights by the menus and items they guard, as the frame shows them.
    rt::GuardedProcedures::setFlagCaptionSource([](const QString &rightsName, int position) {
        if (rightsName.compare(QLatin1String("Main"), Qt::CaseInsensitive) != 0)
            return QString();
        if (position == 1)
            return inLanguage("Open the program", "Maak die program oop");
        rt::AppFrame *frame = rt::AppFrame::instance();
        QStringList captions;
        for (const CommandEntry &e : commandTable())
            if (e.rightsFlag == position && !e.onToolbar) {
                QString text = frame ? frame->menuText(e.control) : e.caption;
                text = text.remove(QLatin1Char('&')).remove(QStringLiteral("...")).trimmed();
                if (!text.isEmpty() && !captions.contains(text))
                    captions << text;
            }
        return captions.join(QStringLiteral(", "));
    });
    d->guard = std::make_unique<rt::AccessGuard>(QStringLiteral("Main"), frameActionList());
    if (!d->guard->initialise()) {
        logOut();
        d->errors.setProcedureName(QString());
        return false;
    }
    rt::ThreadContext::current().globalRequest = 0;
    rt::ThreadContext::current().globalResponse = 0;

    d->frame = std::make_unique<rt::AppFrame>(QStringLiteral("Orva"));
    d->frame->setStatusZones({-1, 120, 240, 90});
    d->buildCommands(*this);
    d->windowOpened = true;
    translateFrameStructure(*d->frame, 0);
    buildLanguageMenu();

    // The user's font, read once per process from the main settings manager.
    if (!(AnyFont_Save() & 4)) {
        StoredFont stored = userFontGlobals();
        readStoredFont(d->settings, AnyFont_SaveSection(), stored);
        setUserFontGlobals(stored);
        AnyFont_Save() |= 4;
    }
    applyFont();

    d->addGuards();
    d->markUnavailable();
    d->applyToolbarRights();
    rt::FrameControls controls(*d->frame);
    d->guard->apply(controls);

    QMainWindow *window = d->frame->widget();
    // Wide enough for the widest list window (the delivery notes) whole, on a screen that has
    // the room.
    const QSize first(1280, 800);
    window->resize(window->screen() ? first.boundedTo(window->screen()->availableGeometry().size()) : first);
    restoreWindowPosition(rt::IniFile(GLO_PROGRAMDIR().trimmed() + QStringLiteral("/orva.INI")), QStringLiteral("Main"),
                          window);

    // Ctrl+F8 opens the rights editor for "Main", on a thread of its own so the frame stays live.
    window->installEventFilter(new FrameEvents(
        window,
        [this] {
            if (d->guard && d->frame) {
                rt::FrameControls c(*d->frame);
                d->guard->focusGained(c);
                d->applyToolbarRights();
            }
            afterEvent();
        },
        [this] {
            rt::AccessGuard *guard = d->guard.get();
            (void)rt::ProcedureThreads::start([guard] { guard->openRightsEditor(); }, QStringLiteral("Main"));
        }));

    d->frame->setCloseHook([this] { closing(); });
    d->timer = new QTimer(window);
    QObject::connect(d->timer, &QTimer::timeout, window, [this] {
        updateStatus();
        afterEvent();
    });
    d->timer->start(1000);
    afterEvent();
    updateStatus();
    d->frame->show();
    return true;
}

void MainFrame::open()
{
    if (!isOpen())
        return;
    // Before any data set is chosen, and so before any restore can bring codes of its own.
    if (OpenDataSetsFile())
        moveAccessCodesOutOfDataSets();
    // The data-set selection starts as if the user had chosen File > Select a Data Set.
    QTimer::singleShot(0, &d->lifetime, [this] { accept(SelectDataSetControl); });
}

bool MainFrame::isOpen() const
{
    return d->frame && d->frame->isOpen();
}

void MainFrame::close()
{
    if (rt::ProcedureThreads::onProcedureThread()) {
        // A procedure ends the program: its own thread must be unwound with the others, which
        // cannot happen from inside it, so the frame closes, and goes, on the next turn of the
        // event loop. Until then it stays as it is.
        QTimer::singleShot(0, &d->lifetime, [this] { close(); });
        return;
    }
    // Asked again while the frame closes (its procedures are still ending): the close under way
    // goes on, and the frame must stay until it is done.
    if (d->frame && d->frame->isClosing())
        return;
    if (d->frame && d->frame->isOpen()) {
        // Through the window's close event, which deletes the window only once the event loop
        // has left it: Exit closes the frame from inside its own menu's signal.
        QMainWindow *window = d->frame->widget();
        if (window && window->isVisible())
            window->close();
        else
            d->frame->close();
        // The user kept a changed form: the program goes on.
        if (d->frame && d->frame->isOpen() && !d->frame->isClosing())
            return;
    }
    d->frame.reset();
}

rt::AppFrame *MainFrame::frame() const
{
    return d->frame.get();
}

void MainFrame::closing()
{
    logOut();
    if (d->windowOpened && d->frame && d->frame->widget()) {
        // Through ".\orva.INI": into the chosen data set's file once a set is current; and into
        // the program directory's "orva.INI", which the frame reads at the next start.
        (void)storeWindowPosition(d->settings, QStringLiteral("Main"), d->frame->widget());
        rt::IniFile own(GLO_PROGRAMDIR().trimmed() + QStringLiteral("/orva.INI"));
        (void)storeWindowPosition(own, QStringLiteral("Main"), d->frame->widget());
    }
    // Told while the frame's thread still answers messages; shut-down tells what fails after it.
    if (const QString unwritten = unwrittenSettingsMessage(); !unwritten.isEmpty())
        rt::message(unwritten, settingsMessageCaption(), rt::MessageIcon::Exclamation);
    d->windowOpened = false;
    d->font.reset();
    if (d->timer)
        d->timer->stop();
    d->errors.setProcedureName(QString());
}

void MainFrame::afterEvent()
{
    if (!isOpen())
        return;
    const bool afrikaans = GLO_LANGUAGENO() == 2;
    d->frame->widget()->setWindowTitle(title());
    rt::setPictureLanguage(afrikaans ? 2 : 1);
    rt::ds_SetLanguage(afrikaans ? QStringLiteral("Afrik.Irf") : QStringLiteral("Eng.Irf"));
    if (GLO_LANGUAGENO() != d->rememberedLanguage) {
        (void)SETCONTROLFILES();
        d->rememberedLanguage = GLO_LANGUAGENO();
    }
    // The help window shows the folder of the language's contents page that SETCONTROLFILES chose.
    const QString contents = zrv01::programHelpFile();
    d->helpDirectory = contents.isEmpty()
                           ? programOwnDirectory() + (afrikaans ? QStringLiteral("/help/af") : QStringLiteral("/help/en"))
                           : QFileInfo(contents).path();
    if (d->guard) {
        rt::FrameControls controls(*d->frame);
        d->guard->apply(controls);
    }
}

void MainFrame::updateStatus()
{
    if (!isOpen())
        return;
    const QDateTime now = d->clock();
    const QDate date = now.date();
    const int day = rt::dayNumber(date.year(), date.month(), date.day());
    const QString names = QString::fromLatin1(GLO_LANGUAGENO() == 2 ? AfrikaansDays : EnglishDays);
    const QString dayName = rt::clipString(names.mid((day % 7) * 9, 9));
    static const auto longDate = rt::Picture::parse(u"@d4");
    static const auto shortTime = rt::Picture::parse(u"@t3");
    const QTime time = now.time();
    const qint64 clockValue = qint64(time.msecsSinceStartOfDay() / 10) + 1;
    d->frame->setStatusText(3, dayName + QStringLiteral(", ") + longDate->format(qint64(day)).trimmed());
    d->frame->setStatusText(4, shortTime->format(clockValue).trimmed());
}

void MainFrame::setClock(std::function<QDateTime()> clock)
{
    d->clock = std::move(clock);
}

QString MainFrame::title() const
{
    const QString v = (GLO_LANGUAGENO() == 2 ? QStringLiteral("Orva w") : QStringLiteral("Orva v")) + FCVERSION();
    const QString set = rt::clipString(dataSetTitle());
    return set.isEmpty() ? v : v + QStringLiteral("-[ ") + set + QStringLiteral(" ]");
}

int MainFrame::languageMenu() const
{
    return d->languageMenu;
}

QList<int> MainFrame::languageItems() const
{
    return d->languageItems;
}

QString MainFrame::helpDirectory() const
{
    return d->helpDirectory;
}

} // namespace orva
