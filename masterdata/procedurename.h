// The master windows name themselves to their file's error handler while they run (see
// rt::ScopedProcedureName).
#pragma once

#include "runtime/core/errorhandler.h"

namespace zrv04 {

using ProcedureName = rt::ScopedProcedureName;

} // namespace zrv04
