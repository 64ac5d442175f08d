// The ranges of the report windows of this library: agents (MrAgent by code, its name, the agents'
// selection list), crops (MrCrop, its description, the crops' selection list) and markets (MrMark,
// its description, the markets' browse as the look-up), lands (MrLand, its description, the list
// of all lands), pack stores (MrPStore, its description, the pack stores' list) and harvesters
// (MrPick, the harvester's name, the harvesters' list; reading ends after the To harvester).
#pragma once

#include "base/services/parameterwindow.h"

namespace zrv03 {

zrv01::RangeMaster agentRange();
zrv01::RangeMaster cropRange();
zrv01::RangeMaster marketRange();
zrv01::RangeMaster landRange();
zrv01::RangeMaster storeRange();
zrv01::RangeMaster harvesterRange();

} // namespace zrv03
