// The market analysis: its rows per level from the market's notes of the period; its window
// printing every level and variant; the order of agents by nett price; the financial figures of a
// row and the averages of a crop group.
#include <gtest/gtest.h>

#include "analysis/marketreports.h"
#include "analysis/prnmarketanalysis.h"
#include "analysis/zrv03library.h"
#include "reportfixture.h"
#include "runtime/core/daynumber.h"
#include "runtime/records/recordfile.h"
#include "runtime/testsupport/packed.h"

namespace {

using antest::Line;
using rt::test::buttonIn;
using rt::test::pumpUntil;
using W = zrv03::PrnMarketAnalysisWindow;

// First day of the period in the test below, which runs to Day + 5.
constexpr qint32 Day = 80000;

// The quantities 1, 2, 4 and 8 give a different sum for every choice of notes, so a total shows
// which were taken: 3 means the first and the last, with nothing from the day after or the other
// market.
TEST(MarketAnalysis, RowsPerLevelFromTheMarketsNotesOfThePeriod)
{
    antest::DataSet data;
    const quint32 a1 = data.agent("A1", "Agent one");
    const quint32 a2 = data.agent("A2", "Agent two");
    const qint32 market = data.market("MK", "Market Hall");
    const qint32 other = data.market("OT", "Other Hall");
    const quint32 crop = data.crop("AP", "Apples");
    const quint32 g = data.grade(crop, "G1");
    data.line(data.note(a1, "FIRST", Day, 0, "0", 0, 0, market), {.crop = crop, .grade = g, .loaded = 1});
    // Dated on the last day of the period, which still counts; the next note, one day later, does
    // not.
    data.line(data.note(a2, "LAST", Day + 5, 0, "0", 0, 0, market), {.crop = crop, .grade = g, .loaded = 2});
    data.line(data.note(a2, "AFTER", Day + 6, 0, "0", 0, 0, market), {.crop = crop, .grade = g, .loaded = 4});
    data.line(data.note(a1, "ELSEWHERE", Day, 0, "0", 0, 0, other), {.crop = crop, .grade = g, .loaded = 8});

    for (int level = 1; level <= 4; ++level) {
        SCOPED_TRACE(level);
        zrv03::AgentNotes notes;
        zrv03::DeliveryNoteCosts costs;
        zrv03::AnalysisAccumulation rows;
        ASSERT_TRUE(notes.addMarket(market, Day, Day + 5));
        EXPECT_EQ(notes.count(), 2u);
        // Lines for which this function returns equal keys are added up in one row, so the level
        // enters the accumulation here alone.
        ASSERT_TRUE(notes.accumulate(
            [level](const zrv03::AgentNotes::Note &n, const MrDelNDRecord &l) {
                return zrv03::marketAnalysisKey(level, n.agent, n.market, l);
            },
            costs, rows, [](int) { return true; }));
        // From level 3 on each agent has a row of its own; below that both agents add up in one.
        EXPECT_EQ(rows.rowCount(), level >= 3 ? 2u : 1u);
        MrDelNDRecord line{};
        line.CropNumber = crop;
        line.GradeNumber = g;
        // The key is made with a1 at all levels. Levels 1 and 2 leave the agent out of it, so
        // there it finds the row that both agents share.
        const MrW50Record *row = rows.row(zrv03::marketAnalysisKey(level, a1, market, line));
        ASSERT_TRUE(row);
        const MrW50Record r = *row;
        EXPECT_EQ(antest::copied(r.MarketNumber), market);
        EXPECT_EQ(antest::copied(r.CropNumber), crop);
        // Levels 2 and 4 split by grade. A number that the level does not use stays 0 in the row.
        EXPECT_EQ(antest::copied(r.GradeNumber), level == 2 || level == 4 ? g : 0u);
        EXPECT_EQ(antest::copied(r.AgentNumber), level >= 3 ? a1 : 0u);
        EXPECT_DOUBLE_EQ(antest::copied(r.QtyLoaded), level >= 3 ? 1 : 3);
    }
}

// Prints through the real window like a user, with level, variant and period as parameters; the
// market bounds are left as the window has them.
class MarketAnalysisTest : public antest::ReportTest
{
protected:
    void SetUp() override
    {
        antest::ReportTest::SetUp();
        // The hook stores the window in the fixture when it opens, since the procedure creates it
        // and print needs it to set the values. Comparing the name first keeps the cast from being
        // applied to another window.
        rt::Window::addGlobalAfterOpenHook([this](rt::Window &w) {
            if (w.procedureName() == QLatin1String("PrnMarketAnalysis"))
                m_window = static_cast<W *>(&w);
        });
    }
    void print(int level, bool financial, qint32 from, qint32 to)
    {
        // Cleared before each start, so that the waits below see this run's window and end, not
        // those of the round before.
        m_window = nullptr;
        m_ended = false;
        start(PRNMARKETANALYSIS, m_ended);
        ASSERT_TRUE(pumpUntil([&] { return m_window && m_window->isOpen(); }));
        m_window->setValue(W::WhichAnalysis, level);
        m_window->setValue(W::PrintFinancial, financial);
        m_window->setValue(W::Start, qint64(from));
        m_window->setValue(W::End, qint64(to));
        buttonIn(m_window->widget(), QStringLiteral("Print"))->click();
        ASSERT_TRUE(finish(m_ended));
    }

