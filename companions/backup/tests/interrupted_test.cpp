// A restore or backup killed (SIGKILL) at its worst points, then the data set opened again the
// way the backup program opens it: every file is wholly as it was before, or wholly as the backup
// had it, and the user is told which.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QRegularExpression>

#include "companions/backup/backupfiles.h"
#include "companions/backup/okabacktexts.h"
#include "companions/backup/okabackwindows.h"
#include "companions/backup/tests/datasetfixture.h"
#include "runtime/records/databasecopy.h"
#include "runtime/testsupport/integrity.h"
#include "runtime/testsupport/ordinaryaccount.h"
#include "runtime/testsupport/restore.h"
#include "runtime/testsupport/windowhelpers.h"
#include "runtime/ui/appframe.h"
#include "runtime/ui/procedurethreads.h"
#include "runtime/zip/ziparchive.h"

namespace {

using namespace okaback;
using okabacktest::filesEnding;
using okabacktest::readAll;
using okabacktest::writeFile;

// The helper program beside this test program, stopped at one step of its work.
class StoppedHelper
{
public:
    explicit StoppedHelper(const QStringList &args)
    {
        m_process.setProgram(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath()
                             + QStringLiteral("/okaback_stophelper"));
        m_process.setArguments(args);
        m_process.start();
    }
    ~StoppedHelper() { kill(); }
    // The first line the helper says; empty when it says nothing before the hang time.
    QString line()
    {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(rt::test::HangMs))
                return QString();
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    void kill()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();   // SIGKILL
            m_process.waitForFinished(5000);
        }
    }

private:
    QProcess m_process;
};

// The data set as the fixture makes it, with shared settings that name the base name "ZRV" and
// the data set's folder for the generations, as the main program writes them.
class InterruptedTest : public okabacktest::DataSetFixture
{
protected:
    void SetUp() override
    {
        DataSetFixture::SetUp();
        const QString program = m_dir.file(QStringLiteral("program"));
        ASSERT_TRUE(QDir().mkpath(program));
        writeFile(QDir(program).filePath(QStringLiteral("Bramb.Ini")),
                  QStringLiteral("[USER]\r\nProg=ZRV\r\nDatadrive=%1\r\n").arg(dataSet()).toUtf8());
        writeFile(setSettings(), QStringLiteral("[SPECS]\r\nPath=%1\r\nVersion=6.0c\r\n").arg(program).toUtf8());
    }
    QString setSettings() const { return QDir(dataSet()).filePath(QStringLiteral("Bramb.Ini")); }
    QString mainSettings() const { return QDir(dataSet()).filePath(QStringLiteral("orva.INI")); }
    QString driveCopy() const { return driveCopyPath(drive(), QStringLiteral("ZRV")); }

