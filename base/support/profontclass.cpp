// The font chooser: measuring dialog units, recording the designed geometry, and scaling it.
#include "base/support/profontclass.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLayout>
#include <QTreeWidget>
#include <QWidget>

#include "base/services/fieldqueue.h"
#include "base/services/queueviewer.h"
#include "base/support/proattributeclass.h"
#include "runtime/core/fixedstring.h"
#include "runtime/ui/dialogunits.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace {

// The control types for which INIT records columns and styles.
bool listLike(rt::ControlType type)
{
    return type == rt::ControlType::List || type == rt::ControlType::Combo || type == rt::ControlType::DropList
        || type == rt::ControlType::DropCombo;
}

// Multiplies as double, so large values cannot overflow 32 bits, and rounds to the nearest pixel:
// 101 at 175 to 150 gives 117.83, so 118. A designed size of 0 leaves the value alone instead of
// dividing by zero.
qint32 scaled(qint32 value, qint32 now, qint32 designed)
{
    return designed ? qint32(qRound(double(value) * now / designed)) : value;
}

// The window's outer widget: the frame's sub-window when it has one.
QWidget *outer(QWidget *w)
{
    // INIT measures this widget, SET resizes it and SELECT tests it for being maximised; all three
    // must mean the same one, or the scaling would start from the wrong size.
    return w && w->parentWidget() && w->window() != w ? w->parentWidget() : w;
}

} // namespace

PROFONTCLASS::PROFONTCLASS()
    : FONTCONTROLQ(std::make_unique<std::vector<FontControlEntry>>())
{
}

// Defined here and not in the header, because destroying m_attributes needs the complete
// PROATTRIBUTECLASS, which the header only declares.
PROFONTCLASS::~PROFONTCLASS()
{
    // A blank name or a size of 0 is not written, so it cannot replace a usable font in the set.
    if (ATTRIBUTEINITIALIZED && m_attributes && !rt::clipString(PFONTNAME).isEmpty() && FONTSIZE > 0) {
        m_attributes->SET(QStringLiteral("FontName"), PFONTNAME);
        m_attributes->SET(QStringLiteral("FontSize"), QString::number(FONTSIZE));
        m_attributes->SAVE();
    }
    if (m_attributes)
        m_attributes->KILL();
}

void PROFONTCLASS::KILL() {}

void PROFONTCLASS::GETSTANDARDDIMENSIONS(qint32 &width, qint32 &height)
{
    const QFont font = THEWINDOW && THEWINDOW->widget() ? THEWINDOW->widget()->font() : QApplication::font();
    // Measures a large area because pixels are whole numbers: the rounding error of a single unit
    // would distort the ratio that SET scales by.
    const QSize px = rt::dialogunits::toPixels(QSize(100, 100), font);
    width = px.width();
    height = px.height();
}

void PROFONTCLASS::SAVELISTSTYLES(qint32 control, std::vector<FontListStyle> &styles)
{
    styles.clear();
    // A list draws every style in its own font: one style.
    if (THEWINDOW && THEWINDOW->controlWidget(control)) {
        // Qt reports a point size of -1 for a font whose size was set in pixels.
        const QFont f = THEWINDOW->controlWidget(control)->font();
        styles.push_back({f.family(), qint32(f.pointSize())});
    }
}

