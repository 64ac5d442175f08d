/*
 * Drives the login-security service through its public calls and then checks the result from
 * outside it: through a second store on the same database, through raw SQL, or by searching the
 * bytes of the files. Failed tries are counted per name and stay in the database, so a wrong
 * password added to a test brings that name nearer to its lock. Time stands still unless a test
 * moves nowMs, which makes lock limits exact to the millisecond. The service has to be closed
 * before the files are searched or deleted and before the process forks. The last tests take away
 * write access, by a lock or by file permissions, and expect logins to be refused.
 */
#include "runtime/security/securityservice.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "runtime/security/actionlist.h"
#include "runtime/security/passwordhash.h"
#include "runtime/testsupport/ordinaryaccount.h"
#include "securityfixture.h"

namespace {

using rt::LoginThrottle;
using rt::SecurityError;

// Adds two ways around the service to the shared fixture: reading the files as plain bytes, and
// running SQL that the service itself would not run.
class SecurityServiceTest : public rt::test::SecurityFixture
{
protected:
    // Every byte of the database and its journal files.
    QByteArray databaseBytes() const
    {
        QByteArray all;
        // entryList gives bare file names, so dir.file puts the directory back before each one.
        // Taking whatever files are there includes a journal left beside the database without
        // knowing its name.
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files)) {
            QFile f(dir.file(name));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            all += f.readAll();
        }
        return all;
    }

    // Runs on a connection of its own, so a service that is still open meets the change as if
    // another program had made it. A failed ASSERT leaves only this helper, and the calling test
    // goes on.
    void execSql(const char *sql)
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(databasePath().toUtf8().constData(), &db), SQLITE_OK);
        // EXPECT rather than ASSERT, so that a failing statement still reaches the close below and
        // leaves no connection holding the file.
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
};

TEST_F(SecurityServiceTest, FirstSupervisorOnlyWhileThereAreNoUsers)
{
    // The comparison is with an optional holding false, so an empty optional fails here too and
    // cannot pass for "no users".
    EXPECT_EQ(service->hasUsers(), std::optional<bool>(false));
    // A name of blanks only counts as empty. Together with the empty password below it must leave
    // the database without users, or the real first supervisor could no longer be created.
    EXPECT_EQ(service->createFirstSupervisor(QStringLiteral("  "), supervisorPassword),
              SecurityError::EmptyName);
    EXPECT_EQ(service->createFirstSupervisor(QStringLiteral("Annelie"), QString()),
              SecurityError::EmptyPassword);
    EXPECT_EQ(service->hasUsers(), std::optional<bool>(false));

    ASSERT_EQ(service->createFirstSupervisor(QStringLiteral("Annelie"), supervisorPassword),
              SecurityError::None);
    // Name and password are both acceptable here, so the existing user is the only ground for
    // refusal. The login at the end shows that nothing was stored for the refused name.
    EXPECT_EQ(service->createFirstSupervisor(QStringLiteral("Mallory"), QStringLiteral("Mallory-Wagwoord-1")),
              SecurityError::UsersExist);

    const auto me = service->sessionUser(logIn(QStringLiteral("Annelie"), supervisorPassword));
    ASSERT_TRUE(me);
    EXPECT_TRUE(me->supervisor);
    EXPECT_EQ(service->login(QStringLiteral("Mallory"), QStringLiteral("Mallory-Wagwoord-1")).error,
              SecurityError::WrongPassword);
}

TEST_F(SecurityServiceTest, RightPasswordLogsInAndWrongOneDoesNot)
{
    withUsers();
    // The stored name is "Pieter": lower case and a trailing blank still find it. The passwords
    // below get no such leeway.
    const rt::LoginResult good = service->login(QStringLiteral("pieter "), userPassword);
    EXPECT_EQ(good.error, SecurityError::None);
    EXPECT_NE(good.handle, 0);

    // Three near misses: another letter case, a trailing blank and nothing at all. Three failures
    // stay below the five that lock the name, so the answer remains WrongPassword.
    for (const QString &wrong : {QStringLiteral("pakhuis#2026"), QStringLiteral("Pakhuis#2026 "),
                                 QString()}) {
        const rt::LoginResult bad = service->login(QStringLiteral("Pieter"), wrong);
        EXPECT_EQ(bad.error, SecurityError::WrongPassword) << wrong.toStdString();
        EXPECT_EQ(bad.handle, 0);
    }
    // An unknown name gets the same answer as a wrong password, so the reply does not tell whether
    // the user exists.
    EXPECT_EQ(service->login(QStringLiteral("Nobody"), userPassword).error,
              SecurityError::WrongPassword);

    service->logout(good.handle);
    EXPECT_FALSE(service->sessionUser(good.handle));
}

