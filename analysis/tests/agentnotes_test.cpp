// The note-listing windows: outstanding and completed payments chosen by the note's outstanding
// amount and printed in agent-code order; short sales per line in agent-number order with their
// fraction pictures; crates out and in per note; and the ranges that select nothing.
#include <gtest/gtest.h>

#include "analysis/agentnotes.h"
#include "analysis/zrv03library.h"
#include "reportfixture.h"
#include "runtime/core/daynumber.h"

namespace {

using antest::Line;
using rt::test::buttonIn;
using rt::test::pumpUntil;
using W = zrv03::PrnAgentNotesWindow;

// Serves all the note-listing procedures, which share one window class. print() does a complete
// run, from opening the window to the end of its procedure, so a test can call it repeatedly and
// compare the collected previews.
class AgentNotesTest : public antest::ReportTest
{
protected:
    void SetUp() override
    {
        antest::ReportTest::SetUp();
        rt::Window::addGlobalAfterOpenHook([this](rt::Window &w) {
            // The prefix is what the cast relies on: the tests here start only procedures whose
            // "Prn" windows are of this class.
            if (w.procedureName().startsWith(QLatin1String("Prn")))
                m_window = static_cast<W *>(&w);
        });
    }

    // Opens the window of `procedure`, sets the ranges and prints.
    void print(void (*procedure)(), qint32 start, qint32 end, const char *from = nullptr, const char *to = nullptr)
    {
        m_window = nullptr;
        // Can be local although start() gets a reference to it, because print() waits for the
        // procedure to end before it returns.
        bool ended = false;
        start_(procedure, ended);
        ASSERT_TRUE(pumpUntil([&] { return m_window && m_window->isOpen(); }));
        m_window->setValue(W::Start, qint64(start));
        m_window->setValue(W::End, qint64(end));
        // A null pointer leaves the window's own default in place, while an empty string really
        // blanks the field. The range tests depend on that difference.
        if (from)
            m_window->setValue(W::From, QString::fromLatin1(from));
        if (to)
            m_window->setValue(W::To, QString::fromLatin1(to));
        buttonIn(m_window->widget(), QStringLiteral("Print"))->click();
        ASSERT_TRUE(finish(ended));
    }
    // Inside print() the parameter named start hides the fixture's start(), so the call goes
    // through this forwarder.
    void start_(void (*procedure)(), bool &ended) { start(procedure, ended); }

