#include "runtime/core/workerthread.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "runtime/core/threadcontext.h"
#include "runtime/core/yield.h"

namespace rt {

namespace {

struct Shared
{
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
};

// Joins the worker whatever way the caller's frame ends (a procedure thread torn down while it
// yields unwinds through here): the worker uses the caller's data until it has ended.
class Joiner
{
public:
    Joiner(std::thread &thread, const std::function<void()> &abandon)
        : m_thread(thread), m_abandon(abandon) {}
    ~Joiner()
    {
        if (!m_thread.joinable())
            return;
        if (!m_finished && m_abandon)
            m_abandon();
        m_thread.join();
    }
    void finished() { m_finished = true; }
    Joiner(const Joiner &) = delete;
    Joiner &operator=(const Joiner &) = delete;

private:
    std::thread &m_thread;
    const std::function<void()> &m_abandon;
    bool m_finished = false;
};

} // namespace

void runOnWorkerThread(const std::function<void()> &work, const std::function<void()> &poll,
                       const std::function<void()> &abandon, int pollMs)
{
    Shared shared;
    std::thread worker([&work, &shared] {
        auto context = std::make_unique<ThreadContext>(WorkerThreadNumber);
        ThreadContext::setCurrent(context.get());
        work();
        // The context's data (connections) goes on this thread while it is still current, before
        // the caller returns.
        context.reset();
        ThreadContext::setCurrent(nullptr);
        const std::lock_guard lock(shared.mutex);
        shared.done = true;
        shared.ended.notify_all();
    });
    Joiner joiner(worker, abandon);
    for (;;) {
        {
            std::unique_lock lock(shared.mutex);
            if (shared.ended.wait_for(lock, std::chrono::milliseconds(pollMs), [&shared] { return shared.done; }))
                break;
        }
        if (poll)
            poll();
        yieldProcedureThread();
    }
    joiner.finished();
    worker.join();
}

} // namespace rt
