// Long all-or-nothing work (a season close-off over a whole data set) keeps one transaction from
// start to end, yet the windows must stay live for its progress and its Cancel, and no
// transaction of a procedure thread may span a yield. So the work runs on an operating-system
// thread of its own, with a ThreadContext of its own (its own database connections, record
// files and error status), while the calling procedure thread waits by yielding.
//
// The work must not touch windows, message boxes or the calling thread's record buffers: it
// reports through the values it shares with the caller (atomics, or data the caller reads only
// after the run). The caller's `poll` runs on the calling thread between yields (to move a
// progress bar, or to pass a Cancel on).
#pragma once

#include <functional>

#include "runtime_export.h"

namespace rt {

// The thread number that a worker thread's context carries (never a procedure thread's).
constexpr int WorkerThreadNumber = 0;

// Runs `work` on a new operating-system thread whose current context is a fresh ThreadContext
// (no start hooks run; libraries build their per-thread state at its first use), and returns when
// it has ended. Meanwhile the calling thread calls `poll` (may be empty) and yields, about every
// `pollMs` milliseconds. When the calling procedure thread is torn down while it waits, `abandon`
// (may be empty) is called so the work can stop, and the worker is joined before the caller's
// frame goes. The worker's context, with its connections, is destroyed on the worker thread.
ORVA_RUNTIME_EXPORT void runOnWorkerThread(const std::function<void()> &work, const std::function<void()> &poll,
                                           const std::function<void()> &abandon = {}, int pollMs = 40);

} // namespace rt
