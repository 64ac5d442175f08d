// The price graphs: the first 20 marked agents in number order; the filters (a blank market
// filters nothing, a package is found within the chosen crop, the markets' mean price over the
// chosen crop); marks written alone, by any user (graphs have no rights of their own); the graph
// window's titles,
// axis and series names in Afrikaans, its Line/Bar/Pareto switch, and its PNG and bitmap files.
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QDate>
#include <QFile>
#include <QImage>
#include <QLineSeries>
#include <QMenu>
#include <QValueAxis>

#include <png.h>

#include <QHeaderView>
#include <QTreeWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "analysis/graphfill.h"
#include "analysis/graphswindow.h"
#include "analysis/markwindow.h"
#include "analysis/pricegraphwindow.h"
#include "analysis/zrv03library.h"
#include "base/dictionary/sharedprocedures.h"
#include "base/services/workfilewriter.h"
#include "runtime/core/daynumber.h"
#include "reportfixture.h"
#include "runtime/records/recordfile.h"
#include "runtime/testsupport/loggedinuser.h"

namespace {

using antest::copied;
using antest::put;
using rt::test::pumpUntil;
using zrv03::PriceGraphWindow;

// Day numbers count from 28 December 1800, so that date gives 0 and 1 January 1801 gives 4. Test
// dates go through here so that they can be stored in records and compared as plain integers.
qint32 dayOf(int y, int m, int d)
{
    return qint32(QDate(1800, 12, 28).daysTo(QDate(y, m, d)));
}

class GraphsTest : public antest::ReportTest
{
protected:
    // The base fixture is set up first and torn down last, so the two extra files are open only
    // while its own set-up stands. A failed open stops the set-up, GoogleTest then skips the test
    // body but still calls TearDown.
    void SetUp() override
    {
        antest::ReportTest::SetUp();
        for (rt::FileManager *f : extra())
            ASSERT_TRUE(f->open());
    }
    void TearDown() override
    {
        for (rt::FileManager *f : extra())
            f->close();
        antest::ReportTest::TearDown();
    }
    static std::vector<rt::FileManager *> extra() { return {&ACCESS_MrSAdv(), &ACCESS_MrAvePr()}; }

    // Adds an agent and marks it at once. A failed assertion in setMark returns from setMark
    // alone, so the number still comes back and the test goes on with a recorded failure.
    quint32 markedAgent(const char *code, const char *name = "Agent")
    {
        const quint32 a = data().agent(code, name);
        setMark(a, 1);
        return a;
    }
    // Works through the shared AGENT() buffer: the key goes in, fetch fills the rest of the
    // record, and only then is the mark changed, so the update writes the other fields back as
    // they were read. The buffer is left on this agent.
    void setMark(quint32 agent, quint8 mark)
    {
        AGENT().AgentNumber = agent;
        ASSERT_TRUE(ACCESS_MrAgent().fetch(AGENT_AGENTNUMBERKEY));
        AGENT().Mark = mark;
        ASSERT_TRUE(ACCESS_MrAgent().update());
    }
    // Reads the mark afresh from the file, not from what the buffer last held. The fetched record
    // stays in AGENT(), so a test may check the agent's other fields straight after this call.
    quint8 markOf(quint32 agent)
    {
        AGENT().AgentNumber = agent;
        EXPECT_TRUE(ACCESS_MrAgent().fetch(AGENT_AGENTNUMBERKEY));
        return AGENT().Mark;
    }
    // A sale carries no agent or market of its own here; it names a delivery note, and the tests
    // reach both through that note. The note must therefore be added under the same text.
    void sale(const char *note, qint32 date, quint32 crop, quint32 pack, double sold, double income)
    {
        ACCESS_MrSAdv().primeRecord();
        put(SADV().DNNumber, note);
        SADV().SalesDate = date;
        SADV().CropNumber = crop;
        SADV().PackNumber = pack;
        SADV().QtySold = sold;
        SADV().SalesIncome = income;
        ASSERT_TRUE(ACCESS_MrSAdv().insert());
    }
    // Links the package to its crop by the crop's code, so two crops may each have a package with
    // the same code. The returned number is read from the buffer after the insert and tells such
    // packages apart.
    quint32 packOfCrop(const char *code, const char *crop, const char *description)
    {
        ACCESS_MrPack().primeRecord();
        put(PACK().PackCode, code);
        put(PACK().CropCode, crop);
        put(PACK().Description, description);
        EXPECT_TRUE(ACCESS_MrPack().insert());
        return PACK().PackNumber;
    }
    // The price comes as text and is converted through a decimal to the packed field, so no binary
    // rounding enters the stored amount.
    void publishedPrice(qint32 market, qint32 date, quint32 crop, const char *price)
    {
        ACCESS_MrAvePr().primeRecord();
        AVEPR().MarketNumber = market;
        AVEPR().SalesDate = date;
        AVEPR().CropNumber = crop;
        ASSERT_TRUE(rt::Decimal::fromString(QString::fromLatin1(price))->toPackedBcd(AVEPR().AvePrice, 7, 2));
        ASSERT_TRUE(ACCESS_MrAvePr().insert());
    }

