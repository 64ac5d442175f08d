// Analysis rows and delivery-note costs on real record files: each note's costs gathered once from
// its payments, shared by income; the row key of each level; the ratios of the running sums; the
// period's bounds; and the rows as the work file receives them.
#include <array>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/analysisaccumulation.h"
#include "analysisfixture.h"
#include "base/services/workfilewriter.h"
#include "runtime/core/fixedstring.h"
#include "runtime/testsupport/packed.h"

namespace {

using antest::Line;
using antest::put;

constexpr qint32 Day = 80000;

// The agent's rows at `level` over the period [start, end].
zrv03::AnalysisAccumulation accumulate(quint32 agent, zrv03::AgentLevel level, qint32 start = Day - 10,
                                       qint32 end = Day + 10)
{
    zrv03::DeliveryNoteCosts costs;
    zrv03::AnalysisAccumulation rows;
    EXPECT_TRUE(zrv03::accumulateAgent(agent, level, start, end, costs, rows));
    return rows;
}

MrW50Record key(quint32 agent, quint32 crop = 0, quint32 grade = 0)
{
    MrDelNHRecord h{};
    MrDelNDRecord l{};
    h.AgentNumber = agent;
    l.CropNumber = crop;
    l.GradeNumber = grade;
    return zrv03::agentAnalysisKey(grade ? zrv03::AgentLevel::Grade : zrv03::AgentLevel::Crop, h, l);
}

TEST(NoteCosts, EachPaymentsCostLinesForTheNoteCountOnce)
{
    antest::DataSet data;
    const quint32 agent = data.agent("A1", "Agent one");
    data.note(agent, "N1", Day, 1000);
    // Payment 1 pays two lines of N1 and one of N2; its cost lines: 30 and 20 for N1, 99 for N2.
    data.paymentLine(1, "N1");
    data.paymentLine(1, "N1");
    data.paymentLine(1, "N2");
    data.cost(1, "N1", 30);
    data.cost(1, "N1", 20);
    data.cost(1, "N2", 99);
    // Payment 2 pays N1 with a cost of 10.
    data.paymentLine(2, "N1");
    data.cost(2, "N1", 10);

    zrv03::DeliveryNoteCosts costs;
    put(DELNH().DNNumber, "N1");
    DELNH().TotalSales = 1000;
    EXPECT_DOUBLE_EQ(costs.forNote().costs, 60);
    EXPECT_EQ(costs.forNote().totalSales, rt::Decimal::fromScaled(100000, 2));
    // Asked again (another line of the note) nothing is added.
    EXPECT_DOUBLE_EQ(costs.forNote().costs, 60);
    put(DELNH().DNNumber, "n2");   // note numbers compare without case
    DELNH().TotalSales = 99.999;   // held to cents: 100.00
    EXPECT_DOUBLE_EQ(costs.forNote().costs, 99);
    EXPECT_EQ(costs.forNote().totalSales, rt::Decimal::fromScaled(10000, 2));
}

// Gathered in passes, payments find their notes as the note-by-note reading does: without case
// (accented capitals too), but "Š" and "š" are two letters the key collation keeps apart.
TEST(NoteCosts, GatheredPaymentsFindTheirNotesWithoutCase)
{
    antest::DataSet data;
    const quint32 agent = data.agent("A1", "Agent one");
    struct Case
    {
        const char *note;
        const char *paid;     // as the payment's line and cost lines name it
        double costs;         // the note's costs
    } cases[] = {
        {"ÉA1", "éa1", 12},
        {"Ša2", "Ša2", 7},
        {"ša3", "Ša3", 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        data.note(agent, cases[i].note, Day, 100);
        data.paymentLine(qint32(i + 1), cases[i].paid);
        data.cost(qint32(i + 1), cases[i].paid, 5);
        data.cost(qint32(i + 1), cases[i].paid, cases[i].costs ? cases[i].costs - 5 : 2);
    }
    std::vector<std::array<char, 10>> numbers(std::size(cases));
    std::vector<zrv03::DeliveryNoteCosts::Wanted> wanted;
    for (size_t i = 0; i < std::size(cases); ++i) {
        rt::toStringField(QString::fromUtf8(cases[i].note), numbers[i].data(), 10);
        wanted.push_back({numbers[i].data(), 100});
    }
    zrv03::DeliveryNoteCosts gathered;
    ASSERT_TRUE(gathered.gather(wanted));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].note);
        char number[10];
        std::memcpy(number, numbers[i].data(), sizeof number);
        EXPECT_DOUBLE_EQ(gathered.forNote(number, 100).costs, cases[i].costs);
        zrv03::DeliveryNoteCosts oneByOne;
        EXPECT_DOUBLE_EQ(oneByOne.forNote(number, 100).costs, cases[i].costs);
    }
}

