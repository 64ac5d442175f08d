// Procedures of other libraries found by their exported names (see frame.h).
#include "deliveries/frame/frame.h"

#include <dlfcn.h>

namespace zrv05 {

std::function<void()> exportedProcedure(const char *name)
{
    // Only plain upper-case procedure names of this program reach here.
    if (void *address = dlsym(RTLD_DEFAULT, name)) {
        auto *entry = reinterpret_cast<void (*)()>(address);
        return [entry] { entry(); };
    }
    return {};
}

} // namespace zrv05