    // Opens the graph on a procedure thread, which first writes the rows to its own work file.
    PriceGraphWindow *openGraph(bool markets, const std::vector<MrW50Record> &rows, const QString &title = QString())
    {
        // The rows, title and kind of graph are handed over in members, which must be filled
        // before the thread starts. Clearing m_graph keeps the wait below from being met by a
        // window of an earlier call.
        m_rows = rows;
        m_graph = nullptr;
        rt::Window::addGlobalAfterOpenHook([this](rt::Window &w) {
            if (auto *g = dynamic_cast<PriceGraphWindow *>(&w))
                m_graph = g;
        });
        m_markets = markets;
        m_title = title;
        // The lambda captures nothing, so it reaches the fixture through s_self.
        start([] { s_self->runGraph(); }, m_ended);
        // Waits for the chart as well as the open window, because the tests read its series at
        // once. If the wait fails the result may be null, hence the check at each caller.
        EXPECT_TRUE(pumpUntil([&] { return m_graph && m_graph->isOpen() && m_graph->chart(); }));
        return m_graph;
    }
    // Runs on the procedure thread. The rows must be flushed before the graph procedure is called,
    // since it takes no rows as arguments and finds them in the work file.
    void runGraph()
    {
        EXPECT_TRUE(ACCESS_MrW50().open());
        zrv01::WorkFileWriter writer;
        for (const MrW50Record &row : m_rows)
            writer.add(row);
        EXPECT_TRUE(writer.flush());
        if (m_markets)
            MARKETSGRAPH(0, 0, m_title, QString(), QString(), QString());
        else
            AGENTGRAPH(0, 0, m_title, QString(), QString(), QString(), QString());
        // Counted after the graph procedure returns and before the file is closed, so it shows
        // what the graph left behind.
        m_leftRows = ACCESS_MrW50().file().records();
        ACCESS_MrW50().close();
    }
    // Ends the graph by its own Close button and waits for the thread to finish. m_leftRows has
    // its final value only after this returns.
    void closeGraph()
    {
        m_graph->post(rt::Event::Accepted, PriceGraphWindow::CloseButton);
        ASSERT_TRUE(finish(m_ended));
    }

