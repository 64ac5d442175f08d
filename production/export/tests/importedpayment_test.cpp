// Payments made from an agent's payment file, opened and closed in the payment form and exported:
// the books get what the agent paid, whether or not anybody opened them.
#include <tuple>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTreeWidget>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/importfiles.h"
#include "base/dictionary/tradefiles.h"
#include "companions/conversion/conversion.h"
#include "deliveries/paymentprocedures.h"
#include "deliveries/payments/paymentrules.h"
#include "exportfixture.h"
#include "masterdatafixture.h"
#include "production/deductiondates.h"
#include "production/export/accountingexport.h"
#include "production/imports/paymentreader.h"
#include "production/imports/salesreader.h"
#include "production/imports/paymenttransfer.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/workerthread.h"
#include "runtime/records/filemanager.h"
#include "runtime/testsupport/packed.h"
#include "runtime/testsupport/windowhelpers.h"
#include "runtime/ui/window.h"

namespace {

using namespace exptest;
using zrv06::accounting::ExportOptions;
using zrv06::accounting::ExportProgress;
using zrv06::accounting::ExportResult;

constexpr int Change = 4;   // the payments browse's Change button
constexpr int FormOk = 32, FormCancel = 33;

class ImportedPayments : public mdtest::MasterTest
{
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("simfini")));
        addFreshMarketAgents();
        add<MrDelNHRecord>(FileId::MrDelNH, [](MrDelNHRecord &n) {
            n.HAutoNumber = 1;
            prodtest::putText(n.DNNumber, "D1");
            n.AgentNumber = 1;
            n.TotalSales = 1000;
        });
        add<MrDelNHRecord>(FileId::MrDelNH, [](MrDelNHRecord &n) {
            n.HAutoNumber = 2;
            prodtest::putText(n.DNNumber, "D2");
            n.AgentNumber = 1;
            n.TotalSales = 500;
        });
        logIn({{"Payments", "1111"}});
    }

    // The line staged from `text` (a TechnoFresh payment line) and transferred into a payment, on
    // a thread of its own, as the payment browse's thread does; its files close with the thread.
    static void transfer(const QString &text)
    {
        rt::runOnWorkerThread([&] {
            rt::FileManager &staged = ACCESS_QzA93();
            ASSERT_TRUE(staged.open());
            QString reason;
            ASSERT_TRUE(zrv06::imports::parsePaymentLine(zrv06::imports::MarketService::TechnoFresh, text, &A93(), &reason))
                << reason.toStdString();
            ASSERT_TRUE(staged.file().add());
            const qint64 position = staged.file().position();
            QList<zrv06::imports::TransferWarning> warnings;
            QString error;
            EXPECT_EQ(zrv06::imports::transferPaymentLine(position, &warnings, &error),
                      zrv06::imports::RowTransfer::Posted)
                << error.toStdString();
            EXPECT_TRUE(warnings.isEmpty());
            staged.close();
        }, {});
    }

    // Exports the payments and gives the file written.
    QByteArray exported() const
    {
        ExportOptions o;
        o.directory = m_dir.file(QStringLiteral("simfini"));
        o.today = rt::dayNumber(2021, 3, 6);
        o.sales = false;
        ExportProgress progress;
        ExportResult result;
        rt::runOnWorkerThread([&] { result = zrv06::accounting::exportToAccounting(o, progress); }, {});
        EXPECT_EQ(result.outcome, ExportResult::Outcome::Written) << result.error.toStdString();
        QFile file(result.fileName);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        file.close();
        EXPECT_TRUE(file.remove());
        return bytes;
    }

    static void transferTwoPayments();
    void expectTheBooksGetWhatWasPaid();
    // Opens the payments browse and each payment in turn (in the browse's order) in its form by
    // Change, closes the form by the button `closes` gives for it, then closes the browse.
    void closeEachPayment(std::initializer_list<int> closes);

    // Every payment header, line and cost on file, byte for byte.
    static QByteArray payments()
    {
        QByteArray out;
        for (const MrPayHRecord &h : prodtest::all<MrPayHRecord>(FileId::MrPayH))
            out += QByteArray(reinterpret_cast<const char *>(&h), sizeof h);
        for (const MrPayDRecord &d : prodtest::all<MrPayDRecord>(FileId::MrPayD))
            out += QByteArray(reinterpret_cast<const char *>(&d), sizeof d);
        for (const MrPayCRecord &c : prodtest::all<MrPayCRecord>(FileId::MrPayC))
            out += QByteArray(reinterpret_cast<const char *>(&c), sizeof c);
        return out;
    }
};

