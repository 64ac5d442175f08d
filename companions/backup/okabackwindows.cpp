// The backup program's windows; see okabackwindows.h. Every window and the frame take their
// texts from the language file in the user's language as they open, and the texts built in code
// are single texts of that file (okabacktexts.cpp).
#include "companions/backup/okabackwindows.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QPrinter>

#include "base/services/structureregistry.h"
#include "base/services/windowplacement.h"
#include "companions/backup/backupfiles.h"
#include "companions/backup/okabacktexts.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/inifile.h"
#include "runtime/core/picture.h"
#include "runtime/core/workerthread.h"
#include "runtime/core/threadcontext.h"
#include "runtime/ui/appframe.h"
#include "runtime/ui/message.h"
#include "runtime/ui/picturetext.h"
#include "runtime/ui/procedurethreads.h"
#include "runtime/ui/window.h"

namespace okaback {

namespace {

QString trimmedRight(QString text)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

void tell(const QString &text, const QString &caption)
{
    rt::message(text, caption, rt::MessageIcon::None, QStringLiteral("OK"));
}

// Why a backup or restore did not run beside another: the program's own text, or what keeps it
// from knowing (a lock file it cannot read, named).
QString busyText(const QString &detail)
{
    return detail == alreadyRunningText() ? programText(Text::Busy) : rt::messageLiteral(detail);
}

// The picture of the entry of the folder on a drive.
const QString FolderPicture = QStringLiteral("@s50");

// A folder or file as a message shows it: whole on its line where the box can hold it, its "|"
// and its spaces as themselves.
QString shownPath(const QString &path)
{
    return rt::messageLiteral(QDir::toNativeSeparators(path)).replace(QLatin1Char(' '), QChar(QChar::Nbsp));
}

// The entry of the folder on a drive holds 50 characters: a folder typed or pasted longer is cut
// by it. A key refused at the limit is remembered until the text is shorter again, and the folder
// is not used until the user has mended it; a folder chosen with Drive shows whole.
//
// Leaving the entry checks the folder, and so does the window's button that uses it: a press of
// that button by its letter or the mouse first takes the focus out of the entry and then presses
// the button. The button's check then tells the user, once; leaving the entry otherwise (Tab, a
// click elsewhere) tells at once.
class FolderEntry
{
public:
    FolderEntry(rt::Window &w, int entry, int button)
        : m_window(w)
        , m_entry(entry)
        , m_button(button)
    {
    }
    // Once the window has opened.
    void watch()
    {
        auto *edit = qobject_cast<QLineEdit *>(m_window.controlWidget(m_entry));
        if (!edit)
            return;
        QObject::connect(edit, &QLineEdit::inputRejected, edit, [cut = m_cut] { *cut = true; });
        QObject::connect(edit, &QLineEdit::textEdited, edit, [cut = m_cut, edit] {
            if (edit->text().size() < edit->maxLength())
                *cut = false;
        });
        if (QWidget *button = m_window.controlWidget(m_button))
            button->installEventFilter(new PressWatch(button, m_pressing));
    }
    void chosen() { *m_cut = false; }
    // True when the folder was cut: the user has been told (or is about to be, by the button
    // being pressed) and the entry has the focus.
    bool refused(const QString &caption)
    {
        if (!*m_cut)
            return false;
        const bool left = m_window.currentEvent().control == m_entry;
        if (!(left && *m_pressing))
            tell(programText(Text::FolderTooLong)
                     .arg(QString::number(rt::picturetext::inputLength(FolderPicture)),
                          shownPath(trimmedRight(m_window.value(m_entry).toString()))),
                 caption);
        m_window.select(m_entry);
        return true;
    }

private:
    // Whether the button has the focus because it is being pressed (by its letter or the mouse),
    // rather than reached with Tab.
    class PressWatch : public QObject
    {
    public:
        PressWatch(QObject *button, std::shared_ptr<bool> pressing)
            : QObject(button)
            , m_pressing(std::move(pressing))
        {
        }
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::FocusIn) {
                const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
                *m_pressing = reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason;
            } else if (event->type() == QEvent::FocusOut) {
                *m_pressing = false;
            }
            return false;
        }

    private:
        std::shared_ptr<bool> m_pressing;
    };

