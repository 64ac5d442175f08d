// The logged-in-user builder of the tests; see the header.
#include "runtime/testsupport/loggedinuser.h"

#include <gtest/gtest.h>

#include "runtime/security/loginsecurity.h"
#include "runtime/security/securityservice.h"
#include "runtime/testsupport/fakesecurityui.h"
#include "runtime/testsupport/tempdir.h"

namespace rt::test {

// `supervisor` is the login handle used to administer users, `handle` the one from ds_LoginText.
// `userId` stays 0 when the supervisor is the user under test.
struct LoggedInUser::Private
{
    TempDir dir;
    FakeSecurityUi ui;
    std::int32_t supervisor = 0;
    std::int64_t userId = 0;
    std::int32_t handle = 0;
};

LoggedInUser::LoggedInUser(const std::vector<std::pair<QString, QString>> &rights, bool supervisor)
    : d(std::make_unique<Private>())
{
    // Set before the layer is opened, so that what it shows from the start reaches the fake.
    LoginSecurity::setUi(&d->ui);
    ds_SetPath(d->dir.path());
    EXPECT_TRUE(ds_CreSec());
    SecurityService *service = LoginSecurity::service();
    // The handle stays 0 in this case, and the failed expectation above or a later one in the test
    // tells of it.
    if (!service)
        return;
    const QString supervisorPassword = QStringLiteral("Supervisor-Password-1");
    EXPECT_EQ(service->createFirstSupervisor(QStringLiteral("Supervisor"), supervisorPassword),
              SecurityError::None);
    d->supervisor = service->login(QStringLiteral("Supervisor"), supervisorPassword).handle;
    // ds_LoginText below is given no name or password; the fake holds them. "Tester" replaces
    // these values unless a supervisor was asked for, in which case `rights` is not used.
    d->ui.loginName = QStringLiteral("Supervisor");
    d->ui.loginPassword = supervisorPassword;
    if (!supervisor) {
        d->ui.loginName = QStringLiteral("Tester");
        d->ui.loginPassword = QStringLiteral("Tester-Password-1");
        EXPECT_EQ(service->addUser(d->supervisor, d->ui.loginName, d->ui.loginPassword, false,
                                   &d->userId),
                  SecurityError::None);
        for (const auto &[name, flags] : rights)
            setRights(name, flags);
    }
    d->handle = ds_LoginText(5, QStringLiteral("Orva v6 | Main"));
    EXPECT_NE(d->handle, 0);
}

// The layer holds a pointer to d->ui, so it is logged out, closed and given no ui before `d` goes.
// The temporary directory is removed after this body, when its tables are closed.
LoggedInUser::~LoggedInUser()
{
    ds_Logout(d->handle);
    ds_CloseTables();
    ds_SetPath(QString());
    LoginSecurity::setUi(nullptr);
}

std::int32_t LoggedInUser::handle() const
{
    return d->handle;
}

// Needs a user made by addUser; for a supervisor the assertion fails the test and leaves this
// function only.
void LoggedInUser::setRights(const QString &rightsName, const QString &flags)
{
    SecurityService *service = LoginSecurity::service();
    ASSERT_NE(service, nullptr);
    ASSERT_NE(d->userId, 0) << "a supervisor has every right";
    EXPECT_EQ(service->setFlags(d->supervisor, d->userId, rightsName, flags), SecurityError::None);
}

FakeSecurityUi &LoggedInUser::ui()
{
    return d->ui;
}

} // namespace rt::test
