// The ZRV04 library's identity; its procedures are added beside this file.
#include "zrv04_export.h"

extern "C" ORVA_ZRV04_EXPORT const char *ZRV04_name()
{
    return "ZRV04";
}
