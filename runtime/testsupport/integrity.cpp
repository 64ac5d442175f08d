/*
 * Opens a database file directly through SQLite, past the program's own driver, to check it,
 * damage it or write to it. Each function opens a connection with the collation registered, runs
 * its SQL, copies the result or error text and closes the connection again.
 */
#include "runtime/testsupport/integrity.h"

#include <sqlite3.h>

#include "runtime/core/fixedstring.h"

namespace rt::test {

QString integrityCheck(const QString &dir)
{
    return integrityCheckOf(dir + QStringLiteral("/orva.vrx"));
}

namespace {

// `database` opened with the program's collation, which its indexes name.
sqlite3 *openWithCollation(const QString &database)
{
    // The caller owns the handle and closes it.
    sqlite3 *db = nullptr;
    sqlite3_open(database.toUtf8().constData(), &db);
    sqlite3_create_collation(db, "ORVA_NOCASE", SQLITE_UTF8, nullptr,
                             [](void *, int n1, const void *a, int n2, const void *b) {
                                 // SQLite gives lengths in bytes and no terminating zero, so both
                                 // must be passed on.
                                 return compareNoCase(QString::fromUtf8(static_cast<const char *>(a), n1),
                                                      QString::fromUtf8(static_cast<const char *>(b), n2));
                             });
    return db;
}

} // namespace

QString runAsAnotherStation(const QString &database, const char *sql)
{
    sqlite3 *db = openWithCollation(database);
    QString complaint;
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        complaint = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_close(db);
    return complaint;
}

QString integrityCheckOf(const QString &database)
{
    sqlite3 *db = openWithCollation(database);
    sqlite3_stmt *stmt = nullptr;
    QString result;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    else
        result = QString::fromUtf8(sqlite3_errmsg(db));
    // Must precede the close, which SQLite refuses while a statement is open. A null statement is
    // fine here.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return result;
}

QString makeTableUnreadable(const QString &dir, const QString &table)
{
    sqlite3 *db = openWithCollation(dir + QStringLiteral("/orva.vrx"));
    const QByteArray name = table.toUtf8();
    // The script stops at its first error, so a failed rename creates nothing. The name Kept is
    // fixed: a second call on the same database fails at the rename.
    const QByteArray sql = "ALTER TABLE \"" + name + "\" RENAME TO Kept; CREATE TABLE \"" + name + "\" (HAutoNumber INTEGER);";
    QString result;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        result = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_close(db);
    return result;
}

} // namespace rt::test
