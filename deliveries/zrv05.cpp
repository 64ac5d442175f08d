// The ZRV05 library's identity; its procedures are added beside this file.
#include "zrv05_export.h"

extern "C" ORVA_ZRV05_EXPORT const char *ZRV05_name()
{
    return "ZRV05";
}