    PriceGraphWindow *m_graph = nullptr;
    bool m_markets = false;
    QString m_title;
    std::vector<MrW50Record> m_rows;
    // Starts at -1, which no row count can be, so a check for 0 fails if the thread never got as
    // far as counting.
    qint64 m_leftRows = -1;   // the graph thread's work-file rows after the graph closed
    // Handed to start and finish. A test that runs a second procedure must set it back to false
    // first.
    bool m_ended = false;
    // GoogleTest builds a new fixture for each test, and the constructor sets this, so it points
    // at the running test.
    static GraphsTest *s_self;

public:
    GraphsTest() { s_self = this; }
};

GraphsTest *GraphsTest::s_self = nullptr;

// Copies a cleared work-file buffer, so fields not set here hold cleared values and not those of
// an earlier record. AgentNumber takes the row's place in the graph, not the number of an agent in
// the agent file.
MrW50Record agentRow(quint32 row, const char *code, double average)
{
    ACCESS_MrW50().file().clearBuffer();
    MrW50Record r = W50();
    r.AgentNumber = row;
    put(r.AgentCode, code);
    r.AveIncome = average;
    return r;
}

TEST_F(GraphsTest, TwentyMarkedAgentsWithACodeAreComparedInNumberOrder)
{
    std::vector<quint32> agents;
    // Twenty-five marked agents with codes are five more than fit. The blank-coded and the
    // unmarked agent are added among the first ones, so counting either would shift the codes that
    // follow.
    for (int i = 1; i <= 25; ++i) {
        if (i == 3) {
            const quint32 blank = data().agent("", "No code");   // never compared, takes no place
            setMark(blank, 1);
        }
        if (i == 5)
            data().agent("UNM", "Not marked");
        agents.push_back(markedAgent(QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1().constData()));
    }
    // No filter is set and no sale exists, yet twenty rows are expected: an agent without sales
    // still gets its row.
    const zrv03::GraphRows g = zrv03::agentGraphRows({});
    ASSERT_EQ(g.rows.size(), 20u);
    for (size_t i = 0; i < g.rows.size(); ++i) {
        SCOPED_TRACE(i);
        // Row numbers run from 1 without gaps whatever was passed over. A05 is the seventh agent
        // added, after the blank and the unmarked one, but stands in row 5; the last row is A20.
        EXPECT_EQ(copied(g.rows[i].AgentNumber), quint32(i + 1));
        EXPECT_EQ(rt::clipString(rt::fromStringField(g.rows[i].AgentCode, 4)),
                  QStringLiteral("A%1").arg(i + 1, 2, 10, QLatin1Char('0')));
    }
}

TEST_F(GraphsTest, FiltersBlankMarketPackWithinTheCropAndTheMeanOverTheChosenCrop)
{
    const quint32 agent = markedAgent("A1");
    const quint32 apples = data().crop("APP", "Apples");
    const quint32 pears = data().crop("PER", "Pears");
    // Both packages have the code BOX, so the code alone can't tell them apart and the chosen crop
    // must decide.
    const quint32 applePack = packOfCrop("BOX", "APP", "Apple box");
    const quint32 pearPack = packOfCrop("BOX", "PER", "Pear box");
    const qint32 m1 = data().market("M1", "Market One");
    const qint32 m2 = data().market("M2", "Market Two");
    const qint32 day = dayOf(2026, 11, 10);
    data().note(agent, "N1", day, 0, "0", 0, 0, m1);
    data().note(agent, "N2", day, 0, "0", 0, 0, m2);
    // This note has market 0, so it belongs to neither market.
    data().note(agent, "N3", day, 0, "0", 0, 0, 0);
    sale("N1", day, apples, applePack, 10, 100);
    sale("N2", day, apples, applePack, 10, 300);
    sale("N3", day, pears, pearPack, 5, 10);
    // Note N1 is dated within the period but this sale is a day later, so the sale's own date
    // decides. Counted in, it would turn the M1 average from 100 / 10 = 10 into 199 / 109, about
    // 1.83.
    sale("N1", day + 1, apples, applePack, 99, 99);   // after the period

    // Each average is total income over total quantity, not a mean of prices. With no filter that
    // is (100 + 300 + 10) / (10 + 10 + 5) = 16.4, where the mean of the prices 10, 30 and 2 would
    // be 14. Apples give 400 / 20 = 20 and pears 10 / 5 = 2.
    const struct
    {
        const char *market, *crop, *package;
        double average;
        const char *titles;   // market/crop/package found
    } cases[] = {
        {"", "", "", 410.0 / 25, "//"},                       // a blank market filters nothing
        {"M1", "", "", 10, "Market One//"},
        {"", "APP", "", 20, "/Apples/"},
        {"", "PER", "BOX", 2, "/Pears/Pear box"},              // the pear box, not the first box
        {"", "APP", "BOX", 20, "/Apples/Apple box"},
        {"ZZ", "", "", 2, "//"},                               // an unknown market: notes without a market
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.market) + "/" + c.crop + "/" + c.package);
        const zrv03::GraphRows g = zrv03::agentGraphRows(
            {.from = day, .to = day, .market = c.market, .crop = c.crop, .package = c.package});
        // One marked agent gives one row; the assertion also guards the access to the first row
        // below.
        ASSERT_EQ(g.rows.size(), 1u);
        EXPECT_DOUBLE_EQ(copied(g.rows[0].AveIncome), c.average);
        // Joining the three titles with slashes shows which ones are empty: an unknown market
        // yields no title, just as a blank one does.
        EXPECT_EQ(g.titles.market + QLatin1Char('/') + g.titles.crop + QLatin1Char('/') + g.titles.package,
                  QString::fromLatin1(c.titles));
    }

    // Markets: each market's own average beside the mean it published for the chosen crop.
    ACCESS_MrMark().file().clearBuffer();
    // The markets graph compares marked markets, so both are marked here by the same fetch, change
    // and update as for agents.
    for (qint32 m : {m1, m2}) {
        MARK().MarketNumber = m;
        ASSERT_TRUE(ACCESS_MrMark().fetch(MARK_MARKETNUMBERKEY));
        MARK().Mark = 1;
        ASSERT_TRUE(ACCESS_MrMark().update());
    }
    // For apples the mean is (8 + 12) / 2 = 10. The pear price joins in only when no crop is
    // chosen, giving (8 + 12 + 40) / 3 = 20. The price of the day before lies outside the period;
    // with it the apple mean would be 40.
    publishedPrice(m1, day, apples, "8.00");
    publishedPrice(m1, day, apples, "12.00");
    publishedPrice(m1, day, pears, "40.00");
    publishedPrice(m1, day - 1, apples, "100.00");
    const zrv03::GraphRows apple = zrv03::marketsGraphRows({.from = day, .to = day, .crop = "APP"});
    ASSERT_EQ(apple.rows.size(), 2u);
    EXPECT_EQ(copied(apple.rows[0].AveIncome), 10.0);
    EXPECT_EQ(copied(apple.rows[0].AveYield), 10.0);
    EXPECT_EQ(copied(apple.rows[1].AveIncome), 30.0);
    EXPECT_EQ(copied(apple.rows[1].AveYield), 0.0);   // no published price
    const zrv03::GraphRows every = zrv03::marketsGraphRows({.from = day, .to = day});
    EXPECT_EQ(copied(every.rows[0].AveYield), 20.0);   // no crop chosen: every crop's prices
}

