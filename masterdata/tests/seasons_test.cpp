// The seasons list over the real files: Close Off and History follow the list and their rights,
// the history menu's groupings with their view titles, and the close-off window from a typed crop
// code to the history it writes, asked first.
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/tradefiles.h"
#include "masterdata/masterprocedures.h"
#include "masterdatafixture.h"
#include "runtime/core/decimal.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/testsupport/windowhelpers.h"
#include "runtime/ui/window.h"

using mdtest::setText;
using mdtest::text;

namespace {

// Control numbers on the seasons list, used both to post presses and to ask whether the button is
// enabled. They must move with the window's control order, while `?Close` is looked up by name.
constexpr int CloseOff = 6, History = 7;

// Adds one record per call: `fill` sets the fields of the global record buffer between the
// clearing and the insert, so it must write to the same file's buffer as the one passed in. The
// return type has to stay void for ASSERT_TRUE to compile.
template<typename Fill>
void insert(rt::FileManager &file, Fill fill)
{
    ASSERT_TRUE(file.open());
    // Without this, a field that `fill` leaves alone would keep its value from the record handled
    // before.
    file.file().clearBuffer();
    fill();
    ASSERT_TRUE(file.tryInsert()) << file.label().toStdString();
    file.close();
}

// The code S25 ties the history rows to this season, the description ends up in the view titles,
// and the start date is read back in the close-off window.
void addSeason()
{
    insert(ACCESS_MrSeas(), [] {
        setText(SEASON().SeasonCode, "S25");
        setText(SEASON().Description, "Summer 2025");
        SEASON().StartDate = 80000;
        SEASON().EndingDate = 80100;
    });
}

// The land's number as its auto-number gave it on insert.
quint32 landNumber = 0;

// Has to run before anything that uses `landNumber`: the history rows and the delivery lines both
// take their land from it.
void addMasters()
{
    insert(ACCESS_MrCrop(), [] { CROP().CropNumber = 1; setText(CROP().CropCode, "AP"); setText(CROP().Description, "Apples"); });
    for (quint32 g : {1u, 2u})
        insert(ACCESS_MrGrade(), [g] { GRADE().GradeNumber = g; GRADE().CropNumber = 1; setText(GRADE().GradeCode, g == 1 ? "G1" : "G2"); });
    for (quint32 a : {1u, 2u})
        insert(ACCESS_MrAgent(), [a] { AGENT().AgentNumber = a; setText(AGENT().AgentCode, a == 1 ? "AG1" : "AG2"); });
    insert(ACCESS_MrLand(), [] { LAND().LandNumber = 11; setText(LAND().LandCode, "L11"); setText(LAND().Description, "Block 11"); });
    // The buffer still holds the inserted record after the file is closed, so the number is read
    // from there and not assumed to be the 11 set above.
    landNumber = LAND().LandNumber;
}

// History of season S25: agent 1 with two grades in pack 1, agent 2 with grade 1 in pack 2, all
// on land L11. Read by season, land, crop, grade and pack: (AG1, G1), (AG2, G1), (AG1, G2).
void addHistory()
{
    // Grade 1 is sold by both agents and agent 1 sells both grades, so grouping by grade and
    // grouping by agent give different sums: 10 + 4 = 14 for grade 1, 10 + 5 = 15 for agent 1.
    const struct { quint32 agent, grade; double sold; const char *income; } rows[] = {
        {1, 1, 10, "100.00"}, {1, 2, 5, "20.00"}, {2, 1, 4, "40.00"}};
    for (const auto &r : rows)
        insert(ACCESS_MrHist(), [&r] {
            setText(HIST().SeasonCode, "S25");
            HIST().AgentNumber = r.agent;
            HIST().LandNumber = landNumber;
            HIST().CropNumber = 1;
            HIST().GradeNumber = r.grade;
            // The pack follows the agent, so the two grade 1 rows differ in pack as well, and a
            // view that shows them as one row of 14 has summed across packs.
            HIST().PackNumber = r.agent;
            HIST().QtySold = r.sold;
            HIST().QtyLoaded = r.sold;
            // The income starts as text, so it becomes an exact decimal without passing through a
            // binary double.
            ASSERT_TRUE(rt::Decimal::fromString(QString::fromLatin1(r.income))->toPackedBcd(HIST().SalesIncome, 7, 2));
        });
}

class SeasonsTest : public mdtest::MasterTest
{
protected:
    bool closeNested(rt::Window *window, const char *button = "?Close")
    {
        // Taken before the close is posted, because the widget may be destroyed by it. The
        // QPointer then turns null, and hidden or destroyed both count as gone.
        const QPointer<QWidget> widget = window->widget();
        window->post(rt::Event::Accepted, window->number(QString::fromLatin1(button)));
        const bool gone = waitFor([&] { return widget.isNull() || !widget->isVisible(); });
        settle();
        return gone;
    }
};

// The login is the same full one as in the history view test, so the buttons are off because the
// list is empty and not for want of a right.
TEST_F(SeasonsTest, CloseOffAndHistoryNeedASeason)
{
    logIn({{"Seasons", "111111"}});
    start([] { SEASONS(); });
    ASSERT_TRUE(waitOpen(0));
    EXPECT_FALSE(m_window->isEnabled(CloseOff));
    EXPECT_FALSE(m_window->isEnabled(History));
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// Close Off being enabled here shows that the season row is selected, which leaves the missing
// right as the reason History is off.
TEST_F(SeasonsTest, HistoryFollowsItsRight)
{
    logIn({{"Seasons", "111110"}});   // no History right
    start([] {
        addSeason();
        SEASONS();
    });
    ASSERT_TRUE(waitOpen(1));
    EXPECT_TRUE(m_window->isEnabled(CloseOff));
    EXPECT_FALSE(m_window->isEnabled(History));
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

TEST_F(SeasonsTest, HistoryViewsGroupTheRowsAndNameTheSeason)
{
    logIn({{"Seasons", "111111"}});
    start([] {
        addMasters();
        addSeason();
        addHistory();
        SEASONS();
    });
    ASSERT_TRUE(waitOpen(1));
    // The last filled figure is income divided by quantity. Agent Summarised for AG1: 100 + 20 =
    // 120 over 15 gives 8.00. Land Summarised: 160 over 19 gives 8.42. Agent Detail has three rows
    // because no two history records share both agent and grade.
    const struct
    {
        const char *item;
        const char *title;
        QStringList firstRow;   // as the view shows it
        int rows;
        QStringList secondRow = {};   // the rows stand in the order the fill added them
    } cases[] = {
        {"All Detail", "All History for Season (Summer 2025)", {"AP", "G1", "14.000", "14.000", "140.00", "10.00", "", ""}, 2},
        {"Agent Summarised", "Agents History for Season (Summer 2025)", {"AG1", "AP", "", "15.000", "15.000", "120.00", "8.00", "", ""}, 2},
        {"Agent Detail", "Agents History for Season (Summer 2025)", {"AG1", "AP", "G1", "10.000", "10.000", "100.00", "10.00", "", ""}, 3,
         {"AG2", "AP", "G1", "4.000", "4.000", "40.00", "10.00", "", ""}},
        {"Land Summarised", "Land History for Season (Summer 2025)", {"L11", "AP", "", "19.000", "19.000", "160.00", "8.42", "", ""}, 1},
        {"Land Detail", "Land History for Season (Summer 2025)", {"L11", "AP", "G1", "14.000", "14.000", "140.00", "10.00", "", ""}, 2},
        {"Crop Detail", "Crop History for Season (Summer 2025)", {"AP", "G1", "14.000", "14.000", "140.00", "10.00", "", ""}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        // Noted before the press, so the wait below recognises the new view and not one left in
        // `m_last` by the previous case.
        const int opened = m_opened;
        m_window->post(rt::Event::Accepted, History);
        QMenu *menu = nullptr;
        // The press is only posted, so the popup appears later; the condition stores the menu as
        // well as testing for it.
        ASSERT_TRUE(waitFor([&] { return (menu = rt::test::shownPopup()) != nullptr; }));
        QAction *action = rt::test::menuItem(menu, QString::fromLatin1(c.item));
        ASSERT_TRUE(action);
        action->trigger();
        // Triggering an action from code does not close its menu as a click would, so it is hidden
        // by hand.
        menu->hide();
        ASSERT_TRUE(waitFor([&] { return m_opened == opened + 1 && m_last->isOpen(); }));
        settle();
        rt::Window *view = m_last;
        EXPECT_EQ(view->caption(), QString::fromLatin1(c.title));
        EXPECT_EQ(view->rowCount(1), c.rows);
        EXPECT_EQ(view->displayedRow(1, 1), c.firstRow);
        if (!c.secondRow.isEmpty()) {
            EXPECT_EQ(view->displayedRow(1, 2), c.secondRow);
        }
        ASSERT_TRUE(closeNested(view));
    }
    // The work file is empty again once a view has closed.
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

TEST_F(SeasonsTest, CloseOffAsksThenWritesTheHistoryOfTheTypedCrop)
{
    logIn({{"Seasons", "111111"}, {"Crops", "11111"}});
    start([] {
        addMasters();
        addSeason();
        // The note's date, 80050, lies between the season's 80000 and 80100, and its HAutoNumber
        // of 1 is what the two lines below refer to.
        insert(ACCESS_MrDelNH(), [] {
            DELNH().HAutoNumber = 1;
            setText(DELNH().DNNumber, "1001");
            DELNH().DNDate = 80050;
            DELNH().AgentNumber = 1;
        });
        // The two lines differ only in their item number, so the close-off is expected to merge
        // them into a single history record.
        for (qint32 item : {1, 2})
            insert(ACCESS_MrDelND(), [item] {
                DELND().HAutoNumber = 1;
                DELND().ItemAutoNumber = item;
                DELND().CropNumber = 1;
                DELND().LandNumber = landNumber;
                DELND().GradeNumber = 1;
                DELND().QtySold = 10;
                DELND().SalesIncome = 55.5;
            });
        SEASONS();
    });
    ASSERT_TRUE(waitOpen(1));
    // The order matters: No must leave both delivery lines in place, and the Yes pass then needs
    // them to write the history.
    for (const char *answer : {"&No", "&Yes"}) {
        SCOPED_TRACE(answer);
        const int opened = m_opened;
        m_window->post(rt::Event::Accepted, CloseOff);
        ASSERT_TRUE(waitFor([&] { return m_opened == opened + 1 && m_last->isOpen(); }));
        rt::Window *w = m_last;
        EXPECT_EQ(w->caption(), "Close Off a Season for either a Crop or a Land");
        EXPECT_EQ(w->value(w->number("?SEASON:STARTDATE")).toInt(), 80000);
        const int crop = w->number("?LOC:CROPCODE");
        // Typed in lower case on purpose: the stored code is AP, and the description must still be
        // found. With a crop given, the land entry and its lookup are disabled, since a close-off
        // is for one or the other.
        w->setValue(crop, QStringLiteral("ap"));
        w->post(rt::Event::Accepted, crop);
        settle();
        EXPECT_EQ(w->value(w->number("?CROP:DESCRIPTION")).toString().trimmed(), "Apples");
        EXPECT_FALSE(w->isEnabled(w->number("?LOC:LANDCODE")));
        EXPECT_FALSE(w->isEnabled(w->number("?LOOKUPLAND")));
        // Set up before the press so that it is there to answer the question, and made anew on
        // each pass so that its count starts from zero.
        mdtest::MessageBoxes boxes(QString::fromLatin1(answer));
        w->post(rt::Event::Accepted, w->number("?CLOSEOFF"));
        // Wrapped in QByteArray to compare the text; two bare `const char *` would compare
        // addresses.
        if (QByteArray(answer) == "&No") {
            ASSERT_TRUE(waitFor([&] { return boxes.count() == 1; }));
            settle();
            EXPECT_TRUE(boxes.shown().front().contains("Close off season S25"));
            // The pack stores' deliveries that go are the crop's, into the history.
            EXPECT_TRUE(boxes.shown().front().contains(
                "Crop AP: its deliveries of the season to pack stores and silos go into the history and are removed as well."))
                << boxes.shown().front().toStdString();
            // Before the run, not only in its result: a paid note with another crop open stays.
            EXPECT_TRUE(boxes.shown().front().contains(
                "A paid delivery note that still holds lines of a crop or land not closed off is left whole, with its "
                "payments; it goes whole at the close-off of its last crop or land."));
            EXPECT_EQ(records(ACCESS_MrDelND()), 2);
            // Answering No leaves the close-off window open, so it is cancelled here; after Yes it
            // goes away by itself, which the wait below relies on.
            ASSERT_TRUE(closeNested(w, "?CANCEL"));
            continue;
        }
        const QPointer<QWidget> widget = w->widget();
        ASSERT_TRUE(waitFor([&] { return widget.isNull() || !widget->isVisible(); }));
        settle();
        EXPECT_EQ(boxes.count(), 2);   // the question and what was done
        EXPECT_EQ(records(ACCESS_MrDelND()), 0);
        EXPECT_EQ(records(ACCESS_MrHist()), 1);
    }
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

} // namespace
