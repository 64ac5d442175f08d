// The agent analysis reports; see agentreports.h.
#include "analysis/agentreports.h"

#include "analysis/analysisreportparts.h"

#include <memory>

#include "analysis/zrv03library.h"
#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/workfile.h"
#include "base/services/listview.h"
#include "runtime/core/decimal.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/filemanager.h"

namespace zrv03 {

namespace {

using zrv01::ReportColumn;
using zrv01::ReportGroup;
using zrv01::ReportGroupField;

// Prints twelve agent reports from the work rows, steered by one table. A member number from 1 to
// 12 selects an entry, whose level decides the code columns, groups and look-ups and whose
// financial flag picks the set of amount columns. layoutWith turns that into a layout, and
// printAgentReport runs it over a view sorted by agent. The financial figures live in a
// FinancialRow shared between the layout and the print run, which computes it before each detail
// line. The work rows must be filled beforehand.
struct Member
{
    const char *name;
    const char *title;
    // 1 is crop, 2 adds grade, 3 pack, 4 count and 5 variety. 6 is land alone and not a deeper
    // step, which is why the tests below stop at 5.
    int level;
    // Odd members are false and even ones true. Besides the columns it decides the footer labels,
    // the averages in the footers and whether a FinancialRow is computed.
    bool financial;
    // Stated per member because it follows from no other field: 2, 4, 6 and 8 are wide, while the
    // financial members 10 and 12 stay upright.
    bool landscape;
};

// Member n is entry n - 1, and the numbers are also used in the width tests below and in the
// procedures at the end. Inserting or moving an entry shifts all of them.
const Member Members[AgentReportCount] = {
    {"PrintAgentCropAnalysis", "Agent Crop Analysis Report", 1, false, false},
    {"PrintAgentCropFinancial", "Agent Crop Financial Analysis", 1, true, true},
    {"PrintAgentCropGradeAnalysis", "Agent Crop / Grade Analysis Report", 2, false, false},
    {"PrintAgentCropGradeFinancial", "Agent Crop / Grade Financial Analysis", 2, true, true},
    {"PrintAgentCropGradePackAnalysis", "Agent Crop / Grade / Pack Analysis Report", 3, false, false},
    {"PrintAgentCropGradePackFinancial", "Agent Crop / Grade / Pack Financial Analysis Report", 3, true, true},
    {"PrintAgentCropGradePackCountAnalysis", "Agent Crop / Grade / Pack / Count Analysis Report", 4, false, false},
    {"PrintAgentCropGradePackCountFinancial", "Agent Crop / Grade / Pack / Count Financial Analysis Report", 4, true,
     true},
    {"PrintAgentCropVarGradePackCountAnalysis", "Agent Crop / Var / Grade / Pack / Count Analysis Report", 5, false,
     false},
    {"PrintAgentCropVarGradePackCountFinancial", "Agent Crop / Var / Grade / Pack / Count Financial Analysis Report", 5,
     true, false},
    {"PrintAgentLandAnalysis", "Agent Land Analysis Report", 6, false, false},
    {"PrintAgentLandFinancial", "Agent Land Financial Analysis", 6, true, false},
};

// The row codes of a member: the level's own fields after the groups above them.
std::vector<ReportColumn> codeColumns(int member, int level)
{
    auto grade = [] { return code(GRADE().GradeCode); };
    // The shorter head goes to the two financial members that carry three code columns beside
    // their amounts.
    const char *gradeHead = member == 8 || member == 10 ? "Grad" : "Grade";
    switch (level) {
    case 1: return {codeColumn("Crop", [] { return code(CROP().CropCode); })};
    case 2: return {codeColumn(gradeHead, grade)};
    case 3: return {codeColumn(gradeHead, grade), codeColumn("Pack", [] { return code(PACK().PackCode); })};
    case 4:
    // Level 5 has the same columns as level 4, because the variety is printed as a group heading
    // and not on each row.
    case 5:
        return {codeColumn(gradeHead, grade), codeColumn("Pack", [] { return code(PACK().PackCode); }),
                codeColumn("Count", [] { return code(CNT().CountCode); })};
    default: return {codeColumn("Land", [] { return code(LAND().LandCode); })};
    }
}

// Called for financial members only, so the default serves 4, 8 and 10.
QString massPicture(int member)
{
    switch (member) {
    case 2:
    case 6: return QStringLiteral("@n13.3b");
    case 12: return QStringLiteral("@n11.3b");
    default: return QStringLiteral("@n10.3b");
    }
}

// The financial columns of a member: their heads and pictures.
FinancialColumns financialColumns(int member)
{
    // Heads that a case leaves out keep the defaults of FinancialColumns; member 4, for example,
    // sets none for the gross amount.
    FinancialColumns h;
    switch (member) {
    case 4: h = {.grossUnit = "Gross/Unit", .costUnit = "Cost/Unit", .nett = "Nett Amt", .ave = "Ave price",
                 .mass = "Inc/Unit"};
        break;
    case 6: h = {.gross = "Gross Income", .grossUnit = "GrossUnit", .costUnit = "CostUnit", .nett = "Nett Income",
                 .ave = "Ave price", .mass = "Inc/Mass"};
        break;
    case 8:
    case 10: h = {.gross = "GrossInc", .grossUnit = "GrossUnit", .costUnit = "CostUnit", .nett = "NettInc",
                  .ave = "Ave price", .mass = "Inc/Mass"};
        break;
    // Serves members 2 and 12.
    default: h = {.grossUnit = "Gross/Un", .costUnit = "Cost/Un", .nett = "Nett Inc", .ave = "Ave price",
                  .mass = "Inc/Mass"};
    }
    const bool wideIncome = member <= 8;   // members 2 to 8 print income in 15 places, 10 and 12 in 13
    h.incomePicture = wideIncome ? QStringLiteral("@n15.2b") : QStringLiteral("@n13.2b");
    // The costs narrow one member earlier than the income: member 8 prints income in 15 places but
    // costs in 13.
    h.costsPicture = member <= 6 ? QStringLiteral("@n-15.2b") : QStringLiteral("@n13.2b");
    h.nettPicture = wideIncome ? QStringLiteral("@n15.2") : QStringLiteral("@n13.2");
    h.avePicture = member <= 8 ? QStringLiteral("@n-13.2b") : QStringLiteral("@n-9.2b");
    h.massPicture = massPicture(member);
    return h;
}

// The last argument is true for income and costs, which can be added up, and false for the two
// averages, whose sum would mean nothing.
void addAnalysisColumns(std::vector<ReportColumn> &c, int member)
{
    const bool narrow = member >= 9;   // members 9 and 11 print income in 13 places
    addQuantityColumns(c);
    c.push_back(amountColumn(QStringLiteral("Income"), [] { return W50().SalesIncome; },
                       narrow ? QStringLiteral("@n13.2b") : QStringLiteral("@n15.2b"), true));
    c.push_back(amountColumn(QStringLiteral("Costs"), [] { return W50().CostAmount; }, QStringLiteral("@n13.2b"), true));
    c.push_back(amountColumn(QStringLiteral("Ave price"), [] { return W50().AveIncome; },
                       narrow ? QStringLiteral("@n-11.2b") : QStringLiteral("@n8.2b"), false));
    c.push_back(amountColumn(QStringLiteral("Inc/Unit"), [] { return W50().AveMassUnit; }, QStringLiteral("@n11.3b"), false));
}

// The groups whose sums the financial members' footers show: agent, crop and variety.
GroupSums agentGroups()
{
    // The order counts: crop is second and variety third, which are the numbers 2 and 3 that
    // layoutWith passes to financialAverages.
    return GroupSums({[] { return qint64(W50().AgentNumber); }, [] { return qint64(W50().CropNumber); },
                      [] { return qint64(W50().VarietyNumber); }});
}

// The column and footer callbacks keep `f`, so they show what is computed in that same object. The
// caller decides whether anything ever is.
zrv01::WorkFileLayout layoutWith(int member, const QString &from, const QString &to, qint32 start, qint32 end,
                                 const std::shared_ptr<FinancialRow> &f)
{
    // The number is used as an index without a check, so it must lie between 1 and 12; member 10
    // reads entry 9.
    const Member &m = Members[member - 1];
    zrv01::WorkFileReportSpec spec;
    spec.name = QString::fromLatin1(m.name);
    spec.title = QString::fromLatin1(m.title);
    spec.landscape = m.landscape;
    spec.pointSize = member == 10 ? 7 : 8;   // twelve columns on a portrait page
    // Captured by copy, since the line is made later, when the report is printed.
    spec.range = [from, to, start, end] {
        return zrv01::reportRangeLine(QStringLiteral("Agent"), QStringLiteral("Agent"), from, to, start, end);
    };
    spec.columns = codeColumns(member, m.level);
    // Counted before the amount columns are added, because the footer averages need to know how
    // many code columns stand to their left: 1 for member 4, 2 for member 6, 3 for members 8 and
    // 10.
    const int codes = int(spec.columns.size());
    if (m.financial)
        (void)addFinancialColumns(spec.columns, financialColumns(member), f);
    else
        addAnalysisColumns(spec.columns, member);

    // Footer labels: "Agent Totals .:" in the analysis members, "Agent .:" in the financial ones.
    auto label = [&m](const char *word) {
        return QString::fromLatin1(word) + (m.financial ? QStringLiteral(" .:") : QStringLiteral(" Totals .:"));
    };
    const rt::ReportFont heading{.pointSize = 10, .style = rt::fontstyle::Bold};
    // The group ends when the number changes, which relies on the view keeping an agent's rows
    // together. The heading text comes from the looked-up AGENT record.
    ReportGroup agent{.breakValue = [] { return W50().AgentNumber; },
                      .header = {{.value = [] { return code(AGENT().AgentCode); }, .picture = QStringLiteral("@s4"),
                                  .x = 0, .chars = 6, .font = heading},
                                 {.value = [] { return code(AGENT().Name); }, .picture = QStringLiteral("@s25"),
                                  .x = 500, .chars = 30, .font = heading}},
                      .headerLines = 1,
                      .footerLabel = label("Agent"),
                      .closingRule = true};
    spec.groups.push_back(agent);
    // At level 1 the crop is a column of its own, and at level 6 there is none, so neither gets a
    // crop group.
    if (m.level >= 2 && m.level <= 5) {
        // Member 7 underlines the crop heading, and 9 and 10 also make it bold. The remaining
        // members leave 0, which is passed on as -1.
        int style = 0;
        if (member == 7)
            style = rt::fontstyle::Underline;
        else if (member == 9 || member == 10)
            style = rt::fontstyle::Bold | rt::fontstyle::Underline;
        const rt::ReportFont font{.style = style == 0 ? -1 : style};
        ReportGroup crop{.breakValue = [] { return W50().CropNumber; },
                         .header = {{.value = [] { return code(CROP().CropCode); }, .picture = QStringLiteral("@s4"),
                                     .x = 0, .chars = 6, .font = font},
                                    {.value = [] { return code(CROP().Description); },
                                     .picture = QStringLiteral("@s25"), .x = 500, .chars = 30, .font = font}},
                         .footerLabel = label("Crop")};
        // Averages can't be had by adding up the rows' averages, so the financial footers take
        // them from the group sums kept in `f`.
        if (m.financial) {
            // Under the gross-per-unit, cost-per-unit and "Ave price" columns.
            crop.footer = financialAverages(codes, f, 2, member == 10 ? QStringLiteral("@n-9.2") : QStringLiteral("@n10.2"));
        }
        // Groups are added from the outside in: agent, crop, variety. The crop is copied here, so
        // its footer must already be set.
        spec.groups.push_back(crop);
    }
    // Members 9 and 10 only. The group sits inside the crop, so a variety's totals are printed
    // before those of its crop.
    if (m.level == 5) {
        const rt::ReportFont font{.style = rt::fontstyle::Underline};
        ReportGroup variety{.breakValue = [] { return W50().VarietyNumber; },
                            .header = {{.value = [] { return code(CROPV().VarietyCode); },
                                        .picture = QStringLiteral("@s4"), .x = 0, .chars = 6, .font = font},
                                       {.value = [] { return code(CROPV().Description); },
                                        .picture = QStringLiteral("@s25"), .x = 500, .chars = 30, .font = font}},
                            .footerLabel = label("Variety")};
        if (m.financial)
            variety.footer = financialAverages(codes, f, 3, QStringLiteral("@n-10.2"));
        spec.groups.push_back(variety);
    }
    spec.totalsLabel = label("Report");
    return zrv01::buildWorkFileReport(spec);
}

} // namespace

QString agentReportName(int member)
{
    return QString::fromLatin1(Members[member - 1].name);
}

// Gives the layout alone. Its FinancialRow is new and never computed here, so the financial
// columns have no row figures behind them; printing goes through printAgentReport.
zrv01::WorkFileLayout agentReportLayout(int member, const QString &from, const QString &to, qint32 start, qint32 end)
{
    return layoutWith(member, from, to, start, end, std::make_shared<FinancialRow>(agentGroups()));
}

void printAgentReport(int member, const QString &from, const QString &to, qint32 start, qint32 end)
{
    const Member &m = Members[member - 1];
    // One object serves both the layout and the computation below. With two, the columns would
    // read figures that nobody had computed.
    auto f = std::make_shared<FinancialRow>(agentGroups());
    const zrv01::WorkFileLayout layout = layoutWith(member, from, to, start, end, f);
    // The rows in agent order, then by the level's fields (every other number field is 0).
    zrv01::ListView view(ACCESS_MrW50(), W50_FULLCODEKEY);
    view.addLookup(ACCESS_MrAgent(), AGENT_AGENTNUMBERKEY, [] { AGENT().AgentNumber = W50().AgentNumber; });
    // The look-ups have to match the codes the layout prints. Each level adds its own: level 3,
    // for instance, reads crop, grade and pack besides the agent.
    if (m.level <= 5)
        view.addLookup(ACCESS_MrCrop(), CROP_CROPNUMBERKEY, [] { CROP().CropNumber = W50().CropNumber; });
    if (m.level >= 2 && m.level <= 5)
        view.addLookup(ACCESS_MrGrade(), GRADE_GRADENUMBERKEY, [] { GRADE().GradeNumber = W50().GradeNumber; });
    if (m.level >= 3 && m.level <= 5)
        view.addLookup(ACCESS_MrPack(), PACK_PACKNUMBERKEY, [] { PACK().PackNumber = W50().PackNumber; });
    // CountNumber is here the number of a count record; the crate listing uses the same work field
    // for a quantity.
    if (m.level == 4 || m.level == 5)
        view.addLookup(ACCESS_MrCount(), CNT_KEYCOUNTNUMBER, [] { CNT().CountNumber = W50().CountNumber; });
    // Needed for the variety heading, which no other level has.
    if (m.level == 5)
        view.addLookup(ACCESS_MrCropV(), CROPV_VARIETYNUMBERKEY, [] { CROPV().VarietyNumber = W50().VarietyNumber; });
    // Land rows skip all the look-ups above except the agent's.
    if (m.level == 6)
        view.addLookup(ACCESS_MrLand(), LAND_LANDNUMBERKEY, [] { LAND().LandNumber = W50().LandNumber; });
    // Stays empty for the analysis members, whose columns read the work row directly.
    std::function<void()> beforeDetail;
    // The figures depend on the current row, so they must be computed after it is loaded and
    // before its columns are read. Capturing `f` by value keeps the object alive for the whole
    // run.
    if (m.financial)
        beforeDetail = [f, member] { f->compute(member == 8); };   // member 8 holds the nett income to cents
    // The key given here is the one the view was opened with, and the progress follows the agent
    // number, the first thing that order sorts by.
    zrv01::runWorkFileReport(QStringLiteral("zrv03"), GlobalErrors(), layout, view, W50_FULLCODEKEY,
                             [] { return double(W50().AgentNumber); }, beforeDetail);
}

} // namespace zrv03