    rt::Window &m_window;
    int m_entry;
    int m_button;
    std::shared_ptr<bool> m_cut = std::make_shared<bool>(false);
    std::shared_ptr<bool> m_pressing = std::make_shared<bool>(false);
};

// The folder choice of both windows: the chosen folder goes into `entry`. The dialog never
// changes the program's current directory.
void chooseFolder(rt::Window &w, int entry, FolderEntry &watched)
{
    const QString current = QDir::currentPath();
    const std::optional<QString> folder = rt::directoryDialog(QString(), trimmedRight(w.value(entry).toString()));
    QDir::setCurrent(current);
    if (folder) {
        w.setValue(entry, *folder);
        watched.chosen();
    }
}

QString formatted(const char *picture, qint64 value)
{
    const std::optional<rt::Picture> p = rt::Picture::parse(QString::fromLatin1(picture));
    return p ? p->format(value).trimmed() : QString::number(value);
}

} // namespace

ProgramSettings &settings()
{
    static ProgramSettings s;
    return s;
}

// ---- fcBackupRestore ------------------------------------------------------------------------

std::unique_ptr<rt::Window> declareBusyWindow()
{
    auto w = std::make_unique<rt::Window>(QStringLiteral("Window"), QStringLiteral("Backup / Restore"));
    w->setProcedureName(QStringLiteral("fcBackupRestore"));
    w->add({.type = rt::ControlType::String, .text = QStringLiteral("System busy ...... please wait")});
    return w;
}

namespace {

// Backup, restore or recovery work under way (with the words that tell how it ended), and a
// close of the frame asked for meanwhile. Read and changed on the GUI thread only (procedure
// threads run on it).
int g_working = 0;
bool g_closeWhenDone = false;

class Working
{
public:
    Working() { ++g_working; }
    ~Working()
    {
        if (--g_working > 0 || !g_closeWhenDone)
            return;
        // The close the user asked for while the work ran, now that it has ended.
        g_closeWhenDone = false;
        QMetaObject::invokeMethod(qApp, [] {
            if (rt::AppFrame *frame = rt::AppFrame::instance(); frame && frame->isOpen() && frame->widget())
                frame->widget()->close();
        }, Qt::QueuedConnection);
    }
    Working(const Working &) = delete;
    Working &operator=(const Working &) = delete;
};

// A close of the frame while work runs waits for it: the user is told, and the frame closes
// once the work has ended. Work cut off in the middle would leave the generations or the data
// set to the recovery of the next start.
class KeepOpenWhileWorking : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Close || g_working == 0)
            return QObject::eventFilter(watched, event);
        event->ignore();
        if (!g_closeWhenDone) {
            g_closeWhenDone = true;
            (void)rt::ProcedureThreads::start([] { tell(programText(Text::ClosesWhenDone), programText(Text::ProgramCaption)); },
                                              QStringLiteral("ClosesWhenDone"));
        }
        return true;
    }
};

// Runs `work` on a worker thread while the caller's procedure thread waits; the busy window
// shows once the work has taken longer than `quietMs`.
int runWork(const std::function<int()> &work, int quietMs)
{
    const Working working;
    int result = -1;
    std::unique_ptr<rt::Window> window;
    bool shown = false;
    QElapsedTimer waited;
    waited.start();
    rt::runOnWorkerThread([&] { result = work(); }, [&] {
        if (!window && waited.elapsed() >= quietMs) {
            window = declareBusyWindow();
            window->on(rt::Event::OpenWindow, 0, [w = window.get()] {
                zrv01::WindowPlacement::keep(*w, QStringLiteral("fcBackupRestore"));
            });
            // Closing the wait window does not stop the work: it ends when the work ends.
            window->on(rt::Event::CloseWindow, 0, [] {});
            shown = window->init();
        }
        if (shown)
            (void)window->handlePending();
    });
    if (shown)
        window->kill();
    return result;
}

} // namespace

void keepOpenWhileWorking(rt::AppFrame &frame)
{
    frame.widget()->installEventFilter(new KeepOpenWhileWorking(frame.widget()));
}

int fcBackupRestore(const std::function<int()> &work)
{
    return runWork(work, 0);
}

