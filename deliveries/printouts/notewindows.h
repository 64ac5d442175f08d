// The notes of a delivery note and the view of its built pallets: the exported procedures and the
// windows as they open (for the translation build and the help test).
#pragma once

#include <memory>

#include "zrv05_export.h"

namespace rt {
class Window;
}

extern "C" {
ORVA_ZRV05_EXPORT void DELIVERYNOTENOTES();   // the notes of the note in MrDelNH's buffer
ORVA_ZRV05_EXPORT void EDITDELIVERYNOTES();   // one note of it, by GLOBALREQUEST; adds in series
ORVA_ZRV05_EXPORT void VIEWDNBUILTPALLETS();  // its built pallets, read only
}

namespace zrv05 {
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> deliveryNoteNotesWindow();
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> editDeliveryNotesWindow();
ORVA_ZRV05_EXPORT std::unique_ptr<rt::Window> viewDNBuiltPalletsWindow();
} // namespace zrv05
