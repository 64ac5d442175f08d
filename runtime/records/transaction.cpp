// The thread's transaction: one BEGIN IMMEDIATE per database it covers, committed or rolled back
// together. Nearly always one database (the data set's), so the commit is atomic; the shared
// files of the program directory are the only other databases a transaction can touch.
#include "runtime/records/transaction.h"

#include <memory>

#include "runtime/core/threadcontext.h"
#include "runtime/records/connection.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/recordfile_p.h"

namespace rt {

namespace {

struct ThreadTransaction : ThreadData
{
    bool active = false;
    std::vector<std::shared_ptr<records::Connection>> connections;

    // A thread that ends inside its transaction keeps none of it.
    ~ThreadTransaction() override
    {
        for (auto &c : connections)
            c->rollback();
    }
};

// Only the address of this constant matters: it is the key under which the thread's context keeps
// its ThreadTransaction, and the value 0 is not read.
const int s_transactionKey = 0;

// Makes the entry on the thread's first call and hands its ownership to the context; the raw
// pointer is taken before the move, which leaves `fresh` empty.
ThreadTransaction &threadTransaction()
{
    ThreadContext &context = ThreadContext::current();
    auto *t = static_cast<ThreadTransaction *>(context.data(&s_transactionKey));
    if (!t) {
        auto fresh = std::make_unique<ThreadTransaction>();
        t = fresh.get();
        context.setData(&s_transactionKey, std::move(fresh));
    }
    return *t;
}

bool failWith(int code, const QString &text, const QString &file)
{
    ThreadContext::current().setError(code, text, file);
    return false;
}

std::shared_ptr<records::Connection> connectionOf(const RecordFile &file)
{
    return file.internals().connection;
}

} // namespace

bool logout(int seconds, const std::vector<RecordFile *> &files)
{
    ThreadTransaction &t = threadTransaction();
    if (t.active)
        return failWith(fileerror::TransactionActive, fileErrorText(fileerror::TransactionActive),
                        QString());
    std::vector<std::shared_ptr<records::Connection>> connections;
    for (RecordFile *file : files) {
        if (!file->isOpen())
            return failWith(fileerror::NotOpen, fileErrorText(fileerror::NotOpen), file->label());
        // Passed over only after the open check, so a closed text-line file still fails with
        // NotOpen. If no keyed file remains, the transaction becomes active with no connections.
        if (file->decl().kind == FileKind::TextLine)
            continue;
        auto c = connectionOf(*file);
        // Files in one database share a connection, which must begin only once: two files on
        // connection A and one on B give two entries, A and B.
        bool seen = false;
        for (const auto &have : connections)
            seen = seen || have == c;
        if (!seen)
            connections.push_back(c);
    }
    // A negative time-out counts as 0, and 2 becomes 2000 ms. The wait is given to each
    // connection's begin() in turn, not shared out among them.
    const int waitMs = qMax(0, seconds) * 1000;
    for (size_t i = 0; i < connections.size(); ++i) {
        if (!connections[i]->begin(waitMs)) {
            const QString text = connections[i]->errorText();
            // Undoes only the connections already begun: when the one at index 2 refuses, 0 and 1
            // are rolled back. The thread's own state has not been touched yet.
            for (size_t j = 0; j < i; ++j)
                connections[j]->rollback();
            QString label;
            // Several files may share the refusing connection; the first one in the caller's order
            // gives the error its label.
            for (RecordFile *file : files) {
                if (file->isOpen() && file->decl().kind != FileKind::TextLine
                    && connectionOf(*file) == connections[i]) {
                    label = file->label();
                    break;
                }
            }
            return failWith(connections[i]->refusedWrite() ? fileerror::AccessDenied : fileerror::FileLocked, text,
                            label);
        }
    }
    // Set only once every begin() has succeeded. The shared pointers held here keep the
    // connections alive until the transaction ends.
    t.active = true;
    t.connections = std::move(connections);
    ++ThreadContext::current().openTransactions;
    return true;
}

bool logout(int seconds, std::initializer_list<RecordFile *> files)
{
    // The explicit vector selects the other overload; passing `files` on as it is would call this
    // function again without end.
    return logout(seconds, std::vector<RecordFile *>(files));
}

bool commit()
{
    ThreadTransaction &t = threadTransaction();
    if (!t.active)
        return true;
    bool ok = true;
    QString text;
    for (auto &c : t.connections) {
        if (ok) {
            ok = c->commit(&text);
        } else {
            c->rollback();
        }
    }
    // The state is cleared and the count lowered on failure too, so the thread can start another
    // transaction afterwards.
    t.active = false;
    t.connections.clear();
    --ThreadContext::current().openTransactions;
    if (!ok)
        return failWith(fileerror::SystemError, text, QString());
    return true;
}

void rollback()
{
    ThreadTransaction &t = threadTransaction();
    for (auto &c : t.connections)
        c->rollback();
    // The count goes down only if logout() had raised it, so a call with no transaction leaves it
    // balanced.
    if (t.active)
        --ThreadContext::current().openTransactions;
    t.active = false;
    t.connections.clear();
}

bool inTransaction()
{
    return threadTransaction().active;
}

// Compares connections, not names: a file left out of logout() is still covered if it shares a
// connection with one that was listed.
bool inTransaction(const RecordFile &file)
{
    ThreadTransaction &t = threadTransaction();
    if (!t.active || !file.isOpen())
        return false;
    auto c = connectionOf(file);
    for (const auto &have : t.connections) {
        if (have == c)
            return true;
    }
    return false;
}

Transaction::Transaction() = default;

Transaction::~Transaction()
{
    // A guard whose begin() failed because another transaction was running stays inactive, so its
    // end leaves that one alone.
    if (m_active)
        rt::rollback();
}

bool Transaction::begin(int seconds, const std::vector<RecordFile *> &files)
{
    m_active = logout(seconds, files);
    return m_active;
}

bool Transaction::commit()
{
    // Also true after a failed begin(), so success here doesn't show that anything was written
    // under a transaction.
    if (!m_active)
        return true;
    // Cleared first because rt::commit() ends the thread's transaction whatever its result,
    // leaving the destructor nothing to roll back.
    m_active = false;
    return rt::commit();
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    rt::rollback();
}

} // namespace rt