// ---- Make a Backup ----------------------------------------------------------------------------

namespace {

struct MakeBackupsControls
{
    int dataEntry = 0;
    int drive = 0;
    int driveEntry = 0;
    int backup = 0;
    int cancel = 0;
};

std::unique_ptr<rt::Window> declareMakeBackups(MakeBackupsControls *c)
{
    auto w = std::make_unique<rt::Window>(QStringLiteral("Window"), QStringLiteral("Make a Backup"), QSize(224, 66));
    w->setProcedureName(QStringLiteral("MakeBackups"));
    w->add({.type = rt::ControlType::Prompt, .text = QStringLiteral("Backup Data .:"), .at = QRect(6, 7, 52, 10)});
    c->dataEntry = w->add({.type = rt::ControlType::Entry, .useName = QStringLiteral("?GLO:DATADIR"),
                           .picture = QStringLiteral("@s128"), .at = QRect(60, 6, 158, 12)});
    w->add({.type = rt::ControlType::Prompt, .text = QStringLiteral("Backup To ? .:"), .at = QRect(6, 25, 52, 10)});
    c->drive = w->add({.type = rt::ControlType::Button, .useName = QStringLiteral("?BUTTON3"),
                       .text = QStringLiteral("Drive"), .at = QRect(60, 23, 40, 14)});
    c->driveEntry = w->add({.type = rt::ControlType::Entry, .useName = QStringLiteral("?LOC:BACKUPTODRIVE"),
                            .picture = FolderPicture, .at = QRect(104, 24, 114, 12)});
    c->backup = w->add({.type = rt::ControlType::Button, .useName = QStringLiteral("?BACKUP"),
                        .text = QStringLiteral("&Backup"), .icon = QStringLiteral("document-save"),
                        .at = QRect(114, 46, 50, 14), .defaultButton = true});
    c->cancel = w->add({.type = rt::ControlType::Button, .useName = QStringLiteral("?CANCEL"),
                        .text = QStringLiteral("Cancel"), .icon = QStringLiteral("dialog-cancel"),
                        .at = QRect(168, 46, 50, 14)});
    return w;
}

} // namespace

void MakeBackups()
{
    MakeBackupsControls c;
    const std::unique_ptr<rt::Window> window = declareMakeBackups(&c);
    rt::Window &w = *window;
    FolderEntry folderEntry(w, c.driveEntry, c.backup);
    const QString caption = programText(Text::BackupCaption);

    w.on(rt::Event::OpenWindow, 0, [&] {
        w.setValue(c.dataEntry, settings().dataDir);
        folderEntry.watch();
        zrv01::WindowPlacement::keep(w, QStringLiteral("MakeBackups"));
    });
    w.on(rt::Event::Accepted, c.dataEntry, [&] { settings().dataDir = w.value(c.dataEntry).toString(); });
    w.on(rt::Event::Accepted, c.drive, [&] { chooseFolder(w, c.driveEntry, folderEntry); });
    w.on(rt::Event::Accepted, c.driveEntry, [&] { (void)folderEntry.refused(caption); });
    w.on(rt::Event::Accepted, c.cancel, [&] { w.close(rt::response::Cancelled); });
    w.on(rt::Event::Accepted, c.backup, [&] {
        settings().dataDir = w.value(c.dataEntry).toString();
        const QString folder = trimmedRight(w.value(c.driveEntry).toString());
        if (folder.isEmpty()) {
            w.select(c.drive);
            return;
        }
        if (folderEntry.refused(caption))
            return;
        // A folder without a data set gets no backup: told before anything is tried.
        if (const QString none = noDataSetIn(QDir::currentPath()); !none.isEmpty()) {
            tell(rt::messageLiteral(none), caption);
            w.close(rt::response::Cancelled);
            return;
        }
        tell(programText(Text::InsertForBackup).arg(rt::messageLiteral(folder)), caption);
        // A close asked for meanwhile waits until the user has read how the backup ended.
        const Working working;
        BackupResult result;
        {
            rt::BusyCursor busy;
            const QString dataSetDir = QDir::currentPath();
            const QString dataDir = trimmedRight(settings().dataDir);
            const QString base = settings().baseName;
            fcBackupRestore([&] {
                FileOps ops;
                result = makeBackup(dataSetDir, dataDir, base, folder, ops);
                return result.outcome == BackupOutcome::Success ? 0 : 1;
            });
        }
        switch (result.outcome) {
        case BackupOutcome::Success:
            tell(programText(Text::BackupDone)
                     .arg(shownPath(generationPath(settings().dataDir, settings().baseName, 1)),
                          shownPath(driveCopyPath(folder, settings().baseName))),
                 caption);
            if (!recordLastBackup())
                tell(programText(Text::CountNotRecorded), caption);
            break;
        case BackupOutcome::HardDiskFailed:
            tell(programText(Text::HardDiskFailed).arg(rt::messageLiteral(result.detail))
                     + (result.safetyKept ? QString()
                                          : QLatin1Char('|') + programText(Text::HardDiskAdvice)
                                                                   .arg(shownPath(trimmedRight(settings().dataDir)))),
                 caption);
            break;
        case BackupOutcome::DriveFailed:
            tell(programText(Text::DriveFailed).arg(rt::messageLiteral(folder), rt::messageLiteral(result.detail))
                     + (result.safetyKept ? QString()
                                          : QLatin1Char('|') + programText(Text::DriveAdvice).arg(shownPath(folder))),
                 caption);
            break;
        case BackupOutcome::Busy:
            tell(busyText(result.detail), caption);
            break;
        case BackupOutcome::Refused:
            tell(programText(Text::BackupRefused).arg(rt::messageLiteral(result.detail)), caption);
            break;
        }
        if (result.safetyKept)
            tell(programText(Text::SafetyKept).arg(shownPath(trimmedRight(settings().dataDir))), caption);
        w.close(result.outcome == BackupOutcome::Success ? rt::response::Completed : rt::response::Cancelled);
    });
    (void)w.ask();
}

