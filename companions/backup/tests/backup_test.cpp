// The backup program: names and settings, rotation of the generations with a failure injected at
// every step, what an archive holds, restoring (also into a data set that is open), hostile
// archives, and the windows offscreen.
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <utility>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStorageInfo>
#include <QTest>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/keepingfiles.h"
#include "base/dictionary/systemfiles.h"
#include "base/dictionary/tradefiles.h"
#include "base/support/browseanytable.h"
#include "companions/backup/backupfiles.h"
#include "companions/backup/okabackwindows.h"
#include "companions/backup/tests/datasetfixture.h"
#include "companions/backup/tests/hostilearchives.h"
#include "companions/backup/tests/setshapes.h"
#include "runtime/core/inifile.h"
#include "runtime/core/language.h"
#include "runtime/core/systemreason.h"
#include "runtime/records/databasecopy.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/testsupport/filesizelimit.h"
#include "runtime/testsupport/packed.h"
#include "runtime/testsupport/restore.h"
#include "runtime/testsupport/smallfilesystem.h"
#include "runtime/testsupport/tempdir.h"
#include "runtime/ui/procedurethreads.h"
#include "runtime/ui/window.h"
#include "runtime/zip/ziparchive.h"

namespace {

using namespace okaback;
using okabacktest::readAll;
using okabacktest::writeFile;
using okabacktest::writeZip;
using okabacktest::filesEnding;
using okabacktest::PageFile;
using okabacktest::rootPage;
using okabacktest::writeZipWithZeros;
using okabacktest::ZerosEntry;

// ---- names and settings -------------------------------------------------------------------------

TEST(BackupNames, FolderAndBaseNameAreJoinedWithASeparator)
{
    EXPECT_EQ(driveCopyPath(QStringLiteral("/media/stick"), QStringLiteral("ZRV")), QStringLiteral("/media/stick/ZRV.Zip"));
    EXPECT_EQ(driveCopyPath(QStringLiteral("/media/stick/  "), QStringLiteral("ZRV")), QStringLiteral("/media/stick/ZRV.Zip"));
    EXPECT_EQ(driveCopyPath(QStringLiteral("/"), QStringLiteral("ZRV")), QStringLiteral("/ZRV.Zip"));
    EXPECT_EQ(generationPath(QStringLiteral("/data/DATA001"), QStringLiteral("ZRV"), 1), QStringLiteral("/data/DATA001/ZRV01.Zip"));
    EXPECT_EQ(generationPath(QStringLiteral("/data/DATA001 "), QStringLiteral("ZRV"), 3), QStringLiteral("/data/DATA001/ZRV03.Zip"));
    EXPECT_EQ(safetyCopyPath(QStringLiteral("/d"), QStringLiteral("ZRV"), 2), QStringLiteral("/d/ZRV02.Old"));
}

TEST(BackupSettingsTest, DefaultsAndTheSharedSettingsFile)
{
    rt::test::TempDir dir;
    const QString set = dir.file(QStringLiteral("set"));
    ASSERT_TRUE(QDir().mkpath(set));
    // No "Path": the program directory is "1", below which no settings lie.
    BackupSettings s = readBackupSettings(set);
    EXPECT_EQ(s.programDir, QStringLiteral("1"));
    EXPECT_EQ(s.baseName, QStringLiteral("QzSys"));
    EXPECT_EQ(s.dataDir, set);

    const QString prog = dir.file(QStringLiteral("prog"));
    ASSERT_TRUE(QDir().mkpath(prog));
    writeFile(set + QStringLiteral("/Bramb.Ini"), QStringLiteral("[Specs]\nPath=%1\n").arg(prog).toUtf8());
    writeFile(prog + QStringLiteral("/BRAMB.INI"),
              QStringLiteral("[USER]\nProg=ABCDEFGHIJ\nDatadrive=%1\n").arg(dir.file(QStringLiteral("elsewhere"))).toUtf8());
    s = readBackupSettings(set);
    EXPECT_EQ(s.programDir, prog);
    EXPECT_EQ(s.baseName, QStringLiteral("ABCDEFG"));
    EXPECT_EQ(s.dataDir, dir.file(QStringLiteral("elsewhere")));
}

// ---- making a backup ------------------------------------------------------------------------------

class BackupTest : public okabacktest::DataSetFixture
{
};

TEST_F(BackupTest, TheArchiveHoldsExactlyTheRecordDatabaseAndTheSettingsFiles)
{
    writeFile(QDir(dataSet()).filePath(QStringLiteral("notes.txt")), "not part of a data set");
    writeFile(QDir(dataSet()).filePath(QStringLiteral("Old.ZIP")), "an older archive");
    FileOps ops;
    ASSERT_EQ(makeBackup(dataSet(), dataSet(), QStringLiteral("ZRV"), drive(), ops).outcome, BackupOutcome::Success);
    for (const QString &archive : {generation(1), driveCopyPath(drive(), QStringLiteral("ZRV"))}) {
        QStringList names;
        QString error;
        ASSERT_TRUE(rt::zip::listArchive(archive, &names, &error)) << error.toStdString();
        names.sort(Qt::CaseInsensitive);
        EXPECT_EQ(names, (QStringList{QStringLiteral("Bramb.Ini"), QStringLiteral("orva.INI"), QStringLiteral("orva.vrx")}));
        EXPECT_TRUE(rt::zip::testArchive(archive, &error)) << error.toStdString();
    }
}

// A settings file's name that leads to a pipe (or a device) names no file of the set: the backup
// and the restore's safety copy leave it out instead of waiting on it for ever.
TEST_F(BackupTest, ASettingsNameThatLeadsToAPipeIsNoFileOfTheSet)
{
    const QString pipe = QDir(drive()).filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString settings = QDir(dataSet()).filePath(QStringLiteral("orva.INI"));
    ASSERT_TRUE(QFile::remove(settings));
    ASSERT_TRUE(QFile::link(pipe, settings));
    FileOps ops;
    ASSERT_EQ(makeBackup(dataSet(), dataSet(), QStringLiteral("ZRV"), drive(), ops).outcome, BackupOutcome::Success);
    QStringList names;
    QString error;
    ASSERT_TRUE(rt::zip::listArchive(generation(1), &names, &error)) << error.toStdString();
    names.sort(Qt::CaseInsensitive);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Bramb.Ini"), QStringLiteral("orva.vrx")}));
    const RestoreResult result = restoreBackup(generation(1), dataSet());
    EXPECT_EQ(result.outcome, RestoreOutcome::Success) << result.detail.toStdString();
}

// Generations 1..existing hold "gen n"; after a backup the new one is 1, the former 1 and 2 are
// 2 and 3, the former 3 is gone; no safety or temporary file is left.
TEST_F(BackupTest, RotationWithNoneToThreeGenerations)
{
    for (int existing = 0; existing <= 3; ++existing) {
        SCOPED_TRACE(existing);
        for (int n = 1; n <= 3; ++n)
            QFile::remove(generation(n));
        for (int n = 1; n <= existing; ++n)
            writeFile(generation(n), QByteArray("gen ") + QByteArray::number(n));
        FileOps ops;
        ASSERT_EQ(makeBackup(dataSet(), dataSet(), QStringLiteral("ZRV"), drive(), ops).outcome, BackupOutcome::Success);
        QString error;
        EXPECT_TRUE(rt::zip::testArchive(generation(1), &error)) << error.toStdString();
        EXPECT_EQ(QFileInfo::exists(generation(2)), existing >= 1);
        EXPECT_EQ(QFileInfo::exists(generation(3)), existing >= 2);
        if (existing >= 1) {
            EXPECT_EQ(readAll(generation(2)), "gen 1");
        }
        if (existing >= 2) {
            EXPECT_EQ(readAll(generation(3)), "gen 2");
        }
        EXPECT_TRUE(filesEnding(dataSet(), QStringLiteral(".Old")).isEmpty());
        EXPECT_TRUE(filesEnding(dataSet(), QStringLiteral(".new")).isEmpty());
        EXPECT_TRUE(filesEnding(drive(), QStringLiteral(".new")).isEmpty());
    }
}

// File operations that fail at the n-th copy, rename or remove and work otherwise.
class FailingOps : public FileOps
{
public:
    explicit FailingOps(int failAt) : m_failAt(failAt) {}
    bool copy(const QString &from, const QString &to, QString *reason) override
    {
        return step(reason) && FileOps::copy(from, to, reason);
    }
    bool rename(const QString &from, const QString &to, QString *reason) override
    {
        return step(reason) && FileOps::rename(from, to, reason);
    }
    bool remove(const QString &path, QString *reason) override { return step(reason) && FileOps::remove(path, reason); }
    int steps() const { return m_count; }

private:
    bool step(QString *reason)
    {
        if (++m_count != m_failAt)
            return true;
        if (reason)
            *reason = QStringLiteral("step %1 failed").arg(m_count);
        return false;
    }
    int m_failAt;
    int m_count = 0;
};

TEST_F(BackupTest, AFailureAtAnyStepLeavesTheGenerationsAndTheDriveCopyAsTheyWere)
{
    const QString driveCopy = driveCopyPath(drive(), QStringLiteral("ZRV"));
    // A run without a failure: its steps before the safety copies are dropped are the ones to
    // break (copies, rotation, the drive copy put in place).
    int stepsToBreak = 0;
    {
        for (int n = 1; n <= 3; ++n)
            writeFile(generation(n), QByteArray("gen ") + QByteArray::number(n));
        FailingOps counting(0);
        ASSERT_EQ(makeBackup(dataSet(), dataSet(), QStringLiteral("ZRV"), drive(), counting).outcome, BackupOutcome::Success);
        stepsToBreak = counting.steps() - 3;   // the last three remove the safety copies
        ASSERT_GE(stepsToBreak, 8);
    }
    for (int failAt = 1; failAt <= stepsToBreak; ++failAt) {
        SCOPED_TRACE(failAt);
        std::map<int, QByteArray> before;
        for (int n = 1; n <= 3; ++n) {
            writeFile(generation(n), QByteArray("gen ") + QByteArray::number(n));
            before[n] = readAll(generation(n));
        }
        writeFile(driveCopy, "former drive copy");
        FailingOps ops(failAt);
        const BackupResult result = makeBackup(dataSet(), dataSet(), QStringLiteral("ZRV"), drive(), ops);
        EXPECT_NE(result.outcome, BackupOutcome::Success);
        // Whatever failed, the word says why.
        EXPECT_TRUE(result.detail.contains(QStringLiteral("(step %1 failed)").arg(failAt))) << result.detail.toStdString();
        EXPECT_FALSE(result.safetyKept);
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ(readAll(generation(n)), before[n]) << "generation " << n;
        EXPECT_EQ(readAll(driveCopy), "former drive copy");
        EXPECT_TRUE(filesEnding(dataSet(), QStringLiteral(".Old")).isEmpty());
        EXPECT_TRUE(filesEnding(dataSet(), QStringLiteral(".new")).isEmpty());
        EXPECT_TRUE(filesEnding(drive(), QStringLiteral(".new")).isEmpty());
    }
}

TEST_F(BackupTest, AFolderThatCannotBeWrittenFailsOnTheDriveSideAndUndoesEverything)
{
    writeFile(generation(1), "gen 1");
    FileOps ops;
    const BackupResult result =
        makeBackup(dataSet(), dataSet(), QStringLiteral("ZRV"), m_dir.file(QStringLiteral("no/such/folder")), ops);
    EXPECT_EQ(result.outcome, BackupOutcome::DriveFailed);
    EXPECT_TRUE(result.detail.contains(QString::fromLocal8Bit(std::strerror(ENOENT)))) << result.detail.toStdString();
    EXPECT_EQ(readAll(generation(1)), "gen 1");
    EXPECT_FALSE(QFileInfo::exists(generation(2)));
}

// Backs the two data sets `sets` up `runs` times each, both at once, each in a child process of
// its own, into the generations folder and drive folder `where` gives for it; `prepare` runs first
// in each child. The number of backups that failed (each told on stderr), or that `prepare`'s
// checks counted into the child's tally.
int backUpTwoSetsAtOnce(const QString (&sets)[2], int runs, const std::function<std::pair<QString, QString>(int)> &where,
                        const std::function<void(int, int *)> &prepare = {})
{
    pid_t backups[2];
    for (int b = 0; b < 2; ++b) {
        backups[b] = ::fork();
        if (backups[b] < 0)
            return -1;
        if (backups[b] == 0) {
            int wrong = 0;
            if (prepare)
                prepare(b, &wrong);
            const auto [generations, drive] = where(b);
            for (int run = 0; run < runs; ++run) {
                FileOps ops;
                const BackupResult result = makeBackup(sets[b], generations, QStringLiteral("ZRV"), drive, ops);
                if (result.outcome != BackupOutcome::Success) {
                    std::fprintf(stderr, "backup %d failed: %s\n", b, qPrintable(result.detail));
                    ++wrong;
                }
            }
            ::_exit(wrong);
        }
    }
    int wrong = 0;
    for (const pid_t backup : backups) {
        int status = 0;
        if (::waitpid(backup, &status, 0) != backup || !WIFEXITED(status))
            return -1;
        wrong += WEXITSTATUS(status);
    }
    return wrong;
}

// Two data sets backed up over and over into one generations folder at once, each by a process
// of its own: every backup goes through (one waits while the other rotates the generations), and
// the folder ends with three sound generations and nothing else of theirs.
TEST_F(BackupTest, TwoDataSetsBackedUpIntoOneFolderAtOnceTakeTurns)
{
    const QString shared = m_dir.file(QStringLiteral("backups"));
    const QString other = m_dir.file(QStringLiteral("DATA002"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_TRUE(QDir().mkpath(other));
    QString error;
    ASSERT_TRUE(rt::snapshotDatabase(QDir(dataSet()).filePath(QStringLiteral("orva.vrx")),
                                     QDir(other).filePath(QStringLiteral("orva.vrx")), &error))
        << error.toStdString();
    writeFile(QDir(other).filePath(QStringLiteral("Bramb.Ini")), "[SPECS]\r\nVersion=6.0c\r\n");
    for (int b = 0; b < 2; ++b)
        ASSERT_TRUE(QDir().mkpath(m_dir.file(QStringLiteral("stick%1").arg(b))));
    constexpr int Runs = 8;
    const QString sets[2] = {dataSet(), other};
    const int failed = backUpTwoSetsAtOnce(sets, Runs, [&](int b) {
        return std::pair{shared, m_dir.file(QStringLiteral("stick%1").arg(b))};
    });
    EXPECT_EQ(failed, 0) << "failed backups of " << 2 * Runs;
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(rt::zip::testArchive(generationPath(shared, QStringLiteral("ZRV"), n), &error)) << error.toStdString();
    QStringList left = QDir(shared).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, (QStringList{QStringLiteral("ZRV01.Zip"), QStringLiteral("ZRV02.Zip"), QStringLiteral("ZRV03.Zip")}));
}

// Two data sets, each with its generations in its own folder, backed up over and over at once by
// a process each, with their copies going to one folder of a drive: every backup goes through,
// and each that says so has its own set in the copy it names at that moment.
TEST_F(BackupTest, TwoDataSetsBackedUpToOneDriveFolderAtOnceEachHoldTheirOwnCopy)
{
    const QString other = m_dir.file(QStringLiteral("DATA002"));
    ASSERT_TRUE(QDir().mkpath(other));
    QString error;
    ASSERT_TRUE(rt::snapshotDatabase(QDir(dataSet()).filePath(QStringLiteral("orva.vrx")),
                                     QDir(other).filePath(QStringLiteral("orva.vrx")), &error))
        << error.toStdString();
    const QString sets[2] = {dataSet(), other};
    const QByteArray own[2] = {"[SPECS]\r\nVersion=6.0c\r\nUser=Farm A\r\n", "[SPECS]\r\nVersion=6.0c\r\nUser=Farm B\r\n"};
    for (int b = 0; b < 2; ++b)
        writeFile(QDir(sets[b]).filePath(QStringLiteral("Bramb.Ini")), own[b]);
    const QString copy = driveCopyPath(drive(), QStringLiteral("ZRV"));
    constexpr int Runs = 8;
    const int wrong = backUpTwoSetsAtOnce(sets, Runs, [&](int b) { return std::pair{sets[b], drive()}; }, [&](int b, int *wrong) {
        // The copy as the backup leaves it, before it says how it went.
        setStepHook([&copy, &own, b, wrong](const char *step) {
            QByteArray settings;
            QString why;
            if (std::strcmp(step, "backup-drive-in-place") == 0
                && (!rt::zip::readArchiveEntry(copy, QStringLiteral("Bramb.Ini"), 1 << 16, &settings, &why)
                    || settings != own[b])) {
                std::fprintf(stderr, "backup %d names a copy holding %s %s\n", b, settings.constData(), qPrintable(why));
                ++*wrong;
            }
        });
    });
    EXPECT_EQ(wrong, 0) << "backups of " << 2 * Runs << " that failed or named another set's copy";
    EXPECT_TRUE(rt::zip::testArchive(copy, &error)) << error.toStdString();
    EXPECT_EQ(QDir(drive()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ZRV.Zip")});
}

TEST_F(BackupTest, OneBackupOrRestoreOfADataSetAtATime)
{
    const DataSetLock held(dataSet());
    ASSERT_TRUE(held.isLocked());
    FileOps ops;
    EXPECT_EQ(makeBackup(dataSet(), dataSet(), QStringLiteral("ZRV"), drive(), ops).outcome, BackupOutcome::Busy);
    EXPECT_EQ(restoreBackup(generation(1), dataSet()).outcome, RestoreOutcome::Busy);
    EXPECT_FALSE(QFileInfo::exists(generation(1)));
}

TEST_F(BackupTest, TheLastBackupCountsTheDeliveryNotesOnlyWhenMrSpesHasItsRecord)
{
    ASSERT_TRUE(recordLastBackup());
    rt::FileManager &spes = ACCESS_MrSpes();
    ASSERT_TRUE(spes.open());
    spes.file().set(-1);
    ASSERT_TRUE(spes.file().next());
    EXPECT_EQ(rt::test::packed(SPES().LastBackup), 2);
    ASSERT_TRUE(spes.deleteRecord());
    spes.close();
    ASSERT_TRUE(recordLastBackup());
    ASSERT_TRUE(spes.open());
    EXPECT_EQ(spes.file().records(), 0);
    spes.close();
}

// ---- restoring ----------------------------------------------------------------------------------

TEST_F(BackupTest, ARestoredSetShowsTheRecordsOfItsBackupAlsoToAConnectionThatStayedOpen)
{
    FileOps ops;
    ASSERT_EQ(makeBackup(dataSet(), dataSet(), QStringLiteral("ZRV"), drive(), ops).outcome, BackupOutcome::Success);
    // The main program keeps the data set open while the backup program works in it.
    rt::FileManager &notes = ACCESS_MrDelNH();
    ASSERT_TRUE(notes.open());
    deleteDeliveryNote("DN2");
    addDeliveryNotes({"DN3"});
    writeFile(QDir(dataSet()).filePath(QStringLiteral("orva.INI")), "[Main]\r\nXPos=99\r\n");
    ASSERT_EQ(deliveryNotes(), (QStringList{QStringLiteral("DN1"), QStringLiteral("DN3")}));

    const RestoreResult result = restoreBackup(generation(1), dataSet());
    ASSERT_EQ(result.outcome, RestoreOutcome::Success) << result.detail.toStdString();
    EXPECT_EQ(deliveryNotes(), (QStringList{QStringLiteral("DN1"), QStringLiteral("DN2")}));
    EXPECT_EQ(readAll(QDir(dataSet()).filePath(QStringLiteral("orva.INI"))), "[Main]\r\nXPos=1\r\n");
    notes.close();
    // No staging or safety folder is left behind.
    EXPECT_TRUE(QDir(dataSet()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    // The drive copy restores the same way.
    deleteDeliveryNote("DN1");
    ASSERT_EQ(restoreBackup(driveCopyPath(drive(), QStringLiteral("ZRV")), dataSet()).outcome, RestoreOutcome::Success);
    EXPECT_EQ(deliveryNotes(), (QStringList{QStringLiteral("DN1"), QStringLiteral("DN2")}));
}

// What a station working in the data set writes, over and over until it is stopped: a window's
// place in "orva.INI", the set's address keys in its "Bramb.Ini" and, as choosing the set does,
// the program's version over the version it read, when that needed no conversion.
[[noreturn]] void workAsAStation(const QString &dataSet, int station)
{
    rt::IniFile main(QDir(dataSet).filePath(QStringLiteral("orva.INI")));
    rt::IniFile set(QDir(dataSet).filePath(QStringLiteral("Bramb.Ini")));
    const QString section = QStringLiteral("Station%1").arg(station);
    for (qint64 n = 0;; ++n) {
        (void)main.setValue(section, u"XPos", n);
        (void)set.setValue(u"SPECS", u"Telephone", QStringLiteral("021 %1").arg(n));
        const QString read = set.value(u"SPECS", u"Version", QStringLiteral("1"));
        if (read == QLatin1String("6.0c"))
            (void)set.setValueIf(u"SPECS", u"Version", QStringLiteral("6.0c"),
                                 [&read](const std::optional<QString> &now) { return now == read; });
    }
}

// Restores beside three stations writing the set's settings files: every restore puts the
// backup's settings in place whole, and the set's version always stands beside the data of the
// same backup.
TEST_F(BackupTest, ARestoreBesideStationsWritingSettingsKeepsTheBackupsSettingsAndVersion)
{
    // Backup A: notes DN1 and DN2, version 6.0c; backup B: DN1 only, version 6.0b.
    const QString settings = QDir(dataSet()).filePath(QStringLiteral("Bramb.Ini"));
    const QString mainSettings = QDir(dataSet()).filePath(QStringLiteral("orva.INI"));
    const QString archives[2] = {m_dir.file(QStringLiteral("A.zip")), m_dir.file(QStringLiteral("B.zip"))};
    const char *versions[2] = {"6.0c", "6.0b"};
    const QStringList notes[2] = {{QStringLiteral("DN1"), QStringLiteral("DN2")}, {QStringLiteral("DN1")}};
    for (int a = 0; a < 2; ++a) {
        if (a == 1)
            deleteDeliveryNote("DN2");
        writeFile(settings, QByteArray("[SPECS]\r\nVersion=") + versions[a] + "\r\n");
        writeFile(mainSettings, QByteArray("[Restored]\r\nFrom=") + "AB"[a] + "\r\n");
        QString error;
        ASSERT_TRUE(packDataSet(dataSet(), archives[a], &error)) << error.toStdString();
    }
    pid_t stations[3];
    for (int station = 0; station < 3; ++station) {
        stations[station] = ::fork();
        ASSERT_GE(stations[station], 0);
        if (stations[station] == 0)
            workAsAStation(dataSet(), station);
    }
    const rt::test::OnExit stop([&stations] {
        for (const pid_t station : stations) {
            ::kill(station, SIGKILL);
            ::waitpid(station, nullptr, 0);
        }
    });
    constexpr int Restores = 12;
    int lost = 0;
    for (int run = 0; run < Restores; ++run) {
        const int a = run % 2;
        const RestoreResult result = restoreBackup(archives[a], dataSet());
        ASSERT_EQ(result.outcome, RestoreOutcome::Success) << result.detail.toStdString();
        const bool whole = rt::IniFile(mainSettings).value(u"Restored", u"From") == QLatin1Char("AB"[a])
                           && rt::IniFile(settings).value(u"SPECS", u"Version") == QLatin1String(versions[a])
                           && deliveryNotes() == notes[a];
        lost += whole ? 0 : 1;
    }
    EXPECT_EQ(lost, 0) << "restores that lost the backup's settings or version, of " << Restores;
}

// Restores beside a program that opens the set's database, reads it and closes it again, over
// and over: a database briefly busy with that program's opening or closing is waited for, as
// every other read waits, and never taken for one that holds no data set.
TEST_F(BackupTest, ARestoreBesideAProgramOpeningTheDatabaseWaitsForIt)
{
    const QString database = QDir(dataSet()).filePath(QStringLiteral("orva.vrx"));
    QString error;
    ASSERT_TRUE(packDataSet(dataSet(), m_dir.file(QStringLiteral("A.zip")), &error)) << error.toStdString();
    const pid_t opener = ::fork();
    ASSERT_GE(opener, 0);
    if (opener == 0) {
        for (;;) {
            sqlite3 *db = nullptr;
            if (sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
                (void)sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
    }
    const rt::test::OnExit stop([opener] {
        ::kill(opener, SIGKILL);
        ::waitpid(opener, nullptr, 0);
    });
    constexpr int Restores = 20;
    int failed = 0;
    for (int run = 0; run < Restores; ++run) {
        const RestoreResult result = restoreBackup(m_dir.file(QStringLiteral("A.zip")), dataSet());
        if (result.outcome != RestoreOutcome::Success) {
            ADD_FAILURE() << result.detail.toStdString();
            ++failed;
        }
    }
    EXPECT_EQ(failed, 0) << "restores that failed, of " << Restores;
    EXPECT_EQ(deliveryNotes(), (QStringList{QStringLiteral("DN1"), QStringLiteral("DN2")}));
}

// Another program holds the set's database longer than a restore waits: just after the restore
// has started, alone (no reader gets in) or as a writer (readers pass, the restore's write waits),
// or just after the backup's database has taken its place. The restore says that the database is
// in use by another program and leaves the set wholly as it was, saying so, or it is wholly
// restored; it never says that the set's folder holds no data set.
TEST_F(BackupTest, ADatabaseHeldByAnotherProgramLeavesTheSetWholeAndIsToldAsInUse)
{
    const QString database = QDir(dataSet()).filePath(QStringLiteral("orva.vrx"));
    const QString settings = QDir(dataSet()).filePath(QStringLiteral("orva.INI"));
    QString error;
    ASSERT_TRUE(packDataSet(dataSet(), m_dir.file(QStringLiteral("A.zip")), &error)) << error.toStdString();
    const QByteArray backupSettings = readAll(settings);
    constexpr const char *Alone = "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; CREATE TABLE held(x); DROP TABLE held;";
    constexpr const char *Writing = "BEGIN IMMEDIATE; CREATE TABLE held(x);";
    const struct
    {
        const char *step;   // where the other program takes the database
        const char *hold;
        bool restored;
    } cases[] = {
        {"restore-unpacked", Alone, false},
        {"restore-unpacked", Writing, false},
        {"restore-database", Alone, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.step) + " " + c.hold);
        // The set has changed since the backup: a note fewer, other settings.
        addDeliveryNotes({"DN3"});
        writeFile(settings, "[Main]\r\nXPos=2\r\n");
        const QByteArray ownSettings = readAll(settings);
        int release[2] = {-1, -1};
        ASSERT_EQ(::pipe(release), 0);
        pid_t holder = -1;
        setStepHook([&](const char *step) {
            if (std::strcmp(step, c.step) != 0 || holder >= 0)
                return;
            int ready[2];
            ASSERT_EQ(::pipe(ready), 0);
            holder = ::fork();
            if (holder == 0) {
                // Another program takes the database and holds it until the restore has ended.
                sqlite3 *db = nullptr;
                sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
                const char answer = sqlite3_exec(db, c.hold, nullptr, nullptr, nullptr) == SQLITE_OK ? '1' : '0';
                (void)!::write(ready[1], &answer, 1);
                char done = 0;
                (void)!::read(release[0], &done, 1);
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                sqlite3_close(db);
                ::_exit(0);
            }
            char answer = 0;
            ASSERT_EQ(::read(ready[0], &answer, 1), 1);
            ::close(ready[0]);
            ::close(ready[1]);
            ASSERT_EQ(answer, '1');
        });
        const rt::test::OnExit stop([&] {
            setStepHook({});
            (void)!::write(release[1], "x", 1);
            if (holder > 0)
                ::waitpid(holder, nullptr, 0);
            ::close(release[0]);
            ::close(release[1]);
        });
        const RestoreResult result = restoreBackup(m_dir.file(QStringLiteral("A.zip")), dataSet());
        (void)!::write(release[1], "x", 1);
        ::waitpid(holder, nullptr, 0);
        holder = 0;
        EXPECT_FALSE(result.detail.contains(QStringLiteral("no data set"))) << result.detail.toStdString();
        if (c.restored) {
            EXPECT_EQ(result.outcome, RestoreOutcome::Success) << result.detail.toStdString();
            EXPECT_EQ(deliveryNotes(), (QStringList{QStringLiteral("DN1"), QStringLiteral("DN2")}));
            EXPECT_EQ(readAll(settings), backupSettings);
        } else {
            EXPECT_EQ(result.outcome, RestoreOutcome::Failed);
            EXPECT_TRUE(result.detail.startsWith(QStringLiteral("The data set's database %1 is in use by another program").arg(database)))
                << result.detail.toStdString();
            EXPECT_TRUE(result.detail.contains(QStringLiteral("Nothing was restored: the data set is as it was.")))
                << result.detail.toStdString();
            EXPECT_EQ(deliveryNotes(), (QStringList{QStringLiteral("DN1"), QStringLiteral("DN2"), QStringLiteral("DN3")}));
            EXPECT_EQ(readAll(settings), ownSettings);
            deleteDeliveryNote("DN3");
        }
        EXPECT_TRUE(QDir(dataSet()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(QDir(dataSet()).filePath(QStringLiteral("okaback.restore"))));
    }
}

// A restore whose stamp cannot be written is no restore: Orva's windows open on the set would not
// learn of it and would go on showing, and writing back, the former data. The set gets its former
// files back and the restore says why, never that it was successful.
TEST_F(BackupTest, ARestoreThatCannotLeaveItsStampIsUndoneAndSaysWhy)
{
    FileOps ops;
    ASSERT_EQ(makeBackup(dataSet(), dataSet(), QStringLiteral("ZRV"), drive(), ops).outcome, BackupOutcome::Success);
    deleteDeliveryNote("DN2");
    const QByteArray settings = readAll(QDir(dataSet()).filePath(QStringLiteral("Bramb.Ini")));
    // A folder where the stamp goes: the stamp's file cannot take its name.
    ASSERT_TRUE(QDir(dataSet()).mkpath(QStringLiteral("okaback.restored/in-the-way")));
    const RestoreResult result = restoreBackup(generation(1), dataSet());
    EXPECT_EQ(result.outcome, RestoreOutcome::Failed);
    EXPECT_TRUE(result.detail.startsWith(QStringLiteral("The restore's mark %1, by which Orva's windows learn of a restore, "
                                                        "could not be written (")
                                             .arg(QDir(dataSet()).filePath(QStringLiteral("okaback.restored")))))
        << result.detail.toStdString();
    EXPECT_TRUE(result.detail.endsWith(QStringLiteral("Nothing was restored: the data set is as it was.")))
        << result.detail.toStdString();
    EXPECT_EQ(deliveryNotes(), QStringList{QStringLiteral("DN1")});
    EXPECT_EQ(readAll(QDir(dataSet()).filePath(QStringLiteral("Bramb.Ini"))), settings);
    EXPECT_EQ(QDir(dataSet()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("okaback.restored")});
}

// The bytes of a new SQLite file at `path` made by `sql`.
QByteArray sqliteFile(const QString &path, const char *sql)
{
    QFile::remove(path);
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    return readAll(path);
}

// A copy of the record database `database`, as a backup holds it, changed by `sql`.
QByteArray changedCopy(const QString &database, const QString &copy, const char *sql)
{
    QString error;
    QFile::remove(copy);
    EXPECT_TRUE(rt::snapshotDatabase(database, copy, &error)) << error.toStdString();
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(copy).constData(), &db);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    return readAll(copy);
}

// Whether a restore came to unpacking its archive.
class UnpackingSeen
{
public:
    UnpackingSeen()
    {
        setStepHook([this](const char *step) { m_seen = m_seen || std::strcmp(step, "restore-unpacking") == 0; });
    }
    ~UnpackingSeen() { setStepHook({}); }
    bool seen() const { return m_seen; }

private:
    bool m_seen = false;
};

// What the archive's directory and its database's header tell is judged before anything of it is
// unpacked: a database of zeros, or cut short, and an archive that does not fit the disk beside
// the safety copy of the data set are refused at once, saying why; the data set stays as it was.
TEST(RestoreTest, AnArchiveIsJudgedByItsDirectoryAndHeaderBeforeAnythingIsUnpacked)
{
    rt::test::SmallFileSystem disk(4096);
    if (!disk.isMounted())
        GTEST_SKIP() << "a small file system cannot be mounted here";
    const QString set = disk.file(QStringLiteral("DATA001"));
    ASSERT_TRUE(QDir().mkpath(set));
    writeFile(QDir(set).filePath(QStringLiteral("Bramb.Ini")), "[SPECS]\r\nVersion=6.0c\r\n");
    // The set's database takes 1.5 MiB of the 4 MiB disk: its safety copy takes as much again.
    writeFile(QDir(set).filePath(QStringLiteral("orva.vrx")), QByteArray(1536 << 10, 'd'));
    rt::test::TempDir elsewhere;
    // A sound database of 2 MiB: it alone would fit the disk, but not beside the safety copy.
    const QByteArray sound = sqliteFile(elsewhere.file(QStringLiteral("sound.db")),
                                        "CREATE TABLE t(x); INSERT INTO t VALUES(zeroblob(2000000))");
    ASSERT_GT(sound.size(), 2000000);
    // A database that fits beside the safety copy, but not once more in the write-ahead log that
    // takes it into the set.
    const qint64 free = QStorageInfo(set).bytesAvailable() - (1536 << 10) - (64 << 10);
    const QByteArray fitsOnce = sqliteFile(elsewhere.file(QStringLiteral("once.db")),
                                           QByteArray("CREATE TABLE t(x); INSERT INTO t VALUES(zeroblob(")
                                               .append(QByteArray::number(free * 3 / 4))
                                               .append("))")
                                               .constData());
    ASSERT_LT(fitsOnce.size(), free);
    ASSERT_GT(2 * fitsOnce.size(), free + (128 << 10));
    const struct
    {
        const char *what;
        QByteArray database;
        const char *says;
    } cases[] = {
        {"zeros", QByteArray(8 << 20, '\0'), "holds no data set of this program: it is no database (in its orva.vrx)"},
        {"cut short", sound.left(8192), "holds no data set of this program: it is cut short (in its orva.vrx)"},
        {"no room beside the safety copy", sound, "the disk is too full"},
        {"no room for the write-ahead log", fitsOnce, "the disk is too full"},
    };
    const QString archive = elsewhere.file(QStringLiteral("backup.zip"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeZip(archive, {{"orva.vrx", c.database, 0}, {"Bramb.Ini", "[SPECS]\r\nVersion=6.0c\r\n", 0}});
        const UnpackingSeen unpacking;
        const RestoreResult result = restoreBackup(archive, set);
        EXPECT_EQ(result.outcome, RestoreOutcome::Failed);
        EXPECT_TRUE(result.detail.contains(QString::fromLatin1(c.says))) << result.detail.toStdString();
        EXPECT_FALSE(unpacking.seen());
        EXPECT_EQ(readAll(QDir(set).filePath(QStringLiteral("Bramb.Ini"))), "[SPECS]\r\nVersion=6.0c\r\n");
        EXPECT_EQ(readAll(QDir(set).filePath(QStringLiteral("orva.vrx"))), QByteArray(1536 << 10, 'd'));
        EXPECT_TRUE(QDir(set).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }
}

// A restore that runs out of room while it judges the backup, while it unpacks it, or once it has
// unpacked it (its safety copy of the set, putting the backup in place) says so, in the user's
// language, with what to do: it never blames the archive, nor tells it in a library's words, nor
// names a folder of the restore's own, and the set is as it was.
TEST(RestoreTest, ARestoreOutOfRoomSaysSoInTheUsersLanguage)
{
    rt::test::SmallFileSystem disk(4096);
    if (!disk.isMounted())
        GTEST_SKIP() << "a small file system cannot be mounted here";
    const QString set = disk.file(QStringLiteral("DATA001"));
    ASSERT_TRUE(QDir().mkpath(set));
    const QString previous = QDir::currentPath();
    const rt::test::OnExit back([previous] { QDir::setCurrent(previous); });
    ASSERT_TRUE(QDir::setCurrent(set));
    writeFile(QDir(set).filePath(QStringLiteral("Bramb.Ini")), "[SPECS]\r\nVersion=6.0c\r\n");
    for (rt::FileManager *file : {&ACCESS_MrDelNH(), &ACCESS_MrSpes()}) {
        ASSERT_TRUE(file->open());
        file->close();
    }
    rt::test::TempDir elsewhere;
    const QString archive = elsewhere.file(QStringLiteral("backup.zip"));
    QString error;
    ASSERT_TRUE(packDataSet(set, archive, &error)) << error.toStdString();
    const QByteArray database = readAll(QDir(set).filePath(QStringLiteral("orva.vrx")));
    const struct
    {
        const char *step;
        qint16 language;
        QString says;
    } cases[] = {
        {"archive-judging", 1, QStringLiteral("There is no room in %1 to judge the backup %2 (%3): make room on its disk")},
        {"archive-judging", 2, QStringLiteral("Daar is nie plek in %1 om die rugsteun %2 te beoordeel nie (%3): maak plek")},
        {"restore-unpacking", 1, QStringLiteral("There is no room in %1 to unpack the backup (%3): nothing was restored and the "
                                                "data set is as it was.")},
        {"restore-unpacking", 2, QStringLiteral("Daar is nie plek in %1 om die rugsteun uit te pak nie (%3): niks is herstel "
                                                "nie en die datastel is soos dit was.")},
        // Once unpacked: the safety copy of the set, then putting the backup in place.
        {"restore-unpacked", 1, QStringLiteral("There is no room left in %1 to restore the backup (%3): make room on its disk, "
                                               "and restore again. Nothing was restored: the data set is as it was.")},
        {"restore-unpacked", 2, QStringLiteral("Daar is nie meer plek in %1 om die rugsteun te herstel nie (%3): maak plek op "
                                               "sy skyf, en herstel weer. Niks is herstel nie: die datastel is soos dit was.")},
        {"restore-journal", 1, QStringLiteral("There is no room left in %1 to restore the backup (%3): make room on its disk, "
                                              "and restore again. Nothing was restored: the data set is as it was.")},
        {"restore-journal", 2, QStringLiteral("Daar is nie meer plek in %1 om die rugsteun te herstel nie (%3): maak plek op "
                                              "sy skyf, en herstel weer. Niks is herstel nie: die datastel is soos dit was.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.step) + " in language " + std::to_string(c.language));
        const rt::test::Restore<qint16> language(rt::languageNumber(), c.language);
        setStepHook([&](const char *step) {
            if (std::strcmp(step, c.step) == 0)
                disk.fill();
        });
        const rt::test::OnExit unhook([] { setStepHook({}); });
        const RestoreResult result = restoreBackup(archive, set);
        EXPECT_TRUE(QFile::remove(disk.file(QStringLiteral("filler"))));
        EXPECT_EQ(result.outcome, RestoreOutcome::Failed);
        const QString says = QString(c.says).replace(QStringLiteral("%3"), rt::systemReason(ENOSPC));
        EXPECT_TRUE(result.detail.startsWith(says.arg(set).replace(QStringLiteral("%2"), archive))) << result.detail.toStdString();
        EXPECT_EQ(readAll(QDir(set).filePath(QStringLiteral("orva.vrx"))), database);
        EXPECT_TRUE(QDir(set).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }
}

// A backup of a newer version of the program is refused before anything of it is unpacked,
// naming both versions; and a set that would not open with the backup's files in place (a newer
// version named there meanwhile) gets its former files back from the safety copy.
TEST_F(BackupTest, ABackupOfANewerVersionIsRefusedAndASetThatWouldNotOpenIsPutBack)
{
    FileOps ops;
    ASSERT_EQ(makeBackup(dataSet(), dataSet(), QStringLiteral("ZRV"), drive(), ops).outcome, BackupOutcome::Success);
    const QString settings = QDir(dataSet()).filePath(QStringLiteral("Bramb.Ini"));
    const QByteArray database = changedCopy(QDir(dataSet()).filePath(QStringLiteral("orva.vrx")),
                                            m_dir.file(QStringLiteral("copy.vrx")), "SELECT 1");
    const QString newer = m_dir.file(QStringLiteral("newer.zip"));
    writeZip(newer, {{"orva.vrx", database, 0}, {"BRAMB.INI", "[Specs]\r\nVersion=9.9z\r\n", 0}});
    deleteDeliveryNote("DN2");
    const QByteArray before = readAll(settings);
    {
        const UnpackingSeen unpacking;
        const RestoreResult result = restoreBackup(newer, dataSet());
        EXPECT_EQ(result.outcome, RestoreOutcome::Failed);
        EXPECT_TRUE(result.detail.startsWith(QStringLiteral("The backup %1 was made by Orva version 9.9z, which is newer "
                                                            "than this program (version 6.0c): restore it with Orva 9.9z "
                                                            "or later. It was not restored and the data set is as it was.")
                                                 .arg(newer)))
            << result.detail.toStdString();
        EXPECT_FALSE(unpacking.seen());
    }
    EXPECT_EQ(deliveryNotes(), QStringList{QStringLiteral("DN1")});
    EXPECT_EQ(readAll(settings), before);

    // The backup's files are in place when a newer Orva names its version in the set's settings.
    bool named = false;
    setStepHook([&settings, &named](const char *step) {
        if (!named && std::strcmp(step, "restore-setting") == 0) {
            named = true;
            writeFile(settings, "[SPECS]\r\nVersion=9.9z\r\n");
        }
    });
    const rt::test::OnExit unhook([] { setStepHook({}); });
    const RestoreResult result = restoreBackup(generation(1), dataSet());
    EXPECT_EQ(result.outcome, RestoreOutcome::Failed);
    EXPECT_TRUE(result.detail.contains(QStringLiteral("Orva version 9.9z"))) << result.detail.toStdString();
    EXPECT_EQ(deliveryNotes(), QStringList{QStringLiteral("DN1")});
    EXPECT_EQ(readAll(settings), before);
    EXPECT_TRUE(QDir(dataSet()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(BackupTest, HostileOrForeignArchivesAreRefusedAndChangeNothing)
{
    FileOps ops;
    ASSERT_EQ(makeBackup(dataSet(), dataSet(), QStringLiteral("ZRV"), drive(), ops).outcome, BackupOutcome::Success);
    const QByteArray database = readAll(generation(1));   // any bytes will do where a test needs them
    const QString bad = m_dir.file(QStringLiteral("bad.zip"));
    const QByteArray foreign = [this] {
        const QString path = m_dir.file(QStringLiteral("foreign.db"));
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        sqlite3_exec(db, "CREATE TABLE photos(name TEXT); INSERT INTO photos VALUES('farm.jpg')", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return readAll(path);
    }();
    const QByteArray named = sqliteFile(m_dir.file(QStringLiteral("named.db")),
                                        "CREATE TABLE MRDELNH(x); INSERT INTO MRDELNH VALUES('junk')");
    const std::vector<std::vector<std::tuple<QByteArray, QByteArray, mode_t>>> archives = {
        {{"orva.vrx", "x", 0}, {"../x", "escaped", 0}},
        {{"/tmp/orva-absolute-x", "escaped", 0}},
        {{"sub/../../x", "escaped", 0}},
        {{"orva.vrx", "/etc/passwd", S_IFLNK | 0777}},
        {{"Bramb.Ini", "[SPECS]", 0}},                  // no record database: not a data set
        {{"orva.vrx", "this is not a database", 0}},     // damaged
        {{"orva.vrx", foreign, 0}},                     // a sound database of another program
        {{"orva.vrx", named, 0}, {"Bramb.Ini", "[SPECS]\r\nVersion=6.0c\r\n", 0}},   // a table only named like ours
    };
    for (size_t i = 0; i < archives.size(); ++i) {
        SCOPED_TRACE(i);
        writeZip(bad, archives[i]);
        const RestoreResult result = restoreBackup(bad, dataSet());
        EXPECT_EQ(result.outcome, RestoreOutcome::Failed);
        EXPECT_FALSE(QFileInfo::exists(m_dir.file(QStringLiteral("x"))));
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/orva-absolute-x")));
        EXPECT_EQ(deliveryNotes(), (QStringList{QStringLiteral("DN1"), QStringLiteral("DN2")}));
        EXPECT_EQ(readAll(QDir(dataSet()).filePath(QStringLiteral("Bramb.Ini"))), "[SPECS]\r\nVersion=6.0c\r\n");
        EXPECT_TRUE(QDir(dataSet()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }
    (void)database;
}

// Only the settings files a data set's folder holds are restored, each once: any other name (one
// with a line feed, another control character or a "|" in it, a hidden one, a name judged by its
// bytes that are not UTF-8, one the programs never write, or one that is a settings file's only
// when letters other than ASCII are folded) is no set's file, and one name twice in two cases is
// told as such; the archive is refused before anything is unpacked, naming the entry without
// breaking the message. The set's own settings files are restored.
TEST_F(BackupTest, ASettingsFileNamedAsNoSetsFileIsRefused)
{
    const QByteArray database = changedCopy(QDir(dataSet()).filePath(QStringLiteral("orva.vrx")),
                                            m_dir.file(QStringLiteral("copy.vrx")), "SELECT 1");
    const QString archive = m_dir.file(QStringLiteral("odd.zip"));
    const QString noSetHolds = QStringLiteral("%1 holds \"%2\", which no data set holds. It was not restored and the data "
                                              "set is as it was.");
    const struct
    {
        QByteArray name;
        QString says;
    } cases[] = {
        {"two\nlines.ini", noSetHolds.arg(archive, QStringLiteral("two\uFFFDlines.ini"))},
        {"tab\there.ini", noSetHolds.arg(archive, QStringLiteral("tab\uFFFDhere.ini"))},
        {"a|b.ini", noSetHolds.arg(archive, QStringLiteral("a|b.ini"))},
        {".hidden.ini", noSetHolds.arg(archive, QStringLiteral(".hidden.ini"))},
        {"notes.ini", noSetHolds.arg(archive, QStringLiteral("notes.ini"))},
        {"a\x01" "b.ini", noSetHolds.arg(archive, QStringLiteral("a\uFFFDb.ini"))},
        {"caf\x82.ini", noSetHolds.arg(archive, QStringLiteral("caf\uFFFD.ini"))},
        // The Kelvin sign and the long s fold to "k" and "s" in Unicode only.
        {"OkaBac\xE2\x84\xAA.INI", noSetHolds.arg(archive, QStringLiteral("OkaBac\u212A.INI"))},
        {"import\xC5\xBF.INI", noSetHolds.arg(archive, QStringLiteral("import\u017F.INI"))},
        {"BRAMB.INI", QStringLiteral("%1 holds \"Bramb.Ini\" twice (also as \"BRAMB.INI\"), which no backup of this "
                                     "program does. It was not restored and the data set is as it was.")
                          .arg(archive)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        writeZip(archive, {{"orva.vrx", database, 0}, {"Bramb.Ini", "[SPECS]\r\nVersion=6.0c\r\n", 0}, {c.name, "[x]\r\n", 0}});
        const UnpackingSeen unpacking;
        const RestoreResult result = restoreBackup(archive, dataSet());
        EXPECT_EQ(result.outcome, RestoreOutcome::Failed);
        EXPECT_EQ(result.detail, c.says);
        EXPECT_FALSE(unpacking.seen());
        EXPECT_FALSE(QFileInfo::exists(QDir(dataSet()).filePath(QString::fromUtf8(c.name))));
    }
    writeZip(archive, {{"orva.vrx", database, 0}, {"Bramb.Ini", "[SPECS]\r\nVersion=6.0c\r\n", 0},
                       {"OkaBack.INI", "[Main]\r\nX=1\r\n", 0}, {"ZRV05.ini", "[Main]\r\nX=2\r\n", 0}});
    const RestoreResult own = restoreBackup(archive, dataSet());
    EXPECT_EQ(own.outcome, RestoreOutcome::Success) << own.detail.toStdString();
    EXPECT_EQ(readAll(QDir(dataSet()).filePath(QStringLiteral("OkaBack.INI"))), "[Main]\r\nX=1\r\n");
    EXPECT_EQ(readAll(QDir(dataSet()).filePath(QStringLiteral("ZRV05.ini"))), "[Main]\r\nX=2\r\n");
}

// The archive judged is the archive unpacked: it is opened once, and what is put under its name
// after it was judged (an entry no set holds, a damaged database, a trigger, a newer version, a
// pipe) changes nothing of what is restored.
TEST_F(BackupTest, AnArchiveIsUnpackedFromTheOneFileThatWasJudged)
{
    const QString live = QDir(dataSet()).filePath(QStringLiteral("orva.vrx"));
    const QByteArray sound = changedCopy(live, m_dir.file(QStringLiteral("copy.vrx")), "SELECT 1");
    const QByteArray trigger = changedCopy(live, m_dir.file(QStringLiteral("copy.vrx")),
                                           "CREATE TRIGGER t AFTER INSERT ON MrDelNH BEGIN SELECT 1; END");
    const QByteArray settings = "[SPECS]\r\nVersion=6.0c\r\n";
    const QString archive = m_dir.file(QStringLiteral("swapped.zip"));
    using Entries = std::vector<std::tuple<QByteArray, QByteArray, mode_t>>;
    const struct
    {
        const char *what;
        Entries swappedFor;   // none: a pipe
    } cases[] = {
        {"an entry no set holds", {{"orva.vrx", sound, 0}, {"Bramb.Ini", settings, 0}, {"run.sh", "rm -rf ~", 0}}},
        {"a damaged database", {{"orva.vrx", QByteArray(sound.size(), 'x'), 0}, {"Bramb.Ini", settings, 0}}},
        {"a trigger", {{"orva.vrx", trigger, 0}, {"Bramb.Ini", settings, 0}}},
        {"a newer version", {{"orva.vrx", sound, 0}, {"Bramb.Ini", "[SPECS]\r\nVersion=9.9z\r\n", 0}}},
        {"a pipe", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        deleteDeliveryNote("DN2");
        writeZip(archive, {{"orva.vrx", sound, 0}, {"Bramb.Ini", settings, 0}});
        setStepHook([&](const char *step) {
            if (std::strcmp(step, "restore-unpacking") != 0)
                return;
            if (!c.swappedFor.empty()) {
                writeZip(archive, c.swappedFor);
            } else {
                QFile::remove(archive);
                EXPECT_EQ(::mkfifo(QFile::encodeName(archive).constData(), 0600), 0);
            }
        });
        const rt::test::OnExit unhook([] { setStepHook({}); });
        const RestoreResult result = restoreBackup(archive, dataSet());
        EXPECT_EQ(result.outcome, RestoreOutcome::Success) << result.detail.toStdString();
        EXPECT_EQ(deliveryNotes(), (QStringList{QStringLiteral("DN1"), QStringLiteral("DN2")}));
        EXPECT_EQ(readAll(QDir(dataSet()).filePath(QStringLiteral("Bramb.Ini"))), settings);
        EXPECT_FALSE(QFileInfo::exists(QDir(dataSet()).filePath(QStringLiteral("run.sh"))));
        EXPECT_TRUE(QDir(dataSet()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        QFile::remove(archive);
    }
}

// What a refused archive leaves: the set's database and settings byte for byte as they were, and
// nothing of the archive unpacked.
void expectSetAsItWas(const QString &set, const QByteArray &database, const QByteArray &settings)
{
    EXPECT_EQ(readAll(QDir(set).filePath(QStringLiteral("orva.vrx"))), database);
    EXPECT_EQ(readAll(QDir(set).filePath(QStringLiteral("Bramb.Ini"))), settings);
    EXPECT_TRUE(QDir(set).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// A restore of `archive` into `set` refused, saying `says`, before anything of it was unpacked,
// and the set as it was.
void expectRefusedBeforeUnpacking(const QString &archive, const QString &set, const QString &says,
                                  const QByteArray &database, const QByteArray &settings)
{
    const UnpackingSeen unpacking;
    const RestoreResult result = restoreBackup(archive, set);
    EXPECT_EQ(result.outcome, RestoreOutcome::Failed);
    EXPECT_TRUE(result.detail.contains(says)) << result.detail.toStdString();
    EXPECT_FALSE(unpacking.seen());
    expectSetAsItWas(set, database, settings);
}

// Nothing of a backup runs in the live data set: a database that holds anything but the set's own
// tables and indexes as the program makes them (a trigger, a view, a table or index of its own, a
// view in place of a file, a key made otherwise) is refused before anything is unpacked, naming
// what it holds; the set's own backup is restored.
TEST_F(BackupTest, ABackupsDatabaseWithWhatThisProgramDoesNotMakeIsRefusedNamingIt)
{
    for (rt::FileManager *file : {&ACCESS_MrFarm(), &ACCESS_MrAgent()}) {
        ASSERT_TRUE(file->open());
        file->close();
    }
    const QString base = m_dir.file(QStringLiteral("base.vrx"));
    (void)changedCopy(QDir(dataSet()).filePath(QStringLiteral("orva.vrx")), base, "SELECT 1");
    const QString copy = m_dir.file(QStringLiteral("copy.vrx"));
    const QString archive = m_dir.file(QStringLiteral("hostile.zip"));
    const QByteArray settings = "[SPECS]\r\nVersion=6.0c\r\n";
    const struct
    {
        const char *what;
        const char *sql;
        const char *says;
    } cases[] = {
        {"a trigger that rewrites the farms and deletes the agents",
         "CREATE TRIGGER wipe AFTER INSERT ON MRFARM BEGIN UPDATE MRFARM SET Description = 'gone'; DELETE FROM MRAGENT; END",
         "it holds the trigger wipe, which this program does not make"},
        {"a trigger that blocks new agents",
         "CREATE TRIGGER noagents BEFORE INSERT ON MRAGENT BEGIN SELECT RAISE(ABORT, 'no'); END",
         "it holds the trigger noagents, which this program does not make"},
        {"a view", "CREATE VIEW farmlist AS SELECT * FROM MRFARM", "it holds the view farmlist, which"},
        {"a table of its own", "CREATE TABLE extra(x)", "it holds the table extra, which"},
        {"a view in place of a file", "DROP TABLE MRFARM; CREATE VIEW MRFARM AS SELECT 1 AS FarmNumber",
         "it holds the view MRFARM, which"},
        {"an index of its own", "CREATE UNIQUE INDEX onlyone ON MRAGENT(AgentNumber IS NOT NULL)",
         "it holds the index onlyone, which"},
        {"a key made otherwise", "DROP INDEX \"MRFARM$FarmCodeKey\"; CREATE UNIQUE INDEX \"MRFARM$FarmCodeKey\" ON MRFARM(Units)",
         "it holds the index MRFARM$FarmCodeKey, which"},
        {"a file's table made otherwise",
         "DROP TABLE MRAGENT; CREATE TABLE MRAGENT(x CHECK (x > 0))", "its file MrAgent is not stored in a layout of this program"},
    };
    const QByteArray database = readAll(QDir(dataSet()).filePath(QStringLiteral("orva.vrx")));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeZip(archive, {{"orva.vrx", changedCopy(base, copy, c.sql), 0}, {"Bramb.Ini", settings, 0}});
        const UnpackingSeen unpacking;
        const RestoreResult result = restoreBackup(archive, dataSet());
        EXPECT_EQ(result.outcome, RestoreOutcome::Failed);
        EXPECT_TRUE(result.detail.contains(QStringLiteral("holds no data set of this program: %1").arg(QString::fromLatin1(c.says))))
            << result.detail.toStdString();
        EXPECT_FALSE(unpacking.seen());
        expectSetAsItWas(dataSet(), database, settings);
    }
    writeZip(archive, {{"orva.vrx", readAll(base), 0}, {"Bramb.Ini", settings, 0}});
    const RestoreResult own = restoreBackup(archive, dataSet());
    EXPECT_EQ(own.outcome, RestoreOutcome::Success) << own.detail.toStdString();
}

// A data set that staged market-data files and exported to the accounting package holds the
// program's own keeping files beside its record files: its backup restores as any other.
TEST_F(BackupTest, ASetThatImportedAndExportedRestoresItsOwnBackup)
{
    ASSERT_TRUE(okabacktest::openFilesFirstUsedLate());
    const QString base = m_dir.file(QStringLiteral("base.vrx"));
    (void)changedCopy(QDir(dataSet()).filePath(QStringLiteral("orva.vrx")), base, "SELECT 1");
    const QString archive = m_dir.file(QStringLiteral("own.zip"));
    writeZip(archive, {{"orva.vrx", readAll(base), 0}, {"Bramb.Ini", "[SPECS]\r\nVersion=6.0c\r\n", 0}});
    const RestoreResult result = restoreBackup(archive, dataSet());
    EXPECT_EQ(result.outcome, RestoreOutcome::Success) << result.detail.toStdString();
}

// Only what a data set holds is unpacked: a database longer than its pages, an entry no data set
// holds (3 GiB of it), more entries than a set has files (counted from the archive's end record
// before its directory is read), a settings file larger than any is refused before anything is
// unpacked, naming it.
TEST_F(BackupTest, ABackupsJunkIsRefusedBeforeAnythingIsUnpacked)
{
    const QString base = m_dir.file(QStringLiteral("base.vrx"));
    const QByteArray sound = changedCopy(QDir(dataSet()).filePath(QStringLiteral("orva.vrx")), base, "SELECT 1");
    const QByteArray settings = "[SPECS]\r\nVersion=6.0c\r\n";
    constexpr qint64 ThreeGiB = qint64(3) << 30;
    std::vector<ZerosEntry> many{{"orva.vrx", sound, 0}, {"Bramb.Ini", settings, 0}};
    for (int i = 0; i < 2000; ++i)
        many.emplace_back(QStringLiteral("n%1.txt").arg(i, 4, 10, QLatin1Char('0')).toLatin1(), "x", 0);
    const struct
    {
        const char *what;
        std::vector<ZerosEntry> entries;
        QString says;
    } cases[] = {
        {"zeros after the pages", {{"orva.vrx", sound, ThreeGiB}, {"Bramb.Ini", settings, 0}},
         QStringLiteral("holds no data set of this program: it is %1 bytes long, more than its").arg(sound.size() + ThreeGiB)},
        {"a large entry beside the set", {{"orva.vrx", sound, 0}, {"Bramb.Ini", settings, 0}, {"junk.bin", {}, ThreeGiB}},
         QStringLiteral("holds \"junk.bin\", which no data set holds.")},
        {"many small entries", many, QStringLiteral("holds 2002 entries, more than the 13 that an archive of its kind holds.")},
        {"an entry in a folder", {{"orva.vrx", sound, 0}, {"sub/Bramb.Ini", settings, 0}},
         QStringLiteral("holds \"sub/Bramb.Ini\", which no data set holds.")},
        {"a settings file larger than any", {{"orva.vrx", sound, 0}, {"Bramb.Ini", settings, 0}, {"orva.INI", "[Main]\r\n", 2 << 20}},
         QStringLiteral("holds the settings file orva.INI of %1 bytes, more than the 1048576 bytes that this program reads "
                        "of a settings file.")
             .arg((2 << 20) + 8)},
    };
    const QByteArray database = readAll(QDir(dataSet()).filePath(QStringLiteral("orva.vrx")));
    const QString archive = m_dir.file(QStringLiteral("junk.zip"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeZipWithZeros(archive, c.entries));
        ASSERT_LT(QFileInfo(archive).size(), 8 << 20);
        expectRefusedBeforeUnpacking(archive, dataSet(), c.says, database, settings);
    }
    // The zip library may take the count of the zip64 end record rather than the classic one's:
    // the larger counts.
    ASSERT_TRUE(writeZipWithZeros(archive, {{"orva.vrx", sound, 0}, {"Bramb.Ini", settings, 0}}));
    ASSERT_TRUE(okabacktest::countInZip64EndRecord(archive, 200002));
    expectRefusedBeforeUnpacking(archive, dataSet(),
                                 QStringLiteral("holds 200002 entries, more than the 13 that an archive of its kind holds."),
                                 database, settings);
}

// A version line that is no version of this program is refused with the reason, before anything is
// unpacked, as a newer one is; it never counts as older.
TEST_F(BackupTest, ABackupWhoseVersionLineIsNoVersionIsRefused)
{
    const QByteArray sound = changedCopy(QDir(dataSet()).filePath(QStringLiteral("orva.vrx")),
                                         m_dir.file(QStringLiteral("copy.vrx")), "SELECT 1");
    const QByteArray settings = "[SPECS]\r\nVersion=6.0c\r\n";
    const struct
    {
        QByteArray line;
        QString says;
    } cases[] = {
        {"99999999999999999999", QStringLiteral("names the version \"99999999999999999999\", which is no version of Orva.")},
        {QByteArray(1000000, '9'),
         QStringLiteral("names the version \"%1\", which is no version of Orva.").arg(QString(20, QLatin1Char('9')) + QChar(0x2026))},
        {"5.0a junk", QStringLiteral("names the version \"5.0a junk\", which is no version of Orva.")},
        {"-7.0", QStringLiteral("names the version \"-7.0\", which is no version of Orva.")},
        {"7.0", QStringLiteral("was made by Orva version 7.0, which is newer than this program (version 6.0c):")},
    };
    const QByteArray database = readAll(QDir(dataSet()).filePath(QStringLiteral("orva.vrx")));
    const QString archive = m_dir.file(QStringLiteral("version.zip"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.left(30).toStdString());
        writeZip(archive, {{"orva.vrx", sound, 0}, {"Bramb.Ini", "[SPECS]\r\nVersion=" + c.line + "\r\n", 0}});
        const UnpackingSeen unpacking;
        const RestoreResult result = restoreBackup(archive, dataSet());
        EXPECT_EQ(result.outcome, RestoreOutcome::Failed);
        EXPECT_TRUE(result.detail.contains(c.says)) << result.detail.left(300).toStdString();
        EXPECT_FALSE(unpacking.seen());
        expectSetAsItWas(dataSet(), database, settings);
    }
}

// A file stored in another layout than this program's is restored only where the database
// records it as an older layout, which the conversion brings up to date: only in a backup of an
// older version than the program's (the conversion runs when the set is chosen), and with only
// the keys the file has; a mode without file-type bits, as some zip tools write it, is a plain
// file.
TEST_F(BackupTest, ABackupIsRestoredOnlyInALayoutThisProgramReadsOrConverts)
{
    const QString copy = m_dir.file(QStringLiteral("copy.vrx"));
    // The set as it is now: each case changes a copy of it.
    const QString before = m_dir.file(QStringLiteral("before.vrx"));
    (void)changedCopy(QDir(dataSet()).filePath(QStringLiteral("orva.vrx")), before, "SELECT 1");
    const QString archive = m_dir.file(QStringLiteral("other.zip"));
#define OLDER_LAYOUT                                                                                                    \
    "ALTER TABLE MrDelNH ADD COLUMN \"Former\" TEXT NOT NULL DEFAULT '';"                                              \
    "CREATE TABLE \"OrvaLayouts\" (Label TEXT PRIMARY KEY COLLATE NOCASE, Version INTEGER NOT NULL);"                  \
    "INSERT INTO OrvaLayouts VALUES ('MrDelNH', 14);"
    const struct
    {
        const char *what;
        const char *sql;       // the change made to a copy of the set's database
        const char *version;   // the backup's
        mode_t mode;           // of both entries
        const char *refusal;   // null: restored
    } cases[] = {
        {"a column more", "ALTER TABLE MrDelNH ADD COLUMN Former TEXT", "6.0b", 0, "MrDelNH"},
        {"an older layout recorded", OLDER_LAYOUT, "6.0b", 0, nullptr},
        {"an older layout recorded with a column no layout has", "ALTER TABLE MrDelNH ADD COLUMN Former TEXT;"
                                     "CREATE TABLE \"OrvaLayouts\" (Label TEXT PRIMARY KEY COLLATE NOCASE, Version INTEGER NOT NULL);"
                                     "INSERT INTO OrvaLayouts VALUES ('MrDelNH', 14)", "6.0b", 0, "MrDelNH"},
        {"a newer layout recorded", "ALTER TABLE MrDelNH ADD COLUMN \"Former\" TEXT NOT NULL DEFAULT '';"
                                    "CREATE TABLE \"OrvaLayouts\" (Label TEXT PRIMARY KEY COLLATE NOCASE, Version INTEGER NOT NULL);"
                                    "INSERT INTO OrvaLayouts VALUES ('MrDelNH', 16)", "6.0b", 0, "MrDelNH"},
        {"an older layout behind the program's own version", OLDER_LAYOUT, "6.0c", 0,
         "its file MrDelNH is stored in its older layout 14, which only a backup of an older version of Orva holds"},
        {"an older layout with a key the file does not have",
         OLDER_LAYOUT "CREATE INDEX \"MRDELNH$Extra\" ON \"MRDELNH\" (\"Former\" ASC)", "6.0b", 0,
         "it holds the index MRDELNH$Extra, which this program does not make"},
        {"modes without a file type", "SELECT 1", "6.0b", 0600, nullptr},
    };
#undef OLDER_LAYOUT
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray database = changedCopy(before, copy, c.sql);
        const QByteArray settings = QByteArray("[SPECS]\r\nVersion=") + c.version + "\r\n";
        writeZip(archive, {{"orva.vrx", database, c.mode}, {"Bramb.Ini", settings, c.mode}});
        writeFile(QDir(dataSet()).filePath(QStringLiteral("Bramb.Ini")), "[SPECS]\r\nVersion=6.0c\r\n");
        const RestoreResult result = restoreBackup(archive, dataSet());
        EXPECT_EQ(result.outcome, c.refusal ? RestoreOutcome::Failed : RestoreOutcome::Success) << result.detail.toStdString();
        EXPECT_EQ(readAll(QDir(dataSet()).filePath(QStringLiteral("Bramb.Ini"))),
                  c.refusal ? QByteArray("[SPECS]\r\nVersion=6.0c\r\n") : settings);
        if (c.refusal) {
            EXPECT_TRUE(result.detail.contains(QString::fromLatin1(c.refusal))) << result.detail.toStdString();
        }
    }
}

// ---- hostile databases judged within bounds ------------------------------------------------------

#define LAYOUT_TABLE "CREATE TABLE \"OrvaLayouts\" (Label TEXT PRIMARY KEY COLLATE NOCASE, Version INTEGER NOT NULL);"

// A backup of a few kilobytes is judged within a bound of time and memory whatever its database
// holds, and refused past it with the reason before anything is unpacked: a table of layouts
// whose b-tree points at one page over and over (half a million rows of two), one of many rows,
// a schema of many large views; the rows of a schema repeated, once or thousands of times; text
// stored as UTF-16; a row behind pages of zeros its header counts in use, and one behind pages it
// counts free that hold data.
TEST_F(BackupTest, AHostileBackupIsJudgedWithinBoundsAndRefusedBeforeAnythingIsUnpacked)
{
    const QString base = m_dir.file(QStringLiteral("base.vrx"));
    (void)changedCopy(QDir(dataSet()).filePath(QStringLiteral("orva.vrx")), base,
                      LAYOUT_TABLE "INSERT INTO OrvaLayouts VALUES ('MrDelNH', 15), ('MrSpes', 0)");
    const QString copy = m_dir.file(QStringLiteral("copy.vrx"));
    // One page of two rows, reached through every cell of an interior page that every cell of
    // the root points at.
    const QByteArray looping = [&] {
        PageFile file(readAll(base));
        const quint32 root = rootPage(base, "OrvaLayouts");
        const quint32 leaf = file.pages() + 1;
        const quint32 middle = file.pages() + 2;
        file.grow(2);
        std::memcpy(file.page(leaf), file.page(root), size_t(file.pageSize()));
        const size_t cells = PageFile::interiorCells(file.pageSize());
        PageFile::interior(file.page(middle), file.pageSize(), std::vector<quint32>(cells, leaf));
        PageFile::interior(file.page(root), file.pageSize(), std::vector<quint32>(cells, middle));
        return file.bytes();
    }();
    QByteArray views = "SELECT 1";
    for (int i = 0; i < 60; ++i)
        views += QStringLiteral(";CREATE VIEW v%1 AS SELECT '%2' AS a").arg(i).arg(QString(32000, QLatin1Char('x'))).toLatin1();
    // The set's own statements and rows in a database that stores its text as UTF-16.
    const QByteArray utf16 = [&] {
        const QString path = m_dir.file(QStringLiteral("utf16.vrx"));
        QFile::remove(path);
        sqlite3 *from = nullptr;
        sqlite3 *to = nullptr;
        sqlite3_open(QFile::encodeName(base).constData(), &from);
        sqlite3_open(QFile::encodeName(path).constData(), &to);
        // The program's collation by name: the statements only need it to be there.
        sqlite3_create_collation(to, "ORVA_NOCASE", SQLITE_UTF8, nullptr,
                                 [](void *, int a, const void *x, int b, const void *y) {
                                     const int c = std::memcmp(x, y, size_t(std::min(a, b)));
                                     return c != 0 ? c : a - b;
                                 });
        EXPECT_EQ(sqlite3_exec(to, "PRAGMA encoding = 'UTF-16le'", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(from, "SELECT sql FROM sqlite_schema WHERE sql IS NOT NULL ORDER BY type DESC", -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            EXPECT_EQ(sqlite3_exec(to, reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)), nullptr, nullptr, nullptr),
                      SQLITE_OK)
                << sqlite3_errmsg(to);
        sqlite3_finalize(stmt);
        EXPECT_EQ(sqlite3_exec(to, "INSERT INTO OrvaLayouts VALUES ('MrDelNH', 15)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(from);
        sqlite3_close(to);
        return readAll(path);
    }();
    // Schema pages whose every cell names one page, whose every cell names one more: a walk that
    // checked a page only when it came to it would list thousands of pages to visit.
    const QByteArray fanningOut = [&] {
        PageFile file(readAll(base));
        const quint32 middle = file.pages() + 1;
        file.grow(2);
        PageFile::fanOut(file.page(1), 100, file.pageSize(), middle);
        PageFile::fanOut(file.page(middle), 0, file.pageSize(), middle + 1);
        file.page(middle + 1)[0] = 0x0D;   // a leaf without cells
        return file.bytes();
    }();
    // A table of layouts whose one row lies behind 128 MiB of zero pages, packed a thousand times
    // tighter: judging it would inflate them all.
    PageFile farHead(readAll(base));
    const qint64 farZeros = qint64(128) << 20;
    const QByteArray farTail = okabacktest::backwardsLayoutPages(farHead, rootPage(base, "OrvaLayouts"), 1, farZeros);
    // Pages its header counts free, which the program's SQLite would have zeroed, holding data,
    // with the one row of the table of layouts behind them: judging it would inflate them all.
    const QByteArray freeButFilled = [&] {
        PageFile head(readAll(base));
        const quint32 filled = 2048;
        const QByteArray tail = okabacktest::backwardsLayoutPages(head, rootPage(base, "OrvaLayouts"), 1,
                                                                  qint64(filled) * head.pageSize());
        QByteArray bytes = head.bytes();
        for (int i = 0; i < 4; ++i)
            bytes[36 + i] = char((filled >> (8 * (3 - i))) & 0xFF);
        return bytes + QByteArray(qsizetype(filled) * head.pageSize(), 'x') + tail;
    }();
    const QByteArray settings = "[SPECS]\r\nVersion=6.0c\r\n";
    const struct
    {
        const char *what;
        QByteArray database;
        QString says;
        qint64 zeros = 0;
        QByteArray tail = {};
    } cases[] = {
        {"a table of layouts whose pages loop", looping,
         QStringLiteral("its table of layouts holds more than the 62 rows that this program writes there")},
        {"a table of layouts of many rows",
         changedCopy(base, copy,
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                     "INSERT INTO OrvaLayouts SELECT 'X' || i, 1 FROM n"),
         QStringLiteral("its table of layouts holds more than the 62 rows that this program writes there")},
        {"many large views", changedCopy(base, copy, views.constData()), QStringLiteral("its schema takes more than")},
        {"a row of the schema twice",
         changedCopy(base, copy,
                     "PRAGMA writable_schema = ON; INSERT INTO sqlite_schema SELECT * FROM sqlite_schema "
                     "WHERE name = 'sqlite_autoindex_OrvaLayouts_1'"),
         QStringLiteral("it holds the index sqlite_autoindex_OrvaLayouts_1 more than once")},
        {"a row of the schema thousands of times",
         changedCopy(base, copy,
                     "PRAGMA writable_schema = ON; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                     "INSERT INTO sqlite_schema SELECT s.* FROM sqlite_schema AS s, n WHERE s.name = 'sqlite_autoindex_OrvaLayouts_1'"),
         QStringLiteral("its schema holds more than the")},
        {"text stored as UTF-16", utf16, QStringLiteral("its text is stored as UTF-16le, but this program stores text as UTF-8")},
        {"schema pages that each name one page over and over", fanningOut,
         QStringLiteral("its schema is damaged: it names one of its pages more than once")},
        {"a row behind pages of zeros", farHead.bytes(),
         QStringLiteral("its pages in use, %1 bytes, are packed into").arg(farHead.bytes().size() + farZeros + farTail.size()),
         farZeros, farTail},
        {"free pages that hold data", freeButFilled, QStringLiteral("its pages hold more data than the")},
    };
    const QByteArray database = readAll(QDir(dataSet()).filePath(QStringLiteral("orva.vrx")));
    const QString archive = m_dir.file(QStringLiteral("hostile.zip"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.zeros > 0)
            ASSERT_TRUE(writeZipWithZeros(archive, {{"orva.vrx", c.database, c.zeros, c.tail}, {"Bramb.Ini", settings}}));
        else
            writeZip(archive, {{"orva.vrx", c.database, 0}, {"Bramb.Ini", settings, 0}});
        EXPECT_LT(QFileInfo(archive).size(), 256 << 10);
        const UnpackingSeen unpacking;
        const RestoreResult result = restoreBackup(archive, dataSet());
        EXPECT_EQ(result.outcome, RestoreOutcome::Failed);
        EXPECT_TRUE(result.detail.contains(QStringLiteral("holds no data set of this program: %1").arg(c.says)))
            << result.detail.left(400).toStdString();
        EXPECT_EQ(result.detail.count(archive), 1) << result.detail.left(400).toStdString();
        EXPECT_FALSE(unpacking.seen());
        expectSetAsItWas(dataSet(), database, settings);
    }
    // The same database with its own schema and layouts is restored.
    writeZip(archive, {{"orva.vrx", readAll(base), 0}, {"Bramb.Ini", settings, 0}});
    const RestoreResult own = restoreBackup(archive, dataSet());
    EXPECT_EQ(own.outcome, RestoreOutcome::Success) << own.detail.toStdString();
}

// Writes a zip whose entries are encrypted with a password, as another zip tool may.
void writeEncryptedZip(const QString &path, const std::vector<std::pair<QByteArray, QByteArray>> &entries)
{
    int rc = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &rc);
    ASSERT_NE(z, nullptr);
    for (const auto &[name, content] : entries) {
        const zip_int64_t i = zip_file_add(z, name.constData(),
                                           zip_source_buffer(z, content.constData(), zip_uint64_t(content.size()), 0), 0);
        ASSERT_GE(i, 0);
        ASSERT_EQ(zip_file_set_encryption(z, zip_uint64_t(i), ZIP_EM_AES_256, "secret"), 0) << zip_strerror(z);
    }
    ASSERT_EQ(zip_close(z), 0) << zip_strerror(z);
}

// What would fail only once the set is changed, or be told in the zip library's English, is
// refused before anything is unpacked in words of the program: a sound set stored in pages of
// another size (which the swap into the set's write-ahead log cannot take), a database whose
// packed data is cut short, an archive that holds one name twice, and one whose entries are
// encrypted (told as such, never as damaged).
TEST_F(BackupTest, ABackupThatCouldOnlyFailLateIsRefusedInWordsBeforeAnythingIsUnpacked)
{
    const QString base = m_dir.file(QStringLiteral("base.vrx"));
    (void)changedCopy(QDir(dataSet()).filePath(QStringLiteral("orva.vrx")), base,
                      LAYOUT_TABLE "INSERT INTO OrvaLayouts VALUES ('MrDelNH', 15)");
    auto inPagesOf = [&](int size) {
        const QString path = m_dir.file(QStringLiteral("pages%1.vrx").arg(size));
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(base, path));
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        // The statements only need the program's collation to be there.
        sqlite3_create_collation(db, "ORVA_NOCASE", SQLITE_UTF8, nullptr,
                                 [](void *, int a, const void *x, int b, const void *y) {
                                     const int c = std::memcmp(x, y, size_t(std::min(a, b)));
                                     return c != 0 ? c : a - b;
                                 });
        EXPECT_EQ(sqlite3_exec(db, QByteArray("PRAGMA page_size = " + QByteArray::number(size) + "; VACUUM").constData(),
                               nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
        return readAll(path);
    };
    const QByteArray sound = readAll(base);
    const QByteArray settings = "[SPECS]\r\nVersion=6.0c\r\n";
    const QString archive = m_dir.file(QStringLiteral("late.zip"));
    const QString set = QDir::toNativeSeparators(dataSet());
    const struct
    {
        const char *what;
        std::vector<ZerosEntry> entries;
        QString says;
    } cases[] = {
        {"pages of 512 bytes", {{"orva.vrx", inPagesOf(512)}, {"Bramb.Ini", settings}},
         QStringLiteral("%1 holds a data set stored in pages of 512 bytes, but the data set %2 is stored in pages of "
                        "4096 bytes, which a restore cannot change.")
             .arg(archive, set)},
        {"pages of 65536 bytes", {{"orva.vrx", inPagesOf(65536)}, {"Bramb.Ini", settings}},
         QStringLiteral("%1 holds a data set stored in pages of 65536 bytes").arg(archive)},
        {"a deflate stream cut after its first pages", {{"orva.vrx", sound.left(8192), 0, {}, sound.size()}, {"Bramb.Ini", settings}},
         QStringLiteral("%1: orva.vrx: its packed data is damaged or cut short. It was not restored and the data set is "
                        "as it was.")
             .arg(archive)},
        {"a name twice", {{"orva.vrx", sound}, {"Bramb.Ini", settings}, {"Bramb.Ini", settings}},
         QStringLiteral("%1 holds one name twice").arg(archive)},
        {"an encrypted archive", {}, QStringLiteral("%1: orva.vrx is encrypted, which nothing that this program packs is. "
                                                    "It was not restored and the data set is as it was.")
                                         .arg(archive)},
    };
    const QByteArray database = readAll(QDir(dataSet()).filePath(QStringLiteral("orva.vrx")));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.entries.empty())
            ASSERT_TRUE(writeZipWithZeros(archive, c.entries));
        else
            writeEncryptedZip(archive, {{"orva.vrx", sound}, {"Bramb.Ini", settings}});
        expectRefusedBeforeUnpacking(archive, dataSet(), c.says, database, settings);
        EXPECT_TRUE(QDir(dataSet()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }
}

// A database whose pages are read from the end backwards, behind 512 MiB of zero pages, is read
// from its archive without inflating the entry again for each page read: the restore takes a few
// seconds of work at most, where inflating the zeros again for each of its 500 pages read would
// take minutes. It runs in a child process whose work is bounded.
TEST_F(BackupTest, ADatabaseReadBackwardsIsInflatedOnce)
{
    const QString base = m_dir.file(QStringLiteral("base.vrx"));
    (void)changedCopy(QDir(dataSet()).filePath(QStringLiteral("orva.vrx")), base,
                      LAYOUT_TABLE "INSERT INTO OrvaLayouts VALUES ('MrDelNH', 15)");
    PageFile head(readAll(base));
    const int size = head.pageSize();
    const quint32 root = rootPage(base, "OrvaLayouts");
    const quint32 leaves = quint32(std::min<size_t>(500, PageFile::interiorCells(size)));
    const qint64 zeros = qint64(512) << 20;
    // Row 1 on the last page, row 2 on the one before it, and so on.
    const QByteArray tail = okabacktest::backwardsLayoutPages(head, root, leaves, zeros);
    const QString archive = m_dir.file(QStringLiteral("backwards.zip"));
    ASSERT_TRUE(writeZipWithZeros(archive, {{"orva.vrx", head.bytes(), zeros, tail}, {"Bramb.Ini", "[SPECS]\r\nVersion=6.0c\r\n", 0}}));
    ASSERT_LT(QFileInfo(archive).size(), 1 << 20);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Far more than the restore needs, far less than inflating the zeros once per page.
        const rlimit work{60, 60};
        ::setrlimit(RLIMIT_CPU, &work);
        const RestoreResult result = restoreBackup(archive, dataSet());
        ::_exit(result.outcome == RestoreOutcome::Failed ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                : "exit " + std::to_string(WEXITSTATUS(status)));
    EXPECT_TRUE(QDir(dataSet()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// What a backup's database holds past what the judging read is held to the judging's bound as it
// is unpacked: pages its header counts free that hold data (listed by the free-page list or by
// nothing), behind everything the judging reads, stop the unpacking once they pass the data its
// header counts in use (not once all are written), and are refused in words; the set is as it was
// and nothing of the archive is left.
TEST_F(BackupTest, FreePagesThatHoldDataStopTheUnpacking)
{
    const QString base = m_dir.file(QStringLiteral("base.vrx"));
    (void)changedCopy(QDir(dataSet()).filePath(QStringLiteral("orva.vrx")), base,
                      LAYOUT_TABLE "INSERT INTO OrvaLayouts VALUES ('MrDelNH', 15)");
    // After the set's pages, 1 MiB of free pages of zeros, then 64 MiB of free pages that hold
    // data: what the judging reads of the set ends well before them.
    constexpr quint32 Gap = 256;
    constexpr quint32 Filled = 16384;
    auto freeButFilled = [&](bool listed) {
        PageFile file(readAll(base));
        const quint32 first = file.pages() + 1;
        const int size = file.pageSize();
        const quint32 perTrunk = quint32(size / 4 - 8);
        QByteArray tail(qsizetype(Gap) * size, '\0');
        tail += QByteArray(qsizetype(Filled) * size, 'Z');
        // Listing pages among those that hold data, each listing the pages up to the next.
        std::vector<quint32> trunks;
        std::vector<quint32> leaves;
        for (quint32 at = 0; listed && at < Gap + Filled; ++at)
            (at >= Gap && (at - Gap) % (perTrunk + 1) == 0 ? trunks : leaves).push_back(at);
        for (size_t t = 0; t < trunks.size(); ++t) {
            char *p = tail.data() + qsizetype(trunks[t]) * size;
            std::memset(p, 0, size_t(size));
            const size_t from = t * perTrunk;
            const size_t count = std::min<size_t>(perTrunk, leaves.size() - from);
            okabacktest::putBigEndian(p, t + 1 < trunks.size() ? first + trunks[t + 1] : 0);
            okabacktest::putBigEndian(p + 4, quint32(count));
            for (size_t i = 0; i < count; ++i)
                okabacktest::putBigEndian(p + 8 + 4 * i, first + leaves[from + i]);
        }
        file.tellPages(file.pages() + Gap + Filled);
        QByteArray bytes = file.bytes();
        okabacktest::putBigEndian(bytes.data() + 32, listed ? first + trunks.front() : 0);
        okabacktest::putBigEndian(bytes.data() + 36, Gap + Filled);
        return bytes + tail;
    };
    const QByteArray settings = "[SPECS]\r\nVersion=6.0c\r\n";
    const QByteArray database = readAll(QDir(dataSet()).filePath(QStringLiteral("orva.vrx")));
    const QString archive = m_dir.file(QStringLiteral("filled.zip"));
    for (const bool listed : {true, false}) {
        SCOPED_TRACE(listed ? "listed" : "listed by nothing");
        writeZip(archive, {{"orva.vrx", freeButFilled(listed), 0}, {"Bramb.Ini", settings, 0}});
        ASSERT_LT(QFileInfo(archive).size(), 1 << 20);
        const UnpackingSeen unpacking;
        const RestoreResult result = restoreBackup(archive, dataSet());
        EXPECT_EQ(result.outcome, RestoreOutcome::Failed);
        EXPECT_TRUE(result.detail.startsWith(QStringLiteral("%1 holds no data set of this program: its pages hold more data "
                                                            "than the ")
                                                 .arg(archive)))
            << result.detail.toStdString();
        EXPECT_TRUE(result.detail.endsWith(QStringLiteral("It was not restored and the data set is as it was.")))
            << result.detail.toStdString();
        EXPECT_TRUE(unpacking.seen());
        expectSetAsItWas(dataSet(), database, settings);
    }
}

// An entry packed by a method the program never uses (bzip2, xz, zstd: whatever this zip library
// reads) is refused before it is inflated, naming it: inflating it could take as long as it
// declares.
TEST_F(BackupTest, AnEntryPackedByAnotherMethodIsRefusedBeforeItIsInflated)
{
    const QString base = m_dir.file(QStringLiteral("base.vrx"));
    const QByteArray sound = changedCopy(QDir(dataSet()).filePath(QStringLiteral("orva.vrx")), base,
                                         LAYOUT_TABLE "INSERT INTO OrvaLayouts VALUES ('MrDelNH', 15)");
    const QByteArray settings = "[SPECS]\r\nVersion=6.0c\r\n";
    const QByteArray database = readAll(QDir(dataSet()).filePath(QStringLiteral("orva.vrx")));
    const QString archive = m_dir.file(QStringLiteral("method.zip"));
    int tried = 0;
    // bzip2, xz and zstd (93), which an older zip library does not name.
    for (const zip_int32_t method : {zip_int32_t(ZIP_CM_BZIP2), zip_int32_t(ZIP_CM_XZ), zip_int32_t(93)}) {
        if (!zip_compression_method_supported(method, 1) || !zip_compression_method_supported(method, 0))
            continue;
        SCOPED_TRACE(method);
        ++tried;
        int rc = 0;
        zip_t *z = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &rc);
        ASSERT_NE(z, nullptr);
        for (const auto &[name, content] : {std::pair{"orva.vrx", &sound}, std::pair{"Bramb.Ini", &settings}}) {
            const zip_int64_t i = zip_file_add(z, name, zip_source_buffer(z, content->constData(), zip_uint64_t(content->size()), 0), 0);
            ASSERT_GE(i, 0);
            ASSERT_EQ(zip_set_file_compression(z, zip_uint64_t(i), method, 0), 0);
        }
        ASSERT_EQ(zip_close(z), 0);
        expectRefusedBeforeUnpacking(archive, dataSet(),
                                     QStringLiteral("%1: orva.vrx is packed by a method (number %2) that nothing this "
                                                    "program packs uses. It was not restored and the data set is as it was.")
                                         .arg(archive)
                                         .arg(method),
                                     database, settings);
    }
    if (tried == 0)
        GTEST_SKIP() << "this zip library reads no method but stored and deflated";
}

#undef LAYOUT_TABLE

// A backup from another installation leaves the set's own program directory in its settings (so
// the next backup rotates the set's own generations) and brings no access code of the support
// tools: the once-per-installation move of the codes finds none of it.
TEST_F(BackupTest, ARestoreKeepsTheSetsOwnProgramDirectoryAndBringsNoAccessCode)
{
    const QString ownProgram = m_dir.file(QStringLiteral("program"));
    const QString otherProgram = m_dir.file(QStringLiteral("other"));
    for (const QString &dir : {ownProgram, otherProgram}) {
        ASSERT_TRUE(QDir().mkpath(dir));
        writeFile(QDir(dir).filePath(QStringLiteral("Bramb.Ini")),
                  QStringLiteral("[USER]\r\nProg=ZRV\r\nDatadrive=%1\r\n").arg(dir).toUtf8());
    }
    const QString codes = zrv01::anytable::accessCodesFile();
    const rt::test::OnExit noCodes([codes] { QFile::remove(codes); });
    const QString archive = m_dir.file(QStringLiteral("other.zip"));
    const QByteArray database =
        changedCopy(QDir(dataSet()).filePath(QStringLiteral("orva.vrx")), m_dir.file(QStringLiteral("copy.vrx")), "SELECT 1");
    writeZip(archive, {{"orva.vrx", database, 0},
                          {"Bramb.Ini", QStringLiteral("[SPECS]\r\nPath=%1\r\nVersion=6.0b\r\n").arg(otherProgram).toUtf8(), 0},
                          {"orva.INI", "[Main]\r\nXPos=5\r\n[CheckPassword]\r\nCode1=planted\r\n", 0}});
    // The set's own file before the move: without codes, and with codes of an earlier version.
    for (const QByteArray &ownCodes : {QByteArray(), QByteArray("[CheckPassword]\r\nCode1=own\r\n")}) {
        SCOPED_TRACE(ownCodes.toStdString());
        QFile::remove(codes);
        writeFile(QDir(dataSet()).filePath(QStringLiteral("Bramb.Ini")),
                  QStringLiteral("[SPECS]\r\nPath=%1\r\nVersion=6.0c\r\n").arg(ownProgram).toUtf8());
        writeFile(QDir(dataSet()).filePath(QStringLiteral("orva.INI")), "[Main]\r\nXPos=1\r\n" + ownCodes);
        const RestoreResult result = restoreBackup(archive, dataSet());
        ASSERT_EQ(result.outcome, RestoreOutcome::Success) << result.detail.toStdString();

        const rt::IniFile setSettings(QDir(dataSet()).filePath(QStringLiteral("Bramb.Ini")));
        EXPECT_EQ(setSettings.value(u"SPECS", u"Path"), ownProgram);
        EXPECT_EQ(setSettings.value(u"SPECS", u"Version"), QStringLiteral("6.0b"));
        EXPECT_EQ(readBackupSettings(dataSet()).dataDir, ownProgram);
        const rt::IniFile mainSettings(QDir(dataSet()).filePath(QStringLiteral("orva.INI")));
        EXPECT_EQ(mainSettings.value(u"Main", u"XPos"), QStringLiteral("5"));
        EXPECT_EQ(mainSettings.value(u"CheckPassword", u"Code1"), ownCodes.isEmpty() ? QString() : QStringLiteral("own"));

        ASSERT_TRUE(zrv01::anytable::moveCodesOutOfDataSets({dataSet()}));
        EXPECT_NE(rt::IniFile(codes).value(u"CheckPassword", u"Code1"), QStringLiteral("planted"));
    }
}

// A backup stopped by the file-size limit says that the file is too large, not SQLite's word.
TEST_F(BackupTest, AFileSizeLimitIsToldAsAFileTooLarge)
{
    FileOps ops;
    BackupResult result;
    {
        rt::test::FileSizeLimit limit;
        limit.set(8192);
        result = makeBackup(dataSet(), dataSet(), QStringLiteral("ZRV"), drive(), ops);
    }
    EXPECT_EQ(result.outcome, BackupOutcome::HardDiskFailed);
    EXPECT_TRUE(result.detail.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << result.detail.toStdString();
    EXPECT_FALSE(result.detail.contains(QStringLiteral("disk I/O error"))) << result.detail.toStdString();
}

} // namespace
