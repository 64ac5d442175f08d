// The land analysis: its rows' codes and sort codes, area ratios, and its window printing every
// level and variant; the land header's income per area, each row's income per area, and yields
// of a group over its own area.
#include <gtest/gtest.h>

#include "analysis/landanalysis.h"
#include "analysis/landreports.h"
#include "analysis/prnlandanalysis.h"
#include "analysis/zrv03library.h"
#include "reportfixture.h"
#include "runtime/core/daynumber.h"
#include "runtime/records/recordfile.h"
#include "runtime/testsupport/packed.h"

namespace {

using antest::Line;
using rt::test::buttonIn;
using rt::test::pumpUntil;
using W = zrv03::PrnLandAnalysisWindow;

// Serves as the note's day and as both ends of the period, so the note lies on both bounds at
// once.
constexpr qint32 Day = 80000;

// Runs the accumulation without its window: one delivered line gives one row at each level, and
// the level decides which codes enter the row's sort code.
TEST(LandAnalysis, RowsCarryTheirCodesAndSortByFarmLandCropAndLevel)
{
    antest::DataSet data;
    const quint32 agent = data.agent("A1", "Agent one");
    const quint32 crop = data.crop("AP", "Apples");
    const quint32 land = data.land("L1", data.farm("F1"), 0);
    const Line l{.crop = crop, .variety = data.variety(crop, "GD", "Golden"), .grade = data.grade(crop, "G1"),
                 .pack = data.pack("P10", 10), .count = data.count("C88"), .land = land, .loaded = 5, .sold = 4,
                 .income = 40};
    data.line(data.note(agent, "N1", Day, 40), l);

    // Each code takes four characters, blanks included, so that codes of different length still
    // sort column by column. Level 5 is the longest with seven codes, 28 of the field's 30
    // characters; level 6 is level 3 without the grade.
    const struct
    {
        int level;
        const char *sortCode;
    } cases[] = {
        {1, "F1  L1  AP  "},
        {2, "F1  L1  AP  G1  "},
        {3, "F1  L1  AP  G1  P10 "},
        {4, "F1  L1  AP  G1  P10 C88 "},
        {5, "F1  L1  AP  G1  P10 GD  C88 "},   // the variety before the count
        {6, "F1  L1  AP  P10 "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.level);
        zrv03::LandAnalysis a(c.level, false, Day, Day);
        // addLand takes no argument: the land's record is fetched by its number first and must be
        // the current one when addLand is called. read comes after it.
        LAND().LandNumber = land;
        ASSERT_TRUE(ACCESS_MrLand().fetch(LAND_LANDNUMBERKEY));
        ASSERT_TRUE(a.addLand());
        ASSERT_TRUE(a.read());
        ASSERT_EQ(a.rowCount(), 1u);
        // Carries the same numbers as the stored line, so that keyOf gives the key under which
        // that line was added up; the braces set the other fields to zero.
        MrDelNDRecord line{};
        line.LandNumber = land;
        line.CropNumber = crop;
        line.GradeNumber = l.grade;
        line.PackNumber = l.pack;
        line.CountNumber = l.count;
        line.VarietyNumber = l.variety;
        // A key without a row gives a null pointer, so it is checked before the record is copied.
        const MrW50Record *found = a.rows().row(a.keyOf(line, 0, 0));
        ASSERT_TRUE(found);
        const MrW50Record r = *found;
        // The field has a fixed width and is read by length, so the expected code is padded to the
        // full 30. Comparing just the codes would miss stray characters behind them.
        EXPECT_EQ(QString::fromLatin1(r.SortCodes, 30), QString::fromLatin1(c.sortCode).leftJustified(30));
        EXPECT_EQ(QString::fromLatin1(r.FarmCode, 4), QStringLiteral("F1  "));
        EXPECT_EQ(QString::fromLatin1(r.LandCode, 4), QStringLiteral("L1  "));
        EXPECT_EQ(QString::fromLatin1(r.CropCode, 4), QStringLiteral("AP  "));
        // Level 5 is the one level whose sort code holds the variety; at the others the field must
        // be blank, not empty.
        EXPECT_EQ(QString::fromLatin1(r.VarietyCode, 4), c.level == 5 ? QStringLiteral("GD  ") : QStringLiteral("    "));
        // A land without area: yield and income per area 0.
        EXPECT_DOUBLE_EQ(antest::copied(r.AveYield), 0);
        EXPECT_DOUBLE_EQ(antest::copied(r.IncomePerHA), 0);
        // 40 over the 4 sold; over the 5 loaded it would be 8.
        EXPECT_DOUBLE_EQ(antest::copied(r.AveIncome), 10);
    }
}

// Prints through the real window, with level, period and variants as parameters. The land bounds
// stay as the window has them, and the range line on the report shows what they were.
class LandAnalysisTest : public antest::ReportTest
{
protected:
    void SetUp() override
    {
        antest::ReportTest::SetUp();
        rt::Window::addGlobalAfterOpenHook([this](rt::Window &w) {
            if (w.procedureName() == QLatin1String("PrnLandAnalysis"))
                m_window = static_cast<W *>(&w);
        });
    }
    void print(int level, bool financial, qint32 from, qint32 to, bool mass = false)
    {
        // Both are cleared before each start: the tests print in loops, and what the previous run
        // left could end the waits too early.
        m_window = nullptr;
        m_ended = false;
        start(PRNLANDANALYSIS, m_ended);
        ASSERT_TRUE(pumpUntil([&] { return m_window && m_window->isOpen(); }));
        m_window->setValue(W::WhichAnalysis, level);
        m_window->setValue(W::PrintMass, mass);
        m_window->setValue(W::PrintFinancial, financial);
        m_window->setValue(W::Start, qint64(from));
        m_window->setValue(W::End, qint64(to));
        buttonIn(m_window->widget(), QStringLiteral("Print"))->click();
        ASSERT_TRUE(finish(m_ended));
    }

