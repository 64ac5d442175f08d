// The record driver: creation on first open, stored forms, key order, unique keys, auto-numbers,
// aliases, "changed by another station", transactions and unsafe names and values.
#include <cstring>
#include <vector>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "recordsfixture.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/yield.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/transaction.h"
#include "runtime/records/connection.h"
#include "runtime/records/writecheck.h"
#include "runtime/testsupport/tempdir.h"
#include "runtime/testsupport/packed.h"

using namespace rt;
using namespace rt::test;

namespace {

// Reads one value straight from the database, as another program would see it.
QString storedValue(const QString &dir, const QString &sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QString(dir + QStringLiteral("/orva.vrx")).toUtf8().constData(), &db,
                    SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *stmt = nullptr;
    QString result = QStringLiteral("<error>");
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return result;
}

class RecordFileTest : public ::testing::Test
{
protected:
    TempDir dir;
    ThreadScope thread;
    FixtureFiles f{dir.path()};
};

// The codes read in the order of `key`, from wherever the file was set.
QStringList readLandCodes(FixtureFiles &f, bool forward, int limit = 100)
{
    QStringList codes;
    while (codes.size() < limit && (forward ? f.landFile.next() : f.landFile.previous()))
        codes << text(f.land.LandCode);
    return codes;
}

} // namespace

TEST_F(RecordFileTest, CreatesTheTableOnFirstOpenAndKeepsEveryFieldTypeExactly)
{
    ASSERT_TRUE(f.farmFile.open());
    f.farmFile.clearBuffer();
    f.farm.FarmNumber = 4000000000u;
    setText(f.farm.FarmCode, QStringLiteral("ÊA"));
    setText(f.farm.Description, QStringLiteral("Rivierplaas; 'x'"));
    setText(f.farm.Tag, QStringLiteral("t1"));
    const unsigned char area[5] = {0x00, 0x00, 0x01, 0x00, 0x00}; // 100.00
    std::memcpy(f.farm.Area, area, 5);
    const unsigned char started[4] = {1, 1, 0x09, 0x07}; // 1 January 1801
    std::memcpy(f.farm.Started, started, 4);
    f.farmFile.setMemo(toWindows1252(QStringLiteral("Notas oor die plaas: ê")));
    const FarmRecord written = f.farm;
    ASSERT_TRUE(f.farmFile.add());
    f.farmFile.close();

    // Stored forms: scaled decimal, day number, UTF-8 text without trailing blanks.
    EXPECT_EQ(storedValue(dir.path(), "SELECT Area FROM FARM"), "10000");
    EXPECT_EQ(storedValue(dir.path(), "SELECT Started FROM FARM"), "4");
    EXPECT_EQ(storedValue(dir.path(), "SELECT FarmCode FROM FARM"), QStringLiteral("ÊA"));
    EXPECT_EQ(storedValue(dir.path(), "SELECT Notes FROM FARM"), QStringLiteral("Notas oor die plaas: ê"));
    EXPECT_EQ(storedValue(dir.path(), "SELECT FarmNumber FROM FARM"), "4000000000");

    ASSERT_TRUE(f.farmFile.open());
    f.farmFile.clearBuffer();
    setText(f.farm.FarmCode, QStringLiteral("êa"));
    ASSERT_TRUE(f.farmFile.get(farmkey::Code));
    EXPECT_EQ(std::memcmp(&f.farm, &written, sizeof written), 0);
    EXPECT_EQ(fromWindows1252(f.farmFile.memo()), QStringLiteral("Notas oor die plaas: ê"));
}

TEST_F(RecordFileTest, StoredDecimalsReadBackAsPackedDigitsAndOnesTooLongForTheFieldAsZero)
{
    // Area is DECIMAL 5,2: nine digits after the sign nibble (0xD for a negative value), stored
    // scaled by 100.
    struct Case
    {
        const char *name;
        qint64 stored;
        unsigned char packed[5];
    };
    const Case cases[] = {
        {"hundred", 10000, {0x00, 0x00, 0x01, 0x00, 0x00}},
        {"one cent", 1, {0x00, 0x00, 0x00, 0x00, 0x01}},
        {"zero", 0, {0x00, 0x00, 0x00, 0x00, 0x00}},
        {"negative", -12345, {0xD0, 0x00, 0x01, 0x23, 0x45}},
        {"largest", 999999999, {0x09, 0x99, 0x99, 0x99, 0x99}},
        {"most negative", -999999999, {0xD9, 0x99, 0x99, 0x99, 0x99}},
        {"ten digits", 1000000000, {0x00, 0x00, 0x00, 0x00, 0x00}},
        {"far too long", -9223372036854775807LL - 1, {0x00, 0x00, 0x00, 0x00, 0x00}},
    };
    ASSERT_TRUE(f.accessFarm.open());
    for (const Case &c : cases)
        f.addFarm(QStringLiteral("F") + QString::number(&c - cases));
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(dir.file("orva.vrx").toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_stmt *update = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE FARM SET Area = ?1 WHERE FarmNumber = ?2", -1, &update, nullptr),
                  SQLITE_OK);
        for (const Case &c : cases) {
            sqlite3_bind_int64(update, 1, c.stored);
            sqlite3_bind_int64(update, 2, (&c - cases) + 1);
            EXPECT_EQ(sqlite3_step(update), SQLITE_DONE);
            sqlite3_reset(update);
        }
        sqlite3_finalize(update);
        sqlite3_close(db);
    }
    // Read both ways a record comes in: in a pass, and fetched by its key.
    f.farmFile.set(farmkey::Number);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(f.farmFile.next());
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(f.farm.Area), 5),
                  QByteArray(reinterpret_cast<const char *>(c.packed), 5));
        f.farmFile.clearBuffer();
        f.farm.FarmNumber = quint32(&c - cases) + 1;
        ASSERT_TRUE(f.farmFile.get(farmkey::Number));
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(f.farm.Area), 5),
                  QByteArray(reinterpret_cast<const char *>(c.packed), 5));
    }
}

