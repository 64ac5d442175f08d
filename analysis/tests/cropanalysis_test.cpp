// The crop analysis: rows and sort codes per level, masses, yields, the lines it reads and leaves
// out; its window (defaults, the mass option, printing every level and variant) and its reports
// (range lines, a grade group's financial averages, yields of a group over its own area).
#include <QLineEdit>

#include <gtest/gtest.h>

#include "analysis/cropanalysis.h"
#include "analysis/cropreports.h"
#include "analysis/prncropanalysis.h"
#include "analysis/zrv03library.h"
#include "reportfixture.h"
#include "runtime/core/daynumber.h"
#include "runtime/records/recordfile.h"
#include "runtime/testsupport/packed.h"

namespace {

using antest::Line;
using rt::test::buttonIn;
using rt::test::pumpUntil;
using zrv03::CropLevel;
using W = zrv03::PrnCropAnalysisWindow;

// A fixed day keeps the analyses called directly independent of the clock. The tests that go
// through the window use rt::today() instead.
constexpr qint32 Day = 80000;

// The crops' rows at `level` over [start, end], read as the window reads them: crop by crop.
std::unique_ptr<zrv03::CropAnalysis> analyse(const std::vector<quint32> &crops, CropLevel level, bool mass = false,
                                             qint32 start = Day - 10, qint32 end = Day + 10)
{
    // Both ends of the period count: with the defaults, notes dated Day - 10 and Day + 10 are
    // read, those of Day - 11 and Day + 11 are not.
    auto analysis = std::make_unique<zrv03::CropAnalysis>(level, mass, start, end);
    for (quint32 crop : crops) {
        // addCrop() takes no argument: it works on the crop that is current in the record, so the
        // fetch by number has to succeed first.
        CROP().CropNumber = crop;
        EXPECT_TRUE(ACCESS_MrCrop().fetch(CROP_CROPNUMBERKEY));
        EXPECT_TRUE(analysis->addCrop());
    }
    // The lines are read once, after the last crop has been added.
    EXPECT_TRUE(analysis->read());
    return analysis;
}

// Builds a delivery line from the key fields of `l` and lets the analysis make the key, so a test
// need not know which fields a level uses. Agent and market are separate arguments because they
// belong to the note and not to the line. The result is null if there is no such row, and it
// should not outlive the analysis.
const MrW50Record *rowOf(const zrv03::CropAnalysis &a, const Line &l, quint32 agent = 0, qint32 market = 0)
{
    MrDelNDRecord line{};
    line.CropNumber = l.crop;
    line.VarietyNumber = l.variety;
    line.GradeNumber = l.grade;
    line.PackNumber = l.pack;
    line.CountNumber = l.count;
    line.LandNumber = l.land;
    return a.rows().row(a.keyOf(line, agent, market));
}

// Reads the full 30 characters, trailing blanks included, without looking for a terminator. A
// missing row gives a text that matches no expected code, so the comparison fails with a readable
// message instead of a crash.
QString sortCode(const MrW50Record *row)
{
    return row ? QString::fromLatin1(row->SortCodes, 30) : QStringLiteral("(no row)");
}

// One line that carries a code of every kind is analysed at all eight levels, so a level that used
// a wrong field would show in its key or its sort code.
TEST(CropAnalysis, EachLevelKeysItsRowsAndJoinsItsCodesFourCharactersEach)
{
    antest::DataSet data;
    const quint32 agent = data.agent("A1", "Agent one");
    const qint32 market = data.market("MK");
    const quint32 crop = data.crop("AP", "Apples");
    const Line l{.crop = crop, .variety = data.variety(crop, "GD", "Golden"), .grade = data.grade(crop, "G1"),
                 .pack = data.pack("P10", 10), .count = data.count("C88"), .land = data.land("L1"), .loaded = 5};
    // The note is inserted before line() starts, as its number is the argument.
    data.line(data.note(agent, "N1", Day, 0, "0", 0, 0, market), l);

    const struct
    {
        CropLevel level;
        const char *sortCode;
    } cases[] = {
        {CropLevel::Grade, "AP  G1  "},        {CropLevel::Land, "AP  L1  "},
        {CropLevel::Agent, "AP  G1  A1  "},    {CropLevel::Market, "AP  G1  MK  "},
        {CropLevel::Variety, "AP  GD  "},      {CropLevel::Pack, "AP  P10 "},
        {CropLevel::Count, "AP  P10 C88 "},    {CropLevel::VarietyCount, "AP  GD  P10 C88 "},
    };
    for (const auto &c : cases) {
        // Names the level in a failure message, as the checks below are the same for all eight.
        SCOPED_TRACE(int(c.level));
        const auto a = analyse({crop}, c.level);
        ASSERT_EQ(a->rowCount(), 1u);
        const MrW50Record *row = rowOf(*a, l, agent, market);
        ASSERT_TRUE(row);
        // The longest code here, that of VarietyCount, takes 4 x 4 = 16 characters, so the rest of
        // the 30 must be blanks.
        EXPECT_EQ(sortCode(row), QString::fromLatin1(c.sortCode).leftJustified(30));
        const MrW50Record r = *row;
        EXPECT_EQ(antest::copied(r.CropNumber), crop);
        EXPECT_EQ(antest::copied(r.AgentNumber), c.level == CropLevel::Agent ? agent : 0u);
        EXPECT_EQ(antest::copied(r.MarketNumber), c.level == CropLevel::Market ? market : 0);
        // The agent and market levels split the grades further, so their rows keep the grade. The
        // other five levels must leave it 0, even though the line has one.
        EXPECT_EQ(antest::copied(r.GradeNumber), c.level == CropLevel::Grade || c.level == CropLevel::Agent
                                         || c.level == CropLevel::Market ? l.grade : 0u);
        EXPECT_DOUBLE_EQ(antest::copied(r.QtyLoaded), 5);
    }
}

// The same four lines are analysed twice, in masses and in units, to show which sums depend on the
// pack and which do not.
TEST(CropAnalysis, MassModeCountsPackMassesAndNoQuantityOfLinesWithoutTheirPack)
{
    antest::DataSet data;
    const quint32 agent = data.agent("A1", "Agent one");
    const quint32 crop = data.crop("AP", "Apples", "4");
    const quint32 g1 = data.grade(crop, "G1");
    const quint32 pack = data.pack("P25", 2.5);
    data.line(data.note(agent, "N1", Day, 80), {.crop = crop, .grade = g1, .pack = pack, .loaded = 10, .sold = 8,
                                                .destroyed = 1, .income = 80});
    // Two lines of N2 and one of N3 name a pack that is gone.
    const quint32 n2 = data.note(agent, "N2", Day, 50);
    // No pack is stored under 999 or 998; the data set accepts such lines because it inserts
    // without checking references.
    data.line(n2, {.crop = crop, .grade = g1, .pack = 999, .loaded = 3, .sold = 3, .income = 30});
    data.line(n2, {.crop = crop, .grade = g1, .pack = 999, .loaded = 2, .sold = 2, .income = 20});
    data.line(data.note(agent, "N3", Day), {.crop = crop, .grade = g1, .pack = 998, .loaded = 1});

    const auto a = analyse({crop}, CropLevel::Grade, true);
    const MrW50Record *row = rowOf(*a, {.crop = crop, .grade = g1});
    ASSERT_TRUE(row);
    const MrW50Record r = *row;
    // Of N1 alone, at 2.5 a pack: loaded 10 gives 25, sold 8 gives 20, destroyed 1 gives 2.5, and
    // the 1 left over is short, another 2.5. ConvMass is sold and destroyed together, 20 + 2.5 =
    // 22.5, and not the 25 loaded.
    EXPECT_DOUBLE_EQ(antest::copied(r.QtyLoaded), 25);
    EXPECT_DOUBLE_EQ(antest::copied(r.QtySold), 20);
    EXPECT_DOUBLE_EQ(antest::copied(r.QtyDestroyed), 2.5);
    EXPECT_DOUBLE_EQ(antest::copied(r.QtyShort), 2.5);
    EXPECT_DOUBLE_EQ(antest::copied(r.ConvMass), 22.5);
    // The lines without their pack add no quantity; their income still counts.
    EXPECT_DOUBLE_EQ(antest::copied(r.SalesIncome), 130);
    // The yield is 22.5 over the crop's area of 4, which is 5.625; the short mass does not count
    // in it.
    EXPECT_DOUBLE_EQ(antest::copied(r.AveYield), 22.5 / 4);
    // N2 has two lines without their pack but is listed once.
    EXPECT_EQ(a->notesWithoutPack(), QStringList({QStringLiteral("N2"), QStringLiteral("N3")}));
    EXPECT_EQ(zrv03::notesWithoutPackMessage(a->notesWithoutPack()),
              QStringLiteral("Unable to find Packaging for Delivery # N2, N3"));

    // In units the same lines all count, and nothing is named.
    const auto units = analyse({crop}, CropLevel::Grade, false);
    const MrW50Record u = *rowOf(*units, {.crop = crop, .grade = g1});
    // 10 + 3 + 2 + 1 = 16, with no pack needed.
    EXPECT_DOUBLE_EQ(antest::copied(u.QtyLoaded), 16);
    EXPECT_DOUBLE_EQ(antest::copied(u.SalesIncome), 130);
    // ConvMass stays a mass in this mode too, so the three lines without a pack still add nothing
    // to it.
    EXPECT_DOUBLE_EQ(antest::copied(u.ConvMass), 22.5);
    EXPECT_TRUE(units->notesWithoutPack().isEmpty());
}

// The quantities loaded are distinct powers of two, so the sum tells exactly which lines were
// read: 6 can only be 2 + 4, the two notes on the edges of the period.
TEST(CropAnalysis, ReadsEveryLineOfTheCropInThePeriodWhateverItsAverageIncome)
{
    antest::DataSet data;
    const quint32 agent = data.agent("A1", "Agent one");
    const quint32 crop = data.crop("AP", "Apples");
    const quint32 other = data.crop("PE", "Pears");
    // One crop of five: its lines are read by the crop's key, not in one pass over all lines.
    for (const char *code : {"C1", "C2", "C3"})
        data.crop(code, "Other");
    const quint32 g = data.grade(crop, "G1");
    data.line(data.note(agent, "BEFORE", Day - 11), {.crop = crop, .grade = g, .loaded = 1});
    data.line(data.note(agent, "FIRST", Day - 10), {.crop = crop, .grade = g, .loaded = 2});
    const quint32 last = data.note(agent, "LAST", Day + 10);
    // The average income stored on the line is deliberately absurd: it must neither keep the line
    // out nor reach the row, whose own average is worked out from its sums.
    data.line(last, {.crop = crop, .grade = g, .loaded = 4, .aveIncome = 123456789.0});
    // Same note and same grade as the line above, so it is the crop alone that keeps these 64 out.
    data.line(last, {.crop = other, .grade = g, .loaded = 64});
    data.line(data.note(agent, "AFTER", Day + 11), {.crop = crop, .grade = g, .loaded = 8});
    data.line(999, {.crop = crop, .grade = g, .loaded = 16});   // a line whose note is gone

    const auto a = analyse({crop}, CropLevel::Grade);
    ASSERT_EQ(a->rowCount(), 1u);
    const MrW50Record r = *rowOf(*a, {.crop = crop, .grade = g});
    EXPECT_DOUBLE_EQ(antest::copied(r.QtyLoaded), 6);
    EXPECT_DOUBLE_EQ(antest::copied(r.QtyShort), 6);   // nothing sold yet: all short, no price
    EXPECT_DOUBLE_EQ(antest::copied(r.AveIncome), 0);
}

// The area of the crop is 10, of V1 2 and of V0 nothing, so the same quantities give different
// yields by grade and by variety.
TEST(CropAnalysis, CostsSharesRatiosAndYieldsFollowTheRowsSums)
{
    antest::DataSet data;
    const quint32 agent = data.agent("A1", "Agent one");
    const quint32 crop = data.crop("AP", "Apples", "10");
    const quint16 v1 = data.variety(crop, "V1", "One", "2");
    const quint16 v0 = data.variety(crop, "V0", "No area");
    const quint32 g1 = data.grade(crop, "G1");
    const quint32 g2 = data.grade(crop, "G2");
    // Costs of 30 on a note of 300: the grades take 20 and 10 by their income.
    const quint32 n1 = data.note(agent, "N1", Day, 300);
    // This line brings 200 of the note's 300, so it carries 30 x 200 / 300 = 20 of the costs; the
    // next one carries 30 x 100 / 300 = 10.
    data.line(n1, {.crop = crop, .variety = v1, .grade = g1, .loaded = 10, .sold = 10, .income = 200});
    data.line(n1, {.crop = crop, .variety = v0, .grade = g2, .loaded = 5, .sold = 4, .destroyed = 1, .income = 100});
    data.paymentLine(1, "N1");
    data.cost(1, "N1", 30);
    // Sold and destroyed that cancel out: no price.
    data.line(data.note(agent, "N2", Day, 10), {.crop = crop, .variety = v1, .grade = g1, .loaded = 0, .sold = 5,
                                                 .destroyed = -5, .income = 10});

    const auto byGrade = analyse({crop}, CropLevel::Grade);
    const MrW50Record r1 = *rowOf(*byGrade, {.crop = crop, .grade = g1});
    const MrW50Record r2 = *rowOf(*byGrade, {.crop = crop, .grade = g2});
    EXPECT_DOUBLE_EQ(antest::copied(r1.CostAmount), 20);
    EXPECT_DOUBLE_EQ(antest::copied(r2.CostAmount), 10);
    // Income 200 + 10 less costs of 20, over sold and destroyed: 10 + 5 - 5 = 10. That makes 19 a
    // unit.
    EXPECT_DOUBLE_EQ(antest::copied(r1.AveIncome), (210.0 - 20) / 10);
    // 100 less 10 is 90, over 4 sold and 1 destroyed: 18 a unit.
    EXPECT_DOUBLE_EQ(antest::copied(r2.AveIncome), 90.0 / 5);
    EXPECT_DOUBLE_EQ(antest::copied(r1.AveYield), 10.0 / 10);   // over the crop's area
    EXPECT_DOUBLE_EQ(antest::copied(r2.AveYield), 5.0 / 10);

    // At the variety level over the variety's area; an area of 0 gives 0.
    const auto byVariety = analyse({crop}, CropLevel::Variety);
    // The same quantity of 10 as in the grade's row, now divided by 2 and not by 10.
    EXPECT_DOUBLE_EQ(antest::copied(rowOf(*byVariety, {.crop = crop, .variety = v1})->AveYield), 10.0 / 2);
    EXPECT_DOUBLE_EQ(antest::copied(rowOf(*byVariety, {.crop = crop, .variety = v0})->AveYield), 0);

    // A row whose only line sells 5 and destroys -5 divides by 0: its price is 0.
    const quint32 pears = data.crop("PE", "Pears");
    // This line names no variety, grade or pack, so its row is found under grade 0.
    data.line(data.note(agent, "N9", Day, 10), {.crop = pears, .sold = 5, .destroyed = -5, .income = 10});
    const auto cancelled = analyse({pears}, CropLevel::Grade);
    // There is an income of 10 here, so the 0 comes from the guarded division and not from an
    // empty row.
    EXPECT_DOUBLE_EQ(antest::copied(rowOf(*cancelled, {.crop = pears})->AveIncome), 0);
}

TEST(CropReports, RangeLinesEndForUnitsOrMassesInBothLanguages)
{
    // The language is a setting outside this test, so it is kept here and put back at the end. The
    // loop uses EXPECT and not ASSERT: an ASSERT that failed would return at once and leave the
    // language changed for the tests that follow.
    const qint16 language = GLO_LANGUAGENO();
    const struct
    {
        CropLevel level;
        bool mass;
        qint16 language;
        // The blanks around the dash differ between levels and languages and are part of what is
        // checked; the agent level in Afrikaans, for one, has a single blank before it.
        const char *ending;
    } cases[] = {
        {CropLevel::Agent, false, 1, "  -  Units"},  {CropLevel::Agent, false, 2, " -  Eenhede"},
        {CropLevel::Agent, true, 1, "  -  Masses"},  {CropLevel::Agent, true, 2, "  -  Massa"},
        {CropLevel::Grade, false, 1, "  -  Units"},  {CropLevel::Grade, false, 2, "  -  Eenhede"},
        {CropLevel::Grade, true, 1, "  -  Masses"},  {CropLevel::Grade, true, 2, "  -  Massa"},
        {CropLevel::Land, false, 1, "  - Units"},    {CropLevel::Variety, false, 2, "  - Eenhede"},
        {CropLevel::Count, true, 1, "  - Masses"},   {CropLevel::VarietyCount, true, 2, "  - Massa"},
    };
    for (const auto &c : cases) {
        // The last digit is the language and the one before it the mass option.
        SCOPED_TRACE(int(c.level) * 100 + c.mass * 10 + c.language);
        // The range line depends on both settings, so they are changed together.
        GLO_LANGUAGENO() = c.language;
        rt::setPictureLanguage(c.language);
        const QString line = zrv03::cropRangeLine(c.level, QStringLiteral("AP  "), QStringLiteral("PE  "), 84000, 84001,
                                                  c.mass);
        // The codes are passed padded to four characters, so AP shows two blanks of its own and
        // one more before the next word.
        const QString begins = c.language == 2 ? QStringLiteral("Vanaf Gewas AP   tot PE      Vir periode ")
                                               : QStringLiteral("From Crop AP   to PE      For period ");
        EXPECT_TRUE(line.startsWith(begins)) << line.toStdString();
        EXPECT_TRUE(line.endsWith(QString::fromLatin1(c.ending))) << line.toStdString();
        // endsWith() alone would also accept a line with more blanks in front, since " -  Eenhede"
        // is the end of "  -  Eenhede" too. This check fixes the number of blanks exactly.
        EXPECT_FALSE(line.endsWith(QStringLiteral(" ") + QString::fromLatin1(c.ending)));
    }
    GLO_LANGUAGENO() = language;
    rt::setPictureLanguage(language);
}

TEST(CropReportLayout, EveryReportFitsItsPage)
{
    // The number is cast to CropLevel, so the levels have to run from 1 to 8 without a gap; a new
    // level needs a higher limit here.
    for (int level = 1; level <= 8; ++level)
        for (bool financial : {false, true}) {
            SCOPED_TRACE(level * 10 + financial);
            const zrv01::WorkFileLayout l = zrv03::cropReportLayout(CropLevel(level), financial);
            // Control numbers start at 1, and a number may have no control, which gives null and
            // is passed over.
            for (int c = 1; c <= l.report.lastControlNumber(); ++c)
                if (const rt::ControlSpec *spec = l.report.control(c)) {
                    // The right edge of a control, its start plus its width, may touch the page's
                    // width but not pass it.
                    EXPECT_LE(spec->x + spec->width, l.width) << spec->text.toStdString();
                }
            EXPECT_GE(l.report.font().pointSize, 6);
        }
}

// Runs the real window: a test fills data(), calls open(), then print() or a button, and reads the
// previews and messages collected meanwhile. print() needs the window that open() found.
class CropAnalysisTest : public antest::ReportTest
{
protected:
    void SetUp() override
    {
        antest::ReportTest::SetUp();
        // The procedure makes its own window, so the test gets hold of it through this hook. The
        // name is compared first because the cast itself checks nothing.
        rt::Window::addGlobalAfterOpenHook([this](rt::Window &w) {
            if (w.procedureName() == QLatin1String("PrnCropAnalysis"))
                m_window = static_cast<W *>(&w);
        });
    }
    void open()
    {
        // Both are reset so that a second open() in the same test waits for the new window and not
        // for what the last run left.
        m_window = nullptr;
        m_ended = false;
        start(PRNCROPANALYSIS, m_ended);
        ASSERT_TRUE(pumpUntil([&] { return m_window && m_window->isOpen(); }));
    }
    void print(CropLevel level, bool financial, bool mass, qint32 start, qint32 end)
    {
        // The control holds the position of a radio button, not a level, so the level is
        // translated first.
        m_window->setValue(W::WhichAnalysis, W::radioOfLevel(level));
        m_window->setValue(W::PrintMass, mass);
        // Set after the mass option, so a test can ask for both at once and see which one wins.
        m_window->setValue(W::PrintFinancial, financial);
        m_window->setValue(W::Start, qint64(start));
        m_window->setValue(W::End, qint64(end));
        buttonIn(m_window->widget(), QStringLiteral("Print"))->click();
        // Waits for the procedure to end, so the previews and messages are complete when print()
        // returns.
        ASSERT_TRUE(finish(m_ended));
    }

