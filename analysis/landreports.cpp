// The land analysis reports; see landreports.h.
#include "analysis/landreports.h"

#include <map>
#include <memory>

#include "analysis/analysisreportparts.h"
#include "analysis/zrv03library.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/workfile.h"
#include "base/services/listview.h"
#include "base/trade/pricingrules.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"

namespace zrv03 {

namespace {

using zrv01::ReportColumn;
using zrv01::ReportGroup;
using zrv01::ReportGroupField;

// Lays out and prints the land reports from the rows waiting in the work file. Printing first sums
// the income of each land, because a land's header shows it before its rows have been read. It
// then builds the columns and groups for the level, ties the master records to the rows through a
// list view, and runs the report with a hook that updates the group sums before a row is printed.
// One LandState is shared by the layout's callbacks and that hook, so both must be given the same
// object. The exported functions at the end just fix the level and the kind of report.
struct Member
{
    const char *analysisName;
    const char *analysisTitle;
    const char *financialName;
    const char *financialTitle;
};

// By level, 1 to 6.
const Member Members[6] = {
    {"PrintLandCropAnalysis", "Land Crop Analysis Report", "PrintLandCropFinancial", "Land Crop Financial Analysis"},
    {"PrintLandCropGradeAnalysis", "Land Crop / Grade Analysis Report", "PrintLandCropGradeFinancial",
     "Land Crop / Grade Financial Analysis"},
    {"PrintLandCropGradePackAnalysis", "Land Crop / Grade / Pack Analysis Report", "PrintLandCropGradePackFinancial",
     "Land Crop / Grade / Pack Financial Analysis"},
    {"PrintLandCropGradePackCountAnalysis", "Land Crop / Grade / Pack / Count Analysis Report",
     "PrintLandCropGradePackCountFinancial", "Land Crop / Grade / Pack / Count Financial Analysis"},
    {"PrintLandCropGradePackCountVarAnalysis", "Land Crop / Grade / Pack / Variety / Count  Analysis Report",
     "PrintLandCropGradePackCountVarFinancial", "Land Crop / Grade / Pack / Variety / Count Financial Analysis"},
    {"PrintLandCropPackAnalysis", "Land Crop /Pack Analysis Report", "PrintLandCropPackFinancial",
     "Land Crop / Pack Financial Analysis"},
};

// Treats levels as the LandAnalysis constructor does, and keeps Members[level - 1] inside the
// table: 0 or 9 becomes 6, which is entry 5.
int levelOf(int level)
{
    return level >= 1 && level <= 5 ? level : 6;
}

// What the report shares with its groups while it runs: each land's income (summed before the
// report starts, for the land's header), the rows' financial figures and the groups' sums.
struct LandState
{
    // Filled by printLandReport before the report runs; in a layout made by landReportLayout it
    // stays empty and the header's income counts as 0.
    std::map<quint32, double> landIncome;
    // The breaks stand in the order of the report's groups, land then crop. The footers ask for
    // sums by that position: 1 for the land, 2 for the crop, and 0 for the whole report.
    std::shared_ptr<FinancialRow> financial =
        std::make_shared<FinancialRow>(GroupSums({[] { return qint64(W50().LandNumber); },
                                                  [] { return qint64(W50().CropNumber); }}));
    GroupSums yields{{[] { return qint64(W50().LandNumber); }, [] { return qint64(W50().CropNumber); }}};
};

// The callbacks read the global record buffers when they run, not while the layout is built, so no
// record need be loaded here. They hold the state through copies of the shared pointer, which
// keeps it alive as long as the layout.
zrv01::WorkFileLayout layoutWith(int level, bool financial, const QString &from, const QString &to, qint32 start,
                                 qint32 end, bool mass, const std::shared_ptr<LandState> &state)
{
    // Repeated here because landReportLayout passes its level on unchecked.
    level = levelOf(level);
    const Member &m = Members[level - 1];
    zrv01::WorkFileReportSpec spec;
    spec.name = QString::fromLatin1(financial ? m.financialName : m.analysisName);
    spec.title = QString::fromLatin1(financial ? m.financialTitle : m.analysisTitle);
    spec.range = [from, to, start, end, mass] { return landRangeLine(from, to, start, end, mass); };
    // The row's own code: the pack, or the count below its pack; none at the first two levels.
    if (level == 3 || level == 6)
        spec.columns.push_back(codeColumn("", [] { return code(PACK().PackCode); }));
    else if (level == 4 || level == 5)
        spec.columns.push_back(codeColumn("", [] { return code(CNT().CountCode); }));
    // 1 at levels 3 to 6 and 0 at levels 1 and 2; it shifts the column numbers used below.
    const int codes = int(spec.columns.size());
    // Each row's income per area stands under "G-Inc/Ha".
    const rt::ValueCallback incomePerArea = [] { return W50().IncomePerHA; };
    // Gives the footer fields for a group level, 0 being the report, 1 the land and 2 the crop. It
    // is called while the layout is built; the fields it returns fetch their values later.
    std::function<std::vector<ReportGroupField>(int)> figures;
    // Number of the column under which the land's header puts its income per area; both branches
    // must set it.
    int perAreaColumn = 0;
    if (financial) {
        FinancialColumns heads;
        heads.avePicture = QStringLiteral("@n11.2b");
        // The mass column of the financial set carries income per area here, so in this kind of
        // report the mass flag changes nothing but the range line.
        heads.mass = "G-Inc/Ha";
        heads.massPicture = QStringLiteral("@n11.3b");
        heads.massValue = incomePerArea;
        (void)addFinancialColumns(spec.columns, heads, state->financial);
        // 8 without a code column, 9 with one. The 8 depends on the column order inside
        // addFinancialColumns and has to change with it.
        perAreaColumn = codes + 8;
        auto f = state->financial;
        // Only the crop footer shows averages.
        figures = [codes, f](int groupLevel) {
            return groupLevel == 2 ? financialAverages(codes, f, 2, QStringLiteral("@n10.2"))
                                   : std::vector<ReportGroupField>{};
        };
    } else {
        addQuantityColumns(spec.columns);
        spec.columns.push_back(amountColumn(QStringLiteral("Income"), [] { return W50().SalesIncome; },
                                            QStringLiteral("@n13.2b"), true));
        spec.columns.push_back(amountColumn(QStringLiteral("Costs"), [] { return W50().CostAmount; },
                                            QStringLiteral("@n13.2b"), true));
        spec.columns.push_back(amountColumn(QStringLiteral("Ave price"), [] { return W50().AveIncome; },
                                            QStringLiteral("@n11.2b"), false));
        // Taken before the push, so it is the yield column's own number.
        const int yield = int(spec.columns.size());
        spec.columns.push_back(amountColumn(level == 1 ? QStringLiteral("Ave Yield") : QStringLiteral("Yield"),
                                            [] { return W50().AveYield; },
                                            mass ? QStringLiteral("@n-11") : QStringLiteral("@n12.3b"), false));
        perAreaColumn = int(spec.columns.size());
        spec.columns.push_back(amountColumn(QStringLiteral("G-Inc/Ha"), incomePerArea, QStringLiteral("@n11.3b"), false));
        const QString yieldTotal = mass ? QStringLiteral("@n-11")
                                        : level <= 2 ? QStringLiteral("@n13.3b") : QStringLiteral("@n12.3b");
        // A group's yield comes from its sums, as row yields cannot be added across lands: 100
        // from an area of 10 and 100 from an area of 40 are 10 and 2.5 by themselves, but 200 over
        // 50, or 4, together.
        figures = [state, yield, yieldTotal](int groupLevel) {
            return std::vector<ReportGroupField>{underColumn(
                yield, [state, groupLevel] { return state->yields.level(groupLevel).yield(); }, yieldTotal)};
        };
        spec.totals = figures(0);
    }

    // The land's header: its code, description and area, and its whole income over its area.
    std::vector<ReportGroupField> landHeader = codeAndDescription([] { return code(LAND().LandCode); },
                                                                  [] { return code(LAND().Description); });
    landHeader.push_back({.value = [] { return LAND().Units; }, .picture = QStringLiteral("@n13.3b"), .x = 2400,
                          .chars = 14});
    landHeader.push_back({.value = [] { return code(LAND().UnitDescription); }, .picture = QStringLiteral("@s25"),
                          .x = 3500, .chars = 26});
    // The income comes from the pass made before printing, since the rows of this land are still
    // to be read when its header is printed. A land without an entry counts as 0.
    landHeader.push_back({.value = [state] {
                              const auto found = state->landIncome.find(quint32(W50().LandNumber));
                              return ratio(found == state->landIncome.end() ? 0 : found->second, LAND().Units);
                          },
                          .picture = QStringLiteral("@n13.3b"), .column = perAreaColumn});
    // Groups go from outer to inner in the order of the sort code, so that the rows of a group
    // stand together. The farm leads the sort code but has no group of its own.
    spec.groups.push_back({.breakValue = [] { return W50().LandNumber; },
                           .header = landHeader,
                           .footerLabel = QStringLiteral("Land"),
                           .footer = figures(1)});
    // Must stay second, to match figures(2) and the second break in LandState. At level 1 a crop
    // of a land is a single row, and its footer gets no label.
    spec.groups.push_back({.breakValue = [] { return W50().CropNumber; },
                           .header = codeAndDescription([] { return code(CROP().CropCode); },
                                                        [] { return code(CROP().Description); }),
                           .footerLabel = level == 1 ? QString() : QStringLiteral("Crop"),
                           .footer = figures(2)});
    // Deeper levels: a header and no footer.
    auto headerOnly = [&spec](rt::ValueCallback breakValue, std::vector<ReportGroupField> header) {
        ReportGroup g{.breakValue = std::move(breakValue), .header = std::move(header)};
        g.footerless = true;
        spec.groups.push_back(std::move(g));
    };
    if (level >= 2 && level <= 5)
        headerOnly([] { return W50().GradeNumber; }, codeAndDescription([] { return code(GRADE().GradeCode); },
                                                                        [] { return code(GRADE().Description); }));
    // Levels 3 and 6 show the pack as the row's own code, so they get no pack header.
    if (level == 4 || level == 5)
        headerOnly([] { return W50().PackNumber; }, codeAndDescription([] { return code(PACK().PackCode); },
                                                                       [] { return code(PACK().Description); }));
    // Variety comes after pack and before count in the sort code, so its group is added last and
    // the counts are listed under it.
    if (level == 5)
        headerOnly([] { return W50().VarietyNumber; },
                   codeAndDescription([] { return code(CROPV().VarietyCode); }, [] { return code(CROPV().Description); }));
    return zrv01::buildWorkFileReport(spec);
}

} // namespace

QString landReportName(int level, bool financial)
{
    const Member &m = Members[levelOf(level) - 1];
    return QString::fromLatin1(financial ? m.financialName : m.analysisName);
}

QString landRangeLine(const QString &from, const QString &to, qint32 start, qint32 end, bool mass)
{
    const bool af = zrv01::inAfrikaans();
    const QString ending = mass ? (af ? QStringLiteral("  - Massa") : QStringLiteral("  - Mass"))
                                : (af ? QStringLiteral("  - Eenhede") : QStringLiteral("  - Units"));
    return zrv01::reportRangeLine(QStringLiteral("Land"), QStringLiteral("Land"), from, to, start, end) + ending;
}

// Builds the layout around a fresh state, with no income pass and no hook to feed the sums.
// Printing goes through printLandReport, which sets up both.
zrv01::WorkFileLayout landReportLayout(int level, bool financial, const QString &from, const QString &to,
                                       qint32 start, qint32 end, bool mass)
{
    return layoutWith(level, financial, from, to, start, end, mass, std::make_shared<LandState>());
}

void printLandReport(int level, bool financial, const QString &from, const QString &to, qint32 start, qint32 end,
                     bool mass)
{
    // Needed before the tests below: an unchanged 0 would print as level 6 yet fail `level >= 3`,
    // leaving out the pack look-up that level's code column reads.
    level = levelOf(level);
    auto state = std::make_shared<LandState>();
    // Each land's income, for its header, from one pass over the rows.
    {
        // The sums are kept by land number, so they do not depend on the order of the rows. The
        // block ends by clearing the buffer, so the last row of this pass is not left in it when
        // the report starts.
        rt::RecordFile &work = ACCESS_MrW50().file();
        work.clearBuffer();
        work.set(W50_KEYSORTCODES);
        while (work.next())
            state->landIncome[quint32(W50().LandNumber)] += zrv01::trade::cents(W50().SalesIncome);
        work.clearBuffer();
    }
    // Takes the same state as the hook below; with a separate one the footers would read sums that
    // nobody adds to.
    const zrv01::WorkFileLayout layout = layoutWith(level, financial, from, to, start, end, mass, state);
    zrv01::ListView view(ACCESS_MrW50(), W50_KEYSORTCODES);
    // Headers read the LAND and CROP buffers, and the yield sums take the area from LAND, so these
    // two look-ups are needed at every level.
    view.addLookup(ACCESS_MrLand(), LAND_LANDNUMBERKEY, [] { LAND().LandNumber = W50().LandNumber; });
    view.addLookup(ACCESS_MrCrop(), CROP_CROPNUMBERKEY, [] { CROP().CropNumber = W50().CropNumber; });
    // From here on the conditions follow those of codeRow and layoutWith; a level that shows a
    // code or description needs the look-up that fills its buffer.
    if (level >= 2 && level <= 5)
        view.addLookup(ACCESS_MrGrade(), GRADE_GRADENUMBERKEY, [] { GRADE().GradeNumber = W50().GradeNumber; });
    if (level >= 3)
        view.addLookup(ACCESS_MrPack(), PACK_PACKNUMBERKEY, [] { PACK().PackNumber = W50().PackNumber; });
    if (level == 4 || level == 5)
        view.addLookup(ACCESS_MrCount(), CNT_KEYCOUNTNUMBER, [] { CNT().CountNumber = W50().CountNumber; });
    if (level == 5)
        view.addLookup(ACCESS_MrCropV(), CROPV_VARIETYNUMBERKEY, [] { CROPV().VarietyNumber = W50().VarietyNumber; });
    // One hook per kind of report: the financial footers read state->financial, the quantity
    // footers state->yields, and just the one in use is kept up.
    std::function<void()> beforeDetail;
    if (financial)
        beforeDetail = [state] { state->financial->compute(); };
    else
        beforeDetail = [state] { state->yields.addRow(W50().LandNumber, LAND().Units); };
    zrv01::runWorkFileReport(QStringLiteral("zrv03"), GlobalErrors(), layout, view, W50_KEYSORTCODES, sortCodeProgress,
                             beforeDetail);
}

} // namespace zrv03