TEST(Accumulation, NoteCostsAreSharedByIncome)
{
    antest::DataSet data;
    const quint32 agent = data.agent("A1", "Agent one");
    const quint32 crop = data.crop("APP", "Apples");
    const quint32 g1 = data.grade(crop, "G1");
    const quint32 g2 = data.grade(crop, "G2");
    const quint32 n1 = data.note(agent, "N1", Day, 1000.00);
    data.line(n1, {.crop = crop, .grade = g1, .loaded = 60, .sold = 60, .income = 600});
    data.line(n1, {.crop = crop, .grade = g2, .loaded = 40, .sold = 40, .income = 400});
    data.paymentLine(7, "N1");
    data.cost(7, "N1", 30);
    data.cost(7, "N1", 30);
    // A note without sales spreads none of its costs.
    const quint32 n2 = data.note(agent, "N2", Day, 0);
    data.line(n2, {.crop = crop, .grade = g1, .loaded = 5, .income = 50});
    data.paymentLine(8, "N2");
    data.cost(8, "N2", 45);

    const auto rows = accumulate(agent, zrv03::AgentLevel::Grade);
    ASSERT_EQ(rows.rowCount(), 2u);
    const MrW50Record *first = rows.row(key(agent, crop, g1));
    const MrW50Record *second = rows.row(key(agent, crop, g2));
    ASSERT_TRUE(first && second);
    EXPECT_DOUBLE_EQ(first->CostAmount, 36.00);
    EXPECT_DOUBLE_EQ(second->CostAmount, 24.00);
    EXPECT_DOUBLE_EQ(first->SalesIncome, 650);
    EXPECT_DOUBLE_EQ(first->QtyLoaded, 65);
    EXPECT_DOUBLE_EQ(first->QtyShort, 5);
    EXPECT_DOUBLE_EQ(second->AveIncome, (400 - 24.0) / 40);
}

// A payment transferred from an agent's payment file costs its note what the file kept back, as
// its form totals it: gross 1,000.00, nett 800.00, a levy of 10.00 (VAT 1.40) and a commission of
// 50.00 (VAT 7.00) cost 200.00, not the 60.00 of its cost rows; ten units sold of 1,000.00 then
// fetch (1,000.00 - 200.00) / 10 = 80.00 each. Gathered or read note by note alike.
TEST(Accumulation, APaymentFromAnAgentsFileCostsWhatTheFileKeptBack)
{
    antest::DataSet data;
    const quint32 agent = data.agent("A1", "Agent one");
    const quint32 crop = data.crop("APP", "Apples");
    const quint32 n = data.note(agent, "F1", Day, 1000);
    data.line(n, {.crop = crop, .loaded = 10, .sold = 10, .income = 1000});
    data.fileLine(1, "F1", 1000, 800);
    data.cost(1, "F1", 10, 1.40);
    data.cost(1, "F1", 50, 7.00);

    const auto rows = accumulate(agent, zrv03::AgentLevel::Crop);
    ASSERT_EQ(rows.rowCount(), 1u);
    const MrW50Record *row = rows.row(key(agent, crop));
    ASSERT_TRUE(row);
    EXPECT_DOUBLE_EQ(row->CostAmount, 200.00);
    EXPECT_DOUBLE_EQ(row->AveIncome, 80.00);

    char number[10];
    put(number, "F1");
    zrv03::DeliveryNoteCosts gathered;
    ASSERT_TRUE(gathered.gather({{number, 1000}}));
    EXPECT_DOUBLE_EQ(gathered.forNote(number, 1000).costs, 200.00);
}

