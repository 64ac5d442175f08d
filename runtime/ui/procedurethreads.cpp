// Procedure threads as Boost.Context fibers on the GUI thread; see procedurethreads.h.
//
// States of one procedure thread and the functions that move it:
//
//        start()                 runReady()                 procedure returns / throws
//   NEW -------> READY ---------------------------> RUNNING ---------------------------> FINISHED
//                  ^  ^                              |   |                                  |
//                  |  |         yield()              |   | wait()                          | reap(): end hooks,
//                  |  +----------------------------- +   v                                  | context destroyed
//                  |              wake()          WAITING                                   v
//                  +--------------------------------+                                    (gone)
//
//   READY/WAITING --shutdown() after the grace time--> UNWINDING --fiber destroyed--> reap()
//
// Invariants:
//   (1) Only the scheduler, on the main stack, resumes a fiber; a fiber only switches back to it.
//   (2) ThreadContext::current() is the running fiber's context while it runs (also while it
//       unwinds) and thread 1's otherwise.
//   (3) No exception crosses a switch: the entry catches everything except Boost's forced
//       unwind, which must reach the entry frame so that Boost can finish destroying the fiber.
//   (4) A thread in UNWINDING never switches: yield() and wait() return at once.
#include "runtime/ui/procedurethreads.h"

#include <deque>
#include <exception>
#include <map>
#include <memory>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtGlobal>

#if __has_include(<valgrind/valgrind.h>)
#define BOOST_USE_VALGRIND 1
#endif
#include <boost/context/fiber.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>

#include "runtime/core/threadcontext.h"
#include "runtime/core/yield.h"

namespace ctx = boost::context;

