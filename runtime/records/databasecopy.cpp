// Whole-database copies; see databasecopy.h.
#include "runtime/records/databasecopy.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include <sqlite3.h>

#include <QFile>

#include "runtime/records/connection.h"

namespace rt {

namespace {

// A unique_ptr calls its deleter only on a non-null handle, so each early return below closes
// whatever was opened and nothing else.
struct CloseDb
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, CloseDb>;

// Opens a handle outside the per-thread Connection cache, owned by the caller. On failure it
// returns null and, if `error` is given, sets it to the path and SQLite's text.
Db openDb(const QString &path, int flags, QString *error)
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    // Ownership is taken before the result is looked at: a failed open usually still hands back a
    // handle, which carries the error text and has to be closed.
    Db owned(db);
    if (rc != SQLITE_OK) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, db ? QString::fromUtf8(sqlite3_errmsg(db))
                                                             : QString::fromUtf8(sqlite3_errstr(rc)));
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    // Connection::open does not run for this handle, so the key collation is registered here;
    // SQLite cannot run a statement that needs a collation the connection lacks.
    records::registerNoCaseCollation(db);
    return owned;
}

QString dbError(sqlite3 *db, const QString &path)
{
    return QStringLiteral("%1: %2").arg(path, QString::fromUtf8(sqlite3_errmsg(db)));
}

// Copies every page of `from` into `to` in one step (one read transaction on the source, one
// write transaction on the destination).
bool copyPages(sqlite3 *from, sqlite3 *to, const QString &toPath, QString *error)
{
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup) {
        if (error)
            *error = dbError(to, toPath);
        return false;
    }
    // Cleared so that a value left by some earlier call is not reported as the cause of this
    // failure.
    errno = 0;
    // With -1 all remaining pages go in one call, so only SQLITE_DONE is success. The mask below
    // reduces an extended code to its primary one: 778 (a failed write) & 0xFF gives 10,
    // SQLITE_IOERR.
    const int rc = sqlite3_backup_step(backup, -1);
    // What the system said where the disk failed ("File too large" past a file-size limit): the
    // step's own word for it is only "disk I/O error". The backup step leaves no error on the
    // connection, so the failed call's errno is taken at once.
    const int systemError = (rc & 0xFF) == SQLITE_IOERR ? errno : 0;
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(toPath, systemError != 0
                                                              ? QString::fromLocal8Bit(std::strerror(systemError))
                                                              : QString::fromUtf8(sqlite3_errstr(rc)));
        return false;
    }
    return true;
}

} // namespace

// Builds the copy under a ".part" name and renames it last, so an existing `to` is left alone
// until the new copy is complete.
bool snapshotDatabase(const QString &from, const QString &to, QString *error)
{
    Db source = openDb(from, SQLITE_OPEN_READONLY, error);
    if (!source)
        return false;
    sqlite3_busy_timeout(source.get(), records::DefaultBusyMs);
    const QString partial = to + QStringLiteral(".part");
    // A partial file left by an interrupted run would otherwise be opened as an existing database.
    QFile::remove(partial);
    bool ok = false;
    {
        // The inner scope closes the copy before the file is renamed or removed.
        Db copy = openDb(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
        // The copy is one file on its own: no write-ahead log beside it.
        ok = copy && copyPages(source.get(), copy.get(), to, error)
             && sqlite3_exec(copy.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (copy && !ok && error && error->isEmpty())
            *error = dbError(copy.get(), to);
    }
    if (ok) {
        // QFile::rename does not overwrite, so the old file has to go first.
        QFile::remove(to);
        ok = QFile::rename(partial, to);
        if (!ok && error)
            *error = QStringLiteral("%1: cannot be written").arg(to);
    }
    if (!ok)
        QFile::remove(partial);
    return ok;
}

bool checkDatabase(const QString &path, QStringList *tables, QString *error)
{
    if (!QFile::exists(path)) {
        if (error)
            *error = QStringLiteral("%1: the file is missing").arg(path);
        return false;
    }
    Db db = openDb(path, SQLITE_OPEN_READONLY, error);
    if (!db)
        return false;
    sqlite3_stmt *stmt = nullptr;
    // Opening reads nothing yet, so a file that is no database is found out here. A sound one
    // gives a single row "ok"; otherwise the first row describes a problem.
    bool ok = sqlite3_prepare_v2(db.get(), "PRAGMA quick_check", -1, &stmt, nullptr) == SQLITE_OK
              && sqlite3_step(stmt) == SQLITE_ROW
              && QLatin1String(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))) == QLatin1String("ok");
    sqlite3_finalize(stmt);
    if (!ok) {
        if (error)
            *error = QStringLiteral("%1: the database is damaged or not a database").arg(path);
        return false;
    }
    QStringList names;
    if (sqlite3_prepare_v2(db.get(), "SELECT name FROM sqlite_schema WHERE type='table' ORDER BY name", -1, &stmt,
                           nullptr)
        == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW)
            names.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
    }
    sqlite3_finalize(stmt);
    // A zero-byte file is a valid empty database to SQLite and passes the check above, so it is
    // refused here. `tables` is written only on success.
    if (names.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1: the database holds no files").arg(path);
        return false;
    }
    if (tables)
        *tables = names;
    return true;
}

// Overwrites the target's pages through SQLite instead of swapping the file, so the target's locks
// are respected, with waits bounded by `busyMs`. An unfinished copy is rolled back.
bool replaceDatabaseContent(const QString &source, const QString &target, int busyMs, QString *error)
{
    Db from = openDb(source, SQLITE_OPEN_READONLY, error);
    if (!from)
        return false;
    Db to = openDb(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
    if (!to)
        return false;
    sqlite3_busy_timeout(to.get(), busyMs);
    return copyPages(from.get(), to.get(), target, error);
}

} // namespace rt
