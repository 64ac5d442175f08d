/*
 * Checks that a user's flags decide what a window and the program frame allow, even where the
 * window's own code says otherwise. AddressBrowse plays the guarded procedure on a procedure
 * thread, while the test changes flags, clicks controls and posts events from outside. A flag
 * string is read by position from 1: the first character opens the window and the later ones
 * belong to the controls given to addGuard(). Each window test waits for the window to open, acts
 * on it, then closes it and waits for the procedure to end.
 */
#include "runtime/security/windowrights.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "runtime/testsupport/fakesecurityui.h"
#include "runtime/core/threadcontext.h"
#include "runtime/security/guardedprocedures.h"
#include "runtime/security/loginsecurity.h"
#include "runtime/testsupport/loggedinuser.h"
#include "runtime/ui/appframe.h"
#include "runtime/ui/procedurethreads.h"
#include "runtime/ui/window.h"
#include "runtime/testsupport/windowhelpers.h"

namespace {

using rt::AccessGuard;
using rt::ControlType;
using rt::Event;
using rt::ProcedureThreads;
using rt::Window;

using rt::test::pumpUntil;

// The delivery-address browse as its procedure runs it: rights first, then the window with
// Insert, Change and Delete, whose own code enables Change again whenever Insert was used.
struct AddressBrowse
{
    // Set only while ask() runs. The tests poll it to learn that the window exists, and isOpen()
    // to learn that it shows.
    Window *window = nullptr;
    int insert = 0, change = 0, del = 0;   // control numbers
    int inserts = 0, changes = 0;          // handlers that ran
    bool refused = false;
    int response = 0;
    bool ended = false;

    // Follows the order that a guarded procedure needs: build the controls, tie them to flag
    // positions, check the rights, and only then attach the guard and open the window. Results are
    // left in the fields, with ended set last on either way out.
    void run(const QString &rightsName)
    {
        AccessGuard guard(rightsName, rt::GuardedProcedures::actionList(rightsName));
        Window w(QStringLiteral("QuickWindow"), QStringLiteral("Delivery Addresses"));
        insert = w.add({.type = ControlType::Button, .text = QStringLiteral("&Insert")});
        change = w.add({.type = ControlType::Button, .text = QStringLiteral("&Change")});
        del = w.add({.type = ControlType::Button, .text = QStringLiteral("&Delete")});
        // Position 1 is the right to open the window and belongs to no control, so the buttons
        // start at 2. With the flags "1101" the third is 0 and Change is refused.
        guard.addGuard(2, insert);
        guard.addGuard(3, change);
        guard.addGuard(4, del);
        // Fails when the first flag is 0. The procedure then returns before ask(), so the window
        // never opens and the response is the one left in the thread's context.
        if (!guard.initialise()) {
            refused = true;
            response = rt::ThreadContext::current().globalResponse;
            ended = true;
            return;
        }
        w.on(Event::Accepted, insert, [&] {
            ++inserts;
            // Works against the rights on purpose: the guard has to disable Change again after
            // this handler.
            w.setEnabled(change, true);
        });
        w.on(Event::Accepted, change, [&] { ++changes; });
        w.setToolbarControl(rt::ToolbarButton::Change, change);
        // Has to come before ask(), so that the rights already hold when the window opens and are
        // applied again after its events.
        rt::attachAccessGuard(w, guard);
        window = &w;
        response = w.ask();
        // The window is a local of this method, so the pointer is cleared before it goes.
        window = nullptr;
        ended = true;
    }
};

class WindowRightsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        rt::test::endProcedureThreads();
        // The hooks are static and would otherwise carry over into the next test.
        Window::clearGlobalHooks();
    }

    void setFlags(const QString &rightsName, const QString &flags) { user.setRights(rightsName, flags); }

    rt::test::LoggedInUser user;
    // Refers into user, so it must stay declared after it: members are initialised in the order of
    // declaration.
    rt::test::FakeSecurityUi &ui = user.ui();
};

TEST_F(WindowRightsTest, RefusedChangeStaysDisabledAndItsKeyToolbarAndPopupDoNothing)
{
    setFlags(QStringLiteral("AgentDeliveryAddress"), QStringLiteral("1101"));
    AddressBrowse b;
    ASSERT_NE(ProcedureThreads::start([&] { b.run(QStringLiteral("AgentDeliveryAddress")); }), 0);
    ASSERT_TRUE(pumpUntil([&] { return b.window && b.window->isOpen(); }));
    Window &w = *b.window;
    EXPECT_TRUE(w.isEnabled(b.insert));
    EXPECT_FALSE(w.isEnabled(b.change));
    EXPECT_TRUE(w.isEnabled(b.del));

    // Insert's handler enables Change again; the rights take it back after the event.
    qobject_cast<QPushButton *>(w.controlWidget(b.insert))->click();
    ASSERT_TRUE(pumpUntil([&] { return b.inserts == 1; }));
    // The count rises at the start of the handler, before it enables Change and before the rights
    // are put back. One more round of events lets both finish.
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.isEnabled(b.change));

    // Its shortcut, a double-click or a popup item posts Accepted for Change; so does the
    // frame's toolbar. None of them reaches the handler.
    w.post(Event::Accepted, b.change);
    // The window takes the press, hence true, although Change is refused. Only the handler is kept
    // from running.
    EXPECT_TRUE(w.toolbarPressed(rt::ToolbarButton::Change));
    // Gives the test something to wait for: once this later Insert has been handled, a count of 0
    // for Change means refused and not merely still to come.
    qobject_cast<QPushButton *>(w.controlWidget(b.insert))->click();
    ASSERT_TRUE(pumpUntil([&] { return b.inserts == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(b.changes, 0);
    EXPECT_FALSE(w.isEnabled(b.change));

    // Ctrl+F8 by an ordinary user: the message instead of the editor, and the key is consumed.
    QTest::keyClick(w.controlWidget(b.insert), Qt::Key_F8, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return !ui.messages.isEmpty(); }));
    EXPECT_TRUE(ui.editorShownFor.isEmpty());
    EXPECT_TRUE(ui.messages.first().contains(QLatin1String("You do not have access")));

    // Closing ends ask() and with it run(). The procedure works on the local b by reference, so
    // the test must not return before ended is set.
    w.close(rt::response::Completed);
    ASSERT_TRUE(pumpUntil([&] { return b.ended; }));
}