TEST(Accumulation, EachLevelKeysItsRows)
{
    antest::DataSet data;
    const quint32 agent = data.agent("A1", "Agent one");
    const quint32 other = data.agent("A2", "Agent two");
    const quint32 apples = data.crop("APP", "Apples");
    const quint32 pears = data.crop("PER", "Pears");
    const quint16 v1 = data.variety(apples, "V1", "Golden");
    const quint16 v2 = data.variety(apples, "V2", "Granny");
    const quint32 g = data.grade(apples, "G1");
    const quint32 p = data.pack("P1", 10);
    const qint32 c = data.count("C1");
    const quint32 land = data.land("L1");
    const quint32 n = data.note(agent, "N1", Day);
    data.line(n, {.crop = apples, .variety = v1, .grade = g, .pack = p, .count = c, .land = land, .loaded = 1});
    data.line(n, {.crop = apples, .variety = v2, .grade = g, .pack = p, .count = c, .land = land, .loaded = 2});
    data.line(n, {.crop = pears, .grade = g, .pack = p, .count = c, .land = land, .loaded = 4});
    data.line(data.note(other, "N2", Day), {.crop = apples, .land = land, .loaded = 8});

    const struct
    {
        zrv03::AgentLevel level;
        size_t rows;
    } cases[] = {
        {zrv03::AgentLevel::Crop, 2},    {zrv03::AgentLevel::Grade, 2},   {zrv03::AgentLevel::Pack, 2},
        {zrv03::AgentLevel::Count, 2},   {zrv03::AgentLevel::Variety, 3}, {zrv03::AgentLevel::Land, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.level));
        const auto rows = accumulate(agent, c.level);
        EXPECT_EQ(rows.rowCount(), c.rows);
    }
    // The land row holds both crops of the land, and no crop.
    MrDelNHRecord h{};
    MrDelNDRecord l{};
    h.AgentNumber = agent;
    l.LandNumber = land;
    l.CropNumber = apples;
    const MrW50Record landKey = zrv03::agentAnalysisKey(zrv03::AgentLevel::Land, h, l);
    EXPECT_EQ(rt::test::packed(landKey.CropNumber), 0u);
    const auto byLand = accumulate(agent, zrv03::AgentLevel::Land);
    ASSERT_TRUE(byLand.row(landKey));
    EXPECT_DOUBLE_EQ(byLand.row(landKey)->QtyLoaded, 7);
}

TEST(Accumulation, RatiosFollowTheRunningSums)
{
    antest::DataSet data;
    const quint32 agent = data.agent("A1", "Agent one");
    const quint32 crop = data.crop("APP", "Apples");
    const quint32 other = data.crop("PER", "Pears");
    const quint32 p10 = data.pack("P10", 10);
    const quint32 n = data.note(agent, "N1", Day);
    // Apples: 4 sold and 1 destroyed in 10 kg packs for 100, then a line of a pack that is gone.
    data.line(n, {.crop = crop, .pack = p10, .loaded = 6, .sold = 4, .destroyed = 1, .income = 100});
    data.line(n, {.crop = crop, .pack = 999, .loaded = 1, .sold = 1, .income = 50});
    // Pears: nothing sold or destroyed yet.
    data.line(n, {.crop = other, .pack = p10, .loaded = 3});

    const auto rows = accumulate(agent, zrv03::AgentLevel::Crop);
    const MrW50Record *apples = rows.row(key(agent, crop));
    const MrW50Record *pears = rows.row(key(agent, other));
    ASSERT_TRUE(apples && pears);
    EXPECT_DOUBLE_EQ(apples->ConvMass, 50);              // the missing pack adds no mass
    EXPECT_DOUBLE_EQ(apples->AveMassUnit, 150.0 / 50);
    EXPECT_DOUBLE_EQ(apples->AveIncome, 150.0 / 6);
    EXPECT_DOUBLE_EQ(apples->QtyShort, 1);
    EXPECT_DOUBLE_EQ(pears->AveIncome, 0);
    EXPECT_DOUBLE_EQ(pears->AveMassUnit, 0);
    EXPECT_DOUBLE_EQ(pears->QtyShort, 3);
    EXPECT_TRUE(data.errors().messages().empty());
}

