// The help window: the HTML help pages of the current language (one folder per language,
// "help/en" and "help/af" beside the program) in a window of their own, with a search box.
#pragma once

#include <cstdint>

#include <QString>

class QWidget;

namespace orva {

enum class HelpPage : std::uint8_t { Contents, Search, HowToUse };

// Shows `page` of the help folder `directory` in the help window (made or raised); a missing
// page shows a sentence saying so instead. Returns the window.
QWidget *showHelp(const QString &directory, HelpPage page);
// The help window when it is open, else nullptr.
QWidget *helpWindow();

} // namespace orva
