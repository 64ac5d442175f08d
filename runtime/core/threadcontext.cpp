/*
 * Keeps one context per procedure thread, holding its number, last error and library data, and
 * finds the one that is running through a thread-local pointer. Libraries register start and end
 * hooks in one process-wide list; registering runs the start hook on thread 1's context, and other
 * contexts get theirs through runStartHooks and runEndHooks.
 */
#include "runtime/core/threadcontext.h"

#include <map>
#include <vector>

namespace rt {

namespace {

struct Hooks
{
    std::vector<std::pair<ThreadContext::Hook, ThreadContext::Hook>> pairs;
};

// Built on first use, so a library may register from a static initializer whatever the order of
// initialization.
Hooks &hooks()
{
    static Hooks h;
    return h;
}

// Per operating-system thread: procedure threads are fibers on the GUI thread and swap it there;
// a worker thread (runOnWorkerThread) makes its own context current on its own thread.
thread_local ThreadContext *g_current = nullptr;

} // namespace

ThreadData::~ThreadData() = default;

struct ThreadContext::Private
{
    int threadNumber = 0;
    int errorCode = 0;
    QString errorText;
    QString errorFile;
    std::map<const void *, std::unique_ptr<ThreadData>> data;
};

ThreadContext::ThreadContext(int threadNumber)
    : d(std::make_unique<Private>())
{
    d->threadNumber = threadNumber;
}

ThreadContext::~ThreadContext()
{
    // Data is released newest key last; libraries must not depend on the order between them.
    d->data.clear();
}

ThreadContext &ThreadContext::mainThread()
{
    static ThreadContext main(1);
    return main;
}

ThreadContext &ThreadContext::current()
{
    // An operating-system thread that never called setCurrent shares thread 1's context.
    return g_current ? *g_current : mainThread();
}

void ThreadContext::setCurrent(ThreadContext *context)
{
    // The pointer is not owned: another context must be made current before this one is destroyed.
    g_current = context;
}

int ThreadContext::threadNumber() const
{
    return d->threadNumber;
}

void ThreadContext::setError(int code, const QString &text, const QString &file)
{
    d->errorCode = code;
    d->errorText = text;
    d->errorFile = file;
}

void ThreadContext::clearError()
{
    d->errorCode = 0;
    d->errorText.clear();
    d->errorFile.clear();
}

int ThreadContext::errorCode() const
{
    return d->errorCode;
}

const QString &ThreadContext::errorText() const
{
    return d->errorText;
}

const QString &ThreadContext::errorFile() const
{
    return d->errorFile;
}

ThreadData *ThreadContext::data(const void *key) const
{
    const auto it = d->data.find(key);
    return it == d->data.end() ? nullptr : it->second.get();
}

void ThreadContext::setData(const void *key, std::unique_ptr<ThreadData> value)
{
    // A value already under the key is destroyed, so references obtained earlier from data or
    // dataOf dangle.
    d->data[key] = std::move(value);
}

void ThreadContext::removeData(const void *key)
{
    d->data.erase(key);
}

void ThreadContext::addThreadHooks(Hook start, Hook end)
{
    // `start` is copied, not moved, because it is called just below.
    hooks().pairs.emplace_back(start, std::move(end));
    if (start)
        start(mainThread());
}

void ThreadContext::runStartHooks()
{
    // A hook must not call addThreadHooks here: growing the vector would invalidate this loop's
    // iterators.
    for (auto &pair : hooks().pairs)
        if (pair.first)
            pair.first(*this);
}

void ThreadContext::runEndHooks()
{
    auto &pairs = hooks().pairs;
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it)
        if (it->second)
            it->second(*this);
}

} // namespace rt
