// The market analysis reports; see marketreports.h.
#include "analysis/marketreports.h"

#include <memory>

#include "analysis/analysisreportparts.h"
#include "analysis/zrv03library.h"
#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/workfile.h"
#include "base/services/listview.h"
#include "runtime/records/filemanager.h"

namespace zrv03 {

namespace {

using zrv01::ReportColumn;
using zrv01::ReportGroup;
using zrv01::ReportGroupField;

// Builds and runs the market reports from rows already waiting in the work file. Each exported
// procedure at the end fixes a level and a variant and calls printMarketReport, which has
// layoutWith describe the report, gives a view the master lookups and hands both to
// runWorkFileReport. The layout's callbacks hold no data: they read the shared record buffers when
// called, so a master whose code is printed needs its lookup in the view. In a financial report
// the columns, the group averages and the step before each detail line must share one
// FinancialRow.
struct Member
{
    const char *analysisName;
    const char *analysisTitle;
    const char *financialName;
    const char *financialTitle;
    const char *detail;     // the detail line's code
};

// By level, 1 to 4.
const Member Members[4] = {
    {"PrintMarketCropAnalysis", "Market Crop Analysis Report", "PrintMarketCropFinancial",
     "Market Crop Financial Analysis", "Crop"},
    {"PrintMarketCropGradeAnalysis", "Market Crop / Grade Analysis Report", "PrintMarketCropGradeFinancial",
     "Market Crop / Grade Financial Analysis", "Grade"},
    {"PrintMarketCropAgentAnalysis", "Market Crop Agent Analysis Report", "PrintMarketCropAgentFinancial",
     "Market Crop Agent Financial Analysis", "Agent"},
    {"PrintMarketCropGradeAgentAnalysis", "Market Crop / Grade / Agent Analysis Report",
     "PrintMarketCropGradeAgentFinancial", "Market Crop / Grade / Agent Financial Analysis", "Agent"},
};

// Clamps before indexing, so a level of 0 gives the first entry and 9 the fourth; no level reads
// outside the table.
const Member &memberOf(int level)
{
    return Members[qBound(1, level, 4) - 1];
}

// Levels 3 and 4 both end in the agent, hence the shared default. The callback reads the buffer at
// the moment it is called, so the lookup for the current row must have run by then.
rt::ValueCallback detailCode(int level)
{
    switch (level) {
    case 1: return [] { return code(CROP().CropCode); };
    case 2: return [] { return code(GRADE().GradeCode); };
    default: return [] { return code(AGENT().AgentCode); };
    }
}

// Code and description of a group's header, `indent` from the left.
std::vector<ReportGroupField> header(rt::ValueCallback codeValue, rt::ValueCallback description, qint32 indent)
{
    // The description starts 500 to the right of the code: the crop header, indented by 300, has
    // its description at 800.
    return {{.value = std::move(codeValue), .picture = QStringLiteral("@s4"), .x = indent, .chars = 6},
            {.value = std::move(description), .picture = QStringLiteral("@s25"), .x = indent + 500, .chars = 30}};
}

// `f` is handed to the financial columns and the averages, so the caller must compute that same
// object for the row being printed, not another one.
zrv01::WorkFileLayout layoutWith(int level, bool financial, const QString &from, const QString &to, qint32 start,
                                 qint32 end, const std::shared_ptr<FinancialRow> &f)
{
    // Clamped here as well as in memberOf because the level is compared directly below. Otherwise
    // level 9 would take the names of level 4 but lose its grade group.
    level = qBound(1, level, 4);
    const Member &m = memberOf(level);
    zrv01::WorkFileReportSpec spec;
    spec.name = QString::fromLatin1(financial ? m.financialName : m.analysisName);
    spec.title = QString::fromLatin1(financial ? m.financialTitle : m.analysisTitle);
    // Captured by value, since the layout is returned and its callbacks run after these parameters
    // are gone.
    spec.range = [from, to, start, end] {
        return zrv01::reportRangeLine(QStringLiteral("Market"), QStringLiteral("Mark"), from, to, start, end);
    };
    spec.columns = {codeColumn(m.detail, detailCode(level))};
    if (financial) {
        // Only the crop level gives the average column its own heading; the other levels keep the
        // default of FinancialColumns.
        FinancialColumns heads;
        if (level == 1)
            heads.ave = "Ave price";
        (void)addFinancialColumns(spec.columns, heads, f);
    } else {
        addQuantityColumns(spec.columns);
        spec.columns.push_back(amountColumn(QStringLiteral("Income"), [] { return W50().SalesIncome; },
                                            QStringLiteral("@n13.2b"), true));
        spec.columns.push_back(amountColumn(QStringLiteral("Costs"), [] { return W50().CostAmount; },
                                            QStringLiteral("@n13.2b"), true));
        spec.columns.push_back(amountColumn(QStringLiteral("Ave price"), [] { return W50().AveIncome; },
                                            QStringLiteral("@n11.2b"), false));
        spec.columns.push_back(amountColumn(QStringLiteral("Inc/Unit"), [] { return W50().AveMassUnit; },
                                            QStringLiteral("@n11.3b"), false));
    }
    // "Market Totals .:" in the analysis reports, "Market .:" in the financial ones.
    auto label = [financial](const char *word) {
        return QString::fromLatin1(word) + (financial ? QStringLiteral(" .:") : QStringLiteral(" Totals .:"));
    };
    // The crop's and the grade's own per-unit figures (financial reports below the market).
    auto averages = [&](int groupLevel) {
        // The group level counts from the outside in: 1 market, 2 crop, 3 grade. It must agree
        // with the order of the keys in marketGroups. Analysis reports get an empty footer list.
        return financial ? financialAverages(1, f, groupLevel, QStringLiteral("@n9.2"))
                         : std::vector<ReportGroupField>{};
    };
    // Groups are added from the outermost inwards. The market group is in every report and has no
    // averages in its footer.
    spec.groups.push_back({.breakValue = [] { return W50().MarketNumber; },
                           .header = header([] { return code(MARK().MarketCode); },
                                            [] { return code(MARK().Description); }, 0),
                           .footerLabel = label("Market"),
                           .closingRule = true});
    // At level 1 the crop is the detail line itself; from level 2 on it becomes a group around
    // grades or agents.
    if (level >= 2)
        spec.groups.push_back({.breakValue = [] { return W50().CropNumber; },
                               .header = header([] { return code(CROP().CropCode); },
                                                [] { return code(CROP().Description); }, 300),
                               .footerLabel = label("Crop"),
                               .footer = averages(2)});
    // Only level 4 groups by grade: level 2 prints the grade as its detail line, and level 3 goes
    // from the crop straight to its agents.
    if (level == 4)
        spec.groups.push_back({.breakValue = [] { return W50().GradeNumber; },
                               .header = header([] { return code(GRADE().GradeCode); },
                                                [] { return code(GRADE().Description); }, 600),
                               .footerLabel = label("Grade"),
                               .footer = averages(3)});
    spec.totalsLabel = label("Report");
    return zrv01::buildWorkFileReport(spec);
}

// The keys by which a FinancialRow keeps its group sums, outermost first. All three are given at
// every level, even where the layout has fewer groups. Changing their order would make averages(2)
// and averages(3) show another group's figures.
GroupSums marketGroups()
{
    return GroupSums({[] { return qint64(W50().MarketNumber); }, [] { return qint64(W50().CropNumber); },
                      [] { return qint64(W50().GradeNumber); }});
}

} // namespace

QString marketReportName(int level, bool financial)
{
    const Member &m = memberOf(level);
    return QString::fromLatin1(financial ? m.financialName : m.analysisName);
}

// Describes a report without running it. The FinancialRow made here is not handed back, so the
// compute step belongs to printMarketReport, which makes its own.
zrv01::WorkFileLayout marketReportLayout(int level, bool financial, const QString &from, const QString &to,
                                         qint32 start, qint32 end)
{
    return layoutWith(level, financial, from, to, start, end, std::make_shared<FinancialRow>(marketGroups()));
}

void printMarketReport(int level, bool financial, const QString &from, const QString &to, qint32 start, qint32 end)
{
    auto f = std::make_shared<FinancialRow>(marketGroups());
    // The layout and the beforeDetail callback below get the same `f`; with two objects the
    // columns would print figures that were never computed.
    const zrv01::WorkFileLayout layout = layoutWith(level, financial, from, to, start, end, f);
    // Rows of one market follow in the order the window wrote them: crop, grade, best nett price.
    zrv01::ListView view(ACCESS_MrW50(), W50_MARKETNUMBERKEY);
    // Each lookup copies the number from the current work row into the master's key field, from
    // which the master record is then found by that key.
    view.addLookup(ACCESS_MrMark(), MARK_MARKETNUMBERKEY, [] { MARK().MarketNumber = W50().MarketNumber; });
    view.addLookup(ACCESS_MrAgent(), AGENT_AGENTNUMBERKEY, [] { AGENT().AgentNumber = W50().AgentNumber; });
    // Level 1 prints nothing of the grade, so its file is left out of the view.
    if (level >= 2)
        view.addLookup(ACCESS_MrGrade(), GRADE_GRADENUMBERKEY, [] { GRADE().GradeNumber = W50().GradeNumber; });
    view.addLookup(ACCESS_MrCrop(), CROP_CROPNUMBERKEY, [] { CROP().CropNumber = W50().CropNumber; });
    // Stays empty for the analysis reports, whose columns read the work row directly. The
    // financial columns need compute to have run for the row first.
    std::function<void()> beforeDetail;
    if (financial)
        beforeDetail = [f] { f->compute(); };
    zrv01::runWorkFileReport(QStringLiteral("zrv03"), GlobalErrors(), layout, view, W50_MARKETNUMBERKEY,
                             [] { return double(W50().MarketNumber); }, beforeDetail);
}

} // namespace zrv03

