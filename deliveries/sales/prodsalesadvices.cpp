// PRODSALESADVICES: the sales advices of a whole delivery note, chosen by its number or from
// SELECTDELIVERYNOTE; the note's lines with their sales so far, and the advices of the
// highlighted line added, changed and deleted in place. Each change re-posts the note at once,
// so the lines show what follows from their advices. An export note is shown but not changed.
#include "deliveries/salesprocedures.h"

#include <cstring>
#include <iterator>

#include <QRect>
#include <QSize>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/quantitypicture.h"
#include "deliveries/deliverywindows.h"
#include "deliveries/notes/linecodes.h"
#include "deliveries/sales/advicelist.h"
#include "deliveries/windowfiles.h"
#include "masterdata/rowtexts.h"
#include "runtime/core/decimal.h"
#include "runtime/records/browseview.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/security/accessguard.h"
#include "runtime/security/actionlist.h"
#include "runtime/security/windowrights.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/browseprocedure.h"
#include "runtime/ui/window.h"

namespace zrv05 {
namespace {

// The numbers follow the order of the add() calls in declare() and index Places. The totals loop
// there yields prompt and entry in pairs, 12 to 19, so SoldTotal is 13 and SalesTotal 19; a
// control added before them shifts them.
enum Control : int {
    NumberPrompt = 1, Number, Lookup, AgentCode, AgentName, NoteDate,
    LinesList, AdvicesList, Insert, Change, Delete,
    SoldPrompt, SoldTotal, DestroyedPrompt, DestroyedTotal, RejectedPrompt, RejectedTotal, SalesPrompt, SalesTotal,
    Close, Help,
};

enum Flag : int { InsertFlag = 2, ChangeFlag, DeleteFlag };

// Where each control stands, in dialog units: the note on one line, the lines over the advices,
// the totals and buttons at the foot.
const QRect Places[] = {
    {},
    {6, 8, 50, 10}, {58, 6, 56, 12}, {116, 6, 16, 12}, {138, 6, 30, 12}, {170, 6, 130, 12}, {304, 6, 60, 12},
    {6, 24, 548, 110}, {6, 140, 548, 96},
    {390, 240, 50, 14}, {444, 240, 50, 14}, {498, 240, 50, 14},
    {6, 242, 44, 10}, {52, 240, 64, 12}, {124, 242, 44, 10}, {170, 240, 64, 12},
    {6, 258, 44, 10}, {52, 256, 64, 12}, {124, 258, 44, 10}, {170, 256, 64, 12},
    {444, 262, 50, 14}, {498, 262, 50, 14},
};

std::unique_ptr<rt::Window> declare()
{
    auto window = std::make_unique<rt::Window>(QStringLiteral("QuickWindow"), QStringLiteral("Product Sales"),
                                               QSize(560, 282));
    rt::Window &w = *window;
    w.setProcedureName(QStringLiteral("ProdSalesAdvices"));
    auto add = [&w](rt::ControlDecl d) {
        d.at = Places[w.lastControl() + 1];
        return w.add(d);
    };
    add({rt::ControlType::Prompt, {}, QStringLiteral("Delivery # .:")});
    rt::ControlDecl number{rt::ControlType::Entry, QStringLiteral("?DelnH:DNNumber"), {}, QStringLiteral("@s10")};
    number.tip = QStringLiteral("The delivery note number");
    add(number);
    rt::ControlDecl lookup{rt::ControlType::Button, QStringLiteral("?Lookup"), QStringLiteral("...")};
    lookup.icon = QStringLiteral("Find.ico");
    lookup.tip = QStringLiteral("Select a Delivery Note");
    add(lookup);
    for (const char *picture : {"@s4", "@s25", "@d17"}) {
        rt::ControlDecl shown{rt::ControlType::Entry, {}, {}, QString::fromLatin1(picture)};
        shown.readOnly = true;
        add(shown);
    }
    // Fourteen columns, which run() fills in this order: the seven line codes from land to count,
    // then loaded, sold, destroyed, rejected, sales, average and pallet number. They are matched
    // by position, so the format and the calls have to change together.
    add({rt::ControlType::List, QStringLiteral("?Browse:1"), {}, {},
           QStringLiteral("20L(2)|M~Land~@s4@20L(2)|M~Stre~@s4@20L(2)|M~Crop~@s4@20L(2)|M~Vart~@s4@"
                          "20L(2)|M~Grde~@s4@20L(2)|M~Pack~@s4@20L(2)|M~Cnt~@s4@48R(2)|M~Loaded~C(0)@n13.3b@"
                          "48R(2)|M~Sold~C(0)@n13.3b@48R(2)|M~Destroyed~C(0)@n13.3b@48R(2)|M~Rejected~C(0)@n13.3b@"
                          "52R(2)|M~Total Sales~C(0)@n13.2b@48R(2)|M~Ave~C(0)@n13.2b@72L(2)|M~Pallet No~@s18@"),
           {}, {}, QStringLiteral("The lines of the delivery note")});
    w.setColumnWhole(w.lastControl(), 13);   // the pallet number
    // Eight columns, numbered 0 to 7 in the AdviceList::Layout that run() sets up; moving one here
    // means renumbering it there.
    add({rt::ControlType::List, QStringLiteral("?Browse:2"), {}, {},
           QStringLiteral("48R(2)|M~Sales Date~C(0)@d17@52R(2)|M~Qty Sold~C(0)@n13.3b@"
                          "52R(2)|M~Destroyed~C(0)@n13.3b@52R(2)|M~Rejected~C(0)@n13.3b@"
                          "56R(2)|M~Price Sold~C(0)@n13.5b@56R(2)|M~Sales Income~C(0)@n13.2b@"
                          "56R(2)|M~ProvDeduct~C(0)@n-13.2b@24L(2)|M~Vat Code~@s2@"),
           {}, {}, QStringLiteral("The sales advices of the highlighted line")});
    add({rt::ControlType::Button, QStringLiteral("?Insert:2"), QStringLiteral("&Insert")});
    add({rt::ControlType::Button, QStringLiteral("?Change:2"), QStringLiteral("&Edit")});
    add({rt::ControlType::Button, QStringLiteral("?Delete:2"), QStringLiteral("&Delete")});
    const struct
    {
        const char *prompt, *picture;
    } totals[] = {{"Sold:", "@n13.3b"}, {"Destroyed:", "@n13.3b"}, {"Rejected:", "@n13.3b"}, {"Sales:", "@n13.2b"}};
    for (const auto &t : totals) {
        add({rt::ControlType::Prompt, {}, QString::fromLatin1(t.prompt)});
        // Wide enough for a year's deliveries of a large farm.
        rt::ControlDecl total{rt::ControlType::Entry, {}, {}, zrv01::trade::totalPicture(QString::fromLatin1(t.picture))};
        total.readOnly = true;
        add(total);
    }
    add({rt::ControlType::Button, QStringLiteral("?Close"), QStringLiteral("Close")});
    add({rt::ControlType::Button, QStringLiteral("?Help"), QStringLiteral("&Help")});
    // Help is 21, so Places holds 22 entries with the empty one at index 0. The static_assert
    // guards the length of the table, not which place belongs to which control.
    Q_ASSERT(w.lastControl() == Help);
    static_assert(std::size(Places) == Help + 1);
    return window;
}

template<size_t N>
QString textOf(const char (&field)[N])
{
    return QString::fromLatin1(field, int(N)).trimmed();
}

// m_note is the note on show, while DELNH() is a buffer that lookups overwrite. The lines are
// ranged on that buffer, so the methods put m_note back into it when another note was tried but
// not taken, and chosen() is where a new one replaces it.
class ProductSales
{
public:
    int run();

private:
    void typedNumber();
    void lookUp();
    void chosen();
    void reposted();
    bool allowed(int request) const;

