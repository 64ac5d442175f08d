// BUILDPALLETS: every pallet with the delivery note it went out on and, below it, the content
// rows of the highlighted pallet. "&Insert" opens ADDPALLETS; the pallet's "&Delete" deletes it
// once it has no rows; a row's "&Change" opens EDITPALLETS and "&Remove" deletes it, moving the
// pallet's total with it (palletrows.h). A pallet on a delivery note is neither changed nor
// deleted here. The window has no select mode and always answers ResponseCancelled.
#include "production/productionprocedures.h"

#include "base/dictionary/globals.h"
#include "base/dictionary/sharedprocedures.h"
#include "base/dictionary/stockfiles.h"
#include "base/dictionary/tradefiles.h"
#include "masterdata/procedurename.h"
#include "production/fixedtext.h"
#include "production/palletrows.h"
#include "production/productionwindows.h"
#include "runtime/records/browseview.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/security/accessguard.h"
#include "runtime/security/actionlist.h"
#include "runtime/security/windowrights.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace zrv06 {
namespace {

// Controls in declaration order; the last three are the lists' own insert and change actions,
// hidden (the Insert key and a double-click still reach them).
enum Control : int {
    // Numbered by the order of the add calls in declare(): PalletList is 1, Close 9 and RowInsert
    // 12. Both lists have to change together when a control is added or moved.
    PalletList = 1, ContentList, AddMulti, Delete, RowChange, RowRemove, Sheet, PalletTab, Close,
    PalletInsert, PalletChange, RowInsert,
};
const char *const Actions = "Access|Insert|Change|Delete|Insert:2|Change:2|Delete:2";
// A flag is the position of its action in Actions, counted from 1: Access is 1, Insert 2, Delete:2
// is 7. The rows' flags lie exactly 3 above the pallet's, which the request check in run() relies
// on, so a new action must not break that distance.
enum Flag : int { InsertFlag = 2, ChangeFlag, DeleteFlag, RowInsertFlag, RowChangeFlag, RowDeleteFlag };

std::unique_ptr<rt::Window> declare()
{
    auto window = std::make_unique<rt::Window>(QStringLiteral("QuickWindow"), QStringLiteral("Build Pallets"));
    rt::Window &w = *window;
    w.setProcedureName(QStringLiteral("BuildPallets"));
    w.add({rt::ControlType::List, QStringLiteral("?Browse:1"), {}, {},
           QStringLiteral("67L(2)|~Pallet Number~@s18@32R(2)|~Cartons~@n6@42R(2)|~Date Built~@d17b@"
                          "40L(2)|~DNote #~@s10@50R(2)|~DelDate~@d17b@"),
           {}, {}, QStringLiteral("Browsing Records")});
    w.setColumnWhole(w.lastControl(), 0);   // the pallet number
    w.add({rt::ControlType::List, QStringLiteral("?Browse:2"), {}, {},
           QStringLiteral("22L(2)|~Crop~@s4@22L(2)|~Vart~@s4@22L(2)|~Grde~@s4@22L(2)|~Pack~@s4@22L(2)|~Cnt~@s4@"
                          "24R(2)|~Cartons~@n6@"),
           {}, {}, QStringLiteral("Browsing Records")});
    w.add({rt::ControlType::Button, QStringLiteral("?ADDMULTI"), QStringLiteral("&Insert")});
    w.add({rt::ControlType::Button, QStringLiteral("?Delete"), QStringLiteral("&Delete")});
    w.add({rt::ControlType::Button, QStringLiteral("?Change:2"), QStringLiteral("&Change")});
    w.add({rt::ControlType::Button, QStringLiteral("?Delete:2"), QStringLiteral("&Remove")});
    // The sheet's number is kept because the tab names it as its parent.
    const int sheet = w.add({rt::ControlType::Sheet, QStringLiteral("?CurrentTab")});
    w.add({rt::ControlType::Tab, {}, QStringLiteral("&Pallet #"), {}, {}, {}, {}, {}, sheet});
    w.add({rt::ControlType::Button, QStringLiteral("?Close"), QStringLiteral("Close")});
    for (const auto &[use, text] : {std::pair{"?Insert", "&Insert"}, {"?Change", "&Edit"}, {"?Insert:2", "&Add"}}) {
        rt::ControlDecl hidden{rt::ControlType::Button, QString::fromLatin1(use), QString::fromLatin1(text)};
        hidden.hidden = true;
        w.add(hidden);
    }
    Q_ASSERT(w.lastControl() == RowInsert);
    return window;
}

// Lets the access guard work on this window's controls. The guard can ask and disable through it
// but not enable, so enabling a button again is left to other code, such as the event filter in
// run().
struct Controls final : rt::GuardedControls
{
    explicit Controls(rt::Window &w) : w(w) {}
    bool isControlDisabled(int c) const override { return !w.isEnabled(c); }
    void disableControl(int c) override { w.setEnabled(c, false); }
    rt::Window &w;
};

// The highlighted pallet is on a delivery note: the user is told, and the caller goes no further.
bool refusedOnDeliveryNote(rt::Window &w)
{
    // The question has no argument and the message takes the number from PALL(), so the pallet
    // meant must be in that buffer before the call.
    if (!onDeliveryNote())
        return false;
    rt::message(onDeliveryNoteText(fieldText(PALL().PalletNumber)), w.caption(), rt::MessageIcon::Exclamation);
    return true;
}

// Sets up two linked lists: the pallet in the record buffer selects the content rows, so each step
// that moves or re-reads the pallet list has to load that buffer before the content list is
// refreshed. The views, lists and handlers live in the block that calls ask(), because the
// handlers refer to its local variables.
void run()
{
    const zrv04::ProcedureName named(ACCESS_MrPallet().errors(), QStringLiteral("BuildPallets"));
    rt::AccessGuard guard(QStringLiteral("BuildPallets"), QString::fromLatin1(Actions));
    GLOBALREQUEST() = 0;
    GLOBALRESPONSE() = 0;
    // A refusal ends here, before a window is built or a file opened, so there is nothing to
    // close.
    if (!guard.initialise()) {
        GLOBALRESPONSE() = ResponseCancelled;
        return;
    }
    const std::unique_ptr<rt::Window> window = declare();
    rt::Window &w = *window;
    // Each file is tried only when the one before it opened, so notes means that all three are
    // open.
    const bool pallets = RELATE_MrPallet().open();
    const bool rows = pallets && RELATE_MrPallC().open();
    const bool notes = rows && ACCESS_MrDelNH().open();
    if (notes) {
        rt::RecordFile &pallet = ACCESS_MrPallet().file();
        rt::RecordFile &content = ACCESS_MrPallC().file();
        rt::RecordFile &note = ACCESS_MrDelNH().file();
        const rt::FileDecl &pd = pallet.decl();
        const rt::FileDecl &cd = content.decl();
        const rt::FileDecl &nd = note.decl();

        rt::BrowseView palletView(pallet);
        // Finds the delivery note by the HAutoNumber held in the pallet; the two note columns
        // below name this join as 0.
        palletView.addJoin(note, nd.keyIndex(QStringLiteral("DelnH:HAutoNumberKey")),
                           {pd.fieldIndex(QStringLiteral("Pall:HAutoNumber"))});
        rt::Browse palletBrowse(w, PalletList, palletView, RELATE_MrPallet());
        palletBrowse.setSheet(Sheet);
        palletBrowse.addSortOrder(pd.keyIndex(QStringLiteral("Pall:KeyPalletNumber")));
        for (const char *f : {"Pall:PalletNumber", "Pall:Cartons", "Pall:DatePacked"})
            palletBrowse.addColumn(pd.fieldIndex(QString::fromLatin1(f)));
        palletBrowse.addColumn(nd.fieldIndex(QStringLiteral("DelnH:DNNumber")), 0);
        palletBrowse.addColumn(nd.fieldIndex(QStringLiteral("DelnH:DNDate")), 0);
        palletBrowse.setInsertControl(PalletInsert);
        palletBrowse.setChangeControl(PalletChange);
        palletBrowse.setDeleteControl(Delete);

        rt::BrowseView contentView(content);
        rt::Browse contentBrowse(w, ContentList, contentView, RELATE_MrPallC());
        const int order = contentBrowse.addSortOrder(cd.keyIndex(QStringLiteral("PalC:KeyPalletNumber")),
                                                     cd.fieldIndex(QStringLiteral("PalC:CropCode")));
        // The range takes its value from the pallet file's buffer, not from the highlight, which
        // is why followPallet loads the buffer first.
        contentBrowse.addRange(order, cd.fieldIndex(QStringLiteral("PalC:PalletNumber")), pallet,
                               pd.fieldIndex(QStringLiteral("Pall:PalletNumber")));
        for (const char *f : {"PalC:CropCode", "PalC:VarietyCode", "PalC:GradeCode", "PalC:PackCode", "PalC:CountCode",
                              "PalC:Cartons"})
            contentBrowse.addColumn(cd.fieldIndex(QString::fromLatin1(f)));
        // No delete control is set for this list: Remove has its own handler, since removing a row
        // must go through removePalletRow to keep the pallet's total right.
        contentBrowse.setInsertControl(RowInsert);
        contentBrowse.setChangeControl(RowChange);

        // Both lists are read again after every change: a row's change moves its pallet's total.
        bool shown = false;
        qint64 followed = -1;   // the pallet whose rows the content list shows (its position)
        // Answers 0 when no pallet is highlighted, which differs from the -1 that followed starts
        // with.
        auto highlightedPallet = [&palletBrowse]() -> qint64 {
            const int row = palletBrowse.highlighted();
            return row < 0 ? 0 : palletBrowse.page()[size_t(row)].position;
        };
        // Loads the highlighted pallet, notes its position and then refreshes the rows that depend
        // on it. With no pallets the buffer is cleared, so the content list does not go on showing
        // the rows of the pallet held before. Until the window is open the content list is not
        // refreshed.
        auto followPallet = [&] {
            if (palletBrowse.page().empty())
                pallet.clearBuffer();
            else
                (void)palletBrowse.fetchHighlighted();
            followed = highlightedPallet();
            if (shown)
                contentBrowse.refresh(true);
        };
        // The pallet list goes first, because its refresh settles which pallet the rows must
        // follow.
        auto refreshBoth = [&] {
            palletBrowse.refresh();
            followPallet();
        };
        w.addAfterOpenHook([&](rt::Window &) {
            shown = true;
            followPallet();
        });
        // The highlight moves by mouse, arrows, paging and the locator alike.
        w.addAfterEventHook([&](rt::Window &) {
            // Comparing positions keeps events that do not move the highlight from reading the
            // rows again.
            if (shown && highlightedPallet() != followed)
                followPallet();
        });

        // A request of the pallet list needs its own right and the content rows' twin; the rows'
        // requests are guarded by their buttons.
        palletBrowse.setRequestAllowed([&guard](int request) {
            // An insert needs flags 2 and 5, a change 3 and 6; a request that is neither is tested
            // as a delete, with 4 and 7.
            const int own = request == RequestInsert ? InsertFlag : request == RequestChange ? ChangeFlag : DeleteFlag;
            return rt::ActionList::allows(guard.flags(), own) && rt::ActionList::allows(guard.flags(), own + 3);
        });
        // The delivery note is tested first, so the user is not asked to confirm a delete that
        // would then be refused.
        palletBrowse.setConfirmDelete([&w] { return !refusedOnDeliveryNote(w) && FCDELETE(); });
        // The pallet list's change edits the highlighted content row; there is no pallet form.
        palletBrowse.setUpdateProcedure([&] {
            const int request = GLOBALREQUEST();
            // The row has to be fetched before the form opens; when the pallet has none, the
            // change ends as cancelled.
            if (request == RequestChange && !contentBrowse.fetchHighlighted()) {
                GLOBALRESPONSE() = ResponseCancelled;
                return;
            }
            // A request to view becomes 0, so no form opens and only the lists are read again.
            GLOBALREQUEST() = request == RequestView ? 0 : request;
            if (GLOBALREQUEST())
                ::EDITPALLETS();
            refreshBoth();
        });
        // Viewing is refused, and so is a change while the pallet is on a delivery note; both
        // answer ResponseCancelled without opening the form.
        contentBrowse.setUpdateProcedure([&] {
            if (GLOBALREQUEST() == RequestView) {
                GLOBALRESPONSE() = ResponseCancelled;
                return;
            }
            if (GLOBALREQUEST() == RequestChange && refusedOnDeliveryNote(w)) {
                GLOBALRESPONSE() = ResponseCancelled;
                return;
            }
            ::EDITPALLETS();
            // The form's answer is kept across the pallet list's refresh, so the content list gets
            // that answer whatever the refresh leaves in GLOBALRESPONSE().
            const int answer = GLOBALRESPONSE();
            palletBrowse.refresh();
            GLOBALRESPONSE() = answer;
        });
        // Brings the highlighted pallet back into the buffer after the rows were read, since the
        // range and the delivery note test both depend on it. It only fetches; refreshing the
        // pallet list here would be more than is needed.
        contentBrowse.addAfterRefreshHook([&] {
            (void)palletBrowse.fetchHighlighted();
        });

        // ADDPALLETS answers ResponseCancelled even when it added rows, so both lists are read
        // again without looking at the response.
        w.on(rt::Event::Accepted, AddMulti, [&] {
            ::ADDPALLETS();
            refreshBoth();
            w.select(PalletList);
        });
        w.on(rt::Event::Accepted, RowRemove, [&] {
            // The pallet is fetched first because the delivery note test reads it, and the row
            // last, so that it is the one in the buffer when removePalletRow, which takes no
            // argument, is called.
            if (!palletBrowse.fetchHighlighted() || refusedOnDeliveryNote(w) || !contentBrowse.fetchHighlighted())
                return;
            if (FCDELETE()) {
                const PalletWrite result = removePalletRow();
                // The write can still answer that the pallet is on a note, although that was
                // tested before the question; the call then serves only to show the message.
                if (result == PalletWrite::OnDeliveryNote)
                    (void)refusedOnDeliveryNote(w);
                else if (result == PalletWrite::Failed)
                    reportPalletWriteFailure();
            }
            // Runs after a declined question and a failed write too, so the lists show what the
            // files hold.
            refreshBoth();
        });
        w.on(rt::Event::Accepted, Close, [&w] { w.close(ResponseCancelled); });

        guard.addGuard(InsertFlag, PalletInsert);
        guard.addGuard(ChangeFlag, PalletChange);
        guard.addGuard(DeleteFlag, Delete);
        guard.addGuard(RowInsertFlag, RowInsert);
        guard.addGuard(RowChangeFlag, RowChange);
        guard.addGuard(RowDeleteFlag, RowRemove);
        rt::attachAccessGuard(w, guard);
        // Used as a hook after each refresh of either list and after opening: a button that a
        // refresh enabled is disabled again when its right is missing.
        auto rightsAgain = [&w, &guard] {
            Controls controls(w);
            guard.apply(controls);
        };
        palletBrowse.addAfterRefreshHook(rightsAgain);
        contentBrowse.addAfterRefreshHook(rightsAgain);
        // Remove needs a row; the rights may disable it again after every event.
        w.addEventFilter([&contentBrowse](rt::Window &win, const rt::WindowEvent &e) {
            // The button follows the rows with each event that reaches the filter while the window
            // is open. The return below also drops a press of Remove when the page is empty, so
            // the handler does not depend on the button's state alone.
            if (win.isOpen())
                win.setEnabled(RowRemove, !contentBrowse.page().empty());
            return !(e.event == rt::Event::Accepted && e.control == RowRemove && contentBrowse.page().empty());
        });
        w.addAfterOpenHook([rightsAgain](rt::Window &) { rightsAgain(); });
        (void)w.ask();
    }
    // Closed in the reverse order of opening, each only if it was opened: when the content file
    // fails to open, the pallet file is still closed.
    if (notes)
        ACCESS_MrDelNH().close();
    if (rows)
        RELATE_MrPallC().close();
    if (pallets)
        RELATE_MrPallet().close();
    GLOBALREQUEST() = 0;
    GLOBALRESPONSE() = ResponseCancelled;
}

} // namespace

std::unique_ptr<rt::Window> buildPalletsWindow()
{
    return declare();
}

} // namespace zrv06

void BUILDPALLETS()
{
    zrv06::run();
}
