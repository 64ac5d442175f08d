// The work file's batched adds; see workfilewriter.h.
#include "base/services/workfilewriter.h"

#include "base/dictionary/globals.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"
#include "runtime/ui/message.h"

namespace zrv01 {

namespace {

constexpr int WorkFileLockSeconds = 1;

void reportFailure(const QString &reason)
{
    rt::beep();
    const bool af = inAfrikaans();
    rt::message((af ? QStringLiteral("Transaksiefout - ") : QStringLiteral("Transaction Error - ")) + reason,
                af ? QStringLiteral("Werklêer") : QStringLiteral("Work File"), rt::MessageIcon::Hand);
}

} // namespace

bool WorkFileWriter::flushIfFull(size_t batch)
{
    return m_rows.size() < batch || flush();
}

bool WorkFileWriter::flush()
{
    if (m_rows.empty())
        return true;
    rt::FileManager &access = ACCESS_MrW50();
    rt::RecordFile &work = access.file();
    rt::Transaction transaction;
    if (!transaction.begin(WorkFileLockSeconds, {&work})) {
        reportFailure(rt::ThreadContext::current().errorText());
        return false;
    }
    for (const MrW50Record &row : m_rows) {
        W50() = row;
        if (!access.tryInsert()) {
            const QString reason = work.errorText();
            transaction.rollback();
            reportFailure(reason);
            return false;
        }
    }
    if (!transaction.commit()) {
        reportFailure(rt::ThreadContext::current().errorText());
        return false;
    }
    m_written += qint64(m_rows.size());
    m_rows.clear();
    return true;
}

void WorkFileWriter::clear()
{
    m_rows.clear();
    m_written = 0;
}

} // namespace zrv01
