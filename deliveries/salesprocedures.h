// The sales-advice procedures of ZRV05, exported by name. The frame starts PRODSALESADVICES; the
// others run nested on the thread of the window that calls them, on the note and line in the
// MrDelNH and MrDelND buffers, and take their request from GLOBALREQUEST.
#pragma once

#include "zrv05_export.h"

extern "C" {
ORVA_ZRV05_EXPORT void SALESADVICE();         // the advices of the line in MrDelND's buffer
ORVA_ZRV05_EXPORT void PRODSALESADVICES();    // the advices of a whole note, line by line
ORVA_ZRV05_EXPORT void SELECTDELIVERYNOTE();  // every delivery note, to choose one
ORVA_ZRV05_EXPORT void EXPORTDESTROYED();     // destroyed produce of the line in MrDelND's buffer
ORVA_ZRV05_EXPORT void EXPORTREJECTED();      // rejected produce of the note in MrDelNH's buffer
}
