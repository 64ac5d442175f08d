// The state that belongs to one procedure thread: its number, the request/response/record
// navigation globals, the error status that runtime calls set, and the per-thread data that
// libraries attach (record buffers, file managers, database connections).
// Procedure threads are fibers on the GUI thread (runtime/ui); the fiber switcher makes a
// thread's context current on every switch, so code always reaches its own state through
// ThreadContext::current(). Thread 1, the main program's, exists from the start.
#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "runtime_export.h"

namespace rt {

// What a caller asks of the procedure it calls (GLOBALREQUEST) and what it answers
// (GLOBALRESPONSE). The numbers are those the procedures test and store.
namespace request {
constexpr int None = 0;
constexpr int Insert = 1;
constexpr int Change = 2;
constexpr int Delete = 3;
constexpr int Select = 4;
constexpr int View = 6;
} // namespace request
namespace response {
constexpr int Completed = 1;
constexpr int Cancelled = 2;
} // namespace response

// Data a library keeps per procedure thread; destroyed with the thread's context.
class ORVA_RUNTIME_EXPORT ThreadData
{
public:
    virtual ~ThreadData();
};

class ORVA_RUNTIME_EXPORT ThreadContext
{
public:
    explicit ThreadContext(int threadNumber);
    ~ThreadContext();
    ThreadContext(const ThreadContext &) = delete;
    ThreadContext &operator=(const ThreadContext &) = delete;

    // The context of the procedure thread that is running now; thread 1's before any other starts.
    // A worker thread of the operating system (runOnWorkerThread) has its own current context.
    static ThreadContext &current();
    // Makes `context` current on the calling operating-system thread (nullptr: thread 1's). Only
    // the fiber switcher and the worker-thread runner call this.
    static void setCurrent(ThreadContext *context);
    // The main program's context, thread 1.
    static ThreadContext &mainThread();

    int threadNumber() const;

    int globalRequest = request::None;   // GLOBALREQUEST: a request:: value
    int globalResponse = 0;              // GLOBALRESPONSE: a response:: value or 0
    int vcrRequest = 0;                  // VCRREQUEST: record navigation asked of an open form
    // Transactions the thread holds open (the record driver counts them). None may be open when
    // the thread yields: other stations would wait on its locks meanwhile.
    int openTransactions = 0;

    // Error status of the last runtime call on this thread. Calls that fail set it; a call
    // that succeeds does not clear it unless it says so.
    void setError(int code, const QString &text, const QString &file = QString());
    void clearError();
    int errorCode() const;               // 0: no error
    const QString &errorText() const;
    const QString &errorFile() const;    // the file label the error concerns, or empty

    // Per-thread data of a library, found by a key the library owns (the address of a static).
    ThreadData *data(const void *key) const;
    void setData(const void *key, std::unique_ptr<ThreadData> value);
    void removeData(const void *key);
    // The thread's data of type T (a ThreadData) under `key`, made the first time it is asked for.
    template <typename T>
    T &dataOf(const void *key)
    {
        if (auto *existing = static_cast<T *>(data(key)))
            return *existing;
        auto fresh = std::make_unique<T>();
        T &made = *fresh;
        setData(key, std::move(fresh));
        return made;
    }

    // Hooks that libraries register once; the thread starter runs every start hook, in order of
    // registration, when a new procedure thread's context is made current for the first time,
    // and every end hook, in reverse order, before the context is destroyed. Thread 1 runs the
    // start hooks when the library registers (see addThreadHooks).
    using Hook = std::function<void(ThreadContext &)>;
    // Registers the pair and runs `start` at once for thread 1, so a library loaded after the
    // main thread began still has its per-thread state there.
    static void addThreadHooks(Hook start, Hook end);
    void runStartHooks();
    void runEndHooks();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace rt
