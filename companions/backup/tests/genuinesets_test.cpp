// Every backup the program makes is one its restore takes: data sets of the shapes the program
// itself leaves (most of their records closed off, tables first used after the set grew, settings
// files at their limit, other ".ini" files beside them) are backed up and restored equal, and
// what the restore would refuse is never backed up.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include "base/dictionary/tests/largenote.h"
#include "base/dictionary/tradefiles.h"
#include "companions/backup/archivejudging.h"
#include "companions/backup/backupfiles.h"
#include "companions/backup/tests/datasetfixture.h"
#include "companions/backup/tests/hostilearchives.h"
#include "companions/backup/tests/setshapes.h"
#include "runtime/core/language.h"
#include "runtime/records/databasecopy.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/tests/rawsql.h"
#include "runtime/records/transaction.h"
#include "runtime/testsupport/restore.h"
#include "runtime/testsupport/smallfilesystem.h"
#include "runtime/testsupport/tempdir.h"
#include "runtime/zip/ziparchive.h"

namespace {

using namespace okaback;
using okabacktest::filesEnding;
using okabacktest::readAll;
using okabacktest::writeFile;

// Every row of every table of the database at `path`, in the order of its rows, as one digest.
QByteArray contentOf(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QCryptographicHash digest(QCryptographicHash::Sha256);
    QStringList tables;
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        tables.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
    sqlite3_finalize(stmt);
    for (const QString &table : std::as_const(tables)) {
        digest.addData(table.toUtf8());
        const QByteArray sql = "SELECT * FROM \"" + table.toUtf8() + "\" ORDER BY rowid";
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const int bytes = sqlite3_column_bytes(stmt, i);
                digest.addData(QByteArrayView(static_cast<const char *>(sqlite3_column_blob(stmt, i)), bytes));
                digest.addData(QByteArray::number(sqlite3_column_type(stmt, i)));
            }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return digest.result().toHex();
}

// The database's header: its pages, and how many of them are free.
std::pair<quint32, quint32> pagesOf(const QString &path)
{
    const QByteArray header = readAll(path).left(100);
    auto number = [&header](int at) {
        return quint32(quint8(header.at(at))) << 24 | quint32(quint8(header.at(at + 1))) << 16
               | quint32(quint8(header.at(at + 2))) << 8 | quint8(header.at(at + 3));
    };
    return {number(28), number(36)};
}

// A delivery note of `lines` lines with a sales advice each, of figures a season gives.
void writeSeason(qint64 lines)
{
    dicttest::writeLargeNote("SEASON", lines, [] {}, okabacktest::seasonFigures);
}

// A shape of data set the program leaves: made in the fixture's set by `make`.
struct Shape
{
    const char *name;
    void (*make)(const QString &set);
};

void PrintTo(const Shape &shape, std::ostream *out)
{
    *out << shape.name;
}

class GenuineSetTest : public okabacktest::DataSetFixture, public ::testing::WithParamInterface<Shape>
{
protected:
    QString database() const { return QDir(dataSet()).filePath(QStringLiteral("orva.vrx")); }
};

// A season of 200,000 lines, of which all but one in a hundred were closed off.
void closedOffSeason(const QString &)
{
    okabacktest::DataSetFixture::deleteDeliveryNote("DN1");
    okabacktest::DataSetFixture::deleteDeliveryNote("DN2");
    writeSeason(200000);
    for (rt::FileManager *f : {&ACCESS_MrDelND(), &ACCESS_MrSAdv()})
        ASSERT_TRUE(f->open());
    {
        rt::Transaction t;
        ASSERT_TRUE(t.begin(5, {&ACCESS_MrDelND().file(), &ACCESS_MrSAdv().file()}));
        ASSERT_TRUE(okabacktest::closeOff(ACCESS_MrDelND().file(), 100));
        ASSERT_TRUE(okabacktest::closeOff(ACCESS_MrSAdv().file(), 100));
        ASSERT_TRUE(t.commit());
    }
    for (rt::FileManager *f : {&ACCESS_MrDelND(), &ACCESS_MrSAdv()})
        f->close();
}

// Files first used once the set had grown: their tables, indexes and rows of the schema lie at
// the end of the database.
void filesFirstUsedLate(const QString &)
{
    okabacktest::DataSetFixture::deleteDeliveryNote("DN1");
    okabacktest::DataSetFixture::deleteDeliveryNote("DN2");
    writeSeason(20000);
    ASSERT_TRUE(okabacktest::openFilesFirstUsedLate());
}

// A main settings file of the largest size the program reads of one.
void settingsAtTheLimit(const QString &set)
{
    QByteArray settings = "[Main]\r\nXPos=1\r\n;";
    settings += QByteArray(maxSettingsBytes() - settings.size() - 2, 'x') + "\r\n";
    writeFile(QDir(set).filePath(QStringLiteral("orva.INI")), settings);
}

// Other ".ini" files beside the set's own, two named as settings files are only when letters
// other than ASCII are folded (the Kelvin sign for "k", the long s for "s").
void strayIniFiles(const QString &set)
{
    for (const QString &name : {QStringLiteral("notes.ini"), QStringLiteral("OkaBac\u212A.INI"), QStringLiteral("import\u017F.INI")})
        writeFile(QDir(set).filePath(name), "[x]\r\ny=1\r\n");
}

// A set of each shape is backed up and restored equal, from the generation and from the drive's
// copy, also where the whole set packs more than a hundred times tighter (its freed pages are
// zeros) and where its schema lies at its end; the backup holds only the set's own settings files.
TEST_P(GenuineSetTest, IsBackedUpAndRestoredEqual)
{
    GetParam().make(dataSet());
    const auto [pages, free] = pagesOf(database());
    if (GetParam().make == closedOffSeason) {
        // A whole that the former rule took for no data set: over 64 MiB packed more than a
        // hundred times tighter.
        ASSERT_GT(qint64(pages) * 4096, qint64(64) << 20);
        ASSERT_GT(free, pages / 100 * 97);
    } else if (GetParam().make == filesFirstUsedLate) {
        ASSERT_GT(okabacktest::rootPage(database(), "MRAGENT"), pages / 10 * 9);
    }
    const QByteArray content = contentOf(database());
    const QByteArray settings = readAll(QDir(dataSet()).filePath(QStringLiteral("orva.INI")));
    FileOps ops;
    const BackupResult backup = makeBackup(dataSet(), dataSet(), QStringLiteral("ZRV"), drive(), ops);
    ASSERT_EQ(backup.outcome, BackupOutcome::Success) << backup.detail.toStdString();
    QStringList names;
    QString error;
    ASSERT_TRUE(rt::zip::listArchive(generation(1), &names, &error)) << error.toStdString();
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Bramb.Ini"), QStringLiteral("orva.INI"), QStringLiteral("orva.vrx")}));
    if (GetParam().make == closedOffSeason) {
        EXPECT_GT(QFileInfo(database()).size() / 100, QFileInfo(generation(1)).size());
    }

    addDeliveryNotes({"AFTER"});
    writeFile(QDir(dataSet()).filePath(QStringLiteral("orva.INI")), "[Main]\r\nXPos=2\r\n");
    for (const QString &archive : {generation(1), driveCopyPath(drive(), QStringLiteral("ZRV"))}) {
        const RestoreResult restore = restoreBackup(archive, dataSet());
        ASSERT_EQ(restore.outcome, RestoreOutcome::Success) << restore.detail.toStdString();
        EXPECT_EQ(contentOf(database()), content);
        EXPECT_EQ(readAll(QDir(dataSet()).filePath(QStringLiteral("orva.INI"))), settings);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, GenuineSetTest,
                         ::testing::Values(Shape{"ClosedOff", closedOffSeason}, Shape{"SchemaAtTheEnd", filesFirstUsedLate},
                                           Shape{"SettingsAtTheLimit", settingsAtTheLimit},
                                           Shape{"StrayIniFiles", strayIniFiles}),
                         [](const ::testing::TestParamInfo<Shape> &info) { return std::string(info.param.name); });

// The room a restore needs counts what it writes at once, the growth of the set's database to the
// backup's size among it: a backup that would fill the disk on its way into a smaller set is
// refused before anything is unpacked, and the set is as it was. Given that room, it is restored.
TEST(RestoreRoomTest, TheGrowthOfTheSetsDatabaseIsCountedBeforeAnythingIsUnpacked)
{
    rt::test::SmallFileSystem disk(8192);
    if (!disk.isMounted())
        GTEST_SKIP() << "a small file system cannot be mounted here";
    const QString previous = QDir::currentPath();
    const rt::test::OnExit back([previous] { QDir::setCurrent(previous); });
    // A backup of a set of some 3 MiB, made elsewhere.
    rt::test::TempDir elsewhere;
    const QString large = elsewhere.file(QStringLiteral("large"));
    ASSERT_TRUE(QDir().mkpath(large));
    ASSERT_TRUE(QDir::setCurrent(large));
    writeFile(QDir(large).filePath(QStringLiteral("Bramb.Ini")), "[SPECS]\r\nVersion=6.0c\r\n");
    writeSeason(9000);
    const QString archive = elsewhere.file(QStringLiteral("large.zip"));
    QString error;
    ASSERT_TRUE(packDataSet(large, archive, &error)) << error.toStdString();
    const qint64 backupDatabase = QFileInfo(QDir(large).filePath(QStringLiteral("orva.vrx"))).size();
    ASSERT_GT(backupDatabase, 3 << 20);
    // A new set of a few pages on the small disk: the backup's database, its log and the unpacked
    // copy fit beside it, but not with the set's database grown to the backup's size as well.
    const QString set = disk.file(QStringLiteral("DATA001"));
    ASSERT_TRUE(QDir().mkpath(set));
    ASSERT_TRUE(QDir::setCurrent(set));
    writeFile(QDir(set).filePath(QStringLiteral("Bramb.Ini")), "[SPECS]\r\nVersion=6.0c\r\n");
    for (rt::FileManager *file : {&ACCESS_MrDelNH(), &ACCESS_MrSpes()}) {
        ASSERT_TRUE(file->open());
        file->close();
    }
    const QString database = QDir(set).filePath(QStringLiteral("orva.vrx"));
    const qint64 free = QStorageInfo(set).bytesAvailable();
    ASSERT_LT(2 * backupDatabase + QFileInfo(database).size(), free);
    ASSERT_GT(3 * backupDatabase, free);
    const QByteArray before = readAll(database);
    bool unpacked = false;
    setStepHook([&unpacked](const char *step) { unpacked = unpacked || std::strcmp(step, "restore-unpacking") == 0; });
    const rt::test::OnExit unhook([] { setStepHook({}); });
    const RestoreResult refused = restoreBackup(archive, set);
    EXPECT_EQ(refused.outcome, RestoreOutcome::Failed);
    EXPECT_TRUE(refused.detail.contains(QStringLiteral("the disk is too full. It was not restored and the data set is as "
                                                       "it was.")))
        << refused.detail.toStdString();
    EXPECT_FALSE(unpacked);
    EXPECT_EQ(readAll(database), before);

    ASSERT_TRUE(disk.grow(16384));
    const RestoreResult restored = restoreBackup(archive, set);
    EXPECT_EQ(restored.outcome, RestoreOutcome::Success) << restored.detail.toStdString();
    EXPECT_EQ(contentOf(database), contentOf(QDir(large).filePath(QStringLiteral("orva.vrx"))));
}

// While it lives, every SQLite connection opened in this process starts as those of a library
// built to leave in place what a write removes: secure deletion off, as Debian's build has it on.
class LibraryThatLeavesWhatItFrees
{
public:
    LibraryThatLeavesWhatItFrees() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&leaveIt)); }
    ~LibraryThatLeavesWhatItFrees() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&leaveIt)); }