namespace rt {

namespace {

// Qt widget code (layouts, style sheets, font metrics) runs deep; 1 MiB leaves ample room and
// a guard page turns an overflow into a clean crash instead of silent corruption.
constexpr std::size_t StackSize = 1024 * 1024;

enum class State : std::uint8_t { Ready, Running, Waiting, Finished, Unwinding };

struct Thread
{
    int number = 0;                          // 2, 3, ...: unique for the life of the process
    QString name;                            // for diagnostics only
    std::unique_ptr<ThreadContext> context;  // its globals; destroyed after the end hooks
    ProcedureThreads::Procedure procedure;   // what it runs; released when it ends
    ctx::fiber fiber;                        // the suspended fiber while not running
    ctx::fiber caller;                       // the way back to the scheduler while running
    State state = State::Ready;
    bool endRequested = false;               // asked to end (shutdown or requestEnd)
};

struct Scheduler
{
    std::map<int, std::unique_ptr<Thread>> threads;
    std::deque<int> ready;                   // thread numbers to resume, in order
    Thread *running = nullptr;               // the fiber on the CPU, or nullptr for the main stack
    int nextNumber = 2;
    bool shuttingDown = false;
    bool runPosted = false;
    QPointer<QObject> poster;                // receiver of the queued runReady() calls
    ProcedureThreads::FailureHandler onFailure;
};

Scheduler &sched()
{
    static Scheduler s;
    return s;
}

void runReady();

void schedule()
{
    auto &s = sched();
    if (s.runPosted)
        return;
    if (!s.poster) {
        if (!QCoreApplication::instance())
            return;
        // Parented to the application so it dies with it; never used before one exists.
        s.poster = new QObject(QCoreApplication::instance());
    }
    s.runPosted = true;
    QMetaObject::invokeMethod(s.poster, [] { runReady(); }, Qt::QueuedConnection);
}

void makeReady(Thread &t)
{
    t.state = State::Ready;
    sched().ready.push_back(t.number);
    schedule();
}

// Runs in the fiber: hands the CPU back to the scheduler and returns when resumed.
void switchOut(Thread &t)
{
    Q_ASSERT(sched().running == &t);
    t.caller = std::move(t.caller).resume();
    // Resumed: the scheduler has made our context current again (invariant 2).
}

// Runs on the main stack once a fiber has finished or been unwound.
void reap(int number)
{
    auto &s = sched();
    auto it = s.threads.find(number);
    if (it == s.threads.end())
        return;
    std::unique_ptr<Thread> t = std::move(it->second);
    s.threads.erase(it);
    ThreadContext::setCurrent(t->context.get());
    t->context->runEndHooks();
    ThreadContext::setCurrent(nullptr);
    t->context.reset();
}

void resume(Thread &t)
{
    auto &s = sched();
    Q_ASSERT(!s.running);
    t.state = State::Running;
    s.running = &t;
    ThreadContext::setCurrent(t.context.get());
    t.fiber = std::move(t.fiber).resume();
    s.running = nullptr;
    ThreadContext::setCurrent(nullptr);
    if (t.state == State::Finished)
        reap(t.number);
}

void runReady()
{
    auto &s = sched();
    s.runPosted = false;
    if (s.running) {
        // Someone processed events inside a fiber; resume nothing from there (invariant 1).
        schedule();
        return;
    }
    std::deque<int> batch;
    batch.swap(s.ready);
    for (int number : batch) {
        auto it = s.threads.find(number);
        if (it != s.threads.end() && it->second->state == State::Ready)
            resume(*it->second);
    }
}

ctx::fiber entry(Thread *t, ctx::fiber &&caller)
{
    t->caller = std::move(caller);
    QString failure;
    try {
        t->context->runStartHooks();
        t->procedure();
    } catch (const ctx::detail::forced_unwind &) {
        throw;
    } catch (const std::exception &e) {
        failure = QStringLiteral("The procedure %1 on thread %2 stopped on an unexpected error: %3")
                      .arg(t->name, QString::number(t->number), QString::fromLocal8Bit(e.what()));
    } catch (...) {
        failure = QStringLiteral("The procedure %1 on thread %2 stopped on an unexpected error.")
                      .arg(t->name, QString::number(t->number));
    }
    // Reported outside the handler: reporting may show a message and so switch fibers.
    if (!failure.isEmpty()) {
        t->context->setError(-1, failure);
        qCritical("%s", qPrintable(failure));
        if (sched().onFailure)
            sched().onFailure(t->number, failure);
    }
    t->procedure = nullptr;
    t->state = State::Finished;
    return std::move(t->caller);
}

void unwind(Thread &t)
{
    auto &s = sched();
    Q_ASSERT(!s.running);
    t.state = State::Unwinding;
    s.running = &t;
    ThreadContext::setCurrent(t.context.get());
    {
        ctx::fiber doomed = std::move(t.fiber);
    }
    s.running = nullptr;
    ThreadContext::setCurrent(nullptr);
    reap(t.number);
}

} // namespace

int ProcedureThreads::start(Procedure procedure, const QString &name)
{
    auto &s = sched();
    if (s.shuttingDown) {
        ThreadContext::current().setError(-1, QStringLiteral("The program is closing; no new procedure can start."));
        return 0;
    }
    setYieldFunction(&ProcedureThreads::yield);
    auto t = std::make_unique<Thread>();
    t->number = s.nextNumber++;
    t->name = name;
    t->context = std::make_unique<ThreadContext>(t->number);
    t->procedure = std::move(procedure);
    Thread *raw = t.get();
    t->fiber = ctx::fiber(std::allocator_arg, ctx::protected_fixedsize_stack(StackSize),
                          [raw](ctx::fiber &&caller) { return entry(raw, std::move(caller)); });
    s.threads.emplace(raw->number, std::move(t));
    makeReady(*raw);
    return raw->number;
}

int ProcedureThreads::currentThread()
{
    return ThreadContext::current().threadNumber();
}

bool ProcedureThreads::onProcedureThread()
{
    return sched().running != nullptr;
}

int ProcedureThreads::runningCount()
{
    return int(sched().threads.size());
}

QList<int> ProcedureThreads::threadNumbers()
{
    QList<int> numbers;
    for (const auto &entry : sched().threads)
        numbers.append(entry.first);   // the map keeps them in order
    return numbers;
}

bool ProcedureThreads::endRequested()
{
    auto &s = sched();
    return s.shuttingDown || (s.running && s.running->endRequested);
}

void ProcedureThreads::requestEnd(int number)
{
    auto &s = sched();
    auto it = s.threads.find(number);
    if (it == s.threads.end())
        return;
    it->second->endRequested = true;
    wake(number);
}

void ProcedureThreads::yield()
{
    rt::checkNoTransactionOpen();
    auto &s = sched();
    Thread *t = s.running;
    if (!t) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        return;
    }
    if (t->state == State::Unwinding)
        return;
    makeReady(*t);
    switchOut(*t);
}

void ProcedureThreads::wait()
{
    rt::checkNoTransactionOpen();
    auto &s = sched();
    Thread *t = s.running;
    if (!t) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return;
    }
    if (t->state == State::Unwinding)
        return;
    if (t->endRequested || s.shuttingDown) {
        // Still give the event loop a turn, so a caller that ignores the request cannot spin.
        makeReady(*t);
    } else {
        t->state = State::Waiting;
    }
    switchOut(*t);
}

void ProcedureThreads::wake(int number)
{
    auto &s = sched();
    auto it = s.threads.find(number);
    if (it == s.threads.end())
        return;
    if (it->second->state == State::Waiting)
        makeReady(*it->second);
}

void ProcedureThreads::shutdown(int graceMs)
{
    auto &s = sched();
    Q_ASSERT(!s.running);
    s.shuttingDown = true;
    for (auto &entry : s.threads) {
        entry.second->endRequested = true;
        wake(entry.first);
    }
    QElapsedTimer timer;
    timer.start();
    while (!s.threads.empty() && timer.elapsed() < graceMs && QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Whatever did not end by itself is unwound, newest first, so that a thread never outlives
    // state that a younger one set up on it.
    while (!s.threads.empty())
        unwind(*std::prev(s.threads.end())->second);
    s.ready.clear();
}

void ProcedureThreads::setFailureHandler(FailureHandler handler)
{
    sched().onFailure = std::move(handler);
}

void ProcedureThreads::reset()
{
    Q_ASSERT(sched().threads.empty());
    sched().shuttingDown = false;
}

} // namespace rt
