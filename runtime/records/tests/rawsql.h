// Plain SQLite over a data set's database, for benchmarks that set the record driver beside the
// statements it issues: the connection registers the program's own case-insensitive collation of
// text keys, so the key indexes serve the same orders by the same comparisons, and has the
// driver's page cache (32 MiB).
#pragma once

#include <vector>

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace rt::test {

class RawDatabase
{
public:
    // Opens dir/orva.vrx (read-only unless `writable`); any failure stops the program.
    explicit RawDatabase(const QString &dir, bool writable = false);
    ~RawDatabase();
    RawDatabase(const RawDatabase &) = delete;
    RawDatabase &operator=(const RawDatabase &) = delete;

    sqlite3 *db() const { return m_db; }
    // A statement that lives as long as the database; any failure stops the program.
    sqlite3_stmt *prepare(const char *sql);

private:
    sqlite3 *m_db = nullptr;
    std::vector<sqlite3_stmt *> m_statements;
};

// Runs `sql` on `db`; any failure stops the program.
void exec(sqlite3 *db, const char *sql);
// Steps `q` once (a row or done); any failure stops the program.
void step(sqlite3 *db, sqlite3_stmt *q);

} // namespace rt::test
