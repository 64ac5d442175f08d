// The pack store, harvester and packaging-used reports; see storereports.h.
#include "analysis/storereports.h"

#include <cstring>

#include "analysis/analysisreportparts.h"
#include "analysis/zrv03library.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/workfile.h"
#include "base/services/listview.h"
#include "runtime/core/picture.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"

namespace zrv03 {

namespace {

using zrv01::ReportColumn;
using zrv01::reportDate;
using zrv01::ReportGroup;

// Builds and prints the store, harvester and packing material reports from the work file. Small
// helpers make the columns and groups, the layout functions put them together in a report spec,
// and the print functions join the layout to a list view over W50. Layout and view have to agree:
// the view's key must keep the rows of a group together, and its lookups must fill the record
// buffers that the headers and columns read for the current row. The store reports share one path
// steered by a choice number, which picks the names from a table as well as the columns, groups
// and extra lookups.
struct StoreMember
{
    const char *name;
    const char *title;
    const char *word;   // the range line's name of the range
};

// By choice, 1 to 5.
const StoreMember StoreMembers[5] = {
    {"PrintPStoreCropAnalysis", "Pack Store / Silo Crop Analysis Report", "Pack Store /Silo"},
    {"PrintPStoreCropGradeAnalysis", "Pack Store / Silo Crop / Grade Analysis Report", "Pack Store / Silo"},
    {"PrintPStoreRecCropAnalysis", "Pack Store / Silo Crop Received Analysis Report", "Pack Store /Silo"},
    {"PrintPStoreRecPickAnalysis", "Pack Store / Silo Received Harvest Analysis", "Pack Store /Silo"},
    {"PrintPStoreLandCropAnalysis", "Pack Store / Silo Land Crop Received Analysis Report", "Pack Store /Silo"},
};

int choiceOf(int choice)
{
    // A choice outside the table falls back to the first report, so that choice - 1 is a valid
    // index: 0 and 6 become 1, while 5 stays 5.
    return choice >= 1 && choice <= 5 ? choice : 1;
}

constexpr int LabelChars = 16;   // the footers' labels stand left of the first totalled column

// The first column, wide enough for the footers' labels: a code, or nothing.
ReportColumn firstColumn(const char *head = "", rt::ValueCallback value = {})
{
    // An empty function tests as false, so a call without a value gets a column that prints
    // nothing and just keeps the room. The test is done before the move, so value is still whole
    // when it is checked.
    ReportColumn c = value ? codeColumn(head, std::move(value))
                           : ReportColumn{.value = [] { return QVariant(QString()); }, .picture = QStringLiteral("@s1"),
                                          .left = true};
    // Set after both branches, so it also replaces the width that codeColumn gave. "Report Totals
    // .:" has exactly 16 characters.
    c.chars = LabelChars;
    return c;
}

ReportColumn textColumn(const char *head, rt::ValueCallback value, int chars)
{
    // The column is one character wider than its picture, which leaves a gap before the next one:
    // 25 gives "@s25" in a column of 26.
    return {.head = QString::fromLatin1(head), .chars = chars + 1, .value = std::move(value),
            .picture = QStringLiteral("@s%1").arg(chars), .left = true};
}

// Received, moisture, converted mass, dry converted units and piecework cost; `fraction`: the
// received mass shows its decimals only when it has a fraction.
void addReceivedColumns(std::vector<ReportColumn> &c, bool fraction)
{
    // One lambda serves both forms, so they differ in format and not in the field they show.
    const auto received = [] { return W50().ProdReceived; };
    c.push_back(fraction ? quantityColumn("Received", received, true, 13, 13)
                         : amountColumn(QStringLiteral("Received"), received, QStringLiteral("@n13.3b"), true));
    // The moisture travels in QtyDestroyed in these rows. Being a percentage it cannot be summed,
    // so it takes false where the masses and the cost take true.
    c.push_back(amountColumn(QStringLiteral("Mois%"), [] { return W50().QtyDestroyed; }, QStringLiteral("@n13.3b"), false));
    c.push_back(amountColumn(QStringLiteral("ConvMass"), [] { return W50().ConvMass; }, QStringLiteral("@n13.3b"), true));
    // QtyLoaded holds the dry converted units here, whereas the sales layouts print the same field
    // as Loaded.
    c.push_back(amountColumn(QStringLiteral("Dry Converted"), [] { return W50().QtyLoaded; }, QStringLiteral("@n13.3b"),
                             true));
    c.push_back(amountColumn(QStringLiteral("Cost"), [] { return W50().CostAmount; }, QStringLiteral("@n15.2b"), true));
}

ReportGroup storeGroup(bool footer)
{
    // The break uses the number in the row, but the header reads PSTORE, so the view has to look
    // the store up.
    ReportGroup g{.breakValue = [] { return W50().StoreNumber; },
                  .header = codeAndDescription([] { return code(PSTORE().StoreCode); },
                                               [] { return code(PSTORE().Description); }),
                  .footerLabel = QStringLiteral("Store Totals .:")};
    // Without a footer the store merely heads its section, and its totals label is not used.
    g.footerless = !footer;
    return g;
}

ReportGroup cropGroup()
{
    // A change of crop number ends the group, so the rows of a crop must follow one another. The
    // code and description come from CROP and depend on its lookup.
    return {.breakValue = [] { return W50().CropNumber; },
            .header = codeAndDescription([] { return code(CROP().CropCode); }, [] { return code(CROP().Description); }),
            .footerLabel = QStringLiteral("Crop Totals .:")};
}

ReportGroup harvesterGroup()
{
    // PickByCode links the row to RPICK and decides the break; the code shown in the header is a
    // different field, PickCode.
    return {.breakValue = [] { return W50().PickByCode; },
            .header = codeAndDescription([] { return code(RPICK().PickCode); }, [] { return code(RPICK().Name); }),
            .footerLabel = QStringLiteral("Harvester Totals .:")};
}

} // namespace

QString storeReportName(int choice)
{
    return QString::fromLatin1(StoreMembers[choiceOf(choice) - 1].name);
}

zrv01::WorkFileLayout storeReportLayout(int choice, const QString &from, const QString &to, qint32 start, qint32 end)
{
    // Done before anything else, because the table index and the switch both depend on it. From
    // here on default means choice 5 and nothing else.
    choice = choiceOf(choice);
    const StoreMember &m = StoreMembers[choice - 1];
    zrv01::WorkFileReportSpec spec;
    spec.name = QString::fromLatin1(m.name);
    spec.title = QString::fromLatin1(m.title);
    const QString word = QString::fromLatin1(m.word);
    // The captures are copies, since from and to are references and the line may be asked for
    // after this function has returned.
    spec.range = [word, from, to, start, end] {
        return zrv01::reportRangeLine(word, QStringLiteral("Pakstoor / Silo"), from, to, start, end);
    };
    spec.totalsLabel = QStringLiteral("Report Totals .:");
    switch (choice) {
    case 1:
    case 2: {
        // Sales: the quantities with their decimals only when they have a fraction.
        const int width = choice == 1 ? 11 : 13;
        // Choice 1 gives its totals one character more than its rows, 12 against 11; choice 2 has
        // 13 for both.
        const int totalWidth = choice == 1 ? 12 : 13;
        if (choice == 1)
            spec.columns.push_back(firstColumn("Crop", [] { return code(CROP().CropCode); }));
        else
            spec.columns.push_back(firstColumn("Grade", [] { return code(GRADE().GradeCode); }));
        spec.columns.push_back(quantityColumn("Loaded", [] { return W50().QtyLoaded; }, true, width, totalWidth));
        spec.columns.push_back(quantityColumn("Sold", [] { return W50().QtySold; }, true, width, totalWidth));
        spec.columns.push_back(quantityColumn("Destroyed", [] { return W50().QtyDestroyed; }, true, width, totalWidth));
        spec.columns.push_back(quantityColumn("Short", [] { return W50().QtyShort; }, true, width, totalWidth));
        spec.columns.push_back(amountColumn(QStringLiteral("Income"), [] { return W50().SalesIncome; },
                                            QStringLiteral("@n15.2b"), true));
        // An average takes false for the same reason as income per unit below: adding up the
        // averages of the rows does not give the average of the group.
        spec.columns.push_back(amountColumn(QStringLiteral("Ave price"), [] { return W50().AveIncome; },
                                            QStringLiteral("@n13.2b"), false));
        spec.columns.push_back(amountColumn(QStringLiteral("Inc/Unit"), [] { return W50().AveMassUnit; },
                                            QStringLiteral("@n13.3b"), false));
        // With choice 1 the crops are the rows, so the store is the one group. With choice 2 the
        // rows are grades, and the crops become a group inside the store.
        spec.groups.push_back(storeGroup(true));
        if (choice == 2)
            spec.groups.push_back(cropGroup());
        break;
    }
    case 3:
        // The rows need no code, because store and crop stand in the group headers; the empty
        // column makes room for the footers' labels.
        spec.columns.push_back(firstColumn());
        addReceivedColumns(spec.columns, true);
        spec.groups.push_back(storeGroup(false));
        spec.groups.push_back(cropGroup());
        break;
    case 4:
        spec.columns.push_back(firstColumn("Crop", [] { return code(CROP().CropCode); }));
        addReceivedColumns(spec.columns, true);
        // The store heads the section without totals of its own; the sums come per harvester and
        // for the whole report.
        spec.groups.push_back(storeGroup(false));
        spec.groups.push_back(harvesterGroup());
        break;
    default:
        // These two columns of 26 characters stand in place of firstColumn and leave the footers'
        // labels their room to the left of Received.
        spec.columns.push_back(textColumn("Crop", [] { return code(CROP().Description); }, 25));
        spec.columns.push_back(textColumn("Grade", [] { return code(GRADE().Description); }, 25));
        spec.columns.push_back(amountColumn(QStringLiteral("Received"), [] { return W50().ProdReceived; },
                                            QStringLiteral("@n13.3b"), true));
        spec.groups.push_back(storeGroup(false));
        spec.groups.push_back({.breakValue = [] { return W50().LandNumber; },
                               .header = codeAndDescription([] { return code(LAND().LandCode); },
                                                            [] { return code(LAND().Description); }),
                               .footerLabel = QStringLiteral("Land Totals .:")});
        break;
    }
    return zrv01::buildWorkFileReport(spec);
}

void printStoreReport(int choice, const QString &from, const QString &to, qint32 start, qint32 end)
{
    // The tests below compare choice with 2, 4 and 5, so it has to be the same value the layout
    // used: 7 prints the first report and adds no lookup for grade, harvester or land.
    choice = choiceOf(choice);
    const zrv01::WorkFileLayout layout = storeReportLayout(choice, from, to, start, end);
    // The store is the outermost group in all five layouts, so the rows are read by store number,
    // which also gives the progress.
    zrv01::ListView view(ACCESS_MrW50(), W50_STORENUMBERKEY);
    view.addLookup(ACCESS_MrPStore(), PSTORE_STORENUMBERKEY, [] { PSTORE().StoreNumber = W50().StoreNumber; });
    view.addLookup(ACCESS_MrCrop(), CROP_CROPNUMBERKEY, [] { CROP().CropNumber = W50().CropNumber; });
    // The lookups from here on match the buffers that the layout of the choice reads. A layout
    // that starts to read another file needs its lookup here too, or the column shows whatever
    // that buffer happens to hold.
    if (choice == 2 || choice == 5)
        view.addLookup(ACCESS_MrGrade(), GRADE_GRADENUMBERKEY, [] { GRADE().GradeNumber = W50().GradeNumber; });
    if (choice == 4)
        view.addLookup(ACCESS_MrPick(), RPICK_PICKBYCODEKEY, [] { RPICK().PickByCode = W50().PickByCode; });
    if (choice == 5)
        view.addLookup(ACCESS_MrLand(), LAND_LANDNUMBERKEY, [] { LAND().LandNumber = W50().LandNumber; });
    zrv01::runWorkFileReport(QStringLiteral("zrv03"), GlobalErrors(), layout, view, W50_STORENUMBERKEY,
                             [] { return double(W50().StoreNumber); });
}

QString harvesterReportName(bool byCrop)
{
    return byCrop ? QStringLiteral("PrintPickCropAnalysis") : QStringLiteral("PrintPickAnalysis");
}

zrv01::WorkFileLayout harvesterReportLayout(bool byCrop, const QString &from, const QString &to, qint32 start,
                                            qint32 end)
{
    zrv01::WorkFileReportSpec spec;
    spec.name = harvesterReportName(byCrop);
    spec.title = byCrop ? QStringLiteral("Harvesters Crop Analysis Report") : QStringLiteral("Harvesters Analysis Report");
    spec.range = [from, to, start, end] {
        return zrv01::reportRangeLine(QStringLiteral("Harvester"), QStringLiteral("Plukker"), from, to, start, end);
    };
    spec.totalsLabel = QStringLiteral("Report Totals .:");
    if (byCrop)
        spec.columns.push_back(firstColumn("Harvester", [] { return code(RPICK().PickCode); }));
    else
        spec.columns.push_back(firstColumn("Crop", [] { return code(CROP().CropCode); }));
    // Quantities always with three decimals.
    addReceivedColumns(spec.columns, false);
    // The group is the counterpart of the first column: harvesters are listed under a crop, or
    // crops under a harvester.
    spec.groups.push_back(byCrop ? cropGroup() : harvesterGroup());
    return zrv01::buildWorkFileReport(spec);
}

void printHarvesterReport(bool byCrop, const QString &from, const QString &to, qint32 start, qint32 end)
{
    const zrv01::WorkFileLayout layout = harvesterReportLayout(byCrop, from, to, start, end);
    // The key follows the group, crop number or harvester; with the other key the rows of a group
    // would be scattered and its totals split.
    const int key = byCrop ? W50_CROPNUMBERKEY : W50_PICKBYCODEKEY;
    zrv01::ListView view(ACCESS_MrW50(), key);
    view.addLookup(ACCESS_MrCrop(), CROP_CROPNUMBERKEY, [] { CROP().CropNumber = W50().CropNumber; });
    // Both lookups are needed in either form, one for the group header and the other for the first
    // column.
    view.addLookup(ACCESS_MrPick(), RPICK_PICKBYCODEKEY, [] { RPICK().PickByCode = W50().PickByCode; });
    // The two lambdas have different types, so a std::function holds whichever is chosen.
    std::function<double()> progress;
    if (byCrop)
        progress = [] { return double(W50().CropNumber); };
    else
        progress = [] { return double(W50().PickByCode); };
    zrv01::runWorkFileReport(QStringLiteral("zrv03"), GlobalErrors(), layout, view, key, progress);
}

zrv01::WorkFileLayout packagingUsedLayout(qint32 start, qint32 end)
{
    zrv01::WorkFileReportSpec spec;
    spec.name = QStringLiteral("PrintPackagingUsed");
    spec.title = QStringLiteral("Packing Material Used");
    spec.range = [start, end] {
        return zrv01::inAfrikaans()
                   ? QStringLiteral("Vir periode ") + reportDate(start) + QStringLiteral(" tot ") + reportDate(end)
                   : QStringLiteral("For period ") + reportDate(start) + QStringLiteral(" to ") + reportDate(end);
    };
    spec.totalsLabel = QStringLiteral("Report Totals .:");
    // Whole units, a zero blank; no column heads.
    spec.columns.push_back(firstColumn());
    // The quantity comes before the pack code and description, so the empty column to its left is
    // where the totals label goes.
    spec.columns.push_back({.chars = 13, .value = [] { return W50().QtyLoaded; }, .picture = QStringLiteral("@n13b"),
                            .totalPicture = QStringLiteral("@n13b")});
    spec.columns.push_back(textColumn("", [] { return code(PACK().PackCode); }, 4));
    spec.columns.push_back(textColumn("", [] { return code(PACK().Description); }, 25));
    // The break compares the crop code in the row, not a crop number as the other reports do, and
    // the header takes the description from the CROP record found by that code.
    spec.groups.push_back({.breakValue = [] { return code(W50().CropCode); },
                           .header = {{.value = [] { return code(CROP().Description); },
                                       .picture = QStringLiteral("@s25"), .chars = 30}}});
    return zrv01::buildWorkFileReport(spec);
}

} // namespace zrv03

