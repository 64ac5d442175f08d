// The agent range of the report windows of this library: MrAgent by code, its name, and the
// agents' selection list as the look-up.
#pragma once

#include "base/services/parameterwindow.h"

namespace zrv03 {

zrv01::RangeMaster agentRange();

} // namespace zrv03
