// The accounting export's window as it opens, controls declared and nothing read: what the
// library registers for translation and text capture.
#pragma once

#include <memory>

#include "zrv06_export.h"

namespace rt {
class Window;
}

namespace zrv06 {

ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> exportTrimWindow();

} // namespace zrv06
