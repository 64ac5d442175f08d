// DELIVERYNOTEPAYMENTS: the payment lines that pay the delivery note in MrDelNH's buffer, each
// with the date and reference of its payment, and all costs of the payment of the highlighted
// line. Once the lines have been read, the note's paid total follows them. "&Delete" deletes the
// whole payment of the highlighted line (it needs the right to delete payments too), in one
// transaction, unless a form at another window or station holds it as being entered; one the
// accounting package has already is asked about first.
#include "deliveries/paymentprocedures.h"

#include <cmath>
#include <cstring>

#include <QSize>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/sharedprocedures.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/paymenttotals.h"
#include "base/trade/pricingrules.h"
#include "base/trade/quantitypicture.h"
#include "deliveries/frame/frame.h"
#include "deliveries/payments/paymentrules.h"
#include "deliveries/payments/paymentwindows.h"
#include "deliveries/windowfiles.h"
#include "masterdata/rowtexts.h"
#include "runtime/core/decimal.h"
#include "runtime/core/threadcontext.h"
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

namespace zrv05 {
namespace {

using zrv01::trade::cents;

// Shows the payment lines of one delivery note above the costs of the payment behind the
// highlighted line, and can delete that payment. run() builds the window from declare() and ties
// two browses together through the record buffers: the lines are ranged by the note in MrDelNH's
// buffer, the costs by the payment number in MrPayD's buffer. The totals and the delete handler
// use the same buffers, so code that reads rows or other records has to put the line or note back
// before the next step relies on it.
enum Control : int {
    LinesList = 1, QtyPrompt, QtyTotal, PaidPrompt, PaidTotal, NettPrompt, NettTotal,
    CostsList, CostPrompt, CostTotal, VatPrompt, VatTotal,
    Delete, Close, Help,
};

// The place of Delete in the guard's list "Access|Delete", counted from 1.
enum Flag : int { DeleteFlag = 2 };

// The order of the add calls gives the controls their numbers, so a control added or moved here
// has to be added or moved in the Control enum too.
std::unique_ptr<rt::Window> declare()
{
    auto window = std::make_unique<rt::Window>(QStringLiteral("QuickWindow"),
                                               QStringLiteral("View Payments and Costs for Delivery #"), QSize(440, 260));
    rt::Window &w = *window;
    w.setProcedureName(QStringLiteral("DeliveryNotePayments"));
    w.add({rt::ControlType::List, QStringLiteral("?Browse:1"), {}, {},
           QStringLiteral("50R(2)|M~Date~C(0)@d17@64L(2)|M~Reference~@s15@56R(2)|M~Qty Paid~C(0)@s13@"
                          "56R(2)|M~Unit Price~C(0)@n13.2b@60R(2)|M~Amount Paid~C(0)@n13.2b@60R(2)|M~Netto~C(0)@n13.2b@"),
           {}, {}, QStringLiteral("The payment lines that pay this delivery note")});
    // Totals wide enough for a year's deliveries of a large farm.
    auto total = [&w](const char *prompt, const char *picture) {
        // One call adds two controls, the prompt and its read-only entry, which is why the enum
        // holds pairs such as QtyPrompt and QtyTotal.
        w.add({rt::ControlType::Prompt, {}, QString::fromUtf8(prompt)});
        rt::ControlDecl e{rt::ControlType::Entry, {}, {}, zrv01::trade::totalPicture(QString::fromLatin1(picture))};
        e.readOnly = true;
        w.add(e);
    };
    total("Quantity:", "@s15");
    total("Paid:", "@n13.2b");
    total("Nett:", "@n13.2b");
    w.add({rt::ControlType::List, QStringLiteral("?Browse:2"), {}, {},
           QStringLiteral("120L(2)|M~Account~@s30@60R(2)|M~Amount~C(0)@n13.2b@60R(2)|M~Vat Part~C(0)@n13.2b@"),
           {}, {}, QStringLiteral("The costs of the payment of the highlighted line")});
    total("Costs:", "@n13.2b");
    total("VAT:", "@n13.2b");
    w.add({rt::ControlType::Button, QStringLiteral("?Delete"), QStringLiteral("&Delete")});
    w.add({rt::ControlType::Button, QStringLiteral("?Close"), QStringLiteral("Close")});
    w.add({rt::ControlType::Button, QStringLiteral("?Help"), QStringLiteral("&Help")});
    // Compares only the last number, and only in a build with assertions on; two controls that
    // changed places would pass.
    Q_ASSERT(w.lastControl() == Help);
    return window;
}

// Lets the access guard look at and switch off this window's controls. It offers no way to switch
// one on, so the wanted state has to be set before the guard is applied.
struct Controls final : rt::GuardedControls
{
    explicit Controls(rt::Window &w) : w(w) {}
    bool isControlDisabled(int c) const override { return !w.isEnabled(c); }
    void disableControl(int c) override { w.setEnabled(c, false); }
    // Not owned: the window has to outlive this object, which run() makes afresh for each use.
    rt::Window &w;
};

template<typename Record>
const Record &recordOf(const rt::BrowseRow &row)
{
    // Views the row's bytes in place, without a copy. The caller has to name the record type of
    // the browse's own file, and the reference holds only as long as the row does.
    return *reinterpret_cast<const Record *>(row.record.constData());
}

template<size_t N>
QString textOf(const char (&field)[N])
{
    // The array's size travels with its type, so the field needs no terminating zero; the padding
    // blanks are trimmed away.
    return QString::fromLatin1(field, int(N)).trimmed();
}

// A quantity with three decimals when it has a fraction, else whole.
QString quantityText(double q, bool blankZero)
{
    // Zero is judged at three decimals, so 0.0004 also gives an empty text when blankZero is set.
    if (blankZero && rt::Decimal::fromDouble(q, 3).isZero())
        return QString();
    // Compared as decimals, so the tail of a double does not force a fraction: 12.0004 gives "12",
    // 12.5 gives "12.500".
    const bool whole = rt::Decimal::fromDouble(q, 3) == rt::Decimal::fromDouble(std::round(q), 3);
    return QString::number(q, 'f', whole ? 0 : 3);
}

QVariant amount(double value)
{
    // The entries and totals get a decimal of two places instead of a raw double.
    return QVariant::fromValue(rt::Decimal::fromDouble(value, 2));
}

bool mayDeletePayments()
{
    rt::AccessGuard payments(QStringLiteral("Payments"), QStringLiteral("Access|Insert:3|Change:3|Delete:3"));
    payments.fetch();
    // Counted from 1 in the list above, 1 is Access and 4 is Delete; both are needed.
    return rt::ActionList::allows(payments.flags(), 1) && rt::ActionList::allows(payments.flags(), 4);
}

int run()
{
    rt::AccessGuard guard(QStringLiteral("DeliveryNotePayments"), QStringLiteral("Access|Delete"));
    // Refused before any file is opened, so there is nothing to close; the request is cleared so
    // that it is not left for the next procedure.
    if (!guard.initialise()) {
        GLOBALREQUEST() = 0;
        return ResponseCancelled;
    }
    WindowFiles files({&ACCESS_MrPayD(), &ACCESS_MrPayH(), &ACCESS_MrPayC(), &ACCESS_MrAccs(), &ACCESS_MrDelNH(),
                       &ACCESS_MrDelND(), &ACCESS_MrSAdv()});
    const std::unique_ptr<rt::Window> window = declare();
    rt::Window &w = *window;
    // Taken before the window opens and captured by value, so the caption does not depend on what
    // MrDelNH's buffer holds later.
    const QString number = textOf(DELNH().DNNumber);
    w.addAfterOpenHook([number](rt::Window &opened) {
        opened.setCaption(opened.caption() + QStringLiteral(" (") + number + QLatin1Char(')'));
    });
    guard.addGuard(DeleteFlag, Delete);
    rt::attachAccessGuard(w, guard);

    // Kept outside the block so that the browses and views, which refer to the files, are gone
    // before files.close() runs.
    int answer = ResponseCancelled;
    {
        GLOBALREQUEST() = 0;
        rt::RecordFile &noteFile = ACCESS_MrDelNH().file();
        rt::RecordFile &linesFile = ACCESS_MrPayD().file();
        rt::RecordFile &costsFile = ACCESS_MrPayC().file();
        const rt::FileDecl &ld = linesFile.decl();
        const rt::FileDecl &hd = ACCESS_MrPayH().file().decl();
        const rt::FileDecl &cd = costsFile.decl();
        rt::BrowseView linesView(linesFile);
        linesView.addFilterFile(noteFile);
        // The payment's header is the first join of each row: the date and reference columns name
        // it with index 0, and the delete handler reads it as joined[0].
        linesView.addJoin(ACCESS_MrPayH().file(), PAYH_PAYAUTONUMBERKEY, {ld.fieldIndex(QStringLiteral("PayD:PayAutoNumber"))});
        rt::Browse lines(w, LinesList, linesView, RELATE_MrPayD());
        const int lineOrder = lines.addSortOrder(PAYD_DNNUMBERKEY, -1, rt::LocatorKind::None);
        lines.addRange(lineOrder, ld.fieldIndex(QStringLiteral("PayD:DnNumber")), noteFile,
                       noteFile.decl().fieldIndex(QStringLiteral("DelnH:DNNumber")));
        lines.addColumn(hd.fieldIndex(QStringLiteral("PayH:DatePaid")), 0);
        lines.addColumn(hd.fieldIndex(QStringLiteral("PayH:Reference")), 0);
        for (const char *f : {"PayD:QtyPaid", "PayD:UnitPrice", "PayD:AmountPaid", "PayD:NettAmount"})
            lines.addColumn(ld.fieldIndex(QString::fromLatin1(f)));
        lines.addHidden(ld.fieldIndex(QStringLiteral("PayD:PayAutoNumber")));
        lines.addHidden(ld.fieldIndex(QStringLiteral("PayD:DetailCostNumber")));
        // Column 2, counted from 0, is declared as text, so the quantity is padded to 13
        // characters to stand at the right: "12.500" gets seven blanks before it.
        zrv04::addRowText(w, lines, 2, 13, [](const rt::BrowseRow &row) {
            return quantityText(recordOf<MrPayDRecord>(row).QtyPaid, false).rightJustified(13);
        });

        rt::BrowseView costsView(costsFile);
        costsView.addFilterFile(linesFile);
        costsView.addJoin(ACCESS_MrAccs().file(), ACCS_ACCNUMBERKEY, {cd.fieldIndex(QStringLiteral("PayC:AccNumber"))});
        rt::Browse costs(w, CostsList, costsView, RELATE_MrPayC());
        const int costOrder = costs.addSortOrder(PAYC_PAYAUTONUMBERKEY, -1, rt::LocatorKind::None);
        // The range follows the payment number in MrPayD's buffer, not the browse's highlight as
        // such; a wrong line in that buffer would list another payment's costs.
        costs.addRange(costOrder, cd.fieldIndex(QStringLiteral("PayC:PayAutoNumber")), linesFile,
                       ld.fieldIndex(QStringLiteral("PayD:PayAutoNumber")));
        const rt::FileDecl &accd = ACCESS_MrAccs().file().decl();
        costs.addColumn(accd.fieldIndex(QStringLiteral("Accs:Description")), 0);
        costs.addColumn(cd.fieldIndex(QStringLiteral("PayC:CostAmount")));
        costs.addColumn(cd.fieldIndex(QStringLiteral("PayC:VatPart")));
        costs.addHidden(accd.fieldIndex(QStringLiteral("Accs:AccCode")), 0);
        zrv04::addRowText(w, costs, 0, 30, [](const rt::BrowseRow &row) {
            // The joined account follows the cost's own bytes in the row.
            const auto &cost = recordOf<MrPayCRecord>(row);
            ACCESS_MrAccs().file().clearBuffer();
            ACCS().AccNumber = cost.AccNumber;
            // A cost whose account is not on file still gets a row, with " - " in place of code
            // and description.
            if (!ACCESS_MrAccs().tryFetch(ACCS_ACCNUMBERKEY))
                return QStringLiteral(" - ");
            return zrv04::codeAndDescription(ACCS().AccCode, int(sizeof ACCS().AccCode), ACCS().Description,
                                             int(sizeof ACCS().Description));
        });

        // Totals, and the note's paid total in step once the lines have been read.
        double paid = 0;
        // Set by the first successful read and never reset: until then `paid` is only its starting
        // 0 and must not reach the note.
        bool linesRead = false;
        lines.addAfterRefreshHook([&] {
            // The highlighted line is kept aside while the rows are read and put back below,
            // because the costs and the delete handler take their payment from this buffer.
            const MrPayDRecord highlighted = PAYD();
            std::vector<rt::BrowseRow> rows;
            // The sums run over the rows read from the view, not over the page on screen. When the
            // read fails, the totals and `paid` keep their last values.
            if (linesView.read(nullptr, true, 100000, &rows)) {
                double qty = 0, nett = 0;
                paid = 0;
                for (const rt::BrowseRow &row : rows) {
                    qty += recordOf<MrPayDRecord>(row).QtyPaid;
                    paid += recordOf<MrPayDRecord>(row).AmountPaid;
                    // Rounded line by line and again after each addition, so the total equals the
                    // sum of the amounts in cents: two lines of 10.004 give 20.00, not 20.01. The
                    // paid sum is added unrounded.
                    nett = cents(nett + cents(recordOf<MrPayDRecord>(row).NettAmount));
                }
                w.setValue(QtyTotal, quantityText(qty, true));
                w.setValue(PaidTotal, amount(paid));
                w.setValue(NettTotal, amount(nett));
                linesRead = true;
            }
            PAYD() = highlighted;
            // Without rows no payment number may stay behind, or the costs would be those of a
            // line no longer listed.
            if (lines.page().empty())
                linesFile.clearBuffer();
            // Runs after each refresh once a read has succeeded, so a note that lost its last line
            // is reconciled to 0.
            if (linesRead && !reconcileNotePaid(paid))
                reportTransactionError(rt::ThreadContext::current().errorText());
        });
        // The costs of the highlighted line's payment as its form totals them: its cost rows and
        // what an agent's payment file deducted beyond them.
        costs.addAfterRefreshHook([&] {
            std::vector<rt::BrowseRow> rows;
            zrv01::trade::PaymentTotals totals;
            // With no line, or when the costs cannot be read, the fresh totals object is shown as
            // it is, so figures of the previous line do not linger.
            if (!lines.page().empty() && costsView.read(nullptr, true, 100000, &rows)) {
                for (const rt::BrowseRow &row : rows)
                    totals.addCost(recordOf<MrPayCRecord>(row));
                // Takes the payment number from MrPayD's buffer, which has to hold the highlighted
                // line here.
                if (!addPaymentLines(PAYD().PayAutoNumber, totals))
                    reportTransactionError(rt::ThreadContext::current().errorText());
            }
            w.setValue(CostTotal, amount(totals.adjustments()));
            w.setValue(VatTotal, amount(totals.vatPaid()));
        });
        bool open = false;
        // Reached from the window's opening, a new selection and each refresh of the lines. The
        // `open` flag holds the costs back until the window is up.
        auto followLine = [&] {
            if (lines.page().empty())
                linesFile.clearBuffer();
            if (open)
                costs.refresh(true);
        };
        w.addAfterOpenHook([&](rt::Window &) {
            open = true;
            followLine();
        });
        w.on(rt::Event::NewSelection, LinesList, followLine);
        lines.addAfterRefreshHook(followLine);
        auto enable = [&] {
            // The rows decide first and the guard second; the other way round, a user without the
            // right would get the button back whenever the list has rows.
            w.setEnabled(Delete, !lines.page().empty());
            Controls controls(w);
            guard.apply(controls);
        };
        w.addAfterEventHook([enable](rt::Window &) { enable(); });
        lines.addAfterRefreshHook(enable);

        w.on(rt::Event::Accepted, Delete, [&] {
            if (lines.page().empty() || !lines.fetchHighlighted())
                return;
            // A copy of the window's note, since the steps below may leave another record, or
            // none, in MrDelNH's buffer.
            const MrDelNHRecord note = DELNH();
            if (!mayDeletePayments()) {
                rt::message(inLanguage("You may not delete payments.", "U mag nie betalings skrap nie."),
                            inLanguage("Access Restricted", "Toegang Beperk"), rt::MessageIcon::Exclamation);
                return;
            }
            // The payment as the list shows it: its number alone may have been given again.
            const rt::BrowseRow &row = lines.page()[size_t(lines.highlighted())];
            MrPayHRecord shown{};
            // Copied only when the joined bytes are exactly one header long; otherwise `shown`
            // stays zeroed, its number does not match the payment, and a null pointer is passed
            // below instead.
            if (!row.joined.empty() && row.joined[0].size() == int(sizeof shown))
                std::memcpy(&shown, row.joined[0].constData(), sizeof shown);
            // A payment the accounting package has already is asked about first, as a change to it
            // is; one exported only after the user was asked stays.
            bool exported = false;
            // Held in a local, so the calls below work on one payment number even if MrPayD's
            // buffer changes.
            const qint32 payment = PAYD().PayAutoNumber;
            // The order counts: when mayChangeExported() says no, FCDELETE() is not called at all.
            if (mayChangeExported(payment, &exported) && FCDELETE()) {
                const PaymentResult result = deleteWholePayment(payment, nullptr,
                                                                shown.PayAutoNumber == payment ? &shown : nullptr,
                                                                exported);
                if (!result.ok)
                    reportPaymentFailure(result);
                for (const QString &missing : result.notesMissing)
                    rt::message(QStringLiteral("Error! Could not find Delivery Note %1|Please use the Transactions, Repost option to update ...")
                                    .arg(missing),
                                QStringLiteral("Problems!"), rt::MessageIcon::Exclamation);
            }
            // The window's own note as it now stands.
            noteFile.clearBuffer();
            // Read again by its number to pick up what the deletion changed on it. If it cannot be
            // read, the copy goes back, so the list keeps its range and the window its note.
            std::memcpy(DELNH().DNNumber, note.DNNumber, sizeof note.DNNumber);
            if (!ACCESS_MrDelNH().tryFetch(DELNH_DNNUMBERKEY))
                DELNH() = note;
            // Refreshing also reruns the hooks above: the totals, the note's paid total, the costs
            // and the Delete button.
            lines.refresh(true);
        });
        lines.setCloseControl(Close);
        answer = w.ask();
    }
    return files.close(answer, true);
}

} // namespace

// Only declares the controls: no file is opened, no right is checked and no handler is attached.
std::unique_ptr<rt::Window> deliveryNotePaymentsWindow()
{
    return declare();
}

} // namespace zrv05

void DELIVERYNOTEPAYMENTS()
{
    (void)zrv05::run();
}
