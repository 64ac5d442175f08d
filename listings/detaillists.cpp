// The lists that print each master record as a group with its child rows: farms with their lands,
// crops with their grades, packaging with its stock items, markets with their market deductions,
// action types with their actions.
#include "listings/lists.h"

#include <algorithm>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/sharedfilenames.h"
#include "base/dictionary/stockfiles.h"
#include "base/services/listview.h"
#include "listings/zrv02library.h"
#include "runtime/records/filemanager.h"

namespace zrv02 {

namespace {

using rt::BandKind;
using rt::TextAlign;

} // namespace

ListLayout farmsList()
{
    // There are no column headings: the header line count is 0 and no text is added to the header
    // band.
    ListLayout l = startList(QStringLiteral("PrintFarms"), QStringLiteral("List of Farms with Lands"), false, 0);
    // The functions given to the report read the shared record buffers when they are called, not
    // now. The layout can therefore be built before PRINTFARMS() has read a row, and it prints
    // whichever farm and land the view has current.
    const int farm = l.report.addBreak({.value = [] { return QVariant(FARM().FarmNumber); }});
    const int header = addBand(l, BandKind::GroupHeader, 1, farm);
    addField(l, header, 0, 0, 450, [] { return text(FARM().FarmCode); }, QStringLiteral("@s4"));
    addField(l, header, 500, 0, 1850, [] { return text(FARM().Description); }, QStringLiteral("@s25"));
    addField(l, header, 2400, 0, 1000, [] { return decimal(FARM().Units, 7, 3); }, QStringLiteral("@n13.3"),
             TextAlign::Right);
    addField(l, header, 3500, 0, 1900, [] { return text(FARM().UnitDescription); }, QStringLiteral("@s25"));
    const int detail = addBand(l, BandKind::Detail, 1);
    // The land's code and description are set in by 250 from the farm's, while units and unit
    // description keep the farm's columns, so the land figures stand under the farm's figure.
    addField(l, detail, 250, 0, 450, [] { return text(LAND().LandCode); }, QStringLiteral("@s4"));
    addField(l, detail, 750, 0, 1600, [] { return text(LAND().Description); }, QStringLiteral("@s25"));
    addField(l, detail, 2400, 0, 1000, [] { return QVariant(LAND().Units); }, QStringLiteral("@n13.3b"),
             TextAlign::Right);
    addField(l, detail, 3500, 0, 1900, [] { return text(LAND().UnitDescription); }, QStringLiteral("@s25"));
    const int footer = addBand(l, BandKind::GroupFooter, 2, farm);
    // In the footer, positions down are plain distances and not line numbers as in addField(): the
    // rule is at 20 and the total below it at 50.
    addRule(l, footer, 2400, 20, 1000);
    // Adds up the lands' units, not the farm's own, and starts afresh with each farm. Lands of
    // 12.5 and 7.25 give 19.750 under their farm, and the next farm begins again at 0. The x and
    // width repeat those of the detail column, to keep the figures aligned.
    l.report.addControl(footer, {.kind = rt::ControlKind::Field, .x = 2400, .y = 50, .width = 1000,
                                 .value = [] { return QVariant(LAND().Units); }, .picture = QStringLiteral("@n13.3b"),
                                 .align = TextAlign::Right, .total = rt::TotalKind::Sum,
                                 .reset = rt::TotalReset::Group});
    // The total starts at 50, so a line of text ends at LineHeight + 50; the closing rule is 50
    // below that.
    addRule(l, footer, 0, LineHeight + 100, l.width);
    finishList(l);
    return l;
}

ListLayout cropsList()
{
    ListLayout l = startList(QStringLiteral("PrintCrops"), QStringLiteral("List of Crops with Grades"), false, 1);
    // These headings describe the crop line only; the grade rows have none of their own.
    const int h = l.headerBand;
    addText(l, h, 0, 0, QStringLiteral("Code"));
    addText(l, h, 500, 0, QStringLiteral("Description"));
    addText(l, h, 2400, 0, QStringLiteral("Units"), 900, TextAlign::Right);
    addText(l, h, 3400, 0, QStringLiteral("Unit description"));
    addText(l, h, 5200, 0, QStringLiteral("Req Moist%"), 800, TextAlign::Right);
    // The group follows the crop's number although PRINTCROPS() reads the crops by code. That
    // works because the view brings a crop together with its own grades, so the rows of one number
    // stay next to each other.
    const int crop = l.report.addBreak({.value = [] { return QVariant(CROP().CropNumber); }});
    const int header = addBand(l, BandKind::GroupHeader, 1, crop);
    addField(l, header, 0, 0, 450, [] { return text(CROP().CropCode); }, QStringLiteral("@s4"));
    addField(l, header, 500, 0, 1850, [] { return text(CROP().Description); }, QStringLiteral("@s25"));
    addField(l, header, 2400, 0, 900, [] { return decimal(CROP().Units, 5, 3); }, QStringLiteral("@n-12.3"),
             TextAlign::Right);
    addField(l, header, 3400, 0, 1750, [] { return text(CROP().UnitDescription); }, QStringLiteral("@s25"));
    addField(l, header, 5200, 0, 800, [] { return decimal(CROP().Moisture, 3, 1); }, QStringLiteral("@n4.1"),
             TextAlign::Right);
    const int detail = addBand(l, BandKind::Detail, 1);
    // The grade starts at 500, under the crop's description, leaving the code column empty so that
    // crops stand out.
    addField(l, detail, 500, 0, 450, [] { return text(GRADE().GradeCode); }, QStringLiteral("@s4"));
    addField(l, detail, 1000, 0, 1850, [] { return text(GRADE().Description); }, QStringLiteral("@s25"));
    const int footer = addBand(l, BandKind::GroupFooter, 0, crop, 80);
    // The rule starts at 500, so its width is cut by the same 500; at full width it would run past
    // the right edge.
    addRule(l, footer, 500, 30, l.width - 500);
    finishList(l);
    return l;
}

ListLayout packagingList()
{
    ListLayout l = startList(QStringLiteral("PrintPackaging"), QStringLiteral("List of Packaging"), false, 2);
    const int h = l.headerBand;
    addText(l, h, 0, 0, QStringLiteral("Code"));
    addText(l, h, 500, 0, QStringLiteral("Description"));
    addText(l, h, 2400, 0, QStringLiteral("Units"), 700, TextAlign::Right);
    addText(l, h, 3200, 0, QStringLiteral("Unit Description"));
    addText(l, h, 0, 1, QStringLiteral("Item #"), 900, TextAlign::Right);
    addText(l, h, 1000, 1, QStringLiteral("Item Description"));
    addText(l, h, 3000, 1, QStringLiteral("Qty"), 500, TextAlign::Right);
    addText(l, h, 3700, 1, QStringLiteral("Ave Cost"), 900, TextAlign::Right);
    const int pack = l.report.addBreak({.value = [] { return QVariant(PACK().PackNumber); }});
    const int header = addBand(l, BandKind::GroupHeader, 1, pack);
    addField(l, header, 0, 0, 450, [] { return text(PACK().PackCode); }, QStringLiteral("@s4"));
    addField(l, header, 500, 0, 1850, [] { return text(PACK().Description); }, QStringLiteral("@s25"));
    addField(l, header, 2400, 0, 700, [] { return QVariant(PACK().Units); }, QStringLiteral("@n8.3"),
             TextAlign::Right);
    addField(l, header, 3200, 0, 1900, [] { return text(PACK().UnitDescription); }, QStringLiteral("@s25"));
    const int detail = addBand(l, BandKind::Detail, 1);
    // Number and quantity come from the packaging's item row (PITEM), description and price from
    // the stock item (ITEM) that PRINTPACKAGING() looks up for that row.
    addField(l, detail, 0, 0, 900, [] { return QVariant(PITEM().ItemNumber); }, QStringLiteral("@n-13"),
             TextAlign::Right);
    addField(l, detail, 1000, 0, 1900, [] { return text(ITEM().Description); }, QStringLiteral("@s25"));
    addField(l, detail, 3000, 0, 500, [] { return QVariant(PITEM().Quantity); }, QStringLiteral("@n6"),
             TextAlign::Right);
    addField(l, detail, 3700, 0, 900, [] { return QVariant(ITEM().AvePrice); }, QStringLiteral("@n-12.3"),
             TextAlign::Right);
    // One text line plus 80 holds the rule at 20 and the total at 50. As an example of that total,
    // items at 2.500 and 4.000 give 6.500, even when the packaging takes ten of the first and one
    // of the second.
    const int footer = addBand(l, BandKind::GroupFooter, 1, pack, 80);
    addRule(l, footer, 3700, 20, 900);
    // The items' average prices added as they stand: the quantity does not weigh them.
    l.report.addControl(footer, {.kind = rt::ControlKind::Field, .x = 3700, .y = 50, .width = 900,
                                 .value = [] { return QVariant(ITEM().AvePrice); }, .picture = QStringLiteral("@n-12.3"),
                                 .align = TextAlign::Right, .total = rt::TotalKind::Sum,
                                 .reset = rt::TotalReset::Group});
    finishList(l);
    return l;
}

ListLayout marketsList()
{
    ListLayout l = startList(QStringLiteral("PrintMarkets"), QStringLiteral("List of Markets with Market Accounts"),
                             false, 2);
    const int h = l.headerBand;
    addText(l, h, 0, 0, QStringLiteral("Code"));
    addText(l, h, 500, 0, QStringLiteral("Market"));
    addText(l, h, 0, 1, QStringLiteral("Crop Code , Description"));
    addText(l, h, 1750, 1, QStringLiteral("Account Code , Description"));
    addText(l, h, 3500, 1, QStringLiteral("Account type"));
    addText(l, h, 5100, 1, QStringLiteral("Comm% / Amt"), 900, TextAlign::Right);
    // The break is on the market alone. Deductions of several crops stay in one group, and the
    // crop is repeated on each row.
    const int market = l.report.addBreak({.value = [] { return QVariant(MARK().MarketNumber); }});
    const int header = addBand(l, BandKind::GroupHeader, 2, market);
    addField(l, header, 0, 0, 450, [] { return text(MARK().MarketCode); }, QStringLiteral("@s4"));
    addField(l, header, 500, 0, 1850, [] { return text(MARK().Description); }, QStringLiteral("@s25"));
    addText(l, header, 500, 1, QStringLiteral("Market Accounts"));
    const int detail = addBand(l, BandKind::Detail, 1);
    // One row is put together from four records: the deduction itself (MDED) gives the amount, and
    // CROP, ACCS and A01 are filled by the lookups of PRINTMARKETS().
    addField(l, detail, 0, 0, 350, [] { return text(CROP().CropCode); }, QStringLiteral("@s4"));
    addField(l, detail, 350, 0, 1350, [] { return text(CROP().Description); }, QStringLiteral("@s20"));
    addField(l, detail, 1750, 0, 350, [] { return text(ACCS().AccCode); }, QStringLiteral("@s4"));
    addField(l, detail, 2100, 0, 1350, [] { return text(ACCS().Description); }, QStringLiteral("@s20"));
    // PRINTMARKETS() adds the lookup behind this field only when GLO_A01() is not empty; without
    // it, no type is fetched for the row.
    addField(l, detail, 3500, 0, 1550, [] { return text(A01().Description); }, QStringLiteral("@s23"));
    addField(l, detail, 5100, 0, 900, [] { return decimal(MDED().Amount, 8, 6); }, QStringLiteral("@n13.2b"),
             TextAlign::Right);
    const int footer = addBand(l, BandKind::GroupFooter, 0, market, 80);
    addRule(l, footer, 0, 30, l.width);
    finishList(l);
    return l;
}

ListLayout actionsList()
{
    ListLayout l = startList(QStringLiteral("PrintActions"), QStringLiteral("List of Actions with Detail"), false, 2);
    const int h = l.headerBand;
    addText(l, h, 0, 0, QStringLiteral("Type"));
    addText(l, h, 500, 0, QStringLiteral("Description"));
    addText(l, h, 500, 1, QStringLiteral("Action"));
    addText(l, h, 1000, 1, QStringLiteral("Description"));
    // Types and actions are tied by their code, there being no number in the link, so the break is
    // on the code too. It reads the type's record and not the action's, so an action whose code
    // differs in case does not start a new group.
    const int type = l.report.addBreak({.value = [] { return text(ACTH().ActionTypeCode); }});
    const int header = addBand(l, BandKind::GroupHeader, 1, type);
    addField(l, header, 0, 0, 450, [] { return text(ACTH().ActionTypeCode); }, QStringLiteral("@s4"));
    addField(l, header, 500, 0, 3000, [] { return text(ACTH().Description); }, QStringLiteral("@s40"));
    const int detail = addBand(l, BandKind::Detail, 1);
    addField(l, detail, 500, 0, 450, [] { return text(ACTD().ActionCode); }, QStringLiteral("@s4"));
    addField(l, detail, 1000, 0, 3000, [] { return text(ACTD().Description); }, QStringLiteral("@s40"));
    // No group footer is added: one type follows the other without a rule or a total.
    finishList(l);
    return l;
}

} // namespace zrv02

