/*
 * Checks how an access guard turns a string of flags into disabled controls and dropped events.
 * Each test gives the guard a flag source, ties flag positions to control numbers, calls
 * initialise(), which fetches the flags and decides on entry, and then lets apply() disable the
 * refused controls in a fake window. Later fetches come through focusGained(). A fake user
 * interface collects the messages, so a refusal can be compared as text without a screen.
 */
#include "runtime/security/accessguard.h"

#include <set>

#include <gtest/gtest.h>

#include "runtime/testsupport/fakesecurityui.h"
#include "runtime/core/threadcontext.h"
#include "runtime/security/guardedprocedures.h"
#include "runtime/security/loginsecurity.h"

namespace {

using rt::AccessGuard;

// A window's controls as the guard sees them; the procedure's own code may enable them again.
struct FakeWindow : rt::GuardedControls
{
    bool isControlDisabled(int control) const override { return disabled.count(control) != 0; }
    void disableControl(int control) override { disabled.insert(control); }
    // Wipes every disabling, including the guard's own, so a control found disabled afterwards
    // must have been disabled again by a later call.
    void enableAll() { disabled.clear(); }
    std::set<int> disabled;
};

// The controls of a browse guarded by "Access|Insert:3|Change:3|Delete:3".
constexpr int kInsert = 3;
// Control numbers are not flag positions: Change is control 4 but stands third in the action list,
// so its flag is the third character.
constexpr int kChange = 4;
constexpr int kDelete = 5;

// Flags that the test changes as the rights editor would.
struct Rights
{
    QString flags;
    // Counts the calls of the source, which shows when the guard fetches anew and when it works
    // from flags it already holds.
    int fetches = 0;
    AccessGuard::FlagSource source()
    {
        // The lambda holds a pointer to this object and reads the flags at each call, so an edit
        // to them is seen at the next fetch. The object must therefore outlive the guard; the
        // tests declare it first.
        return [this](const QString &) {
            ++fetches;
            return flags;
        };
    }
};

void addBrowseGuards(AccessGuard &guard)
{
    // Positions count from 1 and the first belongs to Access, so the buttons start at 2. With
    // "1101" the third character is 0, which refuses kChange alone.
    guard.addGuard(2, kInsert);
    guard.addGuard(3, kChange);
    guard.addGuard(4, kDelete);
}

class AccessGuardTest : public ::testing::Test
{
protected:
    void SetUp() override { rt::LoginSecurity::setUi(&ui); }
    void TearDown() override
    {
        // The fake is a member of the fixture and is destroyed after this call, so its pointer
        // must be withdrawn here. The language is put back too, since a test may have left it
        // changed.
        rt::LoginSecurity::setUi(nullptr);
        rt::ds_SetLanguage(QStringLiteral("Eng.Irf"));
    }
    rt::test::FakeSecurityUi ui;
};

TEST_F(AccessGuardTest, ChangeStaysDisabledAfterEveryEventAndItsAcceptedEventsAreDropped)
{
    Rights rights{QStringLiteral("1101")};
    AccessGuard guard(QStringLiteral("AgentDeliveryAddress"),
                      rt::GuardedProcedures::actionList(QStringLiteral("AgentDeliveryAddress")),
                      rights.source());
    addBrowseGuards(guard);
    ASSERT_TRUE(guard.initialise());
    FakeWindow window;
    guard.apply(window);
    EXPECT_EQ(window.disabled, std::set<int>({kChange}));

    for (int event = 0; event < 3; ++event) {
        window.enableAll();   // the browse enables its buttons when a record is highlighted
        guard.apply(window);
        EXPECT_EQ(window.disabled, std::set<int>({kChange})) << "event " << event;
    }
    // Its key and a double-click on the list both arrive as Accepted for Change.
    EXPECT_TRUE(guard.dropAccepted(kChange, true, false));
    // The result is the same with either value of the second argument: the drop follows from the
    // refused flag.
    EXPECT_TRUE(guard.dropAccepted(kChange, false, false));
    EXPECT_FALSE(guard.dropAccepted(kInsert, false, false));
    EXPECT_FALSE(guard.dropAccepted(kDelete, false, false));
    // Refusing a single action is silent; no message is shown for it.
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(AccessGuardTest, RefusedFirstFlagShowsAccessRestrictedAndCancels)
{
    struct Case
    {
        const char *label;
        QString flags;
        int language;
        QString message;
    };
    const Case cases[] = {
        {"zero", QStringLiteral("0111"), 1, QStringLiteral("Access restricted: You do not have access to \"Agents\". A supervisor can give you this right.")},
        {"empty", QString(), 1, QStringLiteral("Access restricted: You do not have access to \"Agents\". A supervisor can give you this right.")},
        {"other character", QStringLiteral("Y111"), 2,
         QStringLiteral("Toegang beperk: U het nie toegang tot \"Agents\" nie. 'n Toesighouer kan u hierdie reg gee.")},
    };
    // Only the character 1 grants access: 0, a missing first character and the Y of "Y111" all
    // refuse, although the remaining flags are granted.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ui.messages.clear();
        rt::ds_SetLanguage(c.language == 2 ? QStringLiteral("Afrik.Irf") : QStringLiteral("Eng.Irf"));
        // Reset for each case, so that the Cancelled found below was set by this case's
        // initialise() and not left by the one before.
        rt::ThreadContext::current().globalResponse = 0;
        Rights rights{c.flags};
        AccessGuard guard(QStringLiteral("Agents"), QStringLiteral("Access|Insert:3"), rights.source());
        EXPECT_FALSE(guard.initialise());
        EXPECT_EQ(ui.messages, QStringList({c.message}));
        EXPECT_EQ(rt::ThreadContext::current().globalResponse, rt::response::Cancelled);
    }
    // The refusal names the window by the caption the program knows it by.
    rt::ds_SetLanguage(QStringLiteral("Eng.Irf"));
    // An empty result is returned for other names. In the cases above, run without this source,
    // the message quoted the name "Agents" itself.
    rt::GuardedProcedures::setCaptionSource([](const QString &name) {
        return name == QLatin1String("Agents") ? QStringLiteral("Maintain Agents") : QString();
    });
    ui.messages.clear();
    Rights refused{QStringLiteral("0")};
    AccessGuard guard(QStringLiteral("Agents"), QStringLiteral("Access"), refused.source());
    EXPECT_FALSE(guard.initialise());
    // Removed before the ASSERT below, which leaves the test at once when it fails and would keep
    // the source installed for later tests.
    rt::GuardedProcedures::setCaptionSource({});
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages.first().contains(QStringLiteral("\"Maintain Agents\""))) << ui.messages.first().toStdString();
}

