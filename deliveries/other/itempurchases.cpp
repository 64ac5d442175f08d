// ITEMPURCHASES, EDITPURCHASES and EDITPURCHASESDETAIL: purchases of stock items (packaging)
// from suppliers. A purchase (supplier, date, the supplier's invoice number, amount) has lines of
// item, quantity, cost and VAT. Saving a line receives it into its item's stock and average price
// and deleting it takes it out again, each in one transaction with the line's own write, so the
// stock never counts a line that was not saved. The header's amount is the lines' cost plus VAT;
// its supplier and date reach the lines when the purchase is saved with OK.
#include "deliveries/other/otherwindows.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include <QRect>
#include <QSize>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/ownrecord.h"
#include "base/dictionary/sharedprocedures.h"
#include "base/dictionary/stockfiles.h"
#include "deliveries/frame/frame.h"
#include "deliveries/other/formlines.h"
#include "deliveries/other/headerbuttons.h"
#include "deliveries/other/otherrules.h"
#include "deliveries/windowfiles.h"
#include "masterdata/masterprocedures.h"
#include "masterdata/procedurename.h"
#include "masterdata/rowtexts.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/decimal.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/browseview.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/records/transaction.h"
#include "runtime/security/accessguard.h"
#include "runtime/security/actionlist.h"
#include "runtime/security/windowrights.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/message.h"
#include "runtime/ui/updateform.h"
#include "runtime/ui/window.h"