// Failures come at 10, 20, 30, 40 and 50 seconds. The first four answer WrongPassword and the
// fifth already answers LockedOut, so the right password afterwards is the sixth try.
TEST_F(SecurityServiceTest, SixthTryWithinFiveMinutesIsRefusedEvenWithTheRightPassword)
{
    withUsers();
    for (int attempt = 1; attempt <= 4; ++attempt) {
        nowMs += 10'000;
        EXPECT_EQ(service->login(QStringLiteral("Pieter"), QStringLiteral("guess")).error,
                  SecurityError::WrongPassword);
    }
    nowMs += 10'000;
    EXPECT_EQ(service->login(QStringLiteral("Pieter"), QStringLiteral("guess")).error,
              SecurityError::LockedOut);

    // The lock holds across a restart and for the right password.
    reopen();
    nowMs += 60'000;
    EXPECT_EQ(service->login(QStringLiteral("Pieter"), userPassword).error, SecurityError::LockedOut);
    // The lock runs from the fifth failure. With the 60 seconds already gone, this lands on LockMs
    // - 1, the last locked millisecond, and the step of 1 further down reaches LockMs exactly,
    // where the login succeeds. The refused tries in between must therefore not lengthen the lock.
    nowMs += LoginThrottle::LockMs - 60'000 - 1;
    EXPECT_EQ(service->login(QStringLiteral("PIETER"), userPassword).error, SecurityError::LockedOut);
    // Other users are not locked.
    logIn(QStringLiteral("Annelie"), supervisorPassword);

    nowMs += 1;
    logIn(QStringLiteral("Pieter"), userPassword);
}

// The counterpart of the lock test: the same number of failures, but with the fifth outside the
// period that counts.
TEST_F(SecurityServiceTest, FailuresSpreadOverMoreThanFiveMinutesDoNotLock)
{
    withUsers();
    for (int attempt = 1; attempt <= 4; ++attempt)
        EXPECT_EQ(service->login(QStringLiteral("Pieter"), QStringLiteral("guess")).error,
                  SecurityError::WrongPassword);
    // The four failures above share one instant. Exactly LockMs later they no longer count, so the
    // next failure is a first one and not a fifth.
    nowMs += LoginThrottle::LockMs;
    EXPECT_EQ(service->login(QStringLiteral("Pieter"), QStringLiteral("guess")).error,
              SecurityError::WrongPassword);
    logIn(QStringLiteral("Pieter"), userPassword);

    // A successful login clears the count: four more failures still do not lock.
    for (int attempt = 1; attempt <= 4; ++attempt)
        EXPECT_EQ(service->login(QStringLiteral("Pieter"), QStringLiteral("guess")).error,
                  SecurityError::WrongPassword);
    // Had the login before the loop not cleared the count, the failure after the pause plus these
    // four would make five, and the name would be locked here.
    logIn(QStringLiteral("Pieter"), userPassword);
}

