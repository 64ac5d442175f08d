// The procedures of ZRV06 that the frame's commands start and other windows open, exported by
// name. Each takes its request from GLOBALREQUEST and leaves its answer in GLOBALRESPONSE.
#pragma once

#include <QtGlobal>

#include "zrv06_export.h"

extern "C" {
// Pallets and what stands on them
ORVA_ZRV06_EXPORT void BUILDPALLETS();       // every pallet with its delivery note, and its content rows
ORVA_ZRV06_EXPORT void EDITPALLETS();        // one content row of a pallet
ORVA_ZRV06_EXPORT void EDITMIXEDPALLETS();   // content rows of the pallet in MrPallet's buffer, added in series
ORVA_ZRV06_EXPORT void ADDPALLETS();         // content rows of any pallets, row by row
// content rows of one pallet (its number and date given), row by row
ORVA_ZRV06_EXPORT void ADDMIXEDPALLETS(qint32 datePacked, const char *palletNumber);
// Actions done on lands and blocks
ORVA_ZRV06_EXPORT void LANDACTIONS();
ORVA_ZRV06_EXPORT void EDITLANDACTIONS();
// Agents' targets and their evaluations
ORVA_ZRV06_EXPORT void AGENTTARGETS();
ORVA_ZRV06_EXPORT void EDITAGENTTARGETS();
ORVA_ZRV06_EXPORT void PRICEEVALUATIONS();
ORVA_ZRV06_EXPORT void READPRICEEVALUATIONS();      // price rows of one crop and day, from its sales advices
ORVA_ZRV06_EXPORT void TARGETEVALUATIONS();
ORVA_ZRV06_EXPORT void READTARGETEVALUATIONS();     // target rows of one crop over a range of days
// Production summed from the delivery lines, into the work file
ORVA_ZRV06_EXPORT void CROPPRODUCTION();
ORVA_ZRV06_EXPORT void LANDPRODUCTION();
ORVA_ZRV06_EXPORT void PACKSTOREPRODUCTION();
// Transactions of a period
ORVA_ZRV06_EXPORT void VIEWACCOUNTSDATES();
ORVA_ZRV06_EXPORT void VIEWALLACCOUNTSDATES();
ORVA_ZRV06_EXPORT void VIEWDELIVERIESDATES();
ORVA_ZRV06_EXPORT void VIEWPAYMENTSDATES();
// Payment costs dated, payment totals and sales-advice codes worked out again
ORVA_ZRV06_EXPORT void UPDATEDEDUCTDATES();
// Transport reconciliations
ORVA_ZRV06_EXPORT void RECONCILETRANSPORT();
ORVA_ZRV06_EXPORT void EDITRECON();
ORVA_ZRV06_EXPORT void RECONCILEDELIVERIES();   // ticks the work file's rows that EDITRECON filled
ORVA_ZRV06_EXPORT void PRINTRECON();            // the reconciliation in MrRecon's buffer
}
