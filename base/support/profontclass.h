// The font chooser of a support window: gives the window a font of the user's choice and scales
// the window and its controls by the change in the font's size on screen, so that a layout
// designed in one font keeps its proportions in another. Every scaling starts from the designed
// geometry, so changes of font never accumulate rounding. A window opened without a font from its
// caller keeps its font per window name in an attribute set ("setting_font_<name>.xml" in the
// current directory).
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "zrv01_export.h"

class PROATTRIBUTECLASS;

namespace rt {
class Window;
}

struct ORVA_ZRV01_EXPORT FontListColumn
{
    qint32 COLUMNNO = 0, OLDWIDTH = 0, NEWWIDTH = 0;
};

struct ORVA_ZRV01_EXPORT FontListStyle
{
    QString POLDFONTNAME;
    qint32 OLDFONTSIZE = 0;
};

struct ORVA_ZRV01_EXPORT FontControlEntry
{
    qint32 FEQ = 0;
    qint32 CONTROLTYPE = 0;
    QString POLDFONTNAME;                    // 80: as designed
    qint32 OLDFONTSIZE = 0;
    qint32 OLDXPOS = 0, OLDYPOS = 0, OLDWIDTH = 0, OLDHEIGHT = 0, OLDLINEHEIGHT = 0;  // pixels, as designed
    qint32 NEWXPOS = 0, NEWYPOS = 0, NEWWIDTH = 0, NEWHEIGHT = 0, NEWLINEHEIGHT = 0;  // after the last scaling
    std::unique_ptr<std::vector<FontListColumn>> LISTCOLUMNQ;   // list-like controls only
    std::unique_ptr<std::vector<FontListStyle>> LISTSTYLEQ;
};

class ORVA_ZRV01_EXPORT PROFONTCLASS
{
public:
    PROFONTCLASS();
    virtual ~PROFONTCLASS();   // keeps the font in the attribute set when it came from there
    PROFONTCLASS(const PROFONTCLASS &) = delete;
    PROFONTCLASS &operator=(const PROFONTCLASS &) = delete;

    quint8 DEBUGON = 0;
    QString PDEFAULTFONTNAME;       // 80: the window's font as designed
    qint32 DEFAULTFONTSIZE = 0;
    QString PFONTNAME;              // 80: the font in use
    qint32 FONTSIZE = 0;
    rt::Window *THEWINDOW = nullptr;
    std::unique_ptr<std::vector<FontControlEntry>> FONTCONTROLQ;
    qint32 PWINDOWWIDTH = 0, PWINDOWHEIGHT = 0;   // pixels, as designed
    qint32 POLDWIDTH = 0, POLDHEIGHT = 0;         // pixels of 100 by 100 dialog units in the designed font
    qint32 PNEWWIDTH = 0, PNEWHEIGHT = 0;         // ... in the font last applied
    qint32 DUMMYFEQ = 4096;
    quint8 ATTRIBUTEINITIALIZED = 0;

    // Pixels of an area of 100 by 100 dialog units in the window's current font.
    virtual void GETSTANDARDDIMENSIONS(qint32 &width, qint32 &height);
    // Records the open window as designed and applies the starting font: the caller's when a name
    // and a size are given, else the one kept for `windowName`.
    virtual void INIT(rt::Window &window, const QString &windowName = QString(), const QString &fontName = QString(),
                      qint32 fontSize = 0);
    virtual void KILL();
    virtual void SAVELISTSTYLES(qint32 control, std::vector<FontListStyle> &styles);
    // Lets the user choose a font (refused while the window is maximised).
    virtual void SELECT();
    // Applies a font and scales the window and its controls from their designed geometry.
    virtual void SET(const QString &fontName, qint32 fontSize);
    virtual void VIEWPROPERTIES();

private:
    std::unique_ptr<PROATTRIBUTECLASS> m_attributes;
};