// Makes one global procedure per report, each with the same four arguments and a fixed member
// number.
#define ORVA_AGENT_REPORT(NAME, MEMBER)                                                                     \
    void NAME(const QString &from, const QString &to, qint32 start, qint32 end)                          \
    {                                                                                                    \
        zrv03::printAgentReport(MEMBER, from, to, start, end);                                           \
    }
// The numbers must agree with the order of Members: 1 reads entry 0, "PrintAgentCropAnalysis". A
// wrong number would still compile and print another report under this name.
ORVA_AGENT_REPORT(PRINTAGENTCROPANALYSIS, 1)
ORVA_AGENT_REPORT(PRINTAGENTCROPFINANCIAL, 2)
ORVA_AGENT_REPORT(PRINTAGENTCROPGRADEANALYSIS, 3)
ORVA_AGENT_REPORT(PRINTAGENTCROPGRADEFINANCIAL, 4)
ORVA_AGENT_REPORT(PRINTAGENTCROPGRADEPACKANALYSIS, 5)
ORVA_AGENT_REPORT(PRINTAGENTCROPGRADEPACKFINANCIAL, 6)
ORVA_AGENT_REPORT(PRINTAGENTCROPGRADEPACKCOUNTANALYSIS, 7)
ORVA_AGENT_REPORT(PRINTAGENTCROPGRADEPACKCOUNTFINANCIAL, 8)
ORVA_AGENT_REPORT(PRINTAGENTCROPVARGRADEPACKCOUNTANALYSIS, 9)
ORVA_AGENT_REPORT(PRINTAGENTCROPVARGRADEPACKCOUNTFINANCIAL, 10)
ORVA_AGENT_REPORT(PRINTAGENTLANDANALYSIS, 11)
ORVA_AGENT_REPORT(PRINTAGENTLANDFINANCIAL, 12)
#undef ORVA_AGENT_REPORT
