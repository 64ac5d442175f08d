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
// Shows the page of the window topic `topic` (a procedure's name, "VatRates") of the help folder
// `directory`: the page of the topic's family, else the contents page. Returns the window.
QWidget *showHelpTopic(const QString &directory, const QString &topic);
// The page file of `topic` ("vatrates.html"); empty when the topic has no page of its own.
QString helpTopicPage(const QString &topic);
// The help folder of the current language, beside the program.
QString currentHelpDirectory();
// Makes F1 and every window's Help button open the window's page in the current language.
void installWindowHelp();
// The help window when it is open, else nullptr.
QWidget *helpWindow();

} // namespace orva
