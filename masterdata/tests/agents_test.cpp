// Agents and their delivery addresses over the real files: a new agent's code primed from its
// number, the Delivery Addresses button under the list and the rights, an agent that delivery
// notes name kept from deletion, and the address list of one agent with its market texts.
#include <QTest>
#include <QTreeWidget>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/tradefiles.h"
#include "masterdata/masterprocedures.h"
#include "masterdatafixture.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/window.h"
#include "runtime/testsupport/packed.h"

using mdtest::setText;
using mdtest::text;

namespace {

// Control numbers that the tests post as accepted presses. Insert is used on both the agent list
// and the address list, so 3 has to be the insert button in each of these windows.
constexpr int Insert = 3, Delete = 5, DeliveryAddresses = 6;

// An agent with the given number (0: the next one).
void addAgent(quint32 number, const char *code, const char *name)
{
    ASSERT_TRUE(RELATE_MrAgent().open());
    // Priming comes before any assignment because it supplies the next agent number and would
    // otherwise undo the values set below. On an empty file that number is 1, which the delivery
    // note and address tests rely on when they refer to agent 1.
    ACCESS_MrAgent().primeRecord();
    if (number)
        AGENT().AgentNumber = number;
    setText(AGENT().AgentCode, code);
    setText(AGENT().Name, name);
    ASSERT_TRUE(RELATE_MrAgent().insert());
    RELATE_MrAgent().close();
}

// The market number is left to priming, so the first market added to an empty file is number 1,
// the value the address test passes to addAddress.
void addMarket(const char *code, const char *description)
{
    ASSERT_TRUE(RELATE_MrMark().open());
    ACCESS_MrMark().primeRecord();
    setText(MARK().MarketCode, code);
    setText(MARK().Description, description);
    ASSERT_TRUE(RELATE_MrMark().insert());
    RELATE_MrMark().close();
}

// The buffer is cleared here instead of primed, so the caller decides the agent and the market. A
// market of 0 stores an address without one. The agent number is not looked up, so the agent
// should be added first.
void addAddress(quint32 agent, const char *toWhom, qint32 market)
{
    ASSERT_TRUE(RELATE_MrAgnDel().open());
    ACCESS_MrAgnDel().file().clearBuffer();
    AGNDEL().AgentNumber = agent;
    setText(AGNDEL().ToWhom, toWhom);
    setText(AGNDEL().Add1, "");
    setText(AGNDEL().Add2, "");
    AGNDEL().MarketNumber = market;
    ASSERT_TRUE(ACCESS_MrAgnDel().insert());
    RELATE_MrAgnDel().close();
}

class AgentsTest : public mdtest::MasterTest
{
protected:
    // Posts a press of the control and returns the window it opens, or nullptr if none opens in
    // time, so callers assert the result before using it. The count is taken before the post: with
    // one window open it waits for a count of at least 2, which keeps the window already open from
    // being mistaken for the new one.
    rt::Window *pressAndWaitForWindow(rt::Window *on, int control)
    {
        const int before = m_opened;
        on->post(rt::Event::Accepted, control);
        if (!waitFor([&] { return m_opened > before && m_last->isOpen(); }))
            return nullptr;
        return m_last;
    }
};

TEST_F(AgentsTest, ANewAgentsCodeIsPrimedFromItsNumber)
{
    // The new agent takes the number after the previous one, and its code is that number as text:
    // 6 gives "7", 11 gives "12", and 12344 gives 12345, of which "1234" is kept.
    const struct { quint32 previous; const char *code; } cases[] = {
        {6, "7"}, {11, "12"}, {12344, "1234"},   // cut to the code's four characters
    };
    logIn({{"Agents", "11111"}});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        m_ended = false;
        start([&] {
            ASSERT_TRUE(RELATE_MrAgent().open());
            // Empties the file of the agent left by the round before, so that the list opens with
            // exactly the one row waitOpen(1) expects and the next number follows c.previous.
            ACCESS_MrAgent().file().set(-1);
            while (ACCESS_MrAgent().file().next())
                ASSERT_TRUE(ACCESS_MrAgent().file().remove());
            RELATE_MrAgent().close();
            addAgent(c.previous, "OLD", "Previous agent");
            AGENTS();
        });
        ASSERT_TRUE(waitOpen(1));
        rt::Window *form = pressAndWaitForWindow(m_window, Insert);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->caption(), "Edit Marketing Agents");
        EXPECT_EQ(form->value(form->number("?Agent:AgentCode")).toString().trimmed(), c.code);
        form->post(rt::Event::Accepted, form->number("?Cancel"));
        ASSERT_TRUE(waitFor([&] { return records(ACCESS_MrAgent()) == 1; }));
        settle();
        m_window->post(rt::Event::Accepted, m_window->number("?Close"));
        ASSERT_TRUE(waitEnded());
        EXPECT_EQ(records(ACCESS_MrAgent()), 1);   // the cancelled agent leaves nothing behind
    }
}

