// The agents' price and target evaluations over small data sets built here: the points of the
// worked examples, which advices feed which rows, that a second run gives the same rows, that a
// run without units or a cancelled run changes nothing, and that Zap removes one kind of row.
#include "production/evaluations.h"

#include <gtest/gtest.h>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/systemfiles.h"
#include "base/dictionary/tradefiles.h"
#include "ownrecords.h"
#include "runtime/core/decimal.h"
#include "runtime/records/references.h"
#include "runtime/testsupport/restore.h"

namespace {

using namespace prodtest;
using zrv06::EvaluationProgress;
using zrv06::EvaluationResult;
using Outcome = EvaluationResult::Outcome;

// Dates are plain day numbers, so Day + 1 is the next day and the difference of two dates is a
// number of days.
constexpr qint32 Day = 80000;
constexpr quint32 Apples = 1, Pears = 2;
constexpr quint32 Extra = 5, Second = 6;
constexpr quint32 Carton = 7;
constexpr qint32 Market = 3, OtherMarket = 4;

// The parsed value is taken without a check, so the text has to be a valid decimal. Money is given
// as text here so that a case on the edge of a step, such as 12.50, is exact.
rt::Decimal dec(const char *text)
{
    return *rt::Decimal::fromString(QString::fromLatin1(text));
}

TEST(EvaluationPoints, FollowTheWorkedExamples)
{
    // The market average is 10.00 and a step earns 1 point. 12.40 is 2.40 over, 0.48 of a step of
    // 5.00, which rounds to 0; 12.50 is exactly half a step and rounds up to 1; 7.50 is half a
    // step under and gives -1, away from zero. With steps of 0.05 the same 2.40 is 48 points, and
    // units of 0 give no points at all.
    const struct { const char *agent, *units; qint32 points; } prices[] = {
        {"12.40", "5.00", 0}, {"13.00", "5.00", 1}, {"12.50", "5.00", 1}, {"7.00", "5.00", -1},
        {"7.50", "5.00", -1}, {"12.40", "0.05", 48}, {"12.40", "0", 0},
    };
    for (const auto &p : prices) {
        SCOPED_TRACE(std::string(p.agent) + " / " + p.units);
        EXPECT_EQ(zrv06::pricePoints(dec(p.agent), dec("10.00"), dec(p.units), 1), p.points);
    }
    // What was delivered comes first, then the target, the units of a step and the points per
    // step. The 20 over are 0.2 of a step of 100, so 0 points, but 2 steps of 10; with units of 0
    // the result is 0 instead of a division by zero.
    EXPECT_EQ(zrv06::targetPoints(120, 100, 100, 1), 0);
    EXPECT_EQ(zrv06::targetPoints(120, 100, 10, 1), 2);
    EXPECT_EQ(zrv06::targetPoints(95, 100, 10, 1), -1);   // -0.5: halves away from zero
    EXPECT_EQ(zrv06::targetPoints(120, 100, 0, 1), 0);
}

TEST(EvaluationPoints, TargetUnitsOfFourWeeks)
{
    // The texts below are those of language 1. The test itself switches to language 2 further
    // down, so the global has to be put back when it ends or later tests would run in the wrong
    // language.
    const rt::test::Restore<qint16> language(GLO_LANGUAGENO(), 1);
    // The end date is not counted in here: 28 days make exactly 4 weeks. Counting both ends would
    // give 29 days and a period figure of about 207 instead of 200.
    const qint32 first = Day, last = Day + 28;   // 1 to 29 March
    // Period 1 means the units are per week, so 50 × 28 / 7 = 200 for the period. Periods 2 and 0
    // both mean units for the whole period, so 200 / 28 × 7 = 50 per week. All three cases must
    // therefore give the same pair of figures.
    for (const auto &[units, period] : {std::pair{50.0, 1}, {200.0, 2}, {200.0, 0}}) {
        const zrv06::TargetUnits u = zrv06::targetUnits(first, last, units, period);
        EXPECT_DOUBLE_EQ(u.period, 200);
        // The number has three decimals and is right-aligned in 11 characters, so the leading
        // spaces are part of what is checked.
        EXPECT_EQ(zrv06::weeklyText(u.weekly), QStringLiteral("     50.000 per week"));
        EXPECT_EQ(zrv06::periodText(u.period), QStringLiteral("    200.000 per period"));
    }
    GLO_LANGUAGENO() = 2;
    EXPECT_EQ(zrv06::periodText(200), QStringLiteral("    200.000 per periode"));
    // No days between the dates: nothing per week rather than a division by zero.
    EXPECT_DOUBLE_EQ(zrv06::targetUnits(first, first, 200, 2).weekly, 0);
}

// The helpers below each store one kind of record, and a test calls those it needs before a run.
// An advice reaches its agent and market through the number of its delivery note, so the texts
// given to note() and advice() have to match, unless the test is about a note that is not found.
class Evaluations : public DataSetTest
{
protected:
    // Replaces the settings instead of adding to them, so a test can call it again between two
    // runs, for example to go from steps of 100 units to steps of 10.
    static void settings(const char *priceUnits, quint32 pointsPerPrice, quint32 targetUnits, quint32 pointsPerTarget)
    {
        removeWhere<MrSpecRecord>(FileId::MrSpec, [](const MrSpecRecord &) { return true; });
        auto s = blank<MrSpecRecord>(FileId::MrSpec);
        putMoney(s.PriceEvalUnits, priceUnits);
        s.PointsPerPrice = pointsPerPrice;
        s.TargetEvalUnits = targetUnits;
        s.PointsPerTarget = pointsPerTarget;
        add(FileId::MrSpec, s);
    }

