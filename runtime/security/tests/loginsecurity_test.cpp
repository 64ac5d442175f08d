#include "runtime/security/loginsecurity.h"

#include <set>

#include <gtest/gtest.h>

#include "runtime/testsupport/fakesecurityui.h"
#include "runtime/security/accessguard.h"
#include "runtime/security/guardedprocedures.h"
#include "runtime/security/securityservice.h"
#include "runtime/testsupport/tempdir.h"

namespace {

using rt::SecurityError;

struct FakeWindow : rt::GuardedControls
{
    bool isControlDisabled(int control) const override { return disabled.count(control) != 0; }
    void disableControl(int control) override { disabled.insert(control); }
    std::set<int> disabled;
};

class LoginSecurityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rt::LoginSecurity::setUi(&ui);
        rt::ds_InitFileCallback();
        rt::ds_SetAppName(QStringLiteral("Orva v6"));
        rt::ds_SetPath(dir.path());
        ASSERT_TRUE(rt::ds_CreSec());
        rt::ds_SetDefaultFont(QStringLiteral("Ms Sans Serif"), 0, 8, 0, 0, 0, 400, 0);
    }
    void TearDown() override
    {
        rt::ds_CloseTables();
        rt::ds_SetPath(QString());
        rt::LoginSecurity::setUi(nullptr);
    }

    std::int32_t loginAs(const QString &name, const QString &password)
    {
        ui.loginName = name;
        ui.loginPassword = password;
        return rt::ds_LoginText(5, QStringLiteral("Orva v6 | Main"), QString(), QString());
    }

    // The first start creates "Annelie"; she adds "Pieter". Returns her handle.
    std::int32_t supervisorAndUser()
    {
        const std::int32_t boss = loginAs(QStringLiteral("Annelie"), QStringLiteral("Sitrus-7"));
        EXPECT_NE(boss, 0);
        EXPECT_EQ(rt::LoginSecurity::service()->addUser(boss, QStringLiteral("Pieter"),
                                                        QStringLiteral("Pakhuis-2"), false, &pieterId),
                  SecurityError::None);
        return boss;
    }

    rt::test::TempDir dir;
    rt::test::FakeSecurityUi ui;
    std::int64_t pieterId = 0;
};

TEST_F(LoginSecurityTest, FirstStartAsksForTheSupervisorThenLogsIn)
{
    EXPECT_EQ(rt::LoginSecurity::databasePath(), dir.file(QStringLiteral("orva.vrx")));
    const std::int32_t handle = loginAs(QStringLiteral("Annelie"), QStringLiteral("Sitrus-7"));
    EXPECT_EQ(ui.firstSupervisorAsked, 1);
    ASSERT_NE(handle, 0);
    EXPECT_EQ(rt::LoginSecurity::currentHandle(), handle);
    EXPECT_EQ(ui.lastTitle, QStringLiteral("Orva v6 | Main"));
    EXPECT_EQ(ui.lastTries, 5);
    EXPECT_TRUE(rt::ds_UserAllowed(handle, QStringLiteral("Main"), QString(), 0, 0, 1).startsWith(QLatin1Char('1')));

    rt::ds_Logout(handle);
    EXPECT_EQ(rt::LoginSecurity::currentHandle(), 0);
    EXPECT_EQ(rt::ds_UserAllowed(handle, QStringLiteral("Main")), QString());

    // The second start does not ask again; a wrong password gets no handle.
    EXPECT_EQ(loginAs(QStringLiteral("Annelie"), QStringLiteral("wrong")), 0);
    EXPECT_EQ(ui.firstSupervisorAsked, 1);
}

TEST_F(LoginSecurityTest, CancellingTheFirstSupervisorLeavesNoUserAndNoLogin)
{
    ui.cancelFirstSupervisor = true;
    EXPECT_EQ(loginAs(QStringLiteral("Annelie"), QStringLiteral("Sitrus-7")), 0);
    EXPECT_EQ(rt::LoginSecurity::service()->hasUsers(), std::optional<bool>(false));
}

