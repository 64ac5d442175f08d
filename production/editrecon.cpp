// EDITRECON: the form of one transport reconciliation: its transporter (typed as a code; a code
// not on file opens the transporter list), date, payment reference and amount paid, the lines it
// links with the notes of the highlighted line's delivery note, and its totals. Reconcile offers
// the transporter's unreconciled lines in the tick list and links the ticked ones; Unreconcile
// lets the highlighted line go. Links and the amount due are written at once, together (a new
// reconciliation is written first, so its number is its own); once a Reconcile has linked a
// line, only OK closes the form.
#include "production/productionprocedures.h"

#include <map>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/ownrecord.h"
#include "base/dictionary/sharedprocedures.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/reconciliationdue.h"
#include "base/dictionary/workfile.h"
#include "lookups/lookupprocedures.h"
#include "masterdata/procedurename.h"
#include "production/fixedtext.h"
#include "production/joinedtexts.h"
#include "production/productionwindows.h"
#include "production/reconciliation.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/language.h"
#include "runtime/records/fieldvalue.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/message.h"
#include "runtime/ui/updateform.h"
#include "runtime/ui/window.h"

namespace zrv06 {
namespace {

using rt::inLanguage;
using zrv01::trade::deliveryNoteNotes;
using zrv01::trade::linkedLines;
using zrv01::trade::ReconLine;
using zrv01::trade::ReconNote;
using zrv01::trade::ReconTotals;
using zrv01::trade::reconTotals;

// Holds the layout alone: controls, pictures and list columns. What the buttons and the code entry
// do is attached in EDITRECON, through ReconForm.
class EditReconWindow final : public rt::Window
{
public:
    // Control numbers follow the order in which the constructor adds the controls, counting from
    // 1, so Number is 2 and Help is 26. A control inserted in one place must be inserted at the
    // same place in the other, or values and events go to the wrong control.
    enum Control {
        NumberPrompt = 1, Number, TransporterPrompt, TransportCode, TransporterName, DatePrompt, Date,
        DuePrompt, AmountDue, ReferencePrompt, Reference, PaidPrompt, AmountPaid, Lines, Notes,
        TransportPrompt, TransportCosts, VatPrompt, TransportVat, NotesPrompt, NotesTotal,
        Reconcile, Unreconcile, Ok, Cancel, Help,
    };

