#include "runtime/core/yield.h"

#include <atomic>

#include <QCoreApplication>

#include "runtime/core/threadcontext.h"

namespace rt {

namespace {

YieldFunction g_yield = nullptr;
std::atomic_bool g_reportedTransactionAtYield = false;

} // namespace

// A transaction held across a yield keeps its database locked for as long as the user leaves the
// other windows open. A fault in the calling code: stops a debug build, and is logged once in
// any build.
void checkNoTransactionOpen()
{
    const ThreadContext &thread = ThreadContext::current();
    if (thread.openTransactions == 0)
        return;
    if (!g_reportedTransactionAtYield.exchange(true))
        qCritical("Procedure thread %d yields with a transaction open; other stations wait on its "
                  "locks until it ends.",
                  thread.threadNumber());
    Q_ASSERT_X(thread.openTransactions == 0, "yieldProcedureThread",
               "no transaction may span a yield");
}

void yieldProcedureThread()
{
    checkNoTransactionOpen();
    if (g_yield)
        g_yield();
    else if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void setYieldFunction(YieldFunction function)
{
    g_yield = function;
}

} // namespace rt