TEST_F(AccessGuardTest, RightsChangeTakesEffectAtTheNextFocusGainAndOnlyTowardsRefusal)
{
    Rights rights{QStringLiteral("1111")};
    AccessGuard guard(QStringLiteral("AgentDeliveryAddress"), QStringLiteral("Access|Insert:3|Change:3|Delete:3"),
                      rights.source());
    addBrowseGuards(guard);
    ASSERT_TRUE(guard.initialise());
    FakeWindow window;
    guard.apply(window);
    guard.focusGained(window);   // the first gain of focus only clears the just-fetched flag
    EXPECT_EQ(rights.fetches, 1);
    EXPECT_FALSE(guard.justFetched());

    rights.flags = QStringLiteral("1101");   // Change revoked in the editor
    guard.apply(window);                     // an ordinary event does not fetch
    EXPECT_TRUE(window.disabled.empty());
    guard.focusGained(window);
    EXPECT_EQ(rights.fetches, 2);
    EXPECT_EQ(window.disabled, std::set<int>({kChange}));

    rights.flags = QStringLiteral("1111");   // granted back: stays refused until reopened
    // The new fetch delivers "1111" and the window is then cleared, yet apply() disables Change
    // again: the refusal is remembered in the guard, not in the window.
    guard.focusGained(window);
    window.enableAll();
    guard.apply(window);
    EXPECT_EQ(window.disabled, std::set<int>({kChange}));
    EXPECT_TRUE(guard.dropAccepted(kChange, false, false));

    // Revoking Access itself while open changes nothing but the guarded controls.
    rights.flags = QStringLiteral("0111");
    guard.focusGained(window);
    // The first flag is now 0, but the restricted message belongs to initialise(); a window
    // already open gets none.
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(AccessGuardTest, ShortOrDamagedFlagsRefuseTheMissingPositions)
{
    struct Case
    {
        const char *flags;
        std::set<int> disabled;
    };
    // A position grants only if it holds 1. In "1?1 " the second and fourth characters are a
    // question mark and a space, so Insert and Delete are refused; "111" has no fourth character,
    // so Delete is.
    const Case cases[] = {
        {"1", {kInsert, kChange, kDelete}},
        {"111", {kDelete}},
        {"1?1 ", {kInsert, kDelete}},
        {"1111", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        Rights rights{QString::fromLatin1(c.flags)};
        AccessGuard guard(QStringLiteral("Grades"), QStringLiteral("Access|Insert:3|Change:3|Delete:3"),
                          rights.source());
        addBrowseGuards(guard);
        ASSERT_TRUE(guard.initialise());
        FakeWindow window;
        guard.apply(window);
        EXPECT_EQ(window.disabled, c.disabled);
    }
}

TEST_F(AccessGuardTest, ToolbarButtonsObeyTheFlagsOfTheirMenuItems)
{
    // The frame: Maintenance (-24) under flag 3, Farms (-25) under flag 4, and the Farms toolbar
    // button (-160) under both, as it starts what the menu item starts.
    constexpr int kMaintMenu = -24, kFarmsItem = -25, kFarmsButton = -160, kExitButton = -173;
    const struct
    {
        const char *flags;
        bool buttonRefused;
    } cases[] = {{"1101", true}, {"1110", true}, {"1111", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flags);
        Rights rights{QString::fromLatin1(c.flags)};
        AccessGuard guard(QStringLiteral("Main"), rt::GuardedProcedures::actionList(QStringLiteral("Main")),
                          rights.source());
        guard.addGuard(3, kMaintMenu);
        guard.addGuard(4, kFarmsItem);
        // One control may hang on several positions, and a single refused one is enough: "1101"
        // refuses the button through flag 3, "1110" through flag 4, and only "1111" leaves it
        // usable.
        guard.addGuard(3, kFarmsButton);
        guard.addGuard(4, kFarmsButton);
        ASSERT_TRUE(guard.initialise());
        FakeWindow window;
        guard.apply(window);
        EXPECT_EQ(window.isControlDisabled(kFarmsButton), c.buttonRefused);
        EXPECT_EQ(guard.dropAccepted(kFarmsButton, c.buttonRefused, true), c.buttonRefused);
        EXPECT_EQ(guard.refuses(kFarmsButton), c.buttonRefused);
        // A toolbar button disabled for another reason still belongs to the frame's handling.
        EXPECT_FALSE(guard.dropAccepted(kExitButton, true, true));
    }
}

TEST_F(AccessGuardTest, CtrlF8IsTheRightsEditorKey)
{
    EXPECT_TRUE(AccessGuard::isRightsEditorKey(Qt::Key_F8, Qt::ControlModifier));
    // The keypad modifier is ignored in the comparison, while an added Shift makes it a different
    // key.
    EXPECT_TRUE(AccessGuard::isRightsEditorKey(Qt::Key_F8, Qt::ControlModifier | Qt::KeypadModifier));
    EXPECT_FALSE(AccessGuard::isRightsEditorKey(Qt::Key_F8, Qt::NoModifier));
    EXPECT_FALSE(AccessGuard::isRightsEditorKey(Qt::Key_F8, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_FALSE(AccessGuard::isRightsEditorKey(Qt::Key_F7, Qt::ControlModifier));
}

} // namespace
