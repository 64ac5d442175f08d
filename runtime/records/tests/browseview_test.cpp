// The browse view without a window: keyset pages in a key's order both ways, ranges, locating,
// the thumb, and filters whose values stay data.
#include "runtime/records/browseview.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "recordsfixture.h"
#include "rawsql.h"
#include "runtime/core/decimal.h"
#include "runtime/testsupport/tempdir.h"

using rt::test::FarmRecord;
using rt::test::FixtureFiles;
using rt::test::LandRecord;

namespace {

QString code(const rt::BrowseRow &row)
{
    return rt::test::text(reinterpret_cast<const FarmRecord *>(row.record.constData())->FarmCode);
}

} // namespace

// The view itself, without a window: a filter's values are data whatever they hold, the rows a
// regular expression keeps are found per row, and an unknown field is named.
TEST(BrowseView, FilterValuesAreDataAndUnknownFieldsAreNamed)
{
    rt::test::TempDir dir;
    FixtureFiles f(dir.path());
    ASSERT_TRUE(f.accessFarm.open());
    ASSERT_TRUE(f.accessNote.open());
    f.addFarm("A", "O'Brien; --");
    f.addFarm("B", "x' OR '1'='1");
    f.addFarm("C", "Plain");
    rt::BrowseView view(f.farmFile);
    view.setOrder(rt::BrowseView::keyOrder(rt::test::farmDecl(), rt::test::farmkey::Code));
    view.addFilterFile(f.noteFile);
    auto rows = [&](const QString &filter) {
        QString error;
        EXPECT_TRUE(view.setFilter(filter, &error)) << qPrintable(error);
        std::vector<rt::BrowseRow> page;
        EXPECT_TRUE(view.read(nullptr, true, 10, &page));
        QStringList codes;
        for (const auto &r : page)
            codes << code(r);
        return codes;
    };
    EXPECT_EQ(rows("Farm:Description = 'O''Brien; --'"), QStringList({"A"}));
    EXPECT_EQ(rows("Farm:Description = 'x'' OR ''1''=''1'"), QStringList({"B"}));
    EXPECT_EQ(rows("MATCH(Farm:Description, '^P', 1)"), QStringList({"C"}));
    rt::test::setText(f.note.Text, "Plain' OR 1=1 --");
    EXPECT_EQ(rows("Farm:Description = Note:Text"), QStringList());
    rt::test::setText(f.note.Text, "Plain");
    EXPECT_EQ(rows("Farm:Description = Note:Text"), QStringList({"C"}));

    QString error;
    EXPECT_FALSE(view.setFilter("(Farm:Colour = 'Red')", &error));
    EXPECT_TRUE(error.contains("Farm:Colour")) << qPrintable(error);
    EXPECT_EQ(view.filter(), "Farm:Description = Note:Text");   // the filter in force stays
}


