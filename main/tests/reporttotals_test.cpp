// Every total of a report, as the report sums it, shows a year's deliveries of a large farm:
// 10,000,000.000 kg and 100,000,000.00 in money (negative too, where its picture has a sign),
// never "#" signs, and whole in its box at its font.
#include <gtest/gtest.h>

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

TEST(ReportTotals, EveryTotalShowsAYearOfALargeFarm)
{
    // The libraries register their reports as they load.
    maintest::keepEveryLibraryLoaded();
    QStringList narrow;
    int totals = 0;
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
            if (!c || c->total != rt::TotalKind::Sum)
                continue;
            // The columns that widen for their totals still fit the page.
            if (c->x + c->width > pageWidth)
                narrow << QStringLiteral("%1 control %2 runs off the page").arg(r->name()).arg(n);
            // A quantity whose picture follows its fraction takes its three decimals.
            const QString picture = c->pictureRule
                                        ? c->pictureRule(QVariant::fromValue(*rt::Decimal::fromString(QStringLiteral("10000000.5"))))
                                        : c->picture;
            const std::optional<rt::Picture> p = rt::Picture::parse(picture.isEmpty() ? c->picture : picture);
            if (!p || p->kind() != rt::Picture::Kind::Number)
                continue;
            // A signed picture is for totals that may fall below 0.
            const bool signedTotal = p->text().contains(QLatin1Char('-')) || p->text().contains(QLatin1Char('('));
            QString figure = p->places() == 2 ? QStringLiteral("100000000.00")
                             : p->places() == 3 ? QStringLiteral("10000000.000")
                             : p->places() == 0 ? QStringLiteral("10000000")
                                                : QString();
            if (figure.isEmpty())
                continue;
            if (signedTotal)
                figure.prepend(QLatin1Char('-'));
            ++totals;
            const QString shown = p->format(*rt::Decimal::fromString(figure));
            if (shown.contains(QLatin1Char('#')))
                narrow << QStringLiteral("%1 control %2: %3 for %4").arg(r->name()).arg(n).arg(p->text(), figure);
            else if (c->width > 0 && textWidth(shown.trimmed(), fontOf(*r, n)) > c->width)
                narrow << QStringLiteral("%1 control %2: %3 is cut by its box of %4").arg(r->name()).arg(n).arg(shown.trimmed()).arg(c->width);
        }
    }
    EXPECT_GT(totals, 0);
    EXPECT_TRUE(narrow.isEmpty()) << narrow.join(QLatin1Char('\n')).toStdString();
}

} // namespace