// Three lines of plums whose incomes were stored before incomes were kept in cents (1,381.9375
// each): the analysis adds them as they show, 3 x 1,381.94 = 4,145.82, as the season history
// adds them.
TEST(Accumulation, IncomesAddInCents)
{
    antest::DataSet data;
    const quint32 agent = data.agent("A1", "Agent one");
    const quint32 crop = data.crop("PLM", "Plums");
    const quint32 n = data.note(agent, "N1", Day);
    for (int i = 0; i < 3; ++i)
        data.line(n, {.crop = crop, .loaded = 12.5, .sold = 12.5, .income = 1381.9375});
    const auto rows = accumulate(agent, zrv03::AgentLevel::Crop);
    const MrW50Record *plums = rows.row(key(agent, crop));
    ASSERT_TRUE(plums);
    EXPECT_DOUBLE_EQ(plums->SalesIncome, 4145.82);
}

TEST(Accumulation, BothEndsOfThePeriodCount)
{
    antest::DataSet data;
    const quint32 agent = data.agent("A1", "Agent one");
    const quint32 crop = data.crop("APP", "Apples");
    data.line(data.note(agent, "BEFORE", Day - 1), {.crop = crop, .loaded = 1});
    data.line(data.note(agent, "FIRST", Day), {.crop = crop, .loaded = 2});
    data.line(data.note(agent, "LAST", Day + 5), {.crop = crop, .loaded = 4});
    data.line(data.note(agent, "AFTER", Day + 6), {.crop = crop, .loaded = 8});

    const auto rows = accumulate(agent, zrv03::AgentLevel::Crop, Day, Day + 5);
    ASSERT_TRUE(rows.row(key(agent, crop)));
    EXPECT_DOUBLE_EQ(rows.row(key(agent, crop))->QtyLoaded, 6);
    EXPECT_EQ(accumulate(agent, zrv03::AgentLevel::Crop, Day + 5, Day).rowCount(), 0u);
}

TEST(WorkFileWriter, RowsReachTheWorkFileInKeyOrder)
{
    antest::DataSet data;
    const quint32 a = data.agent("A1", "Agent one");
    const quint32 b = data.agent("A2", "Agent two");
    const quint32 crop = data.crop("APP", "Apples");
    data.line(data.note(b, "N2", Day), {.crop = crop, .loaded = 2});
    data.line(data.note(a, "N1", Day), {.crop = crop, .loaded = 1});
    zrv03::DeliveryNoteCosts costs;
    zrv03::AnalysisAccumulation rows;
    for (quint32 agent : {b, a})
        ASSERT_TRUE(zrv03::accumulateAgent(agent, zrv03::AgentLevel::Crop, Day, Day, costs, rows));
    zrv01::WorkFileWriter writer;
    rows.writeTo(writer);
    ASSERT_TRUE(writer.flush());
    EXPECT_EQ(writer.written(), 2);
    rt::RecordFile &work = ACCESS_MrW50().file();
    work.set(W50_FULLCODEKEY);
    ASSERT_TRUE(work.next());
    EXPECT_EQ(rt::test::packed(W50().AgentNumber), a);
    EXPECT_EQ(rt::test::packed(W50().Transdate), 0);
    EXPECT_DOUBLE_EQ(W50().QtyLoaded, 1);
    ASSERT_TRUE(work.next());
    EXPECT_EQ(rt::test::packed(W50().AgentNumber), b);
    EXPECT_FALSE(work.next());
}

} // namespace

