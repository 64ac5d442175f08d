// The lists of one line per master record: accounts, suppliers, stock items (with the stock value
// and its totals), VAT rates and transporters.
#include "listings/lists.h"

#include <memory>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/sharedfilenames.h"
#include "base/dictionary/stockfiles.h"
#include "base/services/listview.h"
#include "listings/zrv02library.h"
#include "runtime/core/decimal.h"
#include "runtime/records/filemanager.h"

namespace zrv02 {

namespace {

using rt::BandKind;
using rt::TextAlign;

// The stock value of the item in the buffer: the average price held to three decimals times the
// stock on hand, held to two.
rt::Decimal &itemValue()
{
    // Set just before each row prints and read while it prints, with no yield in between, so the
    // lists of other procedure threads never see another's value.
    static rt::Decimal value;
    // Handed out by reference: computeItemValue writes through it, and the row's Value field and
    // the footer's sum read the same object.
    return value;
}

// PRINTITEMS passes this as the step before each detail row, so the value belongs to the item then
// in the buffer. A price of 1.234 with 7 on hand gives 8.638, held as 8.64.
void computeItemValue()
{
    // The price is brought to three decimals before it is multiplied, not after. A stored 1.2344
    // counts as 1.234, so 1,000 units are worth 1234.00 and not 1234.40.
    const rt::Decimal price = rt::Decimal::fromDouble(ITEM().AvePrice, 3);
    itemValue() = (price * rt::Decimal::fromInt(ITEM().StockOnHand)).roundedTo(2);
}

} // namespace

// The callbacks read the record buffers when a row prints, not when the layout is built, so the
// structure can be made without any file being open. The columns end at 2600 + 3400 = 6000, the
// body's full width.
ListLayout accountsList()
{
    ListLayout l = startList(QStringLiteral("PrintAccounts"), QStringLiteral("List of Accounts"), false, 1);
    addText(l, l.headerBand, 0, 0, QStringLiteral("Code"));
    addText(l, l.headerBand, 600, 0, QStringLiteral("Description"));
    addText(l, l.headerBand, 2600, 0, QStringLiteral("Account type"));
    const int detail = addBand(l, BandKind::Detail, 1);
    addField(l, detail, 0, 0, 550, [] { return text(ACCS().AccCode); }, QStringLiteral("@s4"));
    addField(l, detail, 600, 0, 1900, [] { return text(ACCS().Description); }, QStringLiteral("@s25"));
    // Filled by the lookup that PRINTACCOUNTS adds when GLO_A01 is set; without that lookup
    // nothing here moves the A01 buffer from row to row.
    addField(l, detail, 2600, 0, 3400, [] { return text(A01().Description); }, QStringLiteral("@s40"));
    finishList(l);
    return l;
}

// Each field is narrower than the distance to the next column, so neighbours stay apart: Name runs
// from 600 to 2500 and Telephone starts at 2600. The last column ends at 3900 + 2100 = 6000.
ListLayout suppliersList()
{
    ListLayout l = startList(QStringLiteral("PrintSuppliers"), QStringLiteral("List of Suppliers"), false, 1);
    addText(l, l.headerBand, 0, 0, QStringLiteral("Code"));
    addText(l, l.headerBand, 600, 0, QStringLiteral("Name"));
    addText(l, l.headerBand, 2600, 0, QStringLiteral("Telephone"));
    addText(l, l.headerBand, 3900, 0, QStringLiteral("Contact Person"));
    const int detail = addBand(l, BandKind::Detail, 1);
    addField(l, detail, 0, 0, 550, [] { return text(SUPP().SuppCode); }, QStringLiteral("@s4"));
    addField(l, detail, 600, 0, 1900, [] { return text(SUPP().Name); }, QStringLiteral("@s25"));
    addField(l, detail, 2600, 0, 1200, [] { return text(SUPP().TeleNumber); }, QStringLiteral("@s15"));
    addField(l, detail, 3900, 0, 2100, [] { return text(SUPP().ContactPerson); }, QStringLiteral("@s25"));
    finishList(l);
    return l;
}

// The one list here that asks for the wide page, as its columns run to 6150 + 850 = 7000. It
// relies on PRINTITEMS for the supplier lookup and for the item value worked out before each row.
ListLayout itemsList()
{
    ListLayout l = startList(QStringLiteral("PrintITems"), QStringLiteral("List of Inventory Items"), true, 1);
    const int h = l.headerBand;
    addText(l, h, 0, 0, QStringLiteral("Item"));
    // A right-aligned heading needs a width to align within. It has the same x and width as the
    // field below it, so heading and figures share a right edge.
    addText(l, h, 1650, 0, QStringLiteral("Minimum"), 550, TextAlign::Right);
    addText(l, h, 2250, 0, QStringLiteral("Maximum"), 550, TextAlign::Right);
    addText(l, h, 2900, 0, QStringLiteral("Supplier Code, Name"));
    addText(l, h, 4700, 0, QStringLiteral("On Hand"), 650, TextAlign::Right);
    addText(l, h, 5350, 0, QStringLiteral("Average Cost"), 800, TextAlign::Right);
    addText(l, h, 6150, 0, QStringLiteral("Value"), 850, TextAlign::Right);

    // The break on a value that never changes: its footer closes the list once.
    const int all = l.report.addBreak({.value = [] { return QVariant(1); }});
    const int detail = addBand(l, BandKind::Detail, 1);
    addField(l, detail, 0, 0, 1600, [] { return text(ITEM().Description); }, QStringLiteral("@s25"));
    addField(l, detail, 1650, 0, 550, [] { return QVariant(ITEM().MinimumLevel); }, QStringLiteral("@n7"),
             TextAlign::Right);
    addField(l, detail, 2250, 0, 550, [] { return QVariant(ITEM().MaximumLevel); }, QStringLiteral("@n7"),
             TextAlign::Right);
    // The supplier's code and name come from the SUPP buffer, which the view's lookup fills by the
    // item's SuppNumber.
    addField(l, detail, 2900, 0, 350, [] { return text(SUPP().SuppCode); }, QStringLiteral("@s4"));
    addField(l, detail, 3250, 0, 1450, [] { return text(SUPP().Name); }, QStringLiteral("@s25"));
    addField(l, detail, 4700, 0, 650, [] { return QVariant(ITEM().StockOnHand); }, QStringLiteral("@n-8"),
             TextAlign::Right);
    addField(l, detail, 5350, 0, 800, [] { return QVariant(ITEM().AvePrice); }, QStringLiteral("@n-12.3"),
             TextAlign::Right);
    // Reads the value computeItemValue has just stored. Multiplying again here could give the row
    // and the total different roundings.
    addField(l, detail, 6150, 0, 850, [] { return QVariant::fromValue(itemValue()); }, QStringLiteral("@n-15.2"),
             TextAlign::Right);

    // The group footer is tied to the constant break and is 180 + 100 = 280 high, which leaves
    // room for the rule at 30 and the sums at 80.
    const int footer = addBand(l, BandKind::GroupFooter, 1, all, 100);
    addRule(l, footer, 4700, 30, 2300);
    // Added directly because addField has no way to pass a total or its reset. The sum is wider
    // than its column but grows to the left: 4350 + 1000 ends at 5350, the right edge of On Hand
    // at 4700 + 650.
    l.report.addControl(footer, {.kind = rt::ControlKind::Field, .x = 4350, .y = 80, .width = 1000,
                                 .value = [] { return QVariant(ITEM().StockOnHand); },
                                 .picture = QStringLiteral("@n-13"), .align = TextAlign::Right,
                                 .total = rt::TotalKind::Sum, .reset = rt::TotalReset::Never});
    // Sums the rounded row values, so the total agrees with the figures printed above it. Its
    // right edge, 5900 + 1100 = 7000, is that of the Value column.
    l.report.addControl(footer, {.kind = rt::ControlKind::Field, .x = 5900, .y = 80, .width = 1100,
                                 .value = [] { return QVariant::fromValue(itemValue()); },
                                 .picture = QStringLiteral("@n-15.2"), .align = TextAlign::Right,
                                 .total = rt::TotalKind::Sum, .reset = rt::TotalReset::Never});
    finishList(l);
    return l;
}

ListLayout vatRatesList()
{
    ListLayout l = startList(QStringLiteral("PrintVATRates"), QStringLiteral("List of VAT Rates"), false, 1);
    addText(l, l.headerBand, 0, 0, QStringLiteral("Code"));
    addText(l, l.headerBand, 600, 0, QStringLiteral("Description"));
    addText(l, l.headerBand, 2600, 0, QStringLiteral("Rate%"), 600, TextAlign::Right);
    const int detail = addBand(l, BandKind::Detail, 1);
    addField(l, detail, 0, 0, 550, [] { return text(VAT().VatCode); }, QStringLiteral("@s2"));
    addField(l, detail, 600, 0, 1900, [] { return text(VAT().Description); }, QStringLiteral("@s25"));
    addField(l, detail, 2600, 0, 600, [] { return QVariant(double(VAT().VatRate)); }, QStringLiteral("@n4.1"),
             TextAlign::Right);
    finishList(l);
    return l;
}

// Each transporter takes three lines, and the three heading lines follow the same arrangement. The
// two address lines and the postal code stand under the single Address heading, beside telephone,
// fax and contact person.
ListLayout transportersList()
{
    ListLayout l = startList(QStringLiteral("PrintTransporters"), QStringLiteral("List of Transporters"), false, 3);
    const int h = l.headerBand;
    addText(l, h, 0, 0, QStringLiteral("Code"));
    addText(l, h, 500, 0, QStringLiteral("Name"));
    addText(l, h, 2400, 0, QStringLiteral("Address"));
    addText(l, h, 4300, 0, QStringLiteral("Telephone"));
    addText(l, h, 4300, 1, QStringLiteral("Fax"));
    addText(l, h, 4300, 2, QStringLiteral("Contact Person"));
    // The 80 beyond the three lines makes room for the separating rule: the band is 620 high and
    // the rule lies at 3 x 180 + 30 = 570. With no extra height the rule would fall outside the
    // band.
    const int detail = addBand(l, BandKind::Detail, 3, 0, 80);
    addField(l, detail, 0, 0, 450, [] { return text(TRANS().TransportCode); }, QStringLiteral("@s4"));
    addField(l, detail, 500, 0, 1850, [] { return text(TRANS().Name); }, QStringLiteral("@s25"));
    addField(l, detail, 2400, 0, 1850, [] { return text(TRANS().Add1); }, QStringLiteral("@s25"));
    addField(l, detail, 4300, 0, 1700, [] { return text(TRANS().Tel); }, QStringLiteral("@s15"));
    addField(l, detail, 2400, 1, 1850, [] { return text(TRANS().Add2); }, QStringLiteral("@s25"));
    addField(l, detail, 4300, 1, 1700, [] { return text(TRANS().Fax); }, QStringLiteral("@s15"));
    addField(l, detail, 2400, 2, 1850, [] { return text(TRANS().PostCode); }, QStringLiteral("@s4"));
    addField(l, detail, 4300, 2, 1700, [] { return text(TRANS().ContactPerson); }, QStringLiteral("@s25"));
    // Starts under the name column and runs to the right edge, 500 + 5500 = 6000, so the code
    // column stays open.
    addRule(l, detail, 500, 3 * LineHeight + 30, l.width - 500);
    finishList(l);
    return l;
}

} // namespace zrv02