    W *m_window = nullptr;
    bool m_ended = false;
};

// One line is enough for all twelve reports. Its income of 395 over the land's area of 5 gives the
// 79.000 expected in the header, and the 39.5 sold shows how fractions print.
TEST_F(LandAnalysisTest, EachLevelAndVariantPrintsItsReport)
{
    const quint32 agent = data().agent("A1", "Agent One");
    const quint32 crop = data().crop("AP", "Apples");
    const qint32 day = rt::today();
    data().line(data().note(agent, "N1", day, 395),
                {.crop = crop, .variety = data().variety(crop, "GD", "Golden"), .grade = data().grade(crop, "G1"),
                 .pack = data().pack("P10", 10), .count = data().count("C88"),
                 .land = data().land("L1", data().farm("F1"), 5, "Bottom block"), .loaded = 40, .sold = 39.5,
                 .income = 395});
    for (int level = 1; level <= 6; ++level)
        for (bool financial : {false, true}) {
            // The trace number holds both loop values: 31 is level 3 with financial figures, 30
            // the same level without.
            SCOPED_TRACE(level * 10 + financial);
            // Previews of earlier rounds stay in the list, so the count must rise by exactly one
            // per print.
            const size_t before = m_previews.size();
            print(level, financial, day, day);
            ASSERT_EQ(m_previews.size(), before + 1);
            EXPECT_EQ(rt::test::packed(m_previews.back().options.REPORTNAME), zrv03::landReportName(level, financial));
            // The land's header: its area and its income over it.
            EXPECT_TRUE(lineWith(QStringLiteral("L1 Bottom block 5.000")).endsWith(QStringLiteral("79.000")))
                << lastText().toStdString();
            // A whole quantity prints without decimals, a fractional one with three.
            EXPECT_FALSE(lineWith(QStringLiteral("40 39.500 ")).isEmpty()) << lastText().toStdString();
            // print sets no land bounds, yet both are L1, the only land on file. The ending
            // follows from mass being off.
            EXPECT_TRUE(lineWith(QStringLiteral("From Land L1 to L1 For period")).endsWith(QStringLiteral("- Units")));
        }
    EXPECT_EQ(ACCESS_MrW50().file().records(), 0);
}

// Two crops on L1 and one on L2 give three rows under two lands, so that a row's figure, its
// land's and the report's all differ.
TEST_F(LandAnalysisTest, IncomeAndYieldPerAreaOfRowsLandsAndTheReport)
{
    const quint32 agent = data().agent("A1", "Agent One");
    const quint32 apples = data().crop("AP", "Apples");
    const quint32 pears = data().crop("PE", "Pears");
    const quint32 farm = data().farm("F1");
    const quint32 l1 = data().land("L1", farm, 4, "Four");
    const quint32 l2 = data().land("L2", farm, 6, "Six");
    const qint32 day = rt::today();
    const quint32 n = data().note(agent, "N1", day, 260);
    data().line(n, {.crop = apples, .land = l1, .loaded = 8, .sold = 8, .income = 100});
    data().line(n, {.crop = pears, .land = l1, .loaded = 4, .sold = 4, .income = 60});
    data().line(n, {.crop = apples, .land = l2, .loaded = 3, .sold = 3, .income = 100});
    print(1, false, day, day);
    ASSERT_EQ(m_previews.size(), 1u);
    // Land L1: (100 + 60) / 4 in its header; each row its own income over the area, and its yield.
    EXPECT_TRUE(lineWith(QStringLiteral("L1 Four 4.000")).endsWith(QStringLiteral("40.000"))) << lastText().toStdString();
    // Apples on L1: 100 over 8 units is 12.50 a unit, 8 over the area of 4 is a yield of 2.000,
    // and 100 over 4 is 25.000 per area.
    EXPECT_TRUE(lineWith(QStringLiteral("8 8 100.00")).endsWith(QStringLiteral("12.50 2.000 25.000")))
        << lastText().toStdString();
    // Pears on L1: units and area are both 4, so the income per unit and per area agree at 15 and
    // the yield is 1.000.
    EXPECT_TRUE(lineWith(QStringLiteral("4 4 60.00")).endsWith(QStringLiteral("15.00 1.000 15.000")));
    // The land's yield is 12 over 4; the report's 15 over the 10 of both lands.
    EXPECT_TRUE(lineWith(QStringLiteral("Land 12 12 0 0 160.00")).endsWith(QStringLiteral("3.000")))
        << lastText().toStdString();
    // Here too L1 counts once: taken per row, the divisor would be 4 + 4 + 6 = 14 instead of 10.
    EXPECT_TRUE(lineWith(QStringLiteral("15 15 0 0 260.00")).endsWith(QStringLiteral("1.500"))) << lastText().toStdString();
}

// A land without an area has no yield: its quantity stays out of the report's yield, which is that
// of the only land with an area, in units (15 / 4) and in mass ((10 x 10 + 5 x 12) / 4).
TEST_F(LandAnalysisTest, ALandWithoutAreaAddsNothingToTheYieldTotals)
{
    const quint32 agent = data().agent("A1", "Agent One");
    const quint32 crop = data().crop("AP", "Apples");
    const quint32 farm = data().farm("F1");
    const quint32 l1 = data().land("L1", farm, 4, "Four");
    const quint32 l2 = data().land("L2", farm, 0, "None");
    const quint32 p10 = data().pack("P10", 10);
    const quint32 p12 = data().pack("P12", 12);
    const qint32 day = rt::today();
    const quint32 n = data().note(agent, "N1", day, 300);
    data().line(n, {.crop = crop, .pack = p10, .land = l1, .loaded = 10, .sold = 10, .income = 60});
    data().line(n, {.crop = crop, .pack = p12, .land = l1, .loaded = 5, .sold = 5, .income = 40});
    // Counted in, these 110 units would raise the report's yield to (15 + 110) / 4 = 31.250 in
    // units and (160 + 1100) / 4 = 315 in mass.
    data().line(n, {.crop = crop, .pack = p10, .land = l2, .loaded = 110, .sold = 110, .income = 200});
    for (const bool mass : {false, true}) {
        SCOPED_TRACE(mass);
        print(1, false, day, day, mass);
        ASSERT_FALSE(m_previews.empty());
        // The leading blank makes sure the whole figure is compared: a line ending in 140 would
        // not pass for 40.
        const char *l1Yield = mass ? " 40" : " 3.750";
        // In mass the quantities are multiplied by the figure of their pack, which turns 10 + 5
        // units into 100 + 60. The income is the same in both variants.
        const QString l1Footer = mass ? QStringLiteral("Land 160 160 0 0 100.00") : QStringLiteral("Land 15 15 0 0 100.00");
        EXPECT_TRUE(lineWith(l1Footer).endsWith(QString::fromLatin1(l1Yield))) << lastText().toStdString();
        // The report's total line is found by its income, 60 + 40 + 200, and must end in the same
        // yield as L1's footer.
        EXPECT_TRUE(lineWith(QStringLiteral("300.00")).endsWith(QString::fromLatin1(l1Yield)))
            << lastText().toStdString();
    }
}

TEST(LandReports, RangeLinesEndForUnitsOrMass)
{
    // The language is global state that other tests read, so it is kept here and put back at the
    // end. The checks between are EXPECTs, which do not leave the function, so a failure does not
    // skip the restoring.
    const qint16 language = GLO_LANGUAGENO();
    for (const qint16 l : {1, 2})
        for (const bool mass : {false, true}) {
            GLO_LANGUAGENO() = l;
            // The picture language is a setting of its own beside the global one, so both are
            // changed together, here and when restoring.
            rt::setPictureLanguage(l);
            // The codes are passed with their four characters, hence the wide gaps in the expected
            // beginnings.
            const QString line = zrv03::landRangeLine(QStringLiteral("L1  "), QStringLiteral("L9  "), 84000, 84001, mass);
            const char *ending = l == 2 ? (mass ? "  - Massa" : "  - Eenhede") : (mass ? "  - Mass" : "  - Units");
            EXPECT_TRUE(line.startsWith(l == 2 ? QStringLiteral("Vanaf Land L1   tot L9      Vir periode ")
                                               : QStringLiteral("From Land L1   to L9      For period ")));
            // Exactly two blanks must stand before the dash: the second condition refuses a third.
            EXPECT_TRUE(line.endsWith(QString::fromLatin1(ending)) && !line.endsWith(QStringLiteral(" ") + ending))
                << line.toStdString();
        }
    GLO_LANGUAGENO() = language;
    rt::setPictureLanguage(language);
}

// Checks the twelve layouts without printing them: no control may reach past the right edge of its
// page.
TEST(LandReportLayout, EveryReportFitsItsPage)
{
    for (int level = 1; level <= 6; ++level)
        for (bool financial : {false, true}) {
            SCOPED_TRACE(level * 10 + financial);
            const zrv01::WorkFileLayout l = zrv03::landReportLayout(level, financial);
            // Control numbers start at 1 and the last one is included. A number without a control
            // gives null and is passed over.
            for (int c = 1; c <= l.report.lastControlNumber(); ++c)
                if (const rt::ControlSpec *spec = l.report.control(c)) {
                    EXPECT_LE(spec->x + spec->width, l.width) << spec->text.toStdString();
                }
        }
}

} // namespace