private:
    static int leaveIt(sqlite3 *db, char **, const sqlite3_api_routines *)
    {
        return sqlite3_exec(db, "PRAGMA secure_delete = OFF", nullptr, nullptr, nullptr);
    }
};

// The pages of the set's database that its free-page list names, as a consistent copy of it
// shows them (what its write-ahead log holds among them).
std::pair<int, int> freePagesHoldingDataOf(const QString &database, const QString &copy)
{
    QString error;
    QFile::remove(copy);
    EXPECT_TRUE(rt::snapshotDatabase(database, copy, &error)) << error.toStdString();
    return okabacktest::freePagesHoldingData(readAll(copy));
}

// What the program's own record connections remove from a set is zeros, whatever the SQLite
// library was built to do: here one that leaves it in place. A season's lines closed off through
// the record layer leave free pages that hold nothing.
TEST(RecordConnectionTest, WhatAWriteRemovesIsZerosWhateverTheLibrary)
{
    const LibraryThatLeavesWhatItFrees library;
    rt::test::TempDir dir;
    const QString set = dir.file(QStringLiteral("DATA001"));
    ASSERT_TRUE(QDir().mkpath(set));
    const QString previous = QDir::currentPath();
    const rt::test::OnExit back([previous] { QDir::setCurrent(previous); });
    ASSERT_TRUE(QDir::setCurrent(set));
    writeSeason(3000);
    rt::FileManager &lines = ACCESS_MrDelND();
    ASSERT_TRUE(lines.open());
    {
        rt::Transaction t;
        ASSERT_TRUE(t.begin(5, {&lines.file()}));
        ASSERT_TRUE(okabacktest::closeOff(lines.file(), 100));
        ASSERT_TRUE(t.commit());
    }
    lines.close();
    const auto [filled, trunks] = freePagesHoldingDataOf(QDir(set).filePath(QStringLiteral("orva.vrx")),
                                                         dir.file(QStringLiteral("copy.vrx")));
    ASSERT_GT(pagesOf(dir.file(QStringLiteral("copy.vrx"))).second, 20u);
    EXPECT_EQ(filled, 0);
}