// Everything is measured before SET runs at the end, since SET changes the font and the geometry
// that count here as designed. A window without a widget is remembered but not measured, and SET
// then does nothing.
void PROFONTCLASS::INIT(rt::Window &window, const QString &windowName, const QString &fontName, qint32 fontSize)
{
    THEWINDOW = &window;
    QWidget *w = window.widget();
    if (!w)
        return;
    const QFont designed = w->font();
    // The font in use starts as the designed one, so the SET at the end returns at once when the
    // starting font is the same.
    PDEFAULTFONTNAME = PFONTNAME = designed.family();
    DEFAULTFONTSIZE = FONTSIZE = designed.pointSize();
    GETSTANDARDDIMENSIONS(POLDWIDTH, POLDHEIGHT);
    // Old and new units start equal, which means a scale of 1 until another font is applied.
    PNEWWIDTH = POLDWIDTH;
    PNEWHEIGHT = POLDHEIGHT;
    PWINDOWWIDTH = outer(w)->width();
    PWINDOWHEIGHT = outer(w)->height();
    if (DEBUGON)
        VIEWPROPERTIES();
    // A repeated INIT would otherwise list the controls twice.
    FONTCONTROLQ->clear();
    for (int c = 1; c <= window.lastControl(); ++c) {
        FontControlEntry e;
        e.FEQ = c;
        e.CONTROLTYPE = window.typeCode(c);
        // A control without a widget still gets its entry, with zero geometry; SET passes over it.
        if (QWidget *cw = window.controlWidget(c)) {
            e.POLDFONTNAME = cw->font().family();
            e.OLDFONTSIZE = cw->font().pointSize();
            const QRect r = cw->geometry();
            e.OLDXPOS = e.NEWXPOS = r.x();
            e.OLDYPOS = e.NEWYPOS = r.y();
            e.OLDWIDTH = e.NEWWIDTH = r.width();
            e.OLDHEIGHT = e.NEWHEIGHT = r.height();
            if (listLike(window.type(c))) {
                e.LISTCOLUMNQ = std::make_unique<std::vector<FontListColumn>>();
                e.LISTSTYLEQ = std::make_unique<std::vector<FontListStyle>>();
                // Only a tree has columns to record. For other list-like controls the column list
                // stays empty and the line height 0, which SET takes as nothing to scale.
                if (auto *tree = qobject_cast<QTreeWidget *>(cw)) {
                    e.OLDLINEHEIGHT = e.NEWLINEHEIGHT = tree->fontMetrics().height();
                    for (int col = 0; col < tree->columnCount(); ++col) {
                        const qint32 width = tree->header()->sectionSize(col);
                        e.LISTCOLUMNQ->push_back({col + 1, width, width});
                    }
                }
                SAVELISTSTYLES(c, *e.LISTSTYLEQ);
            }
        }
        FONTCONTROLQ->push_back(std::move(e));
    }
    QString name = rt::clipString(fontName);
    qint32 size = fontSize;
    // Name and size count only as a pair: when either is missing, both come from the attribute
    // set.
    if (name.isEmpty() || size == 0) {
        m_attributes = std::make_unique<PROATTRIBUTECLASS>();
        // The window name "Orders" gives the set "font_Orders"; windows without a name share
        // "font".
        const QString set = rt::clipString(windowName).isEmpty() ? QStringLiteral("font")
                                                                 : QStringLiteral("font_") + rt::clipString(windowName);
        m_attributes->INIT(set, QDir::currentPath());
        ATTRIBUTEINITIALIZED = 1;
        // The designed font goes in as the starting value, and name and size are then read back
        // from the set, so that a font kept for this window is the one applied.
        m_attributes->ADD(QStringLiteral("FontName"), PFONTNAME);
        m_attributes->ADD(QStringLiteral("FontSize"), QString::number(FONTSIZE));
        m_attributes->SAVE();
        name = m_attributes->VALUE(QStringLiteral("FontName"));
        // Text that is not a number becomes 0, and SET then leaves the point size of the window's
        // font as it is.
        size = m_attributes->VALUE(QStringLiteral("FontSize")).toInt();
    }
    SET(name, size);
}

void PROFONTCLASS::SET(const QString &fontName, qint32 fontSize)
{
    if (!THEWINDOW || !THEWINDOW->widget())
        return;
    // The family is compared without regard to case. Asking for the font already in use causes no
    // resizing, so sizes the user has changed by hand stay.
    if (rt::clipString(fontName).toLower() == rt::clipString(PFONTNAME).toLower() && fontSize == FONTSIZE)
        return;
    QWidget *w = THEWINDOW->widget();
    QFont font = w->font();
    font.setFamily(rt::clipString(fontName));
    // Qt accepts only point sizes above 0.
    if (fontSize > 0)
        font.setPointSize(fontSize);
    w->setFont(font);
    // Has to follow setFont, because it measures the font the widget has now. POLDWIDTH and
    // POLDHEIGHT are left alone, as they are the base of later scalings too.
    GETSTANDARDDIMENSIONS(PNEWWIDTH, PNEWHEIGHT);
    // Shows the new units, but the controls' new positions are still those of the scaling before,
    // as the loop below has not run yet.
    if (DEBUGON)
        VIEWPROPERTIES();
    // With units going from 150 to 175 pixels, a window designed 600 wide becomes 700.
    outer(w)->resize(scaled(PWINDOWWIDTH, PNEWWIDTH, POLDWIDTH), scaled(PWINDOWHEIGHT, PNEWHEIGHT, POLDHEIGHT));
    for (FontControlEntry &e : *FONTCONTROLQ) {
        e.NEWXPOS = scaled(e.OLDXPOS, PNEWWIDTH, POLDWIDTH);
        e.NEWWIDTH = scaled(e.OLDWIDTH, PNEWWIDTH, POLDWIDTH);
        e.NEWYPOS = scaled(e.OLDYPOS, PNEWHEIGHT, POLDHEIGHT);
        e.NEWHEIGHT = scaled(e.OLDHEIGHT, PNEWHEIGHT, POLDHEIGHT);
        if (e.OLDLINEHEIGHT > 0)
            e.NEWLINEHEIGHT = scaled(e.OLDLINEHEIGHT, PNEWHEIGHT, POLDHEIGHT);
        QWidget *cw = THEWINDOW->controlWidget(e.FEQ);
        if (!cw)
            continue;
        // Starts from the control's own font, so bold or italic survives; family and size become
        // the window's, even where the design gave the control a different size.
        QFont cf = cw->font();
        cf.setFamily(font.family());
        cf.setPointSize(font.pointSize());
        cw->setFont(cf);
        // Controls that a layout places follow the new window size through it.
        if (!cw->parentWidget() || !cw->parentWidget()->layout()
            || cw->parentWidget()->layout()->indexOf(cw) < 0)
            cw->setGeometry(e.NEWXPOS, e.NEWYPOS, e.NEWWIDTH, e.NEWHEIGHT);
        if (e.LISTCOLUMNQ)
            if (auto *tree = qobject_cast<QTreeWidget *>(cw))
                for (FontListColumn &col : *e.LISTCOLUMNQ) {
                    col.NEWWIDTH = scaled(col.OLDWIDTH, PNEWWIDTH, POLDWIDTH);
                    // Columns are counted from 1 here and from 0 in Qt. The tree may have fewer
                    // columns now than when INIT recorded them.
                    if (col.COLUMNNO - 1 < tree->columnCount())
                        tree->header()->resizeSection(col.COLUMNNO - 1, col.NEWWIDTH);
                }
    }
    // Recorded only after the font is applied, for the comparison at the top of the next call.
    PFONTNAME = rt::cutString(rt::clipString(fontName), 80);
    FONTSIZE = fontSize;
    // True only when INIT opened the set; a font given by the caller is used but not kept.
    if (ATTRIBUTEINITIALIZED && m_attributes) {
        m_attributes->SET(QStringLiteral("FontName"), PFONTNAME);
        m_attributes->SET(QStringLiteral("FontSize"), QString::number(FONTSIZE));
        m_attributes->SAVE();
    }
}