// Two lines of a TechnoFresh payment file, each with a levy of 10.00 (VAT 1.40) and a commission
// of 50.00 (VAT 7.00):
//  - note D1: gross 1000.00, VAT 140.00, nett 800.00. The payment's VAT paid is 1.40 + 7.00 = 8.40
//    and its adjustments (1000.00 - 800.00) - 8.40 = 191.60, of which the cost rows itemise 60.00;
//    its nett income 800.00. The export sends 1000.00 - 191.60 - 8.40 + 140.00 = 940.
//  - note D2: gross 600.00, no VAT, nett 600.00: adjustments (600.00 - 600.00) - 8.40 = -8.40,
//    nett income 600.00; the export sends 600.00 + 8.40 - 8.40 + 0 = 600.
void ImportedPayments::transferTwoPayments()
{
    const QString deductions = QStringLiteral("10.00,1.40,0,0,50.00,7.00,0,0,0,0,0,0,0,0,0,0");
    transfer(QStringLiteral("1,x,\"2021-03-05\",y,1000.00,140.00,800.00,%1,PR01 D1").arg(deductions));
    transfer(QStringLiteral("1,x,\"2021-03-05\",y,600.00,0,600.00,%1,PR01 D2").arg(deductions));
}

// The two payments say what the agents paid and the export sends it; opening each payment in the
// payment form and closing it (OK, then Cancel) changes none of its figures, and the export file
// is the same, byte for byte, as the one written before the opening.
void ImportedPayments::expectTheBooksGetWhatWasPaid()
{
    auto headers = prodtest::all<MrPayHRecord>(FileId::MrPayH);
    ASSERT_EQ(headers.size(), 2u);
    const struct { double adjustments, vat, nett; } expected[] = {{191.60, 8.40, 800.00}, {-8.40, 8.40, 600.00}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_DOUBLE_EQ(double(headers[i].TotalAdjustments), expected[i].adjustments);
        EXPECT_DOUBLE_EQ(double(headers[i].VatPaid), expected[i].vat);
        EXPECT_DOUBLE_EQ(double(headers[i].NettIncome), expected[i].nett);
    }

    const QByteArray unopened = exported();
    EXPECT_TRUE(unopened.contains("PMT1A1                  Pay-Fresh Market Agents                 0.00      0.00        940 "));
    EXPECT_TRUE(unopened.contains("PMT1A1                  Pay-Fresh Market Agents                 0.00      0.00        600 "));
    ExportProgress progress;
    zrv06::accounting::UnmarkResult unmarked;
    rt::runOnWorkerThread([&] { unmarked = zrv06::accounting::unmarkExports(progress); }, {});
    ASSERT_EQ(unmarked.outcome, zrv06::accounting::UnmarkResult::Outcome::Completed);
    const QByteArray before = payments();

    closeEachPayment({FormOk, FormCancel});
    EXPECT_EQ(payments(), before);
    EXPECT_EQ(exported().toStdString(), unopened.toStdString());
}

void ImportedPayments::closeEachPayment(std::initializer_list<int> closes)
{
    start([] { PAYMENTS(); });
    ASSERT_TRUE(waitOpen(int(closes.size())));
    for (const int close : closes) {
        rt::Window *payment = open(m_window, Change);
        ASSERT_TRUE(payment);
        ASSERT_TRUE(waitFor([&] { return payment->rowCount(12) > 0; }));
        payment->post(rt::Event::Accepted, close);
        ASSERT_TRUE(back(m_window));
        settle();
        rt::test::pressIn(list(), Qt::Key_Down);
        settle();
    }
    m_window->post(rt::Event::Accepted, m_window->number(QStringLiteral("?Close")));
    ASSERT_TRUE(waitEnded());
}

