// The building pieces of the analysis reports; see analysisreportparts.h.
#include "analysis/analysisreportparts.h"

#include "base/dictionary/workfile.h"
#include "base/trade/pricingrules.h"
#include "runtime/core/decimal.h"

namespace zrv03 {

using zrv01::ReportColumn;
using zrv01::ReportGroupField;

// The column is one character wider than its four-character picture.
ReportColumn codeColumn(const char *head, rt::ValueCallback value)
{
    return {.head = QString::fromLatin1(head), .chars = 5, .value = std::move(value), .picture = QStringLiteral("@s4"),
            .left = true};
}

// Width 10 gives the picture "@n10.3b", three decimals and blank for zero. The column takes the
// larger of the two widths, so that a total with more digits than its rows still fits. Without
// totals the total picture stays empty.
ReportColumn quantityColumn(const char *head, rt::ValueCallback value, bool totals, int width, int totalWidth)
{
    return {.head = QString::fromLatin1(head), .chars = qMax(width, totalWidth), .value = std::move(value),
            .picture = QStringLiteral("@n%1.3b").arg(width), .fraction = width,
            .totalPicture = totals ? QStringLiteral("@n%1.3b").arg(totalWidth) : QString(),
            .totalFraction = totals ? totalWidth : 0};
}

// The eight characters are read as digits of a base-64 number, taking the low six bits of each
// upper-cased letter: a code starting "AB" gives 1 * 64 + 2 = 66 after two steps. The result stays
// below 2^48, which a double holds exactly.
double sortCodeProgress()
{
    double position = 0;
    for (int i = 0; i < 8; ++i)
        position = position * 64 + double(QChar::fromLatin1(W50().SortCodes[i]).toUpper().unicode() & 63);
    return position;
}

// The callbacks read the work-file buffer when they are called, so the columns can be built before
// any row is read.
void addQuantityColumns(std::vector<ReportColumn> &c)
{
    c.push_back(quantityColumn("Loaded", [] { return W50().QtyLoaded; }));
    c.push_back(quantityColumn("Sold", [] { return W50().QtySold; }));
    c.push_back(quantityColumn("Destroyed", [] { return W50().QtyDestroyed; }));
    c.push_back(quantityColumn("Short", [] { return W50().QtyShort; }));
}

ReportColumn amountColumn(const QString &head, rt::ValueCallback value, const QString &picture, bool totals)
{
    // The width is taken from the picture: "@n-14.2" loses "@n", the decimals and the minus sign,
    // which leaves 14. A longer heading widens the column, and a picture without a readable width
    // leaves it to the heading alone.
    const int chars = qMax(picture.mid(2).section(QLatin1Char('.'), 0, 0).remove(QLatin1Char('-')).toInt(),
                           int(head.size()));
    return {.head = head, .chars = chars, .value = std::move(value), .picture = picture,
            .totalPicture = totals ? picture : QString()};
}

std::vector<ReportGroupField> codeAndDescription(rt::ValueCallback codeValue, rt::ValueCallback description)
{
    return {{.value = std::move(codeValue), .picture = QStringLiteral("@s4"), .x = 0, .chars = 6},
            {.value = std::move(description), .picture = QStringLiteral("@s25"), .x = 500, .chars = 30}};
}

// `column` is an index into the report's column list, so it must be adjusted when columns are
// inserted before it.
ReportGroupField underColumn(int column, rt::ValueCallback value, const QString &picture)
{
    return {.value = std::move(value), .picture = picture, .column = column};
}

// The breaks are given from the outermost group inwards. There is one more set of sums than
// breaks: entry 0 is never restarted and runs over the whole report, and entry i + 1 belongs to
// break i.
GroupSums::GroupSums(std::vector<std::function<qint64()>> breaks)
    : m_breaks(std::move(breaks))
    , m_last(m_breaks.size(), 0)
    , m_sums(m_breaks.size() + 1)
{
}

// Call this once per printed row, in print order, while the row stands in the W50 buffer.
void GroupSums::addRow(qint64 owner, double area)
{
    bool outerStarted = !m_started;
    for (size_t i = 0; i < m_breaks.size(); ++i) {
        const qint64 value = m_breaks[i]();
        // A change in an outer group restarts the inner ones too, even when their value is the
        // same: after agent 1, crop 5 comes agent 2, crop 5 with fresh crop sums. The first row
        // restarts every group, so the initial zeros in m_last do not matter.
        if (outerStarted || value != m_last[i]) {
            m_sums[i + 1] = Sums();
            m_last[i] = value;
            outerStarted = true;
        }
    }
    m_started = true;
    const MrW50Record &w = W50();
    const double units = w.QtySold + w.QtyDestroyed;
    for (Sums &s : m_sums) {
        s.income = zrv01::trade::cents(s.income + zrv01::trade::cents(w.SalesIncome));
        s.units += units;
        s.costs = zrv01::trade::cents(s.costs + zrv01::trade::cents(w.CostAmount));
        // Rows without an area count for income, units and costs but not for the yield, whose
        // units would otherwise have no area to stand against.
        if (area == 0)
            continue;
        s.yieldUnits += units;
        // An owner's area is added once per group: two rows of 100 units for an owner with 2.5 of
        // area give 200 yield units on 2.5.
        if (s.owners.insert(owner).second)
            s.area += area;
    }
}

// This must run once for each row before its columns are read; a second call would add the row to
// the group sums again.
void FinancialRow::compute(bool nettToCents)
{
    const MrW50Record &w = W50();
    const double units = w.QtySold + w.QtyDestroyed;
    grossAve = ratio(w.SalesIncome, units);
    costUnit = ratio(w.CostAmount, units);
    // Income 1000.00 less costs 150.256 is held as 849.74 with nettToCents, and as about 849.744
    // without.
    if (nettToCents)
        nettAmount = QVariant::fromValue(rt::Decimal::fromDouble(w.SalesIncome - w.CostAmount, 2));
    else
        nettAmount = w.SalesIncome - w.CostAmount;
    groups.addRow();
}

// The order of these nine columns is relied on by financialAverages, which finds its places by
// offset from the returned index. Ratio columns carry no totals, since a sum of per-unit figures
// means nothing. The callbacks share ownership of `f`, so it lives as long as the columns do.
int addFinancialColumns(std::vector<ReportColumn> &c, const FinancialColumns &h, const std::shared_ptr<FinancialRow> &f)
{
    const int first = int(c.size());
    c.push_back(quantityColumn("Loaded", [] { return W50().QtyLoaded; }));
    c.push_back(quantityColumn("Sold", [] { return W50().QtySold; }));
    c.push_back(amountColumn(QString::fromLatin1(h.gross), [] { return W50().SalesIncome; }, h.incomePicture, true));
    c.push_back(amountColumn(QString::fromLatin1(h.costs), [] { return W50().CostAmount; }, h.costsPicture, true));
    c.push_back(amountColumn(QString::fromLatin1(h.grossUnit), [f] { return f->grossAve; }, QStringLiteral("@n10.2"),
                             false));
    c.push_back(amountColumn(QString::fromLatin1(h.costUnit), [f] { return f->costUnit; }, QStringLiteral("@n10.2"),
                             false));
    c.push_back(amountColumn(QString::fromLatin1(h.nett), [f] { return f->nettAmount; }, h.nettPicture, true));
    c.push_back(amountColumn(QString::fromLatin1(h.ave), [] { return W50().AveIncome; }, h.avePicture, false));
    c.push_back(amountColumn(QString::fromLatin1(h.mass),
                             h.massValue ? h.massValue : rt::ValueCallback([] { return W50().AveMassUnit; }),
                             h.massPicture, false));
    return first;
}

std::vector<ReportGroupField> financialAverages(int first, const std::shared_ptr<FinancialRow> &f, int level,
                                                const QString &nettPicture)
{
    // Offsets 4, 5 and 7 are the gross per unit, cost per unit and average columns; offset 6 is
    // skipped because the nett amount has a total of its own. With `first` at 3 the averages stand
    // under columns 7, 8 and 10.
    return {underColumn(first + 4, [f, level] { return f->groups.level(level).gross(); }, QStringLiteral("@n10.2")),
            underColumn(first + 5, [f, level] { return f->groups.level(level).cost(); }, QStringLiteral("@n10.2")),
            underColumn(first + 7, [f, level] { return f->groups.level(level).nett(); }, nettPicture)};
}

} // namespace zrv03
