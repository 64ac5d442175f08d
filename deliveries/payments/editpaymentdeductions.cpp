// EDITPAYMENTDEDUCTIONS: one market cost of the payment line in MrPayD's buffer (payment in
// MrPayH's). Choosing an account for a cost without an amount proposes the amount by the
// account's type and takes its VAT code and status; leaving the VAT status splits the VAT out of
// an amount that includes it, or puts it on top, once.
#include "deliveries/paymentprocedures.h"

#include <cstring>
#include <iterator>

#include <QRect>
#include <QSize>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/pricingrules.h"
#include "deliveries/frame/frame.h"
#include "deliveries/payments/paymentrules.h"
#include "deliveries/payments/paymentwindows.h"
#include "deliveries/windowfiles.h"
#include "lookups/lookupprocedures.h"
#include "masterdata/masterprocedures.h"
#include "runtime/core/decimal.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/updateform.h"
#include "runtime/ui/window.h"

namespace zrv05 {
namespace {

enum Control : int {
    AccountPrompt = 1, AccountCode, AccountButton, AccountName,
    AmountPrompt, Amount, QtyPrompt, Qty, MassPrompt, Mass,
    VatCodePrompt, VatCode, VatButton, VatName, StatusPrompt, Status, PartPrompt, Part,
    Ok, Cancel,
};

const QRect Places[] = {
    {},
    {6, 8, 84, 10}, {92, 6, 34, 12}, {128, 6, 16, 12}, {146, 6, 120, 12},
    {6, 22, 84, 10}, {92, 20, 70, 12}, {6, 36, 84, 10}, {92, 34, 70, 12}, {6, 50, 84, 10}, {92, 48, 70, 12},
    {6, 64, 84, 10}, {92, 62, 20, 12}, {114, 62, 16, 12}, {132, 62, 134, 12},
    {6, 78, 84, 10}, {92, 76, 16, 12}, {6, 92, 84, 10}, {92, 90, 70, 12},
    {162, 110, 50, 14}, {216, 110, 50, 14},
};

std::unique_ptr<rt::Window> declare()
{
    auto window = std::make_unique<rt::Window>(QStringLiteral("QuickWindow"), QStringLiteral("Edit Market Costs"),
                                               QSize(272, 130));
    rt::Window &w = *window;
    w.setProcedureName(QStringLiteral("EditPaymentDeductions"));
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
    auto lookup = [&add](const char *tip) {
        rt::ControlDecl b{rt::ControlType::Button, {}, QStringLiteral("...")};
        b.icon = QStringLiteral("Find.ico");
        b.tip = QString::fromUtf8(tip);
        add(b);
    };
    prompt("&Account .:");
    entry("@s4");
    lookup("Look up Market Accounts");
    entry("@s25", true);
    prompt("&Cost Amount .:");
    entry("@n14.2");
    prompt("&Quantity Paid .:");
    entry("@n13.3b");
    prompt("&Mass Paid .:");
    entry("@n13.3b");
    prompt("&Vat Code .:");
    entry("@s2");
    lookup("Look up the VAT Rates");
    entry("@s25", true);
    prompt("(I)ncl / (E)&xcl .:");
    entry("@s1");
    prompt("Vat &Part .:");
    entry("@n13.2");
    rt::ControlDecl ok{rt::ControlType::Button, QStringLiteral("?OK"), QStringLiteral("&OK")};
    ok.defaultButton = true;
    add(ok);
    add({rt::ControlType::Button, QStringLiteral("?Cancel"), QStringLiteral("Cancel")});
    Q_ASSERT(w.lastControl() == Cancel);
    static_assert(std::size(Places) == Cancel + 1);
    return window;
}

template<size_t N>
QString textOf(const char (&field)[N])
{
    return QString::fromLatin1(field, int(N)).trimmed();
}

class EditPaymentDeductionsWindow
{
public:
    int run();

private:
    QString status() const { return m_window->value(Status).toString().trimmed().toUpper(); }
    void applyAccount();
    void vatCodeChosen();
    void calculateVat();
    void vatPartLeft();
    void vatPartTyped();
    void showVatName();
    double rate() const { return zrv01::trade::vatRate(textOf(PAYC().VatCode)); }

