// The window font manager. Design notes:
//  (1) geometry is recorded in dialog units of the window's font at SETWINDOW, so putting it back
//      in units of the new font scales every control by the font's own metrics;
//  (2) a control's own font is changed attribute by attribute: only what equals the window's old
//      font follows the new one;
//  (3) drop lists keep their geometry (their pop-up sizes itself), as do the frame's menu bar and
//      toolbars, which keep their fonts as well.
#include "base/services/anyfont.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHeaderView>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>
#include <QTreeView>
#include <QWidget>

#include "base/dictionary/globals.h"
#include "runtime/ui/appframe.h"
#include "runtime/ui/dialogunits.h"
#include "runtime/ui/window.h"

namespace zrv01 {

namespace du = rt::dialogunits;

namespace {

constexpr qint32 Italic = 0x1000;
constexpr qint32 Underline = 0x2000;
constexpr qint32 StrikeOut = 0x4000;

qint32 styleOf(const QFont &f)
{
    return qint32(f.weight()) | (f.italic() ? Italic : 0) | (f.underline() ? Underline : 0)
           | (f.strikeOut() ? StrikeOut : 0);
}

void setStyle(QFont &f, qint32 style)
{
    const int weight = style & 0xfff;
    if (weight > 0)
        f.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
    f.setItalic(style & Italic);
    f.setUnderline(style & Underline);
    f.setStrikeOut(style & StrikeOut);
}

qint32 colorOf(const QWidget *w)
{
    return qint32(w->palette().color(QPalette::WindowText).rgb() & 0xffffff);
}

// Pixels per dialog unit of a font, across and down; kept fractional so that a layout recorded
// and put back in the same font comes back to the pixel.
QPointF unitOf(const QFont &f)
{
    return {du::toPixelsX(1000, f) / 1000.0, du::toPixelsY(1000, f) / 1000.0};
}

QRectF toUnits(const QRect &px, const QFont &f)
{
    const QPointF u = unitOf(f);
    return {px.x() / u.x(), px.y() / u.y(), px.width() / u.x(), px.height() / u.y()};
}

QRect toPixels(const QRectF &units, const QFont &f)
{
    const QPointF u = unitOf(f);
    return {qRound(units.x() * u.x()), qRound(units.y() * u.y()), qRound(units.width() * u.x()),
            qRound(units.height() * u.y())};
}

QSize toPixels(const QSizeF &units, const QFont &f)
{
    return toPixels(QRectF(QPointF(), units), f).size();
}

// Makes the widget's present font its own, so it no longer follows its parent's.
void keepFont(QWidget *w)
{
    QFont f = w->font();
    // Setting each attribute marks it as the widget's own rather than inherited.
    f.setFamily(f.family());
    f.setPointSizeF(f.pointSizeF());
    f.setWeight(f.weight());
    f.setItalic(f.italic());
    f.setUnderline(f.underline());
    f.setStrikeOut(f.strikeOut());
    w->setFont(f);
}

struct Recorded
{
    QPointer<QWidget> widget;
    QRectF at;                // dialog units of the old font
    QList<double> columns;    // lists: column widths in dialog units
};

} // namespace

struct ANYFONT::Private
{
    bool disabled = false;
    bool inited = false;
    QPointer<QWidget> window;    // the window's own widget
    FontGroup oldFont;
    FontGroup newFont;
    QFont oldQFont;
    QSize before;                // the window's size in pixels when recorded
    QSizeF ratio{1.0, 1.0};      // recorded size / size after the change

    QWidget *outer() const
    {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(window ? window->parentWidget() : nullptr))
            return sub;
        return window;
    }

    // Step 2 of the font change: the attributes a font shares with the old font follow the new.
    QFont mapped(const QFont &own) const
    {
        QFont f = own;
        if (own.family() == oldFont.NAME)
            f.setFamily(newFont.NAME);
        if (qRound(own.pointSizeF()) == oldFont.SIZE && newFont.SIZE > 0)
            f.setPointSize(newFont.SIZE);
        if (styleOf(own) == oldFont.STYLE)
            setStyle(f, newFont.STYLE);
        return f;
    }

    void resolve(const QWidget *w, const QString &name, qint32 size, qint32 color, qint32 style, qint32 charset)
    {
        oldQFont = w->font();
        oldFont = fontOf(w);
        newFont.NAME = name.trimmed().isEmpty() ? oldFont.NAME : name.trimmed();
        newFont.SIZE = size == -1 ? oldFont.SIZE : size;
        newFont.COLOR = color == -1 ? oldFont.COLOR : color;
        newFont.STYLE = style == -1 ? oldFont.STYLE : style;
        newFont.CHARSET = charset == -1 ? oldFont.CHARSET : charset;
    }

    void applyColor(QWidget *w) const
    {
        if (newFont.COLOR == oldFont.COLOR || colorOf(w) != oldFont.COLOR)
            return;
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, QColor::fromRgb(QRgb(newFont.COLOR)));
        p.setColor(QPalette::Text, QColor::fromRgb(QRgb(newFont.COLOR)));
        w->setPalette(p);
    }
};

