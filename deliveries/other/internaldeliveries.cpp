// INTERNALDELIVERIES, EDITINTERNALDELIVERIES and EDITINTDELVDETAIL: the produce the farm's
// harvesters bring from its lands into one of its own pack stores or silos. A delivery (number
// "INT" and its auto-number, date, receiving store) lives in the delivery-note files with type 1;
// each load names harvester, land, crop, grade and pack with the quantity delivered and its
// moisture, from which the line form works out the pay mass, the quantity in pack units and the
// harvester's cost. No market, price, VAT or packaging stock is involved.
#include "deliveries/other/otherwindows.h"

#include <cstring>
#include <iterator>
#include <vector>

#include <QRect>
#include <QSize>

#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/sharedprocedures.h"
#include "base/dictionary/tradefiles.h"
#include "deliveries/notes/linecodes.h"
#include "deliveries/other/formlines.h"
#include "deliveries/other/headerbuttons.h"
#include "deliveries/other/otherrules.h"
#include "deliveries/windowfiles.h"
#include "lookups/lookupprocedures.h"
#include "masterdata/masterprocedures.h"
#include "masterdata/procedurename.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/decimal.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/language.h"
#include "runtime/records/browseview.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/security/accessguard.h"
#include "runtime/security/actionlist.h"
#include "runtime/security/windowrights.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/updateform.h"
#include "runtime/ui/window.h"

