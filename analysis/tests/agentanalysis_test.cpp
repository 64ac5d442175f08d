// The report machinery through the agent analysis: the range line and the fraction pictures; the
// window's defaults, code entry and look-up; every level and variant printing its report from the
// same deliveries; the financial per-unit figures of a crop group; an empty period; the work file
// of each procedure thread its own; and a fill that cannot write stopping the print.
#include <QDate>
#include <QLineEdit>
#include <QPointer>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include "analysis/agentreports.h"
#include "analysis/prnagentanalysis.h"
#include "analysis/zrv03library.h"
#include "base/services/workfilereport.h"
#include "base/services/workfilewriter.h"
#include "reportfixture.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/yield.h"
#include "runtime/records/recordfile.h"

namespace {

using antest::Line;
using rt::test::buttonIn;
using rt::test::pump;
using rt::test::pumpUntil;
using W = zrv03::PrnAgentAnalysisWindow;

// Counts days from 28 December 1800, so 1 January 1801 is day 4. Building the expected dates here
// with QDate keeps them independent of the runtime's own date code.
qint32 dayOf(int y, int m, int d)
{
    return qint32(QDate(1800, 12, 28).daysTo(QDate(y, m, d)));
}

// The value is used twice: it first chooses the picture, then is formatted with it. Trimming drops
// the padding of the width, so the cases compare digits alone.
QString shown(const QVariant &value, int width, bool total)
{
    return rt::Picture::parse(zrv01::fractionPicture(value, width, total))->format(value.toDouble()).trimmed();
}

TEST(ReportMachinery, RangeLinesInBothLanguages)
{
    const qint16 language = GLO_LANGUAGENO();
    // The language is global state held in two places, and both are switched together because the
    // line carries translated words as well as dates whose separator differs by language.
    GLO_LANGUAGENO() = 2;
    rt::setPictureLanguage(2);
    // The codes go in padded to four characters and the padding survives into the line: "AB  " and
    // one separating space give the three spaces before "tot".
    const QString af = zrv01::reportRangeLine(QStringLiteral("Agent"), QStringLiteral("Agent"), QStringLiteral("AB  "),
                                              QStringLiteral("ZZ  "), dayOf(2026, 11, 14), dayOf(2026, 12, 14));
    // Built before the language changes, because the word it appends is translated too: Opgesom
    // here, Summarised below.
    const QString afSummarised = zrv01::summarisedRangeLine(af);
    GLO_LANGUAGENO() = 1;
    rt::setPictureLanguage(1);
    const QString en = zrv01::reportRangeLine(QStringLiteral("Agent"), QStringLiteral("Agent"), QStringLiteral("AB  "),
                                              QStringLiteral("ZZ  "), dayOf(2026, 11, 14), dayOf(2026, 12, 14));
    const QString enSummarised = zrv01::summarisedRangeLine(en);
    // The earlier language is put back before anything is checked, so that the tests that run
    // after this one don't inherit English.
    GLO_LANGUAGENO() = language;
    rt::setPictureLanguage(language);
    EXPECT_EQ(af, QStringLiteral("Vanaf Agent AB   tot ZZ      Vir periode 2026-11-14 tot 2026-12-14"));
    EXPECT_EQ(en, QStringLiteral("From Agent AB   to ZZ      For period 2026/11/14 to 2026/12/14"));
    EXPECT_TRUE(afSummarised.endsWith(QStringLiteral("2026-12-14   Opgesom")));
    EXPECT_TRUE(enSummarised.endsWith(QStringLiteral("2026/12/14   Summarised")));
}

TEST(ReportMachinery, QuantitiesShowDecimalsOnlyForAFraction)
{
    // A zero is blank in an ordinary column but prints as 0 in a total, and a fraction takes three
    // decimals in both.
    const struct
    {
        double value;
        bool total;
        const char *shows;
    } cases[] = {
        {12.5, false, "12.500"}, {12, false, "12"}, {0, false, ""}, {39.5, false, "39.500"},
        {25.5, true, "25.500"},  {26, true, "26"},  {0, true, "0"}, {-1.25, true, "-1.250"},
        {0.1 + 0.2 + 0.7, true, "1"},   // a sum of tenths that is whole as printed
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(shown(c.value, 11, c.total), QString::fromLatin1(c.shows));
    }
}

// Runs the real window on a procedure thread and catches it through the open hook. A test calls
// open() before print(), because print() works on the m_window that the hook set and waits on the
// m_ended flag that open() handed to start().
class AgentAnalysisTest : public antest::ReportTest
{
protected:
    void SetUp() override
    {
        antest::ReportTest::SetUp();
        rt::Window::addGlobalAfterOpenHook([this](rt::Window &w) {
            // The procedure name is what makes the cast valid. A window of another name, such as
            // the agents' list, goes to m_other instead.
            if (w.procedureName() == QLatin1String("PrnAgentAnalysis")) {
                m_window = static_cast<W *>(&w);
            } else {
                m_other = &w;
                m_otherWidget = w.widget();
            }
        });
    }

