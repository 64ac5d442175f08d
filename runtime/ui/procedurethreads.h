// Procedure threads: every menu command runs on a thread of its own with its own ThreadContext,
// yet all windows live on the one GUI thread. A procedure thread is therefore a fiber on the
// GUI thread; it runs until it waits (for a window event, a message box, a dialog) or yields
// every batch of long work, and the Qt event loop resumes it when something arrives for it.
// Thread 1 is the main program's and runs on the ordinary stack.
//
// Rules for code on a procedure thread: no exception may be in flight across a yield or wait
// (never yield inside a catch block: the C++ runtime keeps its caught-exception chain per OS
// thread, not per fiber), no transaction stays open across one, and a QObject that may die
// meanwhile is held in a QPointer and checked afterwards.
#pragma once

#include <functional>

#include <QList>
#include <QString>

#include "runtime_export.h"

namespace rt {

class ThreadContext;

class ORVA_RUNTIME_EXPORT ProcedureThreads
{
public:
    using Procedure = std::function<void()>;

    // Starts `procedure` on a new procedure thread with a fresh ThreadContext and returns its
    // thread number (2, 3, ...). The procedure begins on the next turn of the event loop, not
    // inside this call. Returns 0 (and sets the caller's error status) while the runtime is
    // shutting down.
    [[nodiscard]] static int start(Procedure procedure, const QString &name = QString());

    // The number of the thread running now (1 outside any procedure thread).
    static int currentThread();
    // True when the code runs on a procedure thread's fiber (not thread 1's stack).
    static bool onProcedureThread();
    // Procedure threads still running.
    static int runningCount();
    // Their numbers, in ascending order.
    static QList<int> threadNumbers();
    // True once shutdown() began, or the thread was asked to end: loops should stop and
    // windows close with ResponseCancelled.
    static bool endRequested();
    // Asks thread `number` to end: its windows get CloseDown and its long loops see
    // endRequested(). Does nothing for an unknown or finished thread.
    static void requestEnd(int number);

    // Lets other threads and the event loop run once, then returns on the caller's thread.
    // Off a fiber it processes pending events instead.
    static void yield();

    // Suspends the calling thread until wake() names it (or the thread is asked to end). On
    // thread 1 it waits in the event loop for one more batch of events. Callers re-check their
    // own condition after it returns: wakes are not counted.
    static void wait();
    // Makes thread `number` runnable; the event loop resumes it on its next turn. Safe from any
    // thread's code and from Qt slots.
    static void wake(int number);

    // Ends every procedure thread: each is asked to end and given `graceMs` of event-loop time
    // to close its windows; a thread still running after that is unwound (its destructors run,
    // its end hooks run). Called when the application frame closes; further start() calls fail.
    static void shutdown(int graceMs = 2000);
    // Undoes shutdown() so that a new run (a test) can start threads again.
    static void reset();

    // Called on the failing thread, after its procedure ended on an exception (outside the
    // handler, so it may show a message and wait); the thread ends afterwards. `what` is a
    // sentence for the log and the user. Without a handler the failure is only logged.
    using FailureHandler = std::function<void(int thread, const QString &what)>;
    static void setFailureHandler(FailureHandler handler);
};

} // namespace rt
