// EDITPAYDELIVERIES: one line of the payment in MrPayH's buffer: the delivery note it pays (from
// the agent's notes still to be paid), its sales account with the account's VAT, for an export
// note the delivery line paid, and quantity, price and amount proposed from the note. OK saves the
// line with its posting to the note in one transaction. EDITPAYDELIVERYDETAIL sets the export
// line and amount of the line in MrPayD's buffer.
#include "deliveries/paymentprocedures.h"

#include <cstring>
#include <iterator>
#include <mutex>

#include <QRect>
#include <QSize>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/pricingrules.h"
#include "deliveries/frame/frame.h"
#include "deliveries/payments/paymentrules.h"
#include "deliveries/payments/paymentwindows.h"
#include "deliveries/windowfiles.h"
#include "runtime/core/decimal.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/message.h"
#include "runtime/ui/updateform.h"
#include "runtime/ui/window.h"

namespace zrv05 {
namespace {

// Edits one payment line held in MrPayD's buffer, through a full form and through a smaller window
// for an export line and its amount. The full form leads from the note to the account and then to
// the export line or the quantity; each step takes the entries into the buffer, changes it and
// shows it again. Lookups run as nested windows over the same buffers and global request, so the
// line and the request are saved before and restored after them. Both ways end in
// savePaymentLine(), which is told what the stored line held before.
enum Control : int {
    NotePrompt = 1, Note, NoteButton, NoteDate, MarketName,
    AccountPrompt, AccountCode, AccountButton, AccountName,
    ExportPrompt, ExportButton, Crop,
    QtyPrompt, Qty, PricePrompt, Price, AmountPrompt, Amount, VatPrompt, Vat,
    Ok, Cancel, Help,
};

// Indexed by control number. Numbers start at 1, so the first rectangle is an empty filler; a new
// control needs its rectangle at the same position as its enum name.
const QRect Places[] = {
    {},
    {6, 8, 96, 10}, {104, 6, 50, 12}, {156, 6, 16, 12}, {176, 6, 56, 12}, {236, 6, 110, 12},
    {6, 24, 96, 10}, {104, 22, 34, 12}, {140, 22, 16, 12}, {160, 22, 150, 12},
    {6, 40, 96, 10}, {104, 38, 16, 14}, {124, 40, 222, 12},
    {6, 58, 96, 10}, {104, 56, 70, 12},
    {6, 72, 96, 10}, {104, 70, 70, 12},
    {6, 86, 96, 10}, {104, 84, 70, 12},
    {6, 100, 96, 10}, {104, 98, 70, 12},
    {188, 120, 50, 14}, {242, 120, 50, 14}, {296, 120, 50, 14},
};

// The account code confirmed last in this form, in any window of the process.
std::mutex g_lastAccountMutex;
// Holds the code as text, not the account's number. It is written after a successful save and read
// when a new line opens, through the two functions below, which take the lock.
QString g_lastAccount;

QString lastAccount()
{
    // The copy is made while the lock is held, so the caller's string is not touched by a form on
    // another thread.
    std::lock_guard lock(g_lastAccountMutex);
    return g_lastAccount;
}

void setLastAccount(const QString &code)
{
    std::lock_guard lock(g_lastAccountMutex);
    g_lastAccount = code;
}

// Controls are numbered in the order they are added, which has to match both the Control enum and
// Places.
std::unique_ptr<rt::Window> declare()
{
    auto window = std::make_unique<rt::Window>(QStringLiteral("QuickWindow"),
                                               QStringLiteral("Which Delivery Notes are being paid?"), QSize(352, 140));
    rt::Window &w = *window;
    w.setProcedureName(QStringLiteral("EditPayDeliveries"));
    auto add = [&w](rt::ControlDecl d) {
        // The number the control is about to get picks its rectangle, so each control has to be
        // added through this helper.
        d.at = Places[w.lastControl() + 1];
        return w.add(d);
    };
    auto prompt = [&add](const char *text) { add({rt::ControlType::Prompt, {}, QString::fromUtf8(text)}); };
    auto entry = [&add](const char *picture, const char *tip = "", bool readOnly = false) {
        rt::ControlDecl e{rt::ControlType::Entry, {}, {}, QString::fromLatin1(picture)};
        e.tip = QString::fromUtf8(tip);
        e.readOnly = readOnly;
        add(e);
    };
    auto lookup = [&add](const char *tip) {
        rt::ControlDecl b{rt::ControlType::Button, {}, QStringLiteral("...")};
        b.icon = QStringLiteral("Find.ico");
        b.tip = QString::fromUtf8(tip);
        add(b);
    };
    prompt("Delivery &Note # .:");
    entry("@s10", "The delivery note it is paying");
    lookup("Look up Delivery Notes");
    entry("@d17", "", true);
    entry("@s25", "", true);
    prompt("&Sales Account .:");
    entry("@s4");
    lookup("Look up a Sales Account");
    entry("@s25", "", true);
    prompt("E&xport Delivery Item .:");
    rt::ControlDecl item{rt::ControlType::Button, QStringLiteral("?EXPORTDELIVERYITEM"), QStringLiteral("...")};
    item.icon = QStringLiteral("Find.ico");
    item.tip = QStringLiteral("The delivery line whose exported produce is paid");
    add(item);
    entry("@s64", "", true);
    prompt("&Quantity Paid .:");
    entry("@N13.3b", "The quantity paid");
    prompt("&Unit Price .:");
    entry("@n-13.2", "The paid unit price");
    prompt("Exc &Amount Paid .:");
    entry("@n13.2", "The amount paid");
    prompt("VAT Amount .:");
    entry("@n-13.2", "The Vat amount");
    rt::ControlDecl ok{rt::ControlType::Button, QStringLiteral("?OK"), QStringLiteral("&OK")};
    ok.defaultButton = true;
    add(ok);
    add({rt::ControlType::Button, QStringLiteral("?Cancel"), QStringLiteral("Cancel")});
    add({rt::ControlType::Button, QStringLiteral("?Help"), QStringLiteral("&Help")});
    // Checks the number of controls when the window is built, in builds with assertions; the line
    // after it checks the size of Places at compile time. Neither notices two entries that changed
    // places.
    Q_ASSERT(w.lastControl() == Help);
    static_assert(std::size(Places) == Help + 1);
    return window;
}

template<size_t N>
QString textOf(const char (&field)[N])
{
    // Reads exactly the field's length, so a field filled to its last character needs no
    // terminating zero.
    return QString::fromLatin1(field, int(N)).trimmed();
}

// The line's payment (in MrPayD's buffer) is no longer on file: the line was not saved.
void tellPaymentMissing()
{
    PaymentResult gone;
    gone.refused = PaymentRefusal::Gone;
    const QString reference = textOf(PAYH().Reference);
    // The reference is used only when MrPayH's buffer holds this very payment and the reference is
    // not blank; otherwise the message names the payment by its number.
    gone.payment = PAYH().PayAutoNumber == PAYD().PayAutoNumber && !reference.isEmpty()
                       ? reference
                       : QString::number(PAYD().PayAutoNumber);
    reportPaymentFailure(gone);
}

double vatOf(const MrPayDRecord &line)
{
    // The line stores its VAT as packed decimal digits with two places, so it has to be decoded
    // before it can be compared or added.
    return rt::Decimal::fromPackedBcd(line.VatAmount, int(sizeof line.VatAmount), 2).toDouble();
}

// The crop and variety of the delivery line in MrDelND's buffer, as the form shows them.
QString cropText()
{
    QString text;
    // A file that cannot be used, or a crop not on file, leaves its part of the text out; nothing
    // is reported.
    if (ACCESS_MrCrop().useFile()) {
        ACCESS_MrCrop().file().clearBuffer();
        CROP().CropNumber = DELND().CropNumber;
        if (ACCESS_MrCrop().tryFetch(CROP_CROPNUMBERKEY))
            text = textOf(CROP().Description);
    }
    // Variety 0 means none. With both found, a crop "Apples" and a variety "Gala" give "Apples -
    // Gala".
    if (DELND().VarietyNumber != 0 && ACCESS_MrCropV().useFile()) {
        ACCESS_MrCropV().file().clearBuffer();
        CROPV().VarietyNumber = DELND().VarietyNumber;
        if (ACCESS_MrCropV().tryFetch(CROPV_VARIETYNUMBERKEY))
            text += QStringLiteral(" - ") + textOf(CROPV().Description);
    }
    return text;
}

// The export line chosen in SELECTDELIVERYDETAIL for the line in MrPayD's buffer; false (after
// the warning) when another line of the payment already pays it.
bool takeDeliveryLine(QString *crop)
{
    const MrPayDRecord line = PAYD();
    // The line's own DetailCostNumber goes along so that choosing the same delivery line again for
    // this payment line is not taken for a second payment of it.
    if (deliveryLinePaidOnPayment(line.PayAutoNumber, DELND().ItemAutoNumber, line.DetailCostNumber)) {
        rt::message(inLanguage("That Detail line has already been paid on this|payment advise!",
                               "Daardie lyn is alreeds betaal op hierdie betalingsadvies!"),
                    inLanguage("Warning!", "Waarskuwing!"), rt::MessageIcon::Exclamation);
        // Left before anything is written, so the payment line keeps the item and quantity it had.
        return false;
    }
    PAYD().ItemAutoNumber = DELND().ItemAutoNumber;
    // What was destroyed or rejected is not paid: 100 loaded with 5 destroyed and 3 rejected gives
    // 92.
    PAYD().QtyPaid = DELND().QtyLoaded - (DELND().Destroyed + DELND().ExportRejected);
    *crop = cropText();
    return true;
}

// SELECTDELIVERYDETAIL on the note PayD:DnNumber names; true when a line was chosen.
bool chooseDeliveryLine()
{
    // The nested window may move MrPayD's buffer, so the line is kept here and put back below,
    // whether something was chosen or not.
    const MrPayDRecord line = PAYD();
    ACCESS_MrDelNH().file().clearBuffer();
    std::memcpy(DELNH().DNNumber, line.DnNumber, sizeof line.DnNumber);
    // Without its note there are no lines to choose from; this is answered like a cancelled
    // choice, with the global request untouched.
    if (!ACCESS_MrDelNH().tryFetch(DELNH_DNNUMBERKEY))
        return false;
    const int saved = GLOBALREQUEST();
    GLOBALREQUEST() = RequestSelect;
    // Cleared first, so a completed answer left by an earlier window cannot pass for a choice.
    GLOBALRESPONSE() = 0;
    SELECTDELIVERYDETAIL();
    GLOBALREQUEST() = saved;
    const bool chosen = GLOBALRESPONSE() == ResponseCompleted;
    GLOBALRESPONSE() = 0;
    // Only the payment line is restored. MrDelND's buffer stays as the selection left it, because
    // takeDeliveryLine() reads the chosen line there; call it directly after this function.
    PAYD() = line;
    return chosen;
}

// Holds the state of one open form. The handlers set up in run() capture its locals and this
// object, so the methods are of use only while run() is active.
class EditPayDeliveriesWindow
{
public:
    int run();

private:
    void showNote();
    void noteChosen();
    void accountTaken();
    bool takeShownAccount();
    void setExport(bool isExport);

