// The ZRV01 library's identity and its load and unload steps: loading the library starts the data
// library (error handler, settings, thread 1's dictionary, fuzzy matcher); unloading stops it.
#include "zrv01_export.h"

#include "base/dictionary/datalibrary.h"

namespace {

struct LibraryLifetime
{
    LibraryLifetime() { zrv01::DataLibraryStart(); }
    ~LibraryLifetime() { zrv01::DataLibraryStop(); }
    LibraryLifetime(const LibraryLifetime &) = delete;
    LibraryLifetime &operator=(const LibraryLifetime &) = delete;
};

const LibraryLifetime g_lifetime;

} // namespace

extern "C" ORVA_ZRV01_EXPORT const char *ZRV01_name()
{
    return "ZRV01";
}