// A set from whose database another program (a user's database tool, a library built otherwise)
// deleted rows without clearing them is backed up all the same: the backup's database holds
// nothing in its free pages, its list of them is as short as SQLite's own, and it restores equal,
// every record in its place.
TEST_F(GenuineSetTest, ASetWhoseRowsAnotherProgramDeletedIsBackedUpWithItsFreePagesClear)
{
    deleteDeliveryNote("DN1");
    deleteDeliveryNote("DN2");
    writeSeason(3000);
    {
        const rt::test::RawDatabase other(dataSet(), true);
        rt::test::exec(other.db(), "PRAGMA secure_delete = OFF; DELETE FROM MRDELND WHERE rowid % 10 <> 0; "
                                   "DELETE FROM MRSADV WHERE rowid % 7 <> 0");
    }
    const auto [leftFilled, leftTrunks] = freePagesHoldingDataOf(database(), m_dir.file(QStringLiteral("copy.vrx")));
    ASSERT_GT(leftFilled, 20);
    const QByteArray content = contentOf(database());
    FileOps ops;
    const BackupResult backup = makeBackup(dataSet(), dataSet(), QStringLiteral("ZRV"), drive(), ops);
    ASSERT_EQ(backup.outcome, BackupOutcome::Success) << backup.detail.toStdString();
    QByteArray packed;
    QString error;
    ASSERT_TRUE(rt::zip::readArchiveEntry(generation(1), QStringLiteral("orva.vrx"), 256 << 20, &packed, &error))
        << error.toStdString();
    const quint32 free = okabacktest::bigEndian(packed.constData() + 36);
    const int usable = int(okabacktest::bigEndian(packed.constData() + 16, 2)) - quint8(packed.at(20));
    EXPECT_EQ(okabacktest::freePagesHoldingData(packed), std::pair(0, int((free + usable / 4 - 8) / (usable / 4 - 7))));
    addDeliveryNotes({"AFTER"});
    const RestoreResult restore = restoreBackup(generation(1), dataSet());
    ASSERT_EQ(restore.outcome, RestoreOutcome::Success) << restore.detail.toStdString();
    EXPECT_EQ(contentOf(database()), content);
}

