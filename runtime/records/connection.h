// One SQLite connection of one procedure thread to one database (a directory's record files or
// a named container). Internal to runtime/records: RecordFile and the transactions use it.
//
// Invariants:
//  (1) a connection is used only by the thread (ThreadContext) that opened it; threads never
//      share one, so a transaction belongs to exactly one thread;
//  (2) no statement is left stepping between driver calls: every Statement resets itself when
//      its scope ends, so the connection holds no read transaction outside an explicit one;
//  (3) writes happen only in BEGIN IMMEDIATE transactions or as single autocommit statements, so
//      a write never upgrades a read lock (no deadlock between processes).
#pragma once

#include <memory>
#include <QByteArray>
#include <QHash>
#include <QString>

#include "runtime_export.h"

struct sqlite3;
struct sqlite3_stmt;

namespace rt::records {

// A cached prepared statement, reset and unbound when the guard goes.
class Statement
{
public:
    explicit Statement(sqlite3_stmt *stmt = nullptr) : m_stmt(stmt) {}
    ~Statement();
    Statement(Statement &&other) noexcept : m_stmt(other.m_stmt) { other.m_stmt = nullptr; }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    sqlite3_stmt *get() const { return m_stmt; }
    explicit operator bool() const { return m_stmt != nullptr; }

private:
    sqlite3_stmt *m_stmt;
};

class Connection
{
public:
    static constexpr int WalHeaderBytes = 48;

    // The calling thread's connection to the database file `path` (absolute), opened and set up
    // (WAL, collation) on first use. On failure returns null with the SQLite result in *rc and its
    // text in *error. `busyMs` is how long the open waits for a database that another process is
    // setting up.
    static std::shared_ptr<Connection> forPath(const QString &path, int busyMs, int *rc,
                                               QString *error);
    // Keeps `connection` open until the thread ends (it holds thread-private tables).
    static void keepForThread(const std::shared_ptr<Connection> &connection);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    sqlite3 *db() const { return m_db; }
    const QString &path() const { return m_path; }
    // A number no other connection of the process had or will have (an address may be given
    // again to a connection made after this one went): what is kept for one connection's
    // transaction is kept by it.
    quint64 number() const { return m_number; }
    bool isReadOnly() const { return m_readOnly; }

    // A prepared statement for `sql`, prepared once per connection; null on error (see errorText).
    Statement prepare(const QByteArray &sql);
    // Runs `sql` (no parameters, no rows); false on error.
    bool exec(const char *sql);
    int lastResult() const;
    QString errorText() const;
    void setBusyTimeout(int ms);

    // Transactions (see transaction.cpp for the states). begin() waits up to `timeoutMs` for
    // other writers and then fails with the database's text.
    bool inTransaction() const { return m_inTransaction; }
    // Refused (errorText() then says why, refusedWrite() is true) when the write check
    // (rt::setWriteCheck) refuses the write.
    bool begin(int timeoutMs);
    // Asks the write check whether a write may begin; refused as begin() is.
    bool mayWrite();
    bool refusedWrite() const { return !m_refusal.isEmpty(); }
    bool commit(QString *error);
    void rollback();
    // Counts the transactions begun on this connection: what one transaction found stays true
    // while this number and the rollbacks (Stamp::undone) stay the same.
    quint64 transactionSerial() const { return m_transactions; }
    quint64 rollbacks() const { return m_undone; }

    // Counts writes made through this connection; read-ahead and caches compare it.
    quint64 writeCount() const { return m_writes; }
    void noteWrite() { ++m_writes; }

    // What the stored data looked like at one moment, for read-ahead: two stamps are equal only
    // while this connection wrote nothing and no connection (of any process) committed to the
    // main database. Telling costs no system call: the commit counter is read from the header
    // of the database's shared WAL index, which every committing connection updates.
    struct Stamp
    {
        quint64 writes = 0;
        quint64 undone = 0;   // rollbacks (whole or to a savepoint) on this connection
        unsigned char wal[WalHeaderBytes] = {};
        bool operator==(const Stamp &other) const;
    };
    // False when changes by others cannot be told this way (no shared WAL index), so nothing
    // may be read ahead.
    bool stamp(Stamp *stamp) const;

private:
    Connection();
    bool open(const QString &path, int busyMs, int *rc, QString *error);

    quint64 m_number;
    sqlite3 *m_db = nullptr;
    QString m_path;
    bool m_readOnly = false;
    bool m_inTransaction = false;
    int m_busyMs = 0;
    quint64 m_writes = 0;
    quint64 m_undone = 0;
    quint64 m_transactions = 0;
    const volatile unsigned char *m_walIndex = nullptr; // read-only view of the -shm file
    void mapWalIndex();
    QHash<QByteArray, sqlite3_stmt *> m_statements;
    QString m_refusal;   // why the write check refused the last begin(), until the next statement
};

// Whether the calling procedure thread is taking back what its own windows wrote early
// (rt::UndoingOwnWrites).
bool undoingOwnWrites();

// The default wait of a single write outside a transaction for another process's writer.
constexpr int DefaultBusyMs = 2000;

// The name of the collation of case-insensitive key components.
constexpr const char *NoCaseCollation = "ORVA_NOCASE";

// Registers the collation on a connection opened without this class; SQLite's result code.
ORVA_RUNTIME_EXPORT int registerNoCaseCollation(sqlite3 *db);

// The name of the aggregate that adds money exactly: ORVA_SCALED_SUM(x, storedPlaces, places)
// takes each x as a DECIMAL field of `places` places holds it (see storedDecimal) and gives
// their total scaled by 10^places as an INTEGER (0 over no rows; NULLs and texts add nothing),
// or fails with an error when the total does not fit 64 bits.
constexpr const char *ScaledSumFunction = "ORVA_SCALED_SUM";
// The collation's order of two UTF-8 texts: negative, 0 or positive.
ORVA_RUNTIME_EXPORT int compareNoCase(const QByteArray &a, const QByteArray &b);

// Quotes an SQL identifier ("a""b").
QByteArray quoteIdentifier(const QString &name);

} // namespace rt::records
