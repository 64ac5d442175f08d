// Transactions over a set of record files (LOGOUT, COMMIT, ROLLBACK). A procedure thread runs at
// most one at a time; it covers every database that holds one of the files named at its start,
// and every write the thread makes to those databases until it ends.
//
// States of a thread's transaction:
//
//     NONE --logout()--> ACTIVE --commit()--> NONE      (all writes kept)
//                          |  \---rollback()--> NONE     (none kept)
//                          \-- commit() fails --> NONE   (rolled back; none kept)
//
// logout() waits up to its time-out for other stations' writers and then fails with
// fileerror::FileLocked and the database's text (for example "database is locked"), starting
// nothing. A transaction must end before its thread yields (the thread's context counts its open
// transaction, and yieldProcedureThread() reports a yield inside one): hold it in a Transaction
// guard so a failure path rolls it back.
#pragma once

#include <initializer_list>
#include <vector>

#include "runtime_export.h"

namespace rt {

class RecordFile;

// Starts the thread's transaction over `files` (open keyed files; text-line files are passed
// over), waiting up to `seconds` for other writers. Fails with TransactionActive when one runs,
// NotOpen when a file is closed, FileLocked on time-out; on failure nothing is started and the
// thread's error status names the file whose database refused.
[[nodiscard]] ORVA_RUNTIME_EXPORT bool logout(int seconds, const std::vector<RecordFile *> &files);
[[nodiscard]] ORVA_RUNTIME_EXPORT bool logout(int seconds, std::initializer_list<RecordFile *> files);
// Commits the thread's transaction. On failure everything is rolled back and false returned.
[[nodiscard]] ORVA_RUNTIME_EXPORT bool commit();
// Rolls the thread's transaction back; nothing when none runs.
ORVA_RUNTIME_EXPORT void rollback();
// Whether the calling thread runs a transaction.
ORVA_RUNTIME_EXPORT bool inTransaction();
// Whether the calling thread's transaction covers `file`'s database.
ORVA_RUNTIME_EXPORT bool inTransaction(const RecordFile &file);

// Scope guard: rolls back in its destructor unless commit() was called.
class ORVA_RUNTIME_EXPORT Transaction
{
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    [[nodiscard]] bool begin(int seconds, const std::vector<RecordFile *> &files);
    [[nodiscard]] bool commit();
    void rollback();
    bool isActive() const { return m_active; }

private:
    bool m_active = false;
};

} // namespace rt