    // Nothing a backup or restore keeps while it works is left: no journal, staging or safety copy.
    void expectNothingLeft()
    {
        EXPECT_TRUE(QDir(dataSet()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        EXPECT_TRUE(filesEnding(dataSet(), QStringLiteral(".restore")).isEmpty());
        EXPECT_TRUE(filesEnding(dataSet(), QStringLiteral(".Rotation")).isEmpty());
        EXPECT_TRUE(filesEnding(dataSet(), QStringLiteral(".Old")).isEmpty());
        EXPECT_TRUE(filesEnding(dataSet(), QStringLiteral(".new")).isEmpty());
        EXPECT_TRUE(filesEnding(drive(), QStringLiteral(".new")).isEmpty());
    }
};

TEST_F(InterruptedTest, ARestoreKilledAtAnyStepIsFinishedOrUndoneWhenTheSetIsNextOpened)
{
    FileOps ops;
    ASSERT_EQ(makeBackup(dataSet(), dataSet(), QStringLiteral("ZRV"), drive(), ops).outcome, BackupOutcome::Success);
    const QByteArray backupSettings = readAll(setSettings());
    const QByteArray backupMain = readAll(mainSettings());
    const QStringList backupNotes{QStringLiteral("DN1"), QStringLiteral("DN2")};
    const QStringList laterNotes{QStringLiteral("DN1"), QStringLiteral("DN3")};

    const struct
    {
        const char *step;   // where the restore is killed
        bool finished;      // the journal was written: the next open carries the restore through
    } cases[] = {
        {"restore-unpacked", false},
        {"restore-journal", true},
        {"restore-database", true},
        {"restore-setting", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        // The set after the backup: a note removed, one added, both settings files changed.
        if (deliveryNotes() != laterNotes) {
            deleteDeliveryNote("DN2");
            addDeliveryNotes({"DN3"});
        }
        writeFile(setSettings(), backupSettings + "Later=1\r\n");
        writeFile(mainSettings(), "[Main]\r\nXPos=99\r\n");
        ASSERT_EQ(deliveryNotes(), laterNotes);

        StoppedHelper helper({dataSet(), QStringLiteral("restore"), generation(1), QString::fromLatin1(c.step)});
        ASSERT_EQ(helper.line(), QStringLiteral("AT ") + QString::fromLatin1(c.step));
        helper.kill();

        const QStringList told = openDataSet();
        EXPECT_EQ(rt::test::integrityCheck(dataSet()), QStringLiteral("ok"));
        if (c.finished) {
            EXPECT_EQ(told, QStringList{programText(Text::RestoreFinishedOnOpen)});
            EXPECT_EQ(deliveryNotes(), backupNotes);
            EXPECT_EQ(readAll(setSettings()), backupSettings);
            EXPECT_EQ(readAll(mainSettings()), backupMain);
        } else {
            EXPECT_TRUE(told.isEmpty());
            EXPECT_EQ(deliveryNotes(), laterNotes);
            EXPECT_EQ(readAll(setSettings()), backupSettings + "Later=1\r\n");
            EXPECT_EQ(readAll(mainSettings()), QByteArray("[Main]\r\nXPos=99\r\n"));
        }
        expectNothingLeft();
    }
}

TEST_F(InterruptedTest, ABackupKilledDuringItsRotationLeavesEveryGenerationWhole)
{
    const struct
    {
        const char *step;   // where the backup is killed
        bool finished;      // the new archive had taken the place of generation 1
    } cases[] = {
        {"backup-packed", false},
        {"backup-journal", false},
        {"backup-dropped-3", false},
        {"backup-moved-2", false},
        {"backup-moved-1", false},
        {"backup-new-in-place", true},
        {"backup-drive-in-place", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        for (int n = 1; n <= 3; ++n)
            writeFile(generation(n), QByteArray("gen ") + QByteArray::number(n));
        writeFile(driveCopy(), "former drive copy");

        StoppedHelper helper({dataSet(), QStringLiteral("backup"), drive(), QString::fromLatin1(c.step)});
        ASSERT_EQ(helper.line(), QStringLiteral("AT ") + QString::fromLatin1(c.step));
        helper.kill();

        const QStringList told = openDataSet();
        QString error;
        if (c.finished) {
            EXPECT_EQ(told, QStringList{programText(Text::BackupFinishedOnOpen)});
            EXPECT_TRUE(rt::zip::testArchive(generation(1), &error)) << error.toStdString();
            EXPECT_EQ(readAll(generation(2)), "gen 1");
            EXPECT_EQ(readAll(generation(3)), "gen 2");
            EXPECT_TRUE(rt::zip::testArchive(driveCopy(), &error)) << error.toStdString();
        } else {
            EXPECT_EQ(told, QStringList{programText(Text::BackupUndoneOnOpen)});
            for (int n = 1; n <= 3; ++n)
                EXPECT_EQ(readAll(generation(n)), QByteArray("gen ") + QByteArray::number(n)) << "generation " << n;
            EXPECT_EQ(readAll(driveCopy()), "former drive copy");
        }
        expectNothingLeft();
        // The next backup starts from whole generations.
        FileOps ops;
        ASSERT_EQ(makeBackup(dataSet(), dataSet(), QStringLiteral("ZRV"), drive(), ops).outcome, BackupOutcome::Success);
        EXPECT_EQ(readAll(generation(2)).left(4), c.finished ? QByteArray("PK\x03\x04") : QByteArray("gen "));
    }
}

// Another data set whose backups go into the same folder, opened while a backup is at work there,
// leaves that backup's journal and new archive alone: they are not what a backup cut short left.
TEST_F(InterruptedTest, OpeningAnotherSetLeavesABackupAtWorkInTheSameFolderAlone)
{
    const QString other = m_dir.file(QStringLiteral("DATA002"));
    ASSERT_TRUE(QDir().mkpath(other));
    for (int n = 1; n <= 3; ++n)
        writeFile(generation(n), QByteArray("gen ") + QByteArray::number(n));
    StoppedHelper helper({dataSet(), QStringLiteral("backup"), drive(), QStringLiteral("backup-journal")});
    ASSERT_EQ(helper.line(), QStringLiteral("AT backup-journal"));

    const Recovery recovery = recoverInterrupted(other, dataSet(), QStringLiteral("ZRV"));
    EXPECT_EQ(recovery.backup, Interrupted::Nothing);
    EXPECT_EQ(filesEnding(dataSet(), QStringLiteral(".Rotation")), QStringList{QStringLiteral("ZRV.Rotation")});
    EXPECT_EQ(filesEnding(dataSet(), QStringLiteral(".new")), QStringList{QStringLiteral("ZRV01.Zip.new")});
    EXPECT_EQ(filesEnding(dataSet(), QStringLiteral(".Old")).size(), 3);

    // Once that backup is gone, what it left is settled.
    helper.kill();
    EXPECT_EQ(openDataSet(), QStringList{programText(Text::BackupUndoneOnOpen)});
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(readAll(generation(n)), QByteArray("gen ") + QByteArray::number(n));
    expectNothingLeft();
}

// A backup cut short whose journal names its copy on a drive folder where another backup, of
// another data set, now writes its copy under the same names: opening the first set settles its
// own backup and leaves the other's new copy alone.
TEST_F(InterruptedTest, SettlingABackupCutShortLeavesAnotherBackupsCopyOnTheSameDriveAlone)
{
    {
        StoppedHelper first({dataSet(), QStringLiteral("backup"), drive(), QStringLiteral("backup-packed")});
        ASSERT_EQ(first.line(), QStringLiteral("AT backup-packed"));
    }
    ASSERT_TRUE(QFileInfo::exists(driveCopy() + QStringLiteral(".new")));
    const QString other = m_dir.file(QStringLiteral("DATA002"));
    ASSERT_TRUE(QDir().mkpath(other));
    QString error;
    ASSERT_TRUE(rt::snapshotDatabase(QDir(dataSet()).filePath(QStringLiteral("orva.vrx")),
                                     QDir(other).filePath(QStringLiteral("orva.vrx")), &error))
        << error.toStdString();
    writeFile(QDir(other).filePath(QStringLiteral("Bramb.Ini")), "[SPECS]\r\nVersion=6.0c\r\nUser=Second\r\n");
    StoppedHelper second({other, QStringLiteral("backup"), drive(), QStringLiteral("backup-packed")});
    ASSERT_EQ(second.line(), QStringLiteral("AT backup-packed"));
    const QByteArray secondsCopy = readAll(driveCopy() + QStringLiteral(".new"));
    ASSERT_EQ(secondsCopy, readAll(QDir(other).filePath(QStringLiteral("ZRV01.Zip.new"))));

    const Recovery recovery = recoverInterrupted(dataSet(), dataSet(), QStringLiteral("ZRV"));
    EXPECT_EQ(recovery.backup, Interrupted::BackupUndone);
    EXPECT_EQ(readAll(driveCopy() + QStringLiteral(".new")), secondsCopy);
    EXPECT_TRUE(filesEnding(dataSet(), QStringLiteral(".new")).isEmpty());
    EXPECT_TRUE(filesEnding(dataSet(), QStringLiteral(".Rotation")).isEmpty());
}

// A restore taken up when the set is next opened whose mark for the programs that hold the set
// open cannot be written is undone, as a restore that ran whole is: the set is as it was.
TEST_F(InterruptedTest, ARestoreTakenUpOnOpenThatCannotLeaveItsMarkIsUndone)
{
    FileOps ops;
    ASSERT_EQ(makeBackup(dataSet(), dataSet(), QStringLiteral("ZRV"), drive(), ops).outcome, BackupOutcome::Success);
    deleteDeliveryNote("DN2");
    {
        StoppedHelper helper({dataSet(), QStringLiteral("restore"), generation(1), QStringLiteral("restore-journal")});
        ASSERT_EQ(helper.line(), QStringLiteral("AT restore-journal"));
    }
    // A folder where the mark goes: the mark's file cannot take its name.
    ASSERT_TRUE(QDir(dataSet()).mkpath(QStringLiteral("okaback.restored/in-the-way")));
    const QStringList told = openDataSet();
    EXPECT_EQ(told, QStringList{programText(Text::RestoreUndoneOnOpen)});
    EXPECT_EQ(deliveryNotes(), QStringList{QStringLiteral("DN1")});
    EXPECT_FALSE(QFileInfo::exists(QDir(dataSet()).filePath(QStringLiteral("okaback.restore"))));
}

// A journal of a restore or of a backup's rotation, or a restore's stamp, that is there but is no
// file to be read (a pipe, a link to a device, a folder, one larger than any journal) is never
// waited on nor read without end, and never taken for one that is missing: the restore or the
// backup it stands for is left, saying why, with the folders and safety copies it may name. A lock
// file so may stand for a live holder: the set is taken as held, and neither waited on nor read.
TEST_F(InterruptedTest, AJournalStampOrLockThatIsNoFileIsToldAndKept)
{
    const QString restoreJournal = QDir(dataSet()).filePath(QStringLiteral("okaback.restore"));
    const QString rotationJournal = QDir(dataSet()).filePath(QStringLiteral("ZRV.Rotation"));
    const QString stamp = QDir(dataSet()).filePath(QStringLiteral("okaback.restored"));
    const QString safety = QDir(dataSet()).filePath(QStringLiteral(".okaback-safety-kept"));
    const QString lock = QDir(dataSet()).filePath(QStringLiteral("okaback.lck"));
    const struct
    {
        const char *what;
        void (*make)(const QString &path);
        const char *why;
        const char *lockWhy;   // a lock file's limit is its own
    } cases[] = {
        {"a pipe", [](const QString &path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         "it is a device, a pipe or a folder, not a file", "it is a device, a pipe or a folder, not a file"},
        {"a link to a device", [](const QString &path) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)); },
         "it is a device, a pipe or a folder, not a file", "it is a device, a pipe or a folder, not a file"},
        {"a folder", [](const QString &path) { ASSERT_TRUE(QDir().mkpath(path)); },
         "it is a device, a pipe or a folder, not a file", "it is a device, a pipe or a folder, not a file"},
        {"larger than any journal", [](const QString &path) { writeFile(path, QByteArray(2 << 20, '\t')); },
         "it holds more than 1 MB", "it holds more than 4 kB"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir().mkpath(safety));
        writeFile(QDir(safety).filePath(QStringLiteral("orva.vrx")), "the set's former database");
        writeFile(safetyCopyPath(dataSet(), QStringLiteral("ZRV"), 1), "the former generation 1");
        auto remove = [](const QString &path) {
            QFile::remove(path);
            QDir(path).removeRecursively();
        };
        c.make(stamp);
        EXPECT_EQ(restoreStamp(dataSet()), QString());
        remove(stamp);

        c.make(restoreJournal);
        const Recovery restore = recoverInterrupted(dataSet());
        EXPECT_EQ(restore.restore, Interrupted::RestoreLeft);
        EXPECT_EQ(restore.detail, QStringLiteral("%1 cannot be read (%2)").arg(restoreJournal, QLatin1String(c.why)));
        EXPECT_EQ(readAll(QDir(safety).filePath(QStringLiteral("orva.vrx"))), "the set's former database");
        EXPECT_EQ(deliveryNotes(), (QStringList{QStringLiteral("DN1"), QStringLiteral("DN2")}));
        remove(restoreJournal);

        c.make(rotationJournal);
        const Recovery backup = recoverInterrupted(dataSet(), dataSet(), QStringLiteral("ZRV"));
        EXPECT_EQ(backup.backup, Interrupted::BackupLeft);
        EXPECT_EQ(backup.detail, QStringLiteral("%1 cannot be read (%2)").arg(rotationJournal, QLatin1String(c.why)));
        EXPECT_EQ(readAll(safetyCopyPath(dataSet(), QStringLiteral("ZRV"), 1)), "the former generation 1");
        remove(rotationJournal);

        // The set's lock: held, and nothing waits on it or reads it whole.
        c.make(lock);
        const DataSetLock held(dataSet());
        EXPECT_FALSE(held.isLocked());
        EXPECT_TRUE(held.heldByAnother());
        const RestoreResult refused = restoreBackup(generation(1), dataSet());
        EXPECT_EQ(refused.outcome, RestoreOutcome::Busy);
        EXPECT_TRUE(refused.detail.startsWith(QStringLiteral("The lock file %1, by which a backup or restore holds its "
                                                             "folder, cannot be read (%2): one may be running")
                                                  .arg(lock, QLatin1String(c.lockWhy))))
            << refused.detail.toStdString();
        EXPECT_EQ(deliveryNotes(), (QStringList{QStringLiteral("DN1"), QStringLiteral("DN2")}));
        remove(lock);
    }
}

// The set's lock file held by a backup or restore of another account, which this one may not
// read (made under that account's umask), or that is no file to be read (a folder, a link to a
// name that is gone): the set is held, never free. A program about to open the set is told so,
// naming the file, and reads nothing of it (not a restore's journal either); a backup and a
// restore are refused in the same words, and the generations of a folder whose lock cannot be
// read are left to the backup that may be at work there. With the lock file gone the set is
// taken. A child drops to an ordinary account where the tests run as root, who may read anything.
TEST_F(InterruptedTest, ALockThatCannotBeReadHoldsTheSet)
{
    const QString lock = QDir(dataSet()).filePath(QStringLiteral("okaback.lck"));
    const QString journal = QDir(dataSet()).filePath(QStringLiteral("okaback.restore"));
    const QString generationsLock = QDir(drive()).filePath(QStringLiteral("okaback-generations.lck"));
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
    for (const QString &dir : {dataSet(), drive()})
        ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 0777), 0);
    const QStringList set = QDir(dataSet()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : set)
        ASSERT_EQ(::chmod(QFile::encodeName(QDir(dataSet()).filePath(name)).constData(), 0666), 0);
    const struct
    {
        const char *what;
        void (*make)(const QString &path);
        const char *why;
    } cases[] = {
        {"another account's", [](const QString &path) { writeFile(path, "4711\norvaback\nhost\n"); ::chmod(QFile::encodeName(path).constData(), 0); },
         "Permission denied"},
        {"a folder", [](const QString &path) { ASSERT_TRUE(QDir().mkpath(path)); }, "it is a device, a pipe or a folder, not a file"},
        {"a link to a name that is gone", [](const QString &path) { ASSERT_TRUE(QFile::link(path + QStringLiteral(".gone"), path)); },
         "it is a link to a file that is not there, as when a drive or share is not connected"},
    };
    // A journal that is a pipe beside it would be waited on, were it read.
    ASSERT_EQ(::mkfifo(QFile::encodeName(journal).constData(), 0666), 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (!rt::test::leaveRoot())
                ::_exit(9);
            c.make(lock);
            const QString held = QStringLiteral("The lock file %1, by which a backup or restore holds its folder, cannot be "
                                                "read (%2): one may be running, perhaps of another user. Try again once it "
                                                "has ended; if none is running, remove that file.")
                                     .arg(lock, QLatin1String(c.why));
            std::unique_ptr<DataSetLock> taken;
            int waits = 0;
            const Recovery recovery = holdDataSet(dataSet(), &taken, [&waits] { ++waits; });
            if (taken || waits > 0 || recovery.heldUnreadably != held || recovery.restore != Interrupted::Nothing)
                ::_exit(1);
            if (restoreBackup(generation(1), dataSet()).detail != held)
                ::_exit(2);
            FileOps ops;
            const BackupResult backup = makeBackup(dataSet(), dataSet(), QStringLiteral("ZRV"), drive(), ops);
            if (backup.outcome != BackupOutcome::Busy || backup.detail != held)
                ::_exit(3);
            QFile::remove(lock);
            QDir(lock).removeRecursively();
            // The folder of the copies on the drive, the same way.
            c.make(generationsLock);
            const BackupResult toDrive = makeBackup(dataSet(), dataSet(), QStringLiteral("ZRV"), drive(), ops);
            if (toDrive.outcome != BackupOutcome::Busy
                || toDrive.detail != QString(held).replace(lock, generationsLock)
                || QFileInfo::exists(generation(1)))
                ::_exit(4);
            QFile::remove(generationsLock);
            QDir(generationsLock).removeRecursively();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the set taken as free, 2: a restore, 3: a backup not refused in words, "
                                             "4: the drive's folder, 9: the account could not be dropped";
        QFile::remove(lock);
        QDir(lock).removeRecursively();
    }
    // Once gone, the set is taken, and the journal read (a pipe is no journal: told, and left).
    std::unique_ptr<DataSetLock> taken;
    const Recovery recovery = holdDataSet(dataSet(), &taken, {});
    EXPECT_TRUE(taken && taken->isLocked());
    EXPECT_TRUE(recovery.heldUnreadably.isEmpty());
    EXPECT_EQ(recovery.restore, Interrupted::RestoreLeft);
}

