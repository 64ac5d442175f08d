// The code ranges of report windows over ZRV1A's master files, for the libraries whose windows
// ask for them: agents (MrAgent by code, its name, the agents' selection list).
#pragma once

#include "base/services/parameterwindow.h"
#include "zrv1a_export.h"

namespace zrv1a {

ORVA_ZRV1A_EXPORT zrv01::RangeMaster agentRange();

} // namespace zrv1a
