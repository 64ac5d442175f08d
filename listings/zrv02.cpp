// The ZRV02 library's identity; its procedures are added beside this file.
#include "zrv02_export.h"

extern "C" ORVA_ZRV02_EXPORT const char *ZRV02_name()
{
    return "ZRV02";
}
