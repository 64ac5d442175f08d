// The sales and payment reports; see salesreports.h. A payment row of the accounting-package
// report carries its payment's number in W50:ItemAutoNumber (a sales row 0), so that quantities
// sold and quantities paid are summed in columns of their own.
#include "analysis/salesreports.h"

#include "analysis/analysisreportparts.h"
#include "analysis/zrv03library.h"
#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/workfile.h"
#include "base/services/listview.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/picture.h"
#include "runtime/records/filemanager.h"

namespace zrv03 {

namespace {

using zrv01::ReportColumn;
using zrv01::textColumn;
using zrv01::numberColumn;
using zrv01::reportDate;

// Lays out and prints three sales reports from the rows of the work file. A print procedure calls
// printSales, which gets the columns, groups and range line from salesReportLayout, opens a list
// view on the key its groups need and adds the lookup that fills AGENT or CROP for the group
// headings. The column and group lambdas keep no values: they read the shared record buffers while
// the report runs, so they show the row that is current then. The work file has to be filled for
// the same report beforehand, because printing just reads it.
bool isPaymentRow()
{
    return W50().ItemAutoNumber != 0;
}

} // namespace

QString salesReportName(SalesReport report)
{
    // PaymentsPerCrop leaves the switch for the return below it, so the function gives a name on
    // every path.
    switch (report) {
    case SalesReport::SalesDates: return QStringLiteral("PrintSalesDates");
    case SalesReport::SalesPayments: return QStringLiteral("PrintSalesPayments");
    case SalesReport::PaymentsPerCrop: break;
    }
    return QStringLiteral("PrintPaymentsPerCrop");
}

QString salesRangeLine(qint32 start, qint32 end, const QString &fromCrop, const QString &toCrop)
{
    // The codes go in as passed, padding included: a crop typed as "AB" in the sales range window
    // arrives with two blanks behind it, and they stay in the line.
    if (GLO_LANGUAGENO() == 2)
        return QStringLiteral(" Vir periode ") + reportDate(start) + QStringLiteral(" tot ") + reportDate(end)
               + QStringLiteral(" en gewas ") + fromCrop + QStringLiteral(" tot ") + toCrop;
    return QStringLiteral(" For period ") + reportDate(start) + QStringLiteral(" to ") + reportDate(end)
           + QStringLiteral(" and crop ") + fromCrop + QStringLiteral(" to ") + toCrop;
}

QString numberAndNoteCode(quint32 number, const QString &note)
{
    // Padding keeps text order equal to number order: 42 and note "A17" give "0000000042", then
    // "A17" and seven blanks, while without the zeros 100 would sort before 42. The largest
    // quint32, 4294967295, has ten digits and so still fits. The final true cuts a note longer
    // than ten characters, which keeps the code at 20.
    return QStringLiteral("%1").arg(number, 10, 10, QLatin1Char('0')) + note.leftJustified(10, QLatin1Char(' '), true);
}

zrv01::WorkFileLayout salesReportLayout(SalesReport report, qint32 start, qint32 end, const QString &fromCrop,
                                        const QString &toCrop)
{
    zrv01::WorkFileReportSpec spec;
    spec.name = salesReportName(report);
    // The lambda may run after this function has returned, so it holds copies of the dates and
    // codes; references to the parameters could be dangling by then.
    spec.range = [start, end, fromCrop, toCrop] { return salesRangeLine(start, end, fromCrop, toCrop); };
    spec.totalsLabel = QStringLiteral("Report Totals .:");
    spec.landscape = true;
    const rt::ReportFont heading{.pointSize = 10, .style = rt::fontstyle::Bold};
    // The break compares the code in the row itself, but the heading reads AGENT, so a report with
    // this group needs the agent lookup that printSales adds.
    zrv01::ReportGroup agent{.breakValue = [] { return code(W50().AgentCode); },
                             .header = {{.value = [] { return code(AGENT().Name); }, .picture = QStringLiteral("@s25"),
                                         .x = 0, .chars = 30, .font = heading}},
                             .footerless = true};
    // The three reports share these two columns; those of the chosen report are pushed behind
    // them.
    spec.columns = {textColumn("Sales Date", 10, [] { return qint64(W50().Transdate); }, "@d17"),
                    textColumn("DelNote#", 10, [] { return code(W50().DnNumber); }, "@s10")};
    switch (report) {
    case SalesReport::SalesDates:
        spec.title = QStringLiteral("Sales transactions");
        spec.columns.push_back(numberColumn("Sold", 13, [] { return W50().QtySold; }, "@n13.3b", "@n13.3b"));
        spec.columns.push_back(numberColumn("Destroyed", 11, [] { return W50().QtyDestroyed; }, "@n11.3b", "@n11.3b"));
        // A unit price gets no total picture, unlike the quantities and amounts, because the sum
        // of prices from separate sales means nothing.
        spec.columns.push_back(numberColumn("Price", 11, [] { return W50().AveIncome; }, "@n11.2b"));
        spec.columns.push_back(numberColumn("Total Sales", 13, [] { return W50().SalesIncome; }, "@n13.2b", "@n13.2b"));
        spec.columns.push_back(numberColumn("Deductions", 13, [] { return W50().ProvDeductions; }, "@n-13.2b", "@n-13.2b"));
        spec.columns.push_back(textColumn("Pallet No", 18, [] { return code(W50().PalletNo); }, "@s18"));
        spec.groups.push_back(agent);
        break;
    case SalesReport::SalesPayments:
        spec.title = QStringLiteral("Sales and Payments to Simfini");
        // A payment's quantity is a quantity paid: it is shown and summed apart from the sales.
        spec.columns.push_back(numberColumn("Sold", 13, [] { return isPaymentRow() ? 0.0 : W50().QtySold; }, "@n13.3b",
                                            "@n-13.3b"));
        // A row with QtySold 12.5 counts in one of the two columns: with item number 0 it is Sold
        // 12.5 and Qty Paid 0, with another number Sold 0 and Qty Paid 12.5.
        spec.columns.push_back(numberColumn("Qty Paid", 13, [] { return isPaymentRow() ? W50().QtySold : 0.0; },
                                            "@n13.3b", "@n-13.3b"));
        spec.columns.push_back(numberColumn("Destroyed", 11, [] { return W50().QtyDestroyed; }, "@n11.3b", "@n-13.3b"));
        spec.columns.push_back(numberColumn("Price", 11, [] { return W50().AveIncome; }, "@n11.2b"));
        spec.columns.push_back(numberColumn("Total Sales", 13, [] { return W50().SalesIncome; }, "@n13.2b", "@n-15.2b"));
        spec.columns.push_back(numberColumn("Deductions", 13, [] { return W50().ProvDeductions; }, "@n-13.2b", "@n-13.2b"));
        spec.columns.push_back(numberColumn("Paid", 13, [] { return W50().TotalPaid; }, "@n-13.2b", "@n-13.2b"));
        spec.groups.push_back(agent);
        // Nested inside the agent group, so the rows of a note must follow one another within
        // their agent; scattered rows would close the group several times with partial totals.
        spec.groups.push_back({.breakValue = [] { return code(W50().DnNumber); }, .closingRule = true});
        break;
    case SalesReport::PaymentsPerCrop:
        spec.title = QStringLiteral("Sales per Crop");
        spec.landscape = false;
        spec.columns.push_back(numberColumn("Sold", 13, [] { return W50().QtySold; }, "@n13.3b", "@n-13.3b"));
        spec.columns.push_back(numberColumn("Total Sales", 13, [] { return W50().SalesIncome; }, "@n13.2b", "@n-15.2b"));
        spec.columns.push_back(numberColumn("Deductions", 13, [] { return W50().ProvDeductions; }, "@n-13.2b", "@n-13.2b"));
        // TotalPaid carries the nett sales in the rows of this report, whereas the payments report
        // prints the same field as Paid.
        spec.columns.push_back(numberColumn("Nett Sales", 13, [] { return W50().TotalPaid; }, "@n-13.2b", "@n-13.2b"));
        spec.groups.push_back({.breakValue = [] { return qint64(W50().CropNumber); },
                               .header = {{.value = [] { return code(CROP().Description); },
                                           .picture = QStringLiteral("@s25"), .x = 0, .chars = 30, .font = heading}},
                               .closingRule = true});
        break;
    }
    return zrv01::buildWorkFileReport(spec);
}

namespace {

// The position of a row whose sort code starts with a 10-digit number.
double numberedProgress()
{
    // The value stands still over the notes that share a number: "0000000042A17" gives 42. Text
    // that is not a number gives 0.
    return rt::fromStringField(W50().SortCodes, 10).toDouble();
}

void printSales(SalesReport report, qint32 start, qint32 end, const QString &fromCrop, const QString &toCrop)
{
    const zrv01::WorkFileLayout layout = salesReportLayout(report, start, end, fromCrop, toCrop);
    switch (report) {
    case SalesReport::SalesDates: {
        // Reading by agent number keeps an agent's rows together for the agent group, and the same
        // number serves as the progress value.
        zrv01::ListView view(ACCESS_MrW50(), W50_AGENTNUMBERKEY);
        view.addLookup(ACCESS_MrAgent(), AGENT_AGENTNUMBERKEY, [] { AGENT().AgentNumber = W50().AgentNumber; });
        zrv01::runWorkFileReport(QStringLiteral("zrv03"), GlobalErrors(), layout, view, W50_AGENTNUMBERKEY,
                                 [] { return double(W50().AgentNumber); });
        break;
    }
    case SalesReport::SalesPayments: {
        // This report breaks on the note inside the agent, which the agent number alone would not
        // order, so it reads by the sort code with its number first and the note behind it.
        zrv01::ListView view(ACCESS_MrW50(), W50_KEYSORTCODES);
        view.addLookup(ACCESS_MrAgent(), AGENT_AGENTNUMBERKEY, [] { AGENT().AgentNumber = W50().AgentNumber; });
        zrv01::runWorkFileReport(QStringLiteral("zrv03"), GlobalErrors(), layout, view, W50_KEYSORTCODES,
                                 numberedProgress);
        break;
    }
    case SalesReport::PaymentsPerCrop: {
        zrv01::ListView view(ACCESS_MrW50(), W50_KEYSORTCODES);
        // The heading shows the crop's description, so CROP is looked up here and no agent is
        // needed.
        view.addLookup(ACCESS_MrCrop(), CROP_CROPNUMBERKEY, [] { CROP().CropNumber = W50().CropNumber; });
        zrv01::runWorkFileReport(QStringLiteral("zrv03"), GlobalErrors(), layout, view, W50_KEYSORTCODES,
                                 numberedProgress);
        break;
    }
    }
}

} // namespace

} // namespace zrv03

// The agent range of the sales-between-dates window takes no part in the report.
void PRINTSALESDATES(qint32 start, qint32 end, const QString &, const QString &, const QString &fromCrop,
                     const QString &toCrop)
{
    zrv03::printSales(zrv03::SalesReport::SalesDates, start, end, fromCrop, toCrop);
}

void PRINTSALESPAYMENTS(qint32 start, qint32 end, const QString &fromCrop, const QString &toCrop)
{
    zrv03::printSales(zrv03::SalesReport::SalesPayments, start, end, fromCrop, toCrop);
}

void PRINTPAYMENTSPERCROP(qint32 start, qint32 end, const QString &fromCrop, const QString &toCrop)
{
    zrv03::printSales(zrv03::SalesReport::PaymentsPerCrop, start, end, fromCrop, toCrop);
}