// ---- Restore a Backup -------------------------------------------------------------------------

namespace {

struct RestoreBackupsControls
{
    int list = 0;
    int drive = 0;
    int driveEntry = 0;
    int restore = 0;
    int cancel = 0;
};

std::unique_ptr<rt::Window> declareRestoreBackups(RestoreBackupsControls *c)
{
    auto w = std::make_unique<rt::Window>(QStringLiteral("Window"), QStringLiteral("Restore a Backup"), QSize(310, 150));
    w->setProcedureName(QStringLiteral("RestoreBackups"));
    c->list = w->add({.type = rt::ControlType::List, .useName = QStringLiteral("?LIST"),
                      .format = QStringLiteral("24R(2)|M~#~C(0)@n3@"
                                               "120L(2)|M~Backup File~@s60@"
                                               "48R(2)|M~Date~C(0)@d17b@"
                                               "28R(2)|M~Time~C(0)@t1b@"
                                               "60R(2)|M~Size~C(0)@n14b@"),
                      .message = QStringLiteral("Browsing Records"), .at = QRect(6, 6, 298, 100)});
    c->drive = w->add({.type = rt::ControlType::Button, .useName = QStringLiteral("?BUTTON3"),
                       .text = QStringLiteral("Drive"), .at = QRect(70, 111, 40, 14)});
    c->driveEntry = w->add({.type = rt::ControlType::Entry, .useName = QStringLiteral("?LOC:BACKUPTODRIVE"),
                            .picture = FolderPicture, .at = QRect(114, 112, 190, 12)});
    w->add({.type = rt::ControlType::Prompt, .text = QStringLiteral("Restore From ? .:"), .at = QRect(6, 113, 62, 10)});
    c->restore = w->add({.type = rt::ControlType::Button, .useName = QStringLiteral("?RESTORE"),
                         .text = QStringLiteral("&Restore"), .icon = QStringLiteral("document-revert"),
                         .at = QRect(200, 131, 50, 14), .defaultButton = true});
    c->cancel = w->add({.type = rt::ControlType::Button, .useName = QStringLiteral("?CANCEL"),
                        .text = QStringLiteral("Cancel"), .icon = QStringLiteral("dialog-cancel"),
                        .at = QRect(254, 131, 50, 14)});
    return w;
}

// The data set's name as the main program stored it, else its folder.
QString dataSetName(const QString &dataSetDir)
{
    const rt::IniFile ini(QDir(dataSetDir).filePath(QStringLiteral("Bramb.Ini")));
    const QString name = trimmedRight(ini.value(u"Specs", u"User", QString()));
    return name.isEmpty() ? QDir::toNativeSeparators(dataSetDir) : name;
}

// Restoring replaces everything entered since the backup was made: the user says so first,
// No being the answer that changes nothing. A folder that holds no data set yet is named as such:
// the backup becomes its data set.
bool restoreWanted(const QString &dataSetDir, qint64 day, qint64 time)
{
    const bool holdsSet = noDataSetIn(dataSetDir).isEmpty();
    const QString question =
        programText(holdsSet ? Text::AskRestore : Text::AskRestoreIntoEmpty)
            .arg(holdsSet ? rt::messageLiteral(dataSetName(dataSetDir)) : shownPath(dataSetDir), formatted("@d17", day),
                 formatted("@t01", time));
    return rt::message(question, programText(Text::RestoreCaption), rt::MessageIcon::Question,
                       programText(Text::YesNo), 2)
           == 1;
}

} // namespace

