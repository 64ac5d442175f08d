// The land action analysis: which actions its bounds take (codes compared literally, all four
// bounds included), and its window printing the actions land by land in date order.
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "analysis/landactionanalysis.h"
#include "analysis/zrv03library.h"
#include "reportfixture.h"
#include "runtime/core/daynumber.h"
#include "runtime/testsupport/packed.h"
#include "runtime/testsupport/hang.h"

namespace {

using rt::test::buttonIn;
using rt::test::pumpUntil;
using W = zrv03::PrnActionAnalysisWindow;

// The cases call landActionInRange directly, with no window or data file. The period stays at
// March 2026, so a case varies just the action's code, its day and the two code bounds.
TEST(LandActionRange, CodesAndDatesAreComparedAsTheyStandBothBoundsIncluded)
{
    const qint32 start = rt::dayNumber(2026, 3, 1);
    // As both bounds count, the nearest days that must fall out are `start - 1`, 28 February, and
    // `end + 1`, 1 April.
    const qint32 end = rt::dayNumber(2026, 3, 31);
    const struct
    {
        const char *code;
        qint32 day;
        const char *from;
        const char *to;
        bool in;
    } cases[] = {
        {"L1", start, "L1", "L1", true},
        {"L1", end, "L1", "L1", true},
        {"L1", start - 1, "L1", "L1", false},
        {"L1", end + 1, "L1", "L1", false},
        {"l1", start, "L1", "L2", true},        // letters regardless of case, as the key orders them
        {"L2", start, "L1", "L1", false},
        {"L2", start, "L2", "L1", false},       // From after To: nothing
        {"A%", start, "A%", "A%", true},         // no character is a wildcard
        {"AB", start, "A%", "A%", false},
        {"A", start, "A%", "A%", false},
        {"A'B", start, "A'B", "A'B", true},
        {"A'", start, "A'B", "A'B", false},
        {"A'B", start, "A'", "A'", false},
        {"", start, "", "", true},               // a blank To keeps only blank codes
        {"L1", start, "", "", false},
        {"AB", start, "A", "B", true},           // codes as 4 characters: "AB  " lies between "A   " and "B   "
    };
    for (const auto &c : cases) {
        // The trailing number is the day's distance from the start of the period: 0 for the first
        // day, 30 for the last, -1 and 31 for the days just outside.
        SCOPED_TRACE(std::string(c.code) + " " + c.from + ".." + c.to + " " + std::to_string(c.day - start));
        EXPECT_EQ(zrv03::landActionInRange(QString::fromLatin1(c.code), c.day, QString::fromLatin1(c.from),
                                           QString::fromLatin1(c.to), start, end),
                  c.in);
    }
}

// Works the land action window as a user would: print opens it, fills in the bounds, clicks Print
// and waits for the end. The tests then read the collected previews and the text of the last one.
class LandActionTest : public antest::ReportTest
{
protected:
    void SetUp() override
    {
        antest::ReportTest::SetUp();
        // The window is created inside the started procedure, so the fixture gets hold of it
        // through a hook that runs after a window opens. The name is compared before the cast,
        // because the hook is global and static_cast checks nothing.
        rt::Window::addGlobalAfterOpenHook([this](rt::Window &w) {
            if (w.procedureName() == QLatin1String("PrnActionAnalysis"))
                m_window = static_cast<W *>(&w);
        });
    }
    // Returns void because gtest's ASSERT macros need that. A failed one leaves this helper only;
    // the calling test goes on.
    void print(const char *from, const char *to, qint32 first, qint32 last)
    {
        // A test may print several times. Without this reset the wait below could be satisfied by
        // the pointer left from the print before.
        m_window = nullptr;
        m_ended = false;
        start(PRNACTIONANALYSIS, m_ended);
        // The hook may not have run yet, so the pointer is tested before isOpen is called on it.
        ASSERT_TRUE(pumpUntil([&] { return m_window && m_window->isOpen(); }));
        m_window->setValue(W::From, QString::fromLatin1(from));
        m_window->setValue(W::To, QString::fromLatin1(to));
        m_window->setValue(W::Start, qint64(first));
        m_window->setValue(W::End, qint64(last));
        buttonIn(m_window->widget(), QStringLiteral("Print"))->click();
        ASSERT_TRUE(finish(m_ended));
    }
    // The printed lines from the first that contains `first` on, blanks squeezed.
    QStringList linesFrom(const QString &first) const
    {
        QStringList lines;
        for (const QString &line : lastText().split(QLatin1Char('\n'))) {
            const QString l = line.simplified();
            // Once a line has been kept the list is no longer empty, so the search text matters
            // for the first line alone: what stands above it is dropped, and what follows is kept
            // unless blank.
            if (!lines.isEmpty() || l.contains(first))
                if (!l.isEmpty())
                    lines << l;
        }
        return lines;
    }