// Defines a print procedure with its choice fixed. The number is the position in StoreMembers
// counted from 1, so moving a row of that table gives a procedure another report's name and title
// while the columns stay with the number.
#define ORVA_STORE_REPORT(NAME, CHOICE)                                                                   \
    void NAME(const QString &from, const QString &to, qint32 start, qint32 end)                          \
    {                                                                                                   \
        zrv03::printStoreReport(CHOICE, from, to, start, end);                                          \
    }
ORVA_STORE_REPORT(PRINTPSTORECROPANALYSIS, 1)
ORVA_STORE_REPORT(PRINTPSTORECROPGRADEANALYSIS, 2)
ORVA_STORE_REPORT(PRINTPSTORERECCROPANALYSIS, 3)
ORVA_STORE_REPORT(PRINTPSTORERECPICKANALYSIS, 4)
ORVA_STORE_REPORT(PRINTPSTORELANDCROPANALYSIS, 5)
#undef ORVA_STORE_REPORT

void PRINTPICKCROPANALYSIS(const QString &from, const QString &to, qint32 start, qint32 end)
{
    // True puts the crops in the group headers and the harvesters in the rows; false, in the
    // procedure below, turns this round.
    zrv03::printHarvesterReport(true, from, to, start, end);
}

void PRINTPICKANALYSIS(const QString &from, const QString &to, qint32 start, qint32 end)
{
    zrv03::printHarvesterReport(false, from, to, start, end);
}

void PRINTPACKAGINGUSED(qint32 start, qint32 end)
{
    const zrv01::WorkFileLayout layout = zrv03::packagingUsedLayout(start, end);
    // The group breaks on the crop code, so the sort codes must bring the rows of one crop
    // together.
    zrv01::ListView view(ACCESS_MrW50(), W50_KEYSORTCODES);
    view.addLookup(ACCESS_MrPack(), PACK_PACKNUMBERKEY, [] { PACK().PackNumber = W50().PackNumber; });
    // The code is a fixed-length character field, so its bytes are copied whole. The size is that
    // of the CROP field, and the field in W50 must be at least as long.
    view.addLookup(ACCESS_MrCrop(), CROP_CROPCODEKEY,
                   [] { std::memcpy(CROP().CropCode, W50().CropCode, sizeof CROP().CropCode); });
    zrv01::runWorkFileReport(QStringLiteral("zrv03"), zrv03::GlobalErrors(), layout, view, W50_KEYSORTCODES,
                             zrv03::sortCodeProgress);
}
