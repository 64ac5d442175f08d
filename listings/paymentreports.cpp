// The reports over payments and VAT: the agent payments (each payment with its lines and cost
// lines), the account transactions (per account or per agent and account) and the VAT
// transactions (cost lines, transport, sales advices and purchases per VAT code); see
// transactions.h.
#include <cstring>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/stockfiles.h"
#include "base/dictionary/tradefiles.h"
#include "base/dictionary/workfile.h"
#include "base/services/listview.h"
#include "base/services/workfilewriter.h"
#include "listings/listreport.h"
#include "listings/transactions.h"
#include "listings/zrv02library.h"
#include "runtime/core/decimal.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/setread.h"
#include "runtime/ui/message.h"

namespace zrv02 {

namespace {

using zrv01::ReportColumn;
using zrv01::textColumn;
using zrv01::numberColumn;
using zrv01::ReportGroup;

// Tells the end of a set from a failed read, as next() answers false for both. Code 0 is left when
// a loop stopped at a good record of another account or code.
bool endedCleanly(const rt::RecordFile &file)
{
    return file.errorCode() == rt::fileerror::NoRecord || file.errorCode() == 0;
}

// The group headers of all three reports share this font.
const rt::ReportFont Heading{.pointSize = 9, .style = rt::fontstyle::Bold};

// Reads the payment of `payAutoNumber` into the MrPayH buffer; false (buffer cleared) when it is
// gone.
bool fetchPayment(qint32 payAutoNumber)
{
    ACCESS_MrPayH().file().clearBuffer();
    PAYH().PayAutoNumber = payAutoNumber;
    return ACCESS_MrPayH().tryFetch(PAYH_PAYAUTONUMBERKEY);
}

// Shows the thread's current error text, so it has to be called straight after the failed fill,
// before other file work can replace that text.
void showFillError(const QString &caption)
{
    rt::message(rt::ThreadContext::current().errorText(), caption, rt::MessageIcon::Hand);
}

} // namespace

// ---- Agent payments -----------------------------------------------------------------------------

bool fillAgentPayments(qint32 start, qint32 end, bool summarised, zrv01::WorkFileWriter &writer)
{
    // Every row starts as a copy of this one, so a field that its kind of row does not fill stays
    // empty.
    const MrW50Record blank = clearedWorkRow();
    rt::RecordFile &payments = ACCESS_MrPayH().file();
    rt::RecordFile &lines = ACCESS_MrPayD().file();
    rt::RecordFile &costs = ACCESS_MrPayC().file();
    // The agent is the one whose record stands in the MrAgent buffer at the call; the caller has
    // to have loaded it. The number is copied so that the end test does not depend on that buffer.
    const quint32 agent = AGENT().AgentNumber;
    // A reference to the live buffer, not a copy: rowFor, the end test and the child keys all see
    // the payment that is loaded at that moment.
    const MrPayHRecord &h = PAYH();
    // Rows of one agent order by the description (reference or note number, 15 characters as a
    // reference has) and then by the payment date.
    auto rowFor = [&](const QString &description) {
        MrW50Record row = blank;
        row.AgentNumber = h.AgentNumber;
        row.Transdate = h.DatePaid;
        rt::toStringField(description, row.Description, int(sizeof row.Description));
        // Each part of the sort text needs a fixed width for the date to compare with the date. A
        // reference "R12" is padded with 12 blanks to 15 characters, and a longer one is cut
        // there.
        setSortCodes(row, sortNumber(row.AgentNumber) + description.leftJustified(15, QLatin1Char(' '), true)
                              + sortDay(row.Transdate));
        return row;
    };
    // The set starts at the agent's first payment on or after `start`, and the end test closes it
    // at another agent or a later date. No payment needs to be tested against `start` in the loop.
    payments.clearBuffer();
    PAYH().AgentNumber = agent;
    PAYH().DatePaid = start;
    payments.setFromBuffer(PAYH_AGENTNUMBERKEY);
    // The agent's payments in the period with their lines and cost lines, read by set.
    rt::SetRead read(payments);
    read.setEnd([&] { return h.AgentNumber != agent || h.DatePaid > end; });
    qint32 payment = 0;
    // A summary does not ask for the child files at all. The -1 is never used as a row set,
    // because the loop goes on to the next payment before it reaches them.
    const int lineRows = summarised ? -1 : read.addChildren(lines, PAYD_PAYAUTONUMBERKEY, [&] { PAYD().PayAutoNumber = h.PayAutoNumber; });
    const int costRows = summarised ? -1 : read.addChildren(costs, PAYC_PAYAUTOKEY, [&] { PAYC().PayAutoNumber = h.PayAutoNumber; });
    while (read.nextMaster()) {
        // The payment and its cost lines are written under this same reference and so sort
        // together. A payment line sorts under its own note number and can land apart from its
        // payment.
        const QString ref = rt::fromStringField(h.Reference, int(sizeof h.Reference));
        MrW50Record row = rowFor(ref);
        // Gross and nett go only into the payment's own row, not into those of its lines, so the
        // column totals count each payment once.
        row.SalesIncome = h.GrossAmount;
        row.AveIncome = h.NettIncome;
        writer.add(row);
        if (summarised)
            continue;
        payment = h.PayAutoNumber;
        // The lines are taken before the cost lines, and both loops also check the payment number,
        // so that a row of another payment is not written under this one.
        while (read.nextChild(lineRows) && PAYD().PayAutoNumber == payment) {
            const MrPayDRecord &d = PAYD();
            MrW50Record line = rowFor(rt::fromStringField(d.DnNumber, int(sizeof d.DnNumber)));
            line.AccNumber = qint32(d.AccNumber);
            line.QtyLoaded = d.QtyPaid;
            line.ProvDeductions = d.UnitPrice;
            line.ProdReceived = d.AmountPaid;
            // The VAT is stored as packed decimal with two decimals. It goes in with its sign
            // reversed, while a cost line's VAT below keeps its sign: 15.00 on a payment line
            // counts as -15.00 in the VAT column they share.
            line.Outstanding = -rt::Decimal::fromPackedBcd(d.VatAmount, int(sizeof d.VatAmount), 2).toDouble();
            writer.add(line);
        }
        // nextChild answers false at the end of the rows and on an error alike, so a failure must
        // be looked for before going on.
        if (read.failed())
            return false;
        while (read.nextChild(costRows) && PAYC().PayAutoNumber == payment) {
            const MrPayCRecord &c = PAYC();
            MrW50Record cost = rowFor(ref);
            cost.AccNumber = c.AccNumber;
            cost.Outstanding = c.VatPart;
            cost.CostAmount = c.CostAmount;
            writer.add(cost);
        }
        if (read.failed())
            return false;
    }
    return !read.failed();
}

PrnPaymentsWindow::PrnPaymentsWindow()
    : zrv01::ParameterWindow(QStringLiteral("PrnPayments"), QStringLiteral("Print List of Payments"), agentRange(),
                             {&ACCESS_MrW50(), &ACCESS_MrPayH(), &ACCESS_MrPayD(), &ACCESS_MrPayC()}, QSize(282, 112))
{
    // The same check box is read by fillFor and by printReport, so the range line says
    // "summarised" when the rows were filled that way.
    m_summary = add({.type = rt::ControlType::Check, .useName = QStringLiteral("?LOC:Summarised"),
                     .text = QStringLiteral("Print only a Summary"), .at = {72, OptionsTop, 150, 12}});
    finishControls(OptionsTop + 16);
}

bool PrnPaymentsWindow::fillFor()
{
    if (fillAgentPayments(startDate(), endDate(), value(m_summary).toBool(), writer()))
        return true;
    showFillError(caption());
    return false;
}

void PrnPaymentsWindow::printReport()
{
    PRINTAGENTPAYMENTS(fromCode(), toCode(), startDate(), endDate(), value(m_summary).toBool());
}

// Three kinds of row share these columns: payments, their lines and their cost lines. Each fills
// only its own fields, and the "b" at the end of a picture leaves a zero blank. The field names do
// not follow the headings: AveIncome holds the nett amount and Outstanding the VAT, as
// fillAgentPayments writes them.
zrv01::WorkFileLayout agentPaymentsLayout(const QString &from, const QString &to, qint32 start, qint32 end,
                                          bool summarised)
{
    zrv01::WorkFileReportSpec spec;
    spec.name = QStringLiteral("PrintAgentPayments");
    spec.title = QStringLiteral("List of Agent Payments");
    // The callback runs when the report is printed, after this function has returned, so it keeps
    // its own copies of the codes and dates.
    spec.range = [from, to, start, end, summarised] {
        const QString range = zrv01::reportRangeLine(QStringLiteral("Agent"), QStringLiteral("Agent"), from, to, start, end);
        return summarised ? zrv01::summarisedRangeLine(range) : range;
    };
    spec.columns = {
        textColumn("Date", 10, [] { return W50().Transdate; }, "@d17b"),
        numberColumn("Gross Amt", 13, [] { return W50().SalesIncome; }, "@n-13.2b", "@n-13.2b"),
        numberColumn("Nett Amt", 13, [] { return W50().AveIncome; }, "@n-13.2b", "@n-13.2b"),
        textColumn("Ref / DelN#", 10, [] { return text(W50().Description); }, "@s10"),
        // The units paid are summed as designed, but the sum is never shown: it has no column.
        numberColumn("Units Paid", 13, [] { return W50().QtyLoaded; }, "@n-13.3b"),
        numberColumn("Unit Price", 11, [] { return W50().ProvDeductions; }, "@n-11.2b"),
        numberColumn("Amount Paid", 13, [] { return W50().ProdReceived; }, "@n-13.2b", "@n-13.2b"),
        textColumn("Acc", 4, [] { return text(ACCS().AccCode); }, "@s4"),
        numberColumn("Cost Deduct", 11, [] { return W50().CostAmount; }, "@n-11.2b", "@n-11.2b"),
        numberColumn("VAT", 11, [] { return W50().Outstanding; }, "@n-11.2b", "@n-11.2b"),
    };
    // The code and name come from the agent record that PRINTAGENTPAYMENTS looks up for each row.
    spec.groups = {ReportGroup{.breakValue = [] { return W50().AgentNumber; },
                               .header = {{.value = [] { return text(AGENT().AgentCode); },
                                           .picture = QStringLiteral("@s4"), .x = 0, .chars = 6, .font = Heading},
                                          {.value = [] { return text(AGENT().Name); },
                                           .picture = QStringLiteral("@s25"), .x = 600, .chars = 30, .font = Heading}},
                               .closingRule = true}};
    spec.pointSize = 7.5;
    return zrv01::buildWorkFileReport(spec);
}

// ---- Account transactions -----------------------------------------------------------------------

namespace {

// The account is the one in the MrAccs buffer, which the caller has loaded. Its deduction type
// chooses the source: type 5 reads payment lines, any other type reads cost lines. Both sources
// fill the same amount and VAT fields, so one layout prints them.
bool fillAccountTransactions(qint32 start, qint32 end, bool perAgent, zrv01::WorkFileWriter &writer)
{
    const MrW50Record blank = clearedWorkRow();
    const MrAccsRecord &a = ACCS();
    const qint32 account = a.AccNumber;
    auto add = [&](MrW50Record &row) {
        // The order is agent, then account, then day, the same as the groups of the per-agent
        // report. Without `perAgent` the sort codes are left alone, because that report is read by
        // account number.
        if (perAgent)
            setSortCodes(row, sortNumber(row.AgentNumber) + sortNumber(quint32(row.AccNumber)) + sortDay(row.Transdate));
        writer.add(row);
    };
    // Sales accounts take the payment lines booked to them, under their payment's date.
    if (a.TypeOfDeduction == 5) {
        rt::RecordFile &lines = ACCESS_MrPayD().file();
        lines.clearBuffer();
        // The key selects by account only. The date belongs to the payment and is tested after its
        // fetch, so a payment outside the period is passed over and does not end the loop.
        PAYD().AccNumber = quint32(account);
        lines.setFromBuffer(PAYD_ACCNUMBERKEY);
        while (lines.next() && PAYD().AccNumber == quint32(account)) {
            const MrPayDRecord line = PAYD();
            // The line's date comes from its payment. When the payment is gone the line cannot be
            // placed in the period and is left out, unlike a cost line below, which has a date of
            // its own.
            if (!fetchPayment(line.PayAutoNumber))
                continue;
            const MrPayHRecord &h = PAYH();
            if (h.DatePaid < start || h.DatePaid > end)
                continue;
            MrW50Record row = blank;
            row.AgentNumber = h.AgentNumber;
            // The size copied is that of the payment's reference, so the work row's field must be
            // at least as long.
            std::memcpy(row.Reference, h.Reference, sizeof h.Reference);
            row.AccNumber = qint32(line.AccNumber);
            row.Transdate = h.DatePaid;
            row.CostAmount = line.AmountPaid;
            row.TotalVat = rt::Decimal::fromPackedBcd(line.VatAmount, int(sizeof line.VatAmount), 2).toDouble();
            add(row);
        }
        return endedCleanly(lines);
    }
    // Every other account takes the cost lines booked to it, under their own dates. A cost line
    // whose payment is gone still counts: it shows without agent and reference.
    rt::RecordFile &costs = ACCESS_MrPayC().file();
    costs.clearBuffer();
    PAYC().AccNumber = account;
    costs.setFromBuffer(PAYC_ACCNUMBERKEY, 1);
    while (costs.next() && PAYC().AccNumber == account) {
        const MrPayCRecord cost = PAYC();
        // Passed over rather than stopped at: the loop does not count on the cost lines being in
        // date order within the account.
        if (cost.TranDate < start || cost.TranDate > end)
            continue;
        MrW50Record row = blank;
        if (fetchPayment(cost.PayAutoNumber)) {
            row.AgentNumber = PAYH().AgentNumber;
            std::memcpy(row.Reference, PAYH().Reference, sizeof PAYH().Reference);
        }
        row.AccNumber = cost.AccNumber;
        row.Transdate = cost.TranDate;
        row.CostAmount = cost.CostAmount;
        std::memcpy(row.VatCode, cost.VatCode, sizeof row.VatCode);
        row.TotalVat = cost.VatPart;
        add(row);
    }
    return endedCleanly(costs);
}

// The only group of the plain report and the inner one of the per-agent report. Its header needs
// the account lookup that printAccountTransactions adds.
ReportGroup accountGroup()
{
    return {.breakValue = [] { return W50().AccNumber; },
            .header = {{.value = [] { return text(ACCS().AccCode); }, .picture = QStringLiteral("@s4"), .x = 0,
                        .chars = 6, .font = Heading},
                       {.value = [] { return text(ACCS().Description); }, .picture = QStringLiteral("@s25"),
                        .x = 600, .chars = 30, .font = Heading}},
            .closingRule = true};
}

// `perAgent` must be the value the rows were filled with, since only then do they carry the sort
// codes that the per-agent key reads.
void printAccountTransactions(bool perAgent, const QString &from, const QString &to, qint32 start, qint32 end)
{
    const zrv01::WorkFileLayout layout = accountTransactionsLayout(perAgent, from, to, start, end);
    const int key = perAgent ? W50_KEYSORTCODES : W50_ACCNUMBERKEY;
    zrv01::ListView view(ACCESS_MrW50(), key);
    view.addLookup(ACCESS_MrAgent(), AGENT_AGENTNUMBERKEY, [] { AGENT().AgentNumber = W50().AgentNumber; });
    view.addLookup(ACCESS_MrAccs(), ACCS_ACCNUMBERKEY, [] { ACCS().AccNumber = W50().AccNumber; });
    // The progress follows the leading field of the chosen key, which rises as the rows are read.
    auto progress = perAgent ? std::function<double()>([] { return double(W50().AgentNumber); })
                             : std::function<double()>([] { return double(W50().AccNumber); });
    zrv01::runWorkFileReport(QStringLiteral("zrv02"), GlobalErrors(), layout, view, key, progress);
}

} // namespace

PrnAccountTransactionsWindow::PrnAccountTransactionsWindow()
    : zrv01::ParameterWindow(QStringLiteral("PrnAccountTransactions"), QStringLiteral("Print Account Transactions"),
                             accountRange(), {&ACCESS_MrW50(), &ACCESS_MrPayH(), &ACCESS_MrPayD(), &ACCESS_MrPayC()},
                             QSize(282, 112))
{
    // Read once for the fill and again for the print. The two have to agree, because the fill
    // decides whether sort codes are written and the print which key is used.
    m_perAgent = add({.type = rt::ControlType::Check, .useName = QStringLiteral("?LOC:PerAgent"),
                      .text = QStringLiteral("Per Agent"), .at = {72, OptionsTop, 150, 12}});
    finishControls(OptionsTop + 16);
}

bool PrnAccountTransactionsWindow::fillFor()
{
    if (fillAccountTransactions(startDate(), endDate(), value(m_perAgent).toBool(), writer()))
        return true;
    showFillError(caption());
    return false;
}

void PrnAccountTransactionsWindow::printReport()
{
    if (value(m_perAgent).toBool())
        PRINTACCOUNTTRANSACTIONSPERAGENT(fromCode(), toCode(), startDate(), endDate());
    else
        PRINTACCOUNTTRANSACTIONS(fromCode(), toCode(), startDate(), endDate());
}

zrv01::WorkFileLayout accountTransactionsLayout(bool perAgent, const QString &from, const QString &to, qint32 start,
                                                qint32 end)
{
    zrv01::WorkFileReportSpec spec;
    spec.name = perAgent ? QStringLiteral("PrintAccountTransactionsPerAgent") : QStringLiteral("PrintAccountTransactions");
    spec.title = QStringLiteral("List of Account Transactions");
    spec.range = [from, to, start, end] {
        return zrv01::reportRangeLine(QStringLiteral("Account"), QStringLiteral("Rekening"), from, to, start, end);
    };
    // The rows of a type 5 account are filled without a VAT code, so for them only the VAT amount
    // shows.
    spec.columns = {
        textColumn("Date", 10, [] { return W50().Transdate; }, "@d17"),
        textColumn("Agent", 25, [] { return text(AGENT().Name); }, "@s25"),
        textColumn("Reference", 20, [] { return text(W50().Reference); }, "@s20"),
        numberColumn("Cost Amount", 15, [] { return W50().CostAmount; }, "@n15.2b", "@n-15.2b"),
        textColumn("VAT", 3, [] { return text(W50().VatCode); }, "@s2"),
        numberColumn("VAT Amount", 13, [] { return W50().TotalVat; }, "@n13.2b", "@n-13.2b"),
    };
    // The groups stand from the outside in, so the agent group has to be added before the account
    // group. This matches the sort order that the fill writes.
    if (perAgent)
        spec.groups.push_back({.breakValue = [] { return W50().AgentNumber; },
                               .header = {{.value = [] { return text(AGENT().Name); },
                                           .picture = QStringLiteral("@s25"), .x = 0, .chars = 30, .font = Heading}},
                               .footerLabel = QStringLiteral("Agent Tot."),
                               .closingRule = true});
    spec.groups.push_back(accountGroup());
    return zrv01::buildWorkFileReport(spec);
}

// ---- VAT transactions ---------------------------------------------------------------------------

namespace {

// Where a VAT row comes from, kept in the row's picker field (which this report does not use
// otherwise): the name column and the output/input split go by it, not by which numbers happen to
// be filled (a cost line without an account is still a cost).
enum VatSource : qint16 { CostLine = 1, TransportLine = 2, SalesAdvice = 3, PurchaseLine = 4 };

// The name column of a VAT row: the account of a cost line, the transporter of a delivery line,
// the supplier of a purchase, "Sales" for a sales advice; blank when that record is gone.
QString vatRowName()
{
    // Runs as a column callback while the report prints, and fetches into the shared account,
    // transporter and supplier buffers. Those files must be open by then; PRINTVATTRANSACTIONS
    // sees to it.
    const MrW50Record &w = W50();
    if (w.PickByCode == SalesAdvice)
        return rt::inLanguage("Sales", "Verkope");
    QString name;
    // A row has at most one of these three numbers: fillVat writes the account for a cost line,
    // the transporter for a delivery line and the supplier for a purchase. A cost line without an
    // account falls through all three and gets a blank name.
    if (w.AccNumber != 0) {
        ACCESS_MrAccs().file().clearBuffer();
        ACCS().AccNumber = w.AccNumber;
        name = ACCESS_MrAccs().tryFetch(ACCS_ACCNUMBERKEY) ? text(ACCS().Description).toString() : QString();
    } else if (w.TransportNumber != 0) {
        ACCESS_MrTrans().file().clearBuffer();
        TRANS().TransportNumber = w.TransportNumber;
        name = ACCESS_MrTrans().tryFetch(TRANS_TRANSPORTNUMBERKEY) ? text(TRANS().Name).toString() : QString();
    } else if (w.SuppNumber != 0) {
        ACCESS_MrSupp().file().clearBuffer();
        SUPP().SuppNumber = w.SuppNumber;
        name = ACCESS_MrSupp().tryFetch(SUPP_SUPPNUMBERKEY) ? text(SUPP().Name).toString() : QString();
    }
    return name;
}

// Output VAT is the VAT on the farm's sales (the sales advices); input VAT is the VAT on what
// the farm paid for.
bool isOutputVat(const MrW50Record &w)
{
    // Whatever is not a sales advice counts as input VAT in the report's closing totals. A new
    // source of output VAT would have to be added here.
    return w.PickByCode == SalesAdvice;
}

// The field is passed with its length of 2, as a full code leaves no room for an end mark. The
// known codes and the limits of the range are brought to the same form, otherwise the comparisons
// would not hold.
QString foldedCode(const char (&code)[2])
{
    return rt::foldedString(rt::clipString(rt::fromStringField(code, 2)));
}

// The transactions of one source read by its VAT-code key from `code`: `wanted` says whether a
// record's code is to be listed (false ends the code's run when `oneCode`), `take` writes it.
template<typename Wanted, typename Take>
bool readByVatCode(rt::RecordFile &file, int key, char (&codeField)[2], const char (&code)[2], Wanted wanted, Take take)
{
    // `codeField` has to be the code in this same file's buffer, as the set is positioned from
    // there. `code` must be kept elsewhere, because clearing the buffer would wipe it before it is
    // copied.
    file.clearBuffer();
    std::memcpy(codeField, code, 2);
    file.setFromBuffer(key, 1);
    while (file.next()) {
        // A negative answer ends the reading as a success, zero passes over the record and a
        // positive one hands it to `take`. Stopping early is right only if no later code in key
        // order can be wanted.
        const int w = wanted();
        if (w < 0)
            return true;
        if (w > 0)
            take();
    }
    return endedCleanly(file);
}

// Writes the rows of the four sources whose VAT code `code` is chosen by `inRange` (1: list it,
// 0: pass over it, -1: stop reading).
template<typename InRange>
bool fillVat(const char (&code)[2], qint32 start, qint32 end, InRange inRange, zrv01::WorkFileWriter &writer)
{
    const MrW50Record blank = clearedWorkRow();
    // Both ends of the period count. The records come by VAT code, not by date, so each source
    // tests the date record by record and passes over what falls outside.
    auto dated = [&](qint32 day) { return day >= start && day <= end; };
    // 1. Payment cost lines.
    bool ok = readByVatCode(ACCESS_MrPayC().file(), PAYC_VATCODEKEY, PAYC().VatCode, code,
                            [&] { return inRange(PAYC().VatCode); }, [&] {
        const MrPayCRecord c = PAYC();
        if (!dated(c.TranDate))
            return;
        MrW50Record row = blank;
        std::memcpy(row.VatCode, c.VatCode, sizeof row.VatCode);
        row.Transdate = c.TranDate;
        // A cost line whose payment is gone is still listed, only without reference and agent,
        // since it has its own date and VAT.
        if (fetchPayment(c.PayAutoNumber)) {
            std::memcpy(row.Reference, PAYH().Reference, sizeof PAYH().Reference);
            row.AgentNumber = PAYH().AgentNumber;
        }
        row.CostAmount = c.CostAmount;
        row.TotalVat = c.VatPart;
        row.AccNumber = c.AccNumber;
        row.PickByCode = CostLine;
        writer.add(row);
    });
    // 2. The transport of delivery-note lines, under their note's date.
    ok = ok && readByVatCode(ACCESS_MrDelND().file(), DELND_VATCODEKEY, DELND().VatCode, code,
                             [&] { return inRange(DELND().VatCode); }, [&] {
        const MrDelNDRecord l = DELND();
        // Delivery lines without transport VAT are left out. Cost lines and purchase lines are
        // listed whatever their VAT.
        if (l.TransportVAT == 0)
            return;
        // The date and the transporter stand on the delivery note, so a line whose note is gone
        // cannot be placed in the period and is dropped.
        ACCESS_MrDelNH().file().clearBuffer();
        DELNH().HAutoNumber = l.HAutoNumber;
        if (!ACCESS_MrDelNH().tryFetch(DELNH_HAUTONUMBERKEY) || !dated(DELNH().DNDate))
            return;
        MrW50Record row = blank;
        std::memcpy(row.VatCode, l.VatCode, sizeof row.VatCode);
        row.Transdate = DELNH().DNDate;
        rt::toStringField(rt::fromStringField(DELNH().DNNumber, int(sizeof DELNH().DNNumber)), row.Reference,
                          int(sizeof row.Reference));
        // The amount column takes the base that belongs to the VAT of each source: here the
        // transport costs, for the others the cost amount, the sales income or the purchase
        // amount.
        row.CostAmount = l.TransportCosts;
        row.TotalVat = l.TransportVAT;
        row.AgentNumber = DELNH().AgentNumber;
        row.TransportNumber = DELNH().TransportNumber;
        row.PickByCode = TransportLine;
        writer.add(row);
    });
    // 3. Sales advices.
    ok = ok && readByVatCode(ACCESS_MrSAdv().file(), SADV_VATCODEKEY, SADV().VatCode, code,
                             [&] { return inRange(SADV().VatCode); }, [&] {
        const MrSAdvRecord s = SADV();
        // The amount is packed decimal with two decimals. It is tested for zero as a decimal and
        // turned into a double only for the work row.
        const rt::Decimal vat = rt::Decimal::fromPackedBcd(s.VatAmount, int(sizeof s.VatAmount), 2);
        if (!dated(s.SalesDate) || vat.isZero())
            return;
        MrW50Record row = blank;
        std::memcpy(row.VatCode, s.VatCode, sizeof row.VatCode);
        row.Transdate = s.SalesDate;
        rt::toStringField(rt::fromStringField(s.DNNumber, int(sizeof s.DNNumber)), row.Reference,
                          int(sizeof row.Reference));
        row.CostAmount = s.SalesIncome;
        row.TotalVat = vat.toDouble();
        // A sales advice fills none of the account, transporter and supplier numbers, so this mark
        // alone gives it its name and puts it under output VAT.
        row.PickByCode = SalesAdvice;
        writer.add(row);
    });
    // 4. Purchase lines, under their purchase's date.
    ok = ok && readByVatCode(ACCESS_MrPurcD().file(), PURCD_VATCODEKEY, PURCD().VatCode, code,
                             [&] { return inRange(PURCD().VatCode); }, [&] {
        const MrPurcDRecord p = PURCD();
        // The date, the invoice number and the supplier come from the purchase itself; a line
        // without its purchase is left out.
        ACCESS_MrPurcH().file().clearBuffer();
        PURCH().PurchaseNumber = p.PurchaseNumber;
        if (!ACCESS_MrPurcH().tryFetch(PURCH_PURCHASENUMBERKEY) || !dated(PURCH().PurchaseDate))
            return;
        MrW50Record row = blank;
        std::memcpy(row.VatCode, p.VatCode, sizeof row.VatCode);
        row.Transdate = PURCH().PurchaseDate;
        std::memcpy(row.Reference, PURCH().SuppInvoiceNumber, sizeof PURCH().SuppInvoiceNumber);
        row.CostAmount = p.PurchaseAmount;
        row.TotalVat = p.VatPart;
        row.SuppNumber = qint16(PURCH().SuppNumber);
        row.PickByCode = PurchaseLine;
        writer.add(row);
    });
    // Each source was read only if those before it went well, so after a failure the later files
    // are not touched. Rows written before it are still there.
    return ok;
}

} // namespace

PrnVatTransactionsWindow::PrnVatTransactionsWindow()
    : zrv01::ParameterWindow(QStringLiteral("PrnVATTransactions"), QStringLiteral("Print VAT Transactions"), vatRange(),
                             {&ACCESS_MrW50(), &ACCESS_MrPayC(), &ACCESS_MrPayH(), &ACCESS_MrDelND(),
                              &ACCESS_MrDelNH(), &ACCESS_MrSAdv(), &ACCESS_MrPurcD(), &ACCESS_MrPurcH()},
                             QSize(282, 100))
{
    finishControls(OptionsTop + 4);
}

// Collects the codes of the VAT rates file before the fill, for finishFill to recognise the codes
// that are missing from it. The list is emptied first, so that a second run does not keep codes
// from the first.
void PrnVatTransactionsWindow::startFill()
{
    m_knownCodes.clear();
    rt::RecordFile &vat = ACCESS_MrVat().file();
    const MrVatRecord kept = VAT();
    vat.set(VAT_VATCODEKEY);
    while (vat.next())
        m_knownCodes.insert(foldedCode(VAT().VatCode));
    // The loop has run through the VAT buffer, from which fillFor takes its code, so the record
    // that stood there is put back.
    VAT() = kept;
}

// Lists the transactions of the one code in the VAT buffer. The code is copied out first, since it
// serves as the starting key for all four sources. The records come in code order, so the first
// other code ends each reading.
bool PrnVatTransactionsWindow::fillFor()
{
    char code[2];
    std::memcpy(code, VAT().VatCode, sizeof code);
    const QString wanted = foldedCode(code);
    const bool ok = fillVat(code, startDate(), endDate(),
                            [&wanted](const char (&c)[2]) { return foldedCode(c) == wanted ? 1 : -1; }, writer());
    if (!ok)
        showFillError(caption());
    return ok;
}

bool PrnVatTransactionsWindow::finishFill()
{
    // Transactions under a VAT code that the VAT rates file does not hold are listed under their
    // own code too, so that no VAT is left out of the totals. Transactions without a code carry
    // no VAT to report.
    const QString from = rt::foldedString(rt::clipString(fromCode()));
    const QString to = rt::foldedString(rt::clipString(toCode()));
    char start[2];
    // The reading starts at the first code of the range; the limits are clipped as the codes
    // themselves are.
    rt::toStringField(rt::clipString(fromCode()), start, int(sizeof start));
    const bool ok = fillVat(start, startDate(), endDate(),
                            [&](const char (&c)[2]) {
                                // With a range of 1 to 3 and rates 1 and 3 on file, code 2 is
                                // listed here, code 3 is passed over because fillFor has already
                                // written it, and code 4 ends the reading. Without the test on
                                // known codes their rows would be written twice.
                                const QString code = foldedCode(c);
                                if (code.compare(to) > 0)
                                    return -1;
                                return !code.isEmpty() && code.compare(from) >= 0 && !m_knownCodes.contains(code)
                                           ? 1 : 0;
                            },
                            writer());
    if (!ok)
        showFillError(caption());
    return ok;
}

void PrnVatTransactionsWindow::printReport()
{
    PRINTVATTRANSACTIONS(fromCode().left(2), toCode().left(2), startDate(), endDate());
}

// Builds the usual report and then adds a closing band with three VAT totals, which the column
// totals cannot give because they mix sales with costs.
zrv01::WorkFileLayout vatTransactionsLayout(const QString &from, const QString &to, qint32 start, qint32 end)
{
    zrv01::WorkFileReportSpec spec;
    spec.name = QStringLiteral("PrintVATTransactions");
    spec.title = QStringLiteral("List of VAT Transactions");
    spec.range = [from, to, start, end] {
        return zrv01::reportRangeLine(QStringLiteral("VAT Rate"), QStringLiteral("BTW-koers"), from, to, start, end);
    };
    spec.columns = {
        textColumn("Date", 10, [] { return W50().Transdate; }, "@d17"),
        textColumn("Account", 25, [] { return vatRowName(); }, "@s25"),
        textColumn("Reference", 20, [] { return text(W50().Reference); }, "@s20"),
        numberColumn("Cost Amount", 15, [] { return W50().CostAmount; }, "@n15.2b", "@n-15.2b"),
        numberColumn("VAT Amount", 13, [] { return W50().TotalVat; }, "@n13.2b", "@n-13.2b"),
    };
    spec.groups = {ReportGroup{
        .breakValue = [] { return text(W50().VatCode); },
        .header = {{.value = [] { return text(W50().VatCode); }, .picture = QStringLiteral("@s2"), .x = 0, .chars = 4,
                    .font = Heading},
                   {.value = [] {
                        // An empty code in the VAT buffer means that the lookup found no rate for
                        // this row. Such rows come from finishFill, and the heading says so in
                        // place of a description.
                        if (!rt::clipString(rt::fromStringField(VAT().VatCode, int(sizeof VAT().VatCode))).isEmpty())
                            return text(VAT().Description);
                        return QVariant(rt::inLanguage("Not in the VAT rates", "Nie in die BTW-koerse nie"));
                    },
                    .picture = QStringLiteral("@s30"), .x = 400, .chars = 32, .font = Heading}},
        .closingRule = true}};
    zrv01::WorkFileLayout layout = zrv01::buildWorkFileReport(spec);

    // Output and input VAT totalled apart, and what is left between them.
    rt::ReportStructure &r = layout.report;
    // The height of one total line. The band takes 3 * 180 + 120 = 660: lines at 60, 240 and 420,
    // with 60 left below the last.
    constexpr qint32 Line = 180;
    const int band = r.addBand({.kind = rt::BandKind::ReportFooter, .height = 3 * Line + 120});
    const qint32 labelWidth = 3000;
    // The amounts are 1200 wide and end at the right edge of the layout; the labels end 100 to the
    // left of them.
    const qint32 x = layout.width - 1200;
    const char *labels[] = {"Output VAT (sales) .:", "Input VAT (costs, transport, purchases) .:",
                            "Output less input VAT .:"};
    // Each callback gives what one row adds to its total. A sales advice with 150 VAT and a cost
    // line with 40 bring the three totals to 150, 40 and 110.
    const rt::ValueCallback values[] = {
        [] { return isOutputVat(W50()) ? W50().TotalVat : 0.0; },
        [] { return isOutputVat(W50()) ? 0.0 : W50().TotalVat; },
        [] { return isOutputVat(W50()) ? W50().TotalVat : -W50().TotalVat; },
    };
    for (int i = 0; i < 3; ++i) {
        r.addControl(band, {.kind = rt::ControlKind::Text, .x = x - labelWidth - 100, .y = 60 + i * Line,
                            .width = labelWidth, .text = QString::fromLatin1(labels[i]), .align = rt::TextAlign::Right});
        // The totals are never reset, so they run on over all VAT codes while the group totals
        // start anew at each code.
        r.addControl(band, {.kind = rt::ControlKind::Field, .x = x, .y = 60 + i * Line, .width = 1200,
                            .value = values[i], .picture = QStringLiteral("@n-15.2"), .align = rt::TextAlign::Right,
                            .total = rt::TotalKind::Sum, .reset = rt::TotalReset::Never});
    }
    return layout;
}

} // namespace zrv02

