// The ZRV06 library's identity; its procedures are added beside this file.
#include "zrv06_export.h"

extern "C" ORVA_ZRV06_EXPORT const char *ZRV06_name()
{
    return "ZRV06";
}
