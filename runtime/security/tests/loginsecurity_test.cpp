#include "runtime/security/loginsecurity.h"

#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <vector>
#include <set>

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "recordsfixture.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/transaction.h"
#include "runtime/testsupport/integrity.h"
#include "runtime/testsupport/fakesecurityui.h"
#include "runtime/security/accessguard.h"
#include "runtime/security/guardedprocedures.h"
#include "runtime/security/securityservice.h"
#include "runtime/security/securitystore.h"
#include "runtime/testsupport/fulldisk.h"
#include "runtime/testsupport/tempdir.h"
#include "runtime/testsupport/restore.h"
#include "runtime/testsupport/windowhelpers.h"
#include "runtime/ui/appframe.h"
#include "runtime/ui/procedurethreads.h"
#include "runtime/ui/updateform.h"
#include "runtime/ui/window.h"
#include "runtime/ui/message.h"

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
    rt::ds_SetAccess(boss, QStringLiteral("Main"), rt::GuardedProcedures::actionList(QStringLiteral("Main")));
    EXPECT_TRUE(ui.editorShownFor.isEmpty());

    // An unusable database path keeps it closed.
    rt::ds_SetPath(dir.file(QStringLiteral("orva.vrx/not-a-directory")));
    EXPECT_FALSE(rt::ds_CreSec());
    EXPECT_EQ(rt::LoginSecurity::service(), nullptr);
}

// Every byte of every file under the directory.
QByteArray allBytesUnder(const QString &path)
{
    QByteArray all;
    QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            all += f.readAll();
    }
    return all;
}