void PRNPAYMENTS()
{
    zrv02::PrnPaymentsWindow window;
    (void)window.run(zrv02::GlobalErrors());
}

// Expects the work file as fillAgentPayments left it. The rows are read by the sort codes written
// there, which keep each agent's rows together for the group break.
void PRINTAGENTPAYMENTS(const QString &fromAgent, const QString &toAgent, qint32 startDate, qint32 endDate,
                        bool summarised)
{
    using namespace zrv02;
    const zrv01::WorkFileLayout layout = agentPaymentsLayout(fromAgent, toAgent, startDate, endDate, summarised);
    zrv01::ListView view(ACCESS_MrW50(), W50_KEYSORTCODES);
    view.addLookup(ACCESS_MrAgent(), AGENT_AGENTNUMBERKEY, [] { AGENT().AgentNumber = W50().AgentNumber; });
    // Payment lines and cost lines carry an account number, and this lookup turns it into the code
    // shown in the "Acc" column.
    view.addLookup(ACCESS_MrAccs(), ACCS_ACCNUMBERKEY, [] { ACCS().AccNumber = W50().AccNumber; });
    zrv01::runWorkFileReport(QStringLiteral("zrv02"), GlobalErrors(), layout, view, W50_KEYSORTCODES,
                             [] { return double(W50().AgentNumber); });
}

