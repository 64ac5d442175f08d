// The pieces the analysis reports of this library are built from: code, quantity and amount
// columns, fields printed under a column in a footer, the financial columns (gross, costs, per-unit
// figures, nett amount) with their per-row values, and the running sums of each group of a report,
// from which a footer prints its group's own averages (ratios of the group's sums, never sums or
// means of its rows' ratios).
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include <QString>
#include <QVariant>

#include "base/services/workfilereport.h"
#include "runtime/core/fixedstring.h"
#include "zrv03_export.h"

namespace zrv03 {

// A code field of a record buffer, as printed.
template<size_t N>
QVariant code(const char (&field)[N])
{
    return rt::clipString(rt::fromStringField(field, int(N)));
}

// a / b, and 0 when b is 0.
inline double ratio(double a, double b)
{
    return b != 0 ? a / b : 0;
}

// A code column ("@s4").
zrv01::ReportColumn codeColumn(const char *head, rt::ValueCallback value);
// A quantity column: "@n11.3b"/"@n11b" by its fraction; its sums "@n12.3"/"@n12" unless `totals` is false.
// `width` and `totalWidth` give other widths ("@n13.3b"/"@n13b", "@n13.3"/"@n13").
zrv01::ReportColumn quantityColumn(const char *head, rt::ValueCallback value, bool totals = true, int width = 11,
                                   int totalWidth = 12);
// Appends the Loaded, Sold, Destroyed and Short columns.
void addQuantityColumns(std::vector<zrv01::ReportColumn> &columns);
// An amount or ratio column of `picture`, wide enough for its head; summed in that picture when `totals`.
zrv01::ReportColumn amountColumn(const QString &head, rt::ValueCallback value, const QString &picture, bool totals);
// The position of the row's sort code, for the progress: its first characters as a number.
double sortCodeProgress();
// A group header's code ("@s4") and description ("@s25").
std::vector<zrv01::ReportGroupField> codeAndDescription(rt::ValueCallback codeValue, rt::ValueCallback description);
// A footer value under column `column`.
zrv01::ReportGroupField underColumn(int column, rt::ValueCallback value, const QString &picture);

// Running sums of income, unit quantity, costs and area for the whole report (level 0) and each
// group (levels 1..n, outermost first). A group starts again when its break value changes or an
// outer group starts; the report's sums never start again.
class GroupSums
{
public:
    struct Sums
    {
        double income = 0;
        double units = 0;          // sold + destroyed
        double costs = 0;
        double area = 0;           // the areas of the distinct area owners met (crops or varieties)
        double yieldUnits = 0;     // sold + destroyed of the rows whose owner has an area
        std::set<qint64> owners;

        double gross() const { return ratio(income, units); }
        double cost() const { return ratio(costs, units); }
        double nett() const { return ratio(income - costs, units); }
        // A row without an area has no yield: neither its quantity nor its area counts here.
        double yield() const { return ratio(yieldUnits, area); }
    };

    explicit GroupSums(std::vector<std::function<qint64()>> breaks = {});
    // The row in the work-file buffer; `owner` and `area`: whose area the row's yield is over.
    void addRow(qint64 owner = 0, double area = 0);
    const Sums &level(int i) const { return m_sums[size_t(i)]; }

private:
    std::vector<std::function<qint64()>> m_breaks;
    std::vector<qint64> m_last;
    std::vector<Sums> m_sums;
    bool m_started = false;
};

// The per-row values of a financial report and its groups' sums, worked out before each row prints.
struct FinancialRow
{
    explicit FinancialRow(GroupSums sums = GroupSums()) : groups(std::move(sums)) {}

    double grossAve = 0;           // the row's income per unit sold or destroyed
    double costUnit = 0;           // the row's costs per unit
    QVariant nettAmount;           // income - costs
    GroupSums groups;

    // `nettToCents`: the nett amount held to cents.
    void compute(bool nettToCents = false);
};

// The heads and pictures of the financial columns after "Loaded" and "Sold".
struct FinancialColumns
{
    const char *gross = "Gross Inc";
    const char *costs = "Costs";
    const char *grossUnit = "Gross/Unit";
    const char *costUnit = "Cost/Unit";
    const char *nett = "Nett Amt";
    const char *ave = "Nett Ave";
    const char *mass = "Inc/Unit";
    QString incomePicture = QStringLiteral("@n13.2b");
    QString costsPicture = QStringLiteral("@n13.2b");
    QString nettPicture = QStringLiteral("@n13.2");
    QString avePicture = QStringLiteral("@n9.2b");
    QString massPicture = QStringLiteral("@n10.3b");
    rt::ValueCallback massValue;   // the last column's value; empty: the income per mass unit
};

// Appends Loaded, Sold and the financial columns; returns the number of the first of them.
int addFinancialColumns(std::vector<zrv01::ReportColumn> &columns, const FinancialColumns &heads,
                        const std::shared_ptr<FinancialRow> &row);
// The three averages of `level` of the sums under Gross/Unit, Cost/Unit and the nett-average
// column of financial columns that start at `first`.
std::vector<zrv01::ReportGroupField> financialAverages(int first, const std::shared_ptr<FinancialRow> &row, int level,
                                                       const QString &nettPicture);

} // namespace zrv03
