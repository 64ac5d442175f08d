// Every library of the program loaded into the test program, so that the structure registry holds
// every window and report they register as they load.
#pragma once

#include "analysis/pricegraphwindow.h"
#include "deliveries/deliverywindows.h"
#include "listings/zrv02library.h"
#include "lookups/selectionlists.h"
#include "masterdata/masterwindows.h"
#include "production/productionwindows.h"

namespace maintest {

inline void keepEveryLibraryLoaded()
{
    (void)&zrv04::marketAccountsWindow;
    (void)&zrv05::editDeliveriesWindow;
    (void)&zrv06::landProductionWindow;
    (void)&zrv1a::selectBuiltPalletsWindow;
    (void)&zrv02::GlobalErrors;
    (void)&AGENTGRAPH;
}

} // namespace maintest