// The header defines a macro of this name with one parameter and undefines it again, so this
// three-parameter form does not clash. Any nonzero printMass means masses.
#define ORVA_LAND_REPORT(NAME, LEVEL, FINANCIAL)                                                          \
    void NAME(const QString &from, const QString &to, qint32 start, qint32 end, quint8 printMass)       \
    {                                                                                                   \
        zrv03::printLandReport(LEVEL, FINANCIAL, from, to, start, end, printMass != 0);                 \
    }
// The level given here picks the names in Members and the columns, so it must fit the function's
// name: crop and pack without grade is 6, not 3.
ORVA_LAND_REPORT(PRINTLANDCROPANALYSIS, 1, false)
ORVA_LAND_REPORT(PRINTLANDCROPGRADEANALYSIS, 2, false)
ORVA_LAND_REPORT(PRINTLANDCROPGRADEPACKANALYSIS, 3, false)
ORVA_LAND_REPORT(PRINTLANDCROPGRADEPACKCOUNTANALYSIS, 4, false)
ORVA_LAND_REPORT(PRINTLANDCROPGRADEPACKCOUNTVARANALYSIS, 5, false)
ORVA_LAND_REPORT(PRINTLANDCROPPACKANALYSIS, 6, false)
ORVA_LAND_REPORT(PRINTLANDCROPFINANCIAL, 1, true)
ORVA_LAND_REPORT(PRINTLANDCROPGRADEFINANCIAL, 2, true)
ORVA_LAND_REPORT(PRINTLANDCROPGRADEPACKFINANCIAL, 3, true)
ORVA_LAND_REPORT(PRINTLANDCROPGRADEPACKCOUNTFINANCIAL, 4, true)
ORVA_LAND_REPORT(PRINTLANDCROPGRADEPACKCOUNTVARFINANCIAL, 5, true)
ORVA_LAND_REPORT(PRINTLANDCROPPACKFINANCIAL, 6, true)
#undef ORVA_LAND_REPORT
