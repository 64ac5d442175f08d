// The payment-import procedures of ZRV06, exported by name: the staged-payment browses, the
// payment-file readers, the account mapping and its form, and the transfer into payments.
#pragma once

#include "zrv06_export.h"

extern "C" {
ORVA_ZRV06_EXPORT void IMPORTPAYDATA();          // staged TechnoFresh payment lines
ORVA_ZRV06_EXPORT void IMPORTAGRITELPAYDATA();   // staged Agritel payment lines
ORVA_ZRV06_EXPORT void PAYIMPORT();              // read a TechnoFresh payment file
ORVA_ZRV06_EXPORT void PAYIMPORTAGRITEL();       // read an Agritel payment file
ORVA_ZRV06_EXPORT void UPDATEPAYMENTS();         // give every staged line its accounts
ORVA_ZRV06_EXPORT void EDITIMPORTPAYMENTS();     // one staged payment line
ORVA_ZRV06_EXPORT void TRANSFERPAYDATA();        // staged lines into payments
}