    EditReconWindow() : rt::Window(QStringLiteral("QuickWindow"), QStringLiteral("Update the Reconciliations"))
    {
        setProcedureName(QStringLiteral("EditRecon"));
        using T = rt::ControlType;
        auto prompt = [this](const char *text) { add({.type = T::Prompt, .text = QString::fromLatin1(text)}); };
        auto entry = [this](const char *use, const char *picture, const char *tip, bool readOnly) {
            add({.type = T::Entry, .useName = QString::fromLatin1(use), .picture = QString::fromLatin1(picture),
                 .tip = QString::fromLatin1(tip), .readOnly = readOnly});
        };
        prompt("Recon Number .:");
        entry("?RECON:RECONNUMBER", "@n14", "The reconciliation number", true);
        prompt("&Transporter .:");
        // The entry shows a code while the reconciliation stores a transporter number, so it is
        // not bound to a field; takeTransporter turns the one into the other.
        entry("?LOC:TRANSPORTCODE", "@s4", "The transporters code", false);
        entry("?TRANS:NAME", "@s25", "The transporters name", true);
        prompt("&Date .:");
        entry("?RECON:RECONDATE", "@d17", "The date reconciled", false);
        prompt("&Amount Due .:");
        // Read-only because the figure is worked out from the linked lines by showTotals.
        entry("?RECON:AMOUNTDUE", "@n-13.2", "The amount due", true);
        prompt("&Pay Reference .:");
        entry("?RECON:PAYREFERENCENUMBER", "@s10", "The payment reference", false);
        prompt("A&mount Paid .:");
        entry("?RECON:AMOUNTPAID", "@n-13.2", "The amount paid", false);
        // Ten columns, in the order in which showLines builds its rows: a column added or moved
        // here needs the same change there.
        add({.type = T::List, .useName = QStringLiteral("?BROWSE:2"),
             .format = QStringLiteral("46L(2)|~DelN #~@s10@50R(2)|~Date~@d17@22L(2)|~Crop~@s4@22L(2)|~Varty~@s4@"
                                      "22L(2)|~Grad~@s4@22L(2)|~Pack~@s4@36R(2)|M~Loaded~@n13.3b@"
                                      "36R(2)|~Destroyed~@n13.3b@40R(2)|~Transport~@n-13.2b@40R(2)|~VAT~@n-13.2b@")});
        // Four columns, matched by position with the rows of showNotes: code, description,
        // quantity, amount.
        add({.type = T::List, .useName = QStringLiteral("?LIST"),
             .format = QStringLiteral("22L(2)|~Note~@s4@100L(2)|M~Description~@s40@52R(2)|~Qty~@n-13.3@"
                                      "52R(2)|~Amount~@n-13.2@")});
        prompt("Transport .:");
        entry("?LOC:TRANSPORTCOSTS", "@n-13.2b", "", true);
        prompt("VAT .:");
        entry("?LOC:TRANSPORTVAT", "@n-13.2b", "", true);
        prompt("Notes .:");
        entry("?LOC:TOTALDEDUCTIONS", "@n-13.2b", "", true);
        add({.type = T::Button, .useName = QStringLiteral("?RECONCILE"), .text = QStringLiteral("&Reconcile")});
        add({.type = T::Button, .useName = QStringLiteral("?UNRECONCILE"), .text = QStringLiteral("&Unreconcile")});
        add({.type = T::Button, .useName = QStringLiteral("?OK"), .text = QStringLiteral("&OK"), .defaultButton = true});
        add({.type = T::Button, .useName = QStringLiteral("?Cancel"), .text = QStringLiteral("Cancel")});
        add({.type = T::Button, .useName = QStringLiteral("?Help"), .text = QStringLiteral("&Help")});
        // Catches a control added or dropped without its enum entry, in debug builds. It compares
        // the last number alone, so two controls swapped would pass.
        Q_ASSERT(lastControl() == Help);
    }
};

using W = EditReconWindow;

// The form's behaviour beyond what the update form does.
class ReconForm
{
public:
    // Keeps references to both, so the window and the update form must outlive this object.
    ReconForm(W &w, rt::UpdateForm &form) : w(w), form(form) {}

    // Runs once the window is open. The code is looked up from the stored number, since the form's
    // own bindings do not fill that entry; with number 0 or a transporter not on file it is left
    // as it was.
    void opened()
    {
        TRANS().TransportNumber = RECON().TransportNumber;
        if (RECON().TransportNumber != 0 && ACCESS_MrTrans().tryFetch(TRANS_TRANSPORTNUMBERKEY))
            w.setValue(W::TransportCode, fieldText(TRANS().TransportCode));
        showAll();
    }

    // Whenever the window is shown afresh: the name of the reconciliation's transporter.
    void showName()
    {
        // The transporter buffer is shared with the lookup and the tick list, so the record is
        // fetched again by number instead of trusting what the buffer holds. Number 0 means no
        // transporter and skips the fetch, giving a blank name.
        TRANS().TransportNumber = RECON().TransportNumber;
        const bool found = RECON().TransportNumber != 0 && ACCESS_MrTrans().tryFetch(TRANS_TRANSPORTNUMBERKEY);
        w.setValue(W::TransporterName, found ? fieldText(TRANS().Name) : QString());
    }