void runSql(const QString &database, const char *sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(database.toUtf8().constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST_F(LoginSecurityTest, WrongLoginsLeaveNoTypedTextInTheDirectory)
{
    supervisorAndUser();
    const QStringList typed = {QStringLiteral("Wagwoord-In-Naamboks-71"), QStringLiteral("Nog-Een-Geheim-72"),
                               QStringLiteral("Raaiskoot-Wagwoord-73")};
    for (const QString &name : typed.mid(0, 2))
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(loginAs(name, typed[2]), 0);
    EXPECT_EQ(loginAs(QStringLiteral("Pieter"), typed[2]), 0);
    rt::ds_CloseTables();

    const QByteArray bytes = allBytesUnder(dir.path());
    ASSERT_FALSE(bytes.isEmpty());
    for (const QString &text : typed) {
        for (const QString &form : {text, text.toCaseFolded(), text.toUpper()}) {
            EXPECT_FALSE(bytes.contains(form.toUtf8())) << form.toStdString();
            EXPECT_FALSE(bytes.contains(QByteArray(reinterpret_cast<const char *>(form.utf16()), form.size() * 2)))
                << form.toStdString();
        }
    }
}

// Users once set up are never offered again as a "first supervisor": a database that lost them
// is reported as damaged, by its file name (whose "|" the message shows as itself), and nobody
// logs in.
TEST_F(LoginSecurityTest, ADatabaseThatLostItsUsersIsDamagedNotNew)
{
    const struct
    {
        const char *what;
        std::function<void(const QString &)> damage;
    } cases[] = {
        {"user table dropped", [](const QString &db) { runSql(db, "DROP TABLE SecUsers"); }},
        {"users deleted", [](const QString &db) { runSql(db, "DELETE FROM SecUsers"); }},
        {"database emptied",
         [](const QString &db) {
             for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
                 QFile::remove(db + suffix);
             QFile empty(db);
             ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        rt::test::TempDir fresh;
        const QString program = fresh.file(QStringLiteral("orva|2026"));
        ASSERT_TRUE(QDir().mkpath(program));
        rt::ds_CloseTables();
        rt::ds_SetPath(program);
        ASSERT_TRUE(rt::ds_CreSec());
        ui.firstSupervisorAsked = 0;
        ui.messages.clear();
        ASSERT_NE(loginAs(QStringLiteral("Annelie"), QStringLiteral("Sitrus-7")), 0);
        EXPECT_TRUE(QFileInfo::exists(rt::LoginSecurity::usersMarkerPath()));
        rt::ds_CloseTables();

        c.damage(rt::LoginSecurity::databasePath());
        ASSERT_TRUE(rt::ds_CreSec());
        EXPECT_EQ(loginAs(QStringLiteral("Indringer"), QStringLiteral("Nuwe-Baas-1")), 0);
        EXPECT_EQ(ui.firstSupervisorAsked, 1) << "asked only at the first start";
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_TRUE(ui.messages[0].contains(rt::messageLiteral(QDir::toNativeSeparators(rt::LoginSecurity::databasePath()))))
            << ui.messages[0].toStdString();
        EXPECT_EQ(rt::LoginSecurity::service()->hasUsers(), std::optional<bool>(false));
        rt::ds_CloseTables();
    }
}

TEST_F(LoginSecurityTest, OnlyANewProgramDirectoryGetsAFirstSupervisor)
{
    // Users set up before the marker existed: the first opening marks the directory.
    rt::ds_CloseTables();
    {
        rt::SecurityService direct(rt::openSqliteSecurityStore(rt::LoginSecurity::databasePath()));
        ASSERT_EQ(direct.createFirstSupervisor(QStringLiteral("Annelie"), QStringLiteral("Sitrus-7")),
                  SecurityError::None);
    }
    EXPECT_FALSE(QFileInfo::exists(rt::LoginSecurity::usersMarkerPath()));
    ASSERT_TRUE(rt::ds_CreSec());
    EXPECT_TRUE(QFileInfo::exists(rt::LoginSecurity::usersMarkerPath()));
    rt::ds_CloseTables();

    // A directory that lists data sets is not new, marker or not.
    rt::test::TempDir withSets;
    rt::ds_SetPath(withSets.path());
    rt::LoginSecurity::setDataSetsListed([] { return true; });
    ASSERT_TRUE(rt::ds_CreSec());
    EXPECT_EQ(loginAs(QStringLiteral("Indringer"), QStringLiteral("Nuwe-Baas-1")), 0);
    rt::LoginSecurity::setDataSetsListed({});
    EXPECT_EQ(ui.firstSupervisorAsked, 0);
    EXPECT_EQ(ui.messages.size(), 1);
}

} // namespace

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// A user database made by another program or version is refused as it is, byte for byte, with a
// message that names it, in the user's language: one of its tables has other columns, or it holds
// tables and none of ours.
TEST_F(LoginSecurityTest, AUserDatabaseOfAnotherLayoutIsRefusedUnchanged)
{
    const struct
    {
        const char *sql;
        const char *languageFile;
        const char *says;
    } cases[] = {
        {"CREATE TABLE SecUsers(Id INTEGER PRIMARY KEY, Login TEXT, Secret TEXT);"
         "INSERT INTO SecUsers VALUES(1, 'jan', 'x')",
         "", "belongs to another program or version"},
        {"CREATE TABLE SecUsers(Id INTEGER PRIMARY KEY, Login TEXT, Secret TEXT);"
         "INSERT INTO SecUsers VALUES(1, 'jan', 'x')",
         "Afrik.Irf", "behoort aan 'n ander program of weergawe"},
        // Our first tables as we make them, a later one with other columns.
        {"CREATE TABLE SecUsers(Id INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT NOT NULL,"
         " NameKey TEXT NOT NULL UNIQUE, Hash TEXT NOT NULL, Supervisor INTEGER NOT NULL DEFAULT 0);"
         "CREATE TABLE SecAudit(Id INTEGER PRIMARY KEY, Happened TEXT)",
         "", "belongs to another program or version"},
        // Another program's database: none of our tables.
        {"CREATE TABLE Customers(Id INTEGER PRIMARY KEY, Name TEXT);"
         "INSERT INTO Customers VALUES(1, 'Blou Berg')",
         "", "belongs to another program or version"},
        {"CREATE TABLE Customers(Id INTEGER PRIMARY KEY, Name TEXT)", "Afrik.Irf",
         "behoort aan 'n ander program of weergawe"},
        // Another program's database into which an earlier start put the account types: those
        // tables and their marks are Orva's own doing and prove nothing.
        {"CREATE TABLE notes(a, b); INSERT INTO notes VALUES(1, 2);"
         "CREATE TABLE MrA01e(TypeOfDeduction INTEGER, Description TEXT);"
         "CREATE UNIQUE INDEX \"MrA01e$TYPEOFDEDUCTIONKEY\" ON MrA01e(TypeOfDeduction)",
         "", "belongs to another program or version"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        rt::test::TempDir other;
        rt::ds_CloseTables();
        rt::ds_SetPath(other.path());
        rt::ds_SetLanguage(QString::fromLatin1(c.languageFile));
        const QString db = rt::LoginSecurity::databasePath();
        runSql(db, c.sql);
        const QByteArray before = bytesOf(db);
        ASSERT_FALSE(before.isEmpty());
        ui.messages.clear();

        EXPECT_FALSE(rt::ds_CreSec());
        EXPECT_EQ(loginAs(QStringLiteral("Annelie"), QStringLiteral("Sitrus-7")), 0);
        EXPECT_EQ(ui.firstSupervisorAsked, 0);
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_TRUE(ui.messages[0].contains(QString::fromUtf8(c.says))) << ui.messages[0].toStdString();
        EXPECT_TRUE(ui.messages[0].contains(QDir::toNativeSeparators(db))) << ui.messages[0].toStdString();
        EXPECT_EQ(bytesOf(db), before);
        EXPECT_FALSE(QFileInfo::exists(db + QStringLiteral("-wal")));
        EXPECT_FALSE(QFileInfo::exists(db + QStringLiteral("-journal")));
        EXPECT_FALSE(QFileInfo::exists(rt::LoginSecurity::usersMarkerPath()));
    }
    rt::ds_SetLanguage(QString());
}

// The program directory's database may hold the data-sets file before the users are set up: it is
// Orva's, and gets the user tables.
TEST_F(LoginSecurityTest, ADatabaseHoldingOnlyRecordFilesGetsTheUserTables)
{
    rt::test::TempDir other;
    rt::ds_CloseTables();
    rt::ds_SetPath(other.path());
    const QString db = rt::LoginSecurity::databasePath();
    runSql(db, "CREATE TABLE QzS90(DataSetNumber INTEGER, DataSetName TEXT);"
               "CREATE UNIQUE INDEX \"QzS90$KEYDATASETNUMBER\" ON QzS90(DataSetNumber)");
    ASSERT_TRUE(rt::ds_CreSec());
    EXPECT_NE(loginAs(QStringLiteral("Annelie"), QStringLiteral("Sitrus-7")), 0);
    EXPECT_EQ(ui.firstSupervisorAsked, 1);
}

// A log-out whose audit row cannot be written on a full disk still ends the session and says so,
// once; the database stays whole.
TEST_F(LoginSecurityTest, ALogOutThatCannotBeRecordedIsToldOnce)
{
    rt::ds_CloseTables();
    rt::test::FullDisk::install();
    ASSERT_TRUE(rt::ds_CreSec());
    const std::int32_t handle = loginAs(QStringLiteral("Annelie"), QStringLiteral("Sitrus-7"));
    ASSERT_NE(handle, 0);
    ui.messages.clear();
    {
        const rt::test::FullDisk full(dir.path());
        rt::ds_Logout(handle);
        EXPECT_GT(full.refused(), 0);
        EXPECT_EQ(rt::LoginSecurity::currentHandle(), 0);
        EXPECT_EQ(rt::ds_UserAllowed(handle, QStringLiteral("Main")), QString());
        rt::ds_CloseTables();
    }
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].contains(QStringLiteral("the log-out could not be recorded in the user database: "
                                                      "database or disk is full")))
        << ui.messages[0].toStdString();
    EXPECT_EQ(rt::test::integrityCheckOf(rt::LoginSecurity::databasePath()), QStringLiteral("ok"));
    ASSERT_TRUE(rt::ds_CreSec());
}

namespace {

// A user removed by a supervisor at another station while logged in here is told why, once, and
// the log-out is in the trail, once, as every log-out is.
TEST_F(LoginSecurityTest, AUserRemovedAtAnotherStationIsToldOnceAndLoggedOut)
{
    rt::ds_Logout(supervisorAndUser());
    const std::int32_t pieter = loginAs(QStringLiteral("Pieter"), QStringLiteral("Pakhuis-2"));
    ASSERT_NE(pieter, 0);
    ASSERT_EQ(rt::ds_UserAllowed(pieter, QStringLiteral("DataSets")), QString());   // no right set: refused silently

    // The other station: a connection of its own to the same database.
    rt::SecurityService station(rt::openSqliteSecurityStore(rt::LoginSecurity::databasePath()));
    const std::int32_t annelie = station.login(QStringLiteral("Annelie"), QStringLiteral("Sitrus-7")).handle;
    ASSERT_NE(annelie, 0);
    ASSERT_EQ(station.removeUser(annelie, pieterId), SecurityError::None);

    ui.messages.clear();
    for (int call = 0; call < 3; ++call)
        EXPECT_EQ(rt::ds_UserAllowed(pieter, QStringLiteral("Main")), QString());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].contains(QStringLiteral("The user Pieter has been removed by a supervisor")))
        << ui.messages[0].toStdString();
    EXPECT_EQ(rt::LoginSecurity::currentHandle(), 0);
    rt::ds_Logout(pieter);
    EXPECT_EQ(ui.messages.size(), 1);

    const auto trail = rt::openSqliteSecurityStore(rt::LoginSecurity::databasePath())->audit();
    ASSERT_TRUE(trail.has_value());
    int logouts = 0;
    for (const rt::AuditEntry &e : *trail)
        logouts += e.event == QLatin1String("logout") && e.userName == QLatin1String("Pieter");
    EXPECT_EQ(logouts, 1);
}

// Once told, the removed user has no window left to work in: a form still open closes, its
// entries unsaved, as when the program ends (before, its OK still saved what it held).
TEST_F(LoginSecurityTest, AUserRemovedAtAnotherStationHasNoWindowLeftToWorkIn)
{
    rt::AppFrame frame(QStringLiteral("Orva"));
    frame.show();
    const rt::test::OnExit endThreads([] { rt::test::endProcedureThreads(); });
    rt::ds_Logout(supervisorAndUser());
    const std::int32_t pieter = loginAs(QStringLiteral("Pieter"), QStringLiteral("Pakhuis-2"));
    ASSERT_NE(pieter, 0);
    rt::Window *form = nullptr;
    bool ended = false;
    ASSERT_TRUE(rt::ProcedureThreads::start([&] {
        rt::Window w(QStringLiteral("QuickWindow"), QStringLiteral("Farm"));
        w.add({.type = rt::ControlType::Entry, .picture = QStringLiteral("@s4")});
        w.add({.type = rt::ControlType::Button, .text = QStringLiteral("OK")});
        form = &w;
        (void)w.ask();
        form = nullptr;
        ended = true;
    }));
    ASSERT_TRUE(rt::test::pumpUntil([&] { return form && form->isOpen(); }));

    rt::SecurityService station(rt::openSqliteSecurityStore(rt::LoginSecurity::databasePath()));
    const std::int32_t annelie = station.login(QStringLiteral("Annelie"), QStringLiteral("Sitrus-7")).handle;
    ASSERT_NE(annelie, 0);
    ASSERT_EQ(station.removeUser(annelie, pieterId), SecurityError::None);
    ui.messages.clear();
    EXPECT_EQ(rt::ds_UserAllowed(pieter, QStringLiteral("Main")), QString());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(rt::test::pumpUntil([&] { return ended; }));
}

// A user removed by a supervisor at another station while a form here keeps the focus (no window
// gains it, so no right is asked for): the form's next save writes nothing, whether a single
// write or a transaction, and says why at once in the user's language; then the user is told
// once and the windows close, as when a window gains the focus. Nothing more is written under that
// session; the next login writes again.
TEST_F(LoginSecurityTest, AUserRemovedAtAnotherStationWritesNothingMoreThoughNoWindowGainedTheFocus)
{
    rt::AppFrame frame(QStringLiteral("Orva"));
    frame.show();
    const rt::test::TempDir data;
    rt::test::FixtureFiles files(data.path());
    files.addFarm(QStringLiteral("F1"));   // before any login
    rt::ds_Logout(supervisorAndUser());
    const std::int32_t pieter = loginAs(QStringLiteral("Pieter"), QStringLiteral("Pakhuis-2"));
    ASSERT_NE(pieter, 0);
    files.addFarm(QStringLiteral("F2"));
    ASSERT_EQ(files.farmFile.records(), 2);

    rt::SecurityService station(rt::openSqliteSecurityStore(rt::LoginSecurity::databasePath()));
    const std::int32_t annelie = station.login(QStringLiteral("Annelie"), QStringLiteral("Sitrus-7")).handle;
    ASSERT_NE(annelie, 0);
    ASSERT_EQ(station.removeUser(annelie, pieterId), SecurityError::None);
    ui.messages.clear();

    const QString refused =
        QStringLiteral("Nothing was saved: the user Pieter has been removed by a supervisor at another station.");
    files.accessFarm.primeRecord();
    rt::test::setText(files.farm.FarmCode, QStringLiteral("F3"));
    rt::test::setText(files.farm.Tag, QStringLiteral("F3"));
    EXPECT_FALSE(files.accessFarm.tryInsert());
    EXPECT_EQ(rt::ThreadContext::current().errorCode(), rt::fileerror::AccessDenied);
    EXPECT_EQ(rt::ThreadContext::current().errorText(), refused);
    {
        rt::Transaction transaction;
        EXPECT_FALSE(transaction.begin(1, {&files.farmFile}));
        EXPECT_EQ(rt::ThreadContext::current().errorCode(), rt::fileerror::AccessDenied);
        EXPECT_EQ(rt::ThreadContext::current().errorText(), refused);
    }
    EXPECT_EQ(files.farmFile.records(), 2);
    EXPECT_EQ(rt::LoginSecurity::currentHandle(), 0);
    ASSERT_TRUE(rt::test::pumpUntil([&] { return !ui.messages.empty(); }));
    QCoreApplication::processEvents();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].contains(QStringLiteral("The user Pieter has been removed by a supervisor")))
        << ui.messages[0].toStdString();
    EXPECT_EQ(rt::ds_UserAllowed(pieter, QStringLiteral("Main")), QString());
    EXPECT_EQ(ui.messages.size(), 1u);

    // In Afrikaans as well, while the session stays ended.
    rt::ds_SetLanguage(QStringLiteral("Afrik.Irf"));
    EXPECT_FALSE(files.accessFarm.tryInsert());
    EXPECT_EQ(rt::ThreadContext::current().errorText(),
              QStringLiteral("Niks is gestoor nie: die gebruiker Pieter is by 'n ander werkstasie deur 'n "
                             "toesighouer verwyder."));
    rt::ds_SetLanguage(QString());

    ASSERT_NE(loginAs(QStringLiteral("Annelie"), QStringLiteral("Sitrus-7")), 0);
    EXPECT_TRUE(files.accessFarm.tryInsert());
    EXPECT_EQ(files.farmFile.records(), 3);
}