TEST_F(ImportedPayments, OpeningAndClosingThemInThePaymentFormChangesNothingTheBooksGet)
{
    transferTwoPayments();
    expectTheBooksGetWhatWasPaid();
}

// The data set converted from a version below 5.0d, whose repairs give every payment line its
// payment's nett income and number the lines of each payment from 1 (their costs taking the
// number of their note's line), and then the deduction-date update, which totals every payment
// again: the payments still say what the agents paid, and the books get it.
TEST_F(ImportedPayments, AConvertedDataSetStillSendsWhatTheAgentsPaid)
{
    transferTwoPayments();
    QString error;
    ASSERT_TRUE(orvaconv::runRepairs(orvaconv::repairPlan(QStringLiteral("5.0c")), &error)) << error.toStdString();
    for (const MrPayDRecord &d : prodtest::all<MrPayDRecord>(FileId::MrPayD))
        ASSERT_EQ(qint32(d.DetailCostNumber), 1);
    for (const MrPayCRecord &c : prodtest::all<MrPayCRecord>(FileId::MrPayC))
        ASSERT_EQ(qint32(c.DetailCostNumber), 1);

    zrv06::DeductDatesProgress progress;
    zrv06::DeductDatesResult updated;
    rt::runOnWorkerThread([&] { updated = zrv06::updateDeductionDates(progress); }, {});
    ASSERT_EQ(updated.outcome, zrv06::DeductDatesResult::Outcome::Completed) << updated.error.toStdString();
    EXPECT_EQ(updated.payments, 2);
    expectTheBooksGetWhatWasPaid();
}

// Payment 1 of two lines from one agent's payment file, on notes D1 and D2, as a version below
// 5.0d stored it: each line linked 0, gross 1,000.00 (VAT 140.00) and nett 800.00, with a levy of
// 10.00 (VAT 1.40) and a commission of 50.00 (VAT 7.00); the header's adjustments
// 2 x (1,000.00 - 800.00 - 8.40) = 383.20, its VAT paid 16.80, its nett 1,600.00. The conversion
// gives each line the payment's nett, then numbers the lines 1 and 2.
static void addConvertedPaymentOfTwoLines()
{
    add<MrPayHRecord>(FileId::MrPayH, [](MrPayHRecord &h) {
        h.PayAutoNumber = 1;
        h.AgentNumber = 1;
        h.DatePaid = rt::dayNumber(2021, 3, 5);
        prodtest::putText(h.Reference, "REM-1");
        h.GrossAmount = h.TotalPaid = 2000;
        h.TotalAdjustments = 383.20;
        h.VatPaid = 16.80;
        h.NettIncome = 1600;
    });
    for (const char *note : {"D1", "D2"}) {
        add<MrPayDRecord>(FileId::MrPayD, [note](MrPayDRecord &d) {
            d.PayAutoNumber = 1;
            prodtest::putText(d.DnNumber, note);
            d.AmountPaid = 1000;
            prodtest::putMoney(d.VatAmount, "140.00");
            d.NettAmount = 800;
        });
        for (const auto &[amount, vat] : {std::pair{10.0, 1.40}, std::pair{50.0, 7.00}})
            add<MrPayCRecord>(FileId::MrPayC, [&](MrPayCRecord &c) {
                c.PayAutoNumber = 1;
                prodtest::putText(c.DnNumber, note);
                c.CostAmount = amount;
                c.VatPart = vat;
            });
    }
    QString error;
    ASSERT_TRUE(orvaconv::runRepairs(orvaconv::repairPlan(QStringLiteral("5.0c")), &error)) << error.toStdString();
}

