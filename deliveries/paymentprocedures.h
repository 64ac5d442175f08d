// The payment procedures of ZRV05, exported by name. The frame starts PAYMENTS and the notes
// browse DELIVERYNOTEPAYMENTS (on the note in MrDelNH's buffer); the others run nested on the
// thread of the window that calls them, take their request from GLOBALREQUEST and leave their
// answer in GLOBALRESPONSE.
#pragma once

#include <QtGlobal>

#include "zrv05_export.h"

extern "C" {
ORVA_ZRV05_EXPORT void PAYMENTS();               // the payments received
ORVA_ZRV05_EXPORT void EDITPAYHEADER();          // one payment (MrPayH's buffer) with its lines and costs
ORVA_ZRV05_EXPORT void AUTOCOSTS();              // the market's costs of the line in MrPayD's buffer
ORVA_ZRV05_EXPORT void EDITPAYDELIVERIES();      // one payment line of the payment in MrPayH's buffer
ORVA_ZRV05_EXPORT void SELECTDELIVERIES();       // the notes of the agent in MrAgent's buffer still to be paid
ORVA_ZRV05_EXPORT void SELECTDELIVERYDETAIL();   // the lines of the note in MrDelNH's buffer
ORVA_ZRV05_EXPORT quint8 EDITPAYDELIVERYDETAIL();  // the export line and amount of MrPayD's line; 1 after OK
ORVA_ZRV05_EXPORT void EDITPAYMENTDEDUCTIONS();  // one cost of the line in MrPayD's buffer
ORVA_ZRV05_EXPORT void SELECTSALESACCOUNTS();    // the income accounts
ORVA_ZRV05_EXPORT void EDITSALESACCOUNTS();      // one income account
ORVA_ZRV05_EXPORT void DELIVERYNOTEPAYMENTS();   // the payments and costs of the note in MrDelNH's buffer
ORVA_ZRV05_EXPORT void REPOSTPAYMENTS();         // the total mass of the payment in MrPayH's buffer
}