TEST_F(RecordFileTest, MissingFileIsRefusedWithoutCreate)
{
    f.landFile.setCreate(false);
    EXPECT_FALSE(f.landFile.open());
    EXPECT_EQ(f.landFile.errorCode(), fileerror::FileNotFound);
    EXPECT_EQ(ThreadContext::current().errorFile(), "Land");
    f.landFile.setCreate(true);
    EXPECT_TRUE(f.landFile.open());
}

TEST_F(RecordFileTest, ReadsInKeyOrderBothWaysWithDescendingComponentsAndDuplicatesInInsertionOrder)
{
    // FarmLandKey: farm ascending, land code descending, duplicates allowed.
    ASSERT_TRUE(f.accessLand.open());
    f.addLand(2, "b");
    f.addLand(1, "a");
    f.addLand(2, "d");
    f.addLand(1, "c");
    f.addLand(3, "e");
    f.addLand(2, "D"); // equal to (2, "d") without case: after it, in the order added

    struct Case
    {
        const char *name;
        std::function<void()> position;
        bool forward;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"whole key forward", [&] { f.landFile.set(landkey::FarmLand); }, true,
         {"c", "a", "d", "D", "b", "e"}},
        {"whole key backward", [&] { f.landFile.set(landkey::FarmLand); }, false,
         {"e", "b", "D", "d", "a", "c"}},
        {"partial key: farm 2 onwards", [&] {
             f.land.FarmNumber = 2;
             f.landFile.setFromBuffer(landkey::FarmLand, 1);
         }, true, {"d", "D", "b", "e"}},
        {"partial key: up to farm 1", [&] {
             f.land.FarmNumber = 1;
             f.landFile.setFromBuffer(landkey::FarmLand, 1);
         }, false, {"a", "c"}},
        {"full key inclusive: farm 2 code D", [&] {
             f.land.FarmNumber = 2;
             setText(f.land.LandCode, "D");
             f.landFile.setFromBuffer(landkey::FarmLand);
         }, true, {"d", "D", "b", "e"}},
        {"full key backward: farm 2 code c", [&] {
             f.land.FarmNumber = 2;
             setText(f.land.LandCode, "c");
             f.landFile.setFromBuffer(landkey::FarmLand);
         }, false, {"D", "d", "a", "c"}},
        {"record order", [&] { f.landFile.set(-1); }, true, {"b", "a", "d", "c", "e", "D"}},
        {"code key without case", [&] { f.landFile.set(landkey::Code); }, true,
         {"a", "b", "c", "d", "D", "e"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.position();
        EXPECT_EQ(readLandCodes(f, c.forward), c.expected);
        EXPECT_EQ(f.landFile.errorCode(), fileerror::NoRecord);
    }
}

TEST_F(RecordFileTest, PositionsOnARecordAndSeesRecordsAddedMeanwhile)
{
    ASSERT_TRUE(f.accessLand.open());
    f.addLand(1, "a");
    const qint32 b = f.addLand(1, "b");
    f.addLand(1, "d");
    ASSERT_TRUE(f.landFile.getPosition(f.landFile.position())); // "d"
    ASSERT_TRUE(f.landFile.setPosition(landkey::Code, 2));      // "b", read first
    ASSERT_TRUE(f.landFile.next());
    EXPECT_EQ(rt::test::packed(f.land.LandNumber), b);
    f.addLand(1, "c"); // lands between the record read and the next one
    EXPECT_EQ(readLandCodes(f, true), QStringList({"c", "d"}));
    EXPECT_EQ(f.landFile.records(), 4);
}

TEST_F(RecordFileTest, UniqueKeysRefuseDuplicatesByTheirCaseRule)
{
    ASSERT_TRUE(f.accessFarm.open());
    f.addFarm("AB12");
    f.addFarm(QStringLiteral("Ê1"));
    struct Case
    {
        const char *name;
        QString code;
        QString tag;
        bool accepted;
        int duplicateKey;
    };
    const Case cases[] = {
        {"code differs only in case", "ab12", "new1", false, farmkey::Code},
        {"Latin-1 letter differs only in case", QStringLiteral("ê1"), "new2", false, farmkey::Code},
        {"the same code again", "AB12", "new3", false, farmkey::Code},
        {"case-sensitive tag accepts other case", "CD34", "ab12", true, -1},
        {"case-sensitive tag refuses the same text", "EF56", "AB12", false, farmkey::Tag},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        f.farmFile.clearBuffer();
        setText(f.farm.FarmCode, c.code);
        setText(f.farm.Tag, c.tag);
        EXPECT_EQ(f.farmFile.add(farmkey::Number), c.accepted);
        EXPECT_EQ(f.farmFile.duplicateKey(), c.duplicateKey);
        if (!c.accepted) {
            EXPECT_EQ(f.farmFile.errorCode(), fileerror::DuplicateKey);
        }
    }
    EXPECT_EQ(f.farmFile.records(), 3);
    // A key with duplicates allowed takes equal descriptions.
    f.addFarm("X1", "Same");
    f.addFarm("X2", "same");
    EXPECT_EQ(f.farmFile.records(), 5);
}

// Many records added in one call, more than one statement takes and a few over: each is stored
// as given, in order; one refused by a unique key leaves none of its call, whether the call ran
// its own write or the caller's transaction rolled back; the buffer and current record stay.
TEST_F(RecordFileTest, RecordsAddedManyAtOnceAreStoredAsGivenOrNotAtAll)
{
    ASSERT_TRUE(f.landFile.open());
    auto lands = [](int from, int count) {
        std::vector<LandRecord> out;
        out.resize(size_t(count));
        for (int i = 0; i < count; ++i) {
            out[size_t(i)].LandNumber = from + i;
            out[size_t(i)].FarmNumber = qint16(i % 7);
            setText(out[size_t(i)].LandCode, QStringLiteral("L%1").arg((from + i) % 1000));
            out[size_t(i)].Size = (from + i) / 4.0;
        }
        return out;
    };
    auto bytes = [](const std::vector<LandRecord> &rows) { return reinterpret_cast<const unsigned char *>(rows.data()); };
    f.addLand(3, QStringLiteral("OWN"), 9.5);   // number 1: the current record and the buffer
    const qint64 own = f.landFile.position();

    const std::vector<LandRecord> first = lands(2, 600);
    ASSERT_TRUE(f.landFile.addRecords(bytes(first), first.size()));
    EXPECT_EQ(f.landFile.position(), own);
    EXPECT_EQ(text(f.land.LandCode), QStringLiteral("OWN"));
    EXPECT_EQ(packed(f.land.Size), 9.5);
    EXPECT_EQ(f.landFile.records(), 601);
    f.landFile.set(landkey::Number);
    ASSERT_TRUE(f.landFile.next());
    for (int i = 2; i <= 601; ++i) {
        ASSERT_TRUE(f.landFile.next()) << i;
        ASSERT_EQ(packed(f.land.LandNumber), i);
        EXPECT_EQ(packed(f.land.FarmNumber), qint16((i - 2) % 7));
        EXPECT_EQ(text(f.land.LandCode), QStringLiteral("L%1").arg(i % 1000));
        EXPECT_EQ(packed(f.land.Size), i / 4.0);
    }
    EXPECT_FALSE(f.landFile.next());

    // Number 700 again, in the first statement's rows and in the last one by one.
    for (const int repeated : {100, 299}) {
        SCOPED_TRACE(repeated);
        std::vector<LandRecord> second = lands(700, 300);
        second[size_t(repeated)].LandNumber = 700;
        EXPECT_FALSE(f.landFile.addRecords(bytes(second), second.size()));
        EXPECT_EQ(f.landFile.errorCode(), fileerror::DuplicateKey);
        EXPECT_EQ(f.landFile.records(), 601);
        Transaction t;
        ASSERT_TRUE(t.begin(5, {&f.landFile}));
        EXPECT_FALSE(f.landFile.addRecords(bytes(second), second.size()));
        t.rollback();
        EXPECT_EQ(f.landFile.records(), 601);
    }
}

TEST_F(RecordFileTest, AutoNumberStartsAtOneAndNeverGivesANumberTwice)
{
    ASSERT_TRUE(f.accessLand.open());
    EXPECT_EQ(f.addLand(1, "a"), 1);
    EXPECT_EQ(f.addLand(1, "b"), 2);
    EXPECT_EQ(f.addLand(1, "c"), 3);
    ASSERT_TRUE(f.landFile.remove()); // the highest, just added
    EXPECT_EQ(f.addLand(1, "d"), 4);
    // Numbers written by a bulk write count as given.
    LandRecord bulk{};
    bulk.LandNumber = 9;
    setText(bulk.LandCode, "E");
    ASSERT_TRUE(f.landFile.addRecords(reinterpret_cast<const unsigned char *>(&bulk), 1));
    f.land.LandNumber = 9;
    ASSERT_TRUE(f.landFile.get(landkey::Number));
    ASSERT_TRUE(f.landFile.remove());
    EXPECT_EQ(f.addLand(1, "f"), 10);
    // Nor does a record its own window wrote early and takes back: another record may name it.
    {
        const UndoingOwnWrites undoing;
        ASSERT_TRUE(f.landFile.remove());
    }
    EXPECT_EQ(f.addLand(1, "g"), 11);
    // Numbered per leading components: each land's blocks count from 1.
    EXPECT_EQ(f.addBlock(7), 1);
    EXPECT_EQ(f.addBlock(7), 2);
    EXPECT_EQ(f.addBlock(8), 1);
    EXPECT_EQ(f.addBlock(7), 3);
}

// Inside a transaction the next own number follows the one the file just gave, and is asked of
// the data set again once another buffer wrote the file or the transaction ended.
TEST_F(RecordFileTest, OwnNumbersInsideATransactionFollowEveryWriteOfTheFile)
{
    ASSERT_TRUE(f.accessFarm.open());
    ASSERT_TRUE(f.accessFarmB.open());
    f.addFarm("F1");
    {
        Transaction t;
        ASSERT_TRUE(t.begin(1, {&f.farmFile}));
        EXPECT_EQ(f.addFarm("F2"), 2u);
        EXPECT_EQ(f.addFarm("F3"), 3u);
        // Another buffer of the file adds one under a number of its own choosing ...
        f.farmBFile.clearBuffer();
        f.farmB.FarmNumber = 9;
        setText(f.farmB.FarmCode, "F9");
        ASSERT_TRUE(f.farmBFile.add());
        EXPECT_EQ(f.addFarm("F4"), 10u);
        // ... and deletes the highest: its number is not given again.
        f.farmB.FarmNumber = 10;
        ASSERT_TRUE(f.farmBFile.get(farmkey::Number));
        ASSERT_TRUE(f.farmBFile.remove());
        EXPECT_EQ(f.addFarm("F5"), 11u);
    }   // rolled back: 2 to 11 were never given
    Transaction t;
    ASSERT_TRUE(t.begin(1, {&f.farmFile}));
    EXPECT_EQ(f.addFarm("F6"), 2u);
    EXPECT_EQ(f.addFarm("F7"), 3u);
    ASSERT_TRUE(t.commit());
    EXPECT_EQ(f.addFarm("F8"), 4u);
}

TEST_F(RecordFileTest, AliasHoldsASecondRecordAndAWriteOverAChangedRecordIsRefused)
{
    ASSERT_TRUE(f.accessFarm.open());
    ASSERT_TRUE(f.accessFarmB.open());
    const quint32 one = f.addFarm("F1");
    f.addFarm("F2");
    f.farmB.FarmNumber = one;
    ASSERT_TRUE(f.farmBFile.get(farmkey::Number));
    EXPECT_EQ(text(f.farmB.FarmCode), "F1");
    EXPECT_EQ(text(f.farm.FarmCode), "F2"); // the first buffer keeps its own record

    f.farm.FarmNumber = one;
    ASSERT_TRUE(f.farmFile.get(farmkey::Number));
    setText(f.farmB.Description, "Changed by B");
    ASSERT_TRUE(f.farmBFile.put());
    setText(f.farm.Description, "Changed by A");
    EXPECT_FALSE(f.farmFile.put());
    EXPECT_EQ(f.farmFile.errorCode(), fileerror::ChangedByOther);
    ASSERT_TRUE(f.farmFile.get(farmkey::Number));
    EXPECT_EQ(text(f.farm.Description), "Changed by B");
    // Read again, the write goes through.
    setText(f.farm.Description, "Changed by A");
    EXPECT_TRUE(f.farmFile.put());
}

// Inside a transaction no other connection writes, so a record read or written there is known to
// be stored as it was until its table is written again or the transaction ends: a write over it
// goes through, and one over a record changed meanwhile or taken back is refused.
TEST_F(RecordFileTest, AWriteInsideATransactionKnowsTheRecordItReadThereUntilItsTableIsWrittenAgain)
{
    ASSERT_TRUE(f.accessFarm.open());
    ASSERT_TRUE(f.accessFarmB.open());
    const quint32 one = f.addFarm("F1");
    f.addFarm("F2");
    // Read before the transaction, changed by another station before it began: refused in it.
    f.farm.FarmNumber = one;
    ASSERT_TRUE(f.farmFile.get(farmkey::Number));
    {
        ThreadScope other(3);
        FixtureFiles g(dir.path());
        ASSERT_TRUE(g.accessFarm.open());
        g.farm.FarmNumber = one;
        ASSERT_TRUE(g.farmFile.get(farmkey::Number));
        setText(g.farm.Description, "by the other station");
        ASSERT_TRUE(g.farmFile.put());
    }
    Transaction t;
    ASSERT_TRUE(t.begin(1, {&f.farmFile, &f.farmBFile}));
    setText(f.farm.Description, "over it");
    EXPECT_FALSE(f.farmFile.put());
    EXPECT_EQ(f.farmFile.errorCode(), fileerror::ChangedByOther);

    ASSERT_TRUE(f.farmFile.get(farmkey::Number));
    const QString stored = text(f.farm.Description);
    EXPECT_EQ(stored, "by the other station");
    setText(f.farm.Description, "first");
    ASSERT_TRUE(f.farmFile.put());
    setText(f.farm.Description, "second");   // over the record as written
    ASSERT_TRUE(f.farmFile.put());

    // The same table written through another buffer: the record is read again, and found changed.
    f.farmB.FarmNumber = one;
    ASSERT_TRUE(f.farmBFile.get(farmkey::Number));
    EXPECT_EQ(text(f.farmB.Description), "second");
    setText(f.farmB.Description, "by B");
    ASSERT_TRUE(f.farmBFile.put());
    setText(f.farm.Description, "by A");
    EXPECT_FALSE(f.farmFile.put());
    EXPECT_EQ(f.farmFile.errorCode(), fileerror::ChangedByOther);

    // Written in a transaction rolled back: the record as written is not stored.
    ASSERT_TRUE(f.farmFile.get(farmkey::Number));
    EXPECT_EQ(text(f.farm.Description), "by B");
    setText(f.farm.Description, "undone");
    ASSERT_TRUE(f.farmFile.put());
    t.rollback();
    ASSERT_TRUE(t.begin(1, {&f.farmFile}));
    setText(f.farm.Description, "after");
    EXPECT_FALSE(f.farmFile.put());
    EXPECT_EQ(f.farmFile.errorCode(), fileerror::ChangedByOther);

    // Read again, the write goes through.
    ASSERT_TRUE(f.farmFile.get(farmkey::Number));
    EXPECT_EQ(text(f.farm.Description), stored);
    setText(f.farm.Description, "after");
    ASSERT_TRUE(f.farmFile.put());
    ASSERT_TRUE(t.commit());
    ASSERT_TRUE(f.farmFile.get(farmkey::Number));
    EXPECT_EQ(text(f.farm.Description), "after");
}

TEST_F(RecordFileTest, TransactionKeepsAllOrNothingOverSeveralFiles)
{
    ASSERT_TRUE(f.accessFarm.open());
    ASSERT_TRUE(f.accessLand.open());
    {
        Transaction t;
        ASSERT_TRUE(t.begin(1, {&f.farmFile, &f.landFile}));
        f.addFarm("T1");
        f.addLand(1, "L1");
        // Leaving without commit rolls back.
    }
    EXPECT_EQ(f.farmFile.records(), 0);
    EXPECT_EQ(f.landFile.records(), 0);
    {
        Transaction t;
        ASSERT_TRUE(t.begin(1, {&f.farmFile, &f.landFile}));
        f.addFarm("T1");
        f.addLand(1, "L1");
        EXPECT_FALSE(logout(1, {&f.farmFile})); // one at a time per thread
        EXPECT_EQ(ThreadContext::current().errorCode(), fileerror::TransactionActive);
        ASSERT_TRUE(t.commit());
    }
    EXPECT_EQ(f.farmFile.records(), 1);
    EXPECT_EQ(f.landFile.records(), 1);
}

// The thread counts its open transaction, however it ends; a yield while one is open is a fault
// that stops a debug build and is logged once in any build.
TEST_F(RecordFileTest, OpenTransactionIsCountedOnTheThreadAndAYieldInsideOneIsReported)
{
    ASSERT_TRUE(f.farmFile.open());
    ThreadContext &thread = ThreadContext::current();
    {
        Transaction t;
        ASSERT_TRUE(t.begin(1, {&f.farmFile}));
        EXPECT_EQ(thread.openTransactions, 1);
        EXPECT_FALSE(logout(1, {&f.farmFile}));   // refused: not counted again
        EXPECT_EQ(thread.openTransactions, 1);
        ASSERT_TRUE(t.commit());
        EXPECT_EQ(thread.openTransactions, 0);
        ASSERT_TRUE(t.begin(1, {&f.farmFile}));
    }   // the guard rolls back
    EXPECT_EQ(thread.openTransactions, 0);
    rollback();   // none open: nothing to count
    EXPECT_EQ(thread.openTransactions, 0);

    ASSERT_TRUE(logout(1, {&f.farmFile}));
#ifdef QT_NO_DEBUG
    static QStringList logged;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type == QtCriticalMsg)
                logged << text;
        });
    yieldProcedureThread();
    yieldProcedureThread();
    qInstallMessageHandler(previous);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains("transaction open")) << qPrintable(logged[0]);