// Files named as a killed writer's temporaries: the program's own, ".<name>.orvatmp-XXXXXX",
// and the zip library's beside a new archive, "<name>.new.XXXXXX".
QStringList temporariesIn(const QString &dir)
{
    static const QRegularExpression form(QStringLiteral("^(\\..+\\.orvatmp-|.+\\.new\\.)[A-Za-z0-9]{6}$"));
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(form);
}

// A backup and a restore killed just before each rename they make, also those inside the zip
// library: the next start of the program leaves no temporary behind, in the backup folder, on the
// drive or in the data set's folder, and a user's own file of a like name stays.
TEST_F(InterruptedTest, AKillAtAnyRenameLeavesNoTemporaryAfterTheNextStart)
{
    writeFile(QDir(dataSet()).filePath(QStringLiteral("orva.INI.bak")), "the user's own copy");
    writeFile(QDir(dataSet()).filePath(QStringLiteral("orva.INI.before")), "the user's own copy");
    writeFile(QDir(drive()).filePath(QStringLiteral("holiday.jpg")), "the user's own file");
    for (const QString &work : {QStringLiteral("backup"), QStringLiteral("restore")}) {
        int stops = 0;
        if (work == QLatin1String("restore")) {
            FileOps ops;
            ASSERT_EQ(makeBackup(dataSet(), dataSet(), QStringLiteral("ZRV"), drive(), ops).outcome, BackupOutcome::Success);
        }
        for (int n = 1;; ++n) {
            SCOPED_TRACE(work.toStdString() + " rename " + std::to_string(n));
            if (work == QLatin1String("backup"))
                for (int g = 1; g <= 3; ++g)
                    writeFile(generation(g), QByteArray("gen ") + QByteArray::number(g));
            StoppedHelper helper({dataSet(), work, work == QLatin1String("backup") ? drive() : generation(1),
                                  QStringLiteral("rename:%1").arg(n)});
            const QString said = helper.line();
            ASSERT_FALSE(said.isEmpty());
            helper.kill();
            if (said.startsWith(QLatin1String("DONE")))
                break;
            ++stops;
            (void)openDataSet();
            EXPECT_EQ(temporariesIn(dataSet()), QStringList{}) << said.toStdString();
            EXPECT_EQ(temporariesIn(drive()), QStringList{}) << said.toStdString();
            expectNothingLeft();
        }
        EXPECT_GE(stops, 5) << work.toStdString();
    }
    EXPECT_EQ(readAll(QDir(dataSet()).filePath(QStringLiteral("orva.INI.bak"))), "the user's own copy");
    EXPECT_EQ(readAll(QDir(dataSet()).filePath(QStringLiteral("orva.INI.before"))), "the user's own copy");
    EXPECT_EQ(readAll(QDir(drive()).filePath(QStringLiteral("holiday.jpg"))), "the user's own file");
}

} // namespace

