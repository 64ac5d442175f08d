// Reading masters with their children by set: what a caller sees is what the plain loop of
// positioning reads gives (masters without children, children without a master, a child key that
// two masters share, case-insensitive links, more children than one query keeps, a range's end and
// a filter), writes in the middle of a run are seen where the plain loop sees them, and the
// marking and look-up helpers that go with it.
#include <cstring>
#include <functional>
#include <map>

#include <QStringList>

#include <gtest/gtest.h>

#include "recordsfixture.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/setread.h"
#include "runtime/records/transaction.h"
#include "runtime/testsupport/failingreads.h"
#include "runtime/testsupport/packed.h"
#include "runtime/testsupport/tempdir.h"

using namespace rt;
using namespace rt::test;

namespace {

class SetReadTest : public ::testing::Test
{
protected:
    TempDir dir;
    ThreadScope thread;
    FixtureFiles f{dir.path()};

    void SetUp() override
    {
        FailingReads::install();   // so that a test may count the statements it makes
        ASSERT_TRUE(f.accessFarm.open());
        ASSERT_TRUE(f.accessLand.open());
        ASSERT_TRUE(f.accessNote.open());
    }

    // Each farm by code with its lands' codes, as "A:" or "B:d,D,b".
    QStringList farmsWithLands(SetRead &read)
    {
        QStringList out;
        while (read.nextMaster()) {
            const qint16 farm = qint16(packed(f.farm.FarmNumber));
            QStringList codes;
            while (read.nextChild(0) && packed(f.land.FarmNumber) == farm)
                codes << text(f.land.LandCode);
            EXPECT_FALSE(read.failed());
            out << text(f.farm.FarmCode) + QLatin1Char(':') + codes.join(QLatin1Char(','));
        }
        EXPECT_FALSE(read.failed());
        return out;
    }

    void withLands(SetRead &read)
    {
        (void)read.addChildren(f.landFile, landkey::FarmLand,
                               [this] { f.land.FarmNumber = qint16(packed(f.farm.FarmNumber)); });
    }
};

} // namespace

TEST_F(SetReadTest, GivesEachMasterItsChildrenInKeyOrder)
{
    const quint32 a = f.addFarm(QStringLiteral("A"));
    const quint32 b = f.addFarm(QStringLiteral("B"));
    const quint32 c = f.addFarm(QStringLiteral("C"));
    (void)a;
    // The lands' key: farm ascending, code descending without case, equal codes as added.
    f.addLand(b, QStringLiteral("b"));
    f.addLand(c, QStringLiteral("x"));
    f.addLand(b, QStringLiteral("d"));
    f.addLand(99, QStringLiteral("q"));   // no farm has it
    f.addLand(b, QStringLiteral("D"));
    f.addLand(0, QStringLiteral("z"));    // before every farm

    f.farmFile.set(farmkey::Code);
    SetRead read(f.farmFile);
    withLands(read);
    EXPECT_EQ(farmsWithLands(read), QStringList({"A:", "B:d,D,b", "C:x"}));
    // At the end the master file says so, as a plain loop's last read does.
    EXPECT_EQ(f.farmFile.errorCode(), fileerror::NoRecord);
}

TEST_F(SetReadTest, TwoMastersSharingAChildKeyBothGetTheChild)
{
    const quint32 a = f.addFarm(QStringLiteral("A"), QStringLiteral("First"));
    const quint32 b = f.addFarm(QStringLiteral("B"), QStringLiteral("Second"));
    f.addLand(a, QStringLiteral("l1"));
    f.addLand(b, QStringLiteral("l2"));
    f.addLand(a, QStringLiteral("l3"));
    f.addLand(a, QStringLiteral("l4"));

    // Lands by code as masters, each with its farm as the child.
    f.landFile.set(landkey::Code);
    SetRead read(f.landFile);
    (void)read.addChildren(f.farmFile, farmkey::Number, [this] { f.farm.FarmNumber = quint32(packed(f.land.FarmNumber)); });
    QStringList seen;
    while (read.nextMaster()) {
        ASSERT_TRUE(read.nextChild(0));
        seen << text(f.land.LandCode) + QLatin1Char('>') + text(f.farm.Description);
        EXPECT_FALSE(read.nextChild(0));
        EXPECT_EQ(f.farmFile.errorCode(), fileerror::NoRecord);
    }
    EXPECT_EQ(seen, QStringList({"l1>First", "l2>Second", "l3>First", "l4>First"}));
}

