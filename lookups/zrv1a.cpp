// The ZRV1A library's identity; its procedures are added beside this file.
#include "zrv1a_export.h"

extern "C" ORVA_ZRV1A_EXPORT const char *ZRV1A_name()
{
    return "ZRV1A";
}