TEST_F(GraphsTest, MarksAreWrittenAloneAndNeedNoRightOfTheirOwn)
{
    const quint32 agent = data().agent("A1", "Agent One");
    // Another user renames the agent after this user's list was read: the mark keeps the name.
    AGENT().AgentNumber = agent;
    ASSERT_TRUE(ACCESS_MrAgent().fetch(AGENT_AGENTNUMBERKEY));
    // Keeps the record as a list would have read it, with the old name.
    const MrAgentRecord listed = AGENT();
    put(AGENT().Name, "Renamed");
    ASSERT_TRUE(ACCESS_MrAgent().update());
    // Puts the outdated record back in the buffer. If the toggle wrote this buffer out as it
    // stands, the old name would return to the file.
    AGENT() = listed;
    ASSERT_TRUE(zrv03::toggleMark(zrv03::MarkList::Agents, agent));
    EXPECT_EQ(markOf(agent), 1);
    // Reads the name from the buffer that markOf has just refilled, so this check must follow that
    // call.
    EXPECT_EQ(rt::clipString(rt::fromStringField(AGENT().Name, 25)), QStringLiteral("Renamed"));
    ASSERT_TRUE(zrv03::setAllMarks(zrv03::MarkList::Agents, false));
    EXPECT_EQ(markOf(agent), 0);

    // A user with rights to nothing but one master file still marks: like every report, the graphs
    // are guarded by the frame's menu alone. Select All then Select One leaves that row unmarked.
    rt::test::LoggedInUser user({{QStringLiteral("Agents"), QStringLiteral("1")}});
    zrv03::MarkWindow *w = nullptr;
    // The hook sees each window that opens, so the procedure name is tested first; the static cast
    // relies on that match.
    rt::Window::addGlobalAfterOpenHook([&w](rt::Window &window) {
        if (window.procedureName() == QLatin1String("MarkAgents"))
            w = static_cast<zrv03::MarkWindow *>(&window);
    });
    start([] { MARKAGENTS(); }, m_ended);
    ASSERT_TRUE(pumpUntil([&] { return w && w->isOpen() && w->isEnabled(zrv03::MarkWindow::SelectOne); }))
        << m_messages.join('\n').toStdString();
    for (int button : {zrv03::MarkWindow::SelectAll, zrv03::MarkWindow::ClearAll})
        EXPECT_TRUE(w->isEnabled(button)) << button;
    // Each click is posted and handled later, so the test waits for the mark in the row's first
    // value before posting the next. Select One flips the current mark: 0 becomes 1 by Select All,
    // then 0 again.
    w->post(rt::Event::Accepted, zrv03::MarkWindow::SelectAll);
    ASSERT_TRUE(pumpUntil([&] { return w->row(zrv03::MarkWindow::List, 1).value(0).toInt() == 1; }));
    w->post(rt::Event::Accepted, zrv03::MarkWindow::SelectOne);
    ASSERT_TRUE(pumpUntil([&] { return w->row(zrv03::MarkWindow::List, 1).value(0).toInt() == 0; }));
    EXPECT_EQ(markOf(agent), 0);
    w->post(rt::Event::Accepted, zrv03::MarkWindow::OkButton);
    ASSERT_TRUE(finish(m_ended));

    // The same user opens the Graphs window itself.
    zrv03::GraphsWindow *graphs = nullptr;
    rt::Window::addGlobalAfterOpenHook([&graphs](rt::Window &window) {
        if (window.procedureName() == QLatin1String("Graphs"))
            graphs = static_cast<zrv03::GraphsWindow *>(&window);
    });
    // The first procedure left this true, and the wait below takes true to mean that the new one
    // has ended early.
    m_ended = false;
    start([] { GRAPHS(); }, m_ended);
    // Also stops waiting if the procedure ends without a window, as it would on refusing the user;
    // the next assertion then prints the messages instead of running into the time limit.
    ASSERT_TRUE(pumpUntil([&] { return m_ended || (graphs && graphs->isOpen()); }));
    ASSERT_FALSE(m_ended) << m_messages.join('\n').toStdString();
    graphs->post(rt::Event::Accepted, zrv03::GraphsWindow::CancelButton);
    ASSERT_TRUE(finish(m_ended));
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
}

