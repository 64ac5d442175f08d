// Reading in key order over many records: the order by every kind of key in both directions,
// with turns and restarts in the middle, and what a loop sees of records that its own writes or
// another connection's commits change while it reads.
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include <QStringList>

#include "recordsfixture.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/transaction.h"
#include "runtime/testsupport/tempdir.h"
#include "runtime/testsupport/packed.h"

using namespace rt;
using namespace rt::test;

namespace {

struct Land
{
    qint32 number;
    qint16 farm;
    QString code;
};

class ReadAheadTest : public ::testing::Test
{
protected:
    TempDir dir;
    ThreadScope thread;
    FixtureFiles f{dir.path()};
    std::vector<Land> lands; // in the order they were added

    // 300 lands over 4 farms; codes from a few letters in both cases so that many keys are equal
    // without case (and some only with it).
    void addLands()
    {
        ASSERT_TRUE(f.accessLand.open());
        static const char *codes[] = {"ab", "AB", "Ab", "b", "B", "ca", "c", "ê", "Ê", "e", "zz"};
        for (int i = 0; i < 300; ++i) {
            const qint16 farm = qint16(1 + (i * 7) % 4);
            const QString code = QString::fromUtf8(codes[(i * 5 + i / 11) % 11]);
            lands.push_back({f.addLand(quint32(farm), code), farm, code});
        }
    }

    // Every land in the order the key gives; equal keys in the order added.
    std::vector<qint32> expectedOrder(int key) const
    {
        std::vector<Land> sorted = lands;
        std::stable_sort(sorted.begin(), sorted.end(), [key](const Land &a, const Land &b) {
            if (key == landkey::Number)
                return a.number < b.number;
            if (key == landkey::Code)
                return compareNoCase(a.code, b.code) < 0;
            // Farm ascending, then code descending without case.
            if (a.farm != b.farm)
                return a.farm < b.farm;
            return compareNoCase(a.code, b.code) > 0;
        });
        std::vector<qint32> numbers;
        for (const Land &l : sorted)
            numbers.push_back(l.number);
        return numbers;
    }

    std::vector<qint32> readAll(bool forward)
    {
        std::vector<qint32> numbers;
        while (forward ? f.landFile.next() : f.landFile.previous())
            numbers.push_back(rt::test::packed(f.land.LandNumber));
        return numbers;
    }
};

} // namespace

TEST_F(ReadAheadTest, EveryKeyGivesItsOrderInBothDirectionsWithTurnsAndRestarts)
{
    addLands();
    for (int key : {landkey::Number, landkey::FarmLand, landkey::Code}) {
        SCOPED_TRACE(key);
        const std::vector<qint32> order = expectedOrder(key);
        f.landFile.set(key);
        EXPECT_EQ(readAll(true), order);
        f.landFile.set(key);
        EXPECT_EQ(readAll(false), std::vector<qint32>(order.rbegin(), order.rend()));

        // Forward 100, back 40, forward again to the end: each turn goes on from the record
        // last read.
        f.landFile.set(key);
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(f.landFile.next());
        EXPECT_EQ(rt::test::packed(f.land.LandNumber), order[99]);
        for (int i = 1; i <= 40; ++i) {
            ASSERT_TRUE(f.landFile.previous());
            EXPECT_EQ(rt::test::packed(f.land.LandNumber), order[size_t(99 - i)]);
        }
        std::vector<qint32> rest = readAll(true);
        EXPECT_EQ(rest, std::vector<qint32>(order.begin() + 60, order.end()));

        // From a record chosen by position: that record first, then on in either direction.
        const qint32 middle = order[150];
        ASSERT_TRUE(f.landFile.setPosition(key, middle));
        EXPECT_EQ(readAll(true), std::vector<qint32>(order.begin() + 150, order.end()));
        ASSERT_TRUE(f.landFile.setPosition(key, middle));
        EXPECT_EQ(readAll(false), std::vector<qint32>(order.rbegin() + 149, order.rend()));
    }
}