namespace {

// The window's way (notes gathered agent by agent, lines read afterwards in one pass or note by
// note, costs gathered in passes) gives the rows that reading agent by agent gives.
TEST(AgentNotes, GatheredNotesGiveTheRowsOfTheAgentByAgentReading)
{
    antest::DataSet data;
    const quint32 few = data.agent("A1", "Agent one");
    const quint32 many = data.agent("A2", "Agent two");
    const quint32 apples = data.crop("APP", "Apples");
    const quint32 pears = data.crop("PER", "Pears");
    const quint32 p = data.pack("P10", 10);
    // A1's two notes lie far apart among A2's forty: their lines are read note by note.
    for (int i = 0; i < 42; ++i) {
        const bool first = i == 0 || i == 41;
        const QByteArray number = QByteArray("N") + QByteArray::number(i);
        const quint32 note = data.note(first ? few : many, number.constData(), Day + i % 3, 100.0 + i);
        data.line(note, {.crop = apples, .pack = p, .loaded = 3, .sold = 2, .income = 60.0 + i});
        data.line(note, {.crop = pears, .pack = p, .loaded = 2, .sold = 1, .destroyed = 1, .income = 40});
        if (i % 2 == 0) {
            data.paymentLine(i + 1, number.constData());
            data.cost(i + 1, number.constData(), 5);
            data.cost(i + 1, number.constData(), 2.5);
        }
    }
    auto same = [](const zrv03::AnalysisAccumulation &a, const zrv03::AnalysisAccumulation &b, const MrW50Record &k) {
        const MrW50Record *x = a.row(k);
        const MrW50Record *y = b.row(k);
        ASSERT_TRUE(x && y);
        EXPECT_DOUBLE_EQ(x->QtyLoaded, y->QtyLoaded);
        EXPECT_DOUBLE_EQ(x->SalesIncome, y->SalesIncome);
        EXPECT_NEAR(x->CostAmount, y->CostAmount, 1e-9);
        EXPECT_NEAR(x->AveIncome, y->AveIncome, 1e-9);
        EXPECT_DOUBLE_EQ(x->ConvMass, y->ConvMass);
    };
    for (const std::vector<quint32> &agents : {std::vector<quint32>{few}, std::vector<quint32>{few, many}}) {
        SCOPED_TRACE(agents.size());
        zrv03::DeliveryNoteCosts lazy;
        zrv03::AnalysisAccumulation byAgent;
        zrv03::AgentNotes notes;
        for (quint32 agent : agents) {
            ASSERT_TRUE(zrv03::accumulateAgent(agent, zrv03::AgentLevel::Crop, Day, Day + 5, lazy, byAgent));
            ASSERT_TRUE(notes.addAgent(agent, Day, Day + 5));
        }
        zrv03::DeliveryNoteCosts gathered;
        zrv03::AnalysisAccumulation rows;
        int calls = 0;
        ASSERT_TRUE(notes.accumulate(zrv03::AgentLevel::Crop, gathered, rows, [&](int) { return ++calls > 0; }));
        ASSERT_EQ(rows.rowCount(), byAgent.rowCount());
        for (quint32 agent : agents)
            for (quint32 crop : {apples, pears})
                same(rows, byAgent, key(agent, crop));
    }
    // Cancelled from its progress, the reading stops and says so.
    {
        zrv03::DeliveryNoteCosts costs;
        zrv03::AnalysisAccumulation rows;
        zrv03::AgentNotes notes;
        ASSERT_TRUE(notes.addAgent(few, Day, Day + 5));
        EXPECT_FALSE(notes.accumulate(zrv03::AgentLevel::Crop, costs, rows, [](int) { return false; }));
    }
    // A1's apples: income 60 + 101 with cost shares 7.5 / 100 * 60 (note N0) and none (N41 unpaid).
    zrv03::DeliveryNoteCosts costs;
    zrv03::AnalysisAccumulation rows;
    zrv03::AgentNotes notes;
    ASSERT_TRUE(notes.addAgent(few, Day, Day + 5));
    ASSERT_TRUE(notes.accumulate(zrv03::AgentLevel::Crop, costs, rows, [](int) { return true; }));
    ASSERT_TRUE(rows.row(key(few, apples)));
    EXPECT_DOUBLE_EQ(rows.row(key(few, apples))->SalesIncome, 161);
    EXPECT_NEAR(rows.row(key(few, apples))->CostAmount, 7.5 / 100 * 60, 1e-9);
}

} // namespace