#else
    EXPECT_DEATH(yieldProcedureThread(), "no transaction may span a yield");
#endif
    rollback();
    EXPECT_EQ(thread.openTransactions, 0);
}

TEST_F(RecordFileTest, ThreadPrivateFileIsSeparatePerThread)
{
    static const FileDecl work = FileDeclBuilder("Work", "W", "Work file")
        .diskName("WORK").threadPrivate()
        .field("W:Number", FieldType::Long)
        .key("W:NumberKey", {"W:Number"})
        .build(4);
    qint32 buffer = 0;
    RecordFile first(work, &buffer);
    first.setDiskName(dir.file("WORK"));
    ASSERT_TRUE(first.open(openmode::Exclusive));
    buffer = 1;
    ASSERT_TRUE(first.add());
    {
        ThreadScope other(3);
        qint32 otherBuffer = 0;
        RecordFile second(work, &otherBuffer);
        second.setDiskName(dir.file("WORK"));
        ASSERT_TRUE(second.open(openmode::Exclusive));
        EXPECT_EQ(second.records(), 0);
        otherBuffer = 2;
        ASSERT_TRUE(second.add());
        EXPECT_EQ(second.records(), 1);
    }
    EXPECT_EQ(first.records(), 1);
    // A transaction's rows are rolled back with it.
    {
        Transaction t;
        ASSERT_TRUE(t.begin(5, {&first}));
        for (buffer = 10; buffer < 20; ++buffer)
            ASSERT_TRUE(first.add());
        EXPECT_EQ(first.records(), 11);
        t.rollback();
    }
    EXPECT_EQ(first.records(), 1);
    // Closed and opened again on its thread, the work file still holds its rows.
    first.close();
    ASSERT_TRUE(first.open(openmode::Exclusive));
    EXPECT_EQ(first.records(), 1);
}

