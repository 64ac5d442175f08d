// Where windows keep their place and size: a section per window, named after its procedure
// ("Agents"), keys XPos, YPos, Width and Height in pixels of the window's outer frame, in the
// settings file "orva.INI" of the current directory at the moment of reading or writing. Choosing
// a data set makes its directory current, so each data set keeps its own window positions.
#pragma once

#include <QString>

#include "zrv01_export.h"

class QWidget;

namespace rt {
class Window;
}

namespace zrv01 {

class ORVA_ZRV01_EXPORT WindowPlacement
{
public:
    // The settings file, relative to the current directory ("orva.INI" unless a program of its
    // own names another, as the backup program names "OkaBack.INI").
    static QString settingsFile();
    static void setSettingsFile(const QString &name);
    // Puts the open window where it was when it last closed; a window never stored, or stored
    // off every screen, keeps its place, and it never becomes smaller than its minimum size.
    static void restore(rt::Window &window, const QString &section);
    // Stores the open window's place and size; false when the settings file cannot be written
    // (only the positions are lost).
    static bool store(const rt::Window &window, const QString &section);
    // Restores the window now and stores its last place and size when it closes.
    static void keep(rt::Window &window, const QString &section);
    // The same for a plain top-level widget of the runtime (a report's progress window).
    static void keep(QWidget &widget, const QString &section);
};

// Installs, for every window that opens, in this order: its translation (installWindowTranslation),
// the user's font (ANYFONT with the AnyFont_* globals, unless disabled) and its kept position
// (WindowPlacement::keep under its procedure name). Installing twice is harmless.
ORVA_ZRV01_EXPORT void installWindowServices();

} // namespace zrv01