namespace zrv05 {
namespace {

// The first argument of each Transaction::begin here, one value for the saving of lines, their
// deletion and the carry of supplier and date.
constexpr int LockSeconds = 1;
// The order of this list matters: the flags below are positions in it counted from 1, so Insert:3
// is 2, Change:3 is 3 and Delete:3 is 4. The entries after Access are also the names of the
// browse's buttons without their question mark. An entry put in between would shift the flags.
const char *const Actions = "Access|Insert:3|Change:3|Delete:3";
enum Flag : int { InsertFlag = 2, ChangeFlag, DeleteFlag };

template<size_t N>
QString textOf(const char (&field)[N])
{
    return QString::fromLatin1(field, int(N)).trimmed();
}

// A control's value may hold a Decimal, which is unwrapped here before Qt's own conversion is
// tried. Qt's conversion gives 0 for text that is not a number.
double numberOf(const QVariant &v)
{
    return v.canConvert<rt::Decimal>() ? v.value<rt::Decimal>().toDouble() : v.toDouble();
}

// The text is that of the current thread, so callers that roll back copy it first and report the
// failure itself, not whatever the rollback leaves behind.
QString reason()
{
    return rt::ThreadContext::current().errorText();
}

// The lines of the purchase in MrPurcH's buffer, each joined to its item.
void listLines(rt::Browse &lines, rt::BrowseView &view, std::initializer_list<const char *> columns)
{
    // The list is tied to MrPurcH's buffer, not to a number passed in: whatever purchase stands in
    // PURCH() decides which lines are read. Code that borrows PURCH() has to put the purchase back
    // before the list is read again.
    rt::RecordFile &headers = ACCESS_MrPurcH().file();
    const rt::FileDecl &ld = ACCESS_MrPurcD().file().decl();
    view.addFilterFile(headers);
    // The only join of the view, so the item is joined file 0, which the column loop below counts
    // on.
    view.addJoin(ACCESS_MrItem().file(), ITEM_ITEMNUMBERKEY, {ld.fieldIndex(QStringLiteral("PurcD:ItemNumber"))});
    const int order = lines.addSortOrder(PURCD_PURCHASENUMBERKEY, -1, rt::LocatorKind::None);
    lines.addRange(order, ld.fieldIndex(QStringLiteral("PurcD:PurchaseNumber")), headers,
                   headers.decl().fieldIndex(QStringLiteral("PurcH:PurchaseNumber")));
    // The prefix of a name chooses its file: "Item:Description" is looked up in the joined item,
    // "PurcD:Quantity" in the line itself. The names have to come in the order of the columns in
    // the list's format string.
    for (const char *c : columns) {
        const QString name = QString::fromLatin1(c);
        if (name.startsWith(QLatin1String("Item:")))
            lines.addColumn(ACCESS_MrItem().file().decl().fieldIndex(name), 0);
        else
            lines.addColumn(ld.fieldIndex(name));
    }
    // The line's own number is carried unseen; it is the key by which deleteLine and receiveLine
    // find a line again.
    lines.addHidden(ld.fieldIndex(QStringLiteral("PurcD:TranNumber")));
}

// ---------------------------------------------------------------- the browse

enum BrowseControl : int {
    // These numbers are the order in which declareBrowse adds its controls, counted from 1. A
    // control added to one has to be added at the same place in the other, or events reach the
    // wrong handler.
    HeaderList = 1, LineList, Select, Insert, Change, Delete, Sheet, NumberTab, SupplierTab, ChooseSupplier, Close, Help,
};

// One description of the browse's buttons, used twice in runBrowse: to attach them to the purchase
// list, and to guard them and let the line list follow the highlighted purchase.
constexpr HeaderButtons Buttons{.headerList = HeaderList, .select = Select, .insert = Insert, .change = Change,
                                .del = Delete, .close = Close, .insertFlag = InsertFlag};

std::unique_ptr<rt::Window> declareBrowse()
{
    auto window =
        std::make_unique<rt::Window>(QStringLiteral("QuickWindow"), QStringLiteral("Inventory Item Purchases"));
    rt::Window &w = *window;
    w.setProcedureName(QStringLiteral("ItemPurchases"));
    // Five columns, filled in the order of the addColumn calls in runBrowse: number, date,
    // supplier's invoice, supplier, amount.
    w.add({rt::ControlType::List, QStringLiteral("?Browse:1"), {}, {},
           QStringLiteral("28R(2)|M~Purc#~C(0)@n_5@44R(2)|M~Date~C(0)@d17@64L(2)|M~SuppInv#~@s15@"
                          "120L(2)|M~Supplier~@s30@60R(2)|M~Amount~C(0)@n-14.2b@"),
           {}, {}, QStringLiteral("Browsing Records")});
    // The four columns here have to match the names that runBrowse gives to listLines, in the same
    // order.
    w.add({rt::ControlType::List, QStringLiteral("?Browse:2"), {}, {},
           QStringLiteral("100L(2)|M~Item~@s25@60R(2)|M~Quantity~C(0)@n-14.3b@56R(2)|M~Cost Price~C(0)@n-13.2b@"
                          "64R(2)|M~Unit Price~C(0)@n-15.4b@"),
           {}, {}, QStringLiteral("The lines of the highlighted purchase")});
    rt::ControlDecl select{rt::ControlType::Button, QStringLiteral("?Select:2"), QStringLiteral("&Select")};
    select.hidden = true;
    w.add(select);
    w.add({rt::ControlType::Button, QStringLiteral("?Insert:3"), QStringLiteral("&Insert")});
    w.add({rt::ControlType::Button, QStringLiteral("?Change:3"), QStringLiteral("&Edit")});
    w.add({rt::ControlType::Button, QStringLiteral("?Delete:3"), QStringLiteral("&Delete")});
    const int sheet = w.add({rt::ControlType::Sheet, QStringLiteral("?CurrentTab")});
    // The tabs stand in the order of the sort orders added in runBrowse: purchase number first,
    // then supplier.
    w.add({rt::ControlType::Tab, {}, QStringLiteral("&Purchase #"), {}, {}, {}, {}, {}, sheet});
    const int supplierTab = w.add({rt::ControlType::Tab, {}, QStringLiteral("S&upplier"), {}, {}, {}, {}, {}, sheet});
    rt::ControlDecl choose{rt::ControlType::Button, {}, QStringLiteral("Select a Supplier")};
    choose.tip = QStringLiteral("Select a Supplier to filter on");
    choose.parent = supplierTab;
    w.add(choose);
    w.add({rt::ControlType::Button, QStringLiteral("?Close"), QStringLiteral("Close")});
    w.add({rt::ControlType::Button, QStringLiteral("?Help"), QStringLiteral("&Help")});
    // Only the count is checked here: twelve controls have to end on Help. Their order against the
    // enum is kept by hand.
    Q_ASSERT(w.lastControl() == Help);
    return window;
}

int runBrowse()
{
    const zrv04::ProcedureName named(ACCESS_MrPurcH().errors(), QStringLiteral("ItemPurchases"));
    rt::AccessGuard guard(QStringLiteral("ItemPurchases"), QString::fromLatin1(Actions));
    if (!guard.initialise()) {
        // The request is cleared on refusal just as it is further down on the normal path, so that
        // it is not left standing for the next procedure.
        GLOBALREQUEST() = 0;
        return ResponseCancelled;
    }
    WindowFiles files({&ACCESS_MrPurcD(), &ACCESS_MrSupp(), &ACCESS_MrItem()}, &RELATE_MrPurcH());
    if (!files.ok())
        return WindowFiles::notOpened();
    const std::unique_ptr<rt::Window> window = declareBrowse();
    rt::Window &w = *window;
    rt::RecordFile &headers = ACCESS_MrPurcH().file();
    const rt::FileDecl &hd = headers.decl();
    // The supplier the Supplier tab lists; none until one is chosen.
    rt::RecordFile chosen(hd);
    // A record buffer of its own, apart from PURCH(): scrolling the list changes PURCH(), and a
    // limit kept there would move with the highlighted row.
    chosen.clearBuffer();
    auto *limit = reinterpret_cast<MrPurcHRecord *>(chosen.buffer());
    limit->SuppNumber = -1;
    int answer = ResponseCancelled;
    {
        // The views and lists live in an inner block so that they are gone before files.close()
        // runs at the end. The limit record is declared outside it and so outlives the list that
        // reads it.
        rt::BrowseView headerView(headers);
        // The supplier is joined file 0 of this view; both the name column and the text built for
        // it below rely on that.
        headerView.addJoin(ACCESS_MrSupp().file(), SUPP_SUPPNUMBERKEY, {hd.fieldIndex(QStringLiteral("PurcH:SuppNumber"))});
        rt::Browse purchases(w, HeaderList, headerView, RELATE_MrPurcH());
        // A purchase with lines is kept by the files' restricted delete, which says why.
        Buttons.attach(purchases, guard, [] { EDITPURCHASES(); });
        purchases.setSheet(Sheet);
        (void)purchases.addSortOrder(PURCH_PURCHASENUMBERKEY, hd.fieldIndex(QStringLiteral("PurcH:PurchaseNumber")),
                                     rt::LocatorKind::Incremental);
        // The supplier order has no locator field, hence -1 and None; its range limits it to the
        // supplier in the limit record.
        const int bySupplier = purchases.addSortOrder(PURCH_SUPPNUMBERKEY, -1, rt::LocatorKind::None);
        purchases.addRange(bySupplier, hd.fieldIndex(QStringLiteral("PurcH:SuppNumber")), chosen,
                           hd.fieldIndex(QStringLiteral("PurcH:SuppNumber")));
        for (const char *f : {"PurcH:PurchaseNumber", "PurcH:PurchaseDate", "PurcH:SuppInvoiceNumber"})
            purchases.addColumn(hd.fieldIndex(QString::fromLatin1(f)));
        purchases.addColumn(ACCESS_MrSupp().file().decl().fieldIndex(QStringLiteral("Supp:Name")), 0);
        purchases.addColumn(hd.fieldIndex(QStringLiteral("PurcH:PurchaseAmount")));
        // Column 3, counted from 0, is the supplier: number, date and invoice come before it. Its
        // plain name is replaced by code and name together, with 30 matching the column's @s30
        // picture. A joined record shorter than the structure means there is no supplier to read,
        // and a dash is shown instead of reading past the bytes.
        zrv04::addRowText(w, purchases, 3, 30, [](const rt::BrowseRow &row) {
            const QByteArray &bytes = row.joined[0];
            if (bytes.size() < int(sizeof(MrSuppRecord)))
                return QStringLiteral(" - ");
            const auto *supplier = reinterpret_cast<const MrSuppRecord *>(bytes.constData());
            return zrv04::codeAndDescription(supplier->SuppCode, int(sizeof supplier->SuppCode), supplier->Name,
                                             int(sizeof supplier->Name));
        });

        // Cleared between the two lists, so that the request this window was called with is no
        // longer standing when the line list is built.
        GLOBALREQUEST() = 0;
        rt::BrowseView lineView(ACCESS_MrPurcD().file());
        rt::Browse lines(w, LineList, lineView, RELATE_MrPurcD());
        listLines(lines, lineView, {"Item:Description", "PurcD:Quantity", "PurcD:CostPrice", "PurcD:UnitPrice"});
        Buttons.guardAndFollow(w, guard, purchases, headers, lines);
        // Runs the supplier window in select mode. The response is set to 0 first, so that a
        // completed answer left by an earlier form is not taken for a choice, and the caller's
        // request is put back whether or not one was made. A cancelled choice leaves the limit and
        // the list as they were.
        w.on(rt::Event::Accepted, ChooseSupplier, [&] {
            const int saved = GLOBALREQUEST();
            GLOBALREQUEST() = RequestSelect;
            GLOBALRESPONSE() = 0;
            ::SUPPLIERS();
            GLOBALREQUEST() = saved;
            if (GLOBALRESPONSE() == ResponseCompleted) {
                // This writes straight into the range's limit record, and the refresh then reads
                // the list again under the new supplier. The supplier window leaves its choice in
                // SUPP().
                limit->SuppNumber = SUPP().SuppNumber;
                purchases.refresh(true);
                w.select(HeaderList);
            }
            GLOBALRESPONSE() = 0;
        });
        answer = w.ask();
    }
    return files.close(answer, true);
}

// ---------------------------------------------------------------- the purchase form

enum FormControl : int {
    // These numbers serve three places that have to agree: the order of the add calls in
    // declareForm, the index into FormPlaces, and the bindings in runForm. Date, for example, is
    // 6: the sixth control added, standing at FormPlaces[6], which is {74, 20, 60, 12}.
    SuppPrompt = 1, SuppCode, SuppButton, SuppName, DatePrompt, Date, InvoicePrompt, Invoice, AmountPrompt, Amount,
    Lines, LineInsert, LineChange, LineDelete,
    CostTotalPrompt, CostTotal, VatTotalPrompt, VatTotal, QtyTotalPrompt, QtyTotal,
    Ok, Cancel, FormHelp,
};

// Where each control of the purchase form stands, in dialog units: the header, the lines with
// their buttons, the totals and the form's buttons.
const QRect FormPlaces[] = {
    {},
    {6, 8, 66, 10}, {74, 6, 30, 12}, {106, 6, 16, 12}, {124, 6, 150, 12},          // supplier
    {6, 22, 66, 10}, {74, 20, 60, 12},                                             // date
    {6, 36, 66, 10}, {74, 34, 80, 12},                                             // invoice
    {6, 50, 66, 10}, {74, 48, 70, 12},                                             // amount
    {6, 66, 348, 110},                                                             // lines
    {194, 180, 50, 14}, {248, 180, 50, 14}, {302, 180, 50, 14},
    {6, 200, 50, 10}, {58, 198, 56, 12}, {120, 200, 50, 10}, {172, 198, 56, 12},   // totals
    {234, 200, 52, 10}, {288, 198, 66, 12},
    {194, 218, 50, 14}, {248, 218, 50, 14}, {302, 218, 50, 14},                    // OK, Cancel, Help
};

std::unique_ptr<rt::Window> declareForm()
{
    auto window = std::make_unique<rt::Window>(QStringLiteral("QuickWindow"), QStringLiteral("Edit Item Purchases"),
                                               QSize(360, 238));
    rt::Window &w = *window;
    w.setProcedureName(QStringLiteral("EditPurchases"));
    // The place is looked up before the control is added, so the next number is lastControl() + 1.
    // The first control takes entry 1, which is why entry 0 of the table is empty.
    auto add = [&w](rt::ControlDecl d) {
        d.at = FormPlaces[w.lastControl() + 1];
        return w.add(d);
    };
    auto prompt = [&add](const char *text) { add({rt::ControlType::Prompt, {}, QString::fromUtf8(text)}); };
    // Fields the user can read but not type in: the supplier's name, the amount and the three
    // totals are worked out or looked up by runForm.
    auto shown = [&add](const char *picture) {
        rt::ControlDecl s{rt::ControlType::Entry, {}, {}, QString::fromLatin1(picture)};
        s.readOnly = true;
        add(s);
    };
    prompt("&Supplier .:");
    add({rt::ControlType::Entry, {}, {}, QStringLiteral("@s4")});
    rt::ControlDecl lookup{rt::ControlType::Button, {}, QStringLiteral("...")};
    lookup.icon = QStringLiteral("Find.ico");
    lookup.tip = QStringLiteral("Look up the suppliers");
    add(lookup);
    shown("@s25");
    prompt("&Purchase Date .:");
    add({rt::ControlType::Entry, {}, {}, QStringLiteral("@d17")});
    prompt("In&voice Number .:");
    add({rt::ControlType::Entry, {}, {}, QStringLiteral("@s15")});
    prompt("Purchase Amount .:");
    shown("@n-14.2b");
    add({rt::ControlType::List, QStringLiteral("?Browse:1"), {}, {},
         QStringLiteral("60R(2)|M~Quantity~C(0)@n-14.3b@100L(2)|M~Item~@s25@56R(2)|M~Excl Amount~C(0)@n-13.2b@"
                        "56R(2)|M~Unit Price~C(0)@n-13.4b@56R(2)|M~Vat Part~C(0)@n13.2b@"),
         {}, {}, QStringLiteral("The lines of the purchase")});
    add({rt::ControlType::Button, QStringLiteral("?Insert:2"), QStringLiteral("&Insert")});
    add({rt::ControlType::Button, QStringLiteral("?Change:2"), QStringLiteral("&Edit")});
    add({rt::ControlType::Button, QStringLiteral("?Delete:2"), QStringLiteral("&Delete")});
    prompt("Excl Total:");
    shown("@n13.2b");
    prompt("Vat Total:");
    shown("@n13.2b");
    prompt("Total Qty:");
    shown("@n8b");
    rt::ControlDecl ok{rt::ControlType::Button, QStringLiteral("?OK"), QStringLiteral("&OK")};
    ok.defaultButton = true;
    add(ok);
    add({rt::ControlType::Button, QStringLiteral("?Cancel"), QStringLiteral("Cancel")});
    add({rt::ControlType::Button, QStringLiteral("?Help"), QStringLiteral("&Help")});
    Q_ASSERT(w.lastControl() == FormHelp);
    // The table's length is checked when compiling and the number of controls when running with
    // assertions on; together they keep table, enum and add calls equally long.
    static_assert(std::size(FormPlaces) == FormHelp + 1);
    return window;
}

// Each line of purchase `number`, in key order; `visit` answers false to stop.
template<typename Visit>
bool eachLine(qint32 number, Visit visit)
{
    // The walk uses the shared file and leaves PURCD() on whatever was read last, so callers must
    // not need its contents afterwards. A purchase without lines answers true without calling
    // visit.
    rt::RecordFile &file = ACCESS_MrPurcD().file();
    file.clearBuffer();
    // Only the purchase number is filled in after the clear, so reading starts at the first line
    // of that purchase. The loop ends at the first line bearing another number, or when there is
    // nothing more to read.
    PURCD().PurchaseNumber = number;
    file.setFromBuffer(PURCD_PURCHASENUMBERKEY);
    while (ACCESS_MrPurcD().next() && PURCD().PurchaseNumber == number)
        if (!visit())
            return false;
    return true;
}

// The purchase's supplier and date into each of its lines that carries others, in one transaction.
bool carryToLines(const MrPurcHRecord &purchase, QString *why)
{
    rt::Transaction transaction;
    if (!transaction.begin(LockSeconds, {&ACCESS_MrPurcD().file()})) {
        *why = reason();
        return false;
    }
    // The walk is by purchase number, which the update leaves alone. A false answer here means
    // that an update failed: it stops the walk at once, and nothing is committed.
    const bool walked = eachLine(purchase.PurchaseNumber, [&purchase] {
        MrPurcDRecord &line = PURCD();
        // Lines that already agree are passed over without a write, so saving a purchase whose
        // supplier and date did not change rewrites none of them.
        if (line.SuppNumber == purchase.SuppNumber && line.PurchaseDate == purchase.PurchaseDate)
            return true;
        line.SuppNumber = purchase.SuppNumber;
        line.PurchaseDate = purchase.PurchaseDate;
        return ACCESS_MrPurcD().tryUpdate();
    });
    if (!walked || !transaction.commit()) {
        *why = reason();
        return false;
    }
    return true;
}

// The highlighted line deleted with its stock taken out again, in one transaction.
void deleteLine()
{
    // A copy, because PURCD() is cleared further down to read the line again, while its item,
    // quantity and price are still needed before that.
    const MrPurcDRecord line = PURCD();
    rt::Transaction transaction;
    // Both files belong to the transaction, since the item's stock and the line have to change
    // together or not at all.
    if (!transaction.begin(LockSeconds, {&ACCESS_MrPurcD().file(), &ACCESS_MrItem().file()})) {
        reportTransactionError(reason());
        return;
    }
    ACCESS_MrItem().file().clearBuffer();
    ITEM().ItemNumber = line.ItemNumber;
    bool written = true;
    // Item number 0 means that the line has no item and is not looked up. A missing item does not
    // stop the deletion: the line still goes, and the user is told once that is committed.
    const bool found = line.ItemNumber != 0 && ACCESS_MrItem().tryFetch(ITEM_ITEMNUMBERKEY);
    if (found) {
        // The stock on hand and average price are worked out from the item as just read inside the
        // transaction, not from what the list showed.
        const StockLevel after = stockReversal({ITEM().StockOnHand, ITEM().AvePrice}, line.Quantity, line.UnitPrice);
        ITEM().StockOnHand = after.onHand;
        ITEM().AvePrice = after.averagePrice;
        written = ACCESS_MrItem().tryUpdate();
    }
    // The line is read again by its own number before it is deleted. If another station has
    // deleted it already, the read fails and the stock change above is rolled back with it, so the
    // same quantity is not taken out twice.
    ACCESS_MrPurcD().file().clearBuffer();
    PURCD().TranNumber = line.TranNumber;
    written = written && ACCESS_MrPurcD().tryFetch(PURCD_TRANNUMBERKEY) && ACCESS_MrPurcD().tryDelete();
    if (!written || !transaction.commit()) {
        // The reason is taken before the rollback, and the message comes after it, so that no
        // transaction stays open while the user reads.
        const QString why = reason();
        transaction.rollback();
        reportTransactionError(why);
        return;
    }
    if (!found)
        rt::message(inLanguage("Unable to find the Item ...", "Kry nie die Item nie ..."),
                    inLanguage("Problems! Updating Stock Levels", "Probleme! Hernu Voorraad op Hande!"),
                    rt::MessageIcon::Exclamation);
}

int runForm()
{
    WindowFiles files({&ACCESS_MrPurcD(), &ACCESS_MrSupp(), &ACCESS_MrItem(), &ACCESS_MrVat()});
    const std::unique_ptr<rt::Window> window = declareForm();
    rt::Window &w = *window;
    int answer = ResponseCancelled;
    bool view = false;
    {
        rt::UpdateForm form(w, RELATE_MrPurcH());
        // Noted now because GLOBALREQUEST() is changed further down, while the line list and the
        // code after the form still need to know whether this is only a view.
        view = form.request() == RequestView;
        const rt::FileDecl &hd = ACCESS_MrPurcH().file().decl();
        auto field = [&hd](const char *name) { return hd.fieldIndex(QString::fromLatin1(name)); };
        form.bind(Date, field("PurcH:PurchaseDate"));
        form.bind(Invoice, field("PurcH:SuppInvoiceNumber"));
        form.bind(Amount, field("PurcH:PurchaseAmount"));
        form.setOkControl(Ok);
        form.setCancelControl(Cancel);
        form.setHistoryFields({Date, Invoice, Amount});
        // A new purchase starts with today's date; the user can still change it.
        form.setPriming([] { PURCH().PurchaseDate = rt::today(); });
        // The amount is the lines' cost plus VAT as they stand when the purchase is written, not
        // as its list last showed them: another station may have written a line since.
        form.setWorkOut([] {
            // An OwnRecord has its own buffer, so this sum leaves PURCD() and the line list's
            // place in the file undisturbed while the form is being saved.
            zrv01::OwnRecord<MrPurcDRecord> lines(zrv01::FileId::MrPurcD);
            if (!lines.file.open())
                return false;
            const qint32 number = PURCH().PurchaseNumber;
            lines.rec.PurchaseNumber = number;
            lines.file.setFromBuffer(PURCD_PURCHASENUMBERKEY, 1);
            double cost = 0, vat = 0;
            while (lines.file.next() && lines.rec.PurchaseNumber == number) {
                cost += lines.rec.CostPrice;
                vat += lines.rec.VatPart;
            }
            // The loop ends normally in two ways: no record is left, or the next one belongs to
            // another purchase, which leaves code 0. Any other code is a failed read, and saving
            // is refused rather than storing the sum of only some lines.
            if (lines.file.errorCode() != rt::fileerror::NoRecord && lines.file.errorCode() != 0)
                return false;
            // Two lines costing 100 and 50 with VAT parts of 15 and 7.50 give an amount of 172.50.
            // A purchase without lines gets 0.
            PURCH().PurchaseAmount = cost + vat;
            return true;
        });
        const rt::FileDecl &sd = ACCESS_MrSupp().file().decl();
        // The user types the supplier's code, but the purchase stores its number. That is why two
        // keys are given: the code key finds what was typed, and the number key finds the supplier
        // of a purchase already on file. The name is for display only.
        rt::UpdateForm::CodeLookup supplier;
        supplier.entry = SuppCode;
        supplier.button = SuppButton;
        supplier.display = SuppName;
        supplier.other = &ACCESS_MrSupp();
        supplier.codeKey = SUPP_SUPPCODEKEY;
        supplier.codeField = sd.fieldIndex(QStringLiteral("Supp:SuppCode"));
        supplier.numberKey = SUPP_SUPPNUMBERKEY;
        supplier.numberField = sd.fieldIndex(QStringLiteral("Supp:SuppNumber"));
        supplier.descriptionField = sd.fieldIndex(QStringLiteral("Supp:Name"));
        supplier.recordField = field("PurcH:SuppNumber");
        supplier.next = Date;
        supplier.lookup = [] { ::SUPPLIERS(); };
        form.addCodeLookup(supplier);

        // Set before the line list is built, so that a purchase opened for viewing has its lines
        // under a view request too.
        GLOBALREQUEST() = view ? RequestView : 0;
        rt::BrowseView lineView(ACCESS_MrPurcD().file());
        rt::Browse lines(w, Lines, lineView, RELATE_MrPurcD());
        listLines(lines, lineView,
                  {"PurcD:Quantity", "Item:Description", "PurcD:CostPrice", "PurcD:UnitPrice", "PurcD:VatPart"});
        // A new purchase is written when its first line is about to be, so that the line
        // carries its number; the line form takes the supplier and date as they stand.
        bool written = false;   // a new purchase is on file
        // Ties the lines' purchase number to the header's. The last member builds the purchase's
        // name when it is called, from the number then in PURCH(), so both language texts need
        // their %1.
        const HeaderLink link{&RELATE_MrPurcD(),
                              ACCESS_MrPurcD().file().decl().fieldIndex(QStringLiteral("PurcD:PurchaseNumber")),
                              &ACCESS_MrPurcH(), PURCH_PURCHASENUMBERKEY, field("PurcH:PurchaseNumber"),
                              [] { return rt::inLanguage("purchase %1", "aankoop %1").arg(PURCH().PurchaseNumber); }};
        FormLines{LineInsert, LineChange, LineDelete}.attach(form, lines, view, written, PURCH, EDITPURCHASESDETAIL,
                                                             link);
        // The line goes with its stock in the confirmation; the list deletes nothing more.
        lines.setConfirmDelete([] {
            // Whatever the user answers, the result is false, as the deletion has been done here
            // by then. The purchase being edited exists only in PURCH() with what has been typed
            // so far, so it is copied and put back around the file work.
            if (FCDELETE()) {
                const MrPurcHRecord purchase = PURCH();
                deleteLine();
                PURCH() = purchase;
            }
            return false;
        });
        // The totals, and the amount of the purchase: the lines' cost plus VAT.
        lines.addAfterRefreshHook([&] {
            double cost = 0, vat = 0, quantity = 0;
            std::vector<rt::BrowseRow> rows;
            // The totals are summed over the whole purchase, not just the rows on screen. If the
            // read fails, the figures shown before stay.
            if (!lineView.read(nullptr, true, 1000000, &rows))
                return;
            for (const rt::BrowseRow &row : rows) {
                const auto *line = reinterpret_cast<const MrPurcDRecord *>(row.record.constData());
                const double c = line->CostPrice, v = line->VatPart, q = line->Quantity;
                cost += c;
                vat += v;
                // Each quantity is cut to whole units before it is added, so two lines of 2.5
                // count as 4, not 5. Cost and VAT are summed as they stand.
                quantity += std::trunc(q);
            }
            w.setValue(CostTotal, QVariant::fromValue(rt::Decimal::fromDouble(cost, 2)));
            w.setValue(VatTotal, QVariant::fromValue(rt::Decimal::fromDouble(vat, 2)));
            w.setValue(QtyTotal, qint64(quantity));
            // The buffer gets the amount as well as the screen, so that the record and the form
            // agree while lines are being added. It is summed again from the file when the
            // purchase is written.
            PURCH().PurchaseAmount = cost + vat;
            w.setValue(Amount, QVariant::fromValue(rt::Decimal::fromDouble(cost + vat, 2)));
        });
        // Cancel of a new purchase written for its lines removes it through the files' rules:
        // while it has lines they keep it (and say so), and it is kept as it was typed. One another
        // station deleted is gone already: a purchase that took its number since stays.
        w.addEventFilter([&](rt::Window &, const rt::WindowEvent &e) {
            // Closing the window counts as Cancel, so both ways out treat a purchase already
            // written for its lines alike. From this filter, true lets the event go on and false
            // stops it.
            const bool closing =
                e.event == rt::Event::CloseWindow || (e.event == rt::Event::Accepted && e.control == Cancel);
            if (!closing || !written)
                return true;
            (void)form.takeRecord();
            // The typed values are brought into PURCH() and copied first, because the fetch below
            // overwrites the buffer with the record on file.
            const MrPurcHRecord kept = PURCH();
            ACCESS_MrPurcH().file().clearBuffer();
            PURCH().PurchaseNumber = kept.PurchaseNumber;
            // Finding the number on file is not enough: the record also has to be the one this
            // form wrote. If it is not, there is nothing of ours to delete, and that counts as
            // done.
            const bool ours = ACCESS_MrPurcH().tryFetch(PURCH_PURCHASENUMBERKEY) && form.isWrittenRecord();
            const bool deleted = !ours || RELATE_MrPurcH().deleteRecord();
            PURCH() = kept;
            if (deleted) {
                // With the flag cleared, a further closing event passes straight through instead
                // of trying the deletion again.
                written = false;
                return true;
            }
            // The purchase could not be removed, so the form is completed with the typed values,
            // and the cancelling event itself goes no further.
            form.completeForm();
            return false;
        });
        answer = form.run();
    }
    // The supplier and date saved with the purchase reach its lines now, not before.
    if (answer == ResponseCompleted && !view) {
        // By now the purchase itself is saved, so a failure to carry its supplier and date is only
        // reported and does not change the answer. The copy keeps PURCH() the same for the caller.
        const MrPurcHRecord purchase = PURCH();
        QString why;
        if (!carryToLines(purchase, &why))
            reportTransactionError(why);
        PURCH() = purchase;
    }
    return files.close(answer);
}

// ---------------------------------------------------------------- the line form

enum LineControl : int {
    // As in the purchase form, these numbers have to follow the add calls in declareLine and the
    // entries of LinePlaces. VatStatus is the group, and the two radios come directly after it.
    ItemPrompt = 1, ItemDesc, ItemButton, QuantityPrompt, Quantity, CostPrompt, Cost, UnitPrompt, UnitPrice,
    VatPrompt, VatCode, VatButton, VatName, VatStatus, Inclusive, Exclusive, VatPartPrompt, VatPart,
    LineOk, LineCancel,
};

// Where each control of the line form stands, in dialog units (radios within their group).
const QRect LinePlaces[] = {
    {},
    {6, 8, 70, 10}, {78, 6, 110, 12}, {190, 6, 16, 12},            // item
    {6, 22, 70, 10}, {78, 20, 50, 12},                             // quantity
    {6, 36, 70, 10}, {78, 34, 64, 12},                             // cost
    {6, 50, 70, 10}, {78, 48, 64, 12},                             // unit price
    {6, 64, 70, 10}, {78, 62, 20, 12}, {100, 62, 16, 12}, {118, 62, 110, 12},   // VAT code
    {6, 76, 222, 26}, {8, 12, 100, 10}, {112, 12, 100, 10},        // VAT status and its radios
    {6, 110, 70, 10}, {78, 108, 64, 12},                           // VAT part
    {124, 128, 50, 14}, {178, 128, 50, 14},                        // OK, Cancel
};

std::unique_ptr<rt::Window> declareLine()
{
    auto window = std::make_unique<rt::Window>(QStringLiteral("QuickWindow"), QStringLiteral("Edit Item Purchases"),
                                               QSize(234, 148));
    rt::Window &w = *window;
    w.setProcedureName(QStringLiteral("EditPurchasesDetail"));
    auto add = [&w](rt::ControlDecl d) {
        // As in declareForm, the number the control is about to get chooses its place, so entry 0
        // stays unused.
        d.at = LinePlaces[w.lastControl() + 1];
        return w.add(d);
    };
    auto prompt = [&add](const char *text) { add({rt::ControlType::Prompt, {}, QString::fromUtf8(text)}); };
    auto lookup = [&add](const char *tip) {
        rt::ControlDecl b{rt::ControlType::Button, {}, QStringLiteral("...")};
        b.icon = QStringLiteral("Find.ico");
        b.tip = QString::fromUtf8(tip);
        add(b);
    };
    prompt("&Item .:");
    add({rt::ControlType::Entry, {}, {}, QStringLiteral("@s25")});
    lookup("Look up Items");
    prompt("&Quantity .:");
    add({rt::ControlType::Entry, {}, {}, QStringLiteral("@n8b")});
    prompt("Total &Cost .:");
    add({rt::ControlType::Entry, {}, {}, QStringLiteral("@n-13.2b")});
    prompt("Unit Price .:");
    add({rt::ControlType::Entry, {}, {}, QStringLiteral("@n-15.4b")});
    prompt("&Vat Code .:");
    add({rt::ControlType::Entry, {}, {}, QStringLiteral("@s2")});
    lookup("Look up VAT Rates");
    rt::ControlDecl name{rt::ControlType::Entry, {}, {}, QStringLiteral("@s25")};
    name.readOnly = true;
    add(name);
    // The group's value is the number of the chosen radio in the order they are added: 1 for
    // Inclusive, 2 for Exclusive. The line form turns these into 'I' and 'E', so the radios must
    // not change places.
    const int option = add({rt::ControlType::Option, {}, QStringLiteral("Vat &Status")});
    add({rt::ControlType::Radio, {}, QStringLiteral("Inclusive"), {}, {}, {}, {}, {}, option});
    add({rt::ControlType::Radio, {}, QStringLiteral("Exclusive"), {}, {}, {}, {}, {}, option});
    prompt("Vat &Part .:");
    add({rt::ControlType::Entry, {}, {}, QStringLiteral("@n13.2b")});
    rt::ControlDecl ok{rt::ControlType::Button, QStringLiteral("?OK"), QStringLiteral("&OK")};
    ok.defaultButton = true;
    add(ok);
    add({rt::ControlType::Button, QStringLiteral("?Cancel"), QStringLiteral("Cancel")});
    Q_ASSERT(w.lastControl() == LineCancel);
    static_assert(std::size(LinePlaces) == LineCancel + 1);
    return window;
}

// The line as its form found it: what its stock receipt takes out before it puts the line in.
struct Opened
{
    // All zeros stand for a line that held nothing yet, as with a new one: the receipt then has
    // nothing to take out.
    qint32 item = 0;
    double quantity = 0;   // whole units
    double unitPrice = 0;
};

// Receives the line in MrPurcD's buffer into its item's stock, taking out what it held when its
// form opened, and writes the line, in one transaction. A line moved to another item gives the
// earlier item its stock back. False after telling the user why (nothing written).
bool receiveLine(const Opened &before, bool stored, const QString &itemText, const QString &caption)
{
    // The copy is the line as the form wants it saved. PURCD() is cleared and refilled below, and
    // is set back from this copy both before the write and after a failure.
    const MrPurcDRecord line = PURCD();
    rt::Transaction transaction;
    if (!transaction.begin(LockSeconds, {&ACCESS_MrPurcD().file(), &ACCESS_MrItem().file()})) {
        reportTransactionError(reason());
        return false;
    }
    // The item and VAT code shown in the form must still be the ones on file.
    if (!RELATE_MrPurcD().chosenStillStored()) {
        transaction.rollback();
        rt::message(RELATE_MrPurcD().choiceRefused(), caption, rt::MessageIcon::Exclamation);
        return false;
    }
    // Leaves the item in ITEM() when it is found. Number 0 counts as no item and is not looked up.
    auto readItem = [](qint32 number) {
        ACCESS_MrItem().file().clearBuffer();
        ITEM().ItemNumber = number;
        return number != 0 && ACCESS_MrItem().tryFetch(ITEM_ITEMNUMBERKEY);
    };
    bool written = true;
    Opened taken = before;
    // When a stored line of 10 units moves from one item to another, the 10 go out of the first
    // item here, and emptying `taken` makes the second receive the new quantity with nothing taken
    // out. An earlier item no longer on file is passed over.
    if (stored && before.item != line.ItemNumber) {
        if (readItem(before.item)) {
            const StockLevel back = stockReversal({ITEM().StockOnHand, ITEM().AvePrice}, before.quantity,
                                                  before.unitPrice);
            ITEM().StockOnHand = back.onHand;
            ITEM().AvePrice = back.averagePrice;
            written = ACCESS_MrItem().tryUpdate();
        }
        taken = {};
    }
    const bool found = written && readItem(line.ItemNumber);
    if (found) {
        // With the item unchanged, one step takes out the old quantity and puts in the new: a line
        // changed from 10 to 12 units adds 2 to the stock. Working from what the line held on
        // opening keeps a repeated edit from counting the whole quantity again.
        const StockLevel after = stockReceipt({ITEM().StockOnHand, ITEM().AvePrice}, taken.quantity, taken.unitPrice,
                                              line.Quantity, line.UnitPrice);
        ITEM().StockOnHand = after.onHand;
        ITEM().AvePrice = after.averagePrice;
        written = ACCESS_MrItem().tryUpdate();
    }
    if (written) {
        PURCD() = line;
        if (stored) {
            // A stored line is read again by its own number so that the update applies to the
            // record on file; if it is gone, the save fails and the stock is rolled back. That
            // read overwrites the buffer, so the edited values are put over it once more before
            // the update.
            ACCESS_MrPurcD().file().clearBuffer();
            PURCD().TranNumber = line.TranNumber;
            written = ACCESS_MrPurcD().tryFetch(PURCD_TRANNUMBERKEY);
            PURCD() = line;
            written = written && ACCESS_MrPurcD().tryUpdate();
        } else {
            written = ACCESS_MrPurcD().tryInsert();
        }
    }
    if (!written || !transaction.commit()) {
        // The reason is kept before the rollback, and the buffer is given the typed line again so
        // that the user can correct it and try once more.
        const QString why = reason();
        transaction.rollback();
        PURCD() = line;
        reportTransactionError(why);
        return false;
    }
    // A line whose item is not on file is saved all the same, without any stock change. The user
    // learns of it only after the commit.
    if (!found)   // its title reads the same in both languages
        rt::message(inLanguage("Unable to find Item ", "Kry nie Item ") + itemText + inLanguage(" ...", " nie ..."),
                    QStringLiteral("Error! Updating Stock Levels"), rt::MessageIcon::Exclamation);
    return true;
}

int runLine()
{
    WindowFiles files({&ACCESS_MrItem(), &ACCESS_MrVat()}, &RELATE_MrPurcD());
    if (!files.ok())
        return WindowFiles::notOpened();
    const std::unique_ptr<rt::Window> window = declareLine();
    rt::Window &w = *window;
    // The header as the purchase form has it now, unsaved typing included. New lines take their
    // number, supplier and date from it, and it is put back into PURCH() when this form ends.
    const MrPurcHRecord purchase = PURCH();
    int answer = ResponseCancelled;
    {
        rt::UpdateForm form(w, RELATE_MrPurcD());
        const int request = form.request();
        const bool view = request == RequestView;
        const rt::FileDecl &ld = ACCESS_MrPurcD().file().decl();
        auto field = [&ld](const char *name) { return ld.fieldIndex(QString::fromLatin1(name)); };
        form.bind(Quantity, field("PurcD:Quantity"));
        form.bind(Cost, field("PurcD:CostPrice"));
        form.bind(UnitPrice, field("PurcD:UnitPrice"));
        form.bind(VatPart, field("PurcD:VatPart"));
        form.setOkControl(LineOk);
        form.setCancelControl(LineCancel);
        form.setHistoryFields({Quantity, Cost, UnitPrice, VatCode, VatPart});
        // The purchase number has to be in the line before it is written, since that alone ties it
        // to its purchase. VAT status starts as 'I', inclusive.
        form.setPriming([&purchase] {
            PURCD().PurchaseNumber = purchase.PurchaseNumber;
            PURCD().SuppNumber = purchase.SuppNumber;
            PURCD().PurchaseDate = purchase.PurchaseDate;
            PURCD().VatStatus[0] = 'I';
        });
        const rt::FileDecl &id = ACCESS_MrItem().file().decl();
        // An item is typed by its description while its number is stored in the line. The
        // description is already in the entry, so no display field is needed.
        rt::UpdateForm::CodeLookup item;
        item.entry = ItemDesc;
        item.button = ItemButton;
        item.other = &ACCESS_MrItem();
        item.codeKey = ITEM_DESCRIPTIONKEY;
        item.codeField = id.fieldIndex(QStringLiteral("Item:Description"));
        item.numberKey = ITEM_ITEMNUMBERKEY;
        item.numberField = id.fieldIndex(QStringLiteral("Item:ItemNumber"));
        item.recordField = field("PurcD:ItemNumber");
        item.next = Quantity;
        item.lookup = [] { ::ITEMS(); };
        form.addCodeLookup(item);
        const rt::FileDecl &vd = ACCESS_MrVat().file().decl();
        rt::UpdateForm::CodeLookup vat;
        vat.entry = VatCode;
        vat.button = VatButton;
        vat.display = VatName;
        vat.other = &ACCESS_MrVat();
        vat.codeKey = VAT_VATCODEKEY;
        vat.codeField = vd.fieldIndex(QStringLiteral("Vat:VatCode"));
        // Here the line stores the VAT code itself, not a number, so the same key and field serve
        // for both finding what was typed and finding what is stored.
        vat.numberKey = VAT_VATCODEKEY;
        vat.numberField = vat.codeField;
        vat.descriptionField = vd.fieldIndex(QStringLiteral("Vat:Description"));
        vat.recordField = field("PurcD:VatCode");
        vat.next = VatStatus;
        vat.lookup = [] { ::VATRATES(); };
        form.addCodeLookup(vat);

        Opened before;
        // The amount as the user entered it: the VAT split always starts from it, so working the
        // split out again never splits an already reduced cost.
        double entered = 0;
        // True to begin with, so a stored line that is opened and saved unchanged keeps its
        // figures and is not worked out again.
        bool split = true;   // the shown cost, VAT and unit price follow from what is entered
        if (request != RequestInsert) {
            const MrPurcDRecord &line = PURCD();
            // Taken from the buffer before the user can change anything; receiveLine later takes
            // exactly this out of the stock. The quantity is cut to whole units, so 7.5 is held as
            // 7.
            before = {line.ItemNumber, std::trunc(line.Quantity), line.UnitPrice};
            // Rebuilds what the user once typed. An exclusive line stores its cost as typed; an
            // inclusive one stores it without VAT, so a cost of 100 with a VAT part of 15 was
            // typed as 115.
            entered = line.VatStatus[0] == 'E' ? line.CostPrice : line.CostPrice + line.VatPart;
        }
        auto statusShown = [&w] { return w.value(VatStatus).toInt() == 2 ? 'E' : 'I'; };
        // Brings the typed fields into the line, works out cost, VAT, amount and unit price from
        // `entered`, and shows the results. If the fields cannot be taken over, nothing changes
        // and the split stays marked as it was.
        auto workOutVat = [&] {
            if (!form.takeRecord())
                return;
            MrPurcDRecord &line = PURCD();
            line.VatStatus[0] = statusShown();
            ACCESS_MrVat().file().clearBuffer();
            std::memcpy(VAT().VatCode, line.VatCode, sizeof line.VatCode);
            // A VAT code that is not on file, or left blank without a matching record, is worked
            // out at a rate of 0.
            const double rate = ACCESS_MrVat().tryFetch(VAT_VATCODEKEY) ? double(VAT().VatRate) : 0;
            const PurchaseVat v = purchaseVat(entered, rate, line.VatStatus[0] == 'I', line.Quantity);
            line.CostPrice = v.cost;
            line.VatPart = v.vat;
            line.PurchaseAmount = v.amount;
            line.UnitPrice = v.unitPrice;
            w.setValue(Cost, line.CostPrice);
            w.setValue(UnitPrice, line.UnitPrice);
            w.setValue(VatPart, line.VatPart);
            split = true;
        };
        // Only a cost typed by the user becomes the new starting amount. The work is put off until
        // the VAT part is entered or OK is pressed, so several fields can be changed first.
        w.on(rt::Event::Accepted, Cost, [&] {
            entered = numberOf(w.value(Cost));
            split = false;
        });
        // These change the split but not the amount it starts from, so they only mark it out of
        // date.
        for (int c : {Quantity, VatCode, Inclusive, Exclusive, VatStatus})
            w.on(rt::Event::Accepted, c, [&split] { split = false; });
        // Worked out on entering the field, so the user sees the calculated VAT part and can still
        // type over it: accepting that field does not mark the split out of date, and OK then
        // keeps the typed figure. Entering the field again works it out afresh.
        w.on(rt::Event::Selected, VatPart, workOutVat);
        w.addAfterOpenHook([&, view](rt::Window &win) {
            // The status is not bound to the form, so it is shown by hand here and read back
            // through statusShown. Anything but 'E' shows as Inclusive.
            win.setValue(VatStatus, PURCD().VatStatus[0] == 'E' ? 2 : 1);
            if (view)
                for (int c : {ItemButton, VatButton, Inclusive, Exclusive})
                    win.setEnabled(c, false);
        });
        // OK: a split left out of date since the amount, quantity, code or status changed is
        // worked out first; then the stock and the line are written together.
        w.addEventFilter([&](rt::Window &, const rt::WindowEvent &e) {
            // Only OK on an editable line matters here; other events pass untouched. The filter
            // lets OK go on afterwards, so the form writes the line with the fresh figures.
            if (view || e.event != rt::Event::Accepted || e.control != LineOk)
                return true;
            if (!split)
                workOutVat();
            return true;
        });
        form.setWrite([&] {
            // The status is taken from the radios again, and the amount is summed from cost and
            // VAT part, because a VAT part typed over the calculated one would otherwise leave the
            // old amount in the line.
            PURCD().VatStatus[0] = statusShown();
            PURCD().PurchaseAmount = PURCD().CostPrice + PURCD().VatPart;
            const bool stored = request != RequestInsert;
            // Takes the place of a plain write of the record. On false, receiveLine has already
            // told the user why, and `before` is kept so that another try still takes out the
            // right quantity.
            if (!receiveLine(before, stored, w.value(ItemDesc).toString().trimmed(), w.caption()))
                return false;
            // The next line of a series starts afresh.
            before = {};
            // Without this, the next new line would start with the last one's cost as its entered
            // amount.
            entered = 0;
            return true;
        });
        answer = form.run();
    }
    // Work on the files may have changed PURCH(), and the purchase form that called this one goes
    // on using it.
    PURCH() = purchase;
    return files.close(answer);
}

} // namespace

// This and the two functions below only build and hand over a window: no files are opened, no
// handlers attached and nothing is run.
std::unique_ptr<rt::Window> itemPurchasesWindow()
{
    return declareBrowse();
}

std::unique_ptr<rt::Window> editPurchasesWindow()
{
    return declareForm();
}

std::unique_ptr<rt::Window> editPurchasesDetailWindow()
{
    return declareLine();
}

} // namespace zrv05

void ITEMPURCHASES()
{
    zrv05::runBrowse();
}

// Also called from the purchase list's buttons in runBrowse; which purchase it works on, and how,
// comes through the shared request and PURCH(), not through arguments.
void EDITPURCHASES()
{
    zrv05::runForm();
}

// Handed to FormLines by the purchase form, and expects that form's purchase in PURCH() when it
// starts.
void EDITPURCHASESDETAIL()
{
    zrv05::runLine();
}
