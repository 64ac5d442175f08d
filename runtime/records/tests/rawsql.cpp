/*
 * Owns one SQLite connection and the statements prepared on it, and ends the process through
 * qFatal when opening, preparing or running fails, so callers get no error result to check.
 */
#include "rawsql.h"

#include <sqlite3.h>

#include <QDir>

#include "runtime/records/connection.h"

namespace rt::test {

RawDatabase::RawDatabase(const QString &dir, bool writable)
{
    const QByteArray path = QDir(dir).filePath(QStringLiteral("orva.vrx")).toUtf8();
    // NOMUTEX drops SQLite's own locking of the connection: it and its statements must not be used
    // by two threads at once.
    if (sqlite3_open_v2(path.constData(), &m_db, (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK)
        qFatal("benchmark: cannot open %s", path.constData());
    // The program's own collation: the same order, by the same comparisons.
    records::registerNoCaseCollation(m_db);
    // The page cache the driver gives a data set's database, so the two read alike.
    if (sqlite3_exec(m_db, "PRAGMA cache_size=-32768", nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("benchmark: cannot size the page cache of %s", path.constData());
}

RawDatabase::~RawDatabase()
{
    // Statements go first: sqlite3_close_v2 would otherwise keep the connection open until the
    // last one is finalized. Callers must therefore not finalize them.
    for (sqlite3_stmt *s : m_statements)
        sqlite3_finalize(s);
    sqlite3_close_v2(m_db);
}

sqlite3_stmt *RawDatabase::prepare(const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    // Only the first statement in `sql` is compiled; the tail is dropped.
    if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        qFatal("benchmark: %s: %s", sql, sqlite3_errmsg(m_db));
    m_statements.push_back(stmt);
    return stmt;
}

void exec(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("benchmark: %s: %s", sql, sqlite3_errmsg(db));
}

void step(sqlite3 *db, sqlite3_stmt *q)
{
    // The caller is not told whether a row came, and must reset `q` itself before binding again.
    const int rc = sqlite3_step(q);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        qFatal("benchmark: %s", sqlite3_errmsg(db));
}

} // namespace rt::test