// Defines one global function per report with the signature the header declares; the level and
// variant are fixed here, while the ranges pass through unchanged.
#define ORVA_MARKET_REPORT(NAME, LEVEL, FINANCIAL)                                  \
    void NAME(const QString &from, const QString &to, qint32 start, qint32 end)    \
    {                                                                              \
        zrv03::printMarketReport(LEVEL, FINANCIAL, from, to, start, end);          \
    }
ORVA_MARKET_REPORT(PRINTMARKETCROPANALYSIS, 1, false)
ORVA_MARKET_REPORT(PRINTMARKETCROPGRADEANALYSIS, 2, false)
ORVA_MARKET_REPORT(PRINTMARKETCROPAGENTANALYSIS, 3, false)
ORVA_MARKET_REPORT(PRINTMARKETCROPGRADEAGENTANALYSIS, 4, false)
ORVA_MARKET_REPORT(PRINTMARKETCROPFINANCIAL, 1, true)
ORVA_MARKET_REPORT(PRINTMARKETCROPGRADEFINANCIAL, 2, true)
ORVA_MARKET_REPORT(PRINTMARKETCROPAGENTFINANCIAL, 3, true)
ORVA_MARKET_REPORT(PRINTMARKETCROPGRADEAGENTFINANCIAL, 4, true)
#undef ORVA_MARKET_REPORT