void PRNACCOUNTTRANSACTIONS()
{
    zrv02::PrnAccountTransactionsWindow window;
    (void)window.run(zrv02::GlobalErrors());
}

// For a work file filled without "Per Agent"; the rows are read by account number.
void PRINTACCOUNTTRANSACTIONS(const QString &fromAccount, const QString &toAccount, qint32 startDate, qint32 endDate)
{
    zrv02::printAccountTransactions(false, fromAccount, toAccount, startDate, endDate);
}

// For a work file filled with "Per Agent"; it reads by the sort codes, which the other fill does
// not write.
void PRINTACCOUNTTRANSACTIONSPERAGENT(const QString &fromAccount, const QString &toAccount, qint32 startDate,
                                      qint32 endDate)
{
    zrv02::printAccountTransactions(true, fromAccount, toAccount, startDate, endDate);
}

void PRNVATTRANSACTIONS()
{
    zrv02::PrnVatTransactionsWindow window;
    (void)window.run(zrv02::GlobalErrors());
}

void PRINTVATTRANSACTIONS(const QString &fromCode, const QString &toCode, qint32 startDate, qint32 endDate)
{
    using namespace zrv02;
    const zrv01::WorkFileLayout layout = vatTransactionsLayout(fromCode, toCode, startDate, endDate);
    zrv01::ListView view(ACCESS_MrW50(), W50_VATCODEKEY);
    // The break on the VAT code needs the rows in the order of this view's key. The code is copied
    // byte for byte, both fields being fixed in length.
    view.addLookup(ACCESS_MrVat(), VAT_VATCODEKEY, [] { std::memcpy(VAT().VatCode, W50().VatCode, sizeof VAT().VatCode); });
    view.addLookup(ACCESS_MrAgent(), AGENT_AGENTNUMBERKEY, [] { AGENT().AgentNumber = W50().AgentNumber; });
    // The name column fetches accounts, transporters and suppliers while the report runs.
    std::vector<rt::FileManager *> opened;
    // These files are wanted only while the report prints. One that does not open is passed over
    // and the report still runs; only those opened here are closed after it.
    for (rt::FileManager *f : {&ACCESS_MrAccs(), &ACCESS_MrTrans(), &ACCESS_MrSupp()})
        if (f->open())
            opened.push_back(f);
    // The progress needs a number that rises with the key, so the two characters of the code are
    // read as two digits of base 256: "A1" gives 65 * 256 + 49 = 16689.
    zrv01::runWorkFileReport(QStringLiteral("zrv02"), GlobalErrors(), layout, view, W50_VATCODEKEY,
                             [] { return double(qint8(W50().VatCode[0])) * 256 + double(qint8(W50().VatCode[1])); });
    for (rt::FileManager *f : opened)
        f->close();
}