    // The quantity of 77 serves as a marker: it must still be there after a run that changes
    // nothing, and must be gone after a completed target run, even for an agent without sales.
    static void agent(quint32 number, const char *code)
    {
        auto a = blank<MrAgentRecord>(FileId::MrAgent);
        a.AgentNumber = number;
        putText(a.AgentCode, code);
        a.TargetQty = 77;   // what an earlier run left
        a.EarliestDate = 1;
        add(FileId::MrAgent, a);
    }

    // The caller picks `h` and uses a different one for each note of a test. The reference check
    // is off only until this function returns, which lets a note name agent 99.
    static void note(const char *dn, quint32 h, quint32 agentNumber, qint32 market = Market)
    {
        auto n = blank<MrDelNHRecord>(FileId::MrDelNH);
        putText(n.DNNumber, dn);
        n.HAutoNumber = h;
        n.AgentNumber = agentNumber;
        n.MarketNumber = market;
        // A note may name an agent or market not on file, as older data may hold.
        const rt::ReferencesNotChecked asStored;
        add(FileId::MrDelNH, n);
    }

    // The income is for the whole quantity, not per unit: 10 sold for 120.00 is a price of 12.00.
    // The pack is the same for every advice, so price rows of one agent differ by grade alone.
    static void advice(const char *dn, qint32 date, quint32 crop, quint32 grade, double sold, double income,
                       double destroyed = 0)
    {
        auto a = blank<MrSAdvRecord>(FileId::MrSAdv);
        putText(a.DNNumber, dn);
        a.SalesDate = date;
        a.CropNumber = crop;
        a.GradeNumber = grade;
        a.PackNumber = Carton;
        a.QtySold = sold;
        a.SalesIncome = income;
        a.Destroyed = destroyed;
        add(FileId::MrSAdv, a);
    }

    // A market average applies to one market, day, crop, grade and pack. Its pack has to be the
    // one advice() uses, or the advices would find no average to be compared with.
    static void average(qint32 market, qint32 date, quint32 crop, quint32 grade, const char *price)
    {
        auto a = blank<MrAvePrRecord>(FileId::MrAvePr);
        a.MarketNumber = market;
        a.SalesDate = date;
        a.CropNumber = crop;
        a.GradeNumber = grade;
        a.PackNumber = Carton;
        putMoney(a.AvePrice, price);
        add(FileId::MrAvePr, a);
    }

    // The target number is left blank here and read from the stored record, so a test that looks
    // for the target's row has to keep the returned number. Period 1 is units per week, 2 units
    // for the whole span of dates.
    static quint32 target(quint32 agentNumber, quint32 crop, qint32 from, qint32 to, double units, quint8 period)
    {
        auto t = blank<MrATrgtRecord>(FileId::MrATrgt);
        t.AgentNumber = agentNumber;
        t.CropNumber = crop;
        t.FromDate = from;
        t.ToDate = to;
        t.TagetUnits = units;
        t.EvalPeriod = period;
        return add(FileId::MrATrgt, t, ATRGT_TARGETNUMBERKEY).TargetNumber;
    }