TEST_F(ReadAheadTest, APartialOrNoCaseKeyValueStartsAtTheFirstEqualOrAfterIt)
{
    addLands();
    struct Case
    {
        const char *name;
        int key;
        qint16 farm;
        QString code;
        int components;
        bool forward;
    };
    const Case cases[] = {
        {"farm 3 onwards", landkey::FarmLand, 3, QString(), 1, true},
        {"farm 3 backwards", landkey::FarmLand, 3, QString(), 1, false},
        {"farm 2, code C onwards (descending codes)", landkey::FarmLand, 2, QStringLiteral("C"), 2, true},
        {"farm 2, code C backwards", landkey::FarmLand, 2, QStringLiteral("C"), 2, false},
        {"code AB onwards (no case)", landkey::Code, 0, QStringLiteral("AB"), 1, true},
        {"code e backwards (no case)", landkey::Code, 0, QStringLiteral("e"), 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<qint32> order = expectedOrder(c.key);
        // Where the value stands: the first land equal to or after it in the reading direction.
        auto at = [&](const Land &l) {
            if (c.key == landkey::Code)
                return compareNoCase(l.code, c.code);
            if (l.farm != c.farm)
                return l.farm < c.farm ? -1 : 1;
            return c.components == 1 ? 0 : -compareNoCase(l.code, c.code);
        };
        std::vector<qint32> expected;
        for (qint32 number : order) {
            const Land &l = *std::find_if(lands.begin(), lands.end(),
                                          [&](const Land &x) { return x.number == number; });
            if (c.forward ? at(l) >= 0 : at(l) <= 0)
                expected.push_back(number);
        }
        if (!c.forward)
            std::reverse(expected.begin(), expected.end());
        ASSERT_FALSE(expected.empty());
        f.landFile.clearBuffer();
        f.land.FarmNumber = c.farm;
        setText(f.land.LandCode, c.code);
        f.landFile.setFromBuffer(c.key, c.components);
        EXPECT_EQ(readAll(c.forward), expected);
    }
}

TEST_F(ReadAheadTest, ALoopSeesItsOwnWritesAtItsNextRead)
{
    ASSERT_TRUE(f.accessLand.open());
    for (int i = 1; i <= 100; ++i)
        f.addLand(1, QStringLiteral("L%1").arg(i * 2, 3, 10, QLatin1Char('0'))); // L002..L200
    f.landFile.set(landkey::Code);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(f.landFile.next());
    EXPECT_EQ(text(f.land.LandCode), "L006");

    // Through another file of the same thread (the same connection): a record before the next,
    // the next one deleted, a later one changed.
    LandRecord o{};
    RecordFile other(landDecl(), &o);
    other.setDiskName(dir.path() + QStringLiteral("/LAND"));
    ASSERT_TRUE(other.open());
    other.clearBuffer();
    setText(o.LandCode, QStringLiteral("L007"));
    ASSERT_TRUE(other.add(landkey::Number));
    ASSERT_TRUE(f.landFile.next());
    EXPECT_EQ(text(f.land.LandCode), "L007");

    setText(o.LandCode, QStringLiteral("L008"));
    other.setFromBuffer(landkey::Code);
    ASSERT_TRUE(other.next());
    ASSERT_TRUE(other.remove());
    ASSERT_TRUE(f.landFile.next());
    EXPECT_EQ(text(f.land.LandCode), "L010");

    // The loop's own put of the record it read: the next read goes on after it.
    f.land.Size = 99;
    ASSERT_TRUE(f.landFile.put());
    ASSERT_TRUE(f.landFile.next());
    EXPECT_EQ(text(f.land.LandCode), "L012");
    other.clearBuffer();
    setText(o.LandCode, QStringLiteral("L014"));
    other.setFromBuffer(landkey::Code);
    ASSERT_TRUE(other.next());
    o.Size = 42;
    ASSERT_TRUE(other.put());
    ASSERT_TRUE(f.landFile.next());
    EXPECT_EQ(text(f.land.LandCode), "L014");
    EXPECT_EQ(rt::test::packed(f.land.Size), 42);
    // And a put() of the record just read still finds it unchanged by others.
    f.land.Size = 43;
    EXPECT_TRUE(f.landFile.put());
}

TEST_F(ReadAheadTest, ALoopSeesEveryCommitOfAnotherConnectionAtItsNextRead)
{
    ASSERT_TRUE(f.accessLand.open());
    for (int i = 1; i <= 100; ++i)
        f.addLand(1, QStringLiteral("L%1").arg(i * 2, 3, 10, QLatin1Char('0')));
    f.landFile.set(landkey::Code);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(f.landFile.next());
    EXPECT_EQ(text(f.land.LandCode), "L006");

    // Another procedure thread: a connection of its own to the same database.
    auto otherThread = [&](const std::function<void(FixtureFiles &)> &work) {
        ThreadScope scope(3);
        FixtureFiles g(dir.path());
        ASSERT_TRUE(g.accessLand.open());
        work(g);
    };
    auto find = [](FixtureFiles &g, const QString &code) {
        g.landFile.clearBuffer();
        setText(g.land.LandCode, code);
        return g.landFile.get(landkey::Code);
    };

    otherThread([](FixtureFiles &g) { g.addLand(1, QStringLiteral("L007")); });
    ASSERT_TRUE(f.landFile.next());
    EXPECT_EQ(text(f.land.LandCode), "L007");

    otherThread([&](FixtureFiles &g) {
        ASSERT_TRUE(find(g, QStringLiteral("L008")));
        ASSERT_TRUE(g.landFile.remove());
    });
    ASSERT_TRUE(f.landFile.next());
    EXPECT_EQ(text(f.land.LandCode), "L010");

    // Several changes in one transaction: all of them at the next read.
    otherThread([&](FixtureFiles &g) {
        ASSERT_TRUE(logout(1, {&g.landFile}));
        ASSERT_TRUE(find(g, QStringLiteral("L012")));
        ASSERT_TRUE(g.landFile.remove());
        ASSERT_TRUE(find(g, QStringLiteral("L014")));
        g.land.Size = 7;
        ASSERT_TRUE(g.landFile.put());
        g.addLand(1, QStringLiteral("L011"));
        ASSERT_TRUE(commit());
    });
    ASSERT_TRUE(f.landFile.next());
    EXPECT_EQ(text(f.land.LandCode), "L011");
    ASSERT_TRUE(f.landFile.next());
    EXPECT_EQ(text(f.land.LandCode), "L014");
    EXPECT_EQ(rt::test::packed(f.land.Size), 7);

    // A change that is rolled back is never seen.
    otherThread([&](FixtureFiles &g) {
        ASSERT_TRUE(logout(1, {&g.landFile}));
        ASSERT_TRUE(find(g, QStringLiteral("L016")));
        ASSERT_TRUE(g.landFile.remove());
        rollback();
    });
    ASSERT_TRUE(f.landFile.next());
    EXPECT_EQ(text(f.land.LandCode), "L016");

    // Backwards too.
    otherThread([](FixtureFiles &g) { g.addLand(1, QStringLiteral("L015")); });
    ASSERT_TRUE(f.landFile.previous());
    EXPECT_EQ(text(f.land.LandCode), "L015");
}

TEST_F(ReadAheadTest, ALoopThatKnowsItsRowsReadsThemInOneQueryAndOtherLoopsReadOnlyWhatTheyTake)
{
    ASSERT_TRUE(f.accessLand.open());
    for (int i = 1; i <= 200; ++i)
        f.addLand(1, QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0')));
    const auto page = [&](int rows, int hint) {
        f.landFile.clearBuffer();
        setText(f.land.LandCode, QStringLiteral("L050"));
        f.landFile.setFromBuffer(landkey::Code);
        if (hint > 0)
            f.landFile.readAhead(hint);
        const qint64 before = f.landFile.readQueries();
        QStringList codes;
        for (int i = 0; i < rows && f.landFile.next(); ++i)
            codes << text(f.land.LandCode);
        return std::make_pair(f.landFile.readQueries() - before, codes);
    };
    // A page of 30 asked for as such: one query, the 30 records from the key on.
    const auto [pageQueries, pageCodes] = page(30, 30);
    EXPECT_EQ(pageQueries, 1);
    ASSERT_EQ(pageCodes.size(), 30);
    EXPECT_EQ(pageCodes.front(), "L050");
    EXPECT_EQ(pageCodes.back(), "L079");
    // A loop over a few records that says nothing reads 1, then 2 rows, nothing beyond the
    // three: its second read asks for the rest of the first record's equal keys (none) and then
    // for the codes after it.
    const auto [fewQueries, fewCodes] = page(3, 0);
    EXPECT_EQ(fewQueries, 3);
    EXPECT_EQ(fewCodes, (QStringList{"L050", "L051", "L052"}));
    // A loop may go on past what it asked for.
    const auto [moreQueries, moreCodes] = page(40, 30);
    EXPECT_EQ(moreQueries, 3);
    EXPECT_EQ(moreCodes.back(), "L089");
}