    // Not owned, and of use only between open() and the end of the procedure.
    W *m_window = nullptr;
    bool m_ended = false;
};

TEST_F(CropAnalysisTest, OpensWithItsDefaultsAndMassClearsAndDisablesTheFinancialOption)
{
    // Pears go in before Apples, so finding AP in From and Pears at To shows that the defaults
    // follow the codes and not the order of entry.
    data().crop("PE", "Pears");
    data().crop("AP", "Apples");
    open();
    EXPECT_EQ(m_window->value(W::From).toString(), QStringLiteral("AP"));
    EXPECT_EQ(m_window->value(W::ToDesc).toString(), QStringLiteral("Pears"));
    EXPECT_EQ(m_window->value(W::Start).toLongLong(), rt::today() - 30);
    EXPECT_EQ(W::levelOfRadio(m_window->value(W::WhichAnalysis).toInt()), CropLevel::Grade);
    // The radios top to bottom.
    const CropLevel order[] = {CropLevel::Grade, CropLevel::Pack, CropLevel::Land, CropLevel::Count,
                               CropLevel::VarietyCount, CropLevel::Agent, CropLevel::Market, CropLevel::Variety};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(W::levelOfRadio(i + 1), order[i]);

    // Ticked first, so that the click on the mass option has something to clear.
    m_window->setValue(W::PrintFinancial, true);
    auto *mass = qobject_cast<QAbstractButton *>(m_window->controlWidget(W::PrintMass));
    ASSERT_TRUE(mass);
    // A real click and not setValue(), because it is the window's reaction to the click that is
    // tested. The reaction comes through the event loop, hence the wait.
    mass->click();
    ASSERT_TRUE(pumpUntil([&] { return !m_window->isEnabled(W::PrintFinancial); }));
    EXPECT_FALSE(m_window->value(W::PrintFinancial).toBool());
    mass->click();
    ASSERT_TRUE(pumpUntil([&] { return m_window->isEnabled(W::PrintFinancial); }));
    // Taking the mass option off enables the financial one again but does not bring its tick back.
    EXPECT_FALSE(m_window->value(W::PrintFinancial).toBool());

    // A code in small letters becomes the stored code.
    auto *to = qobject_cast<QLineEdit *>(m_window->controlWidget(W::To));
    rt::test::typeInto(to, QStringLiteral("ap"));
    // Leaving the field with Tab is what starts the lookup that replaces the typed text and fills
    // in the description.
    rt::test::pressIn(to, Qt::Key_Tab);
    ASSERT_TRUE(pumpUntil([&] { return m_window->value(W::To).toString() == QLatin1String("AP"); }));
    EXPECT_EQ(m_window->value(W::ToDesc).toString(), QStringLiteral("Apples"));
    buttonIn(m_window->widget(), QStringLiteral("Cancel"))->click();
    ASSERT_TRUE(finish(m_ended));
    // Cancel must end the procedure without a report.
    EXPECT_TRUE(m_previews.empty());
}

// Sixteen runs over one delivery line that has a code for every level, so each report has a row to
// print.
TEST_F(CropAnalysisTest, EachLevelAndVariantPrintsItsReportAndEmptiesTheWorkFile)
{
    const quint32 agent = data().agent("A1", "Agent One");
    const qint32 market = data().market("MK", "Market");
    const quint32 crop = data().crop("AP", "Apples", "5");
    const quint32 p = data().pack("P10", 10);
    const qint32 day = rt::today();
    data().line(data().note(agent, "N1", day, 395, "0", 0, 0, market),
                {.crop = crop, .variety = data().variety(crop, "GD", "Golden", "2"), .grade = data().grade(crop, "G1"),
                 .pack = p, .count = data().count("C88"), .land = data().land("L1"), .loaded = 40, .sold = 39.5,
                 .income = 395});
    for (int level = 1; level <= 8; ++level)
        for (bool financial : {false, true}) {
            SCOPED_TRACE(level * 10 + financial);
            open();
            // The previews pile up over the runs, so a run is judged by whether it adds exactly
            // one.
            const size_t before = m_previews.size();
            print(CropLevel(level), financial, false, day, day);
            ASSERT_EQ(m_previews.size(), before + 1);
            EXPECT_EQ(rt::test::packed(m_previews.back().options.REPORTNAME), zrv03::cropReportName(CropLevel(level), financial));
            EXPECT_FALSE(lineWith(QStringLiteral("AP Apples 5.000")).isEmpty()) << lastText().toStdString();
            EXPECT_FALSE(lineWith(QStringLiteral(" 40 39.500 ")).isEmpty()) << lastText().toStdString();
            // The range line has several blanks in a row, as the padded codes show; the expected
            // texts here use single blanks because lineWith() gives the line with its blanks
            // reduced.
            EXPECT_FALSE(lineWith(QStringLiteral("From Crop AP to AP For period")).isEmpty());
        }
    // Checked after the last run: rows left behind by a run would still be in the file.
    EXPECT_EQ(ACCESS_MrW50().file().records(), 0);
}

TEST_F(CropAnalysisTest, MassModeNamesTheNotesWithoutPackOnceAndPrintsMassesInAfrikaans)
{
    const quint32 agent = data().agent("A1", "Agent One");
    const quint32 crop = data().crop("AP", "Apples", "4");
    const quint32 g = data().grade(crop, "G1");
    const qint32 day = rt::today();
    data().line(data().note(agent, "N1", day, 80), {.crop = crop, .grade = g, .pack = data().pack("P25", 2.5),
                                                    .loaded = 10, .sold = 8, .destroyed = 1, .income = 80});
    // Two lines of one note without their pack, to show that the message names the note once.
    const quint32 n2 = data().note(agent, "N2", day);
    data().line(n2, {.crop = crop, .grade = g, .pack = 999, .loaded = 1});
    data().line(n2, {.crop = crop, .grade = g, .pack = 999, .loaded = 1});
    // Set before the window opens, so the window, the message and the report are all made in
    // Afrikaans.
    setLanguage(2);
    open();
    print(CropLevel::Grade, true, true, day, day);
    ASSERT_EQ(m_messages.size(), 1) << m_messages.join('\n').toStdString();
    EXPECT_TRUE(m_messages.front().endsWith(QStringLiteral("Kry nie Verpakking op Aflewerings # N2")))
        << m_messages.front().toStdString();
    // The financial option gives way to mass: the analysis prints, in masses.
    ASSERT_EQ(m_previews.size(), 1u);
    // The name of the plain analysis, although print() was asked for the financial one as well.
    EXPECT_EQ(rt::test::packed(m_previews.back().options.REPORTNAME), QStringLiteral("PrintCropGradeAnalysis"));
    EXPECT_FALSE(lineWith(QStringLiteral("Gewas Graadontleding Verslag")).isEmpty()) << lastText().toStdString();
    EXPECT_TRUE(lineWith(QStringLiteral("Vanaf Gewas AP")).endsWith(QStringLiteral("- Massa")));
    // 25 loaded, 20 sold, 2.5 destroyed and short; the yield 22.5 / 4 as a whole number.
    EXPECT_TRUE(lineWith(QStringLiteral("G1 ")).contains(QStringLiteral("25 20 2.500 2.500 80.00")))
        << lineWith(QStringLiteral("G1 ")).toStdString();
    // The price is 80 over 20 sold and 2.5 destroyed, 3.5556, printed as 3.56. The yield of 5.625
    // is printed as 6.
    EXPECT_TRUE(lineWith(QStringLiteral("G1 ")).contains(QStringLiteral("80.00 3.56 6 3.556")))
        << lineWith(QStringLiteral("G1 ")).toStdString();
}

// A line whose pack is gone adds no mass, but its income and its share of its note's costs count;
// its note is named in a box without a title.
TEST_F(CropAnalysisTest, MassModeKeepsTheMoneyOfALineWithoutItsPack)
{
    const quint32 agent = data().agent("A1", "Agent One");
    const quint32 crop = data().crop("AP", "Apples", "4");
    const quint32 g = data().grade(crop, "G1");
    const qint32 day = rt::today();
    data().line(data().note(agent, "N1", day, 90), {.crop = crop, .grade = g, .pack = data().pack("P10", 10),
                                                    .loaded = 9, .sold = 9, .income = 90});
    data().line(data().note(agent, "N2", day, 30), {.crop = crop, .grade = g, .pack = 999, .loaded = 3, .sold = 3,
                                                    .income = 30});
    // N2 has this one line, so the whole cost of 6 falls on it and must reach the row even though
    // the line adds no mass.
    data().paymentLine(1, "N2");
    data().cost(1, "N2", 6);
    open();
    print(CropLevel::Grade, false, true, day, day);
    // A message is recorded as its title, a colon and its text, so an empty title leaves the colon
    // in front.
    EXPECT_EQ(m_messages, QStringList{QStringLiteral(": Unable to find Packaging for Delivery # N2")});
    ASSERT_EQ(m_previews.size(), 1u);
    // 90 mass units from N1 only; income 90 + 30, costs 6; (120 - 6) / 90 a unit.
    EXPECT_TRUE(lineWith(QStringLiteral("G1 ")).contains(QStringLiteral("90 90 120.00 6.00 1.27")))
        << lastText().toStdString();
}

// A crop without an area has no yield: its quantity stays out of the report's yield, which is
// over the area of the crops that have one: (15 + 110) / (5 + 10).
TEST_F(CropAnalysisTest, ACropWithoutAreaAddsNothingToTheYieldTotals)
{
    const quint32 agent = data().agent("A1", "Agent One");
    const quint32 land = data().land("L1");
    const qint32 day = rt::today();
    // The total is 15 + 12 + 110, and the income of a line equals its units, which makes the rows
    // easy to tell apart.
    const quint32 n = data().note(agent, "N1", day, 137);
    const struct
    {
        const char *code;
        const char *area;
        double units;
    } crops[] = {{"AP", "5", 15}, {"CI", "0", 12}, {"PE", "10", 110}};
    for (const auto &c : crops)
        data().line(n, {.crop = data().crop(c.code, c.code, c.area), .land = land, .loaded = c.units,
                        .sold = c.units, .income = c.units});
    open();
    print(CropLevel::Land, false, false, day, day);
    ASSERT_EQ(m_previews.size(), 1u);
    // 15 over an area of 5.
    EXPECT_TRUE(lineWith(QStringLiteral("Crop 15 15 0 0 15.00")).endsWith(QStringLiteral("3.000")))
        << lastText().toStdString();
    EXPECT_TRUE(lineWith(QStringLiteral("Crop 110 110 0 0 110.00")).endsWith(QStringLiteral("11.000")));
    // The line ends with the income: no yield is printed after it, not even 0.
    EXPECT_TRUE(lineWith(QStringLiteral("Crop 12 12 0 0 12.00")).endsWith(QStringLiteral("12.00")));
    // 125 / 15 = 8.333. Had the 12 of the crop without an area been counted, it would be 137 / 15
    // = 9.133. The blank in front keeps a longer number such as 18.333 from matching.
    EXPECT_TRUE(lineWith(QStringLiteral("137 137 0 0 137.00")).endsWith(QStringLiteral(" 8.333")))
        << lastText().toStdString();
}

// The two rows are chosen so that an average of their averages, (10 + 12) / 2 = 11, differs from
// the right one, 160 / 15 = 10.67.
TEST_F(CropAnalysisTest, AGroupsAveragesAndYieldAreThoseOfItsOwnSums)
{
    const quint32 a1 = data().agent("A1", "Agent One");
    const quint32 a2 = data().agent("A2", "Agent Two");
    const quint32 crop = data().crop("AP", "Apples", "3");
    const quint32 g = data().grade(crop, "G1");
    const qint32 day = rt::today();
    // Row A1: income 100, costs 10, 10 sold; row A2: income 60, no costs, 4 sold and 1 destroyed.
    data().line(data().note(a1, "N1", day, 100), {.crop = crop, .grade = g, .loaded = 10, .sold = 10, .income = 100});
    data().paymentLine(1, "N1");
    data().cost(1, "N1", 10);
    data().line(data().note(a2, "N2", day, 60), {.crop = crop, .grade = g, .loaded = 5, .sold = 4, .destroyed = 1,
                                                 .income = 60});
    open();
    print(CropLevel::Agent, true, false, day, day);
    ASSERT_EQ(m_previews.size(), 1u);
    // Income 100 at 10 a unit, costs 10 at 1 a unit, and 90 left at 9 a unit, all over 10 sold.
    EXPECT_TRUE(lineWith(QStringLiteral("A1 ")).contains(QStringLiteral("100.00 10.00 10.00 1.00 90.00 9.00")))
        << lastText().toStdString();
    // Here the divisor is 5, as the 1 destroyed counts with the 4 sold: 60 / 5 = 12.
    EXPECT_TRUE(lineWith(QStringLiteral("A2 ")).contains(QStringLiteral("60.00 12.00 0.00 60.00 12.00")));
    // Grade, crop and report footers: 160 / 15, 10 / 15, 150 and 150 / 15.
    const QString sums = QStringLiteral("15 14 160.00 10.00 10.67 0.67 150.00 10.00");
    // One grade and one crop make the footers of the grade, the crop and the report equal, so the
    // same text has to appear three times. Whole lines are compared, so a row that merely contains
    // these numbers is not counted.
    int footers = 0;
    for (const QString &line : lastText().split(QLatin1Char('\n')))
        footers += line.simplified() == sums;
    EXPECT_EQ(footers, 3) << lastText().toStdString();

    // The analysis: the yield of the grade and of the crop is their quantity over the crop's area.
    open();
    print(CropLevel::Agent, false, false, day, day);
    // (100 - 10) / 10 = 9.00 a unit, then the yield of 10 over the crop's area of 3.
    EXPECT_TRUE(lineWith(QStringLiteral("A1 ")).endsWith(QStringLiteral("9.00 3.333")))
        << lineWith(QStringLiteral("A1 ")).toStdString();
    // 15 over the same 3. The area counts once, although two rows of the crop are added up.
    EXPECT_TRUE(lineWith(QStringLiteral("15 14 1 0 160.00 10.00")).endsWith(QStringLiteral("5.000")))
        << lastText().toStdString();
}

TEST_F(CropAnalysisTest, AVarietyGroupsYieldIsOverItsOwnAreaAndTheCropsOverTheAreasItCovers)
{
    const quint32 agent = data().agent("A1", "Agent One");
    // The crop's own area of 100 is far from the 2 + 8 of its varieties, so using it by mistake
    // would give 0.100 and not 1.000.
    const quint32 crop = data().crop("AP", "Apples", "100");
    const quint16 v1 = data().variety(crop, "V1", "One", "2");
    const quint16 v2 = data().variety(crop, "V2", "Two", "8");
    const qint32 day = rt::today();
    const quint32 n = data().note(agent, "N1", day);
    data().line(n, {.crop = crop, .variety = v1, .loaded = 4, .sold = 4});
    data().line(n, {.crop = crop, .variety = v2, .loaded = 6, .sold = 6});
    open();
    print(CropLevel::Variety, false, false, day, day);
    ASSERT_EQ(m_previews.size(), 1u);
    // 4 over the variety's area of 2; for V2 it is 6 over 8.
    EXPECT_TRUE(lineWith(QStringLiteral("V1 ")).endsWith(QStringLiteral("2.000")));
    EXPECT_TRUE(lineWith(QStringLiteral("V2 ")).endsWith(QStringLiteral("0.750")));
    // 10 over the 10 the two varieties cover, not 2 + 0.75.
    EXPECT_TRUE(lineWith(QStringLiteral("10 10 0 0")).endsWith(QStringLiteral("1.000"))) << lastText().toStdString();
}

} // namespace