void RestoreBackups()
{
    RestoreBackupsControls c;
    const std::unique_ptr<rt::Window> window = declareRestoreBackups(&c);
    rt::Window &w = *window;
    FolderEntry folderEntry(w, c.driveEntry, c.restore);

    // The zip files of the data set's folder in the order of the listing, then "Ext drive".
    const QList<ZipFileEntry> zips = zipFilesIn(QDir::currentPath());
    std::vector<QVariantList> rows;
    for (const ZipFileEntry &z : zips)
        rows.push_back({qint64(rows.size() + 1), z.name, z.day, z.time, z.size});
    rows.push_back({qint64(rows.size() + 1), programText(Text::ExtDrive), qint64(0), qint64(0), qint64(0)});
    w.setRows(c.list, rows);

    auto highlighted = [&]() -> int { return w.value(c.list).toInt(); };
    auto onZipRow = [&] { return highlighted() >= 1 && highlighted() <= zips.size(); };
    auto followRow = [&] { w.setEnabled(c.drive, !onZipRow()); };

    w.on(rt::Event::OpenWindow, 0, [&] {
        w.setValue(c.list, 1);
        followRow();
        folderEntry.watch();
        // Tab from the list reaches the folder's entry before the Drive button, so a folder typed
        // after it is not lost on the button.
        QWidget *list = w.controlWidget(c.list);
        QWidget *drive = w.controlWidget(c.drive);
        if (QWidget *entry = w.controlWidget(c.driveEntry); entry && list && drive) {
            QWidget::setTabOrder(list, entry);
            QWidget::setTabOrder(entry, drive);
        }
        zrv01::WindowPlacement::keep(w, QStringLiteral("RestoreBackups"));
    });
    w.on(rt::Event::NewSelection, c.list, followRow);
    w.on(rt::Event::Accepted, c.list, [&] { w.post(rt::Event::Accepted, c.restore); });
    w.on(rt::Event::Accepted, c.drive, [&] { chooseFolder(w, c.driveEntry, folderEntry); });
    w.on(rt::Event::Accepted, c.driveEntry, [&] {
        // A folder typed is restored from: the "Ext drive" row, the last, shows it.
        if (!trimmedRight(w.value(c.driveEntry).toString()).isEmpty() && onZipRow()) {
            w.setValue(c.list, int(rows.size()));
            followRow();
        }
        (void)folderEntry.refused(programText(Text::RestoreCaption));
    });
    w.on(rt::Event::Accepted, c.cancel, [&] { w.close(rt::response::Cancelled); });
    w.on(rt::Event::Accepted, c.restore, [&] {
        const QString folder = trimmedRight(w.value(c.driveEntry).toString());
        const QString caption = programText(Text::RestoreCaption);
        const QString dataSetDir = QDir::currentPath();
        // The highlighted archive is the one restored; the folder's copy only from "Ext drive".
        QString archive;
        qint64 day = 0;
        qint64 time = 0;
        if (onZipRow()) {
            const ZipFileEntry &zip = zips.at(highlighted() - 1);
            archive = QDir::current().filePath(zip.name);
            day = zip.day;
            time = zip.time;
        } else {
            if (folder.isEmpty()) {
                tell(programText(Text::ChooseFolderForRestore), caption);
                w.select(c.drive);
                return;
            }
            if (folderEntry.refused(caption))
                return;
            tell(programText(Text::InsertForRestore).arg(rt::messageLiteral(folder)), caption);
            archive = driveCopyPath(folder, settings().baseName);
            const QDateTime at = QFileInfo(archive).lastModified();
            if (at.isValid()) {
                day = rt::dayNumber(at.date().year(), at.date().month(), at.date().day());
                time = rt::timeOfDay(at.time().hour(), at.time().minute(), at.time().second());
            }
        }
        if (!restoreWanted(dataSetDir, day, time))
            return;
        // A close asked for meanwhile waits until the user has read how the restore ended.
        const Working working;
        RestoreResult result;
        {
            rt::BusyCursor busy;
            fcBackupRestore([&] {
                result = restoreBackup(archive, dataSetDir);
                return result.outcome == RestoreOutcome::Success ? 0 : 1;
            });
        }
        if (result.outcome == RestoreOutcome::Success)
            tell(programText(Text::RestoreDone), caption);
        else if (result.outcome == RestoreOutcome::Busy)
            tell(busyText(result.detail), caption);
        else
            tell(programText(Text::RestoreFailed).arg(rt::messageLiteral(result.detail)), caption);
        w.close(result.outcome == RestoreOutcome::Success ? rt::response::Completed : rt::response::Cancelled);
    });
    (void)w.ask();
}