TEST_F(SetReadTest, LinksTextWithoutCaseAsTheKeyCompares)
{
    f.addFarm(QStringLiteral("ab"));
    f.addFarm(QStringLiteral("CD"));
    f.addNote(QStringLiteral("AB"), QStringLiteral("first"));
    f.addNote(QStringLiteral("cd"), QStringLiteral("second"));
    f.addNote(QStringLiteral("Ab"), QStringLiteral("third"));

    f.farmFile.set(farmkey::Code);
    SetRead read(f.farmFile);
    (void)read.addChildren(f.noteFile, notekey::FarmCode, [this] { std::memcpy(f.note.FarmCode, f.farm.FarmCode, 4); });
    QStringList seen;
    while (read.nextMaster())
        while (read.nextChild(0))
            seen << text(f.farm.FarmCode) + QLatin1Char('>') + text(f.note.Text);
    EXPECT_EQ(seen, QStringList({"ab>first", "ab>third", "CD>second"}));
}

TEST_F(SetReadTest, ManyMastersAndMoreChildrenThanOneQueryKeeps)
{
    // 300 farms (more than one batch); farm i has i % 4 lands, farm 150 has 5,000 (more than
    // one query keeps), and the farms come in an order that is not the lands' order.
    std::map<quint32, int> expected;
    {
        Transaction t;
        ASSERT_TRUE(t.begin(5, {&f.farmFile, &f.landFile}));
        for (int i = 1; i <= 300; ++i) {
            const quint32 farm = f.addFarm(QStringLiteral("%1").arg((i * 37) % 300, 3, 10, QLatin1Char('0')));
            const int lands = i == 150 ? 5000 : i % 4;
            for (int l = 0; l < lands; ++l)
                f.addLand(farm, QStringLiteral("%1").arg(l % 1000, 3, 10, QLatin1Char('0')));
            expected[farm] = lands;
        }
        ASSERT_TRUE(t.commit());
    }
    f.farmFile.set(farmkey::Code);
    SetRead read(f.farmFile);
    withLands(read);
    std::map<quint32, int> counted;
    QString previousCode;
    while (read.nextMaster()) {
        const quint32 farm = packed(f.farm.FarmNumber);
        EXPECT_LT(previousCode, text(f.farm.FarmCode));
        previousCode = text(f.farm.FarmCode);
        QString previousLand = QStringLiteral("999");
        int n = 0;
        while (read.nextChild(0) && packed(f.land.FarmNumber) == qint16(farm)) {
            EXPECT_LE(text(f.land.LandCode), previousLand);   // codes descending
            previousLand = text(f.land.LandCode);
            ++n;
        }
        counted[farm] = n;
    }
    EXPECT_FALSE(read.failed());
    EXPECT_EQ(counted, expected);
}

TEST_F(SetReadTest, EndsAtTheRangeEndAndPassesOverFilteredMasters)
{
    for (const char *code : {"A", "B", "C", "D"}) {
        const quint32 farm = f.addFarm(QString::fromLatin1(code));
        f.addLand(farm, QString::fromLatin1(code).toLower());
    }
    f.farmFile.set(farmkey::Code);
    SetRead read(f.farmFile);
    withLands(read);
    read.setFilter([this] { return text(f.farm.FarmCode) != QLatin1String("B"); });
    read.setEnd([this] { return text(f.farm.FarmCode) == QLatin1String("D"); });
    EXPECT_EQ(farmsWithLands(read), QStringList({"A:a", "C:c"}));
}

TEST_F(SetReadTest, WritesDuringTheRunAreSeenWhereThePlainLoopSeesThem)
{
    const quint32 a = f.addFarm(QStringLiteral("A"));
    const quint32 b = f.addFarm(QStringLiteral("B"));
    const quint32 c = f.addFarm(QStringLiteral("C"));
    f.addLand(a, QStringLiteral("d"));
    f.addLand(a, QStringLiteral("b"));
    f.addLand(c, QStringLiteral("x"));

    f.farmFile.set(farmkey::Code);
    SetRead read(f.farmFile);
    withLands(read);
    ASSERT_TRUE(read.nextMaster());
    ASSERT_TRUE(read.nextChild(0));
    ASSERT_EQ(text(f.land.LandCode), "d");
    // The child read is the file's current record: it can be changed in place.
    f.land.Size = 7.5;
    ASSERT_TRUE(f.landFile.put());
    // A land of this farm after the one read, and lands of farms still to come.
    f.addLand(a, QStringLiteral("c"));
    f.addLand(b, QStringLiteral("n"));
    f.addLand(c, QStringLiteral("y"));
    QStringList rest;
    while (read.nextChild(0) && packed(f.land.FarmNumber) == qint16(a))
        rest << text(f.land.LandCode);
    EXPECT_EQ(rest, QStringList({"c", "b"}));
    EXPECT_EQ(farmsWithLands(read), QStringList({"B:n", "C:y,x"}));

    f.landFile.clearBuffer();
    f.land.FarmNumber = qint16(a);
    setText(f.land.LandCode, QStringLiteral("d"));
    ASSERT_TRUE(f.landFile.get(landkey::FarmLand));
    EXPECT_EQ(packed(f.land.Size), 7.5);
}

