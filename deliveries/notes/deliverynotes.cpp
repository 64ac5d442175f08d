// DELIVERYNOTES: the delivery notes sent to markets on eight tabs, the lines of the highlighted
// note under them, the totals of both lists, and the buttons and popup menus that lead to the
// note form, the sales advices, the payments, the printouts and the additions. A note is deleted
// with its lines in one transaction that gives their packaging back and frees their pallets.
// Windows of other parts of the program that are not there yet leave their buttons and menu
// items disabled.
#include "deliveries/deliveryprocedures.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/sharedprocedures.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/quantitypicture.h"
#include "deliveries/deliverywindows.h"
#include "deliveries/notes/linecodes.h"
#include "deliveries/frame/frame.h"
#include "deliveries/notes/deliverydeletes.h"
#include "deliveries/notes/noterules.h"
#include "deliveries/printouts/printouts.h"
#include "deliveries/windowfiles.h"
#include "lookups/lookupprocedures.h"
#include "masterdata/masterprocedures.h"
#include "masterdata/rowtexts.h"
#include "runtime/core/decimal.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/picture.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/browseview.h"
#include "runtime/records/filedecl.h"
#include "runtime/core/errorhandler.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/security/accessguard.h"
#include "runtime/security/actionlist.h"
#include "runtime/security/windowrights.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace zrv05 {
namespace {

// The values are control numbers: declare() adds its controls in this same order, so the first
// list is 1, the second 2, and Help is 40. A control put into declare() needs its entry at the
// same place here, or every number after it points at the wrong control. Each total takes two
// numbers, one for its prompt and one for its entry.
enum Control : int {
    NotesList = 1, LinesList, Select, Insert, Change, Delete,
    SalesAdvice, Payments, Print, PrintSales, Export, Additions,
    Sheet, NumberTab, AgentTab, MarketTab, TransporterTab, LandTab, StorageTab, ExportedTab, DateTab,
    ChooseAgent, ChooseMarket, ChooseTransporter,
    PaidPrompt, PaidTotal, DuePrompt, DueTotal,
    LoadedPrompt, LoadedTotal, SoldPrompt, SoldTotal, DestroyedPrompt, DestroyedTotal, ShortPrompt, ShortTotal,
    SalesPrompt, SalesTotal,
    Close, Help,
};

// Flags of the ActionList "Access|SalesAdv|Print|Payment|Additions|Export|Insert:3|Change:3|Delete:3|PrnSales".
enum Flag : int {
    // Each value is the 1-based place of the word in Actions: Access is 1, SalesAdv 2, Print 3 and
    // so on to PrnSales at 10. The enum starts at 2 because Access has no flag of its own here.
    SalesAdvFlag = 2, PrintFlag, PaymentFlag, AdditionsFlag, ExportFlag, InsertFlag, ChangeFlag, DeleteFlag, PrnSalesFlag,
};
// Handed to the AccessGuard in run(). The order of the words carries the meaning, so a new right
// belongs at the end, with a new last entry in Flag; put in the middle it would shift the rights
// after it onto other buttons.
const char *const Actions = "Access|SalesAdv|Print|Payment|Additions|Export|Insert:3|Change:3|Delete:3|PrnSales";

// The lines list's quantity columns (0-based), shown by the fraction rule.
enum LineColumn : int { LoadedColumn = 7, SoldColumn, DestroyedColumn, ShortColumn };
// Width given to quantityText for the cells of the lines list. The totals under the list use the
// wider TotalWidth.
constexpr int QuantityWidth = 13;
// The largest 32-bit unsigned value, put in the agent and transporter limits until the user
// chooses one. The market limit starts at -1 instead.
constexpr quint32 NoneChosen = 0xFFFFFFFFu;

// Builds the window with no files, browses or rights behind it; run() attaches those, and
// deliveryNotesWindow() hands it out as it is. The order of the add calls gives the numbers in
// Control.
std::unique_ptr<rt::Window> declare()
{
    auto window = std::make_unique<rt::Window>(QStringLiteral("QuickWindow"), QStringLiteral("Delivery Notes"));
    rt::Window &w = *window;
    w.setProcedureName(QStringLiteral("DeliveryNotes"));
    // The columns of this format must stay in step with the addColumn calls for the notes browse
    // in run(): eleven of each, in the same order. The tick texts there count from 0 too, so Exp
    // is column 2 and the narrow M column is 8.
    w.add({rt::ControlType::List, QStringLiteral("?Browse:1"), {}, {},
           QStringLiteral("44L(2)|M~DelNote#~@s10@44R(2)|M~Date~C(0)@d17@14C|M~Exp~@s1@24L(2)|M~Mark~@s4@"
                          "24L(2)|M~Agent~@s4@24L(2)|M~Trans~@s4@52R(2)|M~Prov Deduct~C(0)@n-13.2b@"
                          "52R(2)|M~Paid~C(0)@n-13.2b@10C|M@s1@56R(2)|M~Due~C(0)@n-14.2b@52L(2)|M~Order Number~@s12@"),
           {}, {}, QStringLiteral("Browsing Records")});
    // Seven code columns come first (0 to 6), then the four quantities that LineColumn numbers 7
    // to 10, then sales income, average and pallet number. The quantities are declared as text
    // because addRowText supplies them already formatted.
    w.add({rt::ControlType::List, QStringLiteral("?Browse:2"), {}, {},
           QStringLiteral("20L(2)|M~Land~@s4@20L(2)|M~Store~@s4@20L(2)|M~Crop~@s4@20L(2)|M~Varty~@s4@"
                          "20L(2)|M~Grde~@s4@20L(2)|M~Pack~@s4@20L(2)|M~Cnt~@s4@48R(2)|M~Loaded~C(0)@s15@"
                          "48R(2)|M~Sold~C(0)@s15@48R(2)|M~Destr/Rej~C(0)@s15@48R(2)|M~Short~C(0)@s15@"
                          "52R(2)|M~Sales Inc~C(0)@n13.2b@52R(2)|M~Ave~C(0)@n13.2b@72L(2)|M~Pallet No~@s18@"),
           {}, {}, QStringLiteral("The lines of the highlighted delivery note")});
    w.setColumnWhole(w.lastControl(), 13);   // the pallet number
    // Hidden in the declaration, but it must still be added: it holds number 3 in Control, and
    // run() names it as the select control of the notes browse.
    rt::ControlDecl selectDecl{rt::ControlType::Button, QStringLiteral("?Select:2"), QStringLiteral("&Select")};
    selectDecl.hidden = true;
    w.add(selectDecl);
    w.add({rt::ControlType::Button, QStringLiteral("?Insert:3"), QStringLiteral("&Insert")});
    w.add({rt::ControlType::Button, QStringLiteral("?Change:3"), QStringLiteral("&Edit")});
    w.add({rt::ControlType::Button, QStringLiteral("?Delete:3"), QStringLiteral("&Delete")});
    auto button = [&w](const char *use, const char *text, const char *tip) {
        rt::ControlDecl b{rt::ControlType::Button, QString::fromLatin1(use), QString::fromUtf8(text)};
        b.tip = QString::fromUtf8(tip);
        w.add(b);
    };
    button("?SalesAdvice", "Sales Ad&vice", "Enter Sales figures for the highlighted detail record");
    button("?Payments", "Pa&yments", "View payments made on this Delivery Note");
    button("?Print", "&Print", "Print a Delivery Note for the highlighted record");
    button("?PrintSales", "Print Sales", "");
    button("?Export", "E&xport", "");
    button("?Additions", "Addition&s", "");
    // The sheet's number is kept because each tab names it as its parent. The tabs follow in the
    // order of NoteTabs, which is what ties a tab to its key, limit and filter.
    const int sheet = w.add({rt::ControlType::Sheet, QStringLiteral("?CurrentTab")});
    for (const char *tab : {"Delive&ry Note #", "Age&nt", "&Market", "&Transporter", "&Land Deliveries",
                            "Stora&ge Deliveries", "Exp&orted", "D&ate"})
        w.add({rt::ControlType::Tab, {}, QString::fromUtf8(tab), {}, {}, {}, {}, {}, sheet});
    // The button's parent is the tab, not the sheet, so it belongs to that one tab. The tab is
    // given by its Control value, which is right only because the tabs were added at those very
    // numbers.
    auto choose = [&w](const char *text, const char *tip, int tab) {
        rt::ControlDecl b{rt::ControlType::Button, {}, QString::fromUtf8(text)};
        b.tip = QString::fromUtf8(tip);
        b.parent = tab;
        w.add(b);
    };
    choose("Select an Agent", "Select an Agent to filter on", AgentTab);
    choose("Select a Market", "Select a Market to filter on", MarketTab);
    choose("Select a Transporter", "Select a Transporter", TransporterTab);
    // Adds a prompt and then a read-only entry, so one call uses up two control numbers: "Total
    // Paid:" becomes PaidPrompt 25 and PaidTotal 26. The entry is text, since the totals arrive
    // formatted and may also hold a message instead of a figure.
    auto total = [&w](const char *prompt) {
        w.add({rt::ControlType::Prompt, {}, QString::fromUtf8(prompt)});
        rt::ControlDecl e{rt::ControlType::Entry, {}, {}, QStringLiteral("@s16")};
        e.readOnly = true;
        w.add(e);
    };
    total("Total Paid:");
    total("Total Due:");
    total("Loaded:");
    total("Sold:");
    total("Destr/Rej:");
    total("Short:");
    total("Sales:");
    w.add({rt::ControlType::Button, QStringLiteral("?Close"), QStringLiteral("Close")});
    w.add({rt::ControlType::Button, QStringLiteral("?Help"), QStringLiteral("&Help")});
    // Catches a control added or dropped without its entry in Control, as the last number then
    // differs. Two controls swapped with each other leave the last number as it was and go
    // unnoticed.
    Q_ASSERT(w.lastControl() == Help);
    return window;
}

// Trimmed because the picture pads the figure to its width. A picture that cannot be parsed still
// gives a figure, with two decimals and no grouping.
QString money(double value, const char *picture)
{
    const auto p = rt::Picture::parse(QString::fromLatin1(picture));
    return p ? p->format(value).trimmed() : QString::number(value, 'f', 2);
}

// Reads the row's raw bytes as a record with no check of the type, so the caller must name the
// record of the browse's own file: MrDelNHRecord for notes, MrDelNDRecord for lines. The reference
// points into the row and must not outlive it.
template<typename Record>
const Record &recordOf(const rt::BrowseRow &row)
{
    return *reinterpret_cast<const Record *>(row.record.constData());
}

// The tabs: key, the limit field (none: nullptr) and the filter.
struct NoteTab
{
    int key;
    const char *limit;
    const char *filter;
    rt::LocatorKind locator;
};
// One row for each tab, in tab order. addNoteOrders() makes the sort orders from it in this
// sequence, and sumNotes() finds its row by order number less 1, so order 3 is the market tab. The
// land and storage tabs share a key and differ only in the test on TranCode. The exported tab does
// not test DeliveryType, unlike the others, so it can show notes that the other tabs leave out.
const NoteTab NoteTabs[] = {
    {DELNH_DNNUMBERKEY, nullptr, "(~DelnH:DeliveryType)", rt::LocatorKind::Incremental},
    {DELNH_AGENTNUMBERKEY, "DelnH:AgentNumber", "(~DelnH:DeliveryType)", rt::LocatorKind::Step},
    {DELNH_MARKETDELDATENOKEY, "DelnH:MarketNumber", "(~DelnH:DeliveryType)", rt::LocatorKind::Step},
    {DELNH_TRANSPORTNUMBERKEY, "DelnH:TransportNumber", "(~DelnH:DeliveryType)", rt::LocatorKind::Step},
    {DELNH_TRANCODEKEY, nullptr, "(~DelnH:TranCode AND ~DelnH:DeliveryType)", rt::LocatorKind::Step},
    {DELNH_TRANCODEKEY, nullptr, "(DelnH:TranCode AND ~DelnH:DeliveryType)", rt::LocatorKind::Step},
    {DELNH_DNNUMBERKEY, nullptr, "(DelnH:IsExport)", rt::LocatorKind::Incremental},
    {DELNH_KEYDATESTRINGDELNOTE, nullptr, "(~DelnH:DeliveryType)", rt::LocatorKind::Incremental},
};

// One object serves one opening of the window. The hooks and event handlers made in run() capture
// it and run()'s locals by reference, so its members hold whatever has to be shared between those
// handlers and the methods.
class DeliveryNotesWindow
{
public:
    int run();

private:
    void addNoteOrders(rt::Browse &notes, const rt::FileDecl &nd);
    void sumNotes(int order);
    void tellTotalsUnknown(const QString &why);
    void sumLines(rt::Browse &lines);
    void enableButtons(rt::Window &w, rt::Browse &notes, rt::Browse &lines);
    void chooseLimit(rt::Browse &notes, int tab);
    void deleteNote(const std::vector<MrDelNDRecord> &lines);
    void printMenu();
    void exportMenu();
    void additionsMenu();
    bool allowed(int flag, int control) const;

