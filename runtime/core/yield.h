// Letting the rest of the program run during long work. Procedure code that loops over many
// records calls yieldProcedureThread() every batch; the window runtime installs the switch back
// to the Qt event loop (procedure threads are fibers on the GUI thread). Before it does, or in a
// program without windows, the call processes pending events.
#pragma once

#include "runtime_export.h"

namespace rt {

using YieldFunction = void (*)();

// Lets other windows and threads run, then returns to the caller on its own thread.
ORVA_RUNTIME_EXPORT void yieldProcedureThread();

// Reports a transaction still open on the current procedure thread (logged once, and an assertion
// in debug builds); every way of leaving a procedure thread for the event loop calls it.
ORVA_RUNTIME_EXPORT void checkNoTransactionOpen();

// Installs the switch that yieldProcedureThread() performs; nullptr restores the default.
ORVA_RUNTIME_EXPORT void setYieldFunction(YieldFunction function);

} // namespace rt