    // The typed code: blank keeps the transporter; a code not on file opens the list. False when
    // the user cancelled the list (the cursor is back in the code).
    bool takeTransporter()
    {
        const QString code = w.value(W::TransportCode).toString().trimmed();
        if (code.isEmpty())
            return true;
        // Cleared first so that the fetch by code starts with no values left from the transporter
        // read before.
        ACCESS_MrTrans().file().clearBuffer();
        putField(TRANS().TransportCode, code);
        if (!ACCESS_MrTrans().tryFetch(TRANS_TRANSPORTCODEKEY)) {
            // A successful lookup leaves the chosen transporter in the same buffer that a
            // successful fetch fills, so the lines below serve both cases.
            if (!lookUp(&::SELECTTRANSPORTER)) {
                w.select(W::TransportCode);
                return false;
            }
        }
        // The entry takes the code as the file holds it, which after a choice from the list
        // differs from what was typed.
        w.setValue(W::TransportCode, fieldText(TRANS().TransportCode));
        RECON().TransportNumber = TRANS().TransportNumber;
        showName();
        return true;
    }

    // The order matters: settle the transporter, write the record so that it has a number, empty
    // the work file, fill it with candidate lines, let the user tick, link, and empty the work
    // file again. Each early return happens before a line is linked.
    void reconcile()
    {
        // Repeated here although leaving the entry also does it, so that the lines offered belong
        // to the code now on the screen.
        if (!takeTransporter())
            return;
        if (RECON().TransportNumber == 0) {
            rt::message(inLanguage("Choose the transporter whose lines are to be reconciled first.",
                                   "Kies eers die vervoerder wie se lyne afgestem moet word."),
                        w.caption(), rt::MessageIcon::Exclamation);
            w.select(W::TransportCode);
            return;
        }
        // The links carry the reconciliation's number: a new one is written first.
        if (!form.writeNewRecordNow())
            return;
        // A new record has its number only after the write, so the entry is refreshed from the
        // buffer.
        w.setValue(W::Number, RECON().ReconNumber);
        if (!FCCLEARWORK())
            return;
        QString error;
        {
            const rt::BusyCursor busy;
            // The tick rows come from the work file, which was emptied just above so that rows of
            // an earlier run cannot be offered. On failure a partly filled set is emptied again
            // before leaving.
            if (!fillTickRows(RECON().TransportNumber, &error)) {
                zrv01::reportTransactionError(error);
                (void)FCCLEARWORK();
                return;
            }
        }
        // The request is global and belongs to this form. It is put aside while the tick list runs
        // with 0, then restored, so that the form still knows whether it is inserting or changing.
        const int request = GLOBALREQUEST();
        GLOBALREQUEST() = 0;
        showName();   // the tick list names the transporter in MrTrans's buffer
        ::RECONCILEDELIVERIES();
        GLOBALREQUEST() = request;
        // Clears the answer the tick list may have left, so that it is not taken for the outcome
        // of this form.
        GLOBALRESPONSE() = 0;
        int linked = 0;
        {
            const rt::BusyCursor busy;
            // The result is negative when linking failed, 0 when nothing was ticked, otherwise the
            // number of lines linked. Only the last case locks the form against Cancel.
            linked = linkTickedLines(ACCESS_MrRecon().file(), &error);
        }
        (void)FCCLEARWORK();
        if (linked < 0)
            zrv01::reportTransactionError(error);
        else if (linked > 0)
            m_locked = true;
        // Shown again after a failure too, so that the screen follows what is on file and not what
        // was asked for.
        showAll();
        w.select(W::Lines);
    }

    // Lets the highlighted line go at once, without waiting for OK. It does not touch m_locked, so
    // letting a line go neither locks nor unlocks Cancel.
    void unreconcile()
    {
        // List rows count from 1 and m_lines from 0: row 3 is m_lines[2]. Row 0 means nothing is
        // highlighted.
        const int row = w.value(W::Lines).toInt();
        if (row < 1 || row > int(m_lines.size()))
            return;
        QString error;
        if (!unlinkLine(ACCESS_MrRecon().file(), m_lines[size_t(row - 1)].itemAutoNumber, &error))
            zrv01::reportTransactionError(error);
        showAll();
        w.select(W::Lines);
    }