// Sends a distinct text through each path that handles a password: a failed login, a failed and a
// successful change, a supervisor's reset, and a password typed into the name field. Distinct
// texts let a failure message name the path that leaked.
TEST_F(SecurityServiceTest, NoPasswordIsEverInTheClearInTheDatabaseOrTheAuditTrail)
{
    const std::int32_t boss = withUsers();
    const QString attempted = QStringLiteral("Verkeerde-Raaiskoot-55");
    const QString changed = QStringLiteral("Nuwe-Oes-Wagwoord-88");
    const QString reset = QStringLiteral("Herstel-Wagwoord-31");
    const QString typedAsName = QStringLiteral("Per-Ongeluk-In-Naam-44");

    EXPECT_EQ(service->login(QStringLiteral("Pieter"), attempted).error, SecurityError::WrongPassword);
    EXPECT_EQ(service->login(typedAsName, userPassword).error, SecurityError::WrongPassword);
    const std::int32_t pieter = logIn(QStringLiteral("Pieter"), userPassword);
    EXPECT_EQ(service->changePassword(pieter, attempted, changed), SecurityError::WrongPassword);
    EXPECT_EQ(service->changePassword(pieter, userPassword, changed), SecurityError::None);
    // A supervisor sets a new password without giving the old one, unlike changePassword. The
    // login that follows proves the reset took effect, so the search below looks for a password
    // that was really in use.
    EXPECT_EQ(service->updateUser(boss, userId, QStringLiteral("Pieter"), false, reset),
              SecurityError::None);
    logIn(QStringLiteral("Pieter"), reset);
    service.reset();   // close, so the journal is folded into the file as well

    const QByteArray bytes = databaseBytes();
    for (const QString &secret : {supervisorPassword, userPassword, attempted, changed, reset,
                                  typedAsName}) {
        EXPECT_FALSE(bytes.contains(secret.toUtf8())) << secret.toStdString();
        // SQLite can hold text as UTF-8 or UTF-16, so both forms are searched. size() counts
        // 16-bit units, hence two bytes for each.
        const QByteArray utf16(reinterpret_cast<const char *>(secret.utf16()),
                               secret.size() * 2);
        EXPECT_FALSE(bytes.contains(utf16)) << secret.toStdString();
    }
    // Guards against an empty success: the searches above would also pass on files with nothing in
    // them. Finding the hash prefix shows that the stored users were read.
    EXPECT_TRUE(bytes.contains("$argon2id$"));

    reopen();
    const auto trail = rt::openSqliteSecurityStore(databasePath())->audit();
    ASSERT_TRUE(trail);
    QStringList events;
    for (const rt::AuditEntry &e : *trail) {
        events << e.event;
        for (const QString &secret : {attempted, changed, reset, typedAsName}) {
            EXPECT_FALSE(e.userName.contains(secret) || e.detail.contains(secret)
                         || e.actor.contains(secret));
        }
    }
    // All these events must be present, otherwise the check for secrets above could pass because
    // the trail was never written.
    for (const char *expected : {"first-supervisor", "login", "login-failed", "user-added",
                                 "password-change-failed", "password-changed", "user-changed"})
        EXPECT_TRUE(events.contains(QLatin1String(expected))) << expected;
}

TEST_F(SecurityServiceTest, ChangingThePasswordNeedsTheOldOne)
{
    withUsers();
    const std::int32_t pieter = logIn(QStringLiteral("Pieter"), userPassword);
    const QString next = QStringLiteral("Volgende-Seisoen-1");
    EXPECT_EQ(service->changePassword(pieter, QStringLiteral("not it"), next),
              SecurityError::WrongPassword);
    // The old password is right here, so the empty new one is what is refused. The login after it
    // shows that neither refused change touched the stored password.
    EXPECT_EQ(service->changePassword(pieter, userPassword, QString()), SecurityError::EmptyPassword);
    logIn(QStringLiteral("Pieter"), userPassword);

    EXPECT_EQ(service->changePassword(pieter, userPassword, next), SecurityError::None);
    EXPECT_EQ(service->login(QStringLiteral("Pieter"), userPassword).error,
              SecurityError::WrongPassword);
    logIn(QStringLiteral("Pieter"), next);
}