// A user removed at another station while a form here holds a record it wrote early (a new
// record written for what is typed under it): the session writes nothing more, yet the form's
// Cancel, or its closing as the session ends, still takes that record back, and nothing else is
// written. Before, the removal was refused as any write, and the half-entered record stayed.
TEST_F(LoginSecurityTest, ARemovedUsersFormStillTakesBackWhatItWroteEarlyAndWritesNothingElse)
{
    const rt::test::TempDir data;
    rt::test::FixtureFiles files(data.path());
    files.addFarm(QStringLiteral("F1"));   // before any login
    const std::int32_t boss = supervisorAndUser();
    rt::ds_Logout(boss);
    rt::SecurityService station(rt::openSqliteSecurityStore(rt::LoginSecurity::databasePath()));
    const std::int32_t annelie = station.login(QStringLiteral("Annelie"), QStringLiteral("Sitrus-7")).handle;
    ASSERT_NE(annelie, 0);
    const rt::test::OnExit endThreads([] { rt::test::endProcedureThreads(); });
    for (const bool byCancel : {true, false}) {
        SCOPED_TRACE(byCancel ? "Cancel" : "the windows closing");
        std::optional<rt::AppFrame> frame;
        if (!byCancel) {
            frame.emplace(QStringLiteral("Orva"));
            frame->show();
        }
        if (pieterId == 0)
            ASSERT_EQ(station.addUser(annelie, QStringLiteral("Pieter"), QStringLiteral("Pakhuis-2"), false, &pieterId),
                      SecurityError::None);
        ASSERT_NE(loginAs(QStringLiteral("Pieter"), QStringLiteral("Pakhuis-2")), 0);

        enum { Write = 1, Ok, Cancel };
        rt::Window *form = nullptr;
        bool written = false, ended = false;
        ASSERT_TRUE(rt::ProcedureThreads::start([&] {
            rt::test::FixtureFiles mine(data.path());   // the form's own procedure thread
            mine.accessFarm.primeRecord();
            rt::test::setText(mine.farm.FarmCode, QStringLiteral("F2"));
            rt::test::setText(mine.farm.Tag, QStringLiteral("F2"));
            rt::ThreadContext::current().globalRequest = rt::request::Insert;
            rt::Window w(QStringLiteral("QuickWindow"), QStringLiteral("Farm"));
            w.add({.type = rt::ControlType::Button, .text = QStringLiteral("Write")});
            w.add({.type = rt::ControlType::Button, .text = QStringLiteral("OK")});
            w.add({.type = rt::ControlType::Button, .text = QStringLiteral("Cancel")});
            rt::UpdateForm updates(w, *mine.relateFarm);
            updates.setOkControl(Ok);
            updates.setCancelControl(Cancel);
            w.on(rt::Event::Accepted, Write, [&] { written = updates.writeNewRecordNow(); });
            form = &w;
            (void)updates.run();
            form = nullptr;
            ended = true;
        }));
        ASSERT_TRUE(rt::test::pumpUntil([&] { return form && form->isOpen(); }));
        form->post(rt::Event::Accepted, Write);
        ASSERT_TRUE(rt::test::pumpUntil([&] { return written; }));
        ASSERT_EQ(files.farmFile.records(), 2);

        ASSERT_EQ(station.removeUser(annelie, pieterId), SecurityError::None);
        pieterId = 0;
        ui.messages.clear();
        files.accessFarm.primeRecord();
        rt::test::setText(files.farm.FarmCode, QStringLiteral("F3"));
        rt::test::setText(files.farm.Tag, QStringLiteral("F3"));
        EXPECT_FALSE(files.accessFarm.tryInsert());   // the session has ended
        if (byCancel)
            form->post(rt::Event::Accepted, Cancel);
        EXPECT_TRUE(rt::test::pumpUntil([&] { return ended; }));
        EXPECT_EQ(files.farmFile.records(), 1) << "the farm written early stayed, or another was written";
        EXPECT_EQ(rt::LoginSecurity::currentHandle(), 0);
        EXPECT_FALSE(files.accessFarm.tryInsert());   // still nothing else
        EXPECT_EQ(files.farmFile.records(), 1);
        rt::test::pump(50);
    }
}

