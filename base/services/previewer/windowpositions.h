// Where the previewer's windows keep their size and position: a section per window, named
// after its procedure, in the program's settings file "orva.INI" of the current directory, so
// that a chosen data set keeps its own positions.
#pragma once

#include <QString>

namespace rt {
class Window;
}

namespace zrv01 {

// The settings file name, relative to the current directory at the moment of reading or writing.
inline constexpr char WindowSettingsFile[] = "orva.INI";

// Puts the open `window` back where it was when it last closed; a window never stored, or
// stored off every screen, keeps its designed place and size.
void restoreWindowPosition(rt::Window &window, const QString &section);
// Stores the open `window`'s position and size (nothing when it is not open).
void saveWindowPosition(const rt::Window &window, const QString &section);

} // namespace zrv01
