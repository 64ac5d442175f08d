// DELIVERYNOTENOTES and EDITDELIVERYNOTES: the notes a delivery note carries (a standard note's
// code with a quantity and an amount, an expense with a minus sign), one per code, listed in code
// order, each written with the amount due of the transport reconciliations that count them; and VIEWDNBUILTPALLETS: the built pallets of the note, read only, with the contents of
// the highlighted pallet. Each works on the note in the MrDelNH buffer.
#include "deliveries/printouts/notewindows.h"

#include <set>

#include "base/dictionary/globals.h"
#include "base/dictionary/stockfiles.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/palletcontent.h"
#include "base/trade/reconciliationdue.h"
#include "deliveries/frame/frame.h"
#include "masterdata/masterbrowse.h"
#include "masterdata/masterform.h"
#include "masterdata/masterprocedures.h"
#include "masterdata/procedurename.h"
#include "masterdata/rowtexts.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/browseview.h"
#include "runtime/ui/updateform.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/records/transaction.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/window.h"

namespace zrv05 {
namespace {

// The number comes from the delivery note buffer at the moment of the call, so that buffer must
// already hold the note when a caption is set. The field's declared size is passed along because
// it is a fixed-length field.
QString withNoteNumber(const QString &caption)
{
    return caption + QLatin1Char(' ') + rt::fromStringField(DELNH().DNNumber, int(sizeof DELNH().DNNumber));
}

// Adds, changes or deletes the note in the MrDNNote buffer, with the amount due of every transport
// reconciliation of its delivery note (which counts the note's notes), in one transaction. False
// after telling the user why; nothing is then written.
bool writeNote(rt::FileManager::Operation operation)
{
    using Operation = rt::FileManager::Operation;
    // Made ready before the transaction begins, so a failure here has nothing to roll back.
    rt::FileManager &notes = ACCESS_MrDNNote();
    if (!notes.useFile()) {
        notes.reportWriteFailure(operation);
        return false;
    }
    // Declared outside the inner block because the text is still needed after the transaction
    // object is gone.
    QString why;
    {
        rt::Transaction transaction;
        if (transaction.begin(1, {&notes.file()})) {
            // Read in the transaction, before the change: what another station links meanwhile counts.
            const std::set<qint32> reconciliations = zrv01::trade::reconciliationsOfNote(DNNOTE().HAutoNumber, &why);
            // Only a text in why counts as failure. An empty set is accepted, and the note is then
            // written with no reconciliation to rewrite.
            if (!why.isEmpty()) {
                transaction.rollback();
                reportTransactionError(why);
                return false;
            }
            // Everything that is neither Insert nor Update ends in the delete branch, so callers
            // must pass only these three operations.
            const bool written = operation == Operation::Insert   ? notes.tryInsert()
                                 : operation == Operation::Update ? notes.tryUpdate()
                                                                  : notes.tryDelete();
            // The rollback comes before the message, so the transaction is not held open while the
            // user reads it.
            if (!written) {
                transaction.rollback();
                notes.reportWriteFailure(operation);
                return false;
            }
            // The amounts are rewritten after the note itself because they count it: an amount
            // changed from 100 to 150 must already be in the file when they are worked out. The
            // commit is tried only if the rewrite succeeded.
            if (zrv01::trade::rewriteAmountsDue(reconciliations, &why) && transaction.commit())
                return true;
        }
    }
    // Reached when begin, the rewrite or the commit failed. Neither begin nor commit is given why,
    // so when it is still empty the text comes from the current thread's error instead.
    reportTransactionError(why.isEmpty() ? rt::ThreadContext::current().errorText() : why);
    return false;
}

// The constructor declares columns, order and parent key; prepare then adjusts the window and
// browse once they exist. Inserts and changes go through the update form and deletes through the
// delete action, and both routes end in writeNote.
class DeliveryNoteNotes final : public zrv04::MasterBrowse
{
public:
    DeliveryNoteNotes()
        : MasterBrowse(QStringLiteral("DeliveryNoteNotes"), QStringLiteral("Notes for Delivery"), RELATE_MrDNNote())
    {
        setActionList(QStringLiteral("Access|Insert:2|Change:2|Delete:2"));
        openAlso(RELATE_MrDelNH());
        setFormat(QStringLiteral("24L(2)|M~Note~@s4@160L(2)|M~Description~@s40@60R(2)|M~Qty~@n-13.3@"
                                 "60R(2)|M~Amount~@n-13.2@"));
        addJoin(ACCESS_MrNotes(), QStringLiteral("Notes:KeyNoteCode"), {"DNNote:NoteCode"});
        // The columns are added in the order of the format string: note, description, quantity,
        // amount. Changing one means changing the other. The description comes from the joined
        // notes file, as the delivery note's own row supplies only the code.
        addColumn(QStringLiteral("DNNote:NoteCode"));
        addColumn(QStringLiteral("Notes:Description"));
        addColumn(QStringLiteral("DNNote:Qty"));
        addColumn(QStringLiteral("DNNote:Amount"));
        addHidden(QStringLiteral("DNNote:HAutoNumber"));
        addTab(QString(), QStringLiteral("DNNote:KeyDNNote"));
        // Limits the list to rows whose HAutoNumber equals that of the delivery note in the
        // buffer. The update form primes new rows with the same value, which is what makes them
        // appear here.
        setParentKey(QStringLiteral("DNNote:HAutoNumber"), ACCESS_MrDelNH().file(), QStringLiteral("DelnH:HAutoNumber"));
        setUpdateProcedure([] { EDITDELIVERYNOTES(); });
    }

private:
    void prepare(rt::Window &window, rt::Browse &browse) override
    {
        window.setHidden(window.number(QStringLiteral("?CurrentTab")), true);
        window.setCaption(withNoteNumber(window.caption()));
        // Replaces the plain delete so that the amounts due are rewritten in the same transaction.
        // writeNote works on the record in the MrDNNote buffer. Its result can be dropped because
        // it has already told the user about a failure.
        browse.setDeleteAction([] { (void)writeNote(rt::FileManager::Operation::Delete); });
    }
};

class EditDeliveryNotes final : public zrv04::MasterForm
{
public:
    EditDeliveryNotes()
        : MasterForm(QStringLiteral("EditDeliveryNotes"), QStringLiteral("Update Notes for Delivery"), RELATE_MrDNNote())
    {
        addLookup(QStringLiteral("&Note .:"),
                  {ACCESS_MrNotes(), QStringLiteral("Notes:KeyNoteCode"), QStringLiteral("Notes:NoteCode"),
                   QStringLiteral("Notes:NoteCode"), QStringLiteral("Notes:Description"),
                   QStringLiteral("DNNote:NoteCode"), [] { ::MAINTAINDNNOTES(); }});
        setTip(addEntry(QStringLiteral("&Qty .:"), QStringLiteral("DNNote:Qty"), QStringLiteral("@n-13.3")),
               QStringLiteral("Any quantity"));
        // The minus in the picture allows negative values, which expenses depend on: an expense of
        // 700 is entered as -700.00.
        setTip(addEntry(QStringLiteral("&Amount .:"), QStringLiteral("DNNote:Amount"), QStringLiteral("@n-13.2")),
               QStringLiteral("The amount"));
        // Left blank here and filled by prepare, which finds it through lastControl(), so it must
        // remain the last control added.
        addDisplay(QString(), QStringLiteral("@s60"));
        // Ties a new note to the delivery note in the buffer. writeNote later uses this same
        // number to find the reconciliations to rewrite.
        setPriming([] { DNNOTE().HAutoNumber = DELNH().HAutoNumber; });
        setAddsInSeries(true);
    }

private:
    void prepare(rt::Window &window, rt::UpdateForm &form) override
    {
        window.setCaption(withNoteNumber(window.caption()));
        // The request is read when the form writes, not when it is prepared. Anything other than
        // an insert is written as an update; deletes are handled by the list's own action.
        form.setWrite([&form] {
            return writeNote(form.request() == RequestInsert ? rt::FileManager::Operation::Insert
                                                             : rt::FileManager::Operation::Update);
        });
        const int hint = window.lastControl();
        window.setValue(hint, inLanguage("(Expense = amount with minus sign e.g. -700,00)",
                                         "(Uitgawe = bedrag met minusteken bv. -700,00)"));
    }
};

// The pallet view's controls in declaration order.
enum PalletControl : int { PalletList = 1, ContentList, Close };

// Controls must be added in the order of PalletControl, since the enum values 1, 2 and 3 are used
// as control numbers. No file is opened here, so the window can also be declared without being
// run.
std::unique_ptr<rt::Window> declarePallets()
{
    auto window = std::make_unique<rt::Window>(QStringLiteral("QuickWindow"), QStringLiteral("View Built Pallets for DN"));
    rt::Window &w = *window;
    w.setProcedureName(QStringLiteral("ViewDNBuiltPallets"));
    w.add({rt::ControlType::List, QStringLiteral("?Browse:1"), {}, {},
           QStringLiteral("72L(2)|M~Pallet Number~@s18@22L(2)|M~Crop~@s4@22L(2)|M~Vart~@s4@22L(2)|M~Grad~@s4@"
                          "12C(2)|~x~@s1@22L(2)|M~Pack~@s4@22L(2)|M~Cnt~@s4@28R(2)|M~Cartons~@n6@"
                          "44R(2)|M~Date~@d17b@"),
           {}, {}, QStringLiteral("The built pallets of the delivery note")});
    w.setColumnWhole(PalletList, 0);
    w.add({rt::ControlType::List, QStringLiteral("?Browse:2"), {}, {},
           QStringLiteral("22L(2)|M~Crop~@s4@22L(2)|M~Vart~@s4@22L(2)|M~Grad~@s4@22L(2)|M~Pack~@s4@"
                          "22L(2)|M~Cnt~@s4@28R(2)|M~Cartons~@n6@"),
           {}, {}, QStringLiteral("The contents of the highlighted pallet")});
    w.add({rt::ControlType::Button, QStringLiteral("?Close"), QStringLiteral("Close")});
    return window;
}

// Runs two linked lists in one window. The upper list is limited by the delivery note buffer, the
// lower one by the pallet buffer, and followPallet keeps that pallet buffer in step with the
// highlight. The hooks capture locals by reference, which holds because ask() runs inside the same
// block.
void viewPallets()
{
    const zrv04::ProcedureName named(ACCESS_MrPallet().errors(), QStringLiteral("ViewDNBuiltPallets"));
    GLOBALREQUEST() = 0;
    GLOBALRESPONSE() = 0;
    const std::unique_ptr<rt::Window> window = declarePallets();
    rt::Window &w = *window;
    w.setCaption(withNoteNumber(w.caption()));
    // The contents file is opened only if the pallet file was. The two flags later decide what has
    // to be closed.
    const bool pallets = ACCESS_MrPallet().open();
    const bool contents = pallets && ACCESS_MrPallC().open();
    if (contents) {
        rt::RecordFile &pallet = ACCESS_MrPallet().file();
        rt::RecordFile &content = ACCESS_MrPallC().file();
        rt::RecordFile &note = ACCESS_MrDelNH().file();
        const rt::FileDecl &pd = pallet.decl();
        const rt::FileDecl &cd = content.decl();
        const rt::FileDecl &nd = note.decl();

        rt::BrowseView palletView(pallet);
        rt::Browse palletBrowse(w, PalletList, palletView, RELATE_MrPallet());
        const int byNote = palletBrowse.addSortOrder(pd.keyIndex(QStringLiteral("Pall:KeyDelNoteHeader")));
        palletBrowse.addRange(byNote, pd.fieldIndex(QStringLiteral("Pall:HAutoNumber")), note,
                              nd.fieldIndex(QStringLiteral("DelnH:HAutoNumber")));
        // Nine columns, matching the nine in the format string. The mixed, pack and count fields
        // keep their places here, although their text is replaced below.
        for (const char *f : {"Pall:PalletNumber", "Pall:CropCode", "Pall:VarietyCode", "Pall:GradeCode",
                              "Pall:MixedPallet", "Pall:PackCode", "Pall:CountCode", "Pall:Cartons", "Pall:DatePacked"})
            palletBrowse.addColumn(pd.fieldIndex(QString::fromLatin1(f)));
        // A pallet is shown as the pick list and the printout show it: a mixed pallet of one
        // content row as that row, with its pack and count.
        const auto asShown = [](const rt::BrowseRow &row) {
            // The row's bytes are read as a whole pallet record, so MrPalletRecord must match the
            // file's record layout.
            return zrv01::trade::palletAsShown(*reinterpret_cast<const MrPalletRecord *>(row.record.constData()));
        };
        // Columns count from zero: 4 is the x column, 5 the pack and 6 the count. The widths 1, 4
        // and 4 match @s1 and @s4 in the format string.
        zrv04::addRowText(w, palletBrowse, 4, 1,
                          [asShown](const rt::BrowseRow &row) { return asShown(row).mixed ? QStringLiteral("x") : QString(); });
        zrv04::addRowText(w, palletBrowse, 5, 4, [asShown](const rt::BrowseRow &row) { return asShown(row).pack; });
        zrv04::addRowText(w, palletBrowse, 6, 4, [asShown](const rt::BrowseRow &row) { return asShown(row).count; });

        rt::BrowseView contentView(content);
        rt::Browse contentBrowse(w, ContentList, contentView, RELATE_MrPallC());
        const int order = contentBrowse.addSortOrder(cd.keyIndex(QStringLiteral("PalC:KeyPalletNumber")),
                                                     cd.fieldIndex(QStringLiteral("PalC:CropCode")));
        // The range value is taken from the pallet record buffer, not from the upper list, so the
        // highlighted pallet must be fetched before this list is refreshed.
        contentBrowse.addRange(order, cd.fieldIndex(QStringLiteral("PalC:PalletNumber")), pallet,
                               pd.fieldIndex(QStringLiteral("Pall:PalletNumber")));
        for (const char *f : {"PalC:CropCode", "PalC:VarietyCode", "PalC:GradeCode", "PalC:PackCode", "PalC:CountCode",
                              "PalC:Cartons"})
            contentBrowse.addColumn(cd.fieldIndex(QString::fromLatin1(f)));

        // The lower list follows the highlighted pallet.
        bool shown = false;
        // Differs from the 0 that stands for no highlighted row, so the starting value is not
        // mistaken for an empty list.
        qint64 followed = -1;
        // Identifies the pallet by record position, not row number, because after scrolling the
        // same row can hold another pallet.
        auto highlightedPallet = [&palletBrowse]() -> qint64 {
            const int row = palletBrowse.highlighted();
            return row < 0 ? 0 : palletBrowse.page()[size_t(row)].position;
        };
        // With no pallets the buffer is cleared, otherwise the lower list would still be limited
        // by the pallet read last. The position is noted before the refresh, so later events see
        // no difference until the highlight moves.
        auto followPallet = [&] {
            if (palletBrowse.page().empty())
                pallet.clearBuffer();
            else
                (void)palletBrowse.fetchHighlighted();
            followed = highlightedPallet();
            if (shown)
                contentBrowse.refresh(true);
        };
        w.addAfterOpenHook([&](rt::Window &) {
            shown = true;
            followPallet();
        });
        // Checked after events but acts only on a change: with 120 followed and 121 now
        // highlighted, the contents are read once and 121 becomes the followed position.
        w.addAfterEventHook([&](rt::Window &) {
            if (shown && highlightedPallet() != followed)
                followPallet();
        });
        w.on(rt::Event::Accepted, Close, [&w] { w.close(ResponseCancelled); });
        (void)w.ask();
    }
    // Closed in reverse order of opening, after the browses and views using the files have gone
    // out of scope.
    if (contents)
        ACCESS_MrPallC().close();
    if (pallets)
        ACCESS_MrPallet().close();
    // The caller gets a cancelled response in every case, including when a file could not be
    // opened and no window appeared.
    GLOBALREQUEST() = 0;
    GLOBALRESPONSE() = ResponseCancelled;
}

} // namespace

// Returns the declared window without running it. The browse object is a temporary, and the caller
// owns the window.
std::unique_ptr<rt::Window> deliveryNoteNotesWindow()
{
    return DeliveryNoteNotes().declareWindow();
}

std::unique_ptr<rt::Window> editDeliveryNotesWindow()
{
    return EditDeliveryNotes().declareWindow();
}

// The caption carries no note number here, since viewPallets adds it only when the view runs.
std::unique_ptr<rt::Window> viewDNBuiltPalletsWindow()
{
    return declarePallets();
}

} // namespace zrv05

void DELIVERYNOTENOTES()
{
    zrv05::DeliveryNoteNotes().run();
}

// Also the update procedure of the notes list, which calls it for the row being added or changed.
void EDITDELIVERYNOTES()
{
    zrv05::EditDeliveryNotes().run();
}

void VIEWDNBUILTPALLETS()
{
    zrv05::viewPallets();
}