    // The entries from the buffer; an account code typed but not yet taken stays as typed.
    void showRecord();

    // Points to the window that run() owns; set before a handler can need it.
    rt::Window *m_window = nullptr;
    // Points to a local of run() and is valid only inside its form block, after which it is set to
    // null.
    rt::UpdateForm *m_form = nullptr;
    // Compared with the line's account after each event: a difference tells that the code lookup
    // took another account, whose VAT and export rule then have to be applied.
    quint32 m_account = 0;   // the account last applied
    // Remembered here because MrDelNH's buffer is shared, while accountTaken() needs the answer
    // later.
    bool m_noteIsExport = false;
};

void EditPayDeliveriesWindow::showRecord()
{
    // Read before the form redraws: while the line has no account number, showing the buffer would
    // replace the typed code, so it is put back afterwards.
    const QVariant typed = m_window->value(AccountCode);
    m_form->showRecord();
    if (PAYD().AccNumber == 0)
        m_window->setValue(AccountCode, typed);
}

void EditPayDeliveriesWindow::setExport(bool isExport)
{
    rt::Window &w = *m_window;
    // An export line gets its quantity from the delivery line and its price from the amount, so
    // those two entries are closed and the lookup button is opened; for other notes it is the
    // reverse.
    w.setEnabled(ExportButton, isExport);
    w.setEnabled(Qty, !isExport);
    w.setEnabled(Price, !isExport);
}

// The note's date and market beside its number (the note in MrDelNH's buffer).
void EditPayDeliveriesWindow::showNote()
{
    rt::Window &w = *m_window;
    w.setValue(NoteDate, DELNH().DNDate);
    QString market;
    // The market's name starts empty, so a market not on file clears the name of the note shown
    // before.
    if (ACCESS_MrMark().useFile()) {
        ACCESS_MrMark().file().clearBuffer();
        MARK().MarketNumber = DELNH().MarketNumber;
        if (ACCESS_MrMark().tryFetch(MARK_MARKETNUMBERKEY))
            market = textOf(MARK().Description);
    }
    w.setValue(MarketName, market);
}

// A note typed or chosen: its number into the line, then the proposal.
void EditPayDeliveriesWindow::noteChosen()
{
    // Relies on the note being in MrDelNH's buffer, where both the typed number and the lookup
    // leave it. The proposal then works from the number in the line.
    std::memcpy(PAYD().DnNumber, DELNH().DNNumber, sizeof PAYD().DnNumber);
    if (!proposePaymentLine()) {
        rt::message(QStringLiteral("Unable to find Delivery Note ") + textOf(PAYD().DnNumber));
        showRecord();
        return;
    }
    // Read after the proposal succeeded, when MrDelNH's buffer holds the line's note.
    m_noteIsExport = DELNH().IsExport != 0;
    showNote();
    showRecord();
    if (m_form->movesOn(Note))
        m_window->select(AccountCode);
}

// An account taken: its VAT on the amount once, and the export switch by the note.
void EditPayDeliveriesWindow::accountTaken()
{
    MrPayDRecord &line = PAYD();
    if (ACCESS_MrAccs().useFile()) {
        ACCESS_MrAccs().file().clearBuffer();
        ACCS().AccNumber = qint32(line.AccNumber);
        // An account not on file gives an empty code, which skips the VAT step below but still
        // sets the export switch.
        const QString code = ACCESS_MrAccs().tryFetch(ACCS_ACCNUMBERKEY) ? textOf(ACCS().VatCode) : QString();
        const double rate = zrv01::trade::vatRate(code);
        // The line must not have VAT yet. Without this test, taking an account a second time would
        // subtract the tax from an inclusive amount again.
        if (!code.isEmpty() && rate != 0 && vatOf(line) == 0) {
            const bool inclusive = textOf(ACCS().VatStatus) == QLatin1String("I");
            const VatPart part = zrv01::trade::vatPartAtRate(line.AmountPaid, rate, inclusive);
            // Rounded before it is stored, and the rounded value is what comes off the amount, so
            // the two together still make up the amount entered.
            const rt::Decimal stored = rt::Decimal::fromDouble(part.vat, 2);
            // The amount is reduced only after the VAT was stored: with a VAT part of 15 in an
            // inclusive 115, 15.00 is stored and 100 stays. If it does not fit the field, the
            // amount is left whole.
            if (stored.toPackedBcd(line.VatAmount, int(sizeof line.VatAmount), 2) && inclusive)
                line.AmountPaid -= stored.toDouble();
        }
    }
    line.IsExport = m_noteIsExport ? 1 : 0;
    setExport(m_noteIsExport);
    showRecord();
    // Goes to the first field that setExport() has just left open.
    if (m_form->movesOn(AccountCode))
        m_window->select(m_noteIsExport ? ExportButton : Qty);
}

// OK accepts the account entry: the account it shows is taken then, when it is not the line's
// yet (a new line's last account, left without Enter). A code no account has is left to the
// form, whose OK then opens the accounts' list at it.
bool EditPayDeliveriesWindow::takeShownAccount()
{
    const QString shown = m_window->value(AccountCode).toString().trimmed();
    // An empty entry is no objection here; whether the line may do without an account is left to
    // the form.
    if (shown.isEmpty())
        return true;
    ACCESS_MrAccs().file().clearBuffer();
    ACCS().AccNumber = qint32(PAYD().AccNumber);
    // The line's own account already shows this code, so its VAT is not worked out a second time.
    if (PAYD().AccNumber != 0 && ACCESS_MrAccs().tryFetch(ACCS_ACCNUMBERKEY) && textOf(ACCS().AccCode) == shown)
        return true;
    // MrAccs' buffer was filled for the search by number; it is cleared before the search by code.
    ACCESS_MrAccs().file().clearBuffer();
    rt::toStringField(shown, ACCS().AccCode, int(sizeof ACCS().AccCode));
    if (!ACCESS_MrAccs().tryFetch(ACCS_ACCCODEKEY))
        return true;
    // Copied out now, because the calls that follow may refill MrAccs' buffer.
    const quint32 account = quint32(ACCS().AccNumber);
    (void)m_form->takeRecord();
    // Set after takeRecord(), so nothing that call writes can undo it. Setting m_account in the
    // same step keeps the after-event hook from applying the account again.
    PAYD().AccNumber = m_account = account;
    accountTaken();
    return true;
}

int EditPayDeliveriesWindow::run()
{
    const std::unique_ptr<rt::Window> window = declare();
    rt::Window &w = *window;
    m_window = &w;
    // Kept in a local because GLOBALREQUEST is changed for the nested lookups.
    const int request = GLOBALREQUEST();
    WindowFiles files({&ACCESS_MrDelNH(), &ACCESS_MrDelND(), &ACCESS_MrMark(), &ACCESS_MrAccs(), &ACCESS_MrAcSale(),
                       &ACCESS_MrVat(), &ACCESS_MrCrop(), &ACCESS_MrCropV(), &ACCESS_MrPayDA(), &ACCESS_MrAgent()});
    // The payment's agent, whose notes the note lookup offers.
    ACCESS_MrAgent().file().clearBuffer();
    // MrPayH's buffer has to hold the payment already, both for its agent here and for its number
    // on a new line.
    AGENT().AgentNumber = PAYH().AgentNumber;
    (void)ACCESS_MrAgent().tryFetch(AGENT_AGENTNUMBERKEY);

    // Stays at its defaults for a new line, which tells the save that nothing was stored before.
    PaymentLineBefore before;
    QString crop;
    if (request == RequestInsert) {
        // Ties the new line to its payment; the quantity, price and amount start at 0 for the
        // proposal and the handlers to fill.
        PAYD().PayAutoNumber = PAYH().PayAutoNumber;
        PAYD().QtyPaid = 0;
        PAYD().UnitPrice = 0;
        PAYD().AmountPaid = 0;
    } else {
        // Recorded before the proposal runs, because the proposal works on MrPayD's buffer and the
        // save needs the stored note and amount.
        before.stored = true;
        before.dnNumber = textOf(PAYD().DnNumber);
        before.amount = PAYD().AmountPaid;
        m_account = PAYD().AccNumber;
        const MrPayDRecord line = PAYD();
        if (proposePaymentLine()) {
            m_noteIsExport = DELNH().IsExport != 0;
        } else {
            rt::message(QStringLiteral("Unable to find Delivery Note ") + before.dnNumber);
            // A failed proposal must not alter an existing line, so it is put back as it was read.
            PAYD() = line;
        }
        if (line.ItemAutoNumber != 0) {
            // The export line's text is looked up only when the line names one; the item number
            // comes from the copy, not from the buffer the proposal has used.
            ACCESS_MrDelND().file().clearBuffer();
            DELND().ItemAutoNumber = line.ItemAutoNumber;
            if (ACCESS_MrDelND().tryFetch(DELND_ITEMAUTONUMBERKEY))
                crop = cropText();
        }
    }

    // Declared outside the block so that the form, which refers to the window and the files, ends
    // before files.close().
    int answer = ResponseCancelled;
    {
        rt::UpdateForm form(w, RELATE_MrPayD());
        m_form = &form;
        const rt::FileDecl &ld = ACCESS_MrPayD().file().decl();
        auto field = [&ld](const char *name) { return ld.fieldIndex(QString::fromLatin1(name)); };
        form.bind(Note, field("PayD:DnNumber"));
        form.bind(Qty, field("PayD:QtyPaid"));
        form.bind(Price, field("PayD:UnitPrice"));
        form.bind(Amount, field("PayD:AmountPaid"));
        form.bind(Vat, field("PayD:VatAmount"));
        form.setOkControl(Ok);
        form.setCancelControl(Cancel);
        form.setHistoryFields({Note, Qty, Price, Amount, Vat});
        rt::UpdateForm::CodeLookup account;
        const rt::FileDecl &ad = ACCESS_MrAccs().file().decl();
        account.entry = AccountCode;
        account.button = AccountButton;
        account.display = AccountName;
        account.other = &ACCESS_MrAccs();
        account.codeKey = ACCS_ACCCODEKEY;
        account.codeField = ad.fieldIndex(QStringLiteral("Accs:AccCode"));
        account.numberKey = ACCS_ACCNUMBERKEY;
        account.numberField = ad.fieldIndex(QStringLiteral("Accs:AccNumber"));
        account.descriptionField = ad.fieldIndex(QStringLiteral("Accs:Description"));
        // The lookup writes the chosen account's number into this field, and the hook further down
        // notices the change there.
        account.recordField = field("PayD:AccNumber");
        // An account taken goes on at the next field that takes input (accountTaken): the export
        // button of an export note, else the quantity.
        account.lookup = [] { SELECTSALESACCOUNTS(); };
        form.addCodeLookup(account);

        w.setEnterAcceptsEntry(Note);   // a code entry with its lookup, as the account's
        w.on(rt::Event::Accepted, Note, [&] {
            (void)form.takeRecord();
            const QString typed = textOf(PAYD().DnNumber);
            // Enter on an empty number does nothing; an unknown one opens the lookup instead of
            // giving a message.
            if (typed.isEmpty())
                return;
            ACCESS_MrDelNH().file().clearBuffer();
            std::memcpy(DELNH().DNNumber, PAYD().DnNumber, sizeof PAYD().DnNumber);
            if (ACCESS_MrDelNH().tryFetch(DELNH_DNNUMBERKEY))
                noteChosen();
            else
                form.pressLookup(Note);
        });
        form.addCodeEntry(Note, NoteButton, [&w] {
            const rt::FileDecl &nd = ACCESS_MrDelNH().file().decl();
            return rt::codeOnFile(ACCESS_MrDelNH(), DELNH_DNNUMBERKEY, nd.fieldIndex(QStringLiteral("DelnH:DNNumber")),
                                  w.value(Note).toString());
        });
        w.on(rt::Event::Accepted, NoteButton, [&] {
            (void)form.takeRecord();
            // The line as just typed survives the nested window, while the chosen note stays in
            // MrDelNH's buffer, from which noteChosen() takes its number.
            const MrPayDRecord line = PAYD();
            const int saved = GLOBALREQUEST();
            GLOBALREQUEST() = RequestSelect;
            GLOBALRESPONSE() = 0;
            SELECTDELIVERIES();
            GLOBALREQUEST() = saved;
            const bool chosen = GLOBALRESPONSE() == ResponseCompleted;
            GLOBALRESPONSE() = 0;
            PAYD() = line;
            if (chosen)
                noteChosen();
        });
        w.on(rt::Event::Accepted, ExportButton, [&] {
            (void)form.takeRecord();
            // Choosing and taking are separate steps: a cancelled list or a line already paid on
            // this payment leaves the line as it was and returns to the button.
            if (!chooseDeliveryLine() || !takeDeliveryLine(&crop)) {
                w.select(ExportButton);
                return;
            }
            w.setValue(Crop, crop);
            showRecord();
            // Quantity and price are closed for an export note, so the amount is the next entry to
            // fill.
            w.select(Amount);
        });
        w.on(rt::Event::Accepted, Price, [&] {
            (void)form.takeRecord();
            // The price fills in only an amount that is zero to the cent, so one already entered
            // is not overwritten: 12 at 2.50 proposes 30.
            if (rt::Decimal::fromDouble(PAYD().AmountPaid, 2) == rt::Decimal::fromInt(0)) {
                PAYD().AmountPaid = PAYD().QtyPaid * PAYD().UnitPrice;
                showRecord();
            }
        });
        w.on(rt::Event::Accepted, Amount, [&] {
            (void)form.takeRecord();
            // The amount leads here and the price follows it: 30 for 12 gives 2.50. With no
            // quantity the price becomes 0, which avoids a division by zero.
            PAYD().UnitPrice = PAYD().QtyPaid != 0 ? PAYD().AmountPaid / PAYD().QtyPaid : 0;
            showRecord();
        });
        // The shown account is taken only while OK accepts all entries; leaving the field in the
        // ordinary way does not trigger it.
        form.setLeaveRule(AccountCode, [&] { return !form.acceptingAll() || takeShownAccount(); });
        // The account the code lookup took.
        w.addAfterEventHook([&](rt::Window &) {
            if (PAYD().AccNumber == m_account)
                return;
            // Noted before accountTaken(), so a later event finds no difference and the VAT is not
            // applied again.
            m_account = PAYD().AccNumber;
            (void)form.takeRecord();
            PAYD().AccNumber = m_account;
            accountTaken();
        });
        form.setWrite([&] {
            // Saving may use MrPayH's buffer, while the form and its caller go on with the payment
            // as it stands here; it is restored whatever the outcome.
            const MrPayHRecord header = PAYH();
            QString why;
            const PaymentPosting posted = savePaymentLine(before, &why);
            PAYH() = header;
            switch (posted) {
            case PaymentPosting::Posted:
                // Remembered only after a successful save, so a cancelled or failed line does not
                // change what the next new line offers.
                setLastAccount(w.value(AccountCode).toString().trimmed());
                return true;
            case PaymentPosting::NoteMissing:
                rt::message(QStringLiteral("Cannot find Delivery Note # %1").arg(textOf(PAYD().DnNumber)));
                // With the note gone the line cannot be saved at all, so the form is told to
                // cancel. An ordinary failure returns without this and leaves the form open for
                // another try.
                w.post(rt::Event::Accepted, Cancel);
                return false;
            case PaymentPosting::PaymentMissing:
                tellPaymentMissing();
                w.post(rt::Event::Accepted, Cancel);
                return false;
            case PaymentPosting::Failed:
                // An account gone since it was chosen is said by the form, once, in its own words.
                if (RELATE_MrPayD().choiceRefused().isEmpty())
                    reportTransactionError(why);
                return false;
            }
            return false;
        });
        w.addAfterOpenHook([&](rt::Window &win) {
            // A new line opens with quantity and price free; the export rule comes into force when
            // its account is taken.
            setExport(request != RequestInsert && m_noteIsExport);
            win.setValue(Crop, crop);
            if (request == RequestInsert)
                win.setValue(AccountCode, lastAccount());
            else
                showNote();
        });
        answer = form.run();
        // The form is about to go out of scope, so the pointer must not outlast it.
        m_form = nullptr;
    }
    return files.close(answer);
}

// EDITPAYDELIVERYDETAIL's window.
enum DetailControl : int { ItemPrompt = 1, ItemButton, ItemCrop, PaidPrompt, Paid, DetailOk, DetailCancel, DetailHelp };

// Gives no positions, unlike the full form; only the order of the add calls matters, and it has to
// match DetailControl.
std::unique_ptr<rt::Window> declareDetail()
{
    auto window = std::make_unique<rt::Window>(QStringLiteral("QuickWindow"), QStringLiteral("Exported Produce Payments"),
                                               QSize(300, 70));
    rt::Window &w = *window;
    w.setProcedureName(QStringLiteral("EditPayDeliveryDetail"));
    w.add({rt::ControlType::Prompt, {}, QStringLiteral("Delivery &Item .:")});
    rt::ControlDecl item{rt::ControlType::Button, QStringLiteral("?LOOKUPDELIVERYDETAIL"), QStringLiteral("...")};
    item.icon = QStringLiteral("Find.ico");
    item.tip = QStringLiteral("The delivery line whose exported produce is paid");
    w.add(item);
    rt::ControlDecl crop{rt::ControlType::Entry, {}, {}, QStringLiteral("@s64")};
    crop.readOnly = true;
    w.add(crop);
    w.add({rt::ControlType::Prompt, {}, QStringLiteral("Amount &Paid .:")});
    rt::ControlDecl paid{rt::ControlType::Entry, {}, {}, QStringLiteral("@n13.2b")};
    paid.tip = QStringLiteral("The amount paid");
    w.add(paid);
    rt::ControlDecl ok{rt::ControlType::Button, QStringLiteral("?OK"), QStringLiteral("&OK")};
    ok.defaultButton = true;
    w.add(ok);
    w.add({rt::ControlType::Button, QStringLiteral("?Cancel"), QStringLiteral("Cancel")});
    w.add({rt::ControlType::Button, QStringLiteral("?Help"), QStringLiteral("&Help")});
    Q_ASSERT(w.lastControl() == DetailHelp);
    return window;
}

quint8 runDetail()
{
    const std::unique_ptr<rt::Window> window = declareDetail();
    rt::Window &w = *window;
    // When one of the files cannot be used the window is not shown, and the caller gets the same 0
    // as after Cancel.
    if (!ACCESS_MrPayD().useFile() || !ACCESS_MrDelND().useFile() || !ACCESS_MrPayDA().useFile())
        return 0;
    QString crop;
    bool pressedOnce = false;
    w.on(rt::Event::Accepted, ItemButton, [&] {
        // A cancelled choice and a line that is already paid both leave the crop text and the
        // payment line alone.
        if (!chooseDeliveryLine() || !takeDeliveryLine(&crop))
            return;
        w.setValue(ItemCrop, crop);
        w.select(Paid);
    });
    w.on(rt::Event::Selected, ItemButton, [&] {
        // A line without an item opens its lookup by itself the first time the button gets the
        // focus. The flag stops the list from coming back each time the focus returns after a
        // cancelled choice.
        if (PAYD().ItemAutoNumber == 0 && !pressedOnce) {
            pressedOnce = true;
            w.post(rt::Event::Accepted, ItemButton);
        }
    });
    quint8 result = 0;
    w.on(rt::Event::Accepted, DetailOk, [&] {
        // Goes into the line first, so the copy named asOpened below already carries the typed
        // amount.
        const double typed = w.value(Paid).value<rt::Decimal>().toDouble();
        PAYD().AmountPaid = typed;
        // The line keeps its posting: it is written over with its note's totals as they stand.
        PaymentLineBefore before;
        before.dnNumber = textOf(PAYD().DnNumber);
        QString why;
        const MrPayDRecord asOpened = PAYD();
        // The stored line is read by payment, note and detail number to learn the amount on file,
        // since the one in the buffer has just been overwritten.
        ACCESS_MrPayD().file().clearBuffer();
        PAYD().PayAutoNumber = asOpened.PayAutoNumber;
        std::memcpy(PAYD().DnNumber, asOpened.DnNumber, sizeof asOpened.DnNumber);
        PAYD().DetailCostNumber = asOpened.DetailCostNumber;
        // A line not found on file counts as new, and its earlier amount keeps its default.
        before.stored = ACCESS_MrPayD().tryFetch(PAYD_PAYAUTODNDETAILCOSTKEY);
        if (before.stored)
            before.amount = PAYD().AmountPaid;
        // Has to come before the save, which would otherwise get the line as it is on file,
        // without the new item and amount.
        PAYD() = asOpened;
        const PaymentPosting posted = savePaymentLine(before, &why);
        // Here and on a failure the window stays open with the result still 0, so the user can try
        // again or cancel.
        if (posted == PaymentPosting::PaymentMissing) {
            tellPaymentMissing();
            return;
        }
        if (posted == PaymentPosting::Failed) {
            reportTransactionError(why);
            return;
        }
        result = 1;
        w.close(ResponseCompleted);
    });
    w.on(rt::Event::Accepted, DetailCancel, [&] { w.close(ResponseCancelled); });
    w.addAfterOpenHook([&](rt::Window &win) {
        win.setValue(Paid, QVariant::fromValue(rt::Decimal::fromDouble(PAYD().AmountPaid, 2)));
    });
    w.ask();
    // Still 0 unless OK reached its end, so the caller can tell a saved line from a cancelled one.
    return result;
}

} // namespace

std::unique_ptr<rt::Window> editPayDeliveriesWindow()
{
    return declare();
}

std::unique_ptr<rt::Window> editPayDeliveryDetailWindow()
{
    return declareDetail();
}

} // namespace zrv05

void EDITPAYDELIVERIES()
{
    // A fresh object per call, so two open forms share no members, only the remembered account
    // code.
    zrv05::EditPayDeliveriesWindow().run();
}

quint8 EDITPAYDELIVERYDETAIL()
{
    return zrv05::runDetail();
}
