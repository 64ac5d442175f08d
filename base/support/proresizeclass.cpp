// The control resizer's arithmetic, and its surface over a window's widgets.
#include "base/support/proresizeclass.h"

#include <QWidget>

#include "base/services/fieldqueue.h"
#include "base/services/queueviewer.h"
#include "runtime/ui/window.h"

namespace {

// Moves and stretches a window's controls in proportion to the change in its size. INIT records
// the starting size, the ADD methods store per control what percentage of a change it takes up,
// and each RESIZE applies the change since the previous call. The arithmetic reaches the window
// through ResizeSurface alone, and this class implements that surface over real widgets. INIT has
// to come before RESIZE, which does nothing without a surface.
class WindowSurface final : public ResizeSurface
{
public:
    explicit WindowSurface(rt::Window &window) : m_window(window) {}

    QSize windowSize() const override
    {
        return m_window.widget() ? m_window.widget()->size() : QSize();
    }
    void setWindowSize(QSize size) override
    {
        // The size asked for is that of the inner widget, while the top-level window is what gets
        // resized, so the difference is added to it. An inner width of 400 in a window 420 wide,
        // asked to become 450, makes the window 470 wide.
        if (QWidget *w = m_window.widget())
            w->window()->resize(w->window()->size() + (size - w->size()));
    }
    QRect controlRect(int control) const override
    {
        const QWidget *w = m_window.controlWidget(control);
        // A control without a widget reports an empty rectangle, and setControlRect ignores it.
        return w ? w->geometry() : QRect();
    }
    void setControlRect(int control, const QRect &rect) override
    {
        if (QWidget *w = m_window.controlWidget(control))
            w->setGeometry(rect);
    }

private:
    rt::Window &m_window;
};

// Adds the given share of a change, rounded to whole pixels: 100 with a change of 15 at 50 percent
// is 100 + round(7.5) = 108.
qint32 plus(qint32 value, qint32 change, double percentage)
{
    return value + qint32(qRound(change * percentage / 100.0));
}

} // namespace

ResizeSurface::~ResizeSurface() = default;

// The surface refers to the window without owning it, so the window has to outlive it.
std::unique_ptr<ResizeSurface> ResizeSurface::of(rt::Window &window)
{
    return std::make_unique<WindowSurface>(window);
}

PRORESIZECLASS::PRORESIZECLASS()
    : RESIZECONTROLQ(std::make_unique<std::vector<ResizeControlEntry>>())
{
}

PRORESIZECLASS::~PRORESIZECLASS() = default;

// The size at this moment becomes the minimum, the fixed size and the base for the first change,
// so call this once the window has its designed size. Control entries are left alone, so they may
// be added before or after.
void PRORESIZECLASS::INIT(ResizeSurface &window, bool fixMinimum, bool fixWidth, bool fixHeight)
{
    RESIZEWINDOW = &window;
    FIXMINIMUM = fixMinimum;
    FIXWIDTH = fixWidth;
    FIXHEIGHT = fixHeight;
    const QSize size = window.windowSize();
    WINDOWWIDTH = MINWIDTH = CURRENTWIDTH = PREVIOUSWIDTH = size.width();
    WINDOWHEIGHT = MINHEIGHT = CURRENTHEIGHT = PREVIOUSHEIGHT = size.height();
}

// Finds the control's entry or inserts a new one, which keeps the list sorted by FEQ with one
// entry per control. Successive ADD calls for a control therefore add up to one set of
// percentages. An insertion can invalidate earlier references, so do not keep the result across
// another call.
ResizeControlEntry &PRORESIZECLASS::entry(qint32 control)
{
    auto at = RESIZECONTROLQ->begin();
    while (at != RESIZECONTROLQ->end() && at->FEQ < control)
        ++at;
    if (at == RESIZECONTROLQ->end() || at->FEQ != control) {
        ResizeControlEntry cleared;
        cleared.FEQ = control;
        at = RESIZECONTROLQ->insert(at, cleared);
    }
    return *at;
}

void PRORESIZECLASS::ADDMOVEXY(qint32 control, double x, double y)
{
    ResizeControlEntry &e = entry(control);
    e.MOVEX = x;
    e.MOVEY = y;
}

void PRORESIZECLASS::ADDMOVEX(qint32 control, double x) { entry(control).MOVEX = x; }
void PRORESIZECLASS::ADDMOVEY(qint32 control, double y) { entry(control).MOVEY = y; }

void PRORESIZECLASS::ADDRESIZEXY(qint32 control, double x, double y)
{
    ResizeControlEntry &e = entry(control);
    e.RESIZEX = x;
    e.RESIZEY = y;
}

void PRORESIZECLASS::ADDRESIZEX(qint32 control, double x) { entry(control).RESIZEX = x; }
void PRORESIZECLASS::ADDRESIZEY(qint32 control, double y) { entry(control).RESIZEY = y; }

