// The ZRV03 library's identity; its procedures are added beside this file.
#include "zrv03_export.h"

extern "C" ORVA_ZRV03_EXPORT const char *ZRV03_name()
{
    return "ZRV03";
}
