// The security store on SQLite: four tables of the program directory's database, read and
// written with bound parameters only. Several processes may share the database (WAL journal,
// a busy time-out of 2 s); the service's check-then-write rules run inside transaction().
#include "runtime/security/securitystore.h"

#include <memory>

#include <QStringList>

#include <sodium.h>
#include <sqlite3.h>

#include "runtime/core/threadcontext.h"
#include "runtime/records/fileerrors.h"

namespace rt {

SecurityStore::~SecurityStore() = default;

namespace {

constexpr int kStoreError = 90;   // the runtime's "file system error" number
constexpr int kBusyMs = 2000;
constexpr qsizetype kKeyBytes = 32;   // crypto_generichash_KEYBYTES

const char *const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS SecUsers(Id INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT NOT NULL,"
    " NameKey TEXT NOT NULL UNIQUE, Hash TEXT NOT NULL, Supervisor INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS SecRights(UserId INTEGER NOT NULL, RightsKey TEXT NOT NULL,"
    " Flags TEXT NOT NULL, PRIMARY KEY(UserId, RightsKey))",
    "CREATE TABLE IF NOT EXISTS SecFailures(NameKey TEXT PRIMARY KEY, Count INTEGER NOT NULL,"
    " WindowStart INTEGER NOT NULL, LockedUntil INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS SecKeys(Name TEXT PRIMARY KEY, Value BLOB NOT NULL)",
    "CREATE TABLE IF NOT EXISTS SecAudit(Id INTEGER PRIMARY KEY AUTOINCREMENT, At INTEGER NOT NULL,"
    " Event TEXT NOT NULL, UserName TEXT NOT NULL, Actor TEXT NOT NULL, Detail TEXT NOT NULL)",
};

// The columns of each table, as the statements above make them: a stored table of the same name
// with other columns belongs to another program or version.
const struct
{
    const char *table;
    const char *columns;
} kLayout[] = {
    {"SecUsers", "Id,Name,NameKey,Hash,Supervisor"},
    {"SecRights", "UserId,RightsKey,Flags"},
    {"SecFailures", "NameKey,Count,WindowStart,LockedUntil"},
    {"SecKeys", "Name,Value"},
    {"SecAudit", "Id,At,Event,UserName,Actor,Detail"},
};

struct DbCloser
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer
{
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

// One prepared statement with its parameters bound in order.
class Query
{
public:
    Query(sqlite3 *db, const char *sql)
    {
        sqlite3_stmt *s = nullptr;
        m_ok = sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK;
        m_stmt.reset(s);
    }

    Query &bind(const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        m_ok = m_ok && sqlite3_bind_text(m_stmt.get(), ++m_index, utf8.constData(), utf8.size(),
                                         SQLITE_TRANSIENT) == SQLITE_OK;
        return *this;
    }
    Query &bind(const QByteArray &bytes) { return bind(QString::fromLatin1(bytes)); }
    Query &bindBlob(const QByteArray &bytes)
    {
        m_ok = m_ok && sqlite3_bind_blob(m_stmt.get(), ++m_index, bytes.constData(), int(bytes.size()),
                                         SQLITE_TRANSIENT) == SQLITE_OK;
        return *this;
    }
    Query &bind(std::int64_t value)
    {
        m_ok = m_ok && sqlite3_bind_int64(m_stmt.get(), ++m_index, value) == SQLITE_OK;
        return *this;
    }

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return m_ok ? sqlite3_step(m_stmt.get()) : SQLITE_ERROR; }
    bool run() { return step() == SQLITE_DONE; }

    QString text(int column) const
    {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt.get(), column));
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt.get(), column)) : QString();
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(m_stmt.get(), column); }
    QByteArray blob(int column) const
    {
        const auto *p = static_cast<const char *>(sqlite3_column_blob(m_stmt.get(), column));
        return p ? QByteArray(p, sqlite3_column_bytes(m_stmt.get(), column)) : QByteArray();
    }

private:
    std::unique_ptr<sqlite3_stmt, StmtFinalizer> m_stmt;
    int m_index = 0;
    bool m_ok = false;
};

StoredUser userFrom(const Query &q)
{
    StoredUser u;
    u.id = q.integer(0);
    u.name = q.text(1);
    u.hash = q.text(2).toLatin1();
    u.supervisor = q.integer(3) != 0;
    return u;
}

class SqliteSecurityStore final : public SecurityStore
{
public:
    explicit SqliteSecurityStore(Db db) : m_db(std::move(db)) {}

