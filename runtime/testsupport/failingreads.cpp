// Statements made to fail on purpose (see failingreads.h): every connection opened after install()
// reports each statement it starts; one the armed pick chooses is interrupted at once.
#include "runtime/testsupport/failingreads.h"

#include <mutex>

#include <sqlite3.h>

namespace rt::test {

namespace {

std::mutex g_mutex;
FailingReads::Pick g_pick;   // armed while a FailingReads lives
int g_failed = 0;

int onStatement(unsigned type, void *, void *statement, void *sql)
{
    if (type != SQLITE_TRACE_STMT)
        return 0;
    {
        const std::lock_guard lock(g_mutex);
        if (!g_pick || !g_pick(QByteArray(static_cast<const char *>(sql))))
            return 0;
        ++g_failed;
    }
    sqlite3_interrupt(sqlite3_db_handle(static_cast<sqlite3_stmt *>(statement)));
    return 0;
}

int reportStatements(sqlite3 *db, const char **, const sqlite3_api_routines *)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &onStatement, nullptr);
    return SQLITE_OK;
}

} // namespace

void FailingReads::install()
{
    static const int installed = sqlite3_auto_extension(reinterpret_cast<void (*)()>(&reportStatements));
    (void)installed;
}

FailingReads::FailingReads(Pick fails)
{
    install();
    const std::lock_guard lock(g_mutex);
    g_pick = std::move(fails);
    g_failed = 0;
}

FailingReads::~FailingReads()
{
    const std::lock_guard lock(g_mutex);
    g_pick = nullptr;
}

int FailingReads::failed() const
{
    const std::lock_guard lock(g_mutex);
    return g_failed;
}

} // namespace rt::test