// Deletes the line of payment 1 on note `note` by the payment form's rule, on a thread of its own.
static void deleteLine(const char *note)
{
    rt::runOnWorkerThread([note] {
        ASSERT_TRUE(ACCESS_MrPayD().open());
        ACCESS_MrPayD().file().clearBuffer();
        PAYD().PayAutoNumber = 1;
        prodtest::putText(PAYD().DnNumber, note);
        ASSERT_TRUE(ACCESS_MrPayD().tryFetch(PAYD_PAYAUTONUMBERKEY));
        const zrv05::PaymentResult deleted = zrv05::deletePaymentLine();
        EXPECT_TRUE(deleted.ok) << deleted.reason.toStdString();
        ACCESS_MrPayD().close();
    }, {});
}

// Deleting D1 leaves D2 as the agent paid it: nett 800.00, the header's adjustments
// 1,000.00 - 800.00 - 8.40 = 191.60 and VAT paid 8.40; the export sends
// 1,000.00 - 191.60 - 8.40 + 140.00 = 940.
TEST_F(ImportedPayments, ALineDeletedFromAConvertedPaymentLeavesTheOtherAsTheAgentPaidIt)
{
    addConvertedPaymentOfTwoLines();
    deleteLine("D1");
    const auto lines = prodtest::all<MrPayDRecord>(FileId::MrPayD);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(QByteArray(lines[0].DnNumber, 2), QByteArray("D2"));
    EXPECT_DOUBLE_EQ(double(lines[0].NettAmount), 800.00);
    EXPECT_EQ(prodtest::all<MrPayCRecord>(FileId::MrPayC).size(), 2u);
    const auto headers = prodtest::all<MrPayHRecord>(FileId::MrPayH);
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_DOUBLE_EQ(double(headers[0].GrossAmount), 1000.00);
    EXPECT_DOUBLE_EQ(double(headers[0].TotalAdjustments), 191.60);
    EXPECT_DOUBLE_EQ(double(headers[0].VatPaid), 8.40);
    EXPECT_DOUBLE_EQ(double(headers[0].NettIncome), 800.00);
    EXPECT_TRUE(exported().contains("PMT1A1                  Pay-Fresh Market Agents                 0.00      0.00        940 "));
}

// Payments entered in the payment form (lines numbered from 1, no mark) whose stored figures look
// like a file's: each line nets its own costs when the form closes, and the export sends what the
// lines add up to.
TEST_F(ImportedPayments, APaymentEnteredInTheFormIsNeverTakenForAFilesByItsFigures)
{
    const struct Case
    {
        const char *what;
        std::vector<std::pair<double, double>> lines;   // amount, stored nett
        double storedAdjustments;
        std::vector<double> nett;                       // each line's, once closed
        double adjustments, headerNett;
        const char *sent;
    } cases[] = {
        // 1,000.00 with a cost of 50.00 (no VAT) whose row went without a re-total, as the table
        // tools' Delete leaves it: nothing is deducted any more.
        {"a cost row gone", {{1000, 950}}, 50, {1000}, 0, 1000, "1000"},
        // Two lines whose stale leftovers (100.00 and -100.00) cancel.
        {"leftovers that cancel", {{1000, 900}, {500, 600}}, 0, {1000, 500}, 0, 1500, "1500"},
    };
    qint32 payment = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ++payment;
        add<MrPayHRecord>(FileId::MrPayH, [&](MrPayHRecord &h) {
            h.PayAutoNumber = payment;
            h.AgentNumber = 1;
            h.DatePaid = rt::dayNumber(2021, 3, 5);
            prodtest::putText(h.Reference, (QByteArray("EFT0") + QByteArray::number(payment)).constData());
            double gross = 0, nett = 0;
            for (const auto &[amount, stored] : c.lines) {
                gross += amount;
                nett += stored;
            }
            h.GrossAmount = h.TotalPaid = gross;
            h.TotalAdjustments = c.storedAdjustments;
            h.NettIncome = nett;
        });
        qint32 link = 0;
        for (const auto &[amount, stored] : c.lines)
            add<MrPayDRecord>(FileId::MrPayD, [&](MrPayDRecord &d) {
                d.PayAutoNumber = payment;
                prodtest::putText(d.DnNumber, "D1");
                d.DetailCostNumber = ++link;
                d.AmountPaid = amount;
                d.NettAmount = stored;
            });
        rt::runOnWorkerThread([payment] {
            const zrv05::PaymentResult settled = zrv05::settlePayment(payment, false);
            EXPECT_TRUE(settled.ok) << settled.reason.toStdString();
        }, {});
        std::vector<double> nett;
        for (const MrPayDRecord &d : prodtest::all<MrPayDRecord>(FileId::MrPayD))
            if (d.PayAutoNumber == payment)
                nett.push_back(rt::test::packed(d.NettAmount));
        EXPECT_EQ(nett, c.nett);
        for (const MrPayHRecord &h : prodtest::all<MrPayHRecord>(FileId::MrPayH))
            if (h.PayAutoNumber == payment) {
                EXPECT_DOUBLE_EQ(double(h.TotalAdjustments), c.adjustments);
                EXPECT_DOUBLE_EQ(double(h.NettIncome), c.headerNett);
            }
        const QByteArray sent = exported();
        EXPECT_TRUE(sent.contains(QByteArray("Pay-Fresh Market Agents                 0.00      0.00        ")
                                  + QByteArray(c.sent).leftJustified(12, ' ')))
            << sent.toStdString();
    }
}