using namespace zrv02;

void PRINTFARMS()
{
    ListView view(ACCESS_MrFarm(), FARM_FARMCODEKEY);
    // The first function sets the farm number in the land key, the second checks each land read
    // against the farm. For farm 3 the key is set to 3, and a land of farm 4 is not counted as its
    // child. Both compare the number, while the farms themselves are read by code.
    view.setChildren(ACCESS_MrLand(), LAND_FARMNUMBERKEY, [] { LAND().FarmNumber = FARM().FarmNumber; },
                     [] { return LAND().FarmNumber == FARM().FarmNumber; });
    // The farm code given here is the field of the key the view was opened on; a different key
    // needs a different value here.
    runList(farmsList(), view, [] { return text(FARM().FarmCode).toString(); }, false);
}

void PRINTCROPS()
{
    ListView view(ACCESS_MrCrop(), CROP_CROPCODEKEY);
    // Grades are found by the crop's number, so changing a crop's code does not part it from its
    // grades.
    view.setChildren(ACCESS_MrGrade(), GRADE_CROPNUMBERKEY, [] { GRADE().CropNumber = CROP().CropNumber; },
                     [] { return GRADE().CropNumber == CROP().CropNumber; });
    runList(cropsList(), view, [] { return text(CROP().CropCode).toString(); }, false);
}