ANYFONT::ANYFONT() : d(std::make_unique<Private>()) {}
ANYFONT::~ANYFONT() = default;

void ANYFONT::ENABLE() { d->disabled = false; }
void ANYFONT::DISABLE() { d->disabled = true; }
bool ANYFONT::isInited() const { return d->inited; }

FontGroup ANYFONT::fontOf(const QWidget *widget)
{
    const QFont f = widget->font();
    return {f.family(), qint32(qRound(f.pointSizeF())), colorOf(widget), styleOf(f), -1};
}

void ANYFONT::applyToNewWindows()
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (!AnyFont_Disable()) {
        if (!AnyFont_Fontname().trimmed().isEmpty())
            f.setFamily(AnyFont_Fontname().trimmed());
        if (AnyFont_FontSize() > 0)
            f.setPointSize(AnyFont_FontSize());
        if (AnyFont_FontStyle() != -1)
            setStyle(f, AnyFont_FontStyle());
    }
    QApplication::setFont(f);
}

void ANYFONT::SETWINDOW(rt::Window &window, const QString &name, qint32 size, qint32 color, qint32 style,
                        qint32 charset, bool keepPositions)
{
    QWidget *w = window.widget();
    if (d->disabled || !w)
        return;
    d->window = w;
    d->resolve(w, name, size, color, style, charset);

    // Record the window and its controls in units of the old font (the window's font: it is
    // the one their positions were designed in).
    const QFont old = d->oldQFont;
    const QSizeF size0 = toUnits(QRect(QPoint(), w->size()), old).size();
    const QSizeF min0 = toUnits(QRect(QPoint(), w->minimumSize()), old).size();
    d->before = w->size();
    QList<Recorded> controls;
    for (int n = 1; n <= window.lastControl(); ++n) {
        QWidget *c = window.controlWidget(n);
        const rt::ControlType type = window.type(n);
        if (!c || type == rt::ControlType::DropList || type == rt::ControlType::DropCombo)
            continue;
        Recorded r{c, toUnits(c->geometry(), old), {}};
        if (auto *tree = qobject_cast<QTreeView *>(c)) {
            for (int i = 0; i < tree->header()->count(); ++i)
                r.columns.append(tree->columnWidth(i) / unitOf(old).x());
        }
        controls.append(r);
    }

    // Change the fonts: controls with a font of their own first, then the window, whose font the
    // others inherit.
    for (const Recorded &r : std::as_const(controls)) {
        if (r.widget->testAttribute(Qt::WA_SetFont))
            r.widget->setFont(d->mapped(r.widget->font()));
        d->applyColor(r.widget);
    }
    w->setFont(d->mapped(old));
    d->applyColor(w);

    // Put everything back in units of the new font.
    const QFont now = w->font();
    const QSize min1 = toPixels(min0, now);
    const QSize size1 = toPixels(size0, now);
    if (!min0.isEmpty())
        w->setMinimumSize(min1);
    if (QWidget *outer = d->outer(); outer != w)
        outer->resize(outer->size() + (size1 - w->size()));
    else
        w->resize(size1);
    for (const Recorded &r : std::as_const(controls)) {
        if (!r.widget)
            continue;
        const QRect px = toPixels(r.at, now);
        r.widget->setGeometry(keepPositions ? QRect(r.widget->pos(), px.size()) : px);
        if (auto *tree = qobject_cast<QTreeView *>(r.widget.data())) {
            for (int i = 0; i < r.columns.size(); ++i)
                tree->setColumnWidth(i, qRound(r.columns[i] * unitOf(now).x()));
        }
    }
    d->ratio = QSizeF(w->width() > 0 ? double(d->before.width()) / w->width() : 1.0,
                      w->height() > 0 ? double(d->before.height()) / w->height() : 1.0);
    d->inited = true;
}

void ANYFONT::SETWINDOW(rt::AppFrame &frame, const QString &name, qint32 size, qint32 color, qint32 style,
                        qint32 charset)
{
    QMainWindow *w = frame.widget();
    if (d->disabled || !w)
        return;
    d->window = w;
    d->resolve(w, name, size, color, style, charset);
    // The menu bar and the toolbars keep the font they have now.
    if (PRESERVEMENUBAR && w->menuBar())
        keepFont(w->menuBar());
    if (PRESERVETOOLBAR) {
        for (QToolBar *bar : w->findChildren<QToolBar *>())
            keepFont(bar);
    }
    d->before = w->size();
    w->setFont(d->mapped(d->oldQFont));
    d->applyColor(w);
    d->ratio = QSizeF(1.0, 1.0);
    d->inited = true;
}

void ANYFONT::KILL()
{
    if (!d->inited)
        return;
    d->inited = false;
    QWidget *w = d->window;
    if (!w)
        return;
    const QSize back(int(d->ratio.width() * w->width()), int(d->ratio.height() * w->height()));
    if (w->minimumWidth() > back.width() || w->minimumHeight() > back.height())
        w->setMinimumSize(w->minimumSize().boundedTo(back));
    w->resize(back);
}

} // namespace zrv01