    // Read in agent number order, which the tests rely on when they compare rows by position.
    static std::vector<MrAEvalRecord> rows() { return all<MrAEvalRecord>(FileId::MrAEval, AEVAL_AGENTNUMBERKEY); }
    // Price rows and target rows share one file, and a target number of 0 is what marks a price
    // row. The order of rows() is kept.
    static std::vector<MrAEvalRecord> priceRows()
    {
        std::vector<MrAEvalRecord> out;
        for (const auto &r : rows())
            if (r.TargetNumber == 0)
                out.push_back(r);
        return out;
    }

    // Each call has a progress of its own, so no cancel request carries over from one run to the
    // next.
    static EvaluationResult price(qint32 date = Day, quint32 crop = Apples)
    {
        EvaluationProgress progress;
        return zrv06::rebuildPriceEvaluations(date, crop, progress);
    }

    // Both dates belong to the range: with `to` at Day + 16 an advice of that day counts and one
    // of Day + 17 does not.
    static EvaluationResult targets(qint32 from, qint32 to, quint32 crop = Apples)
    {
        EvaluationProgress progress;
        return zrv06::evaluateTargets(from, to, crop, progress);
    }
};

// Two notes of agent 1 at market 3, one of agent 2 at market 4; advices of one day and crop.
TEST_F(Evaluations, PriceRowsAverageEachAgentsAdvicesAgainstItsMarket)
{
    const rt::test::Restore<qint16> language(GLO_LANGUAGENO(), 1);
    settings("5.00", 1, 100, 1);
    agent(1, "AG1");
    agent(2, "AG2");
    note("D1", 1, 1);
    note("D2", 2, 1);
    note("D3", 3, 2, OtherMarket);
    // Both markets have the same average, so any difference in points comes from the agents' own
    // prices.
    average(Market, Day, Apples, Extra, "10.00");
    average(Market, Day, Apples, Second, "10.00");
    average(OtherMarket, Day, Apples, Extra, "10.00");
    // These two advices are of different notes but of the same agent, market and grade, so they go
    // into one row. Its average is total income over total quantity.
    advice("D1", Day, Apples, Extra, 10, 120.00);   // with the next: 248.00 / 20 = 12.40
    advice("D2", Day, Apples, Extra, 10, 128.00);
    advice("D1", Day, Apples, Second, 4, 52.00);    // 13.00
    advice("D3", Day, Apples, Extra, 2, 14.00);     // 7.00
    advice("D3", Day, Apples, Second, 1, 30.00);    // market 4 has no average of this grade
    advice("GONE", Day, Apples, Extra, 5, 500.00);  // no such note
    advice("D1", Day + 1, Apples, Extra, 9, 900.00);   // another day
    advice("D1", Day, Pears, Extra, 9, 900.00);        // another crop
    // A target row of agent 1 on the same day and crop, with grade and pack 0, stays as it is.
    auto t = blank<MrAEvalRecord>(FileId::MrAEval);
    // This row has the agent, date and crop of the price rows, so a run that picked its old rows
    // by those alone would overwrite or remove it. The delivery of 55 shows that it was left
    // alone.
    t.AgentNumber = 1;
    t.EvalDate = Day;
    t.CropNumber = Apples;
    t.TargetNumber = 9;
    t.TargetDelivery = 55;
    add(FileId::MrAEval, t);

    struct Expected { quint32 agent, grade; const char *average; double sold; const char *income; qint32 points; };
    // In steps of 5.00 from the market's 10.00: 2.40 over is 0.48 of a step and gives 0, 3.00 over
    // is 0.6 and gives 1, 3.00 under gives -1. Agent 2 has no row for the second grade, as its
    // market has no average to compare with.
    const Expected expected[] = {
        {1, Extra, "12.40", 20, "248.00", 0}, {1, Second, "13.00", 4, "52.00", 1}, {2, Extra, "7.00", 2, "14.00", -1}};
    // An ASSERT that fails in here leaves the lambda only; the test itself goes on with the next
    // run.
    auto check = [&] {
        const auto got = priceRows();
        ASSERT_EQ(got.size(), std::size(expected));
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            const MrAEvalRecord r = got[i];
            // The gtest macros bind their arguments by reference, so they are given plain local
            // variables instead of fields of the record.
            const quint32 agentNumber = r.AgentNumber, grade = r.GradeNumber, pack = r.PackNumber;
            const qint32 date = r.EvalDate, points = r.PriceEvalPoint;
            const double sold = r.TotalSold;
            EXPECT_EQ(agentNumber, expected[i].agent);
            EXPECT_EQ(grade, expected[i].grade);
            EXPECT_EQ(pack, Carton);
            EXPECT_EQ(date, Day);
            EXPECT_EQ(money(r.AgentAvePrice), QString::fromLatin1(expected[i].average));
            EXPECT_EQ(money(r.MarketAvePrice), QStringLiteral("10.00"));
            EXPECT_DOUBLE_EQ(sold, expected[i].sold);
            EXPECT_EQ(money(r.TotalIncome), QString::fromLatin1(expected[i].income));
            EXPECT_EQ(points, expected[i].points);
        }
        // Looked for among all rows, since priceRows() leaves out rows with a target number.
        const auto everything = rows();
        const auto kept = std::find_if(everything.begin(), everything.end(), [](const MrAEvalRecord &r) { return r.TargetNumber == 9; });
        ASSERT_NE(kept, everything.end());
        const double delivery = kept->TargetDelivery;
        EXPECT_DOUBLE_EQ(delivery, 55);
    };
    EXPECT_EQ(price().outcome, Outcome::Completed);
    check();
    // A second run over the same advices gives the same rows, not doubled totals.
    EXPECT_EQ(price().outcome, Outcome::Completed);
    check();