TEST_F(RecordFileTest, DatabaseReplacedWhileItsFilesAreClosedIsOpenedAfresh)
{
    ASSERT_TRUE(f.accessFarm.open());
    f.addFarm("F1");
    f.accessFarm.close();
    // Another program (a restore) puts an empty data set in its place.
    for (const char *name : {"orva.vrx", "orva.vrx-wal", "orva.vrx-shm"})
        QFile::remove(dir.file(name));
    ASSERT_TRUE(f.accessFarm.open());
    EXPECT_EQ(f.farmFile.records(), 0);
}

TEST_F(RecordFileTest, OpeningAndClosingTheOnlyFileAgainAndAgainHoldsNoMoreDescriptors)
{
    // Each time the last file of a database closes, its write-ahead log and WAL index go; the
    // next open makes them afresh. A report run after report run must not hold one more
    // descriptor each time.
    const auto descriptors = [] {
        return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size();
    };
    ASSERT_TRUE(f.accessFarm.open());
    f.addFarm("F1");
    f.accessFarm.close();
    ASSERT_TRUE(f.accessFarm.open());
    f.accessFarm.close();
    const qsizetype before = descriptors();
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(f.accessFarm.open());
        ASSERT_EQ(f.farmFile.records(), 1);
        f.accessFarm.close();
    }
    EXPECT_EQ(descriptors(), before);
}