// Two Agents windows each open a new agent at once. The number a form shows is written only on
// OK: both forms show 7, the first completes with it, the second takes 8 and its code follows the
// number (the user is told). A blank code is refused before anything is written.
TEST_F(AgentsTest, TwoNewAgentsOpenAtOnceBothComplete)
{
    logIn({{"Agents", "11111"}});
    mdtest::MessageBoxes boxes;
    start([] {
        addAgent(6, "OLD", "Previous agent");
        AGENTS();
    });
    ASSERT_TRUE(waitOpen(1));
    rt::Window *first = m_window;
    start([] { AGENTS(); });
    // m_window still stands for the first window, so the second is recognised by m_last moving
    // away from it.
    ASSERT_TRUE(waitFor([&] { return m_last != first && m_last->isOpen(); }));
    rt::Window *second = m_last;

    rt::Window *formA = pressAndWaitForWindow(first, Insert);
    ASSERT_TRUE(formA);
    // Both forms have to be open before either is completed. The first has written nothing yet, so
    // the second is primed from the same last agent, 6, and also shows 7.
    rt::Window *formB = pressAndWaitForWindow(second, Insert);
    ASSERT_TRUE(formB);
    const int code = formA->number("?Agent:AgentCode"), name = formA->number("?Agent:Name");
    EXPECT_EQ(formA->value(code).toString().trimmed(), "7");
    EXPECT_EQ(formB->value(code).toString().trimmed(), "7");
    EXPECT_EQ(records(ACCESS_MrAgent()), 1);   // open forms write nothing

    // A blank code is refused with the field named, and the focus goes to it.
    formA->setValue(code, QString());
    formA->setValue(name, QString("Fresh Produce"));
    formA->post(rt::Event::Accepted, formA->number("?OK"));
    ASSERT_TRUE(waitFor([&] { return boxes.count() == 1; }));
    settle();
    EXPECT_TRUE(boxes.shown().front().endsWith("The Agent Code may not be blank. Please type a code."))
        << boxes.shown().front().toStdString();
    EXPECT_TRUE(formA->isOpen());
    EXPECT_EQ(records(ACCESS_MrAgent()), 1);

    formA->setValue(code, QString("7"));
    formA->post(rt::Event::Accepted, formA->number("?OK"));
    // The second form may only be accepted once the first agent is stored. Until then 7 is still
    // free and there would be no clash to resolve.
    ASSERT_TRUE(waitFor([&] { return records(ACCESS_MrAgent()) == 2; }));
    formB->setValue(name, QString("Second Agent"));
    formB->post(rt::Event::Accepted, formB->number("?OK"));
    // The box count is cumulative: one for the refused blank code and one for the changed number.
    ASSERT_TRUE(waitFor([&] { return records(ACCESS_MrAgent()) == 3 && boxes.count() == 2; }));
    EXPECT_TRUE(boxes.shown().back().contains("\"7\" became \"8\"")) << boxes.shown().back().toStdString();
    settle();

    second->post(rt::Event::Accepted, second->number("?Close"));
    first->post(rt::Event::Accepted, first->number("?Close"));
    settle();
    QStringList agents;
    ASSERT_TRUE(ACCESS_MrAgent().open());
    // Reading by the number key fixes the order of the rows, so the whole list can be compared at
    // once.
    ACCESS_MrAgent().file().set(AGENT_AGENTNUMBERKEY);
    while (ACCESS_MrAgent().file().next())
        agents << QStringLiteral("%1 %2 %3").arg(AGENT().AgentNumber).arg(text(AGENT().AgentCode), text(AGENT().Name));
    ACCESS_MrAgent().close();
    EXPECT_EQ(agents, (QStringList{"6 OLD Previous agent", "7 7 Fresh Produce", "8 8 Second Agent"}));
}

TEST_F(AgentsTest, DeliveryAddressesFollowTheListAndTheDelAdrRight)
{
    // The last flag governs the button, but a highlighted agent is needed too. The empty case must
    // come first, because the agent added by the second case stays in the file for the third.
    const struct { const char *flags; bool withAgent; bool enabled; } cases[] = {
        {"11111", false, false},
        {"11111", true, true},
        {"11110", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.flags) + (c.withAgent ? " with an agent" : " empty"));
        m_user.reset();
        logIn({{"Agents", c.flags}});
        m_ended = false;
        const bool withAgent = c.withAgent;
        start([withAgent] {
            ASSERT_TRUE(RELATE_MrAgent().open());
            // Adds an agent only when there is none, so the third case reuses the second's and the
            // list still has one row.
            const bool empty = ACCESS_MrAgent().file().records() == 0;
            RELATE_MrAgent().close();
            if (withAgent && empty)
                addAgent(0, "A1", "First agent");
            AGENTS();
        });
        ASSERT_TRUE(waitOpen(c.withAgent ? 1 : 0));
        settle();
        EXPECT_EQ(m_window->isEnabled(DeliveryAddresses), c.enabled);
        m_window->post(rt::Event::Accepted, m_window->number("?Close"));
        ASSERT_TRUE(waitEnded());
    }
}

