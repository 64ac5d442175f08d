// The crop list as a lookup for the market windows. The crops window is built beside these and
// may be missing from a build; until it is there the crop lookups stay disabled.
#pragma once

#include "zrv04_export.h"

extern "C" ORVA_ZRV04_EXPORT void CROPS() __attribute__((weak));

namespace zrv04 {

// True when the crop list can be called.
inline bool cropListAvailable()
{
    return &::CROPS != nullptr;
}

} // namespace zrv04
