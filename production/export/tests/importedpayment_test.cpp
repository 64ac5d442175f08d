// Payments made from an agent's payment file, opened and closed in the payment form and exported:
// the books get what the agent paid, whether or not anybody opened them.
#include <QDir>
#include <QFile>
#include <QTreeWidget>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/importfiles.h"
#include "base/dictionary/tradefiles.h"
#include "companions/conversion/conversion.h"
#include "deliveries/paymentprocedures.h"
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

    start([] { PAYMENTS(); });
    ASSERT_TRUE(waitOpen(2));
    for (const int close : {FormOk, FormCancel}) {
        rt::Window *payment = open(m_window, Change);
        ASSERT_TRUE(payment);
        ASSERT_TRUE(waitFor([&] { return payment->rowCount(12) == 1; }));
        payment->post(rt::Event::Accepted, close);
        ASSERT_TRUE(back(m_window));
        settle();
        rt::test::pressIn(list(), Qt::Key_Down);
        settle();
    }
    m_window->post(rt::Event::Accepted, m_window->number(QStringLiteral("?Close")));
    ASSERT_TRUE(waitEnded());

    EXPECT_EQ(payments(), before);
    EXPECT_EQ(exported().toStdString(), unopened.toStdString());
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

} // namespace