void PRORESIZECLASS::RESIZE()
{
    if (!RESIZEWINDOW)
        return;
    const QSize size = RESIZEWINDOW->windowSize();
    CURRENTWIDTH = size.width();
    CURRENTHEIGHT = size.height();
    bool held = false;
    // A fixed width is pulled back from both sides, a minimum only from below: with a starting
    // width of 300, a width of 280 becomes 300 under either flag, but 350 is pulled back only by
    // FIXWIDTH.
    if ((FIXMINIMUM && CURRENTWIDTH < MINWIDTH) || (FIXWIDTH && CURRENTWIDTH != MINWIDTH)) {
        CURRENTWIDTH = MINWIDTH;
        held = true;
    }
    if ((FIXMINIMUM && CURRENTHEIGHT < MINHEIGHT) || (FIXHEIGHT && CURRENTHEIGHT != MINHEIGHT)) {
        CURRENTHEIGHT = MINHEIGHT;
        held = true;
    }
    if (held)
        RESIZEWINDOW->setWindowSize(QSize(CURRENTWIDTH, CURRENTHEIGHT));
    // Measured against the previous call, not the starting size, because the control rectangles
    // read below already contain the earlier changes. A window held at its previous size gives 0
    // and leaves the controls where they are.
    WIDTHCHANGE = CURRENTWIDTH - PREVIOUSWIDTH;
    HEIGHTCHANGE = CURRENTHEIGHT - PREVIOUSHEIGHT;
    for (ResizeControlEntry &e : *RESIZECONTROLQ) {
        QRect r = RESIZEWINDOW->controlRect(e.FEQ);
        const QRect before = r;
        // moveLeft keeps the width and setWidth keeps the left edge, so both percentages can apply
        // to one control. With x 10, width 80, a change of 20 and 50 percent for each, the result
        // is x 20 and width 90.
        if (WIDTHCHANGE != 0 && e.MOVEX != 0)
            r.moveLeft(plus(r.x(), WIDTHCHANGE, e.MOVEX));
        if (HEIGHTCHANGE != 0 && e.MOVEY != 0)
            r.moveTop(plus(r.y(), HEIGHTCHANGE, e.MOVEY));
        if (WIDTHCHANGE != 0 && e.RESIZEX != 0)
            r.setWidth(plus(r.width(), WIDTHCHANGE, e.RESIZEX));
        if (HEIGHTCHANGE != 0 && e.RESIZEY != 0)
            r.setHeight(plus(r.height(), HEIGHTCHANGE, e.RESIZEY));
        if (r != before)
            RESIZEWINDOW->setControlRect(e.FEQ, r);
        // Recorded even when nothing moved, so that VIEW shows the rectangle as of the last
        // RESIZE.
        e.XPOS = r.x();
        e.YPOS = r.y();
        e.WIDTH = r.width();
        e.HEIGHT = r.height();
    }
    // Done after the loop and from the held size, so that the next call does not apply the same
    // change twice.
    PREVIOUSWIDTH = CURRENTWIDTH;
    PREVIOUSHEIGHT = CURRENTHEIGHT;
}

void PRORESIZECLASS::VIEW()
{
    using zrv01::FieldQueue;
    using zrv01::QueueFieldKind;
    FieldQueue properties({{QStringLiteral("Q:Name"), QueueFieldKind::Text, 20},
                           {QStringLiteral("Q:Value"), QueueFieldKind::Text, 20}});
    const std::pair<const char *, qint32> values[] = {
        {"WindowWidth", WINDOWWIDTH},     {"WindowHeight", WINDOWHEIGHT},   {"PreviousWidth", PREVIOUSWIDTH},
        {"PreviousHeight", PREVIOUSHEIGHT}, {"CurrentWidth", CURRENTWIDTH}, {"CurrentHeight", CURRENTHEIGHT},
        {"WidthChange", WIDTHCHANGE},     {"HeightChange", HEIGHTCHANGE},   {"MinWidth", MINWIDTH},
        {"MinHeight", MINHEIGHT}};
    for (const auto &[name, value] : values) {
        properties.setValue(0, QString::fromLatin1(name));
        properties.setValue(1, QString::number(value));
        properties.add();
    }
    zrv01::QueueViewer::VIEW(properties, QStringLiteral("Properties"));

    FieldQueue controls({{QStringLiteral("Q:Feq"), QueueFieldKind::Number, 0},
                         {QStringLiteral("Q:MoveX"), QueueFieldKind::Number, 0},
                         {QStringLiteral("Q:MoveY"), QueueFieldKind::Number, 0},
                         {QStringLiteral("Q:ResizeX"), QueueFieldKind::Number, 0},
                         {QStringLiteral("Q:ResizeY"), QueueFieldKind::Number, 0},
                         {QStringLiteral("Q:XPos"), QueueFieldKind::Number, 0},
                         {QStringLiteral("Q:YPos"), QueueFieldKind::Number, 0},
                         {QStringLiteral("Q:Width"), QueueFieldKind::Number, 0},
                         {QStringLiteral("Q:Height"), QueueFieldKind::Number, 0}});
    for (const ResizeControlEntry &e : *RESIZECONTROLQ) {
        // Everything is widened to double so that one array can hold whole numbers and
        // percentages. The order has to match the nine columns above.
        const double v[] = {double(e.FEQ), e.MOVEX, e.MOVEY, e.RESIZEX, e.RESIZEY,
                            double(e.XPOS), double(e.YPOS), double(e.WIDTH), double(e.HEIGHT)};
        for (int i = 0; i < 9; ++i)
            controls.setValue(i, QString::number(v[i]));
        controls.add();
    }
    zrv01::QueueViewer::VIEW(controls, QStringLiteral("ResizeControlQ"));
}
