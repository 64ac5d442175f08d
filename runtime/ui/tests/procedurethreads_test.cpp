// Procedure threads: each has its own context and start/end hooks, threads interleave only
// where they yield or wait, a failure ends only its own thread, and shutdown unwinds threads
// that never finish.
#include "runtime/ui/procedurethreads.h"

#include <map>
#include <vector>

#include <QTimer>

#include <gtest/gtest.h>

#include "runtime/core/threadcontext.h"
#include "runtime/core/yield.h"
#include "runtime/testsupport/windowhelpers.h"

using rt::ProcedureThreads;
using rt::ThreadContext;
using rt::test::pumpUntil;

namespace {

// Threads whose start and end hooks ran (hooks are registered once for the whole process).
std::map<int, int> &hookLog()
{
    // A number whose hooks never ran reads as 0, because operator[] inserts a zero entry.
    static std::map<int, int> log;   // thread number -> 1 started, 2 started and ended
    return log;
}

void registerHooksOnce()
{
    // A second registration would add a second end hook. If both ran, an ended thread would log 1
    // + 1 + 1 = 3 and the checks for 2 would fail.
    static bool done = false;
    if (done)
        return;
    done = true;
    // The start hook assigns instead of adding, so a thread number that is used again begins at 1
    // whatever an earlier thread left there.
    ThreadContext::addThreadHooks([](ThreadContext &c) { hookLog()[c.threadNumber()] = 1; },
                                  [](ThreadContext &c) { hookLog()[c.threadNumber()] += 1; });
}

// Put on a thread's stack, it shows whether that stack was unwound. The flag must outlive the
// thread.
struct SetOnDestroy
{
    bool *flag;
    ~SetOnDestroy() { *flag = true; }
};

using ProcedureThreadsTest = rt::test::WindowTest;

} // namespace

TEST_F(ProcedureThreadsTest, RunsOnItsOwnContextWithHooks)
{
    registerHooksOnce();
    int seenNumber = 0;
    bool sawOwnContext = false;
    bool ranInsideStart = false;
    bool startHookBeforeBody = false;
    // Stays true until start() has returned. The body copies it, so a false copy proves that the
    // body was deferred and did not run inside the call.
    bool inStart = true;
    const int n = ProcedureThreads::start([&] {
        ranInsideStart = inStart;
        seenNumber = ProcedureThreads::currentThread();
        sawOwnContext = &ThreadContext::current() != &ThreadContext::mainThread();
        // Exactly 1 means the start hook has run and the end hook has not.
        startHookBeforeBody = hookLog()[seenNumber] == 1;
        ThreadContext::current().globalResponse = rt::response::Completed;
    });
    inStart = false;
    // The main program is thread 1 and a refused start gives 0, so a new thread's number is at
    // least 2.
    ASSERT_GE(n, 2);
    ASSERT_TRUE(pumpUntil([] { return ProcedureThreads::runningCount() == 0; }));
    EXPECT_FALSE(ranInsideStart);
    EXPECT_EQ(seenNumber, n);
    EXPECT_TRUE(sawOwnContext);
    EXPECT_TRUE(startHookBeforeBody);
    EXPECT_EQ(hookLog()[n], 2);
    // Thread 1's globals were not touched and are current again.
    EXPECT_EQ(ThreadContext::mainThread().globalResponse, 0);
    EXPECT_EQ(ProcedureThreads::currentThread(), 1);
}

TEST_F(ProcedureThreadsTest, YieldingThreadsInterleaveAndKeepTheEventLoopRunning)
{
    std::vector<int> order;
    int timerTicks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++timerTicks; });
    // With interval 0 the timer fires whenever the event loop gets a turn, so a tick shows that
    // the yielding threads let it run.
    timer.start(0);
    auto loop = [&order](int tag) {
        // The tag is captured by value because the parameter is gone once this outer lambda
        // returns, long before the thread runs.
        return [&order, tag] {
            for (int i = 0; i < 5; ++i) {
                order.push_back(tag);
                rt::yieldProcedureThread();
                // Every resume comes back on the thread's own context.
                EXPECT_EQ(ThreadContext::current().threadNumber(), ProcedureThreads::currentThread());
            }
        };
    };
    const int a = ProcedureThreads::start(loop(1));
    const int b = ProcedureThreads::start(loop(2));
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(pumpUntil([] { return ProcedureThreads::runningCount() == 0; }));
    // Threads take turns in the order they were started: the first pushes 1 and yields, the second
    // pushes 2 and yields, five rounds in all.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 2, 1, 2, 1, 2, 1, 2}));
    EXPECT_GT(timerTicks, 0);
}

