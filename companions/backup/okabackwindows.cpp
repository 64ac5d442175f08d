// The backup program's windows; see okabackwindows.h. Its texts are English only, as the program
// is; the two menu items carry both languages in one caption.
#include "companions/backup/okabackwindows.h"

#include <atomic>
#include <thread>

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QPrinter>

#include "base/services/windowplacement.h"
#include "companions/backup/backupfiles.h"
#include "runtime/core/inifile.h"
#include "runtime/core/threadcontext.h"
#include "runtime/ui/appframe.h"
#include "runtime/ui/message.h"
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

// The folder choice of both windows: the chosen folder goes into `entry`. The dialog never
// changes the program's current directory.
void chooseFolder(rt::Window &w, int entry)
{
    const QString current = QDir::currentPath();
    const std::optional<QString> folder = rt::directoryDialog(QString(), trimmedRight(w.value(entry).toString()));
    QDir::setCurrent(current);
    if (folder)
        w.setValue(entry, *folder);
}

void tell(const QString &text, const QString &caption)
{
    rt::message(text, caption, rt::MessageIcon::None, QStringLiteral("OK"));
}

} // namespace

ProgramSettings &settings()
{
    static ProgramSettings s;
    return s;
}

// ---- fcBackupRestore ------------------------------------------------------------------------

int fcBackupRestore(const std::function<int()> &work)
{
    rt::Window w(QStringLiteral("Window"), QStringLiteral("Backup / Restore"));
    w.setProcedureName(QStringLiteral("fcBackupRestore"));
    w.add({.type = rt::ControlType::String, .text = QStringLiteral("System busy ...... please wait")});
    std::atomic<bool> done{false};
    int result = -1;
    const int thread = rt::ProcedureThreads::currentThread();
    w.on(rt::Event::OpenWindow, 0, [&] {
        zrv01::WindowPlacement::keep(w, QStringLiteral("fcBackupRestore"));
        std::thread worker([&] {
            result = work();
            done = true;
            // The scheduler belongs to the GUI thread: the wake goes through its event loop.
            QMetaObject::invokeMethod(qApp, [thread] { rt::ProcedureThreads::wake(thread); }, Qt::QueuedConnection);
        });
        while (!done) {
            rt::ProcedureThreads::wait();
            (void)w.handlePending();
        }
        worker.join();
        w.close(rt::response::Completed);
    });
    // Closing the wait window does not stop the work: it ends when the work ends.
    w.on(rt::Event::CloseWindow, 0, [] {});
    (void)w.ask();
    return result;
}

// ---- Make a Backup ----------------------------------------------------------------------------