TEST_F(RecordFileTest, ReadOnlyOpenRefusesWrites)
{
    ASSERT_TRUE(f.farmFile.open());
    f.farmFile.close();
    ASSERT_TRUE(f.farmFile.open(openmode::ReadOnly | openmode::DenyNone));
    f.farmFile.clearBuffer();
    EXPECT_FALSE(f.farmFile.add());
    EXPECT_EQ(f.farmFile.errorCode(), fileerror::AccessDenied);
}

TEST_F(RecordFileTest, NamesAndValuesWithQuotesAndSqlWordsChangeOnlyWhatIsStored)
{
    ASSERT_TRUE(f.accessFarm.open());
    const QString hostile = QStringLiteral("x'); DROP TABLE FARM; --");
    f.addFarm("K1", hostile.left(20));
    setText(f.farm.FarmCode, "K2");
    setText(f.farm.Tag, "K2");
    setText(f.farm.Description, QStringLiteral("\" OR 1=1; --"));
    ASSERT_TRUE(f.farmFile.add(farmkey::Number));

    // A table named with quotes and a semicolon is just another table.
    RecordFile odd(landDecl());
    odd.setDiskName(dir.file(QStringLiteral("LAND\"; DELETE FROM FARM; --")));
    ASSERT_TRUE(odd.open());
    ASSERT_TRUE(odd.add());
    EXPECT_EQ(odd.records(), 1);

    EXPECT_EQ(f.farmFile.records(), 2);
    f.farmFile.set(farmkey::Number);
    ASSERT_TRUE(f.farmFile.next());
    EXPECT_EQ(text(f.farm.Description), hostile.left(20));
    ASSERT_TRUE(f.farmFile.next());
    EXPECT_EQ(text(f.farm.Description), QStringLiteral("\" OR 1=1; --"));
    // Looking a hostile value up by key finds exactly it.
    setText(f.farm.Description, hostile.left(20));
    ASSERT_TRUE(f.farmFile.get(farmkey::Description));
    EXPECT_EQ(text(f.farm.FarmCode), "K1");
}