namespace zrv05 {
namespace {

// Three windows work in a chain: the list of deliveries opens the delivery form, and that form
// opens the load form for one of its lines. They pass the delivery along in the shared DELNH()
// buffer and say what is wanted through the global request, so each step saves or restores what
// the next one may overwrite. showLoads() gives the list and the delivery form the same view of
// the loads, ranged on the auto-number in that buffer. A load's figures are worked out in the
// DELND() buffer by workOutLoad(), and the delivery form adds them up whenever its loads are read
// again.
const char *const Actions = "Access|Insert:3|Change:3|Delete:3";
// The flags follow the order of the names in Actions, with Access first, so Insert, Change and
// Delete are 2, 3 and 4. HeaderButtons reaches the last two as insertFlag + 1 and + 2, so the
// three must stay in a row.
enum Flag : int { InsertFlag = 2, ChangeFlag, DeleteFlag };

constexpr LineCode LoadCodes[] = {LineCode::Land, LineCode::Crop, LineCode::Grade, LineCode::Pack};
// Equals the number of entries in LoadCodes and has to change with it, or the harvester column
// would read its code from another join.
constexpr int PickJoin = 4;   // the harvester is joined after the load codes

// Nine columns in the order showLoads() adds them: harvester, four codes, four figures. The two
// markers take headings that differ between list and form. Both are filled by one arg() call,
// which replaces them together, so the percent sign in "Ms%" isn't taken for a marker.
const QString LinesFormat = QStringLiteral(
    "24L(2)|M~Pick~@s4@24L(2)|M~Land~@s4@24L(2)|M~Crop~@s4@24L(2)|M~Grade~@s4@24L(2)|M~%1~@s4@"
    "56R(2)|M~Qty~C(0)@n13.3b@24R(2)|M~%2~C(0)@n4.1b@56R(2)|M~Piece Amt~C(0)@n-13.2b@"
    "56R(2)|M~ConvMass~C(0)@n13.3b@");

// The loads of the delivery in MrDelNH's buffer, with the codes of what they name.
void showLoads(rt::Browse &lines, rt::BrowseView &view)
{
    rt::RecordFile &headers = ACCESS_MrDelNH().file();
    const rt::FileDecl &nd = headers.decl();
    const rt::FileDecl &ld = ACCESS_MrDelND().file().decl();
    view.addFilterFile(headers);
    joinLineCodes(view, LoadCodes);
    view.addJoin(ACCESS_MrPick().file(), RPICK_PICKBYCODEKEY, {ld.fieldIndex(QStringLiteral("DelND:PickByCode"))});
    // The range compares each load's HAutoNumber with the one now in the header buffer. The list
    // therefore follows that buffer, but only when it is refreshed; whoever puts another delivery
    // there has to refresh the loads too.
    const int order = lines.addSortOrder(DELND_HAUTONUMBERKEY, -1, rt::LocatorKind::None);
    lines.addRange(order, ld.fieldIndex(QStringLiteral("DelND:HAutoNumber")), headers,
                   nd.fieldIndex(QStringLiteral("DelnH:HAutoNumber")));
    // Joined last but added first, because the columns are shown in the order they are added and
    // the format begins with the harvester.
    lines.addColumn(ACCESS_MrPick().file().decl().fieldIndex(QStringLiteral("RPick:PickCode")), PickJoin);
    showLineCodes(lines, LoadCodes);
    for (const char *f : {"DelND:OwnQty", "DelND:OwnMoisture", "DelND:PieceAmount", "DelND:ConvMass"})
        lines.addColumn(ld.fieldIndex(QString::fromLatin1(f)));
    // The load's own number, carried in the row without a column in LinesFormat.
    lines.addHidden(ld.fieldIndex(QStringLiteral("DelND:ItemAutoNumber")));
}

// ---------------------------------------------------------------- the browse

enum BrowseControl : int { HeaderList = 1, LoadList, Select, Insert, Change, Delete, Close, Help };

// Hands the control numbers of the enum above to the shared button code, so the enum has to match
// the order in which declareBrowse() adds the controls.
constexpr HeaderButtons Buttons{.headerList = HeaderList, .select = Select, .insert = Insert, .change = Change,
                                .del = Delete, .close = Close, .insertFlag = InsertFlag};

// Builds the window without opening files, so it can also be asked for by itself. Controls are
// numbered as they are added, and BrowseControl names those numbers.
std::unique_ptr<rt::Window> declareBrowse()
{
    auto window = std::make_unique<rt::Window>(QStringLiteral("QuickWindow"), QStringLiteral("Internal Deliveries"));
    rt::Window &w = *window;
    w.setProcedureName(QStringLiteral("InternalDeliveries"));
    w.add({rt::ControlType::List, QStringLiteral("?Browse:1"), {}, {},
           QStringLiteral("48L(2)|M~DelNote#~@s10@48R(2)|M~Date~C(0)@d17@"), {}, {},
           QStringLiteral("Browsing Records")});
    w.add({rt::ControlType::List, QStringLiteral("?Browse:2"), {}, {}, LinesFormat.arg(QStringLiteral("Piece"),
                                                                                      QStringLiteral("Ms%")),
           {}, {}, QStringLiteral("The loads of the highlighted delivery")});
    rt::ControlDecl select{rt::ControlType::Button, QStringLiteral("?Select:2"), QStringLiteral("&Select")};
    select.hidden = true;
    w.add(select);
    w.add({rt::ControlType::Button, QStringLiteral("?Insert:3"), QStringLiteral("&Insert")});
    w.add({rt::ControlType::Button, QStringLiteral("?Change:3"), QStringLiteral("&Edit")});
    w.add({rt::ControlType::Button, QStringLiteral("?Delete:3"), QStringLiteral("&Delete")});
    w.add({rt::ControlType::Button, QStringLiteral("?Close"), QStringLiteral("Close")});
    w.add({rt::ControlType::Button, QStringLiteral("?Help"), QStringLiteral("&Help")});
    // Catches a control added or left out, since the last one must be number 8. Two controls
    // swapped would pass, so their order has to be kept by hand.
    Q_ASSERT(w.lastControl() == Help);
    return window;
}

// Runs in a fixed order: rights, files, window, lists. A refusal at either of the first two steps
// returns before anything is shown.
int runBrowse()
{
    const zrv04::ProcedureName named(ACCESS_MrDelNH().errors(), QStringLiteral("InternalDeliveries"));
    rt::AccessGuard guard(QStringLiteral("InternalDeliveries"), QString::fromLatin1(Actions));
    if (!guard.initialise()) {
        // The request is used up even when access is refused, so that it isn't left standing for
        // the next window.
        GLOBALREQUEST() = 0;
        return ResponseCancelled;
    }
    WindowFiles files({&ACCESS_MrDelND(), &ACCESS_MrLand(), &ACCESS_MrCrop(), &ACCESS_MrGrade(), &ACCESS_MrPack(),
                       &ACCESS_MrPick(), &ACCESS_MrPStore()},
                      &RELATE_MrDelNH());
    if (!files.ok())
        return WindowFiles::notOpened();
    const std::unique_ptr<rt::Window> window = declareBrowse();
    rt::Window &w = *window;
    rt::RecordFile &headers = ACCESS_MrDelNH().file();
    const rt::FileDecl &nd = headers.decl();
    // Kept outside the block below, which ends the lists and their views before files.close()
    // closes what they read.
    int answer = ResponseCancelled;
    {
        rt::BrowseView headerView(headers);
        rt::Browse deliveries(w, HeaderList, headerView, RELATE_MrDelNH());
        // The delivery goes with its loads (the files' cascade); nothing more is asked.
        Buttons.attach(deliveries, guard, [] { EDITINTERNALDELIVERIES(); });
        // The order is the delivery type key and the filter is the bare field, which passes any
        // type other than 0. The type 1 that primeDelivery() stores is therefore listed.
        const int order = deliveries.addSortOrder(DELNH_DELIVERYTYPEKEY, -1, rt::LocatorKind::None);
        deliveries.setFilter(order, QStringLiteral("(DelnH:DeliveryType)"));
        deliveries.addColumn(nd.fieldIndex(QStringLiteral("DelnH:DNNumber")));
        deliveries.addColumn(nd.fieldIndex(QStringLiteral("DelnH:DNDate")));
        // The loads are ranged on this number, so the row carries it although the format has no
        // column for it.
        deliveries.addHidden(nd.fieldIndex(QStringLiteral("DelnH:HAutoNumber")));

        // The header list was built while the caller's request still stood. Clearing it here keeps
        // that request from reaching the list of loads built next.
        GLOBALREQUEST() = 0;
        rt::BrowseView loadView(ACCESS_MrDelND().file());
        rt::Browse loads(w, LoadList, loadView, RELATE_MrDelND());
        showLoads(loads, loadView);
        // Comes last because it refreshes the loads through hooks on the window and on the header
        // list, so both lists have to be set up by now.
        Buttons.guardAndFollow(w, guard, deliveries, headers, loads);
        answer = w.ask();
    }
    return files.close(answer, true);
}

// ---------------------------------------------------------------- the delivery form

enum FormControl : int {
    // These numbers are also the indexes into FormPlaces. A new control needs its name here, its
    // rectangle there and its add() in declareForm(), all at the same position.
    NumberPrompt = 1, Number, DatePrompt, Date, StorePrompt, StoreCode, StoreButton, StoreName,
    Lines, LineInsert, LineChange, LineDelete,
    QtyPrompt, QtyTotal, PiecePrompt, PieceTotal, MassPrompt, MassTotal,
    Ok, Cancel, FormHelp,
};

// Where each control of the delivery form stands, in dialog units: the header, the loads with their
// buttons, the totals and the form's buttons.
const QRect FormPlaces[] = {
    {},
    {6, 8, 60, 10}, {70, 6, 60, 12},                                               // number
    {6, 22, 60, 10}, {70, 20, 60, 12},                                             // date
    {6, 36, 60, 10}, {70, 34, 30, 12}, {102, 34, 16, 12}, {120, 34, 150, 12},      // store or silo
    {6, 52, 348, 110},                                                             // loads
    {194, 166, 50, 14}, {248, 166, 50, 14}, {302, 166, 50, 14},
    {6, 186, 50, 10}, {58, 184, 56, 12}, {120, 186, 50, 10}, {172, 184, 56, 12},   // totals
    {234, 186, 52, 10}, {288, 184, 66, 12},
    {194, 204, 50, 14}, {248, 204, 50, 14}, {302, 204, 50, 14},                    // OK, Cancel, Help
};

std::unique_ptr<rt::Window> declareForm()
{
    auto window = std::make_unique<rt::Window>(QStringLiteral("QuickWindow"), QStringLiteral("Edit Internal Deliveries"),
                                               QSize(360, 224));
    rt::Window &w = *window;
    w.setProcedureName(QStringLiteral("EditInternalDeliveries"));
    auto add = [&w](rt::ControlDecl d) {
        // lastControl() + 1 is the number the control is about to get, which picks its rectangle.
        // StoreCode, for example, is control 6 and lands at {70, 34, 30, 12}; entry 0 of the table
        // is a filler because the numbers start at 1.
        d.at = FormPlaces[w.lastControl() + 1];
        return w.add(d);
    };
    auto prompt = [&add](const char *text) { add({rt::ControlType::Prompt, {}, QString::fromUtf8(text)}); };
    auto shown = [&add](const char *picture) {
        rt::ControlDecl s{rt::ControlType::Entry, {}, {}, QString::fromLatin1(picture)};
        s.readOnly = true;
        add(s);
    };
    prompt("DelNote# .:");
    shown("@s10");
    prompt("Date .:");
    add({rt::ControlType::Entry, {}, {}, QStringLiteral("@d17")});
    prompt("&Store / Silo .:");
    add({rt::ControlType::Entry, {}, {}, QStringLiteral("@s4")});
    rt::ControlDecl lookup{rt::ControlType::Button, {}, QStringLiteral("...")};
    lookup.icon = QStringLiteral("Find.ico");
    lookup.tip = QStringLiteral("Look up the Pack Stores / Silos");
    add(lookup);
    shown("@s25");
    add({rt::ControlType::List, QStringLiteral("?Browse:1"), {}, {},
         LinesFormat.arg(QStringLiteral("Pack"), QStringLiteral("Mois%")), {}, {},
         QStringLiteral("The loads of the delivery")});
    add({rt::ControlType::Button, QStringLiteral("?Insert:2"), QStringLiteral("&Insert")});
    add({rt::ControlType::Button, QStringLiteral("?Change:2"), QStringLiteral("&Edit")});
    add({rt::ControlType::Button, QStringLiteral("?Delete:2"), QStringLiteral("&Delete")});
    prompt("Quantity:");
    shown("@n13.3b");
    prompt("Harvest Cost:");
    shown("@n13.2b");
    prompt("Pay Mass:");
    shown("@n13.3b");
    rt::ControlDecl ok{rt::ControlType::Button, QStringLiteral("?OK"), QStringLiteral("&OK")};
    ok.defaultButton = true;
    add(ok);
    add({rt::ControlType::Button, QStringLiteral("?Cancel"), QStringLiteral("Cancel")});
    add({rt::ControlType::Button, QStringLiteral("?Help"), QStringLiteral("&Help")});
    Q_ASSERT(w.lastControl() == FormHelp);
    // Twenty-one controls and the filler make 22 rectangles. The build stops when the enum and the
    // table no longer have the same length.
    static_assert(std::size(FormPlaces) == FormHelp + 1);
    return window;
}

// Fills the buffer of a new delivery. The number is made from HAutoNumber, which must already be
// in the buffer: 57 gives "INT57".
void primeDelivery()
{
    DELNH().DeliveryType = 1;
    DELNH().DNDate = rt::today();
    rt::toStringField(internalDeliveryNumber(DELNH().HAutoNumber), DELNH().DNNumber, int(sizeof DELNH().DNNumber));
}

int runForm()
{
    // Taken at the start because the global request is overwritten below, before the loads list is
    // built, while the link to the loads still has to know how the form was opened.
    const int request = GLOBALREQUEST();
    WindowFiles files({&ACCESS_MrDelND(), &ACCESS_MrPStore(), &ACCESS_MrLand(), &ACCESS_MrCrop(), &ACCESS_MrGrade(),
                       &ACCESS_MrPack(), &ACCESS_MrPick()});
    // The delivery as its list shows it, which the loads name and are checked against.
    const MrDelNHRecord listed = DELNH();
    // The number follows the auto-number each time the form opens.
    if (request != RequestInsert)
        rt::toStringField(internalDeliveryNumber(DELNH().HAutoNumber), DELNH().DNNumber, int(sizeof DELNH().DNNumber));
    const std::unique_ptr<rt::Window> window = declareForm();
    rt::Window &w = *window;
    // As in runBrowse(), the form and the loads list end with the block, before the files are
    // closed.
    int answer = ResponseCancelled;
    {
        rt::UpdateForm form(w, RELATE_MrDelNH());
        const rt::FileDecl &nd = ACCESS_MrDelNH().file().decl();
        form.bind(Number, nd.fieldIndex(QStringLiteral("DelnH:DNNumber")));
        form.bind(Date, nd.fieldIndex(QStringLiteral("DelnH:DNDate")));
        form.setOkControl(Ok);
        form.setCancelControl(Cancel);
        form.setHistoryFields({Number, Date});
        form.setPriming(primeDelivery);
        const rt::FileDecl &sd = ACCESS_MrPStore().file().decl();
        // The user types a store code, the delivery keeps the store's number and the description
        // is shown beside it. After the store the form goes on to the list of loads.
        rt::UpdateForm::CodeLookup store;
        store.entry = StoreCode;
        store.button = StoreButton;
        store.display = StoreName;
        store.other = &ACCESS_MrPStore();
        store.codeKey = PSTORE_STORECODEKEY;
        store.codeField = sd.fieldIndex(QStringLiteral("PStore:StoreCode"));
        store.numberKey = PSTORE_STORENUMBERKEY;
        store.numberField = sd.fieldIndex(QStringLiteral("PStore:StoreNumber"));
        store.descriptionField = sd.fieldIndex(QStringLiteral("PStore:Description"));
        store.recordField = nd.fieldIndex(QStringLiteral("DelnH:StoreNumber"));
        store.next = Lines;
        store.lookup = [] { ::PACKSTORES(); };
        form.addCodeLookup(store);

        const bool view = form.request() == RequestView;
        // The loads list is built under this request. Viewing is passed on, while the Insert or
        // Change that opened the delivery must not be mistaken for a request about a load.
        GLOBALREQUEST() = view ? RequestView : 0;
        rt::BrowseView loadView(ACCESS_MrDelND().file());
        rt::Browse loads(w, Lines, loadView, RELATE_MrDelND());
        showLoads(loads, loadView);
        // A new delivery is written when its first load is about to be, so that the load carries
        // its auto-number; Cancel then removes it with its loads.
        bool written = false;   // a new delivery is on file
        const rt::FileDecl &ld = ACCESS_MrDelND().file().decl();
        // Ties a load to its delivery by the auto-number on both sides. The two functions at the
        // end are called when a load's form is about to open, so they use the buffer and the
        // written record of that moment.
        const HeaderLink link{&RELATE_MrDelND(), ld.fieldIndex(QStringLiteral("DelND:HAutoNumber")), &ACCESS_MrDelNH(),
                              DELNH_HAUTONUMBERKEY, nd.fieldIndex(QStringLiteral("DelnH:HAutoNumber")),
                              [] {
                                  const MrDelNHRecord &h = DELNH();
                                  // DNNumber is a fixed-width field, so its length is given
                                  // explicitly and the padding trimmed; "INT57" followed by blanks
                                  // becomes "delivery INT57".
                                  return rt::inLanguage("delivery %1", "aflewering %1")
                                      .arg(QString::fromLatin1(h.DNNumber, int(sizeof h.DNNumber)).trimmed());
                              },
                              [&form, &listed, request] {
                                  // A new delivery is compared with the record the form itself
                                  // wrote. One already on file is compared with `listed`, copied
                                  // before the number was remade and before the user changed
                                  // anything. FormLines uses the bytes only when their size is
                                  // that of the record.
                                  return request == RequestInsert
                                             ? form.writtenRecord()
                                             : QByteArray(reinterpret_cast<const char *>(&listed), sizeof listed);
                              }};
        // `written` is passed by reference: the first load of a new delivery sets it, and the
        // closing filter below acts on it. When viewing, the three buttons aren't attached to the
        // list.
        FormLines{LineInsert, LineChange, LineDelete}.attach(form, loads, view, written, DELNH, EDITINTDELVDETAIL, link);
        // Cancel of a new delivery written for its loads removes it with them, once the user said
        // so as Esc asks it. One another station deleted is gone already: a delivery or note that
        // took its auto-number since stays.
        w.addEventFilter([&written, &form](rt::Window &win, const rt::WindowEvent &e) {
            const bool cancel = e.event == rt::Event::Accepted && e.control == Cancel;
            // Returning false stops the event, so the form stays open when the user decides
            // against leaving.
            if (cancel && form.request() == RequestInsert && !rt::askLeaveForm(win, written))
                return false;
            const bool closing = e.event == rt::Event::CloseWindow || cancel;
            // With nothing written there is nothing to take back, and the event goes on as usual.
            if (!closing || !written)
                return true;
            // The delivery is read again into the shared buffer, so the form's own values are kept
            // here and put back whatever comes of the delete.
            const MrDelNHRecord kept = DELNH();
            ACCESS_MrDelNH().file().clearBuffer();
            DELNH().HAutoNumber = kept.HAutoNumber;
            // Finding the auto-number isn't enough, as another record may hold it by now; the one
            // found must also be the record this form wrote. If either test fails, nothing is
            // deleted and the form may close.
            const bool ours = ACCESS_MrDelNH().tryFetch(DELNH_HAUTONUMBERKEY) && form.isWrittenRecord();
            const bool deleted = !ours || RELATE_MrDelNH().deleteRecord();
            DELNH() = kept;
            // Cleared once the delivery is gone, so a second closing event doesn't try again. If
            // the delete fails, the flag stays set and the form stays open, and the next Cancel or
            // close repeats the attempt.
            written = !deleted;
            return deleted;
        });
        loads.setConfirmDelete([] { return FCDELETE(); });
        // The totals of the loads, read once each time the list is.
        loads.addAfterRefreshHook([&] {
            double qty = 0, piece = 0, mass = 0;
            std::vector<rt::BrowseRow> rows;
            // A failed read leaves the totals as they were instead of showing sums of part of the
            // loads.
            if (!loadView.read(nullptr, true, 1000000, &rows))
                return;
            for (const rt::BrowseRow &row : rows) {
                // A row's bytes are the whole load record, so the figures are taken from it
                // directly and the shared DELND() buffer isn't disturbed.
                const auto *line = reinterpret_cast<const MrDelNDRecord *>(row.record.constData());
                const double q = line->OwnQty, p = line->PieceAmount, m = line->ConvMass;
                qty += q;
                piece += p;
                mass += m;
            }
            // Rounded once, after the adding, to the decimals of the pictures: loads of 10.5 and
            // 4.25 show 14.750. With no loads the sums are 0.
            w.setValue(QtyTotal, QVariant::fromValue(rt::Decimal::fromDouble(qty, 3)));
            w.setValue(PieceTotal, QVariant::fromValue(rt::Decimal::fromDouble(piece, 2)));
            w.setValue(MassTotal, QVariant::fromValue(rt::Decimal::fromDouble(mass, 3)));
        });
        // The number is shown only: the user starts at the date.
        w.addAfterOpenHook([view](rt::Window &win) {
            // When viewing, the date and the store are disabled along with the lookup button, and
            // the cursor isn't moved.
            if (view)
                for (int c : {Date, StoreCode, StoreButton})
                    win.setEnabled(c, false);
            else
                win.select(Date);
        });
        answer = form.run();
    }
    return files.close(answer);
}

// ---------------------------------------------------------------- the load form

enum LoadControl : int {
    // The five codes come in groups of four: prompt, code, button, name. placeOfLoad() divides by
    // four to find the row, and runLoad() finds button and name as code + 1 and + 2, so a group
    // can't gain or lose a control by itself.
    PickPrompt = 1, PickCode, PickButton, PickName,
    LandPrompt, LandCode, LandButton, LandName,
    CropPrompt, CropCode, CropButton, CropName,
    GradePrompt, GradeCode, GradeButton, GradeName,
    PackPrompt, PackCode, PackButton, PackName,
    DeliveredPrompt, Delivered, MoisturePrompt, Moisture, CostPrompt, Cost, PayMassPrompt, PayMass,
    LoadOk, LoadCancel,
};

// Where each control of the load form stands, in dialog units: a row per code with its lookup
// button and description beside it, then the figures, and the buttons at the foot.
QRect placeOfLoad(int control)
{
    constexpr int Row = 14, Entry = 96;
    if (control <= PackName) {
        // CropButton is control 11: (11 - 1) / 4 gives row 2 and y = 34, and the remainder 2 picks
        // the button, so it stands at {138, 34, 16, 12}.
        const int y = 6 + Row * ((control - PickPrompt) / 4);
        switch ((control - PickPrompt) % 4) {
        case 0: return {6, y + 2, Entry - 8, 10};
        case 1: return {Entry, y, 40, 12};
        case 2: return {Entry + 42, y, 16, 12};
        default: return {Entry + 60, y, 150, 12};
        }
    }
    if (control <= PayMass) {
        // Figures come in pairs of prompt and entry, on the rows after the five codes. Moisture is
        // control 24: (24 - 21) / 2 is 1, so it is on row 6 with y = 90, and the odd remainder
        // makes it an entry.
        const int y = 6 + Row * (5 + (control - DeliveredPrompt) / 2);
        return (control - DeliveredPrompt) % 2 == 0 ? QRect(6, y + 2, Entry - 8, 10) : QRect(Entry, y, 64, 12);
    }
    // Five code rows and four figure rows take up rows 0 to 8, so the buttons stand at y = 136.
    // Another row means changing the 9 here and the window's height.
    const int y = 6 + Row * 9 + 4;
    return control == LoadOk ? QRect(Entry + 96, y, 50, 14) : QRect(Entry + 156, y, 50, 14);
}

std::unique_ptr<rt::Window> declareLoad()
{
    auto window = std::make_unique<rt::Window>(QStringLiteral("QuickWindow"),
                                               QStringLiteral("Edit Internal Deliveries Detail"), QSize(312, 156));
    rt::Window &w = *window;
    w.setProcedureName(QStringLiteral("EditIntDelvDetail"));
    auto add = [&w](rt::ControlDecl d) {
        d.at = placeOfLoad(w.lastControl() + 1);
        return w.add(d);
    };
    auto prompt = [&add](const char *text) { add({rt::ControlType::Prompt, {}, QString::fromUtf8(text)}); };
    auto shown = [&add](const char *picture) {
        rt::ControlDecl s{rt::ControlType::Entry, {}, {}, QString::fromLatin1(picture)};
        s.readOnly = true;
        add(s);
    };
    struct Code { const char *prompt, *tip; };
    // The order of this table has to be that of the groups in LoadControl. The assertion at the
    // end checks only how many controls there are, not which is which.
    for (const Code c : {Code{"&Harvester .:", "Look up harvesters"}, Code{"&Land .:", "Look up Lands"},
                         Code{"&Crop .:", "Look up Crops"}, Code{"&Grade .:", "Look up grades"},
                         Code{"&Packaging .:", "Look up packing"}}) {
        prompt(c.prompt);
        add({rt::ControlType::Entry, {}, {}, QStringLiteral("@s4")});
        rt::ControlDecl b{rt::ControlType::Button, {}, QStringLiteral("...")};
        b.icon = QStringLiteral("Find.ico");
        b.tip = QString::fromUtf8(c.tip);
        add(b);
        shown("@s25");
    }
    prompt("&Quantity delivered .:");
    add({rt::ControlType::Entry, {}, {}, QStringLiteral("@n13.3b")});
    prompt("&Moisture % .:");
    add({rt::ControlType::Entry, {}, {}, QStringLiteral("@n4.1")});
    prompt("Har&vest Cost .:");
    shown("@n-13.2");
    prompt("Pay Mass .:");
    shown("@n13.3b");
    rt::ControlDecl ok{rt::ControlType::Button, QStringLiteral("?OK"), QStringLiteral("&OK")};
    ok.defaultButton = true;
    add(ok);
    add({rt::ControlType::Button, QStringLiteral("?Cancel"), QStringLiteral("Cancel")});
    Q_ASSERT(w.lastControl() == LoadCancel);
    return window;
}

// What a saved load leaves for the next one of the series.
struct Carried
{
    // The OK filter in runLoad() fills these by position. Land, crop, grade and pack have the same
    // type, so swapping two of them here would compile and mix up the next load.
    quint32 land = 0, crop = 0, grade = 0, pack = 0;
    qint16 pick = 0;
    double quantity = 0;
    float moisture = 0;
};

// The standard moisture of the crop a load names; 0 when it has none or is gone.
double standardMoistureOf(quint32 cropNumber)
{
    // Besides returning the moisture, this leaves the crop's record in the shared crop buffer, or
    // an empty one when there is no such crop. The grade and pack buttons of the load form call it
    // for that alone.
    ACCESS_MrCrop().file().clearBuffer();
    CROP().CropNumber = cropNumber;
    if (cropNumber == 0 || !ACCESS_MrCrop().tryFetch(CROP_CROPNUMBERKEY)) {
        ACCESS_MrCrop().file().clearBuffer();
        return 0;
    }
    // The field is packed decimal with one decimal place, so it is converted before it can be used
    // as a number.
    return rt::Decimal::fromPackedBcd(CROP().Moisture, int(sizeof CROP().Moisture), 1).toDouble();
}

// Pay mass, quantity in pack units and harvest cost of the load in MrDelND's buffer.
void workOutLoad()
{
    // Reads crop, pack and harvester by the numbers in the load and writes the results back into
    // the same buffer. What the user has typed must be there already, so callers run takeRecord()
    // first.
    MrDelNDRecord &line = DELND();
    const double standard = standardMoistureOf(line.CropNumber);
    ACCESS_MrPack().file().clearBuffer();
    PACK().PackNumber = line.PackNumber;
    // A pack that isn't found must leave an empty record, since its unit fields are used below
    // whether or not the read succeeded.
    if (!ACCESS_MrPack().tryFetch(PACK_PACKNUMBERKEY))
        ACCESS_MrPack().file().clearBuffer();
    ACCESS_MrPick().file().clearBuffer();
    RPICK().PickByCode = line.PickByCode;
    // Stays 0 for a load without a harvester or with one no longer on file, so loadMass() is given
    // no payment.
    double payment = 0;
    if (line.PickByCode != 0 && ACCESS_MrPick().tryFetch(RPICK_PICKBYCODEKEY))
        payment = RPICK().PieceWorkPayment;
    const LoadMass m = loadMass(line.OwnQty, double(line.OwnMoisture), standard, PACK().PieceWorkUnit, PACK().Units,
                                payment);
    line.ConvMass = m.payMass;
    line.QtyLoaded = m.quantity;
    line.PieceAmount = m.harvestCost;
}

int runLoad()
{
    WindowFiles files({&ACCESS_MrPick(), &ACCESS_MrLand(), &ACCESS_MrCrop(), &ACCESS_MrGrade(), &ACCESS_MrPack()},
                      &RELATE_MrDelND());
    if (!files.ok())
        return WindowFiles::notOpened();
    const std::unique_ptr<rt::Window> window = declareLoad();
    rt::Window &w = *window;
    // The delivery as it was on entry. New loads take their number and date from this copy, and it
    // goes back into the buffer at the end, whatever the lists opened meanwhile have read there.
    const MrDelNHRecord delivery = DELNH();
    // Declared before the form because the priming and the OK filter both refer to it: OK fills it
    // and the next new load starts from it. The first load finds it all zero.
    Carried carried;
    int answer = ResponseCancelled;
    {
        rt::UpdateForm form(w, RELATE_MrDelND());
        const bool view = form.request() == RequestView;
        const rt::FileDecl &ld = ACCESS_MrDelND().file().decl();
        auto field = [&ld](const char *name) { return ld.fieldIndex(QString::fromLatin1(name)); };
        form.bind(Delivered, field("DelND:OwnQty"));
        form.bind(Moisture, field("DelND:OwnMoisture"));
        form.bind(Cost, field("DelND:PieceAmount"));
        form.bind(PayMass, field("DelND:ConvMass"));
        form.setOkControl(LoadOk);
        form.setCancelControl(LoadCancel);
        form.setHistoryFields({Delivered, Moisture, Cost, PayMass});
        // After a new load is saved the form goes on to another one, primed by the function below.
        form.setAddsInSeries(true);
        form.setPriming([&delivery, &carried] {
            MrDelNDRecord &line = DELND();
            // Runs for each new load. The link to the delivery comes from the copy taken on entry,
            // the rest from the load saved before, so a run of similar loads needs only its
            // differences typed.
            line.HAutoNumber = delivery.HAutoNumber;
            std::memcpy(line.DNNumber, delivery.DNNumber, sizeof line.DNNumber);
            line.DNDate = delivery.DNDate;
            line.LandNumber = carried.land;
            line.CropNumber = carried.crop;
            line.GradeNumber = carried.grade;
            line.PackNumber = carried.pack;
            line.PickByCode = carried.pick;
            line.OwnQty = carried.quantity;
            line.OwnMoisture = carried.moisture;
        });
        struct Lookup { int entry; rt::FileManager *file; int codeKey, numberKey; const char *code, *number, *description, *lineField; void (*list)(); };
        // One row per code: where it stands on the form, how its record is found by code or by
        // number, which field of the load keeps the number, and which list the button opens.
        const Lookup lookups[] = {
            {PickCode, &ACCESS_MrPick(), RPICK_PICKCODEKEY, RPICK_PICKBYCODEKEY, "RPick:PickCode", "RPick:PickByCode",
             "RPick:Name", "DelND:PickByCode", ::PICKERS},
            {LandCode, &ACCESS_MrLand(), LAND_LANDCODEKEY, LAND_LANDNUMBERKEY, "Land:LandCode", "Land:LandNumber",
             "Land:Description", "DelND:LandNumber", ::SELECTALLLANDS},
            {CropCode, &ACCESS_MrCrop(), CROP_CROPCODEKEY, CROP_CROPNUMBERKEY, "Crop:CropCode", "Crop:CropNumber",
             "Crop:Description", "DelND:CropNumber", ::CROPS},
            {GradeCode, &ACCESS_MrGrade(), GRADE_GRADECODEKEY, GRADE_GRADENUMBERKEY, "Grade:GradeCode",
             "Grade:GradeNumber", "Grade:Description", "DelND:GradeNumber", ::GRADES},
            {PackCode, &ACCESS_MrPack(), PACK_PACKCODEKEY, PACK_PACKNUMBERKEY, "Pack:PackCode", "Pack:PackNumber",
             "Pack:Description", "DelND:PackNumber", ::PACKCODES},
        };
        // Goes with the table above row by row: harvester leads to land, and pack, the last, to
        // the quantity. A row added or moved there needs the same change here.
        const int nextOf[] = {LandCode, CropCode, GradeCode, PackCode, Delivered};
        for (int i = 0; i < int(std::size(lookups)); ++i) {
            const Lookup &l = lookups[i];
            const rt::FileDecl &od = l.file->file().decl();
            rt::UpdateForm::CodeLookup c;
            c.entry = l.entry;
            // Relies on the groups of four in LoadControl: for CropCode, control 10, the button is
            // 11 and the name 12.
            c.button = l.entry + 1;
            c.display = l.entry + 2;
            c.other = l.file;
            c.codeKey = l.codeKey;
            c.codeField = od.fieldIndex(QString::fromLatin1(l.code));
            c.numberKey = l.numberKey;
            c.numberField = od.fieldIndex(QString::fromLatin1(l.number));
            c.descriptionField = od.fieldIndex(QString::fromLatin1(l.description));
            c.recordField = field(l.lineField);
            c.next = nextOf[i];
            c.lookup = l.list;
            form.addCodeLookup(c);
        }
        // The grade and pack lists offer those of the load's crop.
        for (int button : {GradeButton, PackButton})
            w.addEventFilter([button](rt::Window &, const rt::WindowEvent &e) {
                // Called just to put the load's crop into the shared buffer before the list opens;
                // the moisture is ignored. Returning true lets the button go on to its lookup.
                if (e.event == rt::Event::Accepted && e.control == button)
                    (void)standardMoistureOf(DELND().CropNumber);
                return true;
            });
        // The crop decides whether a moisture is measured; a harvester, whether a cost is due.
        quint32 shownCrop = 0xFFFFFFFFu;
        // Runs after the window opens and after every event, because the crop or harvester can
        // change through a typed code as well as through a lookup. It does nothing when viewing or
        // once the window has closed.
        auto follow = [&](rt::Window &win) {
            if (view || !win.isOpen())
                return;
            win.setEnabled(Cost, DELND().PickByCode != 0);
            // The crop is read again only when it has changed. shownCrop starts at a number other
            // than 0, so the first pass goes through even for a load without a crop.
            if (DELND().CropNumber == shownCrop)
                return;
            shownCrop = DELND().CropNumber;
            const bool measured = standardMoistureOf(shownCrop) != 0;
            win.setEnabled(Moisture, measured);
            // Without a standard moisture the entry is disabled, and an earlier value is cleared
            // in both the record and the window, or it would still be saved and used for the pay
            // mass.
            if (!measured) {
                DELND().OwnMoisture = 0;
                win.setValue(Moisture, QVariant::fromValue(rt::Decimal::fromDouble(0, 1)));
            }
        };
        w.addAfterOpenHook(follow);
        w.addAfterEventHook(follow);
        // Only the worked-out fields are shown again, so nothing typed meanwhile is overwritten.
        auto showWorkedOut = [&w] {
            w.setValue(Cost, DELND().PieceAmount);
            w.setValue(PayMass, DELND().ConvMass);
        };
        auto recalculate = [&form, showWorkedOut] {
            // Moves what is on the form into the load's buffer; when that fails, the figures shown
            // stay as they were.
            if (!form.takeRecord())
                return;
            workOutLoad();
            showWorkedOut();
        };
        // Quantity and moisture recalculate at once. A change of harvester, crop or pack alone
        // reaches the figures at the next of these or at OK.
        w.on(rt::Event::Accepted, Delivered, recalculate);
        w.on(rt::Event::Accepted, Moisture, recalculate);
        // OK works the load out once more from what it shows, takes its farm from the land and
        // remembers it for the next one.
        w.addEventFilter([&](rt::Window &, const rt::WindowEvent &e) {
            if (view || e.event != rt::Event::Accepted || e.control != LoadOk)
                return true;
            // Returning true leaves the refused input to the form's own handling of OK; nothing is
            // worked out or remembered.
            if (!form.takeRecord())
                return true;
            workOutLoad();
            // The farm isn't asked for on the form. A load without a land, or whose land is no
            // longer on file, gets farm 0.
            ACCESS_MrLand().file().clearBuffer();
            LAND().LandNumber = DELND().LandNumber;
            DELND().FarmNumber = DELND().LandNumber != 0 && ACCESS_MrLand().tryFetch(LAND_LANDNUMBERKEY)
                                     ? LAND().FarmNumber
                                     : 0;
            showWorkedOut();
            const MrDelNDRecord &line = DELND();
            // Copied before the event goes on to the form's own OK, so the values are ready when
            // the next load is primed.
            carried = {line.LandNumber, line.CropNumber, line.GradeNumber, line.PackNumber,
                       line.PickByCode, line.OwnQty, line.OwnMoisture};
            return true;
        });
        answer = form.run();
    }
    // Puts the delivery back for the form that opened this one, before the files are closed.
    DELNH() = delivery;
    return files.close(answer);
}

} // namespace

// Like the two functions after it, returns the window as declared, owned by the caller, without
// checking rights, opening files or reading a record.
std::unique_ptr<rt::Window> internalDeliveriesWindow()
{
    return declareBrowse();
}

std::unique_ptr<rt::Window> editInternalDeliveriesWindow()
{
    return declareForm();
}

std::unique_ptr<rt::Window> editIntDelvDetailWindow()
{
    return declareLoad();
}

} // namespace zrv05

void INTERNALDELIVERIES()
{
    zrv05::runBrowse();
}

void EDITINTERNALDELIVERIES()
{
    zrv05::runForm();
}

void EDITINTDELVDETAIL()
{
    zrv05::runLoad();
}
