// The crop analysis reports; see cropreports.h.
#include "analysis/cropreports.h"

#include <memory>

#include "analysis/analysisreportparts.h"
#include "analysis/zrv03library.h"
#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/workfile.h"
#include "base/services/listview.h"
#include "runtime/core/decimal.h"
#include "runtime/records/filemanager.h"

namespace zrv03 {

namespace {

using zrv01::ReportColumn;
using zrv01::ReportGroup;
using zrv01::ReportGroupField;

// Builds and prints an analysis and a financial report for each crop level from the work-file
// rows. printCropReport makes the running sums, has layoutWith describe columns, groups and
// footers that read them, and adds the lookups that fill the master buffers the columns and
// headers print from. A step run before each row feeds the sums, so the layout and that step must
// hold the same objects. Footers pick their sums by group number, so the breaks in groupBreaks and
// the groups in layoutWith must agree in number and order. The functions at the end each fix one
// level and one kind of report.
struct Member
{
    const char *analysisName;
    const char *analysisTitle;
    const char *financialName;
    const char *financialTitle;
};

// By level, 1 to 8.
const Member Members[8] = {
    {"PrintCropGradeAnalysis", "Crop Grade Analysis Report", "PrintCropGradeFinancial", "Crop Grade Financial Analysis"},
    {"PrintCropLandAnalysis", "Crop Land Analysis Report", "PrintCropLandFinancial", "Crop Land Financial Analysis"},
    {"PrintCropAgentAnalysis", "Crop Agent Analysis Report", "PrintCropAgentFinancial", "Crop Agent Financial Analysis"},
    {"PrintCropMarketAnalysis", "Crop Market Analysis Report", "PrintCropMarketFinancial",
     "Crop Market Financial Analysis"},
    {"PrintCropVarietyAnalysis", "Crop Variety Analysis Report", "PrintCropVarietyFinancial",
     "Crop Variety Financial Analysis"},
    {"PrintCropPackagingAnalysis", "Crop Packaging Analysis Report", "PrintCropPackagingFinancial",
     "Crop Packaging Financial Analysis"},
    {"PrintCropPackCountAnalysis", "Crop Pack / Count Analysis Report", "PrintCropPackCountFinancial",
     "Crop Pack / Count Financial Analysis"},
    {"PrintCropPackCountVarAnalysis", "Crop / Pack / Variety / Count Analysis Report", "PrintCropPackCountVarFinancial",
     "Crop / Pack / Variety / Count Financial Analysis"},
};

const Member &memberOf(CropLevel level)
{
    // Levels start at 1 and the table at 0, so VarietyCount (8) reads entry 7. A value outside 1
    // to 8 takes the nearest entry instead of reading past the table.
    return Members[qBound(1, int(level), 8) - 1];
}

bool byVariety(CropLevel level)
{
    // Names the same two levels as the test in CropAnalysis::areaRatios. If they differed, the
    // footers would divide by another kind of area than the rows do.
    return level == CropLevel::Variety || level == CropLevel::VarietyCount;
}

bool gradeGroups(CropLevel level)
{
    // Decides both the second break of the sums and the second printed group, which keeps the two
    // in step.
    return level == CropLevel::Agent || level == CropLevel::Market;
}

double area(const unsigned char (&units)[5])
{
    // The parameter type accepts only a five-byte field, so the length given here cannot be wrong
    // for the caller's field. Three decimals: the digits 12500 give 12.5.
    return rt::Decimal::fromPackedBcd(units, 5, 3).toDouble();
}

// The groups inside the report: crop, then grade or variety where the level has them.
std::vector<std::function<qint64()>> groupBreaks(CropLevel level)
{
    // The crop break is level 1 of the sums and the one added below is level 2; level 0 is the
    // whole report. The crop must come first: when it changes, the inner group starts again too,
    // even if the next crop opens with the same grade number.
    std::vector<std::function<qint64()>> breaks{[] { return qint64(W50().CropNumber); }};
    if (gradeGroups(level))
        breaks.push_back([] { return qint64(W50().GradeNumber); });
    else if (level == CropLevel::VarietyCount)
        breaks.push_back([] { return qint64(W50().VarietyNumber); });
    return breaks;
}

std::vector<ReportColumn> codeColumns(CropLevel level)
{
    // The callbacks read the master buffers when a cell is printed, not when the column is made,
    // so they show the record looked up for the current row.
    auto pack = [] { return code(PACK().PackCode); };
    switch (level) {
    case CropLevel::Grade: return {codeColumn("Grade", [] { return code(GRADE().GradeCode); })};
    case CropLevel::Land: return {codeColumn("Land", [] { return code(LAND().LandCode); })};
    case CropLevel::Agent: return {codeColumn("Agent", [] { return code(AGENT().AgentCode); })};
    case CropLevel::Market: return {codeColumn("Market", [] { return code(MARK().MarketCode); })};
    case CropLevel::Variety: return {codeColumn("Variety", [] { return code(CROPV().VarietyCode); })};
    case CropLevel::Pack: return {codeColumn("Pack", pack)};
    case CropLevel::Count:
    // The variety gets no column at VarietyCount because it heads a group of its own.
    case CropLevel::VarietyCount: return {codeColumn("Pack", pack), codeColumn("Count", [] { return code(CNT().CountCode); })};
    }
    // Reached only with a value that is not one of the enumerators; the report then has no code
    // column.
    return {};
}

// The yield sums of each group, and the picture of the yield.
struct Yields
{
    // Uses the same breaks as the printed groups, so sums.level(1) belongs to the crop footer and
    // sums.level(2) to the inner one.
    explicit Yields(CropLevel level) : sums(groupBreaks(level)) {}
    GroupSums sums;
};

QString yieldCellPicture(CropLevel level, bool mass)
{
    if (mass)
        return QStringLiteral("@n-11");
    switch (level) {
    case CropLevel::Grade: return QStringLiteral("@n13.3b");
    case CropLevel::Land: return QStringLiteral("@n12.2b");
    case CropLevel::Agent:
    case CropLevel::Market: return QStringLiteral("@n12.3b");
    default: return QStringLiteral("@n11.3b");
    }
}

// Adds the analysis columns; returns the number of the "Ave Yield" column.
int addAnalysisColumns(std::vector<ReportColumn> &c, CropLevel level, bool mass)
{
    // Taken before anything is appended, so it is the index of the Loaded column: 1 after a single
    // code column, 2 after Pack and Count.
    const int loaded = int(c.size());
    addQuantityColumns(c);
    if (level == CropLevel::Agent || level == CropLevel::Grade)
        c[size_t(loaded)].totalFraction = 13;
    c.push_back(amountColumn(QStringLiteral("Income"), [] { return W50().SalesIncome; }, QStringLiteral("@n13.2b"), true));
    c.push_back(amountColumn(QStringLiteral("Costs"), [] { return W50().CostAmount; }, QStringLiteral("@n13.2b"), true));
    // The grade report's totals leave the costs out.
    c.back().reportTotal = level != CropLevel::Grade;
    // This column and the two after it hold ratios, which cannot be added up, so their totals are
    // off. The yield gets its group figure from the sums instead.
    c.push_back(amountColumn(QStringLiteral("Ave price"), [] { return W50().AveIncome; }, QStringLiteral("@n11.2b"),
                             false));
    // With one code column this is 8: the code, four quantities, Income, Costs and Ave price come
    // before it. With two code columns it is 9.
    const int yield = int(c.size());
    c.push_back(amountColumn(QStringLiteral("Ave Yield"), [] { return W50().AveYield; }, yieldCellPicture(level, mass),
                             false));
    c.push_back(amountColumn(QStringLiteral("Inc/Unit"), [] { return W50().AveMassUnit; },
                             level == CropLevel::Grade ? QStringLiteral("@n10.3b") : QStringLiteral("@n11.3b"), false));
    return yield;
}

FinancialColumns financialColumns(CropLevel level)
{
    // Only the two pictures that vary by level are set. The heads and the other pictures keep
    // their defaults, and massValue stays empty, so the last column shows the income per mass
    // unit.
    FinancialColumns h;
    h.avePicture = level == CropLevel::Agent ? QStringLiteral("@n9.2b") : QStringLiteral("@n11.2b");
    h.massPicture = level == CropLevel::Agent || level == CropLevel::Grade ? QStringLiteral("@n10.3b")
                                                                           : QStringLiteral("@n11.3b");
    return h;
}

zrv01::WorkFileLayout layoutWith(CropLevel level, bool financial, const QString &from, const QString &to, qint32 start,
                                 qint32 end, bool mass, const std::shared_ptr<FinancialRow> &f,
                                 const std::shared_ptr<Yields> &y)
{
    // Only f is used by the financial report and only y by the analysis. The callbacks keep shared
    // copies of the pointer they need, so the sums live as long as the layout, even when the
    // caller passes temporaries.
    const Member &m = memberOf(level);
    zrv01::WorkFileReportSpec spec;
    spec.name = QString::fromLatin1(financial ? m.financialName : m.analysisName);
    spec.title = QString::fromLatin1(financial ? m.financialTitle : m.analysisTitle);
    // Everything is captured by value, because the line is composed when the callback runs, which
    // may be after the arguments are gone.
    spec.range = [level, from, to, start, end, mass] { return cropRangeLine(level, from, to, start, end, mass); };
    spec.columns = codeColumns(level);
    // The number of code columns is also the index of the first column appended after them,
    // Loaded. At Count it is 2, so Loaded is column 2 and Sold column 3.
    const int codes = int(spec.columns.size());

    // Per-group figures under their columns: the financial averages, or the yield.
    std::function<std::vector<ReportGroupField>(int groupLevel)> groupFigures;
    if (financial) {
        (void)addFinancialColumns(spec.columns, financialColumns(level), f);
        // Loaded and Sold are the columns at codes and codes + 1; the next test changes Loaded
        // alone.
        if (level == CropLevel::Agent) {
            spec.columns[size_t(codes)].fraction = 12;
            spec.columns[size_t(codes) + 1].fraction = 12;
        }
        if (level == CropLevel::Agent || level == CropLevel::Grade)
            spec.columns[size_t(codes)].totalFraction = 13;
        const QString nett = level == CropLevel::Agent || level == CropLevel::Grade ? QStringLiteral("@n9.2")
                                                                                  : QStringLiteral("@n10.2");
        // Each call ties a set of footer fields to one level of the sums: 0 for the report, 1 for
        // the crop, 2 for the inner group. The values are read when the footer prints, after the
        // group's rows have been added.
        groupFigures = [codes, f, nett](int groupLevel) { return financialAverages(codes, f, groupLevel, nett); };
        spec.totals = groupFigures(0);
    } else {
        const int yieldColumn = addAnalysisColumns(spec.columns, level, mass);
        // The yield is worked out from the sums at printing time. Two crops with 100 units over
        // area 4 and 50 over area 6 give a report yield of 150 / 10 = 15, not the mean of 25 and
        // 8.33.
        groupFigures = [y, yieldColumn, mass, level](int groupLevel) {
            QString picture = QStringLiteral("@n13.3b");
            // Mass comes first and overrides the level's picture; the narrower one is for the
            // variety footer inside a crop.
            if (mass)
                picture = QStringLiteral("@n-11");
            else if (level == CropLevel::VarietyCount && groupLevel == 2)
                picture = QStringLiteral("@n12.3b");
            return std::vector<ReportGroupField>{
                underColumn(yieldColumn, [y, groupLevel] { return y->sums.level(groupLevel).yield(); }, picture)};
        };
        // Only the agent, land and market reports total the yield of the whole report.
        if (level == CropLevel::Agent || level == CropLevel::Land || level == CropLevel::Market)
            spec.totals = groupFigures(0);
    }

    const rt::ReportFont heading{.pointSize = 10, .style = rt::fontstyle::Bold};
    // The break value must be the same field as the first break in groupBreaks, or the footer
    // would print sums that started at another row.
    ReportGroup crop{.breakValue = [] { return W50().CropNumber; },
                     .header = {{.value = [] { return code(CROP().CropCode); }, .picture = QStringLiteral("@s4"), .x = 0,
                                 .chars = 6, .font = heading},
                                {.value = [] { return code(CROP().Description); }, .picture = QStringLiteral("@s25"),
                                 .x = 500, .chars = 30, .font = heading},
                                {.value = [] { return QVariant::fromValue(rt::Decimal::fromPackedBcd(CROP().Units, 5, 3)); },
                                 .picture = QStringLiteral("@n-12.3"), .x = 2900, .chars = 14, .font = heading},
                                {.value = [] { return code(CROP().UnitDescription); }, .picture = QStringLiteral("@s25"),
                                 .x = 4100, .chars = 30, .font = heading}},
                     .footerLabel = level == CropLevel::Land ? QStringLiteral("Crop") : QString(),
                     .footer = groupFigures(1),
                     .closingRule = true};
    spec.groups.push_back(crop);
    // These conditions mirror groupBreaks. The footers ask for level 2, which the sums hold only
    // when a second break was given, and GroupSums::level does not check its index.
    if (gradeGroups(level)) {
        spec.groups.push_back({.breakValue = [] { return W50().GradeNumber; },
                               .header = {{.value = [] { return code(GRADE().GradeCode); },
                                           .picture = QStringLiteral("@s4"), .x = 0, .chars = 6},
                                          {.value = [] { return code(GRADE().Description); },
                                           .picture = QStringLiteral("@s25"), .x = 500, .chars = 30}},
                               .footer = groupFigures(2)});
    } else if (level == CropLevel::VarietyCount) {
        spec.groups.push_back({.breakValue = [] { return W50().VarietyNumber; },
                               .header = {{.value = [] { return code(CROPV().VarietyCode); },
                                           .picture = QStringLiteral("@s4"), .x = 0, .chars = 6},
                                          {.value = [] { return code(CROPV().Description); },
                                           .picture = QStringLiteral("@s25"), .x = 500, .chars = 30}},
                               .footer = groupFigures(2)});
    }
    return zrv01::buildWorkFileReport(spec);
}

// The position of the row's sort code, for the progress: its first characters as a number.
double sortCodePosition()
{
    // Reads four characters as digits in base 256. "AB12" goes 65, 16706, 4276785, 1094857010; the
    // largest result is below 2^32, which a double holds exactly. Upper-casing makes "ab12" equal
    // to it, and quint8 keeps characters above 127 from counting as negative. These characters are
    // the crop's code, so the rows of one crop share a position.
    double position = 0;
    for (int i = 0; i < 4; ++i)
        position = position * 256 + double(quint8(QChar::fromLatin1(W50().SortCodes[i]).toUpper().toLatin1()));
    return position;
}

} // namespace

QString cropReportName(CropLevel level, bool financial)
{
    // Reads the same table entry as the layout's name, so the two cannot drift apart.
    const Member &m = memberOf(level);
    return QString::fromLatin1(financial ? m.financialName : m.analysisName);
}

QString cropRangeLine(CropLevel level, const QString &from, const QString &to, qint32 start, qint32 end, bool mass)
{
    const bool af = zrv01::inAfrikaans();
    QString ending;
    // This test must stay ahead of the next one, which would also catch the agent level: its
    // Afrikaans units ending has its own spacing. Agent and grade put two spaces after the dash,
    // the other levels one.
    if (level == CropLevel::Agent && !mass)
        ending = af ? QStringLiteral(" -  Eenhede") : QStringLiteral("  -  Units");
    else if (level == CropLevel::Agent || level == CropLevel::Grade)
        ending = mass ? (af ? QStringLiteral("  -  Massa") : QStringLiteral("  -  Masses"))
                      : (af ? QStringLiteral("  -  Eenhede") : QStringLiteral("  -  Units"));
    else
        ending = mass ? (af ? QStringLiteral("  - Massa") : QStringLiteral("  - Masses"))
                      : (af ? QStringLiteral("  - Eenhede") : QStringLiteral("  - Units"));
    return zrv01::reportRangeLine(QStringLiteral("Crop"), QStringLiteral("Gewas"), from, to, start, end) + ending;
}

zrv01::WorkFileLayout cropReportLayout(CropLevel level, bool financial, const QString &from, const QString &to,
                                       qint32 start, qint32 end, bool mass)
{
    // Nothing here feeds the new sums, so this gives the layout only; printCropReport makes its
    // own pair and fills it row by row.
    return layoutWith(level, financial, from, to, start, end, mass,
                      std::make_shared<FinancialRow>(GroupSums(groupBreaks(level))), std::make_shared<Yields>(level));
}

void printCropReport(CropLevel level, bool financial, const QString &from, const QString &to, qint32 start, qint32 end,
                     bool mass)
{
    // Kept in variables because the layout reads these objects and beforeDetail below fills them.
    // Separate objects would leave the footers at their starting zeros.
    auto f = std::make_shared<FinancialRow>(GroupSums(groupBreaks(level)));
    auto y = std::make_shared<Yields>(level);
    const zrv01::WorkFileLayout layout = layoutWith(level, financial, from, to, start, end, mass, f, y);
    // Reading by sort code keeps the rows of a crop, and of a grade or variety within it,
    // together. The sums need that, since they start again at every change of a break value.
    zrv01::ListView view(ACCESS_MrW50(), W50_KEYSORTCODES);
    // Needed at every level: the crop header prints from this buffer, and most analysis levels
    // take their area from it.
    view.addLookup(ACCESS_MrCrop(), CROP_CROPNUMBERKEY, [] { CROP().CropNumber = W50().CropNumber; });
    // At Grade this fills the code column; at Agent and Market it fills the header of the inner
    // group.
    if (gradeGroups(level) || level == CropLevel::Grade)
        view.addLookup(ACCESS_MrGrade(), GRADE_GRADENUMBERKEY, [] { GRADE().GradeNumber = W50().GradeNumber; });
    if (level == CropLevel::Agent)
        view.addLookup(ACCESS_MrAgent(), AGENT_AGENTNUMBERKEY, [] { AGENT().AgentNumber = W50().AgentNumber; });
    if (level == CropLevel::Market)
        view.addLookup(ACCESS_MrMark(), MARK_MARKETNUMBERKEY, [] { MARK().MarketNumber = W50().MarketNumber; });
    if (level == CropLevel::Land)
        view.addLookup(ACCESS_MrLand(), LAND_LANDNUMBERKEY, [] { LAND().LandNumber = W50().LandNumber; });
    if (level == CropLevel::Pack || level == CropLevel::Count || level == CropLevel::VarietyCount)
        view.addLookup(ACCESS_MrPack(), PACK_PACKNUMBERKEY, [] { PACK().PackNumber = W50().PackNumber; });
    if (level == CropLevel::Count || level == CropLevel::VarietyCount)
        view.addLookup(ACCESS_MrCount(), CNT_KEYCOUNTNUMBER, [] { CNT().CountNumber = W50().CountNumber; });
    // Besides the code and the group header, this supplies the area that the yield sums use below.
    if (byVariety(level))
        view.addLookup(ACCESS_MrCropV(), CROPV_VARIETYNUMBERKEY, [] { CROPV().VarietyNumber = W50().VarietyNumber; });
    // Only the object the chosen report reads is fed; the other stays unused.
    std::function<void()> beforeDetail;
    if (financial)
        beforeDetail = [f] { f->compute(); };
    else if (byVariety(level))
        beforeDetail = [y] { y->sums.addRow(W50().VarietyNumber, area(CROPV().Units)); };
    else
        beforeDetail = [y] { y->sums.addRow(W50().CropNumber, area(CROP().Units)); };
    zrv01::runWorkFileReport(QStringLiteral("zrv03"), GlobalErrors(), layout, view, W50_KEYSORTCODES, sortCodePosition,
                             beforeDetail);
}

} // namespace zrv03

