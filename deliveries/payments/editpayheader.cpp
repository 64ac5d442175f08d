// EDITPAYHEADER: the form of one payment: its date, agent and reference, the list of its lines
// (each paying one delivery note, posted to it when saved) and the costs of the highlighted line.
// A new payment is written when its first line is about to be saved (lines carry its number);
// Cancel of a new payment removes it with its lines, taking what they posted off their notes,
// and their costs, while the payment on file is still the one the form wrote. Every line and cost
// saved totals the header with it, and OK writes only the header's own entries, so the stored
// totals and the export mark are never written back from the form. While the form is open on a
// stored payment it holds the payment as being entered: the export, the season close-off and
// deletes at other windows and stations leave it alone, and no other form opens it; a payment the
// form cannot hold (another form's, or one being exported or deleted) is not opened. A change to a payment the accounting package has already is asked about first.
// Whenever the form closes, the costs take the payment's date.
#include "deliveries/paymentprocedures.h"

#include <cstring>
#include <iterator>

#include <QRect>
#include <QSize>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/sharedprocedures.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/paymententry.h"
#include "base/trade/paymenttotals.h"
#include "deliveries/frame/frame.h"
#include "deliveries/payments/paymentrules.h"
#include "deliveries/payments/paymentwindows.h"
#include "deliveries/windowfiles.h"
#include "masterdata/masterprocedures.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/decimal.h"
#include "runtime/records/browseview.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/message.h"
#include "runtime/ui/updateform.h"
#include "runtime/ui/window.h"