    // Advices that have gone leave their row's key with nothing in it.
    removeWhere<MrSAdvRecord>(FileId::MrSAdv, [](const MrSAdvRecord &a) { return a.GradeNumber == Second; });
    EXPECT_EQ(price().outcome, Outcome::Completed);
    const auto after = priceRows();
    ASSERT_EQ(after.size(), 3u);
    // Position 1 is agent 1's second grade, as in `expected`. The row count is still 3, so the row
    // was emptied, not deleted.
    const MrAEvalRecord emptied = after[1];
    const quint32 grade = emptied.GradeNumber;
    const qint32 points = emptied.PriceEvalPoint;
    const double sold = emptied.TotalSold;
    EXPECT_EQ(grade, Second);
    // An emptied row scores nothing. Treating its 0.00 as a price against the market's 10.00 would
    // give -2 points.
    EXPECT_EQ(points, 0);
    EXPECT_DOUBLE_EQ(sold, 0);
    EXPECT_EQ(money(emptied.AgentAvePrice), QStringLiteral("0.00"));
    EXPECT_EQ(money(emptied.TotalIncome), QStringLiteral("0.00"));
}

TEST_F(Evaluations, RunsWithoutUnitsInTheSettingsChangeNothing)
{
    // Agent, note, average, advice and target are all in place, so the missing units are the only
    // thing that can stop either run.
    agent(1, "AG1");
    note("D1", 1, 1);
    average(Market, Day, Apples, Extra, "10.00");
    advice("D1", Day, Apples, Extra, 10, 120.00);
    target(1, Apples, Day - 10, Day + 10, 70, 1);
    // No settings record at all, then units of 0.
    EXPECT_EQ(price().outcome, Outcome::NoUnits);
    EXPECT_EQ(targets(Day, Day).outcome, Outcome::NoUnits);
    settings("0.00", 1, 0, 1);
    EXPECT_EQ(price().outcome, Outcome::NoUnits);
    EXPECT_EQ(targets(Day, Day).outcome, Outcome::NoUnits);
    EXPECT_TRUE(rows().empty());
    // A target run clears the agents' earlier figures; the 77 shows that the run stopped before
    // doing so.
    const MrAgentRecord a = all<MrAgentRecord>(FileId::MrAgent).front();
    const qint32 qty = a.TargetQty;
    EXPECT_EQ(qty, 77);
}