    bool transaction(const std::function<bool()> &work) override
    {
        if (m_depth > 0) {
            ++m_depth;
            const bool ok = work();
            --m_depth;
            return ok;
        }
        if (!exec("BEGIN IMMEDIATE"))
            return fail();
        ++m_depth;
        const bool ok = work();
        --m_depth;
        if (ok && exec("COMMIT"))
            return true;
        (void)exec("ROLLBACK");
        return fail();
    }

    std::optional<std::vector<StoredUser>> users() override
    {
        Query q(m_db.get(), "SELECT Id, Name, Hash, Supervisor FROM SecUsers ORDER BY NameKey");
        std::vector<StoredUser> out;
        int rc;
        while ((rc = q.step()) == SQLITE_ROW)
            out.push_back(userFrom(q));
        if (rc != SQLITE_DONE)
            return failed<std::vector<StoredUser>>();
        return out;
    }

    StoreStatus findUser(const QString &nameKey, StoredUser &out) override
    {
        Query q(m_db.get(), "SELECT Id, Name, Hash, Supervisor FROM SecUsers WHERE NameKey = ?");
        q.bind(nameKey);
        return readUser(q, out);
    }

    StoreStatus userById(std::int64_t id, StoredUser &out) override
    {
        Query q(m_db.get(), "SELECT Id, Name, Hash, Supervisor FROM SecUsers WHERE Id = ?");
        q.bind(id);
        return readUser(q, out);
    }

    std::optional<std::int64_t> addUser(const StoredUser &user, const QString &nameKey) override
    {
        Query q(m_db.get(),
                "INSERT INTO SecUsers(Name, NameKey, Hash, Supervisor) VALUES(?, ?, ?, ?)");
        q.bind(user.name).bind(nameKey).bind(user.hash).bind(std::int64_t(user.supervisor));
        if (!q.run())
            return failed<std::int64_t>();
        return sqlite3_last_insert_rowid(m_db.get());
    }

    bool updateUser(const StoredUser &user, const QString &nameKey) override
    {
        Query q(m_db.get(),
                "UPDATE SecUsers SET Name = ?, NameKey = ?, Hash = ?, Supervisor = ? WHERE Id = ?");
        q.bind(user.name).bind(nameKey).bind(user.hash).bind(std::int64_t(user.supervisor))
            .bind(user.id);
        return q.run() ? sqlite3_changes(m_db.get()) == 1 : fail();
    }

    std::optional<std::int64_t> changeCount() override
    {
        Query q(m_db.get(), "PRAGMA data_version");
        if (q.step() != SQLITE_ROW)
            return std::nullopt;
        return q.integer(0);
    }

    bool removeUser(std::int64_t id) override
    {
        Query rights(m_db.get(), "DELETE FROM SecRights WHERE UserId = ?");
        Query user(m_db.get(), "DELETE FROM SecUsers WHERE Id = ?");
        return (rights.bind(id).run() && user.bind(id).run()) || fail();
    }

    std::optional<int> supervisorCount() override
    {
        Query q(m_db.get(), "SELECT COUNT(*) FROM SecUsers WHERE Supervisor <> 0");
        if (q.step() != SQLITE_ROW)
            return failed<int>();
        return int(q.integer(0));
    }

    StoreStatus flags(std::int64_t userId, const QString &rightsKey, QString &out) override
    {
        Query q(m_db.get(), "SELECT Flags FROM SecRights WHERE UserId = ? AND RightsKey = ?");
        q.bind(userId).bind(rightsKey);
        const int rc = q.step();
        if (rc == SQLITE_ROW) {
            out = q.text(0);
            return StoreStatus::Ok;
        }
        if (rc == SQLITE_DONE)
            return StoreStatus::NotFound;
        fail();
        return StoreStatus::Failed;
    }

    bool setFlags(std::int64_t userId, const QString &rightsKey, const QString &flags) override
    {
        Query q(m_db.get(), "INSERT INTO SecRights(UserId, RightsKey, Flags) VALUES(?, ?, ?)"
                            " ON CONFLICT(UserId, RightsKey) DO UPDATE SET Flags = excluded.Flags");
        return q.bind(userId).bind(rightsKey).bind(flags).run() || fail();
    }

    StoreStatus failures(const QString &nameKey, LoginFailures &out) override
    {
        Query q(m_db.get(),
                "SELECT Count, WindowStart, LockedUntil FROM SecFailures WHERE NameKey = ?");
        q.bind(nameKey);
        const int rc = q.step();
        if (rc == SQLITE_ROW) {
            out.count = int(q.integer(0));
            out.windowStart = q.integer(1);
            out.lockedUntil = q.integer(2);
            return StoreStatus::Ok;
        }
        if (rc == SQLITE_DONE)
            return StoreStatus::NotFound;
        fail();
        return StoreStatus::Failed;
    }