TEST_F(AgentsTest, AnAgentWithDeliveryNotesCannotBeDeleted)
{
    logIn({{"Agents", "11111"}});
    start([] {
        addAgent(0, "A1", "Busy agent");     // a delivery note names it
        addAgent(0, "A2", "Idle agent");
        ASSERT_TRUE(RELATE_MrDelNH().open());
        ACCESS_MrDelNH().primeRecord();
        // Number 1 is A1, the first agent added to the empty file, so A2 has no delivery note.
        DELNH().AgentNumber = 1;
        ASSERT_TRUE(ACCESS_MrDelNH().insert());
        RELATE_MrDelNH().close();
        AGENTS();
    });
    ASSERT_TRUE(waitOpen(2));
    mdtest::MessageBoxes boxes(QStringLiteral("&Yes"));
    m_window->post(rt::Event::Accepted, Delete);
    ASSERT_TRUE(waitFor([&] { return !m_errors.messages().empty(); }));
    settle();
    EXPECT_EQ(m_errors.messages().back().title, "Referential Integrity Delete Error");
    EXPECT_EQ(m_window->rowCount(1), 2);

    // Moves the highlight from A1, whose deletion was refused, to A2. That only A1 remains
    // afterwards shows that the right row was deleted.
    QTest::keyClick(list(), Qt::Key_Down);
    settle();
    m_window->post(rt::Event::Accepted, Delete);
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(1) == 1; }));
    EXPECT_EQ(shownRow(1).value(0), "A1");
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(records(ACCESS_MrAgent()), 1);
    EXPECT_EQ(records(ACCESS_MrDelNH()), 1);
}

TEST_F(AgentsTest, TheAddressListShowsItsAgentAndEachAddresssMarket)
{
    logIn({{"Agents", "11111"}, {"AgentDeliveryAddress", "1111"}});
    start([] {
        addAgent(0, "FC", "Fresh Co");
        addMarket("CT", "Cape Town");
        addAddress(1, "Depot", 1);
        addAddress(1, "Shop", 0);
        AGENTS();
    });
    ASSERT_TRUE(waitOpen(1));
    settle();
    rt::Window *agents = m_window;
    rt::Window *addresses = pressAndWaitForWindow(agents, DeliveryAddresses);
    ASSERT_TRUE(addresses);
    ASSERT_TRUE(waitFor([&] { return addresses->rowCount(1) == 2; }));
    EXPECT_EQ(addresses->caption(), "Edit Delivery Addresses for (Fresh Co)");
    EXPECT_EQ(addresses->displayedRow(1, 1).value(3), "CT - Cape Town");
    // Without a market both the code and the description are blank, leaving only the separator.
    // The stored row value is compared because the displayed one would lose its outer spaces.
    EXPECT_EQ(addresses->row(1, 2).value(3).toString(), " - ");   // the list trims what it shows

    // A new address is primed with the agent's name and stored without a market.
    rt::Window *form = pressAndWaitForWindow(addresses, Insert);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->caption(), "Edit Delivery Addresses for (Fresh Co)");
    EXPECT_EQ(form->value(form->number("?AgnDel:ToWhom")).toString().trimmed(), "Fresh Co");
    // The form is accepted untouched, so the stored record holds just what priming gave it.
    form->post(rt::Event::Accepted, form->number("?OK"));
    ASSERT_TRUE(waitFor([&] { return addresses->rowCount(1) == 3; }));
    addresses->post(rt::Event::Accepted, addresses->number("?Close"));
    settle();
    agents->post(rt::Event::Accepted, agents->number("?Close"));
    ASSERT_TRUE(waitEnded());

    ASSERT_TRUE(RELATE_MrAgnDel().open());
    int marketless = 0, total = 0;
    ACCESS_MrAgnDel().file().set(-1);
    while (ACCESS_MrAgnDel().file().next()) {
        ++total;
        EXPECT_EQ(rt::test::packed(AGNDEL().AgentNumber), 1u);
        // "Shop" has no market either, so the name is tested as well. Of the three addresses only
        // the one added through the form counts, giving 1.
        marketless += AGNDEL().MarketNumber == 0 && text(AGNDEL().ToWhom) == "Fresh Co";
    }
    RELATE_MrAgnDel().close();
    EXPECT_EQ(total, 3);
    EXPECT_EQ(marketless, 1);
}

} // namespace
