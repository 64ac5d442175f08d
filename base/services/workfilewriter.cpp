// The work file's batched adds; see workfilewriter.h.
#include "base/services/workfilewriter.h"

#include "base/dictionary/globals.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"
#include "runtime/ui/message.h"

namespace zrv01 {

namespace {

constexpr int WorkFileLockSeconds = 1;

// The caller turns the rows into a return value of its own. This only beeps and shows the reason
// in the user's language.
void reportFailure(const QString &reason)
{
    rt::beep();
    rt::message(rt::inLanguage("Transaction Error - %1", "Transaksiefout - %1").arg(reason),
                rt::inLanguage("Work File", "Werklêer"), rt::MessageIcon::Hand);
}

} // namespace

// With the default batch of 2000, 1999 waiting rows return true untouched and the 2000th starts a
// flush.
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
    if (!access.useFile()
        || !work.addRecords(reinterpret_cast<const unsigned char *>(m_rows.data()), m_rows.size())) {
        // The reason is read before the rollback, so that the rollback cannot replace the text
        // shown.
        const QString reason = work.errorText();
        transaction.rollback();
        reportFailure(reason);
        return false;
    }
    W50() = m_rows.back();   // the buffer holds the last row written, as a single add leaves it
    if (!transaction.commit()) {
        reportFailure(rt::ThreadContext::current().errorText());
        return false;
    }
    // Rows are counted and dropped only after the commit. After a failure they still wait, and the
    // next flush takes them again.
    m_written += qint64(m_rows.size());
    m_rows.clear();
    return true;
}

// Rows still waiting are dropped unwritten, so flush() comes first when they matter.
void WorkFileWriter::clear()
{
    m_rows.clear();
    m_written = 0;
}

} // namespace zrv01
