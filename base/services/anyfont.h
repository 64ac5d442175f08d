// The window font manager: gives an open window the user's font while keeping its layout.
// Positions and sizes are recorded in dialog units of the window's font before the change and
// put back in units of the new font afterwards, so the window grows or shrinks with the font.
// Only the font attributes that a control shares with the window's font change; a control with
// a font of its own keeps its own attributes. The frame's menu bar and toolbar are left alone.
//
// States:  EMPTY --SETWINDOW()--> INITED --KILL()--> EMPTY   (DISABLE makes SETWINDOW do nothing)
//
// The user's font lives in the AnyFont_* globals (base/dictionary/globals.h). applyToNewWindows() makes it the font every window
// is built in, so a window opened later is laid out in it from the start (and the runtime's
// resizer keeps that layout); SETWINDOW changes the font of a window that is open already (the
// frame after the font dialog). installWindowServices() (windowplacement.h) runs translation,
// this manager and the window position store on every window as it opens.
#pragma once

#include <memory>

#include <QString>

#include "zrv01_export.h"

class QWidget;

namespace rt {
class AppFrame;
class Window;
}

namespace zrv01 {

// A font as the font globals hold it; -1 (or an empty name) means "the window's own".
struct FontGroup
{
    QString NAME;            // family
    qint32 SIZE = -1;        // points
    qint32 COLOR = -1;       // 0xRRGGBB
    qint32 STYLE = -1;       // weight (100..900) + 0x1000 italic + 0x2000 underline + 0x4000 strike-out
    qint32 CHARSET = -1;     // kept for the settings; text is Unicode, so it changes nothing
};

class ORVA_ZRV01_EXPORT ANYFONT
{
public:
    ANYFONT();
    ~ANYFONT();
    ANYFONT(const ANYFONT &) = delete;
    ANYFONT &operator=(const ANYFONT &) = delete;

    qint32 PRESERVETOOLBAR = 1;
    qint32 PRESERVEMENUBAR = 1;

    void ENABLE();
    void DISABLE();
    // Applies the font to the open window: each argument that is empty or -1 takes the window's
    // current value. `keepPositions` leaves the controls' positions as they are (sizes still
    // follow). Nothing when disabled or the window is not open.
    void SETWINDOW(rt::Window &window, const QString &name, qint32 size, qint32 color, qint32 style,
                   qint32 charset, bool keepPositions = false);
    void SETWINDOW(rt::AppFrame &frame, const QString &name, qint32 size, qint32 color, qint32 style,
                   qint32 charset);
    // Puts the window back to its size before SETWINDOW, scaled by the user's resizing since.
    void KILL();
    bool isInited() const;

    // Makes the user's font (the AnyFont_* globals; an empty name or -1 takes the desktop's) the
    // font that every window opened from now on is built in, so its layout is in units of that
    // font from the start; with the globals disabled, the desktop's font. Called at start-up
    // once the globals are read and after the user chooses a font.
    static void applyToNewWindows();

    // The font group of a widget's font (its colour from the text colour of its palette).
    static FontGroup fontOf(const QWidget *widget);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zrv01
