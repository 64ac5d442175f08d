// The window styling: a Qt style sheet read from the style file that the desktop profile's
// [orva] Theme names (default "OrvaS.Ini" beside the program), applied to every window of the
// process while [orva] Enabled is not 0. Without a readable style file nothing changes.
#pragma once

#include <QString>

namespace orva {

// The desktop profile: the settings file used where none is named ("orva.ini" in the user's
// configuration folder).
QString desktopProfile();

// Reads the profile and applies the style sheet to the application. Returns the style chosen:
// "Basic1" when enabled, "Basic0" when switched off.
QString configureStyling(const QString &programOwnDir);

} // namespace orva