// The write check runs on every thread that writes: worker threads writing side by side while
// their user is removed and logged in again, and the layer is closed and opened again, never find
// the session half changed. Each write is either made under a live session or refused in the
// words for a removed user; nothing crashes.
TEST_F(LoginSecurityTest, TheWriteCheckIsSafeOnEveryThreadThatWrites)
{
    const std::int32_t boss = supervisorAndUser();
    rt::ds_Logout(boss);
    const rt::test::TempDir data;
    constexpr int Writers = 4;
    std::atomic<bool> stop{false};
    std::atomic<int> made{0}, refused{0}, wrong{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < Writers; ++t) {
        writers.emplace_back([&, t] {
            rt::test::ThreadScope scope(10 + t);
            rt::test::TempDir own;   // a data set of its own: no writer waits for another
            rt::test::FixtureFiles files(own.path());
            bool added = false;   // the farm added last is still to be deleted
            while (!stop.load()) {
                bool written = false;
                if (added) {
                    written = files.accessFarm.tryDelete();
                    added = !written;
                } else {
                    files.accessFarm.primeRecord();
                    rt::test::setText(files.farm.FarmCode, QStringLiteral("F%1").arg(t));
                    rt::test::setText(files.farm.Tag, QStringLiteral("F%1").arg(t));
                    written = added = files.accessFarm.tryInsert();
                }
                if (written)
                    ++made;
                else if (rt::ThreadContext::current().errorText().contains(QStringLiteral("has been removed")))
                    ++refused;
                else
                    ++wrong;
            }
        });
    }
    rt::SecurityService station(rt::openSqliteSecurityStore(rt::LoginSecurity::databasePath()));
    const std::int32_t annelie = station.login(QStringLiteral("Annelie"), QStringLiteral("Sitrus-7")).handle;
    ASSERT_NE(annelie, 0);
    for (int round = 0; round < 6; ++round) {
        if (pieterId == 0)
            ASSERT_EQ(station.addUser(annelie, QStringLiteral("Pieter"), QStringLiteral("Pakhuis-2"), false, &pieterId),
                      SecurityError::None);
        ASSERT_NE(loginAs(QStringLiteral("Pieter"), QStringLiteral("Pakhuis-2")), 0);
        QThread::msleep(5);
        ASSERT_EQ(station.removeUser(annelie, pieterId), SecurityError::None);
        pieterId = 0;
        QThread::msleep(5);
        rt::ds_CloseTables();
        ASSERT_TRUE(rt::ds_CreSec());
    }
    stop = true;
    for (std::thread &w : writers)
        w.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(made.load(), 0);
    EXPECT_GT(refused.load(), 0);
}

} // namespace