// Payments as a version below 5.0d stored them, every line linked 0 whether it was typed in the
// form or came from an agent's payment file, each with the figures its header holds (gross, costs,
// VAT paid, nett):
//  1. a form's payment: D1 1,000.00 with a cost of 50.00, D2 500.00: 1,500.00 / 50.00 / 0 / 1,450.00;
//  2. two lines from an agent's file, each gross 1,000.00 and nett 800.00 with a levy of 10.00 (VAT
//     1.40) and a commission of 50.00 (VAT 7.00): 2,000.00 / 383.20 / 16.80 / 1,600.00;
//  3. a form's payment of one line of 1,000.00 without costs: 1,000.00 / 0 / 0 / 1,000.00;
//  4. one line from an agent's file, gross 1,000.00 and nett 800.00 with the same levy and
//     commission: 1,000.00 / 191.60 / 8.40 / 800.00.
struct OldPayment
{
    std::vector<std::pair<const char *, double>> lines;              // note, amount
    std::vector<std::tuple<const char *, double, double>> costs;     // note, cost, VAT
    double gross, adjustments, vat, nett;
    std::vector<double> lineNett;                                    // each line's, once converted
};

const std::vector<OldPayment> &oldPayments()
{
    static const std::vector<OldPayment> payments = {
        {{{"D1", 1000}, {"D2", 500}}, {{"D1", 50, 0}}, 1500, 50, 0, 1450, {950, 500}},
        {{{"D1", 1000}, {"D2", 1000}},
         {{"D1", 10, 1.40}, {"D1", 50, 7.00}, {"D2", 10, 1.40}, {"D2", 50, 7.00}},
         2000, 383.20, 16.80, 1600, {800, 800}},
        {{{"D1", 1000}}, {}, 1000, 0, 0, 1000, {1000}},
        {{{"D1", 1000}}, {{"D1", 10, 1.40}, {"D1", 50, 7.00}}, 1000, 191.60, 8.40, 800, {800}},
    };
    return payments;
}

void addOldPayments()
{
    qint32 number = 0;
    for (const OldPayment &p : oldPayments()) {
        ++number;
        add<MrPayHRecord>(FileId::MrPayH, [&](MrPayHRecord &h) {
            h.PayAutoNumber = number;
            h.AgentNumber = 1;
            h.DatePaid = rt::dayNumber(2021, 3, 5);
            prodtest::putText(h.Reference, (QByteArray("OLD") + QByteArray::number(number)).constData());
            h.GrossAmount = h.TotalPaid = p.gross;
            h.TotalAdjustments = p.adjustments;
            h.VatPaid = p.vat;
            h.NettIncome = p.nett;
        });
        for (const auto &[note, amount] : p.lines)
            add<MrPayDRecord>(FileId::MrPayD, [&](MrPayDRecord &d) {
                d.PayAutoNumber = number;
                prodtest::putText(d.DnNumber, note);
                d.AmountPaid = amount;
            });
        for (const auto &[note, cost, vat] : p.costs)
            add<MrPayCRecord>(FileId::MrPayC, [&](MrPayCRecord &c) {
                c.PayAutoNumber = number;
                prodtest::putText(c.DnNumber, note);
                c.CostAmount = cost;
                c.VatPart = vat;
            });
    }
}