TEST_F(SetReadTest, KeptLookUpsAnswerAsTheFileUntilItChanges)
{
    const quint32 a = f.addFarm(QStringLiteral("A"), QStringLiteral("First"));
    int farmReads = 0;   // the statements that read the farms
    const FailingReads counted([&farmReads](const QByteArray &sql) {
        farmReads += sql.startsWith("SELECT") && sql.contains("FARM") ? 1 : 0;
        return false;
    });
    f.farmFile.keepLookups(true);
    auto lookUp = [this](quint32 number) {
        f.farmFile.clearBuffer();
        f.farm.FarmNumber = number;
        return f.farmFile.get(farmkey::Number) ? text(f.farm.Description) : QStringLiteral("<none>");
    };
    EXPECT_EQ(lookUp(a), "First");
    const qint64 position = f.farmFile.position();
    EXPECT_EQ(lookUp(a + 1), "<none>");
    EXPECT_EQ(f.farmFile.errorCode(), fileerror::NotFound);
    int reads = farmReads;
    EXPECT_EQ(lookUp(a + 1), "<none>");
    EXPECT_EQ(lookUp(a), "First");
    EXPECT_EQ(f.farmFile.position(), position);
    EXPECT_EQ(farmReads, reads) << "both answered from memory";

    // A kept record is the current record: put() writes it, and the next look-up sees the write.
    setText(f.farm.Description, QStringLiteral("Changed"));
    ASSERT_TRUE(f.farmFile.put());
    EXPECT_EQ(lookUp(a), "Changed");
    const quint32 b = f.addFarm(QStringLiteral("B"), QStringLiteral("Second"));
    ASSERT_EQ(b, a + 1);
    EXPECT_EQ(lookUp(b), "Second");
    // Another connection's commit is seen as well.
    {
        ThreadScope other(3);
        FixtureFiles g{dir.path()};
        ASSERT_TRUE(g.accessFarm.open());
        g.farmFile.clearBuffer();
        g.farm.FarmNumber = a;
        ASSERT_TRUE(g.farmFile.get(farmkey::Number));
        setText(g.farm.Description, QStringLiteral("Elsewhere"));
        ASSERT_TRUE(g.farmFile.put());
    }
    EXPECT_EQ(lookUp(a), "Elsewhere");

    // In a transaction: a write to this file through another record of this thread is seen, and
    // so is the rollback that takes it back; a write to another file changes no answer.
    {
        Transaction t;
        ASSERT_TRUE(t.begin(1, {&f.farmFile, &f.landFile}));
        EXPECT_EQ(lookUp(a), "Elsewhere");
        f.addLand(a, QStringLiteral("z"));
        reads = farmReads;
        EXPECT_EQ(lookUp(a), "Elsewhere");
        EXPECT_EQ(farmReads, reads) << "answered from memory after the write to the lands";
        FarmRecord mine{};
        RecordFile second(farmDecl(), &mine);
        second.setDiskName(f.farmFile.diskName());
        ASSERT_TRUE(second.open());
        second.clearBuffer();
        mine.FarmNumber = a;
        ASSERT_TRUE(second.get(farmkey::Number));
        setText(mine.Description, QStringLiteral("Not kept"));
        ASSERT_TRUE(second.put());
        EXPECT_EQ(lookUp(a), "Not kept");
        t.rollback();
    }
    EXPECT_EQ(lookUp(a), "Elsewhere");
}