namespace zrv05 {
namespace {

enum Control : int {
    DatePrompt = 1, Date, AgentPrompt, AgentCode, AgentButton, AgentName, ReferencePrompt, Reference,
    GrossPrompt, Gross,
    LinesPrompt, LinesList, LineInsert, LineChange, LineDelete,
    CostsPrompt, CostsList, CostNew, CostChange, CostRemove, Auto,
    QtyPrompt, QtyTotal, PaidPrompt, PaidTotal, DeductionsPrompt, DeductionsTotal, VatPrompt, VatTotal,
    NettPrompt, NettTotal,
    Ok, Cancel, Help,
};

const QRect Places[] = {
    {},
    {6, 8, 60, 10}, {68, 6, 60, 12},                                            // date
    {6, 22, 60, 10}, {68, 20, 34, 12}, {104, 20, 16, 12}, {122, 20, 150, 12},   // agent
    {6, 36, 60, 10}, {68, 34, 80, 12},                                          // reference
    {6, 50, 60, 10}, {68, 48, 70, 12},                                          // gross
    {6, 66, 150, 10}, {6, 78, 330, 90},                                         // lines
    {342, 78, 50, 14}, {342, 96, 50, 14}, {342, 114, 50, 14},
    {6, 174, 150, 10}, {6, 186, 250, 70},                                       // costs
    {262, 186, 50, 14}, {262, 204, 50, 14}, {262, 222, 50, 14}, {262, 240, 50, 14},
    {320, 186, 44, 10}, {366, 184, 60, 12}, {320, 200, 44, 10}, {366, 198, 60, 12},
    {320, 214, 44, 10}, {366, 212, 60, 12}, {320, 228, 44, 10}, {366, 226, 60, 12},
    {320, 242, 44, 10}, {366, 240, 60, 12},
    {262, 264, 50, 14}, {316, 264, 50, 14}, {370, 264, 50, 14},
};

std::unique_ptr<rt::Window> declare()
{
    auto window = std::make_unique<rt::Window>(QStringLiteral("QuickWindow"), QStringLiteral("Edit Payments"),
                                               QSize(432, 284));
    rt::Window &w = *window;
    w.setProcedureName(QStringLiteral("EditPayHeader"));
    auto add = [&w](rt::ControlDecl d) {
        d.at = Places[w.lastControl() + 1];
        return w.add(d);
    };
    auto prompt = [&add](const char *text) { add({rt::ControlType::Prompt, {}, QString::fromUtf8(text)}); };
    auto entry = [&add](const char *picture, bool readOnly = false) {
        rt::ControlDecl e{rt::ControlType::Entry, {}, {}, QString::fromLatin1(picture)};
        e.readOnly = readOnly;
        add(e);
    };
    auto button = [&add](const char *use, const char *text, const char *tip = "") {
        rt::ControlDecl b{rt::ControlType::Button, QString::fromLatin1(use), QString::fromUtf8(text)};
        b.tip = QString::fromUtf8(tip);
        add(b);
    };
    prompt("Date &Paid .:");
    entry("@d17");
    prompt("A&gent .:");
    entry("@s4");
    rt::ControlDecl look{rt::ControlType::Button, {}, QStringLiteral("...")};
    look.icon = QStringLiteral("Find.ico");
    look.tip = QStringLiteral("Look up an Agent");
    add(look);
    entry("@s25", true);
    prompt("Re&ference .:");
    entry("@s15");
    prompt("Gross A&mount .:");
    entry("@n15.2", true);   // as wide as the totals below
    prompt("Deli&very Notes");
    add({rt::ControlType::List, QStringLiteral("?Browse:1"), {}, {},
         QStringLiteral("48L(2)|M~DelNote#~@s10@24L(2)|M~Accn~@s4@56R(2)|M~Qty Paid~C(0)@n13.3b@"
                        "56R(2)|M~Unit Price~C(0)@n-13.2@64R(2)|M~Amount Paid(Exl)~C(0)@n13.2@"),
         {}, {}, QStringLiteral("The delivery notes this payment pays")});
    button("?Insert:1", "&Insert");
    button("?Change:1", "&Edit");
    button("?Delete:1", "&Delete");
    prompt("Ded&uctions");
    add({rt::ControlType::List, QStringLiteral("?Browse:2"), {}, {},
         QStringLiteral("24L(2)|M~Accn~@s4@60R(2)|M~Amount~C(0)@n14.2@20L(2)|M~Vat~@s2@56R(2)|M~Vat Part~C(0)@n13.2@"),
         {}, {}, QStringLiteral("The market costs of the highlighted line")});
    button("?Insert:2", "Ne&w");
    button("?Change:2", "Cha&nge");
    button("?Delete:2", "&Remove");
    button("?AUTOCOSTS", "&Auto", "Auto generate all the costs coupled to the market");
    // The totals, wide enough for a year's deliveries of a large farm.
    prompt("Quantity:");
    entry("@n15.3b", true);
    prompt("Paid:");
    entry("@n15.2b", true);
    prompt("Costs:");
    entry("@n15.2b", true);
    prompt("VAT:");
    entry("@n15.2b", true);
    prompt("Nett:");
    entry("@n15.2b", true);
    rt::ControlDecl ok{rt::ControlType::Button, QStringLiteral("?OK"), QStringLiteral("OK")};
    ok.defaultButton = true;
    add(ok);
    button("?Cancel", "Cancel");
    button("?Help", "&Help");
    Q_ASSERT(w.lastControl() == Help);
    static_assert(std::size(Places) == Help + 1);
    return window;
}

QVariant amount(double value, int places)
{
    return QVariant::fromValue(rt::Decimal::fromDouble(value, places));
}

template<typename Record>
const Record &recordOf(const rt::BrowseRow &row)
{
    return *reinterpret_cast<const Record *>(row.record.constData());
}

class EditPayHeaderWindow
{
public:
    int run();

private:
    // A new payment is written when a line is about to be saved for it. False when it could not be.
    bool writeNewPayment();
    bool cancelNewPayment();
    void settle();
    // Whether a line or cost may change the payment: when the accounting package has it already,
    // the user is asked first (No by default).
    bool mayChangeExported();

    // OK: the header's own entries with its totals as its lines and costs stand on file.
    bool saveHeader();