// Every payment's header holds the figures it held before the conversion, and its lines the nett
// each is worth.
void expectOldFigures(const char *after)
{
    SCOPED_TRACE(after);
    const auto headers = prodtest::all<MrPayHRecord>(FileId::MrPayH);
    const auto lines = prodtest::all<MrPayDRecord>(FileId::MrPayD);
    ASSERT_EQ(headers.size(), oldPayments().size());
    for (size_t i = 0; i < headers.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const OldPayment &p = oldPayments()[i];
        const MrPayHRecord &h = headers[i];
        EXPECT_DOUBLE_EQ(double(h.GrossAmount), p.gross);
        EXPECT_DOUBLE_EQ(double(h.TotalAdjustments), p.adjustments);
        EXPECT_DOUBLE_EQ(double(h.VatPaid), p.vat);
        EXPECT_DOUBLE_EQ(double(h.NettIncome), p.nett);
        std::vector<double> nett;
        for (const MrPayDRecord &d : lines)
            if (d.PayAutoNumber == h.PayAutoNumber)
                nett.push_back(rt::test::packed(d.NettAmount));
        EXPECT_EQ(nett, p.lineNett);
    }
}

// Converted, totalled again by the deduction-date update and each opened in the payment form and
// closed with OK, no payment nobody changed changes its figures, nor what the export sends.
TEST_F(ImportedPayments, PaymentsOfAnOlderVersionKeepTheirFiguresThroughTheConversion)
{
    addOldPayments();
    QString error;
    ASSERT_TRUE(orvaconv::runRepairs(orvaconv::repairPlan(QStringLiteral("5.0c")), &error)) << error.toStdString();
    expectOldFigures("the conversion");

    zrv06::DeductDatesProgress progress;
    zrv06::DeductDatesResult updated;
    rt::runOnWorkerThread([&] { updated = zrv06::updateDeductionDates(progress); }, {});
    ASSERT_EQ(updated.outcome, zrv06::DeductDatesResult::Outcome::Completed) << updated.error.toStdString();
    expectOldFigures("the deduction-date update");
    const QByteArray before = payments();

    ASSERT_EQ(oldPayments().size(), 4u);
    closeEachPayment({FormOk, FormOk, FormOk, FormOk});
    expectOldFigures("the form's OK");
    EXPECT_EQ(payments(), before);
}

// A cost the user adds afterwards to the converted one-line payment of the form (payment 3,
// 1,000.00) totals as the form's payments do: costs 50.00, nett 950.00.
TEST_F(ImportedPayments, ACostAddedToAConvertedFormsPaymentIsDeducted)
{
    addOldPayments();
    QString error;
    ASSERT_TRUE(orvaconv::runRepairs(orvaconv::repairPlan(QStringLiteral("5.0c")), &error)) << error.toStdString();
    rt::runOnWorkerThread([] {
        ASSERT_TRUE(ACCESS_MrPayC().open());
        ACCESS_MrPayC().file().clearBuffer();
        PAYC().PayAutoNumber = 3;
        prodtest::putText(PAYC().DnNumber, "D1");
        PAYC().DetailCostNumber = 1;
        PAYC().CostAmount = 50;
        const zrv05::PaymentResult written = zrv05::writeCost(true);
        EXPECT_TRUE(written.ok) << written.reason.toStdString();
        ACCESS_MrPayC().close();
    }, {});
    const auto headers = prodtest::all<MrPayHRecord>(FileId::MrPayH);
    ASSERT_EQ(headers.size(), 4u);
    EXPECT_DOUBLE_EQ(double(headers[2].GrossAmount), 1000.00);
    EXPECT_DOUBLE_EQ(double(headers[2].TotalAdjustments), 50.00);
    EXPECT_DOUBLE_EQ(double(headers[2].NettIncome), 950.00);
}

} // namespace
