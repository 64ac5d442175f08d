// What the login-security layer costs where users wait for it: one password check at login,
// one rights fetch when a window opens or gains focus, the check every write makes, and applying
// a window's rights after every event.
#include <benchmark/benchmark.h>

#include "runtime/security/accessguard.h"
#include "runtime/security/guardedprocedures.h"
#include "runtime/security/passwordhash.h"
#include "runtime/security/securityservice.h"
#include "runtime/security/securitystore.h"
#include "runtime/testsupport/tempdir.h"

namespace {

void BM_PasswordVerify(benchmark::State &state)
{
    const QByteArray hash = *rt::PasswordHash::hash(QStringLiteral("Sitrus-Boord-7"));
    for (auto _ : state)
        benchmark::DoNotOptimize(rt::PasswordHash::verify(hash, QStringLiteral("Sitrus-Boord-7")));
}
BENCHMARK(BM_PasswordVerify)->Unit(benchmark::kMillisecond);

void BM_UserAllowed(benchmark::State &state)
{
    rt::test::TempDir dir;
    rt::SecurityService service(rt::openSqliteSecurityStore(dir.file(QStringLiteral("orva.vrx"))));
    (void)service.createFirstSupervisor(QStringLiteral("Annelie"), QStringLiteral("Sitrus-Boord-7"));
    const std::int32_t boss = service.login(QStringLiteral("Annelie"), QStringLiteral("Sitrus-Boord-7")).handle;
    std::int64_t user = 0;
    (void)service.addUser(boss, QStringLiteral("Pieter"), QStringLiteral("Pakhuis#2026"), false, &user);
    (void)service.setFlags(boss, user, QStringLiteral("Agents"), QStringLiteral("11011"));
    const std::int32_t pieter = service.login(QStringLiteral("Pieter"), QStringLiteral("Pakhuis#2026")).handle;
    for (auto _ : state)
        benchmark::DoNotOptimize(service.userAllowed(pieter, QStringLiteral("Agents")));
}
BENCHMARK(BM_UserAllowed)->Unit(benchmark::kMicrosecond);

// The check every write makes that its session's user was not removed at another station, while
// nobody changed the user database: against BM_UserAllowed (a look at the user's row), the floor
// of a check that reads the user each time.
void BM_SessionUserRemoved(benchmark::State &state)
{
    rt::test::TempDir dir;
    rt::SecurityService service(rt::openSqliteSecurityStore(dir.file(QStringLiteral("orva.vrx"))));
    (void)service.createFirstSupervisor(QStringLiteral("Annelie"), QStringLiteral("Sitrus-Boord-7"));
    const std::int32_t boss = service.login(QStringLiteral("Annelie"), QStringLiteral("Sitrus-Boord-7")).handle;
    for (auto _ : state)
        benchmark::DoNotOptimize(service.sessionUserRemoved(boss));
}
BENCHMARK(BM_SessionUserRemoved)->Unit(benchmark::kMicrosecond);

struct NoControls : rt::GuardedControls
{
    bool isControlDisabled(int) const override { return false; }
    void disableControl(int) override {}
};

// The frame's guard table: 32 flags over about 45 menus, items and toolbar buttons.
void BM_ApplyFrameRights(benchmark::State &state)
{
    rt::AccessGuard guard(QStringLiteral("Main"), rt::GuardedProcedures::actionList(QStringLiteral("Main")),
                          [](const QString &) { return QString(32, QLatin1Char('1')); });
    for (int n = 2; n <= 32; ++n)
        guard.addGuard(n, -n);
    for (int n = 160; n < 174; ++n)
        guard.addGuard(3, -n);
    (void)guard.initialise();
    NoControls controls;
    for (auto _ : state)
        guard.apply(controls);
}
BENCHMARK(BM_ApplyFrameRights)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