    rt::Window *m_window = nullptr;
    rt::AccessGuard *m_guard = nullptr;
    rt::Browse *m_lines = nullptr;
    AdviceList *m_advices = nullptr;
    MrDelNHRecord m_note{};   // the note chosen last (none: HAutoNumber 0)
    bool m_export = false;
};

// A request other than insert or change is judged as a delete. Both tests must agree: the rights
// must hold the action's flag, and the guard must not refuse its button.
bool ProductSales::allowed(int request) const
{
    const int flag = request == RequestInsert ? InsertFlag : request == RequestChange ? ChangeFlag : DeleteFlag;
    const int control = request == RequestInsert ? Insert : request == RequestChange ? Change : Delete;
    return rt::ActionList::allows(m_guard->flags(), flag) && !m_guard->refuses(control);
}

// Reads the typed number by key. A hit goes to chosen(); a miss opens the selection list through
// the Lookup button's event, and a blank entry changes nothing.
void ProductSales::typedNumber()
{
    const QString typed = m_window->value(Number).toString().trimmed();
    if (typed.isEmpty())
        return;
    ACCESS_MrDelNH().file().clearBuffer();
    // Padded and, by the last argument, also cut to the width of the field, so the copy below
    // finds exactly that many bytes. In a ten-byte field "A12" is followed by seven blanks.
    const QByteArray bytes = typed.toLatin1().leftJustified(int(sizeof DELNH().DNNumber), ' ', true);
    std::memcpy(DELNH().DNNumber, bytes.constData(), sizeof DELNH().DNNumber);
    if (ACCESS_MrDelNH().tryFetch(DELNH_DNNUMBERKEY)) {
        chosen();
        return;
    }
    // The failed attempt has left the typed number in the buffer; the note on show must be back
    // before the lines are ranged on it again.
    DELNH() = m_note;
    m_window->post(rt::Event::Accepted, Lookup);
}

void ProductSales::lookUp()
{
    const int request = GLOBALREQUEST();
    GLOBALREQUEST() = RequestSelect;
    SELECTDELIVERYNOTE();
    GLOBALREQUEST() = request;
    // The request is restored before the response is examined. A completed choice is read again by
    // its number, and if that read fails it counts as no choice.
    if (GLOBALRESPONSE() == ResponseCompleted && ACCESS_MrDelNH().tryFetch(DELNH_DNNUMBERKEY)) {
        chosen();
        return;
    }
    // Nothing chosen anew: the note shown stays, and the number as typed.
    DELNH() = m_note;
}

void ProductSales::chosen()
{
    // A row still open belongs to the note shown until now.
    const MrDelNHRecord picked = DELNH();
    // The buffer goes back to the old note while finishRow() deals with the open advice, because a
    // saved change re-posts the note and ends in reposted(), which compares DELNH() with m_note.
    // If the row cannot be finished, the old note stays on show.
    DELNH() = m_note;
    if (!m_advices->finishRow())
        return;
    m_note = picked;
    DELNH() = m_note;
    // Set before the refresh below, as the refresh hooks lead to enable() in run(), which reads it
    // to decide on the buttons.
    m_export = m_note.IsExport != 0;
    m_window->setValue(Number, textOf(m_note.DNNumber));
    ACCESS_MrAgent().file().clearBuffer();
    AGENT().AgentNumber = m_note.AgentNumber;
    // An agent number without a record shows a blank code and name instead of leaving those of the
    // previous note.
    const bool agent = ACCESS_MrAgent().tryFetch(AGENT_AGENTNUMBERKEY);
    m_window->setValue(AgentCode, agent ? textOf(AGENT().AgentCode) : QString());
    m_window->setValue(AgentName, agent ? textOf(AGENT().Name) : QString());
    m_window->setValue(NoteDate, qint64(m_note.DNDate));
    m_lines->refresh(true);
    m_window->select(LinesList);
}

// After an advice changed (re-posted with its note as it was written): the lines show the note's
// new totals, the highlighted line stays.
void ProductSales::reposted()
{
    const int row = m_lines->highlighted();
    // The line is remembered by its position in the file, not by its index on the page, so that
    // refreshAt() can return to it once the lines are read again; 0 stands for no row.
    const qint64 line = row >= 0 ? m_lines->page()[size_t(row)].position : 0;
    // The re-posted totals are taken over if the buffer holds the note on show; if it holds
    // another, m_note overwrites the buffer instead.
    if (DELNH().HAutoNumber == m_note.HAutoNumber)
        m_note = DELNH();
    DELNH() = m_note;
    m_lines->refreshAt(line);
    // The advices belong to the line in the DELND() buffer, so the highlighted line is fetched
    // before they are refreshed.
    if (!m_lines->page().empty())
        (void)m_lines->fetchHighlighted();
    m_advices->browse().refresh();
}

// Checks the rights, opens the files, builds the window and then serves it until it closes. A
// refusal, or a file that does not open, ends the call before a window exists.
int ProductSales::run()
{
    rt::AccessGuard guard(QStringLiteral("ProdSalesAdvices"), QStringLiteral("Access|Insert|Change|Delete"));
    if (!guard.initialise()) {
        GLOBALREQUEST() = 0;
        return ResponseCancelled;
    }
    m_guard = &guard;
    WindowFiles files({&ACCESS_MrDelNH(), &ACCESS_MrDelND(), &ACCESS_MrAgent(), &ACCESS_MrLand(), &ACCESS_MrPStore(),
                       &ACCESS_MrCrop(), &ACCESS_MrCropV(), &ACCESS_MrGrade(), &ACCESS_MrPack(), &ACCESS_MrCount()},
                      &RELATE_MrSAdv());
    if (!files.ok())
        return WindowFiles::notOpened();
    const std::unique_ptr<rt::Window> window = declare();
    rt::Window &w = *window;
    m_window = &w;
    guard.addGuard(InsertFlag, Insert);
    guard.addGuard(ChangeFlag, Change);
    guard.addGuard(DeleteFlag, Delete);
    rt::attachAccessGuard(w, guard);

    // The window opens with no note chosen.
    rt::RecordFile &notesFile = ACCESS_MrDelNH().file();
    rt::RecordFile &linesFile = ACCESS_MrDelND().file();
    notesFile.clearBuffer();
    linesFile.clearBuffer();
    GLOBALREQUEST() = 0;
    int answer = ResponseCancelled;
    {
        const rt::FileDecl &ld = linesFile.decl();
        // The hooks below capture this block's locals by reference, which holds because ask()
        // serves the window inside the block.
        rt::BrowseView linesView(linesFile);
        linesView.addFilterFile(notesFile);
        joinLineCodes(linesView, AllLineCodes);
        rt::Browse lines(w, LinesList, linesView, RELATE_MrDelND());
        m_lines = &lines;
        const int order = lines.addSortOrder(DELND_HAUTONUMBERKEY, -1, rt::LocatorKind::None);
        lines.addRange(order, ld.fieldIndex(QStringLiteral("DelND:HAutoNumber")), notesFile,
                       notesFile.decl().fieldIndex(QStringLiteral("DelnH:HAutoNumber")));
        showLineCodes(lines, AllLineCodes);
        for (const char *f : {"DelND:QtyLoaded", "DelND:QtySold", "DelND:Destroyed", "DelND:ExportRejected",
                              "DelND:SalesIncome", "DelND:AveIncome", "DelND:PalletNo"})
            lines.addColumn(ld.fieldIndex(QString::fromLatin1(f)));
        lines.addHidden(ld.fieldIndex(QStringLiteral("DelND:ItemAutoNumber")));

        AdviceList::Layout layout;
        layout.list = AdvicesList;
        layout.insert = Insert;
        layout.change = Change;
        layout.erase = Delete;
        layout.date = 0;
        layout.sold = 1;
        layout.destroyed = 2;
        layout.rejected = 3;
        layout.price = 4;
        layout.income = 5;
        layout.deductions = 6;
        layout.vat = 7;
        layout.numberFromLine = true;
        AdviceList advices(w, layout);
        m_advices = &advices;
        advices.setRequestAllowed([this](int request) { return allowed(request); });
        advices.setLocked([this] { return m_export; });
        advices.setAfterChange([this] { reposted(); });
        advices.setTotalsShown([&w, &advices] {
            const AdviceTotals &t = advices.totals();
            w.setValue(SoldTotal, QVariant::fromValue(rt::Decimal::fromDouble(t.sold, 3)));
            w.setValue(DestroyedTotal, QVariant::fromValue(rt::Decimal::fromDouble(t.destroyed, 3)));
            w.setValue(RejectedTotal, QVariant::fromValue(rt::Decimal::fromDouble(t.rejected, 3)));
            w.setValue(SalesTotal, QVariant::fromValue(rt::Decimal::fromDouble(t.sales, 2)));
        });
        rt::Browse &adviceBrowse = advices.browse();
        adviceBrowse.setCloseControl(Close);

        // The advices follow the highlighted line; with none there are none to show.
        bool open = false;
        auto followLine = [&] {
            // With an empty page the buffer may still hold an earlier line, and the advices would
            // go on following that one; clearing it leaves them nothing to show.
            if (lines.page().empty())
                linesFile.clearBuffer();
            // The lines can be refreshed before the window is open; the advices wait until the
            // after-open hook sets the flag and calls this once more.
            if (open)
                adviceBrowse.refresh(true);
        };
        w.on(rt::Event::NewSelection, LinesList, [&] {
            // An advice row still being typed belongs to the line just left, so it is finished
            // first; if that is refused, the advices are not changed over.
            if (!advices.finishRow())
                return;
            followLine();
        });
        lines.addAfterRefreshHook(followLine);
        w.addAfterOpenHook([&](rt::Window &) {
            open = true;
            followLine();
        });
        // An export note takes no changes; the rights disable what they refuse.
        auto enable = [&] {
            if (!w.isOpen())
                return;
            // Note number 0 means none chosen yet. Otherwise Insert depends on there being a line
            // to put the advice under, and Change and Delete are left as they stand.
            if (m_export || m_note.HAutoNumber == 0) {
                w.setEnabled(Insert, false);
                w.setEnabled(Change, false);
                w.setEnabled(Delete, false);
            } else {
                w.setEnabled(Insert, !lines.page().empty());
            }
            // Rights come last, so a button switched on above is switched off again if the user
            // lacks the right.
            rt::WindowControls controls(w);
            guard.apply(controls);
        };
        adviceBrowse.addAfterRefreshHook(enable);
        w.addAfterEventHook([enable](rt::Window &) { enable(); });
        w.on(rt::Event::Accepted, Number, [this] { typedNumber(); });
        w.on(rt::Event::Accepted, Lookup, [this] { lookUp(); });
        answer = w.ask();
    }
    return files.close(answer, true);
}

class SelectDeliveryNote final : public rt::BrowseProcedure
{
public:
    SelectDeliveryNote()
        : BrowseProcedure(QStringLiteral("SelectDeliveryNote"), QStringLiteral("Select a Delivery Note for Sales"),
                          RELATE_MrDelNH())
    {
        setSelectionList();
        setFormat(QStringLiteral("48L(2)|M~DelNote#~@s10@48R(2)|M~Date~C(0)@d17@14C|M~Exp~@s1@"
                                 "56R(2)|M~Sales~C(0)@n-13.2b@56R(2)|M~Paid~C(0)@n-13.2b@"
                                 "60R(2)|M~Outstanding~C(0)@n-14.2b@"));
        // The order follows the format string; column 2, counted from 0, is the export flag, for
        // which setup() supplies a tick or an empty text.
        addColumn(QStringLiteral("DelnH:DNNumber"));
        addColumn(QStringLiteral("DelnH:DNDate"));
        addColumn(QStringLiteral("DelnH:IsExport"));
        addColumn(QStringLiteral("DelnH:TotalSales"));
        addColumn(QStringLiteral("DelnH:TotalPaid"));
        addColumn(QStringLiteral("DelnH:TotalOutstanding"));
        addHidden(QStringLiteral("DelnH:HAutoNumber"));
        addTab(QStringLiteral("Delivery Note"), QStringLiteral("DelnH:DNNumberKey"));
        setTip(QStringLiteral("?Close"), QStringLiteral("Close this window without selecting"));
    }

private:
    void setup(rt::Window &window, rt::Browse &browse) override
    {
        const QString tick = QString(QChar(0x2713));
        // The tick is captured by value because the browse can call this after setup() has
        // returned.
        zrv04::addRowText(window, browse, 2, 1, [tick](const rt::BrowseRow &row) {
            return reinterpret_cast<const MrDelNHRecord *>(row.record.constData())->IsExport ? tick : QString();
        });
    }
};

} // namespace

std::unique_ptr<rt::Window> prodSalesAdvicesWindow()
{
    return declare();
}

std::unique_ptr<rt::Window> selectDeliveryNoteWindow()
{
    return SelectDeliveryNote().declareWindow();
}

} // namespace zrv05

void PRODSALESADVICES()
{
    (void)zrv05::ProductSales().run();
}

// The choice reaches lookUp() through GLOBALRESPONSE and the MrDelNH buffer, not through a return
// value.
void SELECTDELIVERYNOTE()
{
    zrv05::SelectDeliveryNote().run();
}