// ---- opening the data set and the frame --------------------------------------------------------

void readDataSet()
{
    const BackupSettings read = readBackupSettings(QDir::currentPath());
    settings() = {read.programDir, read.baseName, read.dataDir};
    // What is told about the recovery is told in the user's language.
    startTranslation(read.programDir);
}

QStringList openDataSet()
{
    readDataSet();
    return recoveryTexts(recoverInterrupted(QDir::currentPath(), trimmedRight(settings().dataDir), settings().baseName));
}

QStringList recoverBehindFrame()
{
    const QString dataSetDir = QDir::currentPath();
    const QString dataDir = trimmedRight(settings().dataDir);
    const QString baseName = settings().baseName;
    Recovery recovery;
    constexpr int QuietMs = 300;   // a recovery as short as this shows no busy window
    (void)runWork([&] {
        recovery = recoverInterrupted(dataSetDir, dataDir, baseName);
        return 0;
    }, QuietMs);
    return recoveryTexts(recovery);
}

namespace {

void storeFramePlace(QMainWindow *window)
{
    rt::IniFile ini(zrv01::WindowPlacement::settingsFile());
    (void)(ini.setValue(u"Main", u"XPos", qint64(window->x())) && ini.setValue(u"Main", u"YPos", qint64(window->y()))
           && ini.setValue(u"Main", u"Width", qint64(window->width()))
           && ini.setValue(u"Main", u"Height", qint64(window->height())));
}

void startOnThread(void (*procedure)(), const QString &name)
{
    (void)rt::ProcedureThreads::start([procedure] { procedure(); }, name);
}

} // namespace

// The frame opens whole on the screen: at its kept place and size where they fit the screen's
// free area, else no larger than that area (its title bar and borders counted) and centred on it.
void placeFrame(QMainWindow *window)
{
    const rt::IniFile ini(zrv01::WindowPlacement::settingsFile());
    const qint64 width = ini.intValue(u"Main", u"Width", 0);
    const qint64 height = ini.intValue(u"Main", u"Height", 0);
    const bool kept = width > 0 && height > 0;
    QRect place(QPoint(int(ini.intValue(u"Main", u"XPos", 0)), int(ini.intValue(u"Main", u"YPos", 0))),
                kept ? QSize(int(width), int(height)) : window->size());
    const QScreen *screen = QGuiApplication::screenAt(place.topLeft() + QPoint(10, 10));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    constexpr int Decoration = 40;   // room for the window manager's title bar and borders
    const QRect free = screen->availableGeometry();
    place.setSize(place.size().boundedTo(free.size() - QSize(Decoration / 4, Decoration)));
    QRect outer = place.adjusted(0, 0, Decoration / 4, Decoration);
    if (!kept || !free.contains(outer)) {
        outer.moveCenter(free.center());
        place.moveTopLeft(outer.topLeft());
    }
    window->resize(place.size());
    window->move(place.topLeft());
}