// Agent 1 sells on days 3 to 16 of the range (14 days): 70 sold + 10 destroyed, then 40 sold.
TEST_F(Evaluations, TargetRowsMeasureTheSellingDaysAgainstTheTargetOfTheCrop)
{
    const rt::test::Restore<qint16> language(GLO_LANGUAGENO(), 1);
    settings("5.00", 1, 100, 1);
    agent(1, "AG1");
    // Agent 2 has sales but no target that covers them, and agent 3 has no notes at all. Neither
    // may get an evaluation row, yet both must have their old figures replaced.
    agent(2, "AG2");
    agent(3, "AG3");
    note("D1", 1, 1);
    note("D2", 2, 2);
    note("D9", 9, 99);   // an agent that is not on file
    // A pears target of agent 1 that starts earlier comes first in its key, and is not this run's.
    target(1, Pears, Day - 40, Day + 60, 700, 1);
    const quint32 apples = target(1, Apples, Day - 10, Day + 60, 50, 1);
    target(2, Apples, Day + 20, Day + 60, 50, 1);   // agent 2 sells before its target starts
    // Destroyed units count as delivered, so this advice brings 80 and the next one 40, together
    // 120. It also sets the first selling day, from which the 14 days are counted.
    advice("D1", Day + 3, Apples, Extra, 70, 0, 10);
    advice("D1", Day + 16, Apples, Extra, 40, 0);
    advice("D1", Day + 17, Apples, Extra, 500, 0);   // after the range
    advice("D1", Day + 5, Pears, Extra, 500, 0);     // another crop
    advice("D2", Day + 4, Apples, Extra, 9, 0);
    advice("LOST", Day + 5, Apples, Extra, 9, 0);
    advice("D9", Day + 6, Apples, Extra, 9, 0);
    // An earlier row of agent 1's apples target, made by a run of another crop, takes this crop.
    auto old = blank<MrAEvalRecord>(FileId::MrAEval);
    // The row is recognised by agent and target number, not by crop or date. If it were not taken
    // over, the run would leave two rows for one target.
    old.AgentNumber = 1;
    old.TargetNumber = apples;
    old.CropNumber = Pears;
    old.EvalDate = Day - 100;
    add(FileId::MrAEval, old);

    const EvaluationResult first = targets(Day, Day + 16);
    EXPECT_EQ(first.outcome, Outcome::Completed);
    // Advices that lead to no note or no agent are passed over with a notice, and the run still
    // completes. The list is compared in order: the lost note's advice is of Day + 5, the unknown
    // agent's of Day + 6.
    EXPECT_EQ(first.notices, (QStringList{QStringLiteral("Unable to find Delivery Note # LOST"),
                                          QStringLiteral("Unable to find Agent # 99")}));
    auto check = [&](qint32 points) {
        const auto got = rows();
        ASSERT_EQ(got.size(), 1u);
        const MrAEvalRecord r = got.front();
        const quint32 agentNumber = r.AgentNumber, targetNumber = r.TargetNumber, crop = r.CropNumber;
        const qint32 date = r.EvalDate, got_points = r.TargetEvalPoint;
        const double target = r.TargetDelivery, actual = r.ActualDelivery;
        EXPECT_EQ(agentNumber, 1u);
        EXPECT_EQ(targetNumber, apples);
        EXPECT_EQ(crop, Apples);
        EXPECT_EQ(date, Day + 16);
        // A tolerance is needed because 50 / 7 has no exact binary value.
        EXPECT_NEAR(target, 100, 1e-9);   // 50 / 7 × 14
        EXPECT_DOUBLE_EQ(actual, 120);
        EXPECT_EQ(got_points, points);
        // Read by agent number, so positions 0, 1 and 2 are agents 1, 2 and 3.
        const auto agents = all<MrAgentRecord>(FileId::MrAgent, AGENT_AGENTNUMBERKEY);
        ASSERT_EQ(agents.size(), 3u);
        const qint32 qty1 = agents[0].TargetQty, early1 = agents[0].EarliestDate, last1 = agents[0].LastDate;
        EXPECT_EQ(qty1, 100);
        EXPECT_EQ(early1, Day + 3);
        EXPECT_EQ(last1, Day + 16);
        // Despite its money format this is a quantity, the 70 + 10 + 40 units delivered; the
        // advices here have no income.
        EXPECT_EQ(money(agents[0].TargetSales), QStringLiteral("120.00"));
        const qint32 qty2 = agents[1].TargetQty, qty3 = agents[2].TargetQty, early3 = agents[2].EarliestDate;
        // Agent 2's sales are recorded although no target covers them, so its target quantity is 0
        // and not the 77 of before.
        EXPECT_EQ(qty2, 0);
        EXPECT_EQ(money(agents[1].TargetSales), QStringLiteral("9.00"));
        EXPECT_EQ(qty3, 0);   // no sales: its earlier run's figures are gone
        EXPECT_EQ(early3, 0);
    };
    // The 20 units over the target are 0.2 of a step of 100, which rounds to 0 points.
    check(0);
    // The same range again gives the same row; with 10 units a step the 20 over are 2 points.
    settings("5.00", 1, 10, 1);
    EXPECT_EQ(targets(Day, Day + 16).outcome, Outcome::Completed);
    check(2);
}