TEST_F(GraphsTest, AClickOnAColumnHeadingSortsTheMarkList)
{
    // The three agents are chosen so that file order (C1, A1, B1), code order (A1, B1, C1) and
    // name order (C1, B1, A1) all differ. No expected order can be met by a click that did
    // nothing.
    data().agent("C1", "Alpha");
    data().agent("A1", "Charlie");
    data().agent("B1", "Bravo");
    rt::test::LoggedInUser user;
    zrv03::MarkWindow *w = nullptr;
    rt::Window::addGlobalAfterOpenHook([&w](rt::Window &window) {
        if (window.procedureName() == QLatin1String("MarkAgents"))
            w = static_cast<zrv03::MarkWindow *>(&window);
    });
    start([] { MARKAGENTS(); }, m_ended);
    ASSERT_TRUE(pumpUntil([&] { return w && w->isOpen() && w->rowCount(zrv03::MarkWindow::List) == 3; }));
    auto *tree = qobject_cast<QTreeWidget *>(w->controlWidget(zrv03::MarkWindow::List));
    ASSERT_TRUE(tree);
    // List rows count from 1. The code is value 2 of a row although its heading is section 1, so
    // the two indexes must not be mixed up.
    const auto codes = [&] {
        QStringList out;
        for (int r = 1; r <= w->rowCount(zrv03::MarkWindow::List); ++r)
            out << w->row(zrv03::MarkWindow::List, r).value(2).toString();
        return out;
    };
    EXPECT_EQ(codes(), (QStringList{"C1", "A1", "B1"}));   // the file's record order
    // Sends a real mouse click to the middle of the heading. The position is taken in viewport
    // coordinates, so it also holds if the header is scrolled.
    const auto clickHeading = [&](int section) {
        QHeaderView *header = tree->header();
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    };
    clickHeading(1);   // Code
    ASSERT_TRUE(pumpUntil([&] { return codes() == QStringList{"A1", "B1", "C1"}; }));
    clickHeading(2);   // Name: Alpha, Bravo, Charlie
    ASSERT_TRUE(pumpUntil([&] { return codes() == QStringList{"C1", "B1", "A1"}; }));
    w->post(rt::Event::Accepted, zrv03::MarkWindow::OkButton);
    ASSERT_TRUE(finish(m_ended));
}