// The generated functions lie outside the namespace, hence the qualified names in the body. Any
// non-zero printMass means masses.
#define ORVA_CROP_REPORT(NAME, LEVEL, FINANCIAL)                                                            \
    void NAME(const QString &from, const QString &to, qint32 start, qint32 end, quint8 printMass)         \
    {                                                                                                     \
        zrv03::printCropReport(zrv03::CropLevel::LEVEL, FINANCIAL, from, to, start, end, printMass != 0); \
    }
// Eight levels in two kinds make sixteen functions. A new level needs two lines here, an entry in
// Members at its number, a higher upper bound in memberOf, and its cases in the switches above.
ORVA_CROP_REPORT(PRINTCROPGRADEANALYSIS, Grade, false)
ORVA_CROP_REPORT(PRINTCROPLANDANALYSIS, Land, false)
ORVA_CROP_REPORT(PRINTCROPAGENTANALYSIS, Agent, false)
ORVA_CROP_REPORT(PRINTCROPMARKETANALYSIS, Market, false)
ORVA_CROP_REPORT(PRINTCROPVARIETYANALYSIS, Variety, false)
ORVA_CROP_REPORT(PRINTCROPPACKAGINGANALYSIS, Pack, false)
ORVA_CROP_REPORT(PRINTCROPPACKCOUNTANALYSIS, Count, false)
ORVA_CROP_REPORT(PRINTCROPPACKCOUNTVARANALYSIS, VarietyCount, false)
ORVA_CROP_REPORT(PRINTCROPGRADEFINANCIAL, Grade, true)
ORVA_CROP_REPORT(PRINTCROPLANDFINANCIAL, Land, true)
ORVA_CROP_REPORT(PRINTCROPAGENTFINANCIAL, Agent, true)
ORVA_CROP_REPORT(PRINTCROPMARKETFINANCIAL, Market, true)
ORVA_CROP_REPORT(PRINTCROPVARIETYFINANCIAL, Variety, true)
ORVA_CROP_REPORT(PRINTCROPPACKAGINGFINANCIAL, Pack, true)
ORVA_CROP_REPORT(PRINTCROPPACKCOUNTFINANCIAL, Count, true)
ORVA_CROP_REPORT(PRINTCROPPACKCOUNTVARFINANCIAL, VarietyCount, true)
#undef ORVA_CROP_REPORT