    bool setFailures(const QString &nameKey, const LoginFailures &state) override
    {
        Query q(m_db.get(),
                "INSERT INTO SecFailures(NameKey, Count, WindowStart, LockedUntil) VALUES(?, ?, ?, ?)"
                " ON CONFLICT(NameKey) DO UPDATE SET Count = excluded.Count,"
                " WindowStart = excluded.WindowStart, LockedUntil = excluded.LockedUntil");
        q.bind(nameKey).bind(std::int64_t(state.count)).bind(state.windowStart)
            .bind(state.lockedUntil);
        return q.run() || fail();
    }

    bool clearFailures(const QString &nameKey) override
    {
        Query q(m_db.get(), "DELETE FROM SecFailures WHERE NameKey = ?");
        return q.bind(nameKey).run() || fail();
    }

    std::optional<QByteArray> unknownNameKey() override
    {
        std::optional<QByteArray> key;
        const bool ok = transaction([&] {
            Query read(m_db.get(), "SELECT Value FROM SecKeys WHERE Name = 'UnknownNames'");
            const int rc = read.step();
            if (rc == SQLITE_ROW && read.blob(0).size() == kKeyBytes) {
                key = read.blob(0);
                return true;
            }
            if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                return false;
            if (sodium_init() < 0)
                return false;
            QByteArray made(kKeyBytes, Qt::Uninitialized);
            randombytes_buf(made.data(), size_t(made.size()));
            Query write(m_db.get(), "INSERT OR REPLACE INTO SecKeys(Name, Value) VALUES('UnknownNames', ?)");
            if (!write.bindBlob(made).run())
                return false;
            key = made;
            return true;
        });
        if (!ok)
            return failed<QByteArray>();
        return key;
    }

    bool appendAudit(const AuditEntry &e) override
    {
        Query q(m_db.get(), "INSERT INTO SecAudit(At, Event, UserName, Actor, Detail)"
                            " VALUES(?, ?, ?, ?, ?)");
        q.bind(e.atMs).bind(e.event).bind(e.userName).bind(e.actor).bind(e.detail);
        return q.run() || fail();
    }

    std::optional<std::vector<AuditEntry>> audit() override
    {
        Query q(m_db.get(), "SELECT At, Event, UserName, Actor, Detail FROM SecAudit ORDER BY Id");
        std::vector<AuditEntry> out;
        int rc;
        while ((rc = q.step()) == SQLITE_ROW)
            out.push_back({q.integer(0), q.text(1), q.text(2), q.text(3), q.text(4)});
        if (rc != SQLITE_DONE)
            return failed<std::vector<AuditEntry>>();
        return out;
    }

private:
    bool exec(const char *sql) { return sqlite3_exec(m_db.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    // Records the database's last error on the thread; always false so callers can return it.
    bool fail()
    {
        ThreadContext::current().setError(kStoreError,
                                          QString::fromUtf8(sqlite3_errmsg(m_db.get())));
        return false;
    }
    template<typename T>
    std::optional<T> failed()
    {
        fail();
        return std::nullopt;
    }

    StoreStatus readUser(Query &q, StoredUser &out)
    {
        const int rc = q.step();
        if (rc == SQLITE_ROW) {
            out = userFrom(q);
            return StoreStatus::Ok;
        }
        if (rc == SQLITE_DONE)
            return StoreStatus::NotFound;
        fail();
        return StoreStatus::Failed;
    }

    Db m_db;
    int m_depth = 0;   // nesting of transaction(); only the outermost begins and commits
};

} // namespace

namespace {

// What the database holds, read before anything is written to it.
struct Survey
{
    bool readable = false;
    QString otherLayout;   // the first of our tables held with other columns
    bool ours = false;     // holds one of our tables, or the record driver's marks
    bool empty = true;     // holds no table, index, view or trigger at all
};

bool isAccountTypeTable(const QString &table)
{
    return table.compare(QLatin1String("MrA01a"), Qt::CaseInsensitive) == 0
           || table.compare(QLatin1String("MrA01e"), Qt::CaseInsensitive) == 0;
}

// A database that is not Orva's user database (one of our tables with other columns, or tables
// and none of ours) is refused before anything is written to it: not even its journal mode
// changes. The program directory's database also holds the record driver's files, whose marks
// make a database Orva's too.
Survey survey(sqlite3 *db)
{
    Survey s;
    {
        sqlite3_stmt *raw = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT type, name, tbl_name FROM sqlite_schema", -1, &raw, nullptr) != SQLITE_OK)
            return s;
        std::unique_ptr<sqlite3_stmt, StmtFinalizer> q(raw);
        auto column = [raw](int i) {
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(raw, i)));
        };
        int rc;
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
            // The account types are put into the program directory by Orva itself (a start of
            // an earlier version did so before this check): their tables and marks prove nothing,
            // and alone they leave the database as good as new.
            if (isAccountTypeTable(column(2)))
                continue;
            s.empty = false;
            const QString name = column(1);
            // The record driver's marks: its layout table, and its keys as indexes "table$KEY".
            if (name.compare(QLatin1String("OrvaLayouts"), Qt::CaseInsensitive) == 0
                || (column(0) == QLatin1String("index")
                    && name.startsWith(column(2) + QLatin1Char('$'), Qt::CaseInsensitive)))
                s.ours = true;
            for (const auto &t : kLayout)
                if (name.compare(QLatin1String(t.table), Qt::CaseInsensitive) == 0)
                    s.ours = true;
        }
        if (rc != SQLITE_DONE)
            return s;
    }
    for (const auto &t : kLayout) {
        sqlite3_stmt *raw = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info(?1)", -1, &raw, nullptr) != SQLITE_OK)
            return s;
        std::unique_ptr<sqlite3_stmt, StmtFinalizer> q(raw);
        sqlite3_bind_text(raw, 1, t.table, -1, SQLITE_STATIC);
        QStringList columns;
        int rc;
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
            columns << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(raw, 0)));
        if (rc != SQLITE_DONE)
            return s;
        if (!columns.isEmpty() && columns.join(QLatin1Char(',')) != QLatin1String(t.columns)) {
            s.otherLayout = QString::fromLatin1(t.table);
            break;
        }
    }
    s.readable = true;
    return s;
}

} // namespace