// A filter left blank leaves no "/" of its own: no title starts with one or holds two together.
TEST(GraphTitles, JoinTheFiltersThatAreSetAndThePeriod)
{
    const qint32 from = dayOf(2026, 11, 1);
    const qint32 to = dayOf(2026, 11, 30);
    const QString period = rt::Picture::parse(u"@d6")->format(qint64(from)) + QStringLiteral(" - ")
                           + rt::Picture::parse(u"@d6")->format(qint64(to));
    // Two blanks part the filters from the period. They belong to the filters: with none set, the
    // title is the bare period.
    const QString dates = QStringLiteral("  ") + period;
    const QString none;
    EXPECT_EQ(agentGraphTitle(from, to, QStringLiteral("Cape Town"), QStringLiteral("Apples"), none, none, none),
              QStringLiteral("Cape Town/Apples") + dates);
    EXPECT_EQ(agentGraphTitle(from, to, QStringLiteral("Cape Town"), none, none, none, none),
              QStringLiteral("Cape Town") + dates);
    EXPECT_EQ(agentGraphTitle(from, to, none, none, none, none, none), period);
    // The trailing blanks of a filter are dropped, and the blank filter between the two set ones
    // leaves a single slash.
    EXPECT_EQ(agentGraphTitle(from, to, none, none, QStringLiteral("Golden  "), none, QStringLiteral("Box 12")),
              QStringLiteral("Golden/Box 12") + dates);
    EXPECT_EQ(marketsGraphTitle(from, to, QStringLiteral("Apples"), QStringLiteral("Golden"), none,
                                QStringLiteral("Box 12")),
              QStringLiteral("Apples/Golden/Box 12") + dates);
    EXPECT_EQ(marketsGraphTitle(from, to, none, QStringLiteral("Golden"), QStringLiteral("Class 1"), none),
              QStringLiteral("Golden/Class 1") + dates);
    EXPECT_EQ(marketsGraphTitle(from, to, none, none, none, none), period);
}

