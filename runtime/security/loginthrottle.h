// Lock-out after repeated failed logins: the rule alone, on a failure state that the store keeps
// per login name and a time the caller passes in (so tests drive the clock).
//
//   clear --failure--> counting (1..4 failures, the first at windowStart)
//   counting --5th failure within LockMs of windowStart--> locked until lockedUntil
//   counting --failure LockMs or more after windowStart--> counting again from 1
//   locked --time reaches lockedUntil--> the next failure starts counting from 1
//   any --successful login--> clear
// While locked every attempt is refused without looking at the password, and refused attempts
// do not lengthen the lock.
#pragma once

#include <cstdint>

#include "runtime_export.h"

namespace rt {

struct LoginFailures
{
    int count = 0;                 // failures in the current window, 0..MaxFailures
    std::int64_t windowStart = 0;  // ms since the epoch of the window's first failure
    std::int64_t lockedUntil = 0;  // ms since the epoch; 0 when never locked
};

class ORVA_RUNTIME_EXPORT LoginThrottle
{
public:
    static constexpr int MaxFailures = 5;
    static constexpr std::int64_t LockMs = 5 * 60 * 1000;

    [[nodiscard]] static bool isLocked(const LoginFailures &state, std::int64_t nowMs);

    // The state after one more failed attempt at `nowMs` (never called while locked).
    [[nodiscard]] static LoginFailures afterFailure(const LoginFailures &state, std::int64_t nowMs);
};

} // namespace rt