    // Opens the window on a procedure thread.
    void open()
    {
        // Cleared first, so that the wait below is met by the window now opening and not by a
        // pointer left from an earlier run.
        m_window = nullptr;
        start(PRNAGENTANALYSIS, m_ended);
        ASSERT_TRUE(pumpUntil([&] { return m_window && m_window->isOpen(); }));
    }
    // Chooses the level and variant and prints over [start, end].
    void print(int level, bool financial, qint32 start, qint32 end)
    {
        // The values are set directly, without typing. The agent range stays as the window opened
        // it, from the first code to the last, so the agents a test adds all fall inside it.
        m_window->setValue(W::WhichAnalysis, level);
        m_window->setValue(W::PrintFinancial, financial);
        m_window->setValue(W::Start, qint64(start));
        m_window->setValue(W::End, qint64(end));
        buttonIn(m_window->widget(), QStringLiteral("Print"))->click();
        ASSERT_TRUE(finish(m_ended));
    }

    W *m_window = nullptr;
    // The other window lives only while its procedure runs; its widget tells when it is gone.
    rt::Window *m_other = nullptr;
    // Becomes null by itself when the widget is destroyed, whereas m_other would keep pointing at
    // a window that is gone. Test this one before using m_other.
    QPointer<QWidget> m_otherWidget;
    // Shared by open() and print() to follow the end of the procedure. A test that runs the
    // procedure more than once must set it back to false each time.
    bool m_ended = false;
};

TEST_F(AgentAnalysisTest, OpensWithTheWholeRangeAndTakesTypedCodes)
{
    // Added out of code order on purpose: a range of AB to ZZ can then come only from sorting by
    // code, not from the order of adding.
    data().agent("ZZ", "Zulu Agents");
    data().agent("AB", "Alpha Brokers");
    data().agent("MM", "Middle Market");
    open();
    const qint64 today = rt::today();
    EXPECT_EQ(m_window->value(W::Start).toLongLong(), today - 30);
    EXPECT_EQ(m_window->value(W::End).toLongLong(), today);
    EXPECT_EQ(m_window->value(W::From).toString(), QStringLiteral("AB"));
    EXPECT_EQ(m_window->value(W::FromDesc).toString(), QStringLiteral("Alpha Brokers"));
    EXPECT_EQ(m_window->value(W::To).toString(), QStringLiteral("ZZ"));
    EXPECT_EQ(m_window->value(W::WhichAnalysis).toInt(), 1);
    EXPECT_FALSE(m_window->value(W::PrintFinancial).toBool());
    EXPECT_TRUE(m_window->isHidden(m_window->percentBar()));

    // A code in small letters becomes the stored code and the focus moves on.
    auto *from = qobject_cast<QLineEdit *>(m_window->controlWidget(W::From));
    // The field takes the entry when Tab leaves it, and the window handles that while events are
    // pumped, so the stored code is waited for and not read at once.
    rt::test::typeInto(from, QStringLiteral("mm"));
    rt::test::pressIn(from, Qt::Key_Tab);
    ASSERT_TRUE(pumpUntil([&] { return m_window->value(W::From).toString() == QLatin1String("MM"); }));
    EXPECT_EQ(m_window->value(W::FromDesc).toString(), QStringLiteral("Middle Market"));

    // An unknown code opens the agents' list; cancelling it changes nothing.
    auto *to = qobject_cast<QLineEdit *>(m_window->controlWidget(W::To));
    rt::test::typeInto(to, QStringLiteral("QQ"));
    rt::test::pressIn(to, Qt::Key_Tab);
    // The widget is tested first because m_other is null until the list has opened.
    ASSERT_TRUE(pumpUntil([&] { return m_otherWidget && m_other->isOpen(); }));
    m_other->post(rt::Event::CloseWindow);
    // The list counts as closed whether its widget is destroyed or merely hidden; the null test
    // has to come first to guard the call.
    ASSERT_TRUE(pumpUntil([&] { return !m_otherWidget || !m_otherWidget->isVisible(); }));
    // Cancelling neither restores the old code nor clears the description: the field keeps the
    // typed QQ while the description still belongs to ZZ.
    EXPECT_EQ(m_window->value(W::To).toString(), QStringLiteral("QQ"));
    EXPECT_EQ(m_window->value(W::ToDesc).toString(), QStringLiteral("Zulu Agents"));

    buttonIn(m_window->widget(), QStringLiteral("Cancel"))->click();
    ASSERT_TRUE(finish(m_ended));
    EXPECT_TRUE(m_previews.empty());
}

TEST_F(AgentAnalysisTest, EachLevelAndVariantPrintsItsReport)
{
    const quint32 agent = data().agent("A1", "Agent One");
    const quint32 crop = data().crop("APP", "Apples");
    const quint16 v = data().variety(crop, "GD", "Golden");
    const quint32 g = data().grade(crop, "G1");
    const quint32 p = data().pack("P10", 10);
    const qint32 c = data().count("C88");
    const quint32 land = data().land("B1");
    const qint32 day = rt::today();
    // One delivery feeds all twelve runs: 40 loaded, a fractional 39.5 sold, and an income of 395.
    data().line(data().note(agent, "N1", day, 395),
                {.crop = crop, .variety = v, .grade = g, .pack = p, .count = c, .land = land, .loaded = 40,
                 .sold = 39.5, .income = 395});

    for (int level = 1; level <= 6; ++level)
        for (bool financial : {false, true}) {
            // Names the failing run in one number: 31 is level 3 with the financial variant, 30
            // the same level without it.
            SCOPED_TRACE(level * 10 + financial);
            // The run before left this true, which would make the next procedure look finished
            // before it had printed.
            m_ended = false;
            open();
            // Previews pile up over the runs, so each run is checked for adding exactly one.
            const size_t before = m_previews.size();
            print(level, financial, day, day);
            ASSERT_EQ(m_previews.size(), before + 1);
            const int member = zrv03::agentReportMember(level, financial);
            EXPECT_EQ(m_previews.back().options.REPORTNAME, zrv03::agentReportName(member));
            // Saving proposes the report's title as it prints ("-" for its "/"), never its own name.
            const QString proposed = m_previews.back().options.PDFFILENAME;
            EXPECT_TRUE(proposed.endsWith(QStringLiteral(".pdf")));
            EXPECT_NE(proposed, zrv03::agentReportName(member) + QStringLiteral(".pdf"));
            // The printed text gets the same "-" for "/" as the file name, its runs of spaces are
            // reduced to one, and chopped(4) takes off ".pdf" before the two are compared.
            EXPECT_TRUE(lastText().replace(QLatin1Char('/'), QLatin1Char('-')).simplified().contains(proposed.chopped(4)))
                << proposed.toStdString();
            // A row starts with the code of its level's last column: the land at level 6, the crop
            // at level 1 and the grade at the levels between.
            const QString code = level == 6 ? QStringLiteral("B1") : level == 1 ? QStringLiteral("APP") : QStringLiteral("G1");
            const QString row = lineWith(code + QLatin1Char(' '));
            // Both quantities come from the same row, yet the whole 40 prints without decimals and
            // 39.5 with three.
            EXPECT_TRUE(row.contains(QStringLiteral(" 40 39.500 "))) << row.toStdString();
            EXPECT_FALSE(lineWith(QStringLiteral("A1 Agent One")).isEmpty()) << lastText().toStdString();
            EXPECT_FALSE(lineWith(QStringLiteral("From Agent A1")).isEmpty());
        }
    // The work file is empty again after each run.
    EXPECT_EQ(ACCESS_MrW50().file().records(), 0);
}

TEST_F(AgentAnalysisTest, ACropFootersPerUnitFiguresAreItsOwn)
{
    const quint32 agent = data().agent("A1", "Agent One");
    const quint32 crop = data().crop("APP", "Apples");
    const quint32 g1 = data().grade(crop, "G1");
    const quint32 g2 = data().grade(crop, "G2");
    const qint32 day = rt::today();
    // Costs of 15 on a note of 150 give the grades 10 and 5.
    const quint32 note = data().note(agent, "N1", day, 150);
    data().line(note, {.crop = crop, .grade = g1, .loaded = 10, .sold = 10, .income = 100});
    // Destroyed units count in the per-unit figures like sold ones: this line sold nothing, and
    // its 50 over 5 destroyed still gives 10.00.
    data().line(note, {.crop = crop, .grade = g2, .loaded = 5, .destroyed = 5, .income = 50});
    // The cost reaches the note through payment 1, which has both a line and a cost for N1. It is
    // shared by income: 15 / 150 is 0.10 for each 1.00 of sales.
    data().paymentLine(1, "N1");
    data().cost(1, "N1", 15);
    open();
    print(2, true, day, day);
    ASSERT_EQ(m_previews.size(), 1u);
    EXPECT_EQ(m_previews.back().options.REPORTNAME, QStringLiteral("PrintAgentCropGradeFinancial"));
    // In order: income 100, cost 10, income per unit 100 / 10, cost per unit 10 / 10, income less
    // cost 90, and that per unit 90 / 10.
    EXPECT_TRUE(lineWith(QStringLiteral("G1 ")).contains(QStringLiteral("100.00 10.00 10.00 1.00 90.00 9.00")))
        << lastText().toStdString();
    EXPECT_TRUE(lineWith(QStringLiteral("G2 ")).contains(QStringLiteral("50.00 5.00 10.00 1.00 45.00 9.00")));
    // Worked out from the crop's own sums over 15 units: 150 / 15, 15 / 15 and 135 / 15. Adding up
    // the grades' figures would give 20.00, 2.00 and 18.00 instead.
    EXPECT_TRUE(lineWith(QStringLiteral("Crop .:")).contains(QStringLiteral("150.00 15.00 10.00 1.00 135.00 9.00")))
        << lineWith(QStringLiteral("Crop .:")).toStdString();
    // The report's total line has the three sums next to one another, with no per-unit figures
    // between them.
    EXPECT_TRUE(lineWith(QStringLiteral("Report .:")).contains(QStringLiteral("150.00 15.00 135.00")));
}

TEST_F(AgentAnalysisTest, AfrikaansReportsTranslateAndNumberTheirPages)
{
    const quint32 agent = data().agent("A1", "Agent One");
    const quint32 crop = data().crop("APP", "Apples");
    data().line(data().note(agent, "N1", rt::today()), {.crop = crop, .loaded = 12.5});
    // Set before the window opens, so that the whole run, from window to printed page, is in
    // Afrikaans.
    setLanguage(2);
    open();
    print(1, false, rt::today(), rt::today());
    ASSERT_EQ(m_previews.size(), 1u);
    EXPECT_FALSE(lineWith(QStringLiteral("Agent Gewasontleding Verslag")).isEmpty()) << lastText().toStdString();
    EXPECT_FALSE(lineWith(QStringLiteral("Bls. 1")).isEmpty());
    EXPECT_FALSE(lineWith(QStringLiteral("Vanaf Agent A1")).isEmpty());
    EXPECT_TRUE(lineWith(QStringLiteral("APP ")).contains(QStringLiteral("12.500")));
}

TEST_F(AgentAnalysisTest, EachProcedureThreadHasAWorkFileOfItsOwn)
{
    // Two fills at once: each thread writes rows, lets the other run, and counts what it sees.
    qint64 seen[2] = {-1, -1};
    bool done[2] = {false, false};
    // The loop variable is captured by value because it changes while the threads still run. The
    // arrays are captured by reference and outlive the threads' work, as the test waits for both
    // done flags.
    for (int t = 0; t < 2; ++t)
        ASSERT_TRUE(rt::ProcedureThreads::start([t, &seen, &done] {
            ASSERT_TRUE(ACCESS_MrW50().open());
            zrv01::WorkFileWriter writer;
            MrW50Record row{};
            // Thread 0 writes one row and thread 1 writes two, so the counts differ; a shared file
            // holding all the rows would count 3.
            for (int i = 0; i <= t; ++i) {
                row.AgentNumber = quint32(10 * t + i);
                writer.add(row);
            }
            EXPECT_TRUE(writer.flush());
            // Yielding between writing and counting lets the other thread write its rows while
            // this one's file is still open.
            for (int i = 0; i < 5; ++i)
                rt::yieldProcedureThread();
            seen[t] = ACCESS_MrW50().file().records();
            ACCESS_MrW50().close();
            done[t] = true;
        }));
    ASSERT_TRUE(pumpUntil([&] { return done[0] && done[1]; }));
    EXPECT_EQ(seen[0], 1);
    EXPECT_EQ(seen[1], 2);
}

TEST_F(AgentAnalysisTest, APeriodWithoutDeliveriesPrintsNothing)
{
    const quint32 agent = data().agent("A1", "Agent One");
    const quint32 crop = data().crop("APP", "Apples");
    // Forty days back is ten days before the printed range starts, so the agent and crop exist but
    // no delivery qualifies.
    data().line(data().note(agent, "N1", rt::today() - 40), {.crop = crop, .loaded = 1});
    open();
    print(1, false, rt::today() - 30, rt::today());
    EXPECT_TRUE(m_previews.empty());
    // An empty period ends quietly: there is neither a preview nor a message, unlike the failed
    // fill in the next test.
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(AgentAnalysisTest, AFillThatCannotWriteStopsThePrintAndSaysSo)
{
    const quint32 agent = data().agent("A1", "Agent One");
    const quint32 crop = data().crop("APP", "Apples");
    data().line(data().note(agent, "N1", rt::today()), {.crop = crop, .loaded = 1});
    open();
    // Another station holds the data set's write lock for the whole run.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(data().dir().file(QStringLiteral("orva.vrx")).toUtf8().constData(), &db), SQLITE_OK);
    // IMMEDIATE takes the write lock at once, although nothing is written. A plain BEGIN would put
    // off locking until the first write and leave the fill free to go ahead.
    ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    print(1, false, rt::today(), rt::today());
    // The lock is released after print() has waited for the procedure to end, so it covers the
    // whole fill.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_TRUE(m_previews.empty());
    ASSERT_FALSE(m_messages.isEmpty());
    EXPECT_TRUE(m_messages.join(QLatin1Char('\n')).contains(QStringLiteral("Transaction Error - "))) << m_messages.join('\n').toStdString();
}

} // namespace

namespace {

// Every agent report fits its page: no column runs off the right edge, whatever its number of
// code columns (a wide portrait report prints in a smaller font instead).
TEST(AgentReportLayout, EveryReportFitsItsPage)
{
    // Report members and their controls both count from 1, so both loops include their upper
    // bound. The layout is built from the member number alone, without a window or data.
    for (int member = 1; member <= zrv03::AgentReportCount; ++member) {
        SCOPED_TRACE(member);
        const zrv01::WorkFileLayout l = zrv03::agentReportLayout(member);
        ASSERT_GT(l.width, 0);
        for (int c = 1; c <= l.report.lastControlNumber(); ++c)
            if (const rt::ControlSpec *spec = l.report.control(c)) {
                EXPECT_LE(spec->x + spec->width, l.width) << spec->text.toStdString();
            }
        // The smaller font of a wide report has a floor of 6 points, so a report can't be made to
        // fit by shrinking its text without limit.
        EXPECT_GE(l.report.font().pointSize, 6);
    }
}

} // namespace
