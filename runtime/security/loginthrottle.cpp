// Lock-out rule of the login; the state machine is drawn in the header.
#include "runtime/security/loginthrottle.h"

namespace rt {

bool LoginThrottle::isLocked(const LoginFailures &state, std::int64_t nowMs)
{
    return nowMs < state.lockedUntil;
}

LoginFailures LoginThrottle::afterFailure(const LoginFailures &state, std::int64_t nowMs)
{
    LoginFailures next = state;
    const bool windowOver = state.count == 0 || state.count >= MaxFailures
                            || nowMs - state.windowStart >= LockMs || nowMs < state.windowStart;
    if (windowOver) {
        next.count = 1;
        next.windowStart = nowMs;
    } else {
        ++next.count;
    }
    if (next.count >= MaxFailures)
        next.lockedUntil = nowMs + LockMs;
    return next;
}

} // namespace rt
