// Every figure of a report and a window shows a year's deliveries of a large farm: 10,000,000.000
// kg and 100,000,000.00 in money (negative too, where its picture has a sign), never "#" signs.
// A report's totals, as the report sums them, and its rows of the columns it sums or of
// quantities, whole in their boxes at their fonts; a window's entries and list columns of figures
// with decimals, as the window shows them.
#include <gtest/gtest.h>

#include <functional>

#include <QFont>
#include <QFontMetricsF>
#include <QStringList>

#include "base/services/structureregistry.h"
#include "main/tests/everylibrary.h"
#include "runtime/core/decimal.h"
#include "runtime/core/picture.h"
#include "runtime/report/page.h"
#include "runtime/report/pagerenderer.h"
#include "runtime/report/reportstructure.h"
#include "runtime/ui/listformat.h"
#include "runtime/ui/picturetext.h"
#include "runtime/ui/window.h"

namespace {

// The font a control prints in: its own, else its band's, else the report's (Arial 10).
rt::ReportFont fontOf(const rt::ReportStructure &r, int control)
{
    rt::ReportFont f{.family = QStringLiteral("Arial"), .pointSize = 10, .style = 0};
    for (const rt::ReportFont &inner : {r.font(), r.band(r.bandOf(control)).font, r.control(control)->font}) {
        if (!inner.family.isEmpty())
            f.family = inner.family;
        if (inner.pointSize > 0)
            f.pointSize = inner.pointSize;
        if (inner.style >= 0)
            f.style = inner.style;
    }
    return f;
}

// The width of `text` in 1/1000 inch at font `f`.
double textWidth(const QString &text, const rt::ReportFont &f)
{
    QFont font(rt::reportFontFamily(f.family));
    font.setPixelSize(1000);
    font.setBold((f.style & rt::fontstyle::Bold) != 0);
    return QFontMetricsF(font).horizontalAdvance(text) / 1000.0 * f.pointSize / 72.0 * 1000.0;
}

// The figure of a year's deliveries of a large farm under `picture`'s places ("" for a picture
// that holds no such figure), negative when the picture is signed.
QString largeFigure(const rt::Picture &p)
{
    const bool signedFigure = p.text().contains(QLatin1Char('-')) || p.text().contains(QLatin1Char('('));
    QString figure = p.places() == 2 ? QStringLiteral("100000000.00")
                     : p.places() == 3 ? QStringLiteral("10000000.000")
                     : p.places() == 0 ? QStringLiteral("10000000")
                                       : QString();
    if (!figure.isEmpty() && signedFigure)
        figure.prepend(QLatin1Char('-'));
    return figure;
}

// Every report registered, with the controls `take` picks: each must print a year's figure
// whole in its box. Counts the controls tried in `tried`.
QStringList narrowFigures(const std::function<bool(const rt::ReportStructure &, int)> &take, int *tried)
{
    // The libraries register their reports as they load.
    maintest::keepEveryLibraryLoaded();
    QStringList narrow;
    for (const zrv01::StructureEntry &e : zrv01::StructureRegistry::entries()) {
        if (!e.factory)
            continue;
        const std::unique_ptr<zrv01::OpenedStructure> opened = e.factory();
        const rt::ReportStructure *r = opened->reportStructure();
        // The farms' list sums a farm's land units and the packaging list a pack's item prices:
        // neither adds up deliveries.
        if (!r || r->name() == QLatin1String("PrintFarms") || r->name() == QLatin1String("PrintPackaging"))
            continue;
        const rt::PageSetup &page = r->pageSetup();
        const qint32 pageWidth = (page.orientation == rt::Orientation::Landscape ? page.paperHeight : page.paperWidth)
                                 - 2 * page.margin;
        for (int n = 1; n <= r->lastControlNumber(); ++n) {
            const rt::ControlSpec *c = r->control(n);
            if (!c || c->kind != rt::ControlKind::Field || !take(*r, n))
                continue;
            // The columns that widen for their figures still fit the page.
            if (c->x + c->width > pageWidth)
                narrow << QStringLiteral("%1 control %2 runs off the page").arg(r->name()).arg(n);
            // A quantity whose picture follows its fraction takes its three decimals.
            const QString picture = c->pictureRule
                                        ? c->pictureRule(QVariant::fromValue(*rt::Decimal::fromString(QStringLiteral("10000000.5"))))
                                        : c->picture;
            const std::optional<rt::Picture> p = rt::Picture::parse(picture.isEmpty() ? c->picture : picture);
            if (!p || p->kind() != rt::Picture::Kind::Number)
                continue;
            const QString figure = largeFigure(*p);
            if (figure.isEmpty())
                continue;
            ++*tried;
            const QString shown = p->format(*rt::Decimal::fromString(figure));
            if (shown.contains(QLatin1Char('#')))
                narrow << QStringLiteral("%1 control %2: %3 for %4").arg(r->name()).arg(n).arg(p->text(), figure);
            else if (c->width > 0 && textWidth(shown.trimmed(), fontOf(*r, n)) > c->width)
                narrow << QStringLiteral("%1 control %2: %3 is cut by its box of %4").arg(r->name()).arg(n).arg(shown.trimmed()).arg(c->width);
        }
    }
    return narrow;
}

TEST(ReportTotals, EveryTotalShowsAYearOfALargeFarm)
{
    int totals = 0;
    const QStringList narrow = narrowFigures(
        [](const rt::ReportStructure &r, int n) { return r.control(n)->total == rt::TotalKind::Sum; }, &totals);
    EXPECT_GT(totals, 0);
    EXPECT_TRUE(narrow.isEmpty()) << narrow.join(QLatin1Char('\n')).toStdString();
}

// The rows of the figures a report sums (a row's field standing where a total of its report
// stands) and of quantities (whose picture follows their fraction).
TEST(ReportTotals, EveryRowOfFiguresShowsAYearOfALargeFarm)
{
    int rows = 0;
    const QStringList narrow = narrowFigures(
        [](const rt::ReportStructure &r, int n) {
            const rt::ControlSpec *c = r.control(n);
            if (c->total != rt::TotalKind::None || r.band(r.bandOf(n)).kind != rt::BandKind::Detail)
                return false;
            if (c->pictureRule)
                return true;
            for (int t = 1; t <= r.lastControlNumber(); ++t)
                if (const rt::ControlSpec *total = r.control(t);
                    total && total->total == rt::TotalKind::Sum && total->x == c->x && total->width == c->width)
                    return true;
            return false;
        },
        &rows);
    EXPECT_GT(rows, 0);
    EXPECT_TRUE(narrow.isEmpty()) << narrow.join(QLatin1Char('\n')).toStdString();
}

// Every window registered: its entries and list columns of figures with decimals (money with
// two, kilograms with three) show a year's figure as the window shows it.
TEST(ReportTotals, EveryWindowFigureShowsAYearOfALargeFarm)
{
    maintest::keepEveryLibraryLoaded();
    QStringList narrow;
    int figures = 0;
    auto check = [&](const QString &where, const QString &picture) {
        const std::optional<rt::Picture> p = rt::Picture::parse(picture);
        if (!p || p->kind() != rt::Picture::Kind::Number || (p->places() != 2 && p->places() != 3))
            return;
        const QString figure = largeFigure(*p);
        ++figures;
        const QString shown =
            rt::picturetext::format(picture, QVariant::fromValue(*rt::Decimal::fromString(figure)));
        if (shown.contains(QLatin1Char('#')))
            narrow << QStringLiteral("%1: %2 for %3").arg(where, picture, figure);
    };
    for (const zrv01::StructureEntry &e : zrv01::StructureRegistry::entries()) {
        if (!e.factory)
            continue;
        const std::unique_ptr<zrv01::OpenedStructure> opened = e.factory();
        const rt::Window *w = opened->windowStructure();
        if (!w)
            continue;
        for (int n = 1; n <= w->lastControl(); ++n) {
            const QString where = QStringLiteral("%1 control %2").arg(e.procedureName).arg(n);
            if (w->type(n) == rt::ControlType::Entry || w->type(n) == rt::ControlType::Combo) {
                check(where, w->picture(n));
            } else if (w->type(n) == rt::ControlType::List) {
                if (const auto format = rt::ListFormat::parse(w->format(n)))
                    for (const rt::ListColumn &column : format->columns())
                        check(where + QStringLiteral(" column ") + column.header, column.picture);
            }
        }
    }
    EXPECT_GT(figures, 0);
    EXPECT_TRUE(narrow.isEmpty()) << narrow.join(QLatin1Char('\n')).toStdString();
}

} // namespace