TEST_F(WindowRightsTest, ARightsChangeTakesEffectAtTheNextFocusGain)
{
    setFlags(QStringLiteral("AgentDeliveryAddress"), QStringLiteral("1111"));
    AddressBrowse b;
    ASSERT_NE(ProcedureThreads::start([&] { b.run(QStringLiteral("AgentDeliveryAddress")); }), 0);
    ASSERT_TRUE(pumpUntil([&] { return b.window && b.window->isOpen(); }));
    Window &w = *b.window;
    w.post(Event::GainFocus);   // the first gain of focus after opening fetches nothing
    ASSERT_TRUE(pumpUntil([&] { return w.currentEvent().event == Event::GainFocus; }));

    // Withdraws Delete, the fourth flag, while the window is open.
    setFlags(QStringLiteral("AgentDeliveryAddress"), QStringLiteral("1110"));
    qobject_cast<QPushButton *>(w.controlWidget(b.insert))->click();
    ASSERT_TRUE(pumpUntil([&] { return b.inserts == 1; }));
    // An ordinary event applies the flags fetched earlier and does not read them again, so Delete
    // is still enabled here.
    EXPECT_TRUE(w.isEnabled(b.del));

    // The second gain of focus is the one that reads the rights again. Delete goes off, and Change
    // keeps its flag.
    w.post(Event::GainFocus);
    ASSERT_TRUE(pumpUntil([&] { return !w.isEnabled(b.del); }));
    EXPECT_TRUE(w.isEnabled(b.change));
    w.close(rt::response::Completed);
    ASSERT_TRUE(pumpUntil([&] { return b.ended; }));
}

TEST_F(WindowRightsTest, RefusedFirstFlagOpensNoWindow)
{
    setFlags(QStringLiteral("Agents"), QStringLiteral("0111"));
    // Counted beforehand because the program may have other top-level windows. Only a difference
    // would show that the refused procedure opened one.
    const int windowsBefore = int(QApplication::topLevelWidgets().size());
    AddressBrowse b;
    ASSERT_NE(ProcedureThreads::start([&] { b.run(QStringLiteral("Agents")); }), 0);
    ASSERT_TRUE(pumpUntil([&] { return b.ended; }));
    EXPECT_TRUE(b.refused);
    EXPECT_EQ(b.response, rt::response::Cancelled);
    EXPECT_EQ(ui.messages, QStringList({QStringLiteral("Access restricted: You do not have access to \"Agents\". "
                                                       "A supervisor can give you this right.")}));
    EXPECT_EQ(int(QApplication::topLevelWidgets().size()), windowsBefore);
}

TEST_F(WindowRightsTest, FrameToolbarButtonFollowsTheFlagsOfItsMenuItem)
{
    setFlags(QStringLiteral("Main"), QStringLiteral("1101"));   // Maint (3) refused, Farms (4) allowed
    rt::AppFrame frame(QStringLiteral("Orva"));
    int started = 0;
    const int maint = frame.addMenu(QStringLiteral("&Maintenance"));
    const int farmsItem = frame.addMenuItem(maint, QStringLiteral("&Farms"), [&] { ++started; });
    const int farmsButton = frame.addToolButton(QStringLiteral("farm1"), QStringLiteral("Farms + Lands"),
                                                [&] { ++started; });
    AccessGuard guard(QStringLiteral("Main"), rt::GuardedProcedures::actionList(QStringLiteral("Main")));
    guard.addGuard(3, maint);
    guard.addGuard(4, farmsItem);
    // The button is tied to two positions, that of the menu and that of the item in it. Position 3
    // is refused and 4 allowed, and one refusal is enough to disable it.
    guard.addGuard(3, farmsButton);
    guard.addGuard(4, farmsButton);
    ASSERT_TRUE(guard.initialise());
    rt::FrameControls controls(frame);
    guard.apply(controls);

    EXPECT_FALSE(frame.isMenuEnabled(maint));
    // The frame answers for toolbar buttons through the same calls as for menus, by the number
    // that addToolButton() returned.
    EXPECT_FALSE(frame.isMenuEnabled(farmsButton));
    EXPECT_FALSE(frame.triggerMenuItem(farmsButton));
    // The menu item and the button share this counter. It stays 0 because the refused button does
    // not run its action.
    EXPECT_EQ(started, 0);
}

} // namespace