void MakeBackups()
{
    rt::Window w(QStringLiteral("Window"), QStringLiteral("Make a Backup"), QSize(224, 66));
    w.setProcedureName(QStringLiteral("MakeBackups"));
    w.add({.type = rt::ControlType::Prompt, .text = QStringLiteral("Backup Data .:"), .at = QRect(6, 7, 52, 10)});
    const int dataEntry = w.add({.type = rt::ControlType::Entry, .useName = QStringLiteral("?GLO:DATADIR"),
                                 .picture = QStringLiteral("@s128"), .at = QRect(60, 6, 158, 12)});
    w.add({.type = rt::ControlType::Prompt, .text = QStringLiteral("Backup To ? .:"), .at = QRect(6, 25, 52, 10)});
    const int drive = w.add({.type = rt::ControlType::Button, .useName = QStringLiteral("?BUTTON3"),
                             .text = QStringLiteral("Drive"), .at = QRect(60, 23, 40, 14)});
    const int driveEntry = w.add({.type = rt::ControlType::Entry, .useName = QStringLiteral("?LOC:BACKUPTODRIVE"),
                                  .picture = QStringLiteral("@s50"), .at = QRect(104, 24, 114, 12)});
    const int backup = w.add({.type = rt::ControlType::Button, .useName = QStringLiteral("?BACKUP"),
                              .text = QStringLiteral("&Backup"), .icon = QStringLiteral("document-save"),
                              .at = QRect(114, 46, 50, 14), .defaultButton = true});
    const int cancel = w.add({.type = rt::ControlType::Button, .useName = QStringLiteral("?CANCEL"),
                              .text = QStringLiteral("Cancel"), .icon = QStringLiteral("dialog-cancel"),
                              .at = QRect(168, 46, 50, 14)});

    w.on(rt::Event::OpenWindow, 0, [&] {
        w.setValue(dataEntry, settings().dataDir);
        zrv01::WindowPlacement::keep(w, QStringLiteral("MakeBackups"));
    });
    w.on(rt::Event::Accepted, dataEntry, [&] { settings().dataDir = w.value(dataEntry).toString(); });
    w.on(rt::Event::Accepted, drive, [&] { chooseFolder(w, driveEntry); });
    w.on(rt::Event::Accepted, cancel, [&] { w.close(rt::response::Cancelled); });
    w.on(rt::Event::Accepted, backup, [&] {
        settings().dataDir = w.value(dataEntry).toString();
        const QString folder = trimmedRight(w.value(driveEntry).toString());
        if (folder.isEmpty()) {
            w.select(drive);
            return;
        }
        tell(QStringLiteral("If not internal drive, insert disk/CD in drive %1 ...").arg(folder), QStringLiteral("Backup"));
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
            tell(QStringLiteral("Data backup was successful"), QStringLiteral("Backup"));
            if (!recordLastBackup())
                tell(QStringLiteral("The backup was made, but the number of delivery notes at this backup could not be recorded."),
                     QStringLiteral("Backup"));
            break;
        case BackupOutcome::HardDiskFailed:
            tell(QStringLiteral("Error in ZIP file on harddisk|%1").arg(result.detail), QStringLiteral("Backup"));
            break;
        case BackupOutcome::DriveFailed:
            tell(QStringLiteral("Error with ZIP file on disk %1|%2").arg(folder, result.detail), QStringLiteral("Backup"));
            break;
        case BackupOutcome::Busy:
            tell(result.detail, QStringLiteral("Backup"));
            break;
        }
        if (result.safetyKept)
            tell(QStringLiteral("The former backups could not all be put back; their copies ending in .Old are kept in %1.")
                     .arg(trimmedRight(settings().dataDir)),
                 QStringLiteral("Backup"));
        w.close(result.outcome == BackupOutcome::Success ? rt::response::Completed : rt::response::Cancelled);
    });
    (void)w.ask();
}

// ---- Restore a Backup -------------------------------------------------------------------------