TEST_F(ProcedureThreadsTest, WaitSuspendsUntilWoken)
{
    int step = 0;
    const int n = ProcedureThreads::start([&] {
        step = 1;
        ProcedureThreads::wait();
        step = 2;
    });
    rt::test::pump();
    EXPECT_EQ(step, 1);
    // A suspended thread still counts as running.
    EXPECT_EQ(ProcedureThreads::runningCount(), 1);
    ProcedureThreads::wake(n);
    ASSERT_TRUE(pumpUntil([&] { return step == 2; }));
    // Step 2 is set before the body returns, so the thread's end is awaited separately.
    EXPECT_TRUE(pumpUntil([] { return ProcedureThreads::runningCount() == 0; }));
}

TEST_F(ProcedureThreadsTest, AnExceptionEndsOnlyItsOwnThread)
{
    registerHooksOnce();
    int otherSteps = 0;
    const int failing = ProcedureThreads::start([] {
        // Yielding first makes the exception come after a resume, while the other thread is still
        // in its loop.
        rt::yieldProcedureThread();
        throw std::runtime_error("broken invariant");
    });
    ASSERT_TRUE(ProcedureThreads::start([&] {
        // The counter moves only after a yield has returned, so 4 means that every resume arrived,
        // those after the failure included.
        for (int i = 0; i < 4; ++i, ++otherSteps)
            rt::yieldProcedureThread();
    }));
    ASSERT_TRUE(pumpUntil([] { return ProcedureThreads::runningCount() == 0; }));
    EXPECT_EQ(otherSteps, 4);
    EXPECT_EQ(hookLog()[failing], 2);   // its end hooks still ran
}

TEST_F(ProcedureThreadsTest, FailureHandlerRunsOnTheFailingThreadAndMayWait)
{
    int reportedThread = 0, contextThread = 0;
    QString reported;
    bool waitedAndResumed = false;
    ProcedureThreads::setFailureHandler([&](int thread, const QString &what) {
        reportedThread = thread;
        contextThread = ThreadContext::current().threadNumber();
        reported = what;
        rt::yieldProcedureThread();   // as a message box would
        waitedAndResumed = true;
    });
    const int n = ProcedureThreads::start([] { throw std::runtime_error("disk full"); }, QStringLiteral("BACKUP"));
    ASSERT_TRUE(pumpUntil([] { return ProcedureThreads::runningCount() == 0; }));
    // The handler holds references to this test's locals, so it is removed before they go out of
    // scope.
    ProcedureThreads::setFailureHandler(nullptr);
    EXPECT_EQ(reportedThread, n);
    EXPECT_EQ(contextThread, n);
    EXPECT_TRUE(reported.contains("BACKUP"));
    EXPECT_TRUE(reported.contains("disk full"));
    EXPECT_TRUE(waitedAndResumed);
}

TEST_F(ProcedureThreadsTest, ShutdownUnwindsThreadsThatDoNotEnd)
{
    registerHooksOnce();
    bool destroyed = false;
    bool afterWait = false;
    const int n = ProcedureThreads::start([&] {
        SetOnDestroy guard{&destroyed};
        // Ignores every request to end: never leaves this loop by itself.
        for (;;) {
            ProcedureThreads::wait();
            if (destroyed)
                afterWait = true;
        }
    });
    // Lets the body build its guard and reach wait(); a thread that was never entered would have
    // nothing to unwind.
    rt::test::pump();
    ProcedureThreads::shutdown(50);
    // Nothing is pumped after shutdown(), so the unwinding and the end hook must be complete when
    // it returns.
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(afterWait);
    EXPECT_EQ(ProcedureThreads::runningCount(), 0);
    EXPECT_EQ(hookLog()[n], 2);
    // No new thread while shut down; the caller learns why.
    EXPECT_EQ(ProcedureThreads::start([] {}), 0);
    EXPECT_NE(ThreadContext::current().errorCode(), 0);
    // The refused start left its error in the main program's context, where it would otherwise
    // outlast this check.
    ThreadContext::current().clearError();
}

TEST_F(ProcedureThreadsTest, EndRequestReachesALongLoop)
{
    int batches = 0;
    bool stoppedByRequest = false;
    const int n = ProcedureThreads::start([&] {
        // The bound lets the loop finish even if no request arrives; stoppedByRequest then tells
        // the two endings apart.
        while (batches < 1000000) {
            ++batches;
            rt::yieldProcedureThread();
            // Asked right after the yield, since the request is made while this thread is
            // suspended. The thread ends by its own return, not by unwinding.
            if (ProcedureThreads::endRequested()) {
                stoppedByRequest = true;
                return;
            }
        }
    });
    ASSERT_TRUE(pumpUntil([&] { return batches > 3; }));
    ProcedureThreads::requestEnd(n);
    ASSERT_TRUE(pumpUntil([] { return ProcedureThreads::runningCount() == 0; }));
    EXPECT_TRUE(stoppedByRequest);
    EXPECT_LT(batches, 1000000);
}