    // OK: the transporter typed, the amount due as the links stand; the lock is released.
    bool beforeOk()
    {
        m_locked = false;
        if (!takeTransporter())
            return false;
        // The amount due is read again from the links just before the form saves, so the saved
        // figure includes lines linked or let go since the form opened.
        showTotals();
        return true;
    }

    // Cancel and the close box, refused while lines linked here wait for OK.
    bool mayCancel()
    {
        // Set when reconcile links at least one line; a form in which nothing was linked closes
        // freely.
        if (!m_locked)
            return true;
        rt::message(inLanguage("Lines have been linked to this reconciliation: press OK to keep it.",
                               "Lyne is aan hierdie afstemming gekoppel: druk OK om dit te hou."),
                    w.caption(), rt::MessageIcon::Exclamation);
        return false;
    }

    // A new reconciliation written for its links and not kept: its lines go back unreconciled,
    // with the amounts due that move with their notes, as its delete from the list does. Only the
    // one this form wrote: one another station put in its place stays. False, after saying why,
    // when it must stay (a line linked or let go meanwhile, elsewhere).
    bool removeWritten()
    {
        // A size other than that of a whole record means this form wrote no new reconciliation, so
        // there is nothing to take back and the answer is true.
        const QByteArray written = form.writtenRecord();
        if (written.size() != qsizetype(sizeof(MrReconRecord)))
            return true;
        // The fetch below overwrites the shared record buffer, so the form's values are kept aside
        // and put back whether or not the delete succeeds.
        const MrReconRecord kept = RECON();
        ACCESS_MrRecon().file().clearBuffer();
        RECON().ReconNumber = reinterpret_cast<const MrReconRecord *>(written.constData())->ReconNumber;
        QString error;
        // The fetch comes first because the comparison needs the record as it now stands on file.
        // If it is gone or no longer the one written, nothing is deleted and that counts as
        // success.
        const bool ours = ACCESS_MrRecon().tryFetch(RECON_KEYRECONNUMBER) && form.isWrittenRecord();
        const bool removed = !ours || deleteReconciliation(ACCESS_MrRecon().file(), &error, &RELATE_MrRecon());
        RECON() = kept;
        if (!removed)
            zrv01::reportTransactionError(error);
        return removed;
    }

    // Fills the lower list for the highlighted line. With no line highlighted the rows stay empty,
    // which clears the notes of the line shown before.
    void showNotes()
    {
        std::vector<QVariantList> rows;
        const int row = w.value(W::Lines).toInt();
        if (row >= 1 && row <= int(m_lines.size())) {
            // A separate record and file handle, so reading descriptions does not disturb a shared
            // buffer. If the file cannot be opened, the notes still appear, with blank
            // descriptions.
            zrv01::OwnRecord<MrNotesRecord> standard(zrv01::FileId::MrNotes);
            const bool open = standard.file.open();
            for (const ReconNote &n : deliveryNoteNotes(m_lines[size_t(row - 1)].hAutoNumber)) {
                standard.file.clearBuffer();
                putField(standard.rec.NoteCode, n.code);
                const QString description =
                    open && standard.file.get(NOTES_KEYNOTECODE) ? fieldText(standard.rec.Description) : QString();
                rows.push_back({n.code, description, QVariant::fromValue(n.quantity), QVariant::fromValue(n.amount)});
            }
        }
        w.setRows(W::Notes, rows);
    }

private:
    // Lines come before totals and name, and the same order is used after opening, linking and
    // unlinking, so the three parts of the screen describe one state.
    void showAll()
    {
        showLines();
        showTotals();
        showName();
    }

