// Help for windows: F1, a window's Help button ("?Help") and the frame toolbar's Help open the
// help topic of the active window through the handler the program installs (its help window).
#pragma once

#include <functional>

#include <QString>

#include "runtime_export.h"

namespace rt {

class Window;

using HelpHandler = std::function<void(const QString &topic)>;
// How a topic is shown; without a handler help does nothing.
ORVA_RUNTIME_EXPORT void setHelpHandler(HelpHandler handler);
// Opens `topic` through the handler (an empty topic: the contents).
ORVA_RUNTIME_EXPORT void showHelp(const QString &topic);
// The help topic of a window: its procedure's name ("VatRates"), else its structure's name.
ORVA_RUNTIME_EXPORT QString helpTopic(const Window &window);

} // namespace rt