    rt::Window *m_window = nullptr;
    rt::UpdateForm *m_form = nullptr;
    int m_request = 0;
    bool m_written = false;
    MrPayHRecord m_asWritten{};   // a new payment's header as the form wrote it
    // Held while the form is open on a stored payment, so no export, close-off or other station
    // takes it half entered.
    zrv01::trade::PaymentEntry m_entry;
};

void tellRefused(const QString &text)
{
    (void)rt::message(text, inLanguage("Edit Payments", "Wysig betalings"), rt::MessageIcon::Exclamation);
}

bool EditPayHeaderWindow::writeNewPayment()
{
    if (m_request != RequestInsert || m_written)
        return true;
    (void)m_form->takeRecord();
    if (!m_form->writeNewRecordNow())
        return false;
    m_written = true;
    m_asWritten = PAYH();
    QString why;
    bool same = false;
    if (m_entry.hold(ACCESS_MrPayH().file(), m_asWritten.PayAutoNumber, &why)
        && paymentAsWritten(m_asWritten, &same) && same)
        return true;
    // Not held, so not to be entered: the new payment goes again while it holds nothing, and the
    // form with it. One no longer on file as written is said so by the removal.
    if (!why.isEmpty())
        tellRefused(why);
    m_form->cancelForm();
    return false;
}

bool EditPayHeaderWindow::saveHeader()
{
    if (m_request == RequestInsert && !writeNewPayment())
        return false;
    const MrPayHRecord entries = PAYH();
    const PaymentResult saved = saveHeaderEntries(entries);
    if (!saved.ok) {
        PAYH() = entries;
        // An agent gone since it was chosen is said by the form, once, in its own words.
        if (RELATE_MrPayH().choiceRefused().isEmpty())
            reportTransactionError(saved.reason);
        return false;
    }
    return true;
}

// A new payment cancelled: what its lines posted comes off their notes and the payment goes
// with its lines and costs, in one transaction, found again as the form wrote it. One that is no
// longer on file as written is not this form's to delete; one held at another window stays, and
// so does the form.
bool EditPayHeaderWindow::cancelNewPayment()
{
    if (m_request != RequestInsert || !m_written)
        return true;
    const MrPayHRecord kept = PAYH();
    const PaymentResult result = deleteWholePayment(m_asWritten.PayAutoNumber, &m_entry, &m_asWritten);
    PAYH() = kept;
    if (!result.ok && result.refused != PaymentRefusal::Gone) {
        reportPaymentFailure(result);
        return false;
    }
    if (!result.ok)
        reportPaymentFailure(result);
    m_entry.release();
    m_written = false;
    return true;
}

bool EditPayHeaderWindow::mayChangeExported()
{
    return (m_request == RequestInsert && !m_written) || zrv05::mayChangeExported(PAYH().PayAutoNumber);
}

// The closing steps of a stored payment: costs dated, lines and header totalled.
void EditPayHeaderWindow::settle()
{
    const MrPayHRecord kept = PAYH();
    const qint32 payment = kept.PayAutoNumber;
    bool drop = false;
    if (const int loose = costsWithoutNote(payment); loose > 0) {
        drop = rt::message(inLanguage("%1 cost(s) of this payment belong to no delivery note.|Delete them? (No keeps them with the payment's costs.)",
                                      "%1 koste van hierdie betaling behoort aan geen afleweringsbrief nie.|Skrap hulle? (Nee hou hulle by die betaling se koste.)")
                               .arg(loose),
                           inLanguage("Costs without a delivery note", "Koste sonder afleweringsbrief"),
                           rt::MessageIcon::Question, inLanguage("&Yes|&No", "&Ja|&Nee"), 2)
               == 1;
    }
    const PaymentResult result = settlePayment(payment, drop);
    if (!result.ok) {
        PAYH() = kept;
        reportTransactionError(result.reason);
    }
}

int EditPayHeaderWindow::run()
{
    const std::unique_ptr<rt::Window> window = declare();
    rt::Window &w = *window;
    m_window = &w;
    m_request = GLOBALREQUEST();
    const bool view = m_request == RequestView;

    WindowFiles files({&ACCESS_MrPayD(), &ACCESS_MrPayC(), &ACCESS_MrAgent(), &ACCESS_MrAccs(), &ACCESS_MrAcSale(),
                       &ACCESS_MrDelNH(), &ACCESS_MrDelND(), &ACCESS_MrSAdv()});

    // One form at a time enters a payment: one held at another window or station is not opened.
    if (m_request == RequestChange) {
        if (const PaymentResult held = holdForEntry(m_entry, PAYH().PayAutoNumber); !held.ok) {
            if (held.refused != PaymentRefusal::None)
                reportPaymentFailure(held);
            else
                tellRefused(held.reason);
            return files.close(ResponseCancelled);
        }
    }

    int answer = ResponseCancelled;
    {
        rt::UpdateForm form(w, RELATE_MrPayH());
        m_form = &form;
        const rt::FileDecl &hd = ACCESS_MrPayH().file().decl();
        auto field = [&hd](const char *name) { return hd.fieldIndex(QString::fromLatin1(name)); };
        form.bind(Date, field("PayH:DatePaid"));
        form.bind(Reference, field("PayH:Reference"));
        form.bind(Gross, field("PayH:GrossAmount"));
        form.setOkControl(Ok);
        form.setCancelControl(Cancel);
        form.setWrite([this] { return saveHeader(); });
        form.setHistoryFields({Date, Reference, Gross});
        form.setPriming([] { PAYH().DatePaid = rt::today(); });
        rt::UpdateForm::CodeLookup agent;
        const rt::FileDecl &ad = ACCESS_MrAgent().file().decl();
        agent.entry = AgentCode;
        agent.button = AgentButton;
        agent.display = AgentName;
        agent.other = &ACCESS_MrAgent();
        agent.codeKey = AGENT_AGENTCODEKEY;
        agent.codeField = ad.fieldIndex(QStringLiteral("Agent:AgentCode"));
        agent.numberKey = AGENT_AGENTNUMBERKEY;
        agent.numberField = ad.fieldIndex(QStringLiteral("Agent:AgentNumber"));
        agent.descriptionField = ad.fieldIndex(QStringLiteral("Agent:Name"));
        agent.recordField = field("PayH:AgentNumber");
        agent.next = Reference;
        agent.lookup = [] { AGENTS(); };
        form.addCodeLookup(agent);

        // The lines of the payment.
        GLOBALREQUEST() = view ? RequestView : 0;
        rt::RecordFile &headerFile = ACCESS_MrPayH().file();
        rt::RecordFile &linesFile = ACCESS_MrPayD().file();
        const rt::FileDecl &ld = linesFile.decl();
        rt::BrowseView linesView(linesFile);
        linesView.addFilterFile(headerFile);
        linesView.addJoin(ACCESS_MrAcSale().file(), ACSALE_ACCNUMBERKEY, {ld.fieldIndex(QStringLiteral("PayD:AccNumber"))});
        rt::Browse lines(w, LinesList, linesView, RELATE_MrPayD());
        const int lineOrder = lines.addSortOrder(PAYD_PAYAUTONUMBERKEY, ld.fieldIndex(QStringLiteral("PayD:DnNumber")),
                                                 rt::LocatorKind::Incremental);
        lines.addRange(lineOrder, ld.fieldIndex(QStringLiteral("PayD:PayAutoNumber")), headerFile,
                       field("PayH:PayAutoNumber"));
        lines.addColumn(ld.fieldIndex(QStringLiteral("PayD:DnNumber")));
        lines.addColumn(ACCESS_MrAcSale().file().decl().fieldIndex(QStringLiteral("AcSale:AccCode")), 0);
        for (const char *f : {"PayD:QtyPaid", "PayD:UnitPrice", "PayD:AmountPaid"})
            lines.addColumn(ld.fieldIndex(QString::fromLatin1(f)));
        lines.addHidden(ld.fieldIndex(QStringLiteral("PayD:DetailCostNumber")));
        if (!view) {
            lines.setInsertControl(LineInsert);
            lines.setChangeControl(LineChange);
            lines.setDeleteControl(LineDelete);
        }
        lines.setUpdateProcedure([this] {
            if (!mayChangeExported()) {
                GLOBALRESPONSE() = ResponseCancelled;
                return;
            }
            if (GLOBALREQUEST() == RequestInsert && !writeNewPayment())
                return;
            (void)m_form->takeRecord();
            const MrPayHRecord header = PAYH();
            EDITPAYDELIVERIES();
            PAYH() = header;
        });
        lines.setConfirmDelete([this] {
            if (!mayChangeExported() || !FCDELETE())
                return false;
            const MrPayHRecord header = PAYH();
            const PaymentResult result = deletePaymentLine(&m_entry);
            PAYH() = header;
            if (!result.ok)
                reportPaymentFailure(result);
            for (const QString &number : result.notesMissing)
                rt::message(QStringLiteral("Error! Could not find Delivery Note %1|Please use the Transactions, Repost option to update ...")
                                .arg(number),
                            QStringLiteral("Problems!"), rt::MessageIcon::Exclamation);
            return false;
        });

        // The costs of the highlighted line.
        GLOBALREQUEST() = view ? RequestView : 0;
        rt::RecordFile &costsFile = ACCESS_MrPayC().file();
        const rt::FileDecl &cd = costsFile.decl();
        rt::BrowseView costsView(costsFile);
        costsView.addFilterFile(linesFile);
        costsView.addJoin(ACCESS_MrAccs().file(), ACCS_ACCNUMBERKEY, {cd.fieldIndex(QStringLiteral("PayC:AccNumber"))});
        rt::Browse costs(w, CostsList, costsView, RELATE_MrPayC());
        const int costOrder = costs.addSortOrder(PAYC_PAYAUTODNDETAILCOSTKEY, -1, rt::LocatorKind::None);
        for (const char *pair : {"PayAutoNumber", "DnNumber", "DetailCostNumber"})
            costs.addRange(costOrder, cd.fieldIndex(QStringLiteral("PayC:") + QLatin1String(pair)), linesFile,
                           ld.fieldIndex(QStringLiteral("PayD:") + QLatin1String(pair)));
        costs.addColumn(ACCESS_MrAccs().file().decl().fieldIndex(QStringLiteral("Accs:AccCode")), 0);
        for (const char *f : {"PayC:CostAmount", "PayC:VatCode", "PayC:VatPart"})
            costs.addColumn(cd.fieldIndex(QString::fromLatin1(f)));
        if (!view) {
            costs.setInsertControl(CostNew);
            costs.setChangeControl(CostChange);
            costs.setDeleteControl(CostRemove);
        }
        costs.setUpdateProcedure([this, &lines] {
            // A cost belongs to a line: without one there is nothing to add it to.
            if (lines.page().empty() || !mayChangeExported())
                return;
            (void)m_form->takeRecord();
            const MrPayHRecord header = PAYH();
            const MrPayDRecord line = PAYD();
            EDITPAYMENTDEDUCTIONS();
            PAYH() = header;
            PAYD() = line;
        });
        costs.setConfirmDelete([this] {
            if (!mayChangeExported() || !FCDELETE())
                return false;
            const MrPayHRecord header = PAYH();
            const PaymentResult result = deleteCost(&m_entry);
            PAYH() = header;
            if (!result.ok)
                reportPaymentFailure(result);
            return false;
        });

        // Totals: the lines' over every line of the payment; the highlighted line's costs, their
        // VAT and its nett as the payment's totals rule stores them: its amount less the costs
        // listed and their VAT, or, for a line from an agent's payment file, the nett the file
        // gave, with what the file deducted beyond the listed costs among the costs, so the
        // figures add up as the payments list's do.
        double totalQty = 0, totalPaid = 0;
        zrv01::trade::PaymentTotals listedCosts;
        auto showNett = [&] {
            zrv01::trade::PaymentTotals line = listedCosts;
            const bool any = !lines.page().empty();
            const double nett = any ? line.addLine(PAYD(), keepsFilesNett(PAYD())) : 0;
            w.setValue(DeductionsTotal, amount(line.adjustments(), 2));
            w.setValue(VatTotal, amount(line.vatPaid(), 2));
            w.setValue(NettTotal, amount(nett, 2));
        };
        lines.addAfterRefreshHook([&] {
            const MrPayDRecord highlighted = PAYD();
            std::vector<rt::BrowseRow> rows;
            totalQty = totalPaid = 0;
            if (linesView.read(nullptr, true, 100000, &rows))
                for (const rt::BrowseRow &row : rows) {
                    totalQty += recordOf<MrPayDRecord>(row).QtyPaid;
                    totalPaid += recordOf<MrPayDRecord>(row).AmountPaid;
                }
            PAYD() = highlighted;
            w.setValue(QtyTotal, amount(totalQty, 3));
            w.setValue(PaidTotal, amount(totalPaid, 2));
            PAYH().GrossAmount = totalPaid;
            PAYH().NoOfItems = totalQty;
            // The mass that per-mass costs are priced on follows the lines as they change.
            PAYH().TotalMass = paymentMass(PAYH().PayAutoNumber);
            w.setValue(Gross, amount(totalPaid, 2));
        });
        costs.addAfterRefreshHook([&] {
            std::vector<rt::BrowseRow> rows;
            listedCosts = {};
            if (!lines.page().empty() && costsView.read(nullptr, true, 100000, &rows))
                for (const rt::BrowseRow &row : rows)
                    listedCosts.addCost(recordOf<MrPayCRecord>(row));
            showNett();
        });
        // The costs follow the highlighted line; with none, there are none.
        // The costs list starts at its first row only when another line is highlighted: a cost
        // just added, which makes the lines read again, stays highlighted.
        bool open = false;
        QByteArray costsOf;
        auto followLine = [&] {
            if (lines.page().empty())
                linesFile.clearBuffer();
            if (!open)
                return;
            const MrPayDRecord line = PAYD();
            QByteArray highlighted;
            highlighted.append(reinterpret_cast<const char *>(&line.PayAutoNumber), sizeof line.PayAutoNumber);
            highlighted.append(line.DnNumber, sizeof line.DnNumber);
            highlighted.append(reinterpret_cast<const char *>(&line.DetailCostNumber), sizeof line.DetailCostNumber);
            costs.refresh(highlighted != costsOf);
            costsOf = highlighted;
        };
        w.addAfterOpenHook([&](rt::Window &) {
            open = true;
            followLine();
        });
        w.on(rt::Event::NewSelection, LinesList, followLine);
        lines.addAfterRefreshHook(followLine);
        auto enable = [&] {
            const bool hasLine = !lines.page().empty();
            w.setEnabled(CostNew, hasLine && !view);
            w.setEnabled(Auto, hasLine && !view);
        };
        w.addAfterEventHook([enable](rt::Window &) { enable(); });

        w.on(rt::Event::Accepted, Auto, [&] {
            if (lines.page().empty() || !lines.fetchHighlighted() || !mayChangeExported())
                return;
            (void)m_form->takeRecord();
            const MrPayHRecord header = PAYH();
            AUTOCOSTS();
            PAYH() = header;
            costs.refresh(true);
            w.select(LinesList);
        });

        // Cancel and the close box of a new payment take its lines back off their notes, in
        // place of the form's removal of its record alone.
        form.setRemoveWritten([this] { return cancelNewPayment(); });
        answer = form.run();
        m_form = nullptr;
    }
    // The closing steps, for a payment that stays on file.
    if (m_request != RequestInsert || answer == ResponseCompleted)
        settle();
    return files.close(answer);
}

} // namespace

std::unique_ptr<rt::Window> editPayHeaderWindow()
{
    return declare();
}

} // namespace zrv05

void EDITPAYHEADER()
{
    zrv05::EditPayHeaderWindow().run();
}
