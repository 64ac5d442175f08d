// The season history as the seasons list shows it: the rows of the season in MrSeas's buffer
// summed into the calling thread's work file by one of the six groupings of the history menu.
#pragma once

#include "zrv04_export.h"

namespace zrv04 {

// Fills MrW50 (open, and emptied by the caller) from the history rows of the season in the
// MrSeas buffer. `choice` is the history menu's item: 1 All Detail (crop, grade), 2 Agent
// Summarised (agent, crop), 3 Agent Detail (agent, crop, grade), 4 Land Summarised (land, crop),
// 5 Land Detail (land, crop, grade), 6 Crop Detail (crop, grade); any other number fills nothing.
ORVA_ZRV04_EXPORT void fillSeasonHistory(int choice);

} // namespace zrv04