TEST_F(SecurityServiceTest, RightsFailClosed)
{
    const std::int32_t boss = withUsers();
    const std::int32_t pieter = logIn(QStringLiteral("Pieter"), userPassword);

    // A supervisor gets every entry as 1 although no flags were ever stored for her.
    EXPECT_EQ(service->userAllowed(boss, QStringLiteral("Agents")),
              QString(rt::ActionList::EntryCount, QLatin1Char('1')));
    EXPECT_EQ(service->userAllowed(pieter, QStringLiteral("Agents")), QString());   // never set
    // 0 is the handle a failed login returns, and 9999 was never handed out. Both give the same
    // empty string as a user without rights, so a caller needs no separate case for a bad session.
    EXPECT_EQ(service->userAllowed(0, QStringLiteral("Agents")), QString());
    EXPECT_EQ(service->userAllowed(9999, QStringLiteral("Agents")), QString());

    // Flags are normalised: the "x" is not a 1 and becomes 0, so "1x01" reads back as "1001". The
    // key is read back in lower case to show that its letter case does not matter.
    ASSERT_EQ(service->setFlags(boss, userId, QStringLiteral("Agents"), QStringLiteral("1x01")),
              SecurityError::None);
    EXPECT_EQ(service->userAllowed(pieter, QStringLiteral("agents")), QStringLiteral("1001"));

    // The rights table unreadable: everything refused, for the user, not for a lost supervisor.
    execSql("DROP TABLE SecRights");
    EXPECT_EQ(service->userAllowed(pieter, QStringLiteral("Agents")), QString());

    // A removed user's open session is refused too.
    execSql("CREATE TABLE SecRights(UserId INTEGER NOT NULL, RightsKey TEXT NOT NULL,"
            " Flags TEXT NOT NULL, PRIMARY KEY(UserId, RightsKey))");
    // The session opened at the start is still held, but its user is now gone. The handle alone
    // must not carry rights.
    ASSERT_EQ(service->removeUser(boss, userId), SecurityError::None);
    EXPECT_EQ(service->userAllowed(pieter, QStringLiteral("Agents")), QString());
}

TEST_F(SecurityServiceTest, OnlySupervisorsAdministerAndNobodyRaisesTheirOwnRights)
{
    const std::int32_t boss = withUsers();
    const std::int32_t pieter = logIn(QStringLiteral("Pieter"), userPassword);
    const std::int64_t bossId = service->sessionUser(boss)->id;

    // An ordinary user is refused everything, himself included.
    EXPECT_FALSE(service->users(pieter));
    // users() returns nothing on refusal and has no room for a reason, so the reason is fetched
    // through lastError.
    EXPECT_EQ(service->lastError(), SecurityError::NotSupervisor);
    EXPECT_EQ(service->setFlags(pieter, userId, QStringLiteral("Agents"), QStringLiteral("1111")),
              SecurityError::NotSupervisor);
    EXPECT_EQ(service->updateUser(pieter, userId, QStringLiteral("Pieter"), true, QString()),
              SecurityError::NotSupervisor);
    // The one-letter password would be refused as too short as well. NotSupervisor shows that the
    // caller's right is checked before the data, so the caller learns nothing about the data.
    EXPECT_EQ(service->addUser(pieter, QStringLiteral("Helper"), QStringLiteral("h"), true),
              SecurityError::NotSupervisor);
    EXPECT_EQ(service->removeUser(pieter, bossId), SecurityError::NotSupervisor);
    EXPECT_EQ(service->userAllowed(pieter, QStringLiteral("Agents")), QString());
    EXPECT_FALSE(service->sessionUser(pieter)->supervisor);

    // The only supervisor can neither drop her right, nor remove, nor reset herself.
    EXPECT_EQ(service->updateUser(boss, bossId, QStringLiteral("Annelie"), false, QString()),
              SecurityError::OwnAccount);
    EXPECT_EQ(service->removeUser(boss, bossId), SecurityError::OwnAccount);
    // Again a password that is too short, yet the answer is OwnAccount: the rule on one's own
    // account comes before the length check. She has to use changePassword, which asks for the old
    // one.
    EXPECT_EQ(service->updateUser(boss, bossId, QStringLiteral("Annelie"), true, QStringLiteral("n")),
              SecurityError::OwnAccount);
    EXPECT_EQ(service->setFlags(boss, bossId, QStringLiteral("Main"), QStringLiteral("1")),
              SecurityError::OwnAccount);
    EXPECT_TRUE(service->sessionUser(boss)->supervisor);
    // Renaming herself is fine.
    EXPECT_EQ(service->updateUser(boss, bossId, QStringLiteral("Annelie K"), true, QString()),
              SecurityError::None);

    // With a second supervisor, one may demote the other; then the other is refused.
    ASSERT_EQ(service->updateUser(boss, userId, QStringLiteral("Pieter"), true, QString()),
              SecurityError::None);
    // Pieter's handle dates from before his promotion and works at once, and the supervisor's
    // handle loses its power just as quickly in the next call. The right is taken from the current
    // user, not from a copy made at login.
    EXPECT_EQ(service->updateUser(pieter, bossId, QStringLiteral("Annelie K"), false, QString()),
              SecurityError::None);
    EXPECT_EQ(service->addUser(boss, QStringLiteral("Helper"), QStringLiteral("h"), false),
              SecurityError::NotSupervisor);
    // Pieter is now the only supervisor. Refusing to let him demote or remove himself keeps at
    // least one supervisor in the database.
    EXPECT_EQ(service->updateUser(pieter, userId, QStringLiteral("Pieter"), false, QString()),
              SecurityError::OwnAccount);
    EXPECT_EQ(service->removeUser(pieter, userId), SecurityError::OwnAccount);
}

