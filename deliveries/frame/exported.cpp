// Procedures of other libraries found by their exported names (see frame.h).
#include "deliveries/frame/frame.h"

#include <dlfcn.h>

#include "base/dictionary/globals.h"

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

QString inLanguage(const char *english, const char *afrikaans)
{
    return QString::fromUtf8(zrv01::inAfrikaans() ? afrikaans : english);
}

} // namespace zrv05