TEST_F(Evaluations, APeriodTargetIsProRatedToTheSellingDays)
{
    settings("5.00", 1, 10, 1);
    agent(1, "AG1");
    note("D1", 1, 1);
    // Here both ends count: Day to Day + 29 is 30 days. Sales run from Day + 3 to Day + 16, 14
    // days, so the target is 14 × 10 = 140.
    target(1, Apples, Day, Day + 29, 300, 2);   // 300 over 30 days: 10 a day
    advice("D1", Day + 3, Apples, Extra, 100, 0);
    advice("D1", Day + 16, Apples, Extra, 40, 0);
    EXPECT_EQ(targets(Day, Day + 29).outcome, Outcome::Completed);
    const auto got = rows();
    ASSERT_EQ(got.size(), 1u);
    const double target = got[0].TargetDelivery;
    const qint32 points = got[0].TargetEvalPoint;
    EXPECT_NEAR(target, 140, 1e-9);
    // The 140 sold meet the 140 exactly. Measured against the full 300, the agent would be 160
    // short and get -16 points.
    EXPECT_EQ(points, 0);
}

TEST_F(Evaluations, ACancelledRunKeepsNothing)
{
    settings("5.00", 1, 10, 1);
    agent(1, "AG1");
    note("D1", 1, 1);
    // The average serves the price run and the target the other one, so both get past their checks
    // and have two advices to work through.
    average(Market, Day, Apples, Extra, "10.00");
    target(1, Apples, Day, Day + 29, 70, 1);
    advice("D1", Day, Apples, Extra, 10, 120.00);
    advice("D1", Day, Apples, Extra, 10, 130.00);
    for (const bool priceRun : {true, false}) {
        SCOPED_TRACE(priceRun);
        // Made anew for each run; a cancel flag left over from the price run would stop the target
        // run before its first step.
        EvaluationProgress progress;
        // The cancel comes from inside the run, at its second step, so work has already begun and
        // must be undone. A run that never reported step 2 would complete and fail the check of
        // the outcome.
        progress.onStep = [&progress](qint64 done) {
            if (done == 2)
                progress.cancel = true;
        };
        const EvaluationResult r = priceRun ? zrv06::rebuildPriceEvaluations(Day, Apples, progress)
                                            : zrv06::evaluateTargets(Day, Day + 5, Apples, progress);
        EXPECT_EQ(r.outcome, Outcome::Cancelled);
        EXPECT_TRUE(rows().empty());
        // The agents' figures belong to the same all-or-nothing result as the rows: the 77 must be
        // back, or never have been replaced.
        const MrAgentRecord a = all<MrAgentRecord>(FileId::MrAgent).front();
        const qint32 qty = a.TargetQty;
        EXPECT_EQ(qty, 77);
    }
}

TEST_F(Evaluations, ZapRemovesOneKindOfRowOnly)
{
    for (quint32 targetNumber : {0u, 0u, 4u, 5u}) {
        auto r = blank<MrAEvalRecord>(FileId::MrAEval);
        r.AgentNumber = 1;
        // The number of rows so far moves each row one day on, Day to Day + 3. Without it the two
        // price rows would be identical.
        r.EvalDate = Day + qint32(rows().size());
        r.TargetNumber = targetNumber;
        add(FileId::MrAEval, r);
    }
    QString error;
    // True removes the price rows, those with target number 0, and false the target rows. The
    // first call must therefore leave exactly the rows of targets 4 and 5.
    ASSERT_TRUE(zrv06::zapEvaluations(true, &error)) << error.toStdString();
    auto left = rows();
    ASSERT_EQ(left.size(), 2u);
    for (const auto &r : left) {
        const quint32 t = r.TargetNumber;
        EXPECT_NE(t, 0u);
    }
    ASSERT_TRUE(zrv06::zapEvaluations(false, &error));
    EXPECT_TRUE(rows().empty());
}

} // namespace