// Every way of setting a password refuses one shorter than eight characters, counting a letter
// beyond the basic plane as one; a short password stored before the rule still logs in and is
// refused only as the new password when it is changed.
TEST_F(SecurityServiceTest, NewPasswordsNeedEightCharactersWhileStoredShortOnesStillLogIn)
{
    struct Case
    {
        const char *label;
        QString password;
        SecurityError expected;
    };
    // The oranges separate characters from 16-bit units. Each takes two units, so seven have a
    // size() of 14 and would pass a plain length check, while counted as characters they are one
    // short.
    const Case cases[] = {
        {"one", QStringLiteral("a"), SecurityError::ShortPassword},
        {"seven", QStringLiteral("Kort-12"), SecurityError::ShortPassword},
        {"seven oranges", QString::fromUtf8("🍊🍊🍊🍊🍊🍊🍊"), SecurityError::ShortPassword},
        {"eight", QStringLiteral("Lank-123"), SecurityError::None},
        {"eight oranges", QString::fromUtf8("🍊🍊🍊🍊🍊🍊🍊🍊"), SecurityError::None},
    };
    // createFirstSupervisor works only while there are no users, so every row needs an empty
    // database. The service is closed first, because its files are deleted underneath it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(service->createFirstSupervisor(QStringLiteral("Annelie"), c.password), c.expected);
        // A fresh database for the next row.
        service.reset();
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
            ASSERT_TRUE(QFile::remove(dir.file(name)));
        reopen();
    }

    const std::int32_t boss = withUsers();
    const std::int32_t pieter = logIn(QStringLiteral("Pieter"), userPassword);
    int added = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The running number gives each row a new name. Without it the second accepted row would
        // fail with NameTaken instead of testing the password.
        EXPECT_EQ(service->addUser(boss, QStringLiteral("Sipho %1").arg(++added), c.password, false), c.expected);
        EXPECT_EQ(service->updateUser(boss, userId, QStringLiteral("Pieter"), false, c.password), c.expected);
        // The old password depends on the row. If it is accepted, updateUser has just set
        // c.password, so that is the current one; if refused, userPassword still holds. An
        // accepted row therefore changes the password to itself, which is allowed.
        EXPECT_EQ(service->changePassword(pieter, c.expected == SecurityError::None ? c.password : userPassword,
                                          c.password),
                  c.expected);
        if (c.expected == SecurityError::None) {
            // Back to the fixture's password for the next row.
            ASSERT_EQ(service->updateUser(boss, userId, QStringLiteral("Pieter"), false, userPassword),
                      SecurityError::None);
        }
    }

    // A password stored before the rule keeps working until its user changes it.
    auto store = rt::openSqliteSecurityStore(databasePath());
    ASSERT_NE(store, nullptr);
    // Written through the store, because the service would refuse the three-letter password. The
    // store applies no rule of its own and takes the lower-case lookup name as a separate
    // argument.
    rt::StoredUser old;
    old.name = QStringLiteral("Oupa");
    old.hash = *rt::PasswordHash::hash(QStringLiteral("oud"));
    ASSERT_TRUE(store->addUser(old, QStringLiteral("oupa")));
    store.reset();
    reopen();
    const std::int32_t oupa = logIn(QStringLiteral("Oupa"), QStringLiteral("oud"));
    EXPECT_EQ(service->changePassword(oupa, QStringLiteral("oud"), QStringLiteral("nuut")),
              SecurityError::ShortPassword);
    // The refused change must leave the old short password working, or the user would be shut out.
    logIn(QStringLiteral("Oupa"), QStringLiteral("oud"));
    EXPECT_EQ(service->changePassword(oupa, QStringLiteral("oud"), QStringLiteral("Nuwe-Wagwoord-9")),
              SecurityError::None);
}

