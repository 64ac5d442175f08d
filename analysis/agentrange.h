// The ranges of the report windows of this library: agents (MrAgent by code, its name, the agents'
// selection list), crops (MrCrop, its description, the crops' selection list) and markets (MrMark,
// its description, the markets' browse as the look-up) and lands (MrLand, its description, the list
// of all lands).
#pragma once

#include "base/services/parameterwindow.h"

namespace zrv03 {

zrv01::RangeMaster agentRange();
zrv01::RangeMaster cropRange();
zrv01::RangeMaster marketRange();
zrv01::RangeMaster landRange();

} // namespace zrv03
