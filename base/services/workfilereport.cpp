// The work-file reports' range line, fraction pictures, layout and run; see workfilereport.h.
#include "base/services/workfilereport.h"

#include <algorithm>
#include <cmath>

#include "base/dictionary/globals.h"
#include "base/dictionary/workfile.h"
#include "base/services/listview.h"
#include "base/services/reportprocedure.h"
#include "base/trade/quantitypicture.h"
#include "runtime/core/decimal.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/language.h"
#include "runtime/core/picture.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"

namespace zrv01 {

namespace {

constexpr qint32 LineHeight = 180;   // 1/1000 inch: one line of the 8-point report font
constexpr double DigitWidth = 7.75;  // 1/1000 inch per point: one digit of the report font
constexpr qint32 Gap = 60;           // between columns
constexpr qint32 Margin = 500;


// Whether the value, as three decimals show it, has a fraction.
bool hasFraction(const QVariant &value)
{
    // canConvert alone would also accept other types that convert to a Decimal; the type check
    // keeps this exact path for values that are one, and the rest go through double.
    if (value.canConvert<rt::Decimal>() && value.userType() == qMetaTypeId<rt::Decimal>()) {
        // Rounding to three places comes first, so 2.0004 counts as whole and 2.001 does not.
        const rt::Decimal d = value.value<rt::Decimal>().roundedTo(3);
        return d != d.roundedTo(0);
    }
    const double v = value.toDouble();
    // Infinity and NaN count as having no fraction, which keeps them out of the arithmetic below.
    if (!std::isfinite(v))
        return false;
    // Counted in whole thousandths, sign dropped: 1.25 gives 1250, remainder 250, a fraction;
    // 1.9996 rounds to 2000, remainder 0, none.
    const double thousandths = std::round(std::fabs(v) * 1000);
    return std::fmod(thousandths, 1000) != 0;
}

} // namespace

QString reportRangeLine(const QString &word, const QString &afrikaansWord, const QString &from, const QString &to,
                        qint32 start, qint32 end)
{
    if (inAfrikaans())
        return QStringLiteral("Vanaf ") + afrikaansWord + QLatin1Char(' ') + from + QStringLiteral(" tot ") + to
               + QStringLiteral("    Vir periode ") + reportDate(start) + QStringLiteral(" tot ") + reportDate(end);
    return QStringLiteral("From ") + word + QLatin1Char(' ') + from + QStringLiteral(" to ") + to
           + QStringLiteral("    For period ") + reportDate(start) + QStringLiteral(" to ") + reportDate(end);
}

QString summarisedRangeLine(const QString &range)
{
    return rt::inLanguage("%1   Summarised", "%1   Opgesom").arg(rt::clipString(range));
}

// For width 12, a row value of 2.5 gives "@n12.3b" and 2 gives "@n12b"; the same values as totals
// give "@n12.3" and "@n12".
QString fractionPicture(const QVariant &value, int width, bool total)
{
    const QString picture = QStringLiteral("@n%1").arg(width) + (hasFraction(value) ? QStringLiteral(".3") : QString());
    return total ? picture : picture + QLatin1Char('b');
}

// The rule picks the picture anew for each value it is given, so whole and fractional figures can
// stand in one column. It holds copies of its arguments and may outlive this call.
rt::PictureRule fractionRule(int width, bool total)
{
    return [width, total](const QVariant &value) { return fractionPicture(value, width, total); };
}

// Widths are settled first, then the type size, then the positions; every band after that places
// its controls by the same xs and widths, which keeps heads, rows and sums in line. Column numbers
// in the group and totals fields are indexes into spec.columns and are used unchecked.
WorkFileLayout buildWorkFileReport(const WorkFileReportSpec &spec)
{
    using rt::BandKind;
    using rt::ControlKind;
    WorkFileLayout l;
    rt::ReportStructure &r = l.report;
    r.setName(spec.name);
    rt::PageSetup setup;
    setup.orientation = spec.landscape ? rt::Orientation::Landscape : rt::Orientation::Portrait;
    setup.margin = Margin;
    r.setPageSetup(setup);
    // The paper's sides are given as for portrait, so landscape takes the height as its width.
    // Margin comes off both sides: 1000 in all.
    l.width = (spec.landscape ? setup.paperHeight : setup.paperWidth) - 2 * Margin;
    // A column is as wide as its sums, which hold a year's deliveries of a large farm.
    std::vector<qint32> columnChars;
    for (const ReportColumn &c : spec.columns) {
        qint32 n = c.chars;
        // Measured with the widened picture that addSums prints with, not the column's own; one
        // that does not parse leaves the asked width.
        if (!c.totalPicture.isEmpty())
            if (const auto p = rt::Picture::parse(zrv01::trade::totalPicture(c.totalPicture)))
                n = std::max(n, qint32(p->width()));
        // Fraction rules below print at least TotalWidth characters, so the column must hold as
        // many.
        if (c.totalFraction > 0 || c.fraction > 0)
            n = std::max(n, qint32(zrv01::trade::TotalWidth));
        columnChars.push_back(n);
    }
    // Columns that do not fit the page at the asked size are printed smaller (down to 6 points)
    // rather than running off its edge.
    qint32 chars = 0;
    for (const qint32 n : columnChars)
        chars += n;
    // Three columns have two gaps, 120. Without the test for no columns, the unsigned size() - 1
    // would wrap round.
    const qint32 gaps = spec.columns.empty() ? 0 : qint32(spec.columns.size() - 1) * Gap;
    double pointSize = spec.pointSize;
    // With 120 characters, 300 of gaps and a width of 7300, 8 points need 120 * 62 + 300 = 7740,
    // too wide; 7.5 points need 120 * 58 + 300 = 7260 and are taken.
    while (pointSize > 6 && chars * qint32(DigitWidth * pointSize + 0.5) + gaps > l.width)
        pointSize -= 0.5;
    r.setFont({.family = QStringLiteral("Arial"), .pointSize = pointSize});
    // Must round exactly as the loop above does, or columns that passed the fit there could come
    // out wider here.
    const qint32 CharWidth = qint32(DigitWidth * pointSize + 0.5);

    // Columns left to right.
    std::vector<qint32> xs;
    std::vector<qint32> widths;
    qint32 x = 0;
    // Left edge of the first totalled column, where the rule above a group's sums begins; -1 means
    // none found yet, and with no totalled column the rule starts at the left edge.
    qint32 firstTotal = -1;
    for (size_t i = 0; i < spec.columns.size(); ++i) {
        xs.push_back(x);
        widths.push_back(columnChars[i] * CharWidth);
        if (firstTotal < 0 && !spec.columns[i].totalPicture.isEmpty())
            firstTotal = x;
        x += columnChars[i] * CharWidth + Gap;
    }
    // x has run one gap past the last column. A layout still too wide at the smallest size is
    // caught here in builds with assertions on.
    Q_ASSERT(x - Gap <= l.width);
    if (firstTotal < 0)
        firstTotal = 0;
    auto align = [](const ReportColumn &c) { return c.left ? rt::TextAlign::Left : rt::TextAlign::Right; };

    const PageHeaderControls header = addReportPageHeader(
        r, {.title = spec.title, .width = l.width, .withRange = bool(spec.range), .range = spec.range,
            .headsHeight = LineHeight});
    l.pageNumber = header.pageNumber;
    for (size_t i = 0; i < spec.columns.size(); ++i)
        r.addControl(header.band, {.kind = ControlKind::Text, .x = xs[i], .y = header.headsTop, .width = widths[i],
                                   .text = spec.columns[i].head, .align = align(spec.columns[i])});

    // The sums of the totalled columns, reset at `breakId` (0: never), on `line` of `band`.
    auto addSums = [&](int band, int breakId, qint32 y) {
        // A group footer sums every column with a total picture; the report's own footer (breakId
        // 0) takes just those marked reportTotal. Zero therefore has to stay distinct from the ids
        // addBreak returns.
        for (size_t i = 0; i < spec.columns.size(); ++i) {
            const ReportColumn &c = spec.columns[i];
            if (c.totalPicture.isEmpty() || (breakId == 0 && !c.reportTotal))
                continue;
            r.addControl(band, {.kind = ControlKind::Field, .x = xs[i], .y = y, .width = widths[i], .value = c.value,
                                .picture = zrv01::trade::totalPicture(c.totalPicture),
                                .pictureRule = c.totalFraction > 0
                                                   ? fractionRule(std::max(c.totalFraction, zrv01::trade::TotalWidth), true)
                                                   : rt::PictureRule(),
                                .align = rt::TextAlign::Right, .total = rt::TotalKind::Sum,
                                .reset = breakId ? rt::TotalReset::Group : rt::TotalReset::Never});
        }
    };
    auto addLabel = [&](int band, qint32 y, const QString &label) {
        r.addControl(band, {.kind = ControlKind::Text, .x = 0, .y = y, .text = label});
    };

    // Every group gets its break, even one with neither header nor footer, so breaks[gi] always
    // belongs to spec.groups[gi].
    std::vector<int> breaks;
    for (const ReportGroup &g : spec.groups)
        breaks.push_back(r.addBreak({.value = g.breakValue}));
    for (size_t gi = 0; gi < spec.groups.size(); ++gi) {
        const ReportGroup &g = spec.groups[gi];
        if (g.header.empty())
            continue;
        // The 60 is 30 above and 30 below the lines: two lines make a band of 420, the second line
        // running from 210 to 390.
        const int band = r.addBand({.kind = BandKind::GroupHeader, .height = g.headerLines * LineHeight + 60,
                                    .breakId = breaks[gi]});
        for (const ReportGroupField &f : g.header) {
            // A header value may stand under a column instead of at a position of its own.
            const bool under = f.column >= 0;
            r.addControl(band, {.kind = ControlKind::Field, .x = under ? xs[size_t(f.column)] : f.x,
                                .y = 30 + f.line * LineHeight,
                                .width = under ? widths[size_t(f.column)] : f.chars * CharWidth, .value = f.value,
                                .picture = f.picture, .align = under ? rt::TextAlign::Right : rt::TextAlign::Left,
                                .font = f.font});
        }
    }

    // A row of a column that is summed, or of quantities, holds what its sums hold.
    const int detail = r.addBand({.kind = BandKind::Detail, .height = LineHeight});
    for (size_t i = 0; i < spec.columns.size(); ++i) {
        const ReportColumn &c = spec.columns[i];
        // Rows get the widened picture too, so a figure and the sum under it are formatted to the
        // same width.
        const bool figure = !c.totalPicture.isEmpty() || c.fraction > 0;
        r.addControl(detail, {.kind = ControlKind::Field, .x = xs[i], .y = 0, .width = widths[i], .value = c.value,
                              .picture = figure ? zrv01::trade::totalPicture(c.picture) : c.picture,
                              .pictureRule = c.fraction > 0
                                                 ? fractionRule(std::max(c.fraction, zrv01::trade::TotalWidth), false)
                                                 : rt::PictureRule(),
                              .align = align(c)});
    }

    // Values beside a footer's sums, each under its column.
    auto addUnderColumns = [&](int band, const std::vector<ReportGroupField> &fields) {
        for (const ReportGroupField &f : fields)
            r.addControl(band, {.kind = ControlKind::Field, .x = xs[size_t(f.column)], .y = 80,
                                .width = widths[size_t(f.column)], .value = f.value, .picture = f.picture,
                                .align = rt::TextAlign::Right, .font = f.font});
    };
    // Footers, innermost last in declaration (the engine prints them innermost first).
    for (size_t gi = 0; gi < spec.groups.size(); ++gi) {
        const ReportGroup &g = spec.groups[gi];
        if (g.footerless)
            continue;
        // Sums stand at 80 and end at 260 in a band of 300. A closing rule lies at 320, so the
        // band grows to 380 to hold it.
        const qint32 height = LineHeight + 120 + (g.closingRule ? 80 : 0);
        const int band = r.addBand({.kind = BandKind::GroupFooter, .height = height, .breakId = breaks[gi]});
        r.addControl(band, {.kind = ControlKind::Line, .x = firstTotal, .y = 30, .width = l.width - firstTotal});
        addLabel(band, 80, g.footerLabel);
        addSums(band, breaks[gi], 80);
        addUnderColumns(band, g.footer);
        if (g.closingRule)
            r.addControl(band, {.kind = ControlKind::Line, .x = 0, .y = LineHeight + 140, .width = l.width});
    }

    if (spec.reportTotals) {
        const int totals = r.addBand({.kind = BandKind::ReportFooter, .height = LineHeight + 120});
        r.addControl(totals, {.kind = ControlKind::Line, .x = 0, .y = 30, .width = l.width});
        addLabel(totals, 80, spec.totalsLabel);
        // Break id 0 makes these sums run through the whole report without a reset.
        addSums(totals, 0, 80);
        addUnderColumns(totals, spec.totals);
    }

    const int footer = r.addBand({.kind = BandKind::PageFooter, .height = 100});
    r.addControl(footer, {.kind = ControlKind::Line, .x = 0, .y = 30, .width = l.width});
    return l;
}

// The usual case: the view that is opened also delivers the rows, and the empty detailBand leaves
// the procedure's detail band unset.
void runWorkFileReport(const QString &libraryKey, rt::ErrorHandler *errors, const WorkFileLayout &layout,
                       ListView &view, int workKey, std::function<double()> progress,
                       std::function<void()> beforeDetail)
{
    runWorkFileReport(libraryKey, errors, layout, view, view, workKey, std::move(progress), std::move(beforeDetail),
                      {});
}

// The view is opened and closed here even when `rows` is another source. `progress` is read from
// the current work-file row, so it is called right after a row was fetched.
void runWorkFileReport(const QString &libraryKey, rt::ErrorHandler *errors, const WorkFileLayout &layout,
                       ListView &view, rt::RecordSource &rows, int workKey, std::function<double()> progress,
                       std::function<void()> beforeDetail, std::function<int()> detailBand)
{
    ReportProcedure procedure(libraryKey, layout.report.name(), errors);
    if (!view.open())
        return;   // the file manager has reported why
    // The first and the last row bound the progress; the view then starts at its beginning.
    rt::RecordFile &work = ACCESS_MrW50().file();
    // These bounds stand when the work file is empty and no row can be read.
    double low = 0;
    double high = 1;
    work.set(workKey);
    if (work.next()) {
        low = progress();
        // Setting the key order again drops the position after the first row, so that previous()
        // starts from the end and fetches the last one.
        work.set(workKey);
        if (work.previous())
            high = progress();
    }
    // Probing left the last row in the buffer and the position at the end; both are undone before
    // the run.
    work.clearBuffer();
    work.set(workKey);
    procedure.setPageNumberControl(layout.pageNumber);
    // A single row gives equal bounds, say 5 and 5, which become 5 to 6 so the range is never
    // empty. `progress` is moved away here, so the probing above has to come first.
    procedure.setProgressByKey(std::move(progress), low, high > low ? high : low + 1);
    procedure.setBeforeDetail(std::move(beforeDetail));
    if (detailBand)
        procedure.setDetailBand(std::move(detailBand));
    (void)procedure.run(layout.report, rows);
    view.close();
}

// Heads and pictures are read as Latin-1, so a literal with accented letters in UTF-8 would print
// wrongly.
ReportColumn textColumn(const char *head, int chars, rt::ValueCallback value, const char *picture)
{
    return {.head = QString::fromLatin1(head), .chars = chars, .value = std::move(value),
            .picture = QString::fromLatin1(picture), .left = true};
}

// A null totalPicture leaves the column's empty, and that emptiness is what keeps it out of the
// sums and of the search for the first totalled column.
ReportColumn numberColumn(const char *head, int chars, rt::ValueCallback value, const char *picture,
                          const char *totalPicture)
{
    return {.head = QString::fromLatin1(head), .chars = chars, .value = std::move(value),
            .picture = QString::fromLatin1(picture),
            .totalPicture = totalPicture ? QString::fromLatin1(totalPicture) : QString()};
}

QString reportDate(qint32 day)
{
    // Parsed once, at the first call, and shared by all later ones.
    static const std::optional<rt::Picture> d17 = rt::Picture::parse(u"@d17");
    return d17->format(qint64(day));
}

} // namespace zrv01