TEST_F(SecurityServiceTest, UserNamesAreUniqueWhateverTheCase)
{
    const std::int32_t boss = withUsers();
    // The password is long enough, so only the name can be at fault: without its blanks and letter
    // case it equals "Pieter".
    EXPECT_EQ(service->addUser(boss, QStringLiteral(" PIETER "), QStringLiteral("Pieter-Twee-2"), false),
              SecurityError::NameTaken);
    std::int64_t otherId = 0;
    ASSERT_EQ(service->addUser(boss, QStringLiteral("Sipho"), QStringLiteral("Sipho-Wagwoord-3"), false, &otherId),
              SecurityError::None);
    EXPECT_EQ(service->updateUser(boss, otherId, QStringLiteral("annelie"), false, QString()),
              SecurityError::NameTaken);
    EXPECT_EQ(service->updateUser(boss, 424242, QStringLiteral("Ghost"), false, QString()),
              SecurityError::NoSuchUser);
    EXPECT_EQ(service->removeUser(boss, 424242), SecurityError::NoSuchUser);
    // Annelie, Pieter and Sipho. The refused calls neither added nor removed anyone.
    EXPECT_EQ(service->users(boss)->size(), 3u);
}

TEST_F(SecurityServiceTest, NamesAndPasswordsWithQuotesUnicodeAndAThousandCharactersAreData)
{
    const std::int32_t boss = withUsers();
    struct Case
    {
        const char *label;
        QString name;
        QString password;
    };
    // Text that would end an SQL string if it were pasted into a statement, characters outside
    // ASCII and outside the basic plane, and lengths that a fixed buffer or a hash with a limited
    // input would cut off.
    const Case cases[] = {
        {"quotes", QStringLiteral("O'Brien\"; DROP TABLE SecUsers; --"),
         QStringLiteral("pa'ss\"word' OR '1'='1")},
        {"unicode", QStringLiteral("Ñandú Müller 🍇 Ōsaka"), QStringLiteral("wägwoörd-🍊-Ωμέγα")},
        {"thousand", QString(1000, QLatin1Char('n')), QString(1000, QChar(0x00E9))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(service->addUser(boss, c.name, c.password, false), SecurityError::None);
        const rt::LoginResult in = service->login(c.name, c.password);
        ASSERT_EQ(in.error, SecurityError::None);
        EXPECT_EQ(service->sessionUser(in.handle)->name, c.name);
        // One character short must fail. In the thousand-character row this shows that the end of
        // the password counts and that it is not cut at some limit before hashing.
        EXPECT_EQ(service->login(c.name, c.password.left(c.password.size() - 1)).error,
                  SecurityError::WrongPassword);
    }
    // A wrong password typed as quotes or a thousand characters for a known user is refused.
    EXPECT_EQ(service->login(QStringLiteral("Pieter"), QStringLiteral("' OR 1=1 --")).error,
              SecurityError::WrongPassword);
    EXPECT_EQ(service->login(QString(1000, QLatin1Char('\'')), QString(1000, QLatin1Char('"'))).error,
              SecurityError::WrongPassword);
    // Two users from the fixture plus the three rows. It also shows that the DROP TABLE in the
    // first name was stored as text and never run.
    EXPECT_EQ(service->users(boss)->size(), 5u);
}

TEST_F(SecurityServiceTest, AuditTrailRecordsRightsChangesAndHidesUnknownNames)
{
    const std::int32_t boss = withUsers();
    ASSERT_EQ(service->setFlags(boss, userId, QStringLiteral("Agents"), QStringLiteral("1101")),
              SecurityError::None);
    ASSERT_EQ(service->setFlags(boss, userId, QStringLiteral("Agents"), QStringLiteral("1101")),
              SecurityError::None);   // unchanged: not recorded again
    EXPECT_EQ(service->login(QStringLiteral("Typed-My-Secret"), QStringLiteral("x")).error,
              SecurityError::WrongPassword);

    const auto trail = rt::openSqliteSecurityStore(databasePath())->audit();
    ASSERT_TRUE(trail);
    int rightsChanges = 0;
    for (const rt::AuditEntry &e : *trail) {
        if (e.event == QLatin1String("rights-changed")) {
            ++rightsChanges;
            EXPECT_EQ(e.userName, QStringLiteral("Pieter"));
            EXPECT_EQ(e.actor, QStringLiteral("Annelie"));
            EXPECT_EQ(e.detail, QStringLiteral("Agents: 1101"));
            // Exact equality holds because this test never moves the clock.
            EXPECT_EQ(e.atMs, nowMs);
        }
        // The only failed login here used an unknown name, so each such row must have an empty
        // user name. What was typed there may have been a password.
        if (e.event == QLatin1String("login-failed")) {
            EXPECT_TRUE(e.userName.isEmpty());
        }
    }
    EXPECT_EQ(rightsChanges, 1);
}

} // namespace