    // Null until the hook has seen the window of the current print; the fixture does not own it.
    W *m_window = nullptr;
    bool m_ended = false;
};

// The actions are added out of date order and mixed with some that must stay out. L4 and L5 have
// actions but no land record; L3 has a land record but no action in the period.
TEST_F(LandActionTest, ActionsOfTheRangePrintLandByLandInDateOrder)
{
    const qint32 start = rt::dayNumber(2026, 3, 1);
    const qint32 end = rt::dayNumber(2026, 3, 31);
    data().land("L1", 0, 5, "Top block");
    data().land("L2", 0, 2.5, "Bottom block");
    data().land("L3", 0, 1, "No actions");
    data().actionDetail("SP", "01", "Spray against fungus");
    data().actionDetail("PR", "01", "Prune");
    data().landAction("L1", "SP", "01", end, "last day");
    data().landAction("L1", "PR", "01", start, "first day");
    data().landAction("L1", "SP", "01", start - 1, "the day before");
    // No action detail is added for XX 99, so its row prints with date and remark and an empty
    // description instead of being dropped.
    data().landAction("L1", "XX", "99", rt::dayNumber(2026, 3, 15), "no such action");
    data().landAction("L2", "PR", "01", rt::dayNumber(2026, 3, 10), "second land");
    data().landAction("L2", "PR", "01", end + 1, "the day after");
    data().landAction("L3", "PR", "01", end + 1, "outside");
    data().landAction("L4", "PR", "01", start, "land not on file");
    data().landAction("L5", "SP", "01", start, "nor this one");
    data().landAction("L6", "SP", "01", start, "beyond To");

    // To is L5, so L6 falls out by its code although its day lies in the period.
    print("L1", "L5", start, end);
    ASSERT_EQ(m_previews.size(), 1u);
    EXPECT_EQ(rt::test::packed(m_previews.back().options.REPORTNAME), QStringLiteral("PrintLandActionAnalysis"));
    // The codes keep their 4 characters in the range line.
    EXPECT_FALSE(lineWith(QStringLiteral("From Land L1 to L5 For period 2026/03/01 to 2026/03/31")).isEmpty())
        << lastText().toStdString();
    const QStringList lines = linesFrom(QStringLiteral("Top block"));
    const QStringList expected = {
        QStringLiteral("L1 Top block 5.000"),
        QStringLiteral("2026/03/01 Prune first day"),
        QStringLiteral("2026/03/15 no such action"),
        QStringLiteral("2026/03/31 Spray against fungus last day"),
        QStringLiteral("L2 Bottom block 2.500"),
        QStringLiteral("2026/03/10 Prune second land"),
        // Lands not on file: one header with blank details.
        QStringLiteral("2026/03/01 Prune land not on file"),
        QStringLiteral("2026/03/01 Spray against fungus nor this one"),
    };
    // More may follow these eight lines, so just the start of the list is compared. The size check
    // comes first and stops the test with the whole text when lines are lacking.
    ASSERT_GE(lines.size(), expected.size()) << lastText().toStdString();
    EXPECT_EQ(lines.mid(0, int(expected.size())), expected) << lastText().toStdString();
    // L3's single action lies on 1 April, and a land without an action in the period gets no
    // header either.
    EXPECT_FALSE(lastText().contains(QStringLiteral("No actions")));
    EXPECT_FALSE(lastText().contains(QStringLiteral("beyond To")));
    // The print must leave no rows behind in the work file.
    EXPECT_EQ(ACCESS_MrW50().file().records(), 0);
}

// Where the word `word` stands on the last preview's first page, from its top (points); -1 when
// it is not there.
double topOf(const QString &pdf, const QString &word)
{
    QProcess p;
    // Reads page 1 alone. With -bbox pdftotext writes each word as an element with its
    // coordinates, and the last argument sends that to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                          QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    // Also false when the program could not be started, so a machine without pdftotext gives -1
    // and the caller's order check fails.
    if (!p.waitForFinished(rt::test::HangMs))
        return -1;
    // Group 1 is the word's upper edge, group 2 its text. An element holds one word, so a remark
    // to be searched for must be a single word, without characters that markup escapes.
    static const QRegularExpression box(QStringLiteral("<word xMin=\"[^\"]*\" yMin=\"([^\"]*)\"[^>]*>([^<]*)</word>"));
    for (const QRegularExpressionMatch &m : box.globalMatch(QString::fromUtf8(p.readAllStandardOutput())))
        if (m.captured(2) == word)
            return m.captured(1).toDouble();
    return -1;
}

// An action whose land is not on file is not the previous land's: it starts a land of its own
// (number 0) with a header of blank details, so it stands as far below the previous land's last
// action as the next land's first action stands below it: a land footer and a header between each.
TEST_F(LandActionTest, AnActionOnALandNotOnFileStartsALandOfItsOwn)
{
    const qint32 day = rt::dayNumber(2026, 3, 1);
    data().land("L1", 0, 5, "Top block");
    data().land("L3", 0, 2, "Third block");
    data().actionDetail("PR", "01", "Prune");
    data().landAction("L1", "PR", "01", day, "first");
    // The second action on L1 gives the distance between two rows of one land, the measure for the
    // gaps checked below.
    data().landAction("L1", "PR", "01", day + 1, "second");
    data().landAction("L2", "PR", "01", day, "unknown");
    data().landAction("L3", "PR", "01", day, "third");
    print("L1", "L3", day, day + 1);
    ASSERT_EQ(m_previews.size(), 1u);
    const QString pdf = m_previews.back().pdf;
    const double first = topOf(pdf, QStringLiteral("first"));
    const double second = topOf(pdf, QStringLiteral("second"));
    const double unknown = topOf(pdf, QStringLiteral("unknown"));
    const double third = topOf(pdf, QStringLiteral("third"));
    // A word that was not found has -1, so this stops the test before distances are worked out
    // from it.
    ASSERT_TRUE(first > 0 && second > first && unknown > second && third > unknown) << lastText().toStdString();
    // With rows 12 points apart, for example, the row on L2 must stand more than 18 below the one
    // before; as a plain next row of L1 it would stand 12 below.
    EXPECT_GT(unknown - second, 1.5 * (second - first)) << lastText().toStdString();
    // Half a point of tolerance absorbs rounding in the coordinates.
    EXPECT_NEAR(unknown - second, third - unknown, 0.5) << lastText().toStdString();
}

// The lands are close neighbours: as a pattern, A% would bring in all five, and A_B would bring in
// A'B. No land records are needed, since an action on a land not on file prints too.
TEST_F(LandActionTest, QuotesAndPercentSignsInCodesMatchOnlyThemselves)
{
    const qint32 day = rt::dayNumber(2026, 3, 1);
    data().actionDetail("PR", "01", "Prune");
    for (const char *land : {"A'B", "A'", "A%", "AB", "A_B"})
        data().landAction(land, "PR", "01", day, (std::string("on ") + land).c_str());
    for (const char *code : {"A'B", "A%", "A_B"}) {
        SCOPED_TRACE(code);
        print(code, code, day, day);
        ASSERT_FALSE(m_previews.empty());
        const QStringList lines = linesFrom(QStringLiteral("Remarks"));
        // On a string list contains compares whole lines, so the row of A' is not found inside
        // that of A'B. Each print is checked for the one row it needs and the four it must not
        // have.
        for (const char *land : {"A'B", "A'", "A%", "AB", "A_B"})
            EXPECT_EQ(lines.contains(QStringLiteral("2026/03/01 Prune on ") + QString::fromLatin1(land)),
                      std::string(land) == code)
                << land << "\n" << lastText().toStdString();
    }
}

TEST_F(LandActionTest, PrintsInAfrikaans)
{
    // Set before the window opens, so that window and report both run in Afrikaans. The remark is
    // data and prints as entered.
    setLanguage(2);
    const qint32 day = rt::dayNumber(2026, 3, 1);
    data().land("L1", 0, 5, "Bo blok");
    data().landAction("L1", "PR", "01", day, "snoei");
    print("L1", "L1", day, day);
    ASSERT_EQ(m_previews.size(), 1u);
    const QString text = lastText();
    EXPECT_TRUE(text.contains(QStringLiteral("Land Aksie Ontleding Verslag"))) << text.toStdString();
    EXPECT_FALSE(lineWith(QStringLiteral("Vanaf Land L1 tot L1 Vir periode")).isEmpty()) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Opmerkings"))) << text.toStdString();
}

TEST_F(LandActionTest, NothingInTheRangePrintsNoRows)
{
    const qint32 day = rt::dayNumber(2026, 3, 1);
    data().landAction("L1", "PR", "01", day, "snoei");
    // L1 does not exceed To but lies below From, so it fails one bound. If reversed bounds were
    // swapped, its action would print.
    print("L2", "L1", day, day);   // From after To
    EXPECT_FALSE(lastText().contains(QStringLiteral("snoei")));
    EXPECT_EQ(ACCESS_MrW50().file().records(), 0);
}

} // namespace