// A set that holds what the program does not make (a view another program added) is not backed
// up, as its restore would refuse the backup: the backup says so of the data set, in the user's
// words (never that it holds no data set of this program, nor naming a file of the backup's own),
// and the generations and the copy on the drive are as they were.
TEST_F(GenuineSetTest, ASetItsRestoreWouldRefuseIsNotBackedUp)
{
    FileOps ops;
    ASSERT_EQ(makeBackup(dataSet(), dataSet(), QStringLiteral("ZRV"), drive(), ops).outcome, BackupOutcome::Success);
    const QByteArray generationBefore = readAll(generation(1));
    const QByteArray copyBefore = readAll(driveCopyPath(drive(), QStringLiteral("ZRV")));
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(database()).constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "CREATE VIEW ToolView AS SELECT 1", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    for (const qint16 language : {1, 2}) {
        const rt::test::Restore<qint16> inLanguage(rt::languageNumber(), language);
        const BackupResult result = makeBackup(dataSet(), dataSet(), QStringLiteral("ZRV"), drive(), ops);
        EXPECT_EQ(result.outcome, BackupOutcome::Refused);
        EXPECT_EQ(result.detail,
                  language == 1
                      ? QStringLiteral("The data set %1 cannot be backed up as it is: it holds the view ToolView, which this "
                                       "program does not make (in its orva.vrx), so a restore would refuse its backup.")
                            .arg(dataSet())
                      : QStringLiteral("Die datastel %1 kan nie gerugsteun word soos dit is nie: dit bevat die aansig "
                                       "ToolView, wat hierdie program nie maak nie (in sy orva.vrx), dus sou 'n herstel sy "
                                       "rugsteun weier.")
                            .arg(dataSet()));
        EXPECT_EQ(readAll(generation(1)), generationBefore);
        EXPECT_FALSE(QFileInfo::exists(generation(2)));
        EXPECT_EQ(readAll(driveCopyPath(drive(), QStringLiteral("ZRV"))), copyBefore);
        EXPECT_TRUE(filesEnding(dataSet(), QStringLiteral(".new")).isEmpty());
        EXPECT_TRUE(QDir(dataSet()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }
}

// A set past 1 GiB whose schema lies past that (files first used after a season was closed off,
// its freed pages holes of the file) is judged whole by its backup and, as a restore judges it, in
// its archive: no bound of the judging stops at a size a set may have.
TEST(LargeSetTest, ASetPastOneGiBIsJudgedWholeByItsBackupAndItsRestore)
{
    rt::test::TempDir dir;
    const QString previous = QDir::currentPath();
    const rt::test::OnExit back([previous] { QDir::setCurrent(previous); });
    const QString small = dir.file(QStringLiteral("SMALL"));
    const QString set = dir.file(QStringLiteral("DATA001"));
    for (const QString &folder : {small, set}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        writeFile(QDir(folder).filePath(QStringLiteral("Bramb.Ini")), "[SPECS]\r\nVersion=6.0c\r\n");
    }
    ASSERT_TRUE(QDir::setCurrent(small));
    writeSeason(200);
    const QString database = QDir(set).filePath(QStringLiteral("orva.vrx"));
    QString error;
    ASSERT_TRUE(rt::snapshotDatabase(QDir(small).filePath(QStringLiteral("orva.vrx")), database, &error))
        << error.toStdString();
    ASSERT_TRUE(okabacktest::growWithFreePages(database, (qint64(1) << 30) + (16 << 20)));
    ASSERT_TRUE(QDir::setCurrent(set));
    ASSERT_TRUE(okabacktest::openFilesFirstUsedLate());
    ASSERT_GT(qint64(okabacktest::rootPage(database, "MRAGENT")) * 4096, qint64(1) << 30);

    const QString archive = dir.file(QStringLiteral("large.zip"));
    ASSERT_TRUE(packDataSet(set, archive, &error)) << error.toStdString();
    QList<qint64> sizes;
    QStringList names;
    ASSERT_TRUE(rt::zip::listArchive(archive, &names, &error, &sizes));
    ASSERT_GT(sizes.at(names.indexOf(QStringLiteral("orva.vrx"))), qint64(1) << 30);
    rt::zip::ArchiveReader reader(archive, maxArchiveEntries());
    ArchiveFacts facts;
    EXPECT_EQ(archiveProblem(reader, &facts), QString());
    EXPECT_EQ(archiveDatabaseProblem(reader, facts, set), QString());
}

// A backup needs room for the snapshot of the set's database and for its archive, and no more:
// its judging makes no second copy of the database, also where the set's schema lies at its end.
// Short of that room it says so with the bytes it needs and the folder the user knows (the set's,
// or the folder of the backups), never a file of its own, and the backups are as they were.
TEST(BackupRoomTest, ABackupNeedsRoomForItsSnapshotAndItsArchiveOnly)
{
    rt::test::SmallFileSystem disk(24576);
    if (!disk.isMounted())
        GTEST_SKIP() << "a small file system cannot be mounted here";
    const QString previous = QDir::currentPath();
    const rt::test::OnExit back([previous] { QDir::setCurrent(previous); });
    const QString set = disk.file(QStringLiteral("DATA001"));
    ASSERT_TRUE(QDir().mkpath(set));
    ASSERT_TRUE(QDir::setCurrent(set));
    writeFile(QDir(set).filePath(QStringLiteral("Bramb.Ini")), "[SPECS]\r\nVersion=6.0c\r\n");
    writeSeason(9000);
    ASSERT_TRUE(okabacktest::openFilesFirstUsedLate());
    const QString database = QDir(set).filePath(QStringLiteral("orva.vrx"));
    const qint64 databaseBytes = QFileInfo(database).size();
    ASSERT_GT(databaseBytes, 3 << 20);
    // The archive's size, from a backup made elsewhere.
    rt::test::TempDir elsewhere;
    QString error;
    ASSERT_TRUE(packDataSet(set, elsewhere.file(QStringLiteral("measure.zip")), &error)) << error.toStdString();
    const qint64 archiveBytes = QFileInfo(elsewhere.file(QStringLiteral("measure.zip"))).size();
    const QString drive = elsewhere.file(QStringLiteral("stick"));
    ASSERT_TRUE(QDir().mkpath(drive));
    const QString filler = disk.file(QStringLiteral("filler"));
    // Leaves `bytes` bytes free on the disk.
    auto leave = [&](qint64 bytes) {
        QFile::remove(filler);
        const qint64 free = QStorageInfo(set).bytesAvailable();
        ASSERT_GT(free, bytes);
        QFile f(filler);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(0));
        const QByteArray block(1 << 16, 'f');
        for (qint64 left = free - bytes; left > 0; left -= block.size())
            ASSERT_EQ(f.write(block.constData(), std::min<qint64>(left, block.size())), std::min<qint64>(left, block.size()));
        ASSERT_TRUE(f.flush());
    };
    FileOps ops;
    const QString generation = generationPath(set, QStringLiteral("ZRV"), 1);
    auto expectNothingLeft = [&] {
        EXPECT_FALSE(QFileInfo::exists(generation));
        EXPECT_TRUE(filesEnding(set, QStringLiteral(".new")).isEmpty());
        EXPECT_TRUE(QDir(set).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    };

    // No room for the snapshot.
    leave(databaseBytes - (256 << 10));
    BackupResult result = makeBackup(set, set, QStringLiteral("ZRV"), drive, ops);
    EXPECT_EQ(result.outcome, BackupOutcome::HardDiskFailed);
    EXPECT_TRUE(result.detail.startsWith(QStringLiteral("There is no room in %1 for the backup: the snapshot of the data "
                                                        "set's database that it packs needs %2 bytes there while the backup "
                                                        "is made, but its disk has only ")
                                             .arg(set)
                                             .arg(databaseBytes)))
        << result.detail.toStdString();
    expectNothingLeft();
    // Room for the snapshot, not for the archive beside it.
    leave(databaseBytes + archiveBytes / 2);
    result = makeBackup(set, set, QStringLiteral("ZRV"), drive, ops);
    EXPECT_EQ(result.outcome, BackupOutcome::HardDiskFailed);
    EXPECT_TRUE(result.detail.startsWith(QStringLiteral("There is no room in %1 for the backup: packed, the data set takes "
                                                        "more than the ")
                                             .arg(set)))
        << result.detail.toStdString();
    EXPECT_TRUE(result.detail.endsWith(QStringLiteral("bytes that were free there. Make room on that disk, or choose "
                                                      "another folder for the backups, and make the backup again.")))
        << result.detail.toStdString();
    expectNothingLeft();
    // Room for both, and a little for its journal: made, and it restores.
    leave(databaseBytes + archiveBytes + (512 << 10));
    result = makeBackup(set, set, QStringLiteral("ZRV"), drive, ops);
    EXPECT_EQ(result.outcome, BackupOutcome::Success) << result.detail.toStdString();
    QFile::remove(filler);
    const QByteArray content = contentOf(database);
    const RestoreResult restored = restoreBackup(generation, set);
    EXPECT_EQ(restored.outcome, RestoreOutcome::Success) << restored.detail.toStdString();
    EXPECT_EQ(contentOf(database), content);
}

class BackupRefusalTest : public okabacktest::DataSetFixture
{
};

// What its restore would refuse, or what would restore as another set, is not backed up: a
// settings file larger than the program reads of one or whose name leads to no file, and the
// set's own settings file (which names the version of its data) there but not to be read; the
// backup says why, naming the file, and what to do (a file of window places the program makes
// again), and the generations and the copy on the drive are as they were.
TEST_F(BackupRefusalTest, WhatTheRestoreWouldNotTakeIsNeverBackedUp)
{
    FileOps ops;
    ASSERT_EQ(makeBackup(dataSet(), dataSet(), QStringLiteral("ZRV"), drive(), ops).outcome, BackupOutcome::Success);
    const QByteArray generationBefore = readAll(generation(1));
    const QByteArray copyBefore = readAll(driveCopyPath(drive(), QStringLiteral("ZRV")));
    const QString bramb = QDir(dataSet()).filePath(QStringLiteral("Bramb.Ini"));
    const QString orva = QDir(dataSet()).filePath(QStringLiteral("orva.INI"));
    const QString places = QDir(dataSet()).filePath(QStringLiteral("OkaBack.INI"));
    const QByteArray ownSettings = readAll(bramb);
    const QByteArray mainSettings = readAll(orva);
    const QString seeToIt = QStringLiteral("See that the file is the data set's settings file and that it may be read, then "
                                           "make the backup again.");
    const struct
    {
        const char *what;
        QString file;
        std::function<void(const QString &)> make;
        const char *why;
        QString advice;
    } cases[] = {
        {"a settings file over the limit", orva,
         [](const QString &path) { writeFile(path, QByteArray(maxSettingsBytes() + 1, ';')); }, "it holds more than 1 MB",
         seeToIt},
        {"a settings file that leads to no file", orva,
         [](const QString &path) { ASSERT_TRUE(QFile::link(path + QStringLiteral(".share/orva.INI"), path)); },
         "it is a link to a file that is not there, as when a drive or share is not connected", seeToIt},
        {"window places over the limit", places,
         [](const QString &path) { writeFile(path, "[Main]\r\nXPos=1\r\n" + QByteArray(maxSettingsBytes(), ';')); },
         "it holds more than 1 MB",
         QStringLiteral("It holds only the places of the program's windows, which the program makes again: remove it, or "
                        "move it out of the folder, and make the backup again.")},
        {"its settings a pipe", bramb,
         [](const QString &path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         "it is a device, a pipe or a folder, not a file", seeToIt},
        {"its settings a link to a device", bramb, [](const QString &path) { ASSERT_TRUE(QFile::link("/dev/zero", path)); },
         "it is a device, a pipe or a folder, not a file", seeToIt},
        {"its settings a folder", bramb, [](const QString &path) { ASSERT_TRUE(QDir().mkpath(path)); },
         "it is a device, a pipe or a folder, not a file", seeToIt},
        {"its settings over the limit", bramb,
         [](const QString &path) { writeFile(path, "[SPECS]\r\nVersion=6.0c\r\n" + QByteArray(maxSettingsBytes(), ';')); },
         "it holds more than 1 MB", seeToIt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(c.file);
        c.make(c.file);
        const BackupResult result = makeBackup(dataSet(), dataSet(), QStringLiteral("ZRV"), drive(), ops);
        EXPECT_EQ(result.outcome, BackupOutcome::Refused);
        EXPECT_EQ(result.detail, QStringLiteral("The data set's settings file %1 cannot be read (%2), so the data set "
                                                "cannot be backed up whole. %3")
                                     .arg(c.file, QString::fromLatin1(c.why), c.advice));
        EXPECT_EQ(readAll(generation(1)), generationBefore);
        EXPECT_FALSE(QFileInfo::exists(generation(2)));
        EXPECT_EQ(readAll(driveCopyPath(drive(), QStringLiteral("ZRV"))), copyBefore);
        QDir(c.file).removeRecursively();
        QFile::remove(c.file);
        writeFile(bramb, ownSettings);
        writeFile(orva, mainSettings);
    }
}

} // namespace