    rt::Window *m_window = nullptr;
    rt::UpdateForm *m_form = nullptr;
    qint32 m_account = 0;      // the account last applied
    double m_gross = 0;        // the cost amount as last typed
    double m_lastAmount = 0;   // what the VAT part was last calculated with
    QString m_lastCode, m_lastStatus;
    bool m_force = false;
};

// An account chosen: only a cost without an amount takes the account's proposal and VAT.
void EditPaymentDeductionsWindow::applyAccount()
{
    rt::Window &w = *m_window;
    MrPayCRecord &cost = PAYC();
    if (rt::Decimal::fromDouble(cost.CostAmount, 2) != rt::Decimal::fromInt(0))
        return;
    ACCESS_MrAccs().file().clearBuffer();
    ACCS().AccNumber = cost.AccNumber;
    if (!ACCESS_MrAccs().tryFetch(ACCS_ACCNUMBERKEY))
        return;
    const MrAccsRecord account = ACCS();
    std::memcpy(cost.VatCode, account.VatCode, sizeof cost.VatCode);
    w.setValue(Status, textOf(account.VatStatus));
    w.setEnabled(Qty, false);
    w.setEnabled(Mass, false);
    const MrPayHRecord &payment = PAYH();
    switch (account.TypeOfDeduction) {
    case 1: cost.CostAmount = account.Commission; break;
    case 2:
        cost.CostAmount = (rt::Decimal::fromDouble(account.Commission, 6) / rt::Decimal::fromInt(100)).toDouble()
                          * payment.GrossAmount;
        break;
    case 3:
        cost.CostAmount = payment.NoOfItems * account.Commission;
        w.setEnabled(Qty, true);
        cost.MassPaid = 0;
        break;
    case 4:
        cost.CostAmount = payment.TotalMass * account.Commission;
        w.setEnabled(Mass, true);
        cost.QuantityPaid = 0;
        break;
    default: break;
    }
    cost.CostAmount = zrv01::trade::cents(cost.CostAmount);
    m_gross = cost.CostAmount;
    m_form->showRecord();
    if (!textOf(cost.VatCode).isEmpty() && rt::Decimal::fromDouble(cost.CostAmount, 2) != rt::Decimal::fromInt(0))
        calculateVat();
    m_lastAmount = PAYC().CostAmount;
    m_lastCode = textOf(PAYC().VatCode);
    m_lastStatus = status();
}

void EditPaymentDeductionsWindow::vatCodeChosen()
{
    rt::Window &w = *m_window;
    const bool taxed = rate() > 0;
    if (!taxed) {
        PAYC().VatPart = 0;
        m_form->showRecord();
    }
    w.setEnabled(Status, taxed);
    w.setEnabled(Part, taxed);
    if (m_form->movesOn(VatCode))
        w.select(taxed ? Status : Ok);
}

// Leaving the VAT status: the VAT part of the amount, once for each amount, code and status.
void EditPaymentDeductionsWindow::calculateVat()
{
    (void)m_form->takeRecord();
    MrPayCRecord &cost = PAYC();
    const QString code = textOf(cost.VatCode);
    const QString st = status();
    if (!m_force && cost.CostAmount == m_lastAmount && code == m_lastCode && st == m_lastStatus)
        return;
    const VatPart part = zrv01::trade::vatPartInCents(cost.CostAmount, rate(), st == QLatin1String("I"));
    cost.VatPart = part.vat;
    cost.CostAmount = part.amount;
    m_force = false;
    m_lastAmount = cost.CostAmount;
    m_lastCode = code;
    m_lastStatus = QStringLiteral("E");
    m_window->setValue(Status, m_lastStatus);
    m_form->showRecord();
}

// Leaving the VAT part over an amount that includes VAT: the amount is the gross less the part.
void EditPaymentDeductionsWindow::vatPartLeft()
{
    (void)m_form->takeRecord();
    if (status() != QLatin1String("I"))
        return;
    PAYC().VatPart = zrv01::trade::cents(PAYC().VatPart);
    PAYC().CostAmount = zrv01::trade::cents(m_gross) - PAYC().VatPart;
    m_form->showRecord();
}

// A VAT part the user typed is the cost's VAT for the amount, code and status it was typed over:
// the VAT is worked out again only when one of them changes after it.
void EditPaymentDeductionsWindow::vatPartTyped()
{
    (void)m_form->takeRecord();
    m_force = false;
    m_lastAmount = PAYC().CostAmount;
    m_lastCode = textOf(PAYC().VatCode);
    m_lastStatus = status();
}

// The description of the VAT code the cost holds, as on file (blank when no VAT rate has it).
void EditPaymentDeductionsWindow::showVatName()
{
    ACCESS_MrVat().file().clearBuffer();
    std::memcpy(VAT().VatCode, PAYC().VatCode, sizeof VAT().VatCode);
    m_window->setValue(VatName, ACCESS_MrVat().tryFetch(VAT_VATCODEKEY) ? textOf(VAT().Description) : QString());
}

int EditPaymentDeductionsWindow::run()
{
    const std::unique_ptr<rt::Window> window = declare();
    rt::Window &w = *window;
    m_window = &w;
    const int request = GLOBALREQUEST();
    WindowFiles files({&ACCESS_MrAccs(), &ACCESS_MrVat()});
    const MrPayDRecord line = PAYD();
    if (request == RequestInsert) {
        PAYC().PayAutoNumber = PAYH().PayAutoNumber;
        PAYC().TranDate = PAYH().DatePaid;
        m_force = true;
    } else {
        // A stored cost's VAT was worked out from its amount and code as stored (or given by an
        // agent's file): it is worked out again only once one of them changes.
        m_account = PAYC().AccNumber;
        m_gross = PAYC().CostAmount;
        m_lastAmount = PAYC().CostAmount;
        m_lastCode = textOf(PAYC().VatCode);
        m_lastStatus = QStringLiteral("E");
    }

    int answer = ResponseCancelled;
    {
        rt::UpdateForm form(w, RELATE_MrPayC());
        m_form = &form;
        const rt::FileDecl &cd = ACCESS_MrPayC().file().decl();
        auto field = [&cd](const char *name) { return cd.fieldIndex(QString::fromLatin1(name)); };
        form.bind(Amount, field("PayC:CostAmount"));
        form.bind(Qty, field("PayC:QuantityPaid"));
        form.bind(Mass, field("PayC:MassPaid"));
        form.bind(VatCode, field("PayC:VatCode"));
        form.bind(Part, field("PayC:VatPart"));
        form.setOkControl(Ok);
        form.setCancelControl(Cancel);
        form.setHistoryFields({Amount, Qty, Mass, VatCode, Part});
        auto lookup = [&](int entry, int button, int display, rt::FileManager &other, int codeKey, const char *code,
                          int numberKey, const char *number, const char *description, const char *recordField,
                          int next, std::function<void()> browse) {
            const rt::FileDecl &od = other.file().decl();
            rt::UpdateForm::CodeLookup l;
            l.entry = entry;
            l.button = button;
            l.display = display;
            l.other = &other;
            l.codeKey = codeKey;
            l.codeField = od.fieldIndex(QString::fromLatin1(code));
            l.numberKey = numberKey;
            l.numberField = od.fieldIndex(QString::fromLatin1(number));
            l.descriptionField = od.fieldIndex(QString::fromLatin1(description));
            l.recordField = field(recordField);
            l.next = next;
            l.lookup = std::move(browse);
            form.addCodeLookup(l);
        };
        lookup(AccountCode, AccountButton, AccountName, ACCESS_MrAccs(), ACCS_ACCCODEKEY, "Accs:AccCode",
               ACCS_ACCNUMBERKEY, "Accs:AccNumber", "Accs:Description", "PayC:AccNumber", Amount,
               [] { MARKETACCOUNTS(); });

        w.on(rt::Event::Accepted, Amount, [&] {
            (void)form.takeRecord();
            m_gross = PAYC().CostAmount;
        });
        // The VAT code: typed and found, or chosen in the VAT rates.
        w.setEnterAcceptsEntry(VatCode);   // a code entry with its lookup, as the account's
        w.on(rt::Event::Accepted, VatCode, [&] {
            (void)form.takeRecord();
            const QString typed = textOf(PAYC().VatCode).toUpper();
            if (typed.isEmpty())
                return;
            ACCESS_MrVat().file().clearBuffer();
            std::memcpy(VAT().VatCode, PAYC().VatCode, sizeof VAT().VatCode);
            if (ACCESS_MrVat().tryFetch(VAT_VATCODEKEY)) {
                std::memcpy(PAYC().VatCode, VAT().VatCode, sizeof VAT().VatCode);
                form.showRecord();
                vatCodeChosen();
            } else {
                form.pressLookup(VatCode);
            }
        });
        form.addCodeEntry(VatCode, VatButton, [&]() -> std::optional<QString> {
            const rt::FileDecl &vd = ACCESS_MrVat().file().decl();
            return rt::codeOnFile(ACCESS_MrVat(), VAT_VATCODEKEY, vd.fieldIndex(QStringLiteral("Vat:VatCode")),
                                  w.value(VatCode).toString());
        });
        w.on(rt::Event::Accepted, VatButton, [&] {
            (void)form.takeRecord();
            const MrPayCRecord cost = PAYC();
            const int saved = GLOBALREQUEST();
            GLOBALREQUEST() = RequestSelect;
            GLOBALRESPONSE() = 0;
            VATRATES();
            GLOBALREQUEST() = saved;
            const bool chosen = GLOBALRESPONSE() == ResponseCompleted;
            GLOBALRESPONSE() = 0;
            PAYC() = cost;
            if (!chosen)
                return;
            std::memcpy(PAYC().VatCode, VAT().VatCode, sizeof VAT().VatCode);
            form.showRecord();
            vatCodeChosen();
        });
        // Leaving the VAT status or part always counts, typed into or not, and OK leaves both.
        form.setLeaveRule(Status, [this] {
            calculateVat();
            return true;
        });
        form.setLeaveRule(Part, [this] {
            vatPartLeft();
            return true;
        });
        // Accepted only when typed into (Enter alone presses OK there).
        w.on(rt::Event::Accepted, Part, [this] { vatPartTyped(); });
        w.addEventFilter([&](rt::Window &, const rt::WindowEvent &e) {
            if (e.event == rt::Event::Accepted && e.control == Ok) {
                (void)form.takeRecord();
                PAYC().TranDate = PAYH().DatePaid;
                std::memcpy(PAYC().DnNumber, line.DnNumber, sizeof line.DnNumber);
                PAYC().DetailCostNumber = line.DetailCostNumber;
                form.showRecord();
            }
            return true;
        });
        // The account the code lookup took.
        w.addAfterEventHook([&](rt::Window &) {
            if (PAYC().AccNumber == m_account)
                return;
            m_account = PAYC().AccNumber;
            (void)form.takeRecord();
            PAYC().AccNumber = m_account;
            applyAccount();
        });
        // A cost is written with its payment's totals.
        form.setWrite([&] {
            const MrPayHRecord header = PAYH();
            const PaymentResult written = writeCost(request == RequestInsert);
            PAYH() = header;
            // An account gone since it was chosen is said by the form, once, in its own words.
            if (!written.ok && RELATE_MrPayC().choiceRefused().isEmpty())
                reportPaymentFailure(written);
            return written.ok;
        });
        w.addAfterEventHook([this](rt::Window &) { showVatName(); });
        w.addAfterOpenHook([&](rt::Window &win) {
            showVatName();
            win.setEnabled(Qty, false);
            win.setEnabled(Mass, false);
            if (request != RequestInsert)
                win.setValue(Status, QStringLiteral("E"));
            const bool taxed = textOf(PAYC().VatCode).isEmpty() || rate() > 0;
            win.setEnabled(Status, taxed);
            win.setEnabled(Part, taxed);
        });
        answer = form.run();
        m_form = nullptr;
    }
    PAYD() = line;
    return files.close(answer);
}

} // namespace

std::unique_ptr<rt::Window> editPaymentDeductionsWindow()
{
    return declare();
}

} // namespace zrv05

void EDITPAYMENTDEDUCTIONS()
{
    zrv05::EditPaymentDeductionsWindow().run();
}