// A restore cut short is finished on a worker thread while the frame goes on painting: a
// recovery that takes longer than a moment shows the busy window until it is done, then tells
// what it did.
TEST_F(InterruptedTest, ARestoreCutShortIsFinishedBehindThePaintedFrameWithTheBusyWindow)
{
    FileOps ops;
    ASSERT_EQ(makeBackup(dataSet(), dataSet(), QStringLiteral("ZRV"), drive(), ops).outcome, BackupOutcome::Success);
    {
        StoppedHelper helper({dataSet(), QStringLiteral("restore"), generation(1), QStringLiteral("restore-journal")});
        ASSERT_EQ(helper.line(), QStringLiteral("AT restore-journal"));
    }
    std::atomic<bool> held{false}, release{false};
    setStepHook([&](const char *step) {
        if (std::strcmp(step, "restore-database") != 0)
            return;
        held = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    const rt::test::OnExit unhook([] { setStepHook({}); });
    readDataSet();
    rt::AppFrame frame(QStringLiteral("Backup"));
    frame.show();
    QStringList told;
    bool ended = false;
    (void)rt::ProcedureThreads::start([&] {
        told = recoverBehindFrame();
        ended = true;
    });
    const auto busy = [] {
        for (QWidget *top : QApplication::allWidgets())
            if (auto *label = qobject_cast<QLabel *>(top);
                label && label->isVisible() && label->text() == QLatin1String("System busy ...... please wait"))
                return true;
        return false;
    };
    // The event loop keeps turning while the recovery is held at its database step.
    ASSERT_TRUE(rt::test::pumpUntil([&] { return held && busy(); }));
    EXPECT_TRUE(frame.widget()->isVisible());
    EXPECT_FALSE(ended);
    release = true;
    ASSERT_TRUE(rt::test::pumpUntil([&] { return ended; }));
    EXPECT_EQ(told, QStringList{programText(Text::RestoreFinishedOnOpen)});
    EXPECT_FALSE(busy());
    EXPECT_EQ(rt::test::integrityCheck(dataSet()), QStringLiteral("ok"));
    expectNothingLeft();
    rt::test::endProcedureThreads();
}