void PRINTPACKAGING()
{
    ListView view(ACCESS_MrPack(), PACK_PACKCODEKEY);
    view.setChildren(ACCESS_MrPackItem(), PITEM_PACKNUMBERKEY, [] { PITEM().PackNumber = PACK().PackNumber; },
                     [] { return PITEM().PackNumber == PACK().PackNumber; });
    // The key is taken from the PITEM row, so the lookup depends on the child being current:
    // packaging leads to its item rows, and each item row to one stock item.
    view.addLookup(ACCESS_MrItem(), ITEM_ITEMNUMBERKEY, [] { ITEM().ItemNumber = PITEM().ItemNumber; }, true);
    runList(packagingList(), view, [] { return text(PACK().PackCode).toString(); }, false);
}

void PRINTMARKETS()
{
    ListView view(ACCESS_MrMark(), MARK_MARKETCODEKEY);
    view.setChildren(ACCESS_MrMDed(), MDED_MARKETNUMBERKEY, [] { MDED().MarketNumber = MARK().MarketNumber; },
                     [] { return MDED().MarketNumber == MARK().MarketNumber; });
    // Crop and account are both found from the deduction row; neither depends on the other.
    view.addLookup(ACCESS_MrCrop(), CROP_CROPNUMBERKEY, [] { CROP().CropNumber = MDED().CropNumber; }, true);
    view.addLookup(ACCESS_MrAccs(), ACCS_ACCNUMBERKEY, [] { ACCS().AccNumber = MDED().AccNumber; }, true);
    // This lookup takes its key from ACCS, which the lookup before it fills. It has to stay after
    // that one, or the type would be that of an earlier row's account.
    if (!GLO_A01().isEmpty())
        view.addLookup(ACCESS_MrA01(), A01_TYPEOFDEDUCTIONKEY,
                       [] { A01().TypeOfDeduction = ACCS().TypeOfDeduction; }, true);
    runList(marketsList(), view, [] { return text(MARK().MarketCode).toString(); }, false);
}

void PRINTACTIONS()
{
    ListView view(ACCESS_MrActHd(), ACTH_KEYACTIONTYPE);
    // The link is a code of four characters, copied whole as a fixed-width field without a
    // terminator. The check ignores case, so an action stored under "ab" belongs to type "AB".
    view.setChildren(ACCESS_MrActDt(), ACTD_KEYACTIONTYPEACT,
                     [] { std::copy_n(ACTH().ActionTypeCode, 4, ACTD().ActionTypeCode); },
                     [] { return rt::equalsNoCase(text(ACTD().ActionTypeCode).toString(),
                                                  text(ACTH().ActionTypeCode).toString()); });
    runList(actionsList(), view, [] { return text(ACTH().ActionTypeCode).toString(); }, false);
}