    W *m_window = nullptr;
    // Read once for the test, so that the notes and the printed range agree even if midnight
    // passes in between.
    const qint32 m_day = rt::today();
};

TEST_F(AgentNotesTest, OutstandingAndCompletedPaymentsSplitByTheOutstandingAmount)
{
    // Agent numbers run against their codes: ZZ is added first.
    const quint32 zz = data().agent("ZZ", "Zulu Agents");
    const quint32 aa = data().agent("AA", "Alpha Agents");
    data().note(aa, "N1", m_day - 2, 500, "100.00");
    data().note(aa, "N2", m_day - 1, 0, "0.00");
    // An overpaid note counts as outstanding too: what matters is that the amount isn't zero, not
    // its sign.
    data().note(aa, "N3", m_day, 300, "-20.00");
    // Ten days before the range starts, so its 900.00 would show up in the totals if the date were
    // ignored.
    data().note(aa, "OLD", m_day - 40, 900, "900.00");
    data().note(zz, "Z1", m_day, 50, "50.00");

    print(PRNAGENTOUTSTANDING, m_day - 30, m_day);
    ASSERT_EQ(m_previews.size(), 1u);
    EXPECT_EQ(m_previews.back().options.REPORTNAME, QStringLiteral("PrintAgentOutstanding"));
    const QString text = lastText();
    // ZZ was added first but prints last, which shows that the order comes from the codes.
    EXPECT_LT(text.indexOf(QStringLiteral("Alpha Agents")), text.indexOf(QStringLiteral("Zulu Agents")));
    EXPECT_TRUE(lineWith(QStringLiteral("N1 ")).endsWith(QStringLiteral("500.00 100.00"))) << text.toStdString();
    EXPECT_TRUE(lineWith(QStringLiteral("N3 ")).endsWith(QStringLiteral("300.00 -20.00")));
    EXPECT_TRUE(lineWith(QStringLiteral("N2 ")).isEmpty());
    EXPECT_TRUE(lineWith(QStringLiteral("OLD ")).isEmpty());
    EXPECT_TRUE(text.indexOf(QStringLiteral("80.00")) > 0);   // the first agent's total: 100.00 - 20.00
    // Totals of the three listed notes: 500 + 300 + 50 = 850 and 100 - 20 + 50 = 130.
    EXPECT_TRUE(lineWith(QStringLiteral("Report Totals .:")).endsWith(QStringLiteral("850.00 130.00")));

    print(PRNAGENTCOMPLETED, m_day - 30, m_day);
    ASSERT_EQ(m_previews.size(), 2u);
    EXPECT_EQ(m_previews.back().options.REPORTNAME, QStringLiteral("PrintAgentCompleted"));
    EXPECT_FALSE(lineWith(QStringLiteral("Agent Delivery Notes Completd Report")).isEmpty());
    // The leading space makes 0.00 a whole column; without it an amount such as 500.00 would match
    // as well.
    EXPECT_TRUE(lineWith(QStringLiteral("N2 ")).endsWith(QStringLiteral(" 0.00"))) << lastText().toStdString();
    EXPECT_TRUE(lineWith(QStringLiteral("N1 ")).isEmpty());
    // The agent's one note is outstanding, so not even a heading appears for it.
    EXPECT_TRUE(lineWith(QStringLiteral("Zulu Agents")).isEmpty());
    EXPECT_EQ(ACCESS_MrW50().file().records(), 0);
}

TEST_F(AgentNotesTest, ShortSalesListLinesNotYetAccountedFor)
{
    const quint32 first = data().agent("BB", "Bravo Agents");
    const quint32 second = data().agent("AA", "Alpha Agents");
    const quint32 crop = data().crop("APP", "Apples");
    const quint32 n = data().note(first, "N1", m_day);
    // A line is listed when loaded less sold and destroyed is above zero. Here 10 - 6 - 4 = 0 is
    // left out; the next lines give 0.5 and 7, which are listed, and 5 - 6 = -1, which is not.
    data().line(n, {.crop = crop, .loaded = 10, .sold = 6, .destroyed = 4, .income = 60});
    data().line(n, {.crop = crop, .loaded = 10, .sold = 6, .destroyed = 3.5, .income = 60, .aveIncome = 10});
    data().line(n, {.crop = crop, .loaded = 7});
    data().line(n, {.crop = crop, .loaded = 5, .sold = 6});
    data().line(data().note(second, "N2", m_day), {.crop = crop, .loaded = 2, .sold = 1, .income = 9});

    print(PRNAGENTDELIVERIESSHORT, m_day, m_day);
    ASSERT_EQ(m_previews.size(), 1u);
    EXPECT_EQ(m_previews.back().options.REPORTNAME, QStringLiteral("PrintAgentDeliveriesShort"));
    const QString text = lastText();
    // Agent numbers, not codes, order the agents.
    EXPECT_LT(text.indexOf(QStringLiteral("Bravo Agents")), text.indexOf(QStringLiteral("Alpha Agents")));
    // N1 has two listed lines, so its rows are collected in printed order instead of being looked
    // up one at a time.
    QStringList rows;
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (line.simplified().startsWith(QLatin1String("N1 ")))
            rows << line.simplified();
    ASSERT_EQ(rows.size(), 2) << text.toStdString();
    EXPECT_TRUE(rows[0].endsWith(QStringLiteral("APP 10 6 3.500 0.500 60.00 10.00"))) << rows[0].toStdString();
    // Zero columns print blank, so only the 7 loaded and the 7 short remain after the crop code.
    EXPECT_TRUE(rows[1].endsWith(QStringLiteral("APP 7 7"))) << rows[1].toStdString();
    // The listed lines alone are added: loaded 10 + 7 + 2, sold 6 + 1, destroyed 3.5, short 0.5 +
    // 7 + 1, income 60 + 9.
    EXPECT_TRUE(lineWith(QStringLiteral("Report Totals .:")).endsWith(QStringLiteral("19 7 3.500 8.500 69.00")));
}

TEST_F(AgentNotesTest, CratesOutAndInPerNoteWithPlainSums)
{
    const quint32 agent = data().agent("AA", "Alpha Agents");
    const quint32 idle = data().agent("BB", "Bravo Agents");
    // The last two arguments are crates out and crates in. FIRST and LAST lie on the two end days
    // of the printed range, so both ends must be included.
    data().note(agent, "FIRST", m_day - 5, 0, "0", 0, 5);
    data().note(agent, "NONE", m_day - 4, 0, "0", 0, 0);
    data().note(agent, "LAST", m_day, 0, "0", 12, 3);
    // One day past the range, with counts large enough to spoil the totals if it were let in.
    data().note(agent, "LATER", m_day + 1, 0, "0", 100, 100);
    data().note(idle, "IDLE", m_day, 0, "0", 0, 0);
    // Crates out below zero (a correction) keep their sign.
    const quint32 corrected = data().agent("CC", "Charlie Agents");
    data().note(corrected, "BACK", m_day, 0, "0", -2, 1);

    print(PRNCRATEANALYSIS, m_day - 5, m_day);
    ASSERT_EQ(m_previews.size(), 1u);
    EXPECT_EQ(m_previews.back().options.REPORTNAME, QStringLiteral("PrintAgentCrateAnalysis"));
    EXPECT_TRUE(lineWith(QStringLiteral("FIRST ")).endsWith(QStringLiteral(" 0 5"))) << lastText().toStdString();
    EXPECT_TRUE(lineWith(QStringLiteral("LAST ")).endsWith(QStringLiteral(" 12 3")));
    EXPECT_TRUE(lineWith(QStringLiteral("NONE")).isEmpty());
    EXPECT_TRUE(lineWith(QStringLiteral("LATER")).isEmpty());
    EXPECT_TRUE(lineWith(QStringLiteral("Bravo Agents")).isEmpty());
    EXPECT_TRUE(lineWith(QStringLiteral("Agent .:")).endsWith(QStringLiteral(" 12 8")));
    EXPECT_TRUE(lineWith(QStringLiteral("BACK ")).endsWith(QStringLiteral(" -2 1")));
    // The correction lowers the total: 12 - 2 = 10 crates out, and 8 + 1 = 9 in.
    EXPECT_TRUE(lineWith(QStringLiteral("Report .:")).endsWith(QStringLiteral(" 10 9")));
}

TEST_F(AgentNotesTest, RangesThatSelectNothingPrintNothing)
{
    const quint32 a = data().agent("AA", "Alpha Agents");
    data().agent("MM", "Middle Agents");
    data().note(a, "N1", m_day, 10, "10.00");
    // Each case breaks one condition of a range that would otherwise select N1.
    const struct
    {
        const char *from;
        const char *to;
        qint32 start;
        qint32 end;
    } cases[] = {
        {"MM", "AA", m_day, m_day},   // From above To
        {"AA", "", m_day, m_day},     // a blank To
        {"AA", "MM", m_day + 1, m_day},   // the start after the end
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.from) + "-" + c.to);
        print(PRNAGENTOUTSTANDING, c.start, c.end, c.from, c.to);
    }
    EXPECT_TRUE(m_previews.empty());
    EXPECT_TRUE(m_messages.isEmpty());
    // A blank From starts at the first agent.
    print(PRNAGENTOUTSTANDING, m_day, m_day, "", "MM");
    // The same note does print here, so the empty results above came from the ranges and not from
    // the data.
    EXPECT_EQ(m_previews.size(), 1u);
}

} // namespace
