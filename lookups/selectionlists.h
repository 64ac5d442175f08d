// The settings of ZRV1A's selection lists by procedure name, and their windows as they open
// (what the library registers for translation and text capture).
#pragma once

#include <memory>
#include <vector>

#include "zrv1a_export.h"

namespace rt {
class Window;
}

namespace zrv1a {

struct SelectionListSpec;

const SelectionListSpec &selectionListSpec(const char *procedure);
// "SelectAccounts", ... in the order of the table.
ORVA_ZRV1A_EXPORT std::vector<const char *> selectionListNames();
ORVA_ZRV1A_EXPORT std::unique_ptr<rt::Window> selectionListWindow(const char *procedure);
ORVA_ZRV1A_EXPORT std::unique_ptr<rt::Window> selectBuiltPalletsWindow();

} // namespace zrv1a