TEST_F(RecordFileTest, UnopenableDatabaseGivesFileAccessErrorWithItsText)
{
    RecordingErrorSink sink;
    ErrorHandler handler;
    handler.setSink(sink.sink());
    f.accessFarm.setErrorHandler(&handler);
    f.accessLand.setErrorHandler(&handler);

    // Not a database at all.
    QFile garbage(dir.file("orva.vrx"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    EXPECT_FALSE(f.accessFarm.open());
    // A directory that does not exist.
    f.landFile.setDiskName(dir.file("missing/LAND"));
    EXPECT_FALSE(f.accessLand.open());

    ASSERT_EQ(sink.messages().size(), 2u);
    EXPECT_EQ(sink.messages()[0].title, "File Access Error");
    EXPECT_EQ(sink.messages()[0].text,
              "File Farm could not be opened.  Error: file is not a database.");
    EXPECT_EQ(sink.messages()[1].title, "File Access Error");
    EXPECT_TRUE(sink.messages()[1].text.startsWith("File Land could not be opened.  Error: "));
}

TEST_F(RecordFileTest, StoredTableLackingADeclaredColumnIsRefusedAndLeftAsItIs)
{
    // An older layout of the land table: no Size column, no indexes.
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(dir.file("orva.vrx").toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE LAND (LandNumber INTEGER, FarmNumber INTEGER, LandCode TEXT);"
                               "INSERT INTO LAND VALUES (1, 7, 'A1');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    RecordingErrorSink sink;
    ErrorHandler handler;
    handler.setSink(sink.sink());
    f.accessLand.setErrorHandler(&handler);

    EXPECT_FALSE(f.accessLand.open());
    EXPECT_FALSE(f.landFile.isOpen());
    EXPECT_EQ(f.landFile.errorCode(), fileerror::InvalidDataFile);
    ASSERT_EQ(sink.messages().size(), 1u);
    EXPECT_EQ(sink.messages()[0].title, "File Access Error");
    EXPECT_TRUE(sink.messages()[0].text.startsWith("File Land could not be opened.  Error: "));
    EXPECT_TRUE(sink.messages()[0].text.contains("Size")) << qPrintable(sink.messages()[0].text);
    // Nothing read as the column's name, nothing added to the table.
    f.landFile.clearBuffer();
    EXPECT_FALSE(f.landFile.next());
    EXPECT_EQ(storedValue(dir.path(), "SELECT LandCode || '/' || FarmNumber FROM LAND"), "A1/7");
    EXPECT_EQ(storedValue(dir.path(), "SELECT count(*) FROM sqlite_schema WHERE type = 'index'"), "0");
}

TEST_F(RecordFileTest, BareDiskNameOpensInTheCurrentDirectory)
{
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    RecordFile bare(noteDecl());
    EXPECT_TRUE(bare.open());
    bare.close();
    QDir::setCurrent(before);
    EXPECT_TRUE(QFile::exists(dir.file("orva.vrx")));
    EXPECT_EQ(storedValue(dir.path(), "SELECT count(*) FROM sqlite_schema WHERE name = 'NOTE'"), "1");

    // A named container: the file before "\\!" is the database, the name after it the table.
    RecordFile table(noteDecl());
    table.setDiskName(QString(dir.path()).replace('/', '\\') + QStringLiteral("\\ZRVlan.vrx\\!pro100"));
    ASSERT_TRUE(table.open());
    EXPECT_TRUE(QFile::exists(dir.file("ZRVlan.vrx")));
}

TEST_F(RecordFileTest, StreamedWritesAreSeenByOthersAndKeptAfterTheFlush)
{
    ASSERT_TRUE(f.accessLand.open());
    f.landFile.stream();
    f.addLand(1, "s1");
    f.addLand(1, "s2");
    {
        ThreadScope other(3);
        FixtureFiles g(dir.path());
        ASSERT_TRUE(g.accessLand.open());
        EXPECT_EQ(g.landFile.records(), 2);
    }
    EXPECT_TRUE(f.landFile.flush());
    f.accessLand.close();
    ASSERT_TRUE(f.accessLand.open());
    EXPECT_EQ(f.landFile.records(), 2);
}

namespace {

// Another part of the process (an extension every new connection loads) that has taken the
// database's own collation and function names and keeps a statement running, so that SQLite
// refuses to register them again on that connection.
std::vector<sqlite3_stmt *> g_heldStatements;

int takeOwnNames(sqlite3 *db, const char **, const sqlite3_api_routines *)
{
    sqlite3_create_collation_v2(db, "ORVA_NOCASE", SQLITE_UTF8, nullptr,
                                [](void *, int, const void *, int, const void *) { return 0; }, nullptr);
    sqlite3_create_function_v2(db, "ORVA_SCALED_SUM", 3, SQLITE_UTF8, nullptr, nullptr,
                               [](sqlite3_context *, int, sqlite3_value **) {}, [](sqlite3_context *) {}, nullptr);
    sqlite3_stmt *running = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT 1 UNION ALL SELECT 2", -1, &running, nullptr) == SQLITE_OK) {
        (void)sqlite3_step(running);
        g_heldStatements.push_back(running);
    }
    // The connection's last result is what its opening answers: a success.
    return sqlite3_exec(db, "SELECT 1", nullptr, nullptr, nullptr);
}

} // namespace

// A connection on which the database's own collation and function cannot be registered is
// refused when it opens, with the reason, instead of failing later at its first key or total.
TEST_F(RecordFileTest, AConnectionWithoutItsOwnCollationAndFunctionsIsRefusedAtOnce)
{
    auto entry = reinterpret_cast<void (*)()>(&takeOwnNames);
    ASSERT_EQ(sqlite3_auto_extension(entry), SQLITE_OK);
    const bool opened = f.farmFile.open();
    const QString error = f.farmFile.databaseErrorText();
    sqlite3_cancel_auto_extension(entry);
    for (sqlite3_stmt *s : g_heldStatements)
        sqlite3_finalize(s);
    g_heldStatements.clear();

    EXPECT_FALSE(opened);
    EXPECT_TRUE(error.startsWith("The database's own collation and functions could not be set up")) << error.toStdString();
    // Without the extension the same file opens.
    EXPECT_TRUE(f.farmFile.open()) << f.farmFile.databaseErrorText().toStdString();
}

namespace {

// The collation's order as its definition gives it, character by character: UTF-8 decoded (a byte
// that starts no valid sequence counts as itself), letters folded as rt::foldCase folds them,
// trailing blanks never counting.
int orderByCharacters(const QByteArray &x, const QByteArray &y)
{
    auto characters = [](QByteArray text) {
        while (text.endsWith(' '))
            text.chop(1);
        std::vector<char32_t> out;
        const auto *p = reinterpret_cast<const unsigned char *>(text.constData());
        const unsigned char *end = p + text.size();
        while (p < end) {
            const unsigned char c = *p++;
            const int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
            char32_t cp = c;
            if (extra > 0 && end - p >= extra) {
                char32_t decoded = c & (0x3F >> extra);
                bool valid = true;
                for (int i = 0; i < extra && valid; ++i) {
                    valid = (p[i] & 0xC0) == 0x80;
                    decoded = (decoded << 6) | (p[i] & 0x3F);
                }
                if (valid) {
                    cp = decoded;
                    p += extra;
                }
            }
            out.push_back(cp < 0x10000 ? char32_t(rt::foldCase(char16_t(cp))) : cp);
        }
        return out;
    };
    const std::vector<char32_t> a = characters(x), b = characters(y);
    return a < b ? -1 : b < a ? 1 : 0;
}

} // namespace

// The key collation orders texts as their folded characters, whatever their bytes: ASCII and
// Latin-1 letters of either case, trailing blanks, texts one of which goes on where the other ends
// (within a character too), and bytes that start no valid sequence.
TEST(NoCaseCollation, OrdersTextsAsTheirFoldedCharacters)
{
    const struct { const char *a, *b; int order; } cases[] = {
        {"PLTP00000123", "pltp00000123", 0}, {"Crop", "crop  ", 0}, {"\xC3\xAA", "\xC3\x8A", 0},   // ê, Ê
        {"AB", "ABC", -1}, {"ab", "AC", -1}, {"abcdefghijk", "ABCDEFGHIJJ", 1}, {"", " ", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(records::compareNoCase(c.a, c.b), c.order);
        EXPECT_EQ(records::compareNoCase(c.b, c.a), -c.order);
    }
    // Pairs of random texts over ASCII of either case, blanks, Latin-1 letters, a character of
    // three bytes and one of four, and their bytes alone, many with a long common start.
    const QByteArray pieces[] = {"a", "A", "z", "Z", "0", "9", " ", "_", "\xC3\xA9", "\xC3\x89", "\xC2\xA0", "\xC3\x97",
                                 "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xC2", "\xC3", "\xE2", "\xF0", "\x82", "\xA9", "\x80"};
    quint32 seed = 12345;
    auto random = [&seed](quint32 below) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    auto text = [&](int pieceCount) {
        QByteArray t;
        for (int i = 0; i < pieceCount; ++i)
            t += pieces[random(std::size(pieces))];
        return t;
    };
    int differing = 0;
    for (int round = 0; round < 200000; ++round) {
        const QByteArray start = text(int(random(12)));
        const QByteArray a = start + text(int(random(4))), b = start + text(int(random(4)));
        const int expected = orderByCharacters(a, b);
        const int got = records::compareNoCase(a, b);
        differing += expected != 0;
        ASSERT_EQ((got > 0) - (got < 0), expected) << a.toHex().constData() << " / " << b.toHex().constData();
    }
    EXPECT_GT(differing, 100000);
}