void PROFONTCLASS::SELECT()
{
    if (!THEWINDOW || !THEWINDOW->widget())
        return;
    // SET would resize the window from its designed size, which does not go together with the
    // maximised state. The test is made only here, so code that calls SET directly has to see to
    // it itself.
    if (outer(THEWINDOW->widget())->isMaximized()) {
        rt::message(QStringLiteral("Cannot set if window maximized||Reset size and ask again"), QStringLiteral("Denied"),
                    rt::MessageIcon::Information);
        return;
    }
    QFont initial(rt::clipString(PFONTNAME));
    if (FONTSIZE > 0)
        initial.setPointSize(FONTSIZE);
    // Closing the dialog without a choice gives no font, and the window stays as it is.
    if (const auto chosen = rt::fontDialog(initial, QStringLiteral("Select new font")))
        SET(chosen->family(), chosen->pointSize());
}

void PROFONTCLASS::VIEWPROPERTIES()
{
    rt::message(QStringLiteral("Window Width: %1|Window Height: %2|Old Width: %3|Old Height: %4|New Width: %5|New Height: %6")
                    .arg(PWINDOWWIDTH).arg(PWINDOWHEIGHT).arg(POLDWIDTH).arg(POLDHEIGHT).arg(PNEWWIDTH).arg(PNEWHEIGHT));
    using zrv01::QueueFieldKind;
    // Values are set by position, so these fields, the array v and the count of 12 in the loop
    // have to change together when a column is added.
    zrv01::FieldQueue q({{"Q:Feq", QueueFieldKind::Number, 0},       {"Q:ControlType", QueueFieldKind::Number, 0},
                         {"Q:OldFontName", QueueFieldKind::Text, 80}, {"Q:OldFontSize", QueueFieldKind::Number, 0},
                         {"Q:OldXPos", QueueFieldKind::Number, 0},    {"Q:OldYPos", QueueFieldKind::Number, 0},
                         {"Q:OldWidth", QueueFieldKind::Number, 0},   {"Q:OldHeight", QueueFieldKind::Number, 0},
                         {"Q:NewXPos", QueueFieldKind::Number, 0},    {"Q:NewYPos", QueueFieldKind::Number, 0},
                         {"Q:NewWidth", QueueFieldKind::Number, 0},   {"Q:NewHeight", QueueFieldKind::Number, 0}});
    for (const FontControlEntry &e : *FONTCONTROLQ) {
        const QString v[] = {QString::number(e.FEQ),     QString::number(e.CONTROLTYPE), e.POLDFONTNAME,
                             QString::number(e.OLDFONTSIZE), QString::number(e.OLDXPOS), QString::number(e.OLDYPOS),
                             QString::number(e.OLDWIDTH), QString::number(e.OLDHEIGHT), QString::number(e.NEWXPOS),
                             QString::number(e.NEWYPOS), QString::number(e.NEWWIDTH), QString::number(e.NEWHEIGHT)};
        for (int i = 0; i < 12; ++i)
            q.setValue(i, v[i]);
        q.add();
    }
    zrv01::QueueViewer::VIEW(q, QStringLiteral("FontControlQ"));
}