using namespace zrv02;

void PRINTACCOUNTS()
{
    ListView view(ACCESS_MrAccs(), ACCS_ACCCODEKEY);
    // The account types of the current language lie in the program directory.
    if (!GLO_A01().isEmpty())
        view.addLookup(ACCESS_MrA01(), A01_TYPEOFDEDUCTIONKEY, [] { A01().TypeOfDeduction = ACCS().TypeOfDeduction; });
    // The progress text is taken from the field the view is ordered by. If the key is changed,
    // this callback must change with it, or progress would no longer follow the reading order.
    runList(accountsList(), view, [] { return text(ACCS().AccCode).toString(); }, true);
}

void PRINTSUPPLIERS()
{
    ListView view(ACCESS_MrSupp(), SUPP_SUPPCODEKEY);
    runList(suppliersList(), view, [] { return text(SUPP().SuppCode).toString(); }, true);
}

void PRINTITEMS()
{
    ListView view(ACCESS_MrItem(), ITEM_DESCRIPTIONKEY);
    // The callback puts the current item's supplier number into the SUPP buffer, from which the
    // lookup by supplier number is made for that row.
    view.addLookup(ACCESS_MrSupp(), SUPP_SUPPNUMBERKEY, [] { SUPP().SuppNumber = qint16(ITEM().SuppNumber); });
    // Items are read by description, so progress follows the description, compared without regard
    // to case. Leaving out computeItemValue would let each row and the total show whatever value
    // was last stored.
    runList(itemsList(), view, [] { return text(ITEM().Description).toString(); }, false, computeItemValue);
}

void PRINTVATRATES()
{
    ListView view(ACCESS_MrVat(), VAT_VATCODEKEY);
    runList(vatRatesList(), view, [] { return text(VAT().VatCode).toString(); }, false);
}

// Needs no lookup: the layout reads fields of the transporter record alone.
void PRINTTRANSPORTERS()
{
    ListView view(ACCESS_MrTrans(), TRANS_TRANSPORTCODEKEY);
    runList(transportersList(), view, [] { return text(TRANS().TransportCode).toString(); }, false);
}