    // Reads the totals by reconciliation number from what is linked on file, not from m_lines. Of
    // the four values only AmountDue is bound to a record field; the others are for display.
    void showTotals()
    {
        const ReconTotals t = reconTotals(RECON().ReconNumber);
        w.setValue(W::AmountDue, QVariant::fromValue(t.amountDue));
        w.setValue(W::TransportCosts, t.transportCosts);
        w.setValue(W::TransportVat, t.transportVat);
        w.setValue(W::NotesTotal, QVariant::fromValue(t.notes));
    }

    // Reloads m_lines and the list together, because unreconcile and showNotes find a line by its
    // row number and would act on another line if the two differed.
    void showLines()
    {
        m_lines = linkedLines(RECON().ReconNumber);
        // A new reconciliation's removal (Cancel, or its thread ending) lets go only the lines shown.
        (void)form.readWrittenChildren();
        std::vector<QVariantList> rows;
        for (const ReconLine &l : m_lines)
            rows.push_back({l.dnNumber, qint64(l.dnDate), code(zrv01::FileId::MrCrop, l.cropNumber),
                            code(zrv01::FileId::MrCropV, l.varietyNumber), code(zrv01::FileId::MrGrade, l.gradeNumber),
                            code(zrv01::FileId::MrPack, l.packNumber), l.loaded, l.destroyed, l.transport, l.vat});
        // The highlight stays on its row number where it can. With row 5 of 5 highlighted and one
        // line let go, qBound(1, 5, 4) gives row 4; an empty list gives 0.
        const int before = w.value(W::Lines).toInt();
        w.setRows(W::Lines, rows);
        w.setValue(W::Lines, rows.empty() ? 0 : qBound(1, before, int(rows.size())));
        w.setEnabled(W::Unreconcile, !rows.empty());
        // Must follow the new highlight, which it reads to choose the delivery note.
        showNotes();
    }

    // The code of record `number` of a master file; blank when there is none.
    QString code(zrv01::FileId id, quint32 number)
    {
        // Cached by file and number, since lines often share a crop or pack and each miss opens a
        // file.
        auto &cache = m_codes[int(id)];
        if (const auto it = cache.find(number); it != cache.end())
            return it->second;
        QString found;
        switch (id) {
        case zrv01::FileId::MrCrop: {
            zrv01::OwnRecord<MrCropRecord> f(id);
            if (f.file.open()) {
                f.rec.CropNumber = number;
                if (f.file.get(CROP_CROPNUMBERKEY))
                    found = fieldText(f.rec.CropCode);
            }
            break;
        }
        case zrv01::FileId::MrCropV: {
            zrv01::OwnRecord<MrCropVRecord> f(id);
            if (f.file.open()) {
                // Variety numbers are held in 16 bits in this record, so the 32-bit argument is
                // narrowed here, unlike the other three.
                f.rec.VarietyNumber = quint16(number);
                if (f.file.get(CROPV_VARIETYNUMBERKEY))
                    found = fieldText(f.rec.VarietyCode);
            }
            break;
        }
        case zrv01::FileId::MrGrade: {
            zrv01::OwnRecord<MrGradeRecord> f(id);
            if (f.file.open()) {
                f.rec.GradeNumber = number;
                if (f.file.get(GRADE_GRADENUMBERKEY))
                    found = fieldText(f.rec.GradeCode);
            }
            break;
        }
        // Any file other than the three above is read as a pack.
        default: {
            zrv01::OwnRecord<MrPackRecord> f(zrv01::FileId::MrPack);
            if (f.file.open()) {
                f.rec.PackNumber = number;
                if (f.file.get(PACK_PACKNUMBERKEY))
                    found = fieldText(f.rec.PackCode);
            }
            break;
        }
        }
        // A number not found is remembered as blank as well, so it is not searched for again while
        // this form is open.
        cache[number] = found;
        return found;
    }

    W &w;
    rt::UpdateForm &form;
    // True from the first successful link until OK is pressed; mayCancel reads it.
    bool m_locked = false;
    // The linked lines in list order; row n of the list is element n - 1.
    std::vector<ReconLine> m_lines;
    // Outer key the file, inner key the record number: crop 7 and grade 7 have separate entries.
    std::map<int, std::map<quint32, QString>> m_codes;
};

} // namespace

// Builds the bare window, with no update form and no behaviour attached.
std::unique_ptr<rt::Window> editReconWindow()
{
    return std::make_unique<EditReconWindow>();
}

} // namespace zrv06

