// The ZRV01 library's identity; its procedures are added beside this file.
#include "zrv01_export.h"

extern "C" ORVA_ZRV01_EXPORT const char *ZRV01_name()
{
    return "ZRV01";
}
