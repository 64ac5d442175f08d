// The delivery-note procedures of ZRV05, exported by name. The frame starts DELIVERYNOTES and
// PALLETSRECEIVED; the others run nested on the thread of the window that calls them, take their
// request from GLOBALREQUEST and leave their answer in GLOBALRESPONSE.
#pragma once

#include "zrv05_export.h"

extern "C" {
ORVA_ZRV05_EXPORT void DELIVERYNOTES();       // the delivery notes sent to markets
ORVA_ZRV05_EXPORT void EDITDELIVERIES();      // one delivery note (MrDelNH's buffer) with its lines
ORVA_ZRV05_EXPORT void EDITDELIVERYDETAIL();  // one line of the note in MrDelNH's buffer; adds in series
ORVA_ZRV05_EXPORT void EDITDELIVERYPALETS();  // one pallet movement of the note in MrDelNH's buffer
ORVA_ZRV05_EXPORT void PALLETSRECEIVED();     // one pallet movement apart from any note
}