int declareFrame(rt::AppFrame &frame)
{
    const int file = frame.addMenu(QStringLiteral("&File"));
    frame.addMenuItem(file, QStringLiteral("&Backup /Rugsteun"), [] { startOnThread(MakeBackups, QStringLiteral("MakeBackups")); });
    frame.addMenuItem(file, QStringLiteral("&Restore /Herstel"), [] { startOnThread(RestoreBackups, QStringLiteral("RestoreBackups")); });
    frame.addMenuSeparator(file);
    frame.addMenuItem(file, QStringLiteral("Print Set&up..."), [] {
        (void)rt::ProcedureThreads::start([] {
            static QPrinter printer;
            (void)rt::printerDialog(printer);
        }, QStringLiteral("PrintSetup"));
    });
    frame.addMenuSeparator(file);
    // Closing deletes the frame with its menus: never from inside the menu's own event.
    // Through the frame's close event, which waits for work under way.
    frame.addMenuItem(file, QStringLiteral("E&xit"), [&frame] {
        QMetaObject::invokeMethod(qApp, [&frame] {
            if (frame.isOpen() && frame.widget())
                frame.widget()->close();
        }, Qt::QueuedConnection);
    });
    const int help = frame.addMenu(QStringLiteral("&Help"));
    frame.addMenuItem(help, QStringLiteral("&Contents"), [] {});
    frame.addMenuItem(help, QStringLiteral("&Search for Help On..."), [] {});
    frame.addMenuItem(help, QStringLiteral("&How to Use Help"), [] {});
    frame.addToolButton(QStringLiteral("document-save"), QStringLiteral("Backup"), [] { startOnThread(MakeBackups, QStringLiteral("MakeBackups")); });
    return frame.addToolButton(QStringLiteral("document-revert"), QStringLiteral("Restore"),
                               [] { startOnThread(RestoreBackups, QStringLiteral("RestoreBackups")); });
}

int runFrame()
{
    zrv01::WindowPlacement::setSettingsFile(QStringLiteral("OkaBack.INI"));
    readDataSet();

    rt::AppFrame frame(programText(Text::FrameCaption));
    const int lastControl = declareFrame(frame);
    translateFrame(frame, lastControl);
    frame.setStatusZones({-1});
    placeFrame(frame.widget());
    frame.setCloseHook([&frame] { storeFramePlace(frame.widget()); });
    keepOpenWhileWorking(frame);
    frame.show();
    // A backup or restore cut short is put right behind the painted frame, then told.
    (void)rt::ProcedureThreads::start([] {
        const Working working;
        for (const QString &text : recoverBehindFrame())
            tell(text, programText(Text::ProgramCaption));
    }, QStringLiteral("Recovery"));
    return QApplication::exec();
}

void registerStructures()
{
    zrv01::StructureRegistry::add({QStringLiteral("okaback"), QStringLiteral("OkaBackMain"), QStringLiteral("AppFrame"), [] {
        auto frame = std::make_unique<rt::AppFrame>(QStringLiteral("Bramblecode Backup / Restore"));
        (void)declareFrame(*frame);
        return zrv01::OpenedStructure::frame(std::move(frame));
    }});
    zrv01::StructureRegistry::add({QStringLiteral("okaback"), QStringLiteral("fcBackupRestore"), QStringLiteral("Window"),
                                   [] { return zrv01::OpenedStructure::window(declareBusyWindow()); }});
    zrv01::StructureRegistry::add({QStringLiteral("okaback"), QStringLiteral("MakeBackups"), QStringLiteral("Window"), [] {
        MakeBackupsControls c;
        return zrv01::OpenedStructure::window(declareMakeBackups(&c));
    }});
    zrv01::StructureRegistry::add({QStringLiteral("okaback"), QStringLiteral("RestoreBackups"), QStringLiteral("Window"), [] {
        RestoreBackupsControls c;
        return zrv01::OpenedStructure::window(declareRestoreBackups(&c));
    }});
    registerProgramTexts();
}

} // namespace okaback