TEST_F(GraphsTest, TheGraphDrawsTheRowsInOrderSwitchesItsTypeAndSavesImages)
{
    setLanguage(2);
    std::vector<MrW50Record> rows;
    // The unsigned counter stops at 0, so it doesn't wrap. Row 20 is written first with 30.0 and
    // row 1 last with 1.5.
    for (quint32 i = 20; i >= 1; --i)   // written out of order: drawn by row number
        rows.push_back(agentRow(i, QStringLiteral("A%1").arg(i).toLatin1().constData(), i * 1.5));
    PriceGraphWindow *g = openGraph(false, rows, QStringLiteral("Cape Town"));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->xAxisName(), QStringLiteral("Agent"));
    EXPECT_EQ(g->yAxisName(), QStringLiteral("Gem Prys"));
    auto *bars = qobject_cast<QBarSeries *>(g->chart()->series().value(0));
    ASSERT_TRUE(bars);
    ASSERT_EQ(bars->barSets().size(), 1);
    ASSERT_EQ(bars->barSets()[0]->count(), 20);
    // Multiples of 1.5 are exact in a double, so plain equality is enough. Bar 0 is row 1 with 1.5
    // and bar 19 is row 20 with 30.0.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(bars->barSets()[0]->at(i), (i + 1) * 1.5);
    EXPECT_FALSE(g->chart()->legend()->isVisible());

    // Each change of type puts another series in the chart, so the series is looked up again after
    // every switch instead of keeping the earlier pointer.
    g->setGraphType(zrv03::GraphType::Line);
    auto *line = qobject_cast<QLineSeries *>(g->chart()->series().value(0));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->count(), 20);
    EXPECT_EQ(line->at(19).y(), 30.0);
    g->setGraphType(zrv03::GraphType::Pareto);
    bars = qobject_cast<QBarSeries *>(g->chart()->series().value(0));
    ASSERT_TRUE(bars);
    EXPECT_EQ(bars->barSets()[0]->at(0), 30.0);   // the highest first
    g->setGraphType(zrv03::GraphType::Bar);
    EXPECT_TRUE(qobject_cast<QBarSeries *>(g->chart()->series().value(0)));

    // PNG: decoded by libpng; bitmap: a Windows bitmap that reads back at the same size.
    const QString png = data().dir().file(QStringLiteral("graph.png"));
    // The two saves differ only in the file name, so its extension selects the format.
    ASSERT_TRUE(g->saveAs(png));
    // The version must be set in the zeroed structure before the read begins, which then fills in
    // the width and height.
    png_image decoded{};
    decoded.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&decoded, QFile::encodeName(png).constData()), 0);
    // The format must be chosen before the buffer is sized, because the size depends on it: 1200 x
    // 800 pixels at 4 bytes each make 3,840,000 bytes.
    decoded.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(decoded));
    ASSERT_NE(png_image_finish_read(&decoded, nullptr, pixels.data(), 0, nullptr), 0);
    EXPECT_EQ(decoded.width, 1200u);
    EXPECT_EQ(decoded.height, 800u);
    const QString bmp = data().dir().file(QStringLiteral("graph.bmp"));
    ASSERT_TRUE(g->saveAs(bmp));
    QFile bitmap(bmp);
    ASSERT_TRUE(bitmap.open(QIODevice::ReadOnly));
    EXPECT_EQ(bitmap.read(2), QByteArray("BM"));
    // An unreadable file would give a null image of size 0 x 0, so the size check also proves that
    // the bitmap can be decoded.
    EXPECT_EQ(QImage(bmp, "BMP").size(), QSize(1200, 800));

    // The menu key opens the graph's menu; its "Lyn" redraws the graph as lines.
    g->post(rt::WindowEvent{rt::Event::AlertKey, 0, Qt::Key_Menu, false});
    QMenu *menu = nullptr;
    // The assignment inside the condition is intended: it keeps the popup that ended the wait.
    ASSERT_TRUE(pumpUntil([&] { return (menu = rt::test::shownPopup()) != nullptr; }));
    QAction *lines = rt::test::menuItem(menu, QStringLiteral("Lyn"));
    ASSERT_TRUE(lines);
    lines->trigger();
    // Triggering an action from code doesn't close its menu, so it is hidden by hand before
    // waiting for the redraw.
    menu->hide();
    ASSERT_TRUE(pumpUntil([&] { return qobject_cast<QLineSeries *>(g->chart()->series().value(0)) != nullptr; }));
    closeGraph();
    EXPECT_EQ(m_leftRows, 0);   // the graph empties the work file
}

TEST_F(GraphsTest, TheMarketsGraphNamesItsSeriesInTheUsersLanguage)
{
    setLanguage(2);
    // Cleared before the copy for the same reason as in agentRow.
    ACCESS_MrW50().file().clearBuffer();
    MrW50Record row = W50();
    row.MarketNumber = 1;
    put(row.MarketCode, "CPT");
    row.AveIncome = 10;
    row.AveYield = 12;
    PriceGraphWindow *g = openGraph(true, {row});
    ASSERT_TRUE(g);
    EXPECT_EQ(g->xAxisName(), QStringLiteral("Mark"));
    EXPECT_EQ(g->yAxisName(), QStringLiteral("Gem Prys"));
    auto *bars = qobject_cast<QBarSeries *>(g->chart()->series().value(0));
    ASSERT_TRUE(bars);
    // A market has two bars, its own average from AveIncome and the published mean from AveYield,
    // in that order. With the values 10 and 12 the check on the second set shows that they aren't
    // swapped.
    ASSERT_EQ(bars->barSets().size(), 2);
    EXPECT_EQ(bars->barSets()[0]->label(), QStringLiteral("Eie"));
    EXPECT_EQ(bars->barSets()[1]->label(), QStringLiteral("Mark"));
    EXPECT_EQ(bars->barSets()[1]->at(0), 12.0);
    // Two series need a legend to tell them apart, while the agents graph with its single series
    // hides it.
    EXPECT_TRUE(g->chart()->legend()->isVisible());
    closeGraph();
}

} // namespace