std::unique_ptr<SecurityStore> openSqliteSecurityStore(const QString &databasePath, int *sqliteResult)
{
    if (sqliteResult)
        *sqliteResult = SQLITE_OK;
    sqlite3 *raw = nullptr;
    const QByteArray path = databasePath.toUtf8();
    const int rc = sqlite3_open_v2(path.constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                                   nullptr);
    Db db(raw);
    auto setUpFailed = [&] {
        ThreadContext::current().setError(
            kStoreError, raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QString(), databasePath);
        if (sqliteResult)
            *sqliteResult = raw ? (sqlite3_errcode(raw) & 0xFF) : (rc & 0xFF);
        return nullptr;
    };
    if (rc != SQLITE_OK)
        return setUpFailed();
    sqlite3_busy_timeout(raw, kBusyMs);
    // A database of another layout or of another program is refused before anything is written
    // to it; one that cannot be read is not written to either.
    const Survey found = survey(raw);
    if (!found.readable)
        return setUpFailed();
    if (!found.otherLayout.isEmpty() || (!found.empty && !found.ours)) {
        ThreadContext::current().setError(
            fileerror::InvalidDataFile,
            found.otherLayout.isEmpty() ? QStringLiteral("The database holds none of the user tables.")
                                        : QStringLiteral("The table %1 has another layout.").arg(found.otherLayout),
            databasePath);
        return nullptr;
    }
    sqlite3_exec(raw, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    // The tables are made in one transaction: one write to the disk, and a start cut short
    // leaves all of them or none. Deferred: where they all exist nothing is written and no other
    // station's writer is waited for.
    if (sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return setUpFailed();
    for (const char *sql : kSchema) {
        if (sqlite3_exec(raw, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            auto failed = setUpFailed();
            sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
            return failed;
        }
    }
    if (sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        auto failed = setUpFailed();
        sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
        return failed;
    }
    // Deleted rows leave no bytes behind, and failure counts kept by an older version under the
    // typed text of an unknown name (perhaps a password) are dropped; they are counted under a
    // keyed hash ("#…") now. A database that cannot be written keeps them until it can.
    sqlite3_exec(raw, "PRAGMA secure_delete=ON", nullptr, nullptr, nullptr);
    sqlite3_exec(raw,
                 "DELETE FROM SecFailures WHERE NameKey NOT LIKE '#%'"
                 " AND NameKey NOT IN (SELECT NameKey FROM SecUsers)",
                 nullptr, nullptr, nullptr);
    return std::make_unique<SqliteSecurityStore>(std::move(db));
}

} // namespace rt