    // Both pointers are set in run() to objects that live on its stack, so the methods that use
    // them may be called only while run() is active.
    rt::Window *m_window = nullptr;
    rt::AccessGuard *m_guard = nullptr;
    // The chosen agent, market and transporter of the limited tabs, in a note buffer of their own.
    std::unique_ptr<rt::RecordFile> m_limits;
    // Filled in run(). An empty one means the procedure is not there: enableButtons() then keeps
    // the button disabled and the handlers return without calling it.
    std::function<void()> m_salesAdvice, m_payments, m_printSales, m_transporters;
    // The notes' totals are read again when the view or the files changed, not at every scroll.
    QString m_summed;
    QString m_sumFailure;   // why the notes' totals last could not be worked out, once told
    // Part of the text kept in m_summed. Raising it makes the next refresh of the notes work out
    // the paid and due totals again, even when the tab, the limits and the file's mark are all the
    // same.
    int m_generation = 0;
};

// Two separate tests, and both must pass: the user's flags must hold the right, and the guard must
// not refuse the control itself.
bool DeliveryNotesWindow::allowed(int flag, int control) const
{
    return rt::ActionList::allows(m_guard->flags(), flag) && !m_guard->refuses(control);
}

// The notes' totals over every note of the tab in force (its limit and filter): one aggregate
// read through a view of their own without the joined files, each note's paid and due amounts
// taken to the cent as the list shows them.
void DeliveryNotesWindow::sumNotes(int order)
{
    rt::BusyCursor busy;
    rt::RecordFile &notes = ACCESS_MrDelNH().file();
    const rt::FileDecl &nd = notes.decl();
    // Sort orders count from 1 and the table from 0. The clamp keeps an order outside the table
    // from reading past it: 0 gives the first tab and 9 the last.
    const NoteTab &tab = NoteTabs[std::clamp(order, 1, int(std::size(NoteTabs))) - 1];
    rt::BrowseView view(notes);
    // The limits record supplies the value of the range, exactly as it does for the list, so the
    // total covers the chosen agent, market or transporter. While none is chosen the range matches
    // no note.
    view.addFilterFile(*m_limits);
    if (tab.limit)
        view.addRangeField(nd.fieldIndex(QString::fromLatin1(tab.limit)), *m_limits,
                           nd.fieldIndex(QString::fromLatin1(tab.limit)));
    std::vector<rt::Decimal> totals;
    QString why;
    // The two steps fail in different ways: a bad filter puts its reason in why, while a failed
    // sum leaves why empty and its reason is taken from the thread's last error. The 2 is the
    // number of decimals each amount is taken to before adding.
    if (!view.setFilter(QString::fromLatin1(tab.filter), &why)
        || !view.sum({nd.fieldIndex(QStringLiteral("DelnH:TotalPaid")),
                      nd.fieldIndex(QStringLiteral("DelnH:TotalOutstanding"))},
                     2, &totals)) {
        tellTotalsUnknown(why.isEmpty() ? rt::ThreadContext::current().errorText() : why);
        return;
    }
    // Forgetting the last failure after a success means that the same failure, should it come back
    // later, is told again.
    m_sumFailure.clear();
    m_window->setValue(PaidTotal, money(totals[0].toDouble(), "@n-15.2"));
    m_window->setValue(DueTotal, money(totals[1].toDouble(), "@n-15.2"));
}

// Totals that could not be worked out show so, rather than the figures of an earlier read; why
// is told once for each failure, not at every refresh.
void DeliveryNotesWindow::tellTotalsUnknown(const QString &why)
{
    const QString unknown = inLanguage("Not worked out", "Nie bereken nie");
    m_window->setValue(PaidTotal, unknown);
    m_window->setValue(DueTotal, unknown);
    if (why == m_sumFailure)
        return;
    // Kept before the message shows, so a refresh that comes while the message is still up finds
    // this failure already told.
    m_sumFailure = why;
    rt::message(inLanguage("The total paid and total due of these delivery notes could not be worked out: %1",
                           "Die totaal betaal en totaal uitstaande van hierdie afleweringsbriewe kon nie bereken "
                           "word nie: %1")
                    .arg(why),
                m_window->caption(), rt::MessageIcon::Exclamation);
}

// Sums through the browse's own view, which is limited to the highlighted note, so it has to run
// after the lines were refreshed for that note. run() hangs it on the lines' after-refresh hook
// for this reason.
void DeliveryNotesWindow::sumLines(rt::Browse &lines)
{
    // One aggregate read of the note's lines for the quantities and one for the money, each
    // line taken to the places the list shows.
    rt::BrowseView &view = lines.view();
    const rt::FileDecl &ld = ACCESS_MrDelND().file().decl();
    auto field = [&ld](const char *name) { return ld.fieldIndex(QString::fromLatin1(name)); };
    std::vector<rt::Decimal> quantities, amounts;
    if (!view.sum({field("DelND:QtyLoaded"), field("DelND:QtySold"), field("DelND:Destroyed"),
                   field("DelND:ExportRejected"), field("DelND:QtyShort")},
                  3, &quantities)
        || !view.sum({field("DelND:SalesIncome")}, 2, &amounts))
        return;   // the totals keep their previous values
    // The places follow the field list above: 0 loaded, 1 sold, 2 destroyed, 3 rejected for
    // export, 4 short. Destroyed and rejected are added as decimals before the change to double,
    // so 1.500 and 0.250 give 1.750 under the one Destr/Rej heading, as the list column also joins
    // them.
    const double loaded = quantities[0].toDouble(), sold = quantities[1].toDouble(),
                 destroyed = (quantities[2] + quantities[3]).toDouble(), shortQty = quantities[4].toDouble(),
                 sales = amounts[0].toDouble();
    // The totals hold a year's deliveries of a large farm.
    using zrv01::trade::quantityText;
    using zrv01::trade::TotalWidth;
    m_window->setValue(LoadedTotal, quantityText(loaded, TotalWidth).trimmed());
    m_window->setValue(SoldTotal, quantityText(sold, TotalWidth).trimmed());
    m_window->setValue(DestroyedTotal, quantityText(destroyed, TotalWidth).trimmed());
    m_window->setValue(ShortTotal, quantityText(shortQty, TotalWidth).trimmed());
    m_window->setValue(SalesTotal, money(sales, "@n15.2b"));
}

// Runs after events and refreshes, so it looks only at the pages already read and the note in the
// buffer and reads no file. Insert, Change, Delete and Select are not touched here; the notes
// browse was given those controls.
void DeliveryNotesWindow::enableButtons(rt::Window &w, rt::Browse &notes, rt::Browse &lines)
{
    if (!w.isOpen())
        return;
    const bool hasLines = !lines.page().empty();
    const bool hasNote = !notes.page().empty();
    w.setEnabled(SalesAdvice, hasLines && m_salesAdvice && allowed(SalesAdvFlag, SalesAdvice));
    w.setEnabled(Print, hasLines && allowed(PrintFlag, Print));
    w.setEnabled(Payments, hasLines && m_payments && allowed(PaymentFlag, Payments));
    w.setEnabled(Additions, hasLines && allowed(AdditionsFlag, Additions));
    // Depends on the note in the shared buffer, not on the page, so the buffer must hold the
    // highlighted note. That is one reason the timer handler in run() puts the buffer back after
    // summing.
    w.setEnabled(Export, hasNote && DELNH().IsExport != 0 && allowed(ExportFlag, Export));
    w.setEnabled(PrintSales, hasNote && m_printSales && allowed(PrnSalesFlag, PrintSales));
    w.setEnabled(ChooseTransporter, bool(m_transporters));
}

// Adds the orders in table order, which the lookup in sumNotes() relies on. The limits record has
// the same declaration as the notes file, so a limit such as DelnH:AgentNumber names the same
// field on both sides: the note's value is compared with the one chosen.
void DeliveryNotesWindow::addNoteOrders(rt::Browse &notes, const rt::FileDecl &nd)
{
    const rt::FileDecl &ld = m_limits->decl();
    for (const NoteTab &t : NoteTabs) {
        const int o = notes.addSortOrder(t.key, -1, t.locator);
        if (t.limit)
            notes.addRange(o, nd.fieldIndex(QString::fromLatin1(t.limit)), *m_limits,
                           ld.fieldIndex(QString::fromLatin1(t.limit)));
        notes.setFilter(o, QString::fromLatin1(t.filter));
    }
}

// Calls a list in select mode and copies the number of the record it left in its file's buffer
// into the limits. A cancelled choice leaves the earlier limit in force.
void DeliveryNotesWindow::chooseLimit(rt::Browse &notes, int tab)
{
    const int saved = GLOBALREQUEST();
    GLOBALREQUEST() = RequestSelect;
    // Cleared first, so that a completed response left by an earlier call is not taken for a
    // choice made now.
    GLOBALRESPONSE() = 0;
    if (tab == AgentTab)
        AGENTS();
    else if (tab == MarketTab)
        MARKETS();
    else if (m_transporters)
        m_transporters();
    GLOBALREQUEST() = saved;
    if (GLOBALRESPONSE() == ResponseCompleted) {
        auto *limits = reinterpret_cast<MrDelNHRecord *>(m_limits->buffer());
        if (tab == AgentTab)
            limits->AgentNumber = AGENT().AgentNumber;
        else if (tab == MarketTab)
            limits->MarketNumber = MARK().MarketNumber;
        else
            limits->TransportNumber = TRANS().TransportNumber;
    }
    // The response has been used up; left standing, it could be read as the answer of some later
    // call. The list is refreshed below whether or not a record was chosen.
    GLOBALRESPONSE() = 0;
    ++m_generation;
    notes.refresh(true);
}

// Only turns the outcome into a message; the checks and the transaction are in
// deleteDeliveryNote(). The lines must be those read before the user was asked, as that is what
// lets the delete notice a line changed in the meantime.
void DeliveryNotesWindow::deleteNote(const std::vector<MrDelNDRecord> &lines)
{
    const DeleteResult result = deleteDeliveryNote(lines);
    switch (result.outcome) {
    case DeleteResult::Outcome::Deleted: break;
    case DeleteResult::Outcome::Gone:   // changed or deleted at another station while asked
        ACCESS_MrDelNH().errors().report(rt::ErrorId::DeletedElsewhere);
        break;
    case DeleteResult::Outcome::Refused:
        rt::message(result.text, result.caption, rt::MessageIcon::Exclamation);
        break;
    case DeleteResult::Outcome::Failed: reportTransactionError(result.text); break;
    }
}

// Procedures are looked up by name when the menu opens, and those not found are shown disabled.
// The procedure names must stand in the order of the menu texts, with the separators left out.
void DeliveryNotesWindow::printMenu()
{
    const char *const procedures[] = {"PRINTDELIVERYNOCOUNTNONOTES", "PRINTDELIVERYNOCOUNTWITHNOTES",
                                      "PRINTDELIVERYCOUNTNONOTES", "PRINTDELIVERYCOUNTWITHNOTES",
                                      "PRINTDELIVERYPALLETS"};
    const QStringList texts = inLanguage("&No Count no Notes|N&o Count with Notes|-|&With Count no Notes|"
                                         "Wit&h Count with Notes|-|&Pallets",
                                         "&Geen Tellings sonder Notas|G&een Tellings met Notas|-|"
                                         "&Met Tellings sonder Notas|Me&t Tellings met Notas|-|&Palette")
                                  .split(QLatin1Char('|'));
    QStringList items;
    // Counts the real items only, while the loop also passes the separators. The texts split into
    // seven parts, so "Pallets" is part 6 counted from 0, but item 4, the popup's choice 5 and
    // procedures[4].
    int item = 0;
    for (const QString &t : texts) {
        if (t == QLatin1String("-")) {
            items << t;
            continue;
        }
        // A leading ~ disables an item but keeps its place, so the popup's numbers stay the same
        // whichever procedures exist.
        items << (exportedProcedure(procedures[item]) ? t : QLatin1Char('~') + t);
        ++item;
    }
    const int chosen = rt::popup(items.join(QLatin1Char('|')));
    if (chosen >= 1 && chosen <= 5)
        if (auto procedure = exportedProcedure(procedures[chosen - 1]))
            procedure();
}

// The split texts hold the separator at 1, so the two items are texts 0 and 2, while the popup
// answers 1 and 2 for them. Any other answer, as when the menu is dismissed, does nothing.
void DeliveryNotesWindow::exportMenu()
{
    const char *const procedures[] = {"EXPORTDESTROYED", "EXPORTREJECTED"};
    const QStringList texts = inLanguage("Destroyed|-|Rejected", "Vernietig|-|Afgekeur").split(QLatin1Char('|'));
    const QString items = (exportedProcedure(procedures[0]) ? texts[0] : QLatin1Char('~') + texts[0])
                          + QStringLiteral("|-|")
                          + (exportedProcedure(procedures[1]) ? texts[2] : QLatin1Char('~') + texts[2]);
    const int chosen = rt::popup(items);
    if (chosen == 1 || chosen == 2)
        if (auto procedure = exportedProcedure(procedures[chosen - 1]))
            procedure();
}

void DeliveryNotesWindow::additionsMenu()
{
    const QStringList texts = inLanguage("&Refresh|-|&View Built Pallets|-|&Notes",
                                         "&Hernu|-|&Besigtig Geboude Palette|-|&Notas")
                                  .split(QLatin1Char('|'));
    const auto viewPallets = exportedProcedure("VIEWDNBUILTPALLETS");
    const auto notes = exportedProcedure("DELIVERYNOTENOTES");
    // Texts 0, 2 and 4 become choices 1, 2 and 3, since separators are not counted. Refresh
    // carries no ~ because REFRESHOUTSTANDING is called directly and not looked up by name.
    const QString items = texts[0] + QStringLiteral("|-|") + (viewPallets ? texts[2] : QLatin1Char('~') + texts[2])
                          + QStringLiteral("|-|") + (notes ? texts[4] : QLatin1Char('~') + texts[4]);
    switch (rt::popup(items)) {
    case 1: {
        // The refresh of amounts works on the notes file and may leave another note in the shared
        // buffer, so the highlighted one is copied and put back. The copy holds the amounts from
        // before; the menu handler in run() reads the list again afterwards.
        const MrDelNHRecord highlighted = DELNH();
        QString failure;
        {
            rt::BusyCursor busy;
            if (!REFRESHOUTSTANDING(&failure))
                reportTransactionError(failure);
        }
        DELNH() = highlighted;
        ++m_generation;
        break;
    }
    case 2:
        if (viewPallets)
            viewPallets();
        break;
    case 3:
        if (notes)
            notes();
        break;
    default: break;
    }
}

// Sets up in a fixed order: rights, window, files, limits, then the browses and their hooks, and
// last the event loop in ask(). Refused rights or files that do not open end it before any browse
// exists.
int DeliveryNotesWindow::run()
{
    rt::AccessGuard guard(QStringLiteral("DeliveryNotes"), QString::fromLatin1(Actions));
    if (!guard.initialise()) {
        GLOBALREQUEST() = 0;
        return ResponseCancelled;
    }
    m_guard = &guard;
    const std::unique_ptr<rt::Window> window = declare();
    rt::Window &w = *window;
    m_window = &w;
    // An exported procedure that is not found gives an empty function. Print Sales and the
    // transporter list always get one, because they call, or fall back on, procedures linked in
    // directly.
    m_salesAdvice = exportedProcedure("SALESADVICE");
    m_payments = exportedProcedure("DELIVERYNOTEPAYMENTS");
    // The note number is a fixed-length field, so its size is passed with it instead of relying on
    // a closing zero. It is read from the buffer at the moment of the call, after takeRows() has
    // fetched the highlighted note.
    m_printSales = [] { PRNSALESDETAIL1(rt::fromStringField(DELNH().DNNumber, int(sizeof DELNH().DNNumber))); };
    // The transporters' own list once it is built; until then the selection list.
    m_transporters = exportedProcedure("TRANSPORTERS");
    if (!m_transporters)
        m_transporters = [] { SELECTTRANSPORTER(); };

    WindowFiles files({&ACCESS_MrDelND(), &ACCESS_MrMark(), &ACCESS_MrAgent(), &ACCESS_MrTrans(), &ACCESS_MrLand(),
                       &ACCESS_MrPStore(), &ACCESS_MrCrop(), &ACCESS_MrCropV(), &ACCESS_MrGrade(), &ACCESS_MrPack(),
                       &ACCESS_MrCount()},
                      &RELATE_MrDelNH());
    if (!files.ok())
        return WindowFiles::notOpened();

    rt::RecordFile &notesFile = ACCESS_MrDelNH().file();
    rt::RecordFile &linesFile = ACCESS_MrDelND().file();
    const rt::FileDecl &nd = notesFile.decl();
    const rt::FileDecl &ld = linesFile.decl();
    // A separate record on the notes' own declaration. Limits kept in the shared notes buffer
    // would be overwritten by every note read.
    m_limits = std::make_unique<rt::RecordFile>(nd);
    m_limits->clearBuffer();
    // Until a record is chosen the limited tabs show nothing: no record has these numbers.
    auto *limits = reinterpret_cast<MrDelNHRecord *>(m_limits->buffer());
    limits->AgentNumber = NoneChosen;
    limits->MarketNumber = -1;
    limits->TransportNumber = NoneChosen;

    rt::BrowseView notesView(notesFile);
    notesView.addFilterFile(*m_limits);
    auto join = [](rt::BrowseView &view, const rt::FileDecl &decl, rt::FileManager &other, int key, const char *field) {
        view.addJoin(other.file(), key, {decl.fieldIndex(QString::fromLatin1(field))});
    };
    // The order of these joins matters: the first is join 0 (market), then 1 (agent) and 2
    // (transporter), and the code columns below refer to them by those numbers.
    join(notesView, nd, ACCESS_MrMark(), MARK_MARKETNUMBERKEY, "DelnH:MarketNumber");
    join(notesView, nd, ACCESS_MrAgent(), AGENT_AGENTNUMBERKEY, "DelnH:AgentNumber");
    join(notesView, nd, ACCESS_MrTrans(), TRANS_TRANSPORTNUMBERKEY, "DelnH:TransportNumber");
    // Declared outside the block so that it outlives it. The block ends the browses, and the
    // hooks' captured locals with them, before the files are closed below.
    int answer = ResponseCancelled;
    {
        rt::Browse notes(w, NotesList, notesView, RELATE_MrDelNH());
        notes.setSelectControl(Select);
        notes.setCloseControl(Close);
        notes.setInsertControl(Insert);
        notes.setChangeControl(Change);
        notes.setDeleteControl(Delete);
        notes.setSheet(Sheet);
        addNoteOrders(notes, nd);
        auto field = [&nd](const char *name) { return nd.fieldIndex(QString::fromLatin1(name)); };
        notes.addColumn(field("DelnH:DNNumber"));
        notes.addColumn(field("DelnH:DNDate"));
        notes.addColumn(field("DelnH:IsExport"));
        notes.addColumn(ACCESS_MrMark().file().decl().fieldIndex(QStringLiteral("Mark:MarketCode")), 0);
        notes.addColumn(ACCESS_MrAgent().file().decl().fieldIndex(QStringLiteral("Agent:AgentCode")), 1);
        notes.addColumn(ACCESS_MrTrans().file().decl().fieldIndex(QStringLiteral("Trans:TransportCode")), 2);
        notes.addColumn(field("DelnH:ProvDeductions"));
        notes.addColumn(field("DelnH:TotalPaid"));
        notes.addColumn(field("DelnH:Complete"));
        notes.addColumn(field("DelnH:TotalOutstanding"));
        notes.addColumn(field("DelnH:OrderNumber"));
        notes.addHidden(field("DelnH:HAutoNumber"));
        // The ticks of an export note and of a complete one.
        const QString tick = QString(QChar(0x2713));
        zrv04::addRowText(w, notes, 2, 1, [tick](const rt::BrowseRow &row) {
            return recordOf<MrDelNHRecord>(row).IsExport ? tick : QString();
        });
        zrv04::addRowText(w, notes, 8, 1, [tick](const rt::BrowseRow &row) {
            return recordOf<MrDelNHRecord>(row).Complete ? tick : QString();
        });
        notes.setUpdateProcedure([this] {
            ++m_generation;
            EDITDELIVERIES();
        });
        // Any request other than insert or change is judged by the delete right.
        notes.setRequestAllowed([this](int request) {
            if (request == RequestInsert)
                return allowed(InsertFlag, Insert);
            if (request == RequestChange)
                return allowed(ChangeFlag, Change);
            return allowed(DeleteFlag, Delete);
        });
        // The note goes with its lines in one transaction of its own; the browse deletes nothing.
        // Only the lines read before the question go with it.
        notes.setConfirmDelete([this] {
            // When the lines cannot be read the question is not even asked, as the delete would
            // have nothing to compare with the file. Returning false keeps the browse from
            // deleting the note itself, whatever the outcome. The generation is raised even when
            // the user says no, which costs no more than one extra sum.
            std::vector<MrDelNDRecord> lines;
            if (!readNoteLines(DELNH().HAutoNumber, &lines))
                reportTransactionError(ACCESS_MrDelND().file().errorText());
            else if (FCDELETE())
                deleteNote(lines);
            ++m_generation;
            return false;
        });

        // The lines list is never a lookup and has no buttons of its own.
        GLOBALREQUEST() = 0;
        rt::BrowseView linesView(linesFile);
        // The notes file's own buffer supplies the range value, so the lines shown are those of
        // whichever note is in that buffer when the view is read.
        linesView.addFilterFile(notesFile);
        joinLineCodes(linesView, AllLineCodes);
        rt::Browse lines(w, LinesList, linesView, RELATE_MrDelND());
        const int lineOrder = lines.addSortOrder(DELND_HAUTONUMBERKEY, -1, rt::LocatorKind::None);
        lines.addRange(lineOrder, ld.fieldIndex(QStringLiteral("DelND:HAutoNumber")), notesFile,
                       nd.fieldIndex(QStringLiteral("DelnH:HAutoNumber")));
        // Fills the first seven columns, from land to count. It must come before the columns added
        // below, since LoadedColumn and its neighbours count on starting at 7.
        showLineCodes(lines, AllLineCodes);
        for (const char *f : {"DelND:QtyLoaded", "DelND:QtySold", "DelND:Destroyed", "DelND:QtyShort",
                              "DelND:SalesIncome", "DelND:AveIncome", "DelND:PalletNo"})
            lines.addColumn(ld.fieldIndex(QString::fromLatin1(f)));
        lines.addHidden(ld.fieldIndex(QStringLiteral("DelND:ItemAutoNumber")));
        using zrv01::trade::quantityText;
        zrv04::addRowText(w, lines, LoadedColumn, zrv01::trade::TotalWidth, [](const rt::BrowseRow &row) {
            return quantityText(recordOf<MrDelNDRecord>(row).QtyLoaded, QuantityWidth);
        });
        zrv04::addRowText(w, lines, SoldColumn, zrv01::trade::TotalWidth, [](const rt::BrowseRow &row) {
            return quantityText(recordOf<MrDelNDRecord>(row).QtySold, QuantityWidth);
        });
        zrv04::addRowText(w, lines, DestroyedColumn, zrv01::trade::TotalWidth, [](const rt::BrowseRow &row) {
            const auto &line = recordOf<MrDelNDRecord>(row);
            // Export rejections have no column of their own; they are added to the destroyed
            // quantity here, as in the total below the list.
            return quantityText(line.Destroyed + line.ExportRejected, QuantityWidth);
        });
        zrv04::addRowText(w, lines, ShortColumn, zrv01::trade::TotalWidth, [](const rt::BrowseRow &row) {
            return quantityText(recordOf<MrDelNDRecord>(row).QtyShort, QuantityWidth);
        });

        // Rights: the standard buttons and the procedure's own.
        guard.addGuard(SalesAdvFlag, SalesAdvice);
        guard.addGuard(PrintFlag, Print);
        guard.addGuard(PaymentFlag, Payments);
        guard.addGuard(AdditionsFlag, Additions);
        guard.addGuard(ExportFlag, Export);
        guard.addGuard(InsertFlag, Insert);
        guard.addGuard(ChangeFlag, Change);
        guard.addGuard(DeleteFlag, Delete);
        guard.addGuard(PrnSalesFlag, PrintSales);
        rt::attachAccessGuard(w, guard);

        // The lines follow the highlighted note; with none, there are none to show. Another note
        // shows its lines from the first; the same note, its notes read again (another window or
        // station wrote), keeps the line the user is on.
        bool open = false;
        QByteArray linesOf;   // the note whose lines show: its auto-number and number
        auto followNote = [&] {
            // With no note on the page the buffer could still hold the last one, and its lines
            // would go on showing; clearing it takes that auto-number away.
            if (notes.page().empty())
                notesFile.clearBuffer();
            // The notes can refresh before the window is open. The after-open hook sets the flag
            // and calls this again, so the first note's lines are not missed.
            if (!open)
                return;
            const QByteArray note = QByteArray::number(DELNH().HAutoNumber) + '/'
                                    + QByteArray(DELNH().DNNumber, sizeof DELNH().DNNumber);
            // True starts the list at the first line. Auto-number and note number are compared
            // together, so an auto-number that now belongs to a differently numbered note counts
            // as another note.
            lines.refresh(note != linesOf);
            linesOf = note;
        };
        w.addAfterOpenHook([&](rt::Window &) {
            open = true;
            followNote();
        });
        w.on(rt::Event::NewSelection, NotesList, followNote);
        notes.addAfterRefreshHook(followNote);
        notes.addAfterRefreshHook([&] {
            const auto *limits = reinterpret_cast<const MrDelNHRecord *>(m_limits->buffer());
            // What the file held too: a payment posted from another window or station changes
            // the notes' paid and due totals, and the list re-reads its page when it comes back.
            const QString summed = QStringLiteral("%1/%2/%3/%4/%5/%6")
                                       .arg(notes.currentOrder())
                                       .arg(limits->AgentNumber)
                                       .arg(limits->MarketNumber)
                                       .arg(limits->TransportNumber)
                                       .arg(m_generation)
                                       .arg(QString::fromLatin1(notesFile.dataMark()));
            if (summed == m_summed)
                return;
            m_summed = summed;
            // Read once the page shows: the list answers at once, the totals follow.
            w.setTimer(1);
        });
        w.on(rt::Event::Timer, 0, [&] {
            // Stopped first, which makes the timer fire once for each change found by the hook
            // above. Left running, it would sum the notes over and over.
            w.setTimer(0);
            // Summing may use the notes file's buffer, and the lines list, the Export button and
            // the called procedures all depend on the highlighted note being there. The whole
            // record is saved as bytes and put back after the sum, also when the sum failed.
            const QByteArray highlighted(reinterpret_cast<const char *>(notesFile.buffer()), nd.recordSize);
            sumNotes(notes.currentOrder());
            std::memcpy(notesFile.buffer(), highlighted.constData(), size_t(highlighted.size()));
        });
        lines.addAfterRefreshHook([&] { sumLines(lines); });
        auto enable = [&] { enableButtons(w, notes, lines); };
        w.addEventFilter([enable](rt::Window &, const rt::WindowEvent &) {
            enable();
            return true;
        });
        lines.addAfterRefreshHook(enable);
        w.addAfterOpenHook([enable](rt::Window &) { enable(); });

        // Follows a called procedure that may have written to the files. The raised generation
        // makes the refresh schedule new totals, and the selection goes back to the notes list.
        // With again set, a GainFocus event is posted to the window as well; the sales advice asks
        // for this.
        auto afterCall = [&](bool again) {
            ++m_generation;
            notes.refresh();
            if (again)
                w.post(rt::Event::GainFocus);
            w.select(NotesList);
        };
        // Each called window works on the highlighted note and line.
        auto takeRows = [&] {
            // Loads the highlighted note into its file's buffer, and its line only when there is a
            // note and the lines page has rows. The result speaks for the note alone, so a caller
            // that needs a line tests the lines page itself.
            const bool note = notes.fetchHighlighted();
            if (note && !lines.page().empty())
                (void)lines.fetchHighlighted();
            return note;
        };
        w.on(rt::Event::Accepted, SalesAdvice, [&] {
            // The button's state is not relied on: the procedure, the note and the line are tested
            // again here, as the rows may have changed since the buttons were last set.
            if (!m_salesAdvice || !takeRows() || lines.page().empty())
                return;
            m_salesAdvice();
            afterCall(true);
        });
        w.on(rt::Event::Accepted, Payments, [&] {
            if (!m_payments || !takeRows())
                return;
            m_payments();
            afterCall(false);
        });
        // Nothing is refreshed after this one, unlike the payments and the menus, because it only
        // prints.
        w.on(rt::Event::Accepted, PrintSales, [&] {
            if (!m_printSales || !takeRows())
                return;
            m_printSales();
        });
        // The result of takeRows() is ignored here, so the menu itself does not depend on a note
        // being found. The refresh follows whatever was chosen, also when nothing was.
        auto menu = [&](void (DeliveryNotesWindow::*show)()) {
            (void)takeRows();
            (this->*show)();
            afterCall(false);
        };
        w.on(rt::Event::Accepted, Print, [&] { menu(&DeliveryNotesWindow::printMenu); });
        w.on(rt::Event::Accepted, Export, [&] { menu(&DeliveryNotesWindow::exportMenu); });
        w.on(rt::Event::Accepted, Additions, [&] { menu(&DeliveryNotesWindow::additionsMenu); });
        w.on(rt::Event::Accepted, ChooseAgent, [&] { chooseLimit(notes, AgentTab); });
        w.on(rt::Event::Accepted, ChooseMarket, [&] { chooseLimit(notes, MarketTab); });
        w.on(rt::Event::Accepted, ChooseTransporter, [&] { chooseLimit(notes, TransporterTab); });
        // Runs the window until it closes. The handlers above hold references to locals of this
        // block, so they must all stay alive until this returns.
        answer = w.ask();
    }
    return files.close(answer, true);
}

} // namespace

// Gives a caller the bare window, with no files opened, no rights checked and no data shown. The
// caller owns it.
std::unique_ptr<rt::Window> deliveryNotesWindow()
{
    return declare();
}

} // namespace zrv05

// A new object each time, so the chosen agent, market and transporter and the remembered totals
// start afresh at every opening. The answer of run() is not passed on.
void DELIVERYNOTES()
{
    zrv05::DeliveryNotesWindow().run();
}