TEST_F(SetReadTest, PutFieldMarksEveryRecordAtThePositionsOrNoneWhenOneIsGone)
{
    std::vector<qint64> positions;
    for (const char *code : {"a", "b", "c", "d"}) {
        f.addLand(1, QString::fromLatin1(code), 1.0);
        positions.push_back(f.landFile.position());
    }
    const int sizeField = f.landFile.decl().fieldIndex(QStringLiteral("Size"));
    ASSERT_GE(sizeField, 0);
    auto sizes = [this] {
        QStringList out;
        f.landFile.set(landkey::Code);
        while (f.landFile.next())
            out << QString::number(packed(f.land.Size));
        return out;
    };

    f.landFile.clearBuffer();
    f.land.Size = 2.5;
    ASSERT_TRUE(f.landFile.putField(sizeField, {positions[0], positions[2]}));
    EXPECT_EQ(sizes(), QStringList({"2.5", "1", "2.5", "1"}));

    // One of them gone: nothing is written, and the file says why.
    f.landFile.clearBuffer();
    f.land.Size = 9;
    ASSERT_TRUE(f.landFile.getPosition(positions[3]));
    ASSERT_TRUE(f.landFile.remove());
    f.land.Size = 9;
    EXPECT_FALSE(f.landFile.putField(sizeField, {positions[1], positions[3]}));
    EXPECT_EQ(f.landFile.errorCode(), fileerror::NotFound);
    EXPECT_EQ(sizes(), QStringList({"2.5", "1", "2.5"}));
}

// Marks over more records than one statement takes: every record is marked, and a record gone
// from the last part leaves none marked; runs of consecutive records and records apart alike.
TEST_F(SetReadTest, PutFieldOverManyRecordsMarksAllOrNone)
{
    constexpr int Count = 120001;
    std::vector<qint64> positions;
    {
        Transaction t;
        ASSERT_TRUE(t.begin(5, {&f.landFile}));
        for (int i = 0; i < Count; ++i) {
            f.addLand(1, QStringLiteral("%1").arg(i % 1000, 3, 10, QLatin1Char('0')), 1.0);
            positions.push_back(f.landFile.position());
        }
        ASSERT_TRUE(t.commit());
    }
    const int sizeField = f.landFile.decl().fieldIndex(QStringLiteral("Size"));
    ASSERT_GE(sizeField, 0);
    auto sized = [this](double size) {
        int n = 0;
        f.landFile.set(landkey::Code);
        while (f.landFile.next())
            n += packed(f.land.Size) == size;
        return n;
    };

    ASSERT_TRUE(f.landFile.getPosition(positions.back()));
    ASSERT_TRUE(f.landFile.remove());
    f.landFile.clearBuffer();
    f.land.Size = 2;
    {
        Transaction t;
        ASSERT_TRUE(t.begin(5, {&f.landFile}));
        EXPECT_FALSE(f.landFile.putField(sizeField, positions));
        EXPECT_EQ(f.landFile.errorCode(), fileerror::NotFound);
        t.rollback();
    }
    EXPECT_EQ(sized(1), Count - 1);
    EXPECT_FALSE(f.landFile.putField(sizeField, positions));   // its own transaction
    EXPECT_EQ(sized(1), Count - 1);

    positions.pop_back();
    f.landFile.clearBuffer();
    f.land.Size = 2;
    ASSERT_TRUE(f.landFile.putField(sizeField, positions));
    EXPECT_EQ(sized(2), Count - 1);
    EXPECT_EQ(sized(1), 0);

    // Given in any order, a run of consecutive records and records apart alike.
    std::vector<qint64> some{positions[50000], positions[7]};
    for (int i = 1019; i >= 1000; --i)
        some.push_back(positions[size_t(i)]);
    some.push_back(positions[5]);
    f.land.Size = 3;
    ASSERT_TRUE(f.landFile.putField(sizeField, some));
    EXPECT_EQ(sized(3), 23);
    EXPECT_EQ(sized(2), Count - 1 - 23);
}

// A list that read its page at one write count reads it again when the count moved: every kind
// of write moves it, marks by set included.
TEST_F(SetReadTest, EveryWriteMovesTheWriteCount)
{
    f.addLand(1, QStringLiteral("a"), 1.0);
    const qint64 first = f.landFile.position();
    const int sizeField = f.landFile.decl().fieldIndex(QStringLiteral("Size"));
    ASSERT_GE(sizeField, 0);
    const struct { const char *write; std::function<bool()> run; } writes[] = {
        {"add", [&] { f.addLand(1, QStringLiteral("b")); return true; }},
        {"put", [&] { return f.landFile.getPosition(first) && f.landFile.put(); }},
        {"putField", [&] { f.land.Size = 4; return f.landFile.putField(sizeField, {first}); }},
        {"remove", [&] { return f.landFile.getPosition(first) && f.landFile.remove(); }},
        {"empty", [&] { return f.landFile.empty(); }},
    };
    for (const auto &w : writes) {
        SCOPED_TRACE(w.write);
        const quint64 before = f.landFile.writeGeneration();
        ASSERT_TRUE(w.run());
        EXPECT_GT(f.landFile.writeGeneration(), before);
    }
}