void RestoreBackups()
{
    rt::Window w(QStringLiteral("Window"), QStringLiteral("Restore a Backup"), QSize(310, 150));
    w.setProcedureName(QStringLiteral("RestoreBackups"));
    const int list = w.add({.type = rt::ControlType::List, .useName = QStringLiteral("?LIST"),
                            .format = QStringLiteral("24R(2)|M~#~C(0)@n3@"
                                                     "120L(2)|M~Backup File~@s60@"
                                                     "48R(2)|M~Date~C(0)@d17b@"
                                                     "28R(2)|M~Time~C(0)@t1b@"
                                                     "60R(2)|M~Size~C(0)@n14b@"),
                            .message = QStringLiteral("Browsing Records"), .at = QRect(6, 6, 298, 100)});
    const int drive = w.add({.type = rt::ControlType::Button, .useName = QStringLiteral("?BUTTON3"),
                             .text = QStringLiteral("Drive"), .at = QRect(70, 111, 40, 14)});
    const int driveEntry = w.add({.type = rt::ControlType::Entry, .useName = QStringLiteral("?LOC:BACKUPTODRIVE"),
                                  .picture = QStringLiteral("@s50"), .at = QRect(114, 112, 190, 12)});
    w.add({.type = rt::ControlType::Prompt, .text = QStringLiteral("Restore From ? .:"), .at = QRect(6, 113, 62, 10)});
    const int restore = w.add({.type = rt::ControlType::Button, .useName = QStringLiteral("?RESTORE"),
                               .text = QStringLiteral("&Restore"), .icon = QStringLiteral("document-revert"),
                               .at = QRect(200, 131, 50, 14), .defaultButton = true});
    const int cancel = w.add({.type = rt::ControlType::Button, .useName = QStringLiteral("?CANCEL"),
                              .text = QStringLiteral("Cancel"), .icon = QStringLiteral("dialog-cancel"),
                              .at = QRect(254, 131, 50, 14)});

    // The zip files of the data set's folder in the order of the listing, then "Ext drive".
    const QList<ZipFileEntry> zips = zipFilesIn(QDir::currentPath());
    std::vector<QVariantList> rows;
    for (const ZipFileEntry &z : zips)
        rows.push_back({qint64(rows.size() + 1), z.name, z.day, z.time, z.size});
    rows.push_back({qint64(rows.size() + 1), QStringLiteral("Ext drive"), qint64(0), qint64(0), qint64(0)});
    w.setRows(list, rows);

    auto highlighted = [&]() -> int { return w.value(list).toInt(); };
    auto onZipRow = [&] { return highlighted() >= 1 && highlighted() <= zips.size(); };
    auto followRow = [&] { w.setEnabled(drive, !onZipRow()); };

    w.on(rt::Event::OpenWindow, 0, [&] {
        w.setValue(list, 1);
        followRow();
        zrv01::WindowPlacement::keep(w, QStringLiteral("RestoreBackups"));
    });
    w.on(rt::Event::NewSelection, list, followRow);
    w.on(rt::Event::Accepted, list, [&] { w.post(rt::Event::Accepted, restore); });
    w.on(rt::Event::Accepted, drive, [&] { chooseFolder(w, driveEntry); });
    w.on(rt::Event::Accepted, cancel, [&] { w.close(rt::response::Cancelled); });
    w.on(rt::Event::Accepted, restore, [&] {
        const QString folder = trimmedRight(w.value(driveEntry).toString());
        // The highlighted archive is the one restored; the folder's copy only from "Ext drive".
        QString archive;
        if (onZipRow()) {
            archive = QDir::current().filePath(zips.at(highlighted() - 1).name);
        } else {
            if (folder.isEmpty()) {
                w.select(drive);
                return;
            }
            tell(QStringLiteral("If not internal drive, insert disk/CD in drive %1").arg(folder), QStringLiteral("Restore"));
            archive = driveCopyPath(folder, settings().baseName);
        }
        RestoreResult result;
        {
            rt::BusyCursor busy;
            const QString dataSetDir = QDir::currentPath();
            fcBackupRestore([&] {
                result = restoreBackup(archive, dataSetDir);
                return result.outcome == RestoreOutcome::Success ? 0 : 1;
            });
        }
        if (result.outcome == RestoreOutcome::Success)
            tell(QStringLiteral("Restore was successful"), QStringLiteral("Restore"));
        else if (result.outcome == RestoreOutcome::Busy)
            tell(result.detail, QStringLiteral("Restore"));
        else
            tell(QStringLiteral("Error - Restore was unsuccessful|%1").arg(result.detail), QStringLiteral("Restore"));
        w.close(result.outcome == RestoreOutcome::Success ? rt::response::Completed : rt::response::Cancelled);
    });
    (void)w.ask();
}

// ---- the frame ----------------------------------------------------------------------------------

namespace {

void keepFramePlace(QMainWindow *window)
{
    const rt::IniFile ini(zrv01::WindowPlacement::settingsFile());
    const qint64 width = ini.intValue(u"Main", u"Width", 0);
    const qint64 height = ini.intValue(u"Main", u"Height", 0);
    if (width > 0 && height > 0) {
        window->move(int(ini.intValue(u"Main", u"XPos", 0)), int(ini.intValue(u"Main", u"YPos", 0)));
        window->resize(int(width), int(height));
    }
}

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

int runFrame()
{
    const BackupSettings read = readBackupSettings(QDir::currentPath());
    settings() = {read.programDir, read.baseName, read.dataDir};
    zrv01::WindowPlacement::setSettingsFile(QStringLiteral("OkaBack.INI"));

    rt::AppFrame frame(QStringLiteral("Bramblecode Backup / Restore"));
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
    frame.addMenuItem(file, QStringLiteral("E&xit"), [&frame] { frame.close(); });
    const int help = frame.addMenu(QStringLiteral("&Help"));
    frame.addMenuItem(help, QStringLiteral("&Contents"), [] {});
    frame.addMenuItem(help, QStringLiteral("&Search for Help On..."), [] {});
    frame.addMenuItem(help, QStringLiteral("&How to Use Help"), [] {});
    frame.addToolButton(QStringLiteral("document-save"), QStringLiteral("Backup"), [] { startOnThread(MakeBackups, QStringLiteral("MakeBackups")); });
    frame.addToolButton(QStringLiteral("document-revert"), QStringLiteral("Restore"), [] { startOnThread(RestoreBackups, QStringLiteral("RestoreBackups")); });
    frame.setStatusZones({-1});
    keepFramePlace(frame.widget());
    frame.setCloseHook([&frame] { storeFramePlace(frame.widget()); });
    frame.show();
    return QApplication::exec();
}

} // namespace okaback