void EDITRECON()
{
    using zrv06::W;
    const zrv04::ProcedureName named(ACCESS_MrRecon().errors(), QStringLiteral("EditRecon"));
    std::vector<rt::RelationManager *> opened;
    // What opened successfully is remembered, so that the end of the procedure closes exactly that
    // and leaves the rest alone.
    if (RELATE_MrRecon().open())
        opened.push_back(&RELATE_MrRecon());
    std::vector<rt::FileManager *> looked;
    for (rt::FileManager *f : {&ACCESS_MrTrans(), &ACCESS_MrW50()})
        if (f->open())
            looked.push_back(f);

    W w;
    rt::UpdateForm form(w, RELATE_MrRecon());
    const rt::FileDecl &decl = ACCESS_MrRecon().file().decl();
    // Ties five entries to record fields by name. The transporter is missing on purpose: its
    // number reaches the record through takeTransporter.
    for (const auto &[control, name] :
         {std::pair{W::Number, "Recon:ReconNumber"}, {W::Date, "Recon:ReconDate"}, {W::AmountDue, "Recon:AmountDue"},
          {W::Reference, "Recon:PayReferenceNumber"}, {W::AmountPaid, "Recon:AmountPaid"}})
        form.bind(control, decl.fieldIndex(QString::fromLatin1(name)));
    form.setOkControl(W::Ok);
    form.setCancelControl(W::Cancel);
    form.setConfirmDelete([] { return FCDELETE(); });
    const int dateField = decl.fieldIndex(QStringLiteral("Recon:ReconDate"));
    // Gives a new reconciliation today's date, which the user can still change.
    form.setPriming([&decl, dateField] {
        (void)rt::setFieldValue(decl.fields[size_t(dateField)], ACCESS_MrRecon().file().buffer(),
                                QVariant(qint64(rt::today())));
    });

    // The hooks below hold references to this object and to the form, so both must exist until
    // form.run() has returned.
    zrv06::ReconForm recon(w, form);
    form.setRemoveWritten([&recon] { return recon.removeWritten(); });
    w.addAfterOpenHook([&recon](rt::Window &) { recon.opened(); });
    // Another procedure may have moved the shared transporter buffer, so the name is fetched again
    // after events.
    w.addAfterEventHook([&recon](rt::Window &) { recon.showName(); });
    w.on(rt::Event::Accepted, W::TransportCode, [&recon] { (void)recon.takeTransporter(); });
    w.on(rt::Event::Accepted, W::Reconcile, [&recon] { recon.reconcile(); });
    w.on(rt::Event::Accepted, W::Unreconcile, [&recon] { recon.unreconcile(); });
    w.on(rt::Event::NewSelection, W::Lines, [&recon] { recon.showNotes(); });
    // Returning false stops the event before the form acts on it: OK does not save while the
    // transporter is unsettled, and Cancel or the close box does nothing while the form is locked.
    // A view request changes nothing, so it passes unchecked.
    w.addEventFilter([&recon, &form](rt::Window &, const rt::WindowEvent &e) {
        if (form.request() == RequestView)
            return true;
        if (e.event == rt::Event::Accepted && e.control == W::Ok)
            return recon.beforeOk();
        if ((e.event == rt::Event::Accepted && e.control == W::Cancel) || e.event == rt::Event::CloseWindow)
            return recon.mayCancel();
        return true;
    });
    // Runs the form to its end and hands its outcome to the caller through the global response;
    // the files are closed afterwards.
    GLOBALRESPONSE() = form.run();
    for (rt::FileManager *f : looked)
        f->close();
    for (rt::RelationManager *r : opened)
        r->close();
}