    W *m_window = nullptr;
    bool m_ended = false;
};

// No costs are entered, so the nett price is income over units: 51 / 10 = 5.10 for A2 against 42 /
// 10 = 4.20 for A1. By code or order of entry A1 would come first.
TEST_F(MarketAnalysisTest, EachLevelAndVariantPrintsItsReportWithTheBestPricedAgentFirst)
{
    const quint32 a1 = data().agent("A1", "Agent One");
    const quint32 a2 = data().agent("A2", "Agent Two");
    const qint32 market = data().market("MK", "Market Hall");
    // Pears were added before apples: they print first.
    const quint32 pears = data().crop("PE", "Pears");
    const quint32 apples = data().crop("AP", "Apples");
    const quint32 g = data().grade(apples, "G1");
    const qint32 day = rt::today();
    data().line(data().note(a1, "N1", day, 42, "0", 0, 0, market), {.crop = apples, .grade = g, .loaded = 10,
                                                                     .sold = 10, .income = 42});
    data().line(data().note(a2, "N2", day, 51, "0", 0, 0, market), {.crop = apples, .grade = g, .loaded = 10,
                                                                     .sold = 10, .income = 51});
    // Gives the pears a row, so that the order of the two crops shows on the report.
    data().line(data().note(data().agent("A3", "Agent Three"), "N3", day, 0, "0", 0, 0, market),
                {.crop = pears, .loaded = 3});
    for (int level = 1; level <= 4; ++level)
        for (bool financial : {false, true}) {
            SCOPED_TRACE(level * 10 + financial);
            const size_t before = m_previews.size();
            print(level, financial, day, day);
            ASSERT_EQ(m_previews.size(), before + 1);
            EXPECT_EQ(rt::test::packed(m_previews.back().options.REPORTNAME), zrv03::marketReportName(level, financial));
            const QString text = lastText();
            EXPECT_FALSE(lineWith(QStringLiteral("MK Market Hall")).isEmpty()) << text.toStdString();
            // print sets no market bounds; both stand at MK, the only market on file.
            EXPECT_FALSE(lineWith(QStringLiteral("From Market MK to MK For period")).isEmpty());
            // Sorted by code, AP would come first.
            EXPECT_LT(text.indexOf(QStringLiteral("PE")), text.indexOf(QStringLiteral("AP"))) << text.toStdString();
            if (level >= 3) {
                // 5.10 a unit before 4.20.
                EXPECT_LT(text.indexOf(QStringLiteral("A2 ")), text.indexOf(QStringLiteral("A1 ")));
                // indexOf gives -1 for a missing text, which would pass the comparison above, so
                // A2's line is also looked for by itself.
                EXPECT_FALSE(lineWith(QStringLiteral("A2 ")).isEmpty());
            }
        }
    EXPECT_EQ(ACCESS_MrW50().file().records(), 0);
}

// The two crops cover different cases: apples have one row with destroyed units, pears have two
// rows of which one has no units to divide by.
TEST_F(MarketAnalysisTest, FinancialFiguresOfARowAndTheAveragesOfItsCrop)
{
    const quint32 a1 = data().agent("A1", "Agent One");
    const quint32 a2 = data().agent("A2", "Agent Two");
    const quint32 a3 = data().agent("A3", "Agent Three");
    const qint32 market = data().market("MK", "Market Hall");
    const quint32 apples = data().crop("AP", "Apples");
    const quint32 pears = data().crop("PE", "Pears");
    const qint32 day = rt::today();
    // Apples: income 1000, costs 150, 80 sold and 20 destroyed.
    data().line(data().note(a1, "N1", day, 1000, "0", 0, 0, market),
                {.crop = apples, .loaded = 100, .sold = 80, .destroyed = 20, .income = 1000});
    // A note's costs need a payment line and a cost entry under the same number and note code.
    data().paymentLine(1, "N1");
    data().cost(1, "N1", 150);
    // Pears: (income 100, costs 20, 10 units) and (income 50, costs 10, no units).
    data().line(data().note(a2, "N2", day, 100, "0", 0, 0, market), {.crop = pears, .loaded = 10, .sold = 10,
                                                                      .income = 100});
    data().paymentLine(2, "N2");
    data().cost(2, "N2", 20);
    // Neither sold nor destroyed units, so the prices per unit have no divisor.
    data().line(data().note(a3, "N3", day, 50, "0", 0, 0, market), {.crop = pears, .loaded = 1, .income = 50});
    data().paymentLine(3, "N3");
    data().cost(3, "N3", 10);

    // Level 3 gives a row for each agent within a crop, and the financial variant shows the costs
    // and nett figures beside the income.
    print(3, true, day, day);
    ASSERT_EQ(m_previews.size(), 1u);
    // The divisor is 80 sold plus 20 destroyed: 1000 / 100 = 10.00, 150 / 100 = 1.50 and 850 / 100
    // = 8.50. Over the sold units alone the first would be 12.50.
    EXPECT_TRUE(lineWith(QStringLiteral("A1 ")).contains(QStringLiteral("1,000.00 150.00 10.00 1.50 850.00 8.50")))
        << lastText().toStdString();
    // Without units the prices print as 0.00, while the nett amount, 50 - 10, is still given.
    EXPECT_TRUE(lineWith(QStringLiteral("A3 ")).contains(QStringLiteral("50.00 10.00 0.00 0.00 40.00")))
        << lineWith(QStringLiteral("A3 ")).toStdString();
    // The averages are worked out from the group's sums: 150 / 10 = 15.00, 30 / 10 = 3.00 and 120
    // / 10 = 12.00. The mean of the rows' own gross prices, 10.00 and 0.00, would be 5.00.
    EXPECT_FALSE(lineWith(QStringLiteral("Crop .: 11 10 150.00 30.00 15.00 3.00 120.00 12.00")).isEmpty())
        << lastText().toStdString();
    // With a single row in the crop, its averages equal those of A1.
    EXPECT_FALSE(lineWith(QStringLiteral("Crop .: 100 80 1,000.00 150.00 10.00 1.50 850.00 8.50")).isEmpty());
    // The market and the report carry sums only.
    EXPECT_FALSE(lineWith(QStringLiteral("Market .: 111 90 1,150.00 180.00 970.00")).isEmpty());
    // There is one market, so the report repeats its sums: 100 + 11 loaded, 80 + 10 sold, income
    // 1000 + 150, costs 150 + 30.
    EXPECT_FALSE(lineWith(QStringLiteral("Report .: 111 90 1,150.00 180.00 970.00")).isEmpty());
}

// Goes through all eight layouts without printing, so a control that is too wide shows up even
// where no test prints data in it.
TEST(MarketReportLayout, EveryReportFitsItsPage)
{
    for (int level = 1; level <= 4; ++level)
        for (bool financial : {false, true}) {
            SCOPED_TRACE(level * 10 + financial);
            const zrv01::WorkFileLayout l = zrv03::marketReportLayout(level, financial);
            // The numbers run from 1 to the last inclusive; one without a control gives null and
            // is skipped.
            for (int c = 1; c <= l.report.lastControlNumber(); ++c)
                if (const rt::ControlSpec *spec = l.report.control(c)) {
                    EXPECT_LE(spec->x + spec->width, l.width) << spec->text.toStdString();
                }
        }
}

} // namespace