// Pages read forwards and backwards meet every row once, in key order, also across equal keys
// and a descending component, and within a range.
TEST(BrowseView, PagesFollowTheKeyBothWays)
{
    rt::test::TempDir dir;
    FixtureFiles f(dir.path());
    ASSERT_TRUE(f.accessLand.open());
    for (const auto &[farm, code] : {std::pair{1, "A"}, {2, "B"}, {1, "C"}, {1, "A"}, {2, "A"}, {1, "B"}})
        f.addLand(quint32(farm), code);
    rt::BrowseView view(f.landFile);
    view.setOrder(rt::BrowseView::keyOrder(rt::test::landDecl(), rt::test::landkey::FarmLand));
    auto number = [](const rt::BrowseRow &r) { return reinterpret_cast<const LandRecord *>(r.record.constData())->LandNumber; };
    auto walk = [&](bool forward) {
        std::vector<int> seen;
        std::vector<rt::BrowseRow> page;
        std::optional<rt::BrowseRow> edge;
        for (;;) {
            EXPECT_TRUE(view.read(edge ? &*edge : nullptr, forward, 2, &page));
            if (page.empty())
                break;
            for (const auto &r : page)
                seen.push_back(number(r));
            edge = page.back();
        }
        return seen;
    };
    // Farm 1's lands by code descending (equal codes as added), then farm 2's.
    EXPECT_EQ(walk(true), (std::vector<int>{3, 6, 1, 4, 2, 5}));
    EXPECT_EQ(walk(false), (std::vector<int>{5, 2, 4, 1, 6, 3}));
    view.addRangeValue(rt::test::landDecl().fieldIndex("Land:FarmNumber"), qint64(1));
    EXPECT_EQ(walk(true), (std::vector<int>{3, 6, 1, 4}));
    std::vector<rt::BrowseRow> page;
    ASSERT_TRUE(view.readFrom("B", 10, &page));   // at or after "B" in descending order
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(number(page.front()), 6);
    EXPECT_EQ(page.size(), 3u);
    ASSERT_TRUE(view.readAt(page[1], 10, &page));   // from a row itself
    EXPECT_EQ(number(page.front()), 1);
    // The thumb runs from the first row to the last in the order's direction.
    view.clearRange();
    view.setOrder({{rt::test::landDecl().fieldIndex("Land:LandCode"), true, true}});
    std::vector<rt::BrowseRow> first, last;
    ASSERT_TRUE(view.read(nullptr, true, 1, &first));
    ASSERT_TRUE(view.read(nullptr, false, 1, &last));
    EXPECT_EQ(view.thumbOf(first.front()), 0);
    EXPECT_EQ(view.thumbOf(last.front()), 1000);
    // Record order when nothing orders the list.
    view.setOrder({});
    EXPECT_EQ(walk(true), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

// Stored values that a record cannot hold as they are (a text longer than its field, a number in
// a text column, a number beyond its field's range), as another program may have written them:
// pages still meet every row once, in the order of the stored values, both ways and from any row.
TEST(BrowseView, PagesFollowStoredValuesTheRecordCannotHold)
{
    rt::test::TempDir dir;
    FixtureFiles f(dir.path());
    ASSERT_TRUE(f.accessLand.open());
    const qint32 abcd = f.addLand(1, "ABCD"), abcdef = f.addLand(1, "ABCD"), abcde = f.addLand(1, "ABCD"),
                 abcdz = f.addLand(1, "ABCD"), five = f.addLand(1, "X"), q70000 = f.addLand(2, "Q"),
                 q4464 = f.addLand(4464, "Q"), q5000 = f.addLand(5000, "Q");
    {
        rt::test::RawDatabase raw(dir.path(), true);
        const QByteArray sql = QStringLiteral(
                                   "UPDATE \"LAND\" SET \"LandCode\" = 'ABCDEF' WHERE rowid = %1;"
                                   "UPDATE \"LAND\" SET \"LandCode\" = 'ABCDE' WHERE rowid = %2;"
                                   "UPDATE \"LAND\" SET \"LandCode\" = 'ABCDZ' WHERE rowid = %3;"
                                   "UPDATE \"LAND\" SET \"LandCode\" = 5 WHERE rowid = %4;"
                                   "UPDATE \"LAND\" SET \"FarmNumber\" = 70000 WHERE rowid = %5;")
                                   .arg(abcdef).arg(abcde).arg(abcdz).arg(five).arg(q70000)
                                   .toUtf8();
        char *error = nullptr;
        EXPECT_EQ(sqlite3_exec(raw.db(), sql.constData(), nullptr, nullptr, &error), SQLITE_OK) << error;
        sqlite3_free(error);
    }
    rt::BrowseView view(f.landFile);
    auto number = [](const rt::BrowseRow &r) { return reinterpret_cast<const LandRecord *>(r.record.constData())->LandNumber; };
    auto walk = [&](bool forward, int pageSize) {
        std::vector<qint32> seen;
        std::vector<rt::BrowseRow> page;
        std::optional<rt::BrowseRow> edge;
        while (seen.size() < 20) {
            EXPECT_TRUE(view.read(edge ? &*edge : nullptr, forward, pageSize, &page));
            if (page.empty())
                break;
            for (const auto &r : page)
                seen.push_back(number(r));
            edge = page.back();
        }
        return seen;
    };
    // Numbers before texts; texts without letter case, then as added.
    const std::vector<qint32> byCode{five, abcd, abcde, abcdef, abcdz, q70000, q4464, q5000};
    // By farm, then code descending.
    const std::vector<qint32> byFarm{abcdz, abcdef, abcde, abcd, five, q4464, q5000, q70000};
    for (const auto &[key, expected] : {std::pair{rt::test::landkey::Code, byCode}, {rt::test::landkey::FarmLand, byFarm}}) {
        view.setOrder(rt::BrowseView::keyOrder(rt::test::landDecl(), key));
        std::vector<qint32> backward = expected;
        std::reverse(backward.begin(), backward.end());
        for (int pageSize : {1, 3}) {
            EXPECT_EQ(walk(true, pageSize), expected) << "key " << key << ", pages of " << pageSize;
            EXPECT_EQ(walk(false, pageSize), backward) << "key " << key << ", pages of " << pageSize;
        }
        std::vector<rt::BrowseRow> all, at;
        ASSERT_TRUE(view.read(nullptr, true, 20, &all));
        for (size_t i = 0; i < all.size(); ++i) {
            ASSERT_TRUE(view.readAt(all[i], 1, &at));
            ASSERT_EQ(at.size(), 1u);
            EXPECT_EQ(number(at.front()), expected[i]) << "key " << key << ", from row " << i;
        }
    }
}

// Each row's joined record is the record of the joined file whose key equals the row's field,
// compared as the key compares (no case); rows without one get none. The page reads them for all
// its rows together.
TEST(BrowseView, JoinedRecordsFollowEachRowOfThePage)
{
    rt::test::TempDir dir;
    FixtureFiles f(dir.path());
    ASSERT_TRUE(f.accessFarm.open());
    ASSERT_TRUE(f.accessNote.open());
    f.addFarm("A", "Apple farm");
    f.addFarm("B", "Berry farm");
    f.addFarm("C", "Citrus farm");
    // The farm code key is unique and without case: "b" finds farm "B".
    f.addNote("b", "note on b");
    f.addNote("B", "another note on B");
    f.addNote("a", "note on a");
    // Notes by farm code, each joined to its farm.
    rt::BrowseView view(f.noteFile);
    view.setOrder(rt::BrowseView::keyOrder(rt::test::noteDecl(), rt::test::notekey::Id));
    view.addJoin(f.farmFile, rt::test::farmkey::Code, {rt::test::noteDecl().fieldIndex("Note:FarmCode")});
    f.addNote("Z", "no such farm");
    auto joinedFarm = [](const rt::BrowseRow &row) {
        return row.joined[0].isEmpty()
                   ? QStringLiteral("-")
                   : rt::test::text(reinterpret_cast<const FarmRecord *>(row.joined[0].constData())->Description);
    };
    std::vector<rt::BrowseRow> page;
    ASSERT_TRUE(view.read(nullptr, true, 10, &page));
    QStringList farms;
    for (const auto &r : page)
        farms << joinedFarm(r);
    EXPECT_EQ(farms, QStringList({"Berry farm", "Berry farm", "Apple farm", "-"}));
}

// The file's text memo is known to a filter by its name, both where the filter becomes SQL and
// where it runs per row (a regular expression).
TEST(BrowseView, FilterReadsTheMemoByName)
{
    rt::test::TempDir dir;
    FixtureFiles f(dir.path());
    ASSERT_TRUE(f.accessFarm.open());
    for (const auto &[farmCode, notes] : {std::pair{"A", "Hael skade in Januarie"}, {"B", "Pluk vroeg"}, {"C", ""}}) {
        f.accessFarm.primeRecord();
        rt::test::setText(f.farm.FarmCode, QString::fromLatin1(farmCode));
        rt::test::setText(f.farm.Description, QStringLiteral("Farm"));
        rt::test::setText(f.farm.Tag, QString::fromLatin1(farmCode));
        f.farmFile.setMemo(QByteArray(notes));
        ASSERT_TRUE(f.accessFarm.insert());
    }
    rt::BrowseView view(f.farmFile);
    view.setOrder(rt::BrowseView::keyOrder(rt::test::farmDecl(), rt::test::farmkey::Code));
    const struct { const char *filter; QStringList codes; } cases[] = {
        {"Farm:Notes = 'Pluk vroeg'", {"B"}},
        {"notes <> '' AND Farm:Description = 'Farm'", {"A", "B"}},
        {"MATCH(Farm:Notes, 'hael.*januarie', 11)", {"A"}},
        {"MATCH(Farm:Notes, '^$', 1)", {"C"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.filter);
        QString error;
        ASSERT_TRUE(view.setFilter(QString::fromLatin1(c.filter), &error)) << qPrintable(error);
        std::vector<rt::BrowseRow> page;
        ASSERT_TRUE(view.read(nullptr, true, 10, &page));
        QStringList codes;
        for (const auto &r : page)
            codes << code(r);
        EXPECT_EQ(codes, c.codes);
    }
}

// A view's totals take each row as a field of the asked places holds it (rounded half away from
// zero, so 1.005 is 1.01) and add those exactly, over the rows of its range and filter only;
// a filter without an SQL form gives the same totals as one with it.
TEST(BrowseView, SumsTakeEachRowToTheCentUnderTheRangeAndFilter)
{
    rt::test::TempDir dir;
    FixtureFiles f(dir.path());
    ASSERT_TRUE(f.accessFarm.open());
    ASSERT_TRUE(f.accessLand.open());
    const quint32 one = f.addFarm("F1");
    const quint32 two = f.addFarm("F2");
    for (const auto &[code, size] : {std::pair{"A", 1.005}, {"B", 2.675}, {"C", 0.125}, {"X", 10.0}})
        f.addLand(one, code, size);
    f.addLand(two, "A", 100.0);
    f.addLand(two, "B", -0.005);

    rt::BrowseView view(f.landFile);
    view.addFilterFile(f.farmFile);
    const int size = rt::test::landDecl().fieldIndex("Land:Size");
    const int farmNumber = rt::test::landDecl().fieldIndex("Land:FarmNumber");
    view.addRangeField(farmNumber, f.farmFile, rt::test::farmDecl().fieldIndex("Farm:FarmNumber"));
    struct Case { quint32 farm; const char *filter; const char *total; };
    for (const Case &c : {Case{one, "", "13.82"},
                          Case{one, "Land:LandCode <> 'X'", "3.82"},
                          Case{one, "MATCH(Land:LandCode, '^[ABC]$', 1)", "3.82"},   // evaluated per row
                          Case{two, "", "99.99"},
                          Case{two, "Land:LandCode = Farm:FarmCode", "0.00"}}) {
        f.farm.FarmNumber = c.farm;
        rt::test::setText(f.farm.FarmCode, "F" + QString::number(c.farm));
        QString error;
        ASSERT_TRUE(view.setFilter(QString::fromLatin1(c.filter), &error)) << qPrintable(error);
        std::vector<rt::Decimal> totals;
        ASSERT_TRUE(view.sum({size}, 2, &totals)) << c.filter;
        ASSERT_EQ(totals.size(), 1u);
        EXPECT_EQ(totals[0].toString(), QString::fromLatin1(c.total)) << c.farm << " " << c.filter;
    }

    // Stored decimals too, each row rounded before it is added: 1.25 + 2.35 is 1.3 + 2.4.
    for (const auto &[farm, area] : {std::pair{one, 125}, {two, 235}}) {
        f.farm.FarmNumber = farm;
        ASSERT_TRUE(f.accessFarm.tryFetch(rt::test::farmkey::Number));
        ASSERT_TRUE(rt::Decimal::fromScaled(area, 2).toPackedBcd(f.farm.Area, int(sizeof f.farm.Area), 2));
        ASSERT_TRUE(f.accessFarm.update());
    }
    rt::BrowseView farms(f.farmFile);
    std::vector<rt::Decimal> totals;
    ASSERT_TRUE(farms.sum({rt::test::farmDecl().fieldIndex("Farm:Area")}, 1, &totals));
    EXPECT_EQ(totals[0].toString(), "3.7");

    // A database fault leaves the totals as they were and says so.
    f.accessLand.close();
    totals = {rt::Decimal::fromInt(5)};
    EXPECT_FALSE(view.sum({size}, 2, &totals));
    EXPECT_EQ(totals[0].toString(), "5");
}

// A list limited on its leading order columns, as the lines of one note are: the thumb goes by
// the first column the limit leaves free, or, when it leaves none, by the row's place among the
// limited rows; it moves as the list moves, and the thumb dragged to a place reads the row there,
// also where the filter runs per row.
TEST(BrowseView, ThumbOfAListLimitedOnItsOrderFollowsTheRows)
{
    rt::test::TempDir dir;
    FixtureFiles f(dir.path());
    ASSERT_TRUE(f.accessLand.open());
    {
        // Farm 1: 3000 lands "A"; farms 2 and 3: codes Z..A, 40 lands each.
        rt::test::RawDatabase raw(dir.path(), true);
        const char *sql =
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999)"
            " INSERT INTO \"LAND\" (\"LandNumber\", \"FarmNumber\", \"LandCode\", \"Size\")"
            " SELECT i + 1, 1, 'A', 1 FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2079)"
            " INSERT INTO \"LAND\" (\"LandNumber\", \"FarmNumber\", \"LandCode\", \"Size\")"
            " SELECT 3001 + i, 2 + i / 1040, char(90 - (i % 1040) / 40), 1 FROM n;";
        char *error = nullptr;
        ASSERT_EQ(sqlite3_exec(raw.db(), sql, nullptr, nullptr, &error), SQLITE_OK) << error;
        sqlite3_free(error);
    }
    const int farmNumber = rt::test::landDecl().fieldIndex("Land:FarmNumber");
    auto number = [](const rt::BrowseRow &r) { return reinterpret_cast<const LandRecord *>(r.record.constData())->LandNumber; };
    auto codeOf = [](const rt::BrowseRow &r) {
        return rt::test::text(reinterpret_cast<const LandRecord *>(r.record.constData())->LandCode);
    };
    for (const char *filter : {"", "MATCH(Land:LandCode, '^A$', 1)"}) {
        SCOPED_TRACE(filter);
        // Every row has the same order value: the thumb goes by the row's place, 0 to 1000.
        rt::BrowseView lines(f.landFile);
        lines.setOrder(rt::BrowseView::keyOrder(rt::test::landDecl(), rt::test::landkey::FarmLand));
        lines.addRangeValue(farmNumber, qint64(1));
        ASSERT_TRUE(lines.setFilter(QString::fromLatin1(filter)));
        std::vector<rt::BrowseRow> all, page;
        ASSERT_TRUE(lines.read(nullptr, true, 4000, &all));
        ASSERT_EQ(all.size(), 3000u);
        for (const auto &[index, thumb] : {std::pair{0, 0}, {1, 0}, {3, 1}, {1500, 500}, {2997, 999}, {2999, 1000}})
            EXPECT_EQ(lines.thumbOf(all[size_t(index)]), thumb) << "row " << index;
        // Dragged to the end: the last rows; to the middle: the middle row.
        ASSERT_TRUE(lines.readAtThumb(1000, 10, &page));
        ASSERT_EQ(page.size(), 1u);
        EXPECT_EQ(number(page.front()), 3000);
        ASSERT_TRUE(lines.readAtThumb(500, 10, &page));
        ASSERT_EQ(page.size(), 10u);
        EXPECT_EQ(number(page.front()), 1501);
        ASSERT_TRUE(lines.readAtThumb(0, 1, &page));
        ASSERT_EQ(page.size(), 1u);
        EXPECT_EQ(number(page.front()), 1);
    }
    // The limit fixes the farm and leaves the code (descending) free: it places the thumb.
    rt::BrowseView lands(f.landFile);
    lands.setOrder(rt::BrowseView::keyOrder(rt::test::landDecl(), rt::test::landkey::FarmLand));
    lands.addRangeValue(farmNumber, qint64(2));
    std::vector<rt::BrowseRow> all, page;
    ASSERT_TRUE(lands.read(nullptr, true, 2000, &all));
    ASSERT_EQ(all.size(), 1040u);
    EXPECT_EQ(lands.thumbOf(all.front()), 0);
    EXPECT_EQ(lands.thumbOf(all.back()), 1000);
    int before = 0;
    for (size_t i = 40; i < all.size(); i += 40) {
        const int thumb = lands.thumbOf(all[i]);
        EXPECT_GT(thumb, before) << qPrintable(codeOf(all[i]));
        before = thumb;
    }
    ASSERT_TRUE(lands.readAtThumb(1000, 40, &page));
    ASSERT_EQ(page.size(), 40u);
    EXPECT_EQ(codeOf(page.front()), "A");
    EXPECT_EQ(number(page.back()), number(all.back()));
    ASSERT_TRUE(lands.readAtThumb(0, 1, &page));
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(codeOf(page.front()), "Z");

    // In record order (the staged rows of an import) the rows have no order values: the thumb
    // goes by the row's place among all 5080, and dragged it reads the row there.
    rt::BrowseView staged(f.landFile);
    staged.setOrder({}, true);
    ASSERT_TRUE(staged.read(nullptr, true, 6000, &all));
    ASSERT_EQ(all.size(), 5080u);
    for (const auto &[index, thumb] : {std::pair{0, 0}, {2540, 500}, {5074, 999}, {5079, 1000}})
        EXPECT_EQ(staged.thumbOf(all[size_t(index)]), thumb) << "row " << index;
    ASSERT_TRUE(staged.readAtThumb(1000, 10, &page));
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(number(page.front()), 5080);
    ASSERT_TRUE(staged.readAtThumb(500, 1, &page));
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(number(page.front()), 2541);
}