TEST_F(LoginSecurityTest, OnlyASupervisorGetsTheRightsEditorAndTheUserBrowse)
{
    const std::int32_t boss = supervisorAndUser();
    const std::int32_t pieter = loginAs(QStringLiteral("Pieter"), QStringLiteral("Pakhuis-2"));
    ASSERT_NE(pieter, 0);

    rt::ds_SetAccess(pieter, QStringLiteral("Agents"), rt::GuardedProcedures::actionList(QStringLiteral("Agents")));
    rt::ds_operatorbrowse(pieter);
    EXPECT_TRUE(ui.editorShownFor.isEmpty());
    EXPECT_EQ(ui.browseShown, 0);
    EXPECT_EQ(ui.messages.size(), 2);
    EXPECT_TRUE(ui.messages.at(0).contains(QLatin1String("You do not have access")));

    rt::ds_SetAccess(boss, QStringLiteral("NeverOpenedBefore"), QStringLiteral("Access|Print"));
    rt::ds_operatorbrowse(boss);
    EXPECT_EQ(ui.editorShownFor, QStringList({QStringLiteral("NeverOpenedBefore")}));
    EXPECT_EQ(ui.browseShown, 1);
    EXPECT_FALSE(rt::GuardedProcedures::actionList(QStringLiteral("NeverOpenedBefore")).isEmpty());

    rt::ds_changepassword(pieter);
    EXPECT_EQ(ui.changePasswordShown, 1);
    rt::ds_Logout(pieter);
    rt::ds_changepassword(pieter);
    EXPECT_EQ(ui.changePasswordShown, 1);
}

TEST_F(LoginSecurityTest, GuardedWindowFollowsTheStoredRightsOfTheLoggedInUser)
{
    const std::int32_t boss = supervisorAndUser();
    ASSERT_EQ(rt::LoginSecurity::service()->setFlags(boss, pieterId, QStringLiteral("AgentDeliveryAddress"),
                                                     QStringLiteral("1101")),
              SecurityError::None);
    ASSERT_NE(loginAs(QStringLiteral("Pieter"), QStringLiteral("Pakhuis-2")), 0);

    rt::AccessGuard guard(QStringLiteral("AgentDeliveryAddress"),
                          rt::GuardedProcedures::actionList(QStringLiteral("AgentDeliveryAddress")));
    guard.addGuard(2, 3);
    guard.addGuard(3, 4);
    guard.addGuard(4, 5);
    ASSERT_TRUE(guard.initialise());
    FakeWindow window;
    guard.apply(window);
    guard.focusGained(window);
    EXPECT_EQ(window.disabled, std::set<int>({4}));

    ASSERT_EQ(rt::LoginSecurity::service()->setFlags(boss, pieterId, QStringLiteral("AgentDeliveryAddress"),
                                                     QStringLiteral("1100")),
              SecurityError::None);
    guard.focusGained(window);
    EXPECT_EQ(window.disabled, std::set<int>({4, 5}));

    // A procedure the user has no stored rights for does not open.
    rt::AccessGuard agents(QStringLiteral("Agents"), rt::GuardedProcedures::actionList(QStringLiteral("Agents")));
    EXPECT_FALSE(agents.initialise());
    EXPECT_EQ(ui.messages.size(), 1);
}

TEST_F(LoginSecurityTest, AClosedLayerRefusesEverything)
{
    const std::int32_t boss = supervisorAndUser();
    rt::ds_CloseTables();
    EXPECT_EQ(rt::LoginSecurity::currentHandle(), 0);
    EXPECT_EQ(rt::ds_UserAllowed(boss, QStringLiteral("Main")), QString());
    EXPECT_EQ(loginAs(QStringLiteral("Annelie"), QStringLiteral("Sitrus-7")), 0);
    rt::ds_SetAccess(boss, QStringLiteral("Main"), QStringLiteral("Access"));
    EXPECT_TRUE(ui.editorShownFor.isEmpty());

    // An unusable database path keeps it closed.
    rt::ds_SetPath(dir.file(QStringLiteral("orva.vrx/not-a-directory")));
    EXPECT_FALSE(rt::ds_CreSec());
    EXPECT_EQ(rt::LoginSecurity::service(), nullptr);
}

} // namespace
