// Shared set-up of the security tests: a service on a fresh database in a temporary directory,
// with a clock the test moves, and a supervisor plus an ordinary user ready to log in.
#pragma once

#include <cstdint>
#include <memory>

#include <QString>

#include <gtest/gtest.h>

#include "runtime/security/securityservice.h"
#include "runtime/security/securitystore.h"
#include "runtime/testsupport/tempdir.h"

namespace rt::test {

class SecurityFixture : public ::testing::Test
{
protected:
    void SetUp() override { reopen(); }

    // A new service on the same database, as after a restart of the program.
    void reopen()
    {
        service.reset();
        auto store = openSqliteSecurityStore(databasePath());
        ASSERT_NE(store, nullptr);
        service = std::make_unique<SecurityService>(std::move(store), [this] { return nowMs; });
    }

    QString databasePath() const { return dir.file(QStringLiteral("orva.vrx")); }

    // Creates the supervisor "Annelie" and the user "Pieter"; returns the supervisor's handle.
    std::int32_t withUsers()
    {
        EXPECT_EQ(service->createFirstSupervisor(QStringLiteral("Annelie"), supervisorPassword),
                  SecurityError::None);
        const std::int32_t handle = logIn(QStringLiteral("Annelie"), supervisorPassword);
        EXPECT_EQ(service->addUser(handle, QStringLiteral("Pieter"), userPassword, false, &userId),
                  SecurityError::None);
        return handle;
    }

    std::int32_t logIn(const QString &name, const QString &password)
    {
        const LoginResult r = service->login(name, password);
        EXPECT_EQ(r.error, SecurityError::None) << name.toStdString();
        return r.handle;
    }

    TempDir dir;
    std::int64_t nowMs = 1'800'000'000'000;   // moved by the tests
    std::unique_ptr<SecurityService> service;
    const QString supervisorPassword = QStringLiteral("Sitrus-Boord-7");
    const QString userPassword = QStringLiteral("Pakhuis#2026");
    std::int64_t userId = 0;
};

} // namespace rt::test