namespace {

// A second program that holds the database's write lock until it goes: every write of the
// service then fails after the busy time-out, while reads go on.
class WriteLock
{
public:
    explicit WriteLock(const QString &path)
    {
        EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &m_db), SQLITE_OK);
        // EXCLUSIVE takes the lock at once. A plain BEGIN would wait for the first write and block
        // nobody until then.
        EXPECT_EQ(sqlite3_exec(m_db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~WriteLock()
    {
        // Nothing was written, so this only releases the lock. Tests end the object's scope at the
        // point where writing must work again.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
    }

private:
    sqlite3 *m_db = nullptr;
};

TEST_F(SecurityServiceTest, UnknownNamesAreCountedWithoutTheirTextAndStillLockOut)
{
    withUsers();
    const QString typedAsName = QStringLiteral("Geheime-Oes-Wagwoord-93");
    // One failure short of the lock. The next try, in capitals and with blanks around it, has to
    // be counted under the same name to complete the number.
    for (int i = 0; i < LoginThrottle::MaxFailures - 1; ++i)
        EXPECT_EQ(service->login(typedAsName, QStringLiteral("x")).error, SecurityError::WrongPassword);
    // Letter case and surrounding blanks do not make another name.
    EXPECT_EQ(service->login(QStringLiteral(" GEHEIME-OES-WAGWOORD-93 "), QStringLiteral("x")).error,
              SecurityError::LockedOut);
    reopen();   // the key is kept in the database: the count survives a restart
    EXPECT_EQ(service->login(typedAsName, QStringLiteral("x")).error, SecurityError::LockedOut);
    EXPECT_EQ(service->login(QStringLiteral("Ander-Naam"), QStringLiteral("x")).error,
              SecurityError::WrongPassword);
    service.reset();

    // A count an older version kept under the typed text goes at the next opening.
    execSql("INSERT INTO SecFailures VALUES('ou-wagwoord-in-naamboks-12', 1, 0, 0)");
    reopen();
    service.reset();

    const QByteArray bytes = databaseBytes();
    // Searches the text as typed, folded and in capitals, since any of these could have been used
    // as a key. The old row's text must be gone from the bytes as well: SQLite can leave deleted
    // content in free pages, so removing the row alone might not be enough.
    for (const QString &form : {typedAsName, typedAsName.toCaseFolded(), typedAsName.toUpper(),
                                QStringLiteral("ander-naam"), QStringLiteral("ou-wagwoord-in-naamboks-12")}) {
        EXPECT_FALSE(bytes.contains(form.toUtf8())) << form.toStdString();
        EXPECT_FALSE(bytes.contains(QByteArray(reinterpret_cast<const char *>(form.utf16()), form.size() * 2)))
            << form.toStdString();
    }
}

// A login that cannot write its failure count or its audit row is refused, whatever the
// password; once the database can be written again the count and the trail are whole.
TEST_F(SecurityServiceTest, LoginFailsClosedWhenTheDatabaseCannotBeWritten)
{
    withUsers();
    reopen();
    {
        WriteLock lock(databasePath());
        // A known and an unknown name must both answer NotRecorded. A WrongPassword here would
        // give away a guess that was never counted.
        for (const QString &name : {QStringLiteral("Pieter"), QStringLiteral("Onbekend")})
            EXPECT_EQ(service->login(name, QStringLiteral("guess")).error, SecurityError::NotRecorded)
                << name.toStdString();
        const rt::LoginResult right = service->login(QStringLiteral("Pieter"), userPassword);
        EXPECT_EQ(right.error, SecurityError::NotRecorded);
        EXPECT_EQ(right.handle, 0);
    }
    const std::int32_t pieter = logIn(QStringLiteral("Pieter"), userPassword);
    {
        WriteLock lock(databasePath());
        // The new password is also too short, but the wrong old one is dealt with first, and its
        // failure cannot be written.
        EXPECT_EQ(service->changePassword(pieter, QStringLiteral("guess"), QStringLiteral("Nuut-1")),
                  SecurityError::NotRecorded);
    }
    const auto trail = rt::openSqliteSecurityStore(databasePath())->audit();
    ASSERT_TRUE(trail);
    int logins = 0;
    int failed = 0;
    for (const rt::AuditEntry &e : *trail) {
        // The name is compared because withUsers has already logged the supervisor in, which
        // leaves a login row of its own.
        logins += e.event == QLatin1String("login") && e.userName == QLatin1String("Pieter");
        failed += e.event == QLatin1String("login-failed") || e.event == QLatin1String("password-change-failed");
    }
    EXPECT_EQ(logins, 1) << "only the login made while the database could be written";
    EXPECT_EQ(failed, 0);
}

// The same on a database file that the account may not write, in a folder it may write (so the
// database opens for reading). Root may write any file, so the logins run in a child that drops
// to an ordinary account first where the tests run as root.
TEST_F(SecurityServiceTest, LoginFailsClosedOnAReadOnlyDatabaseFile)
{
    withUsers();
    // An SQLite connection must not be carried across a fork, so it is closed here and the child
    // opens its own.
    service.reset();
    // The child may run under another account, which needs to create journal files in this folder.
    // Only the database files themselves are to be unwritable.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
        QFile::setPermissions(dir.file(name), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves only through _exit. A normal return would run the test framework and the
    // fixture's destructors a second time and delete the directory while the parent still uses it.
    if (child == 0) {
        if (!rt::test::leaveRoot())
            ::_exit(9);
        // Makes sure the file really is unwritable for this account. If it could be written, the
        // logins below would prove nothing, so the child reports that as 8.
        if (QFile probe(databasePath()); probe.open(QIODevice::ReadWrite))
            ::_exit(8);
        auto store = rt::openSqliteSecurityStore(databasePath());
        if (!store)
            ::_exit(0);   // refused outright: no login possible at all   // refused outright: no login possible at all
        rt::SecurityService readOnly(std::move(store), [this] { return nowMs; });
        // One try more than the lock needs. NotRecorded or LockedOut is acceptable for each, but
        // WrongPassword would mean that a guess was answered as if it had been counted.
        for (int i = 0; i < LoginThrottle::MaxFailures + 1; ++i)
            if (readOnly.login(QStringLiteral("Pieter"), QStringLiteral("guess")).error == SecurityError::WrongPassword)
                ::_exit(1);
        ::_exit(readOnly.login(QStringLiteral("Pieter"), userPassword).handle == 0 ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Restored before the child's result is judged, because a failing ASSERT below would leave the
    // test with the folder still open to everyone.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0700), 0);
    // The exit code has a meaning only if the child ended by itself, so an end by signal is ruled
    // out first.
    ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a wrong password counted, 2: a login made, 8: the file could be written, "
                                         "9: the account could not be dropped";
}

} // namespace
