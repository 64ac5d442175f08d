// The control resizer: keeps the controls of a resizable window in place as the window changes
// size. Each registered control moves and grows by a fixed percentage of the change in the
// window's width and height since the previous RESIZE; the window can be held at or above its
// size at INIT, or at exactly that width or height. Changes accumulate over successive resizes
// and are rounded per resize.
//
// Order: INIT once the window is open, the ADD... registrations, then RESIZE from every size
// event of that window.
#pragma once

#include <memory>
#include <vector>

#include <QRect>
#include <QSize>

#include "zrv01_export.h"

namespace rt {
class Window;
}

// What the resizer reads and moves: the window's size and its controls' geometry, in one unit.
class ORVA_ZRV01_EXPORT ResizeSurface
{
public:
    virtual ~ResizeSurface();
    virtual QSize windowSize() const = 0;
    virtual void setWindowSize(QSize size) = 0;
    virtual QRect controlRect(int control) const = 0;
    virtual void setControlRect(int control, const QRect &rect) = 0;

    // The surface of an open window's widgets, in pixels.
    static std::unique_ptr<ResizeSurface> of(rt::Window &window);
};

struct ORVA_ZRV01_EXPORT ResizeControlEntry
{
    qint32 FEQ = 0;
    double MOVEX = 0, MOVEY = 0;       // percentages of the width (height) change added to the position
    double RESIZEX = 0, RESIZEY = 0;   // percentages added to the width (height)
    qint32 XPOS = 0, YPOS = 0, WIDTH = 0, HEIGHT = 0;  // after the last RESIZE
};

class ORVA_ZRV01_EXPORT PRORESIZECLASS
{
public:
    PRORESIZECLASS();
    virtual ~PRORESIZECLASS();
    PRORESIZECLASS(const PRORESIZECLASS &) = delete;
    PRORESIZECLASS &operator=(const PRORESIZECLASS &) = delete;

    std::unique_ptr<std::vector<ResizeControlEntry>> RESIZECONTROLQ;  // in the order of FEQ
    ResizeSurface *RESIZEWINDOW = nullptr;
    quint8 FIXMINIMUM = 0, FIXWIDTH = 0, FIXHEIGHT = 0;
    qint32 WINDOWWIDTH = 0, WINDOWHEIGHT = 0;
    qint32 MINWIDTH = 0, MINHEIGHT = 0;
    qint32 PREVIOUSWIDTH = 0, PREVIOUSHEIGHT = 0;
    qint32 CURRENTWIDTH = 0, CURRENTHEIGHT = 0;
    qint32 WIDTHCHANGE = 0, HEIGHTCHANGE = 0;

    virtual void ADDMOVEXY(qint32 control, double x, double y);
    virtual void ADDMOVEX(qint32 control, double x);
    virtual void ADDMOVEY(qint32 control, double y);
    virtual void ADDRESIZEXY(qint32 control, double x, double y);
    virtual void ADDRESIZEX(qint32 control, double x);
    virtual void ADDRESIZEY(qint32 control, double y);
    // Watches `window` (which must outlive the resizer's use) from its size now.
    virtual void INIT(ResizeSurface &window, bool fixMinimum, bool fixWidth, bool fixHeight);
    virtual void RESIZE();
    // Shows the sizes and the control list in the queue viewer.
    virtual void VIEW();

private:
    ResizeControlEntry &entry(qint32 control);
};
