// Staged payment lines: the readers' columns and checks, the account defaults stamped without
// overwriting what the user set, the browse's computed columns, and the transfer into payments
// (numbered inside its transaction, posted to the note by the deliveries' rule).
#include <cstring>

#include <sqlite3.h>

#include <QFile>

#include <gtest/gtest.h>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/importfiles.h"
#include "base/dictionary/tradefiles.h"
#include "masterdatafixture.h"
#include "production/deductiondates.h"
#include "production/imports/paymentmapping.h"
#include "production/imports/paymentreader.h"
#include "production/imports/paymenttransfer.h"
#include "production/imports/stagedfiles.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/decimal.h"
#include "runtime/core/inifile.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/testsupport/packed.h"
#include "runtime/testsupport/hang.h"

using namespace zrv06::imports;
using mdtest::setText;
using mdtest::text;

namespace {

double amount(const unsigned char *field, int width)
{
    return rt::Decimal::fromPackedBcd(field, width, 2).toDouble();
}

// A TechnoFresh payment line: 24 columns, the date in column 3, amounts 5 to 23, the note in 24.
QString technoFreshLine(const char *note = "D1")
{
    return QStringLiteral("1,x,\"2021-03-05\",y,1000.00,140.00,800.00,10.00,1.40,0,0,50.00,7.00,0,0,0,0,0,0,0,0,0,0,PR01 %1")
        .arg(QString::fromLatin1(note));
}

// An Agritel payment line: 26 columns, the note in 2, the date in 6, two commissions 10 and 12.
const QString agritelLine = QStringLiteral("a,D2,c,d,e,05/03/2021,g,500.00,450.00,10.00,1.40,2.50,0.35,0,0,0,0,0,0,0,0,0,0,0,0,0");

TEST(PaymentReader, ReadsTheColumnsOfEachService)
{
    QzA93Record l;
    QString reason;
    ASSERT_TRUE(parsePaymentLine(MarketService::TechnoFresh, technoFreshLine(), &l, &reason)) << qPrintable(reason);
    EXPECT_EQ(text(l.PaymentDate), "21-03-05");
    const qint32 tfDate = l.StdDatePay;
    EXPECT_EQ(tfDate, rt::dayNumber(2021, 3, 5));
    EXPECT_EQ(text(l.OrvaDeliveryNo), "D1");
    EXPECT_DOUBLE_EQ(amount(l.GrossSales, 6), 1000.00);
    EXPECT_DOUBLE_EQ(amount(l.Vat, 5), 140.00);
    EXPECT_DOUBLE_EQ(amount(l.NettSales, 6), 800.00);
    EXPECT_DOUBLE_EQ(amount(l.LevyVat, 5), 1.40);
    EXPECT_DOUBLE_EQ(amount(l.Commission, 5), 50.00);

    ASSERT_TRUE(parsePaymentLine(MarketService::Agritel, agritelLine, &l, &reason)) << qPrintable(reason);
    EXPECT_EQ(text(l.PaymentDate), "05/03/20");
    const qint32 agDate = l.StdDatePay;
    EXPECT_EQ(agDate, rt::dayNumber(2021, 3, 5));
    EXPECT_EQ(text(l.OrvaDeliveryNo), "D2");
    EXPECT_DOUBLE_EQ(amount(l.Commission, 5), 12.50);
    EXPECT_DOUBLE_EQ(amount(l.CommissionVat, 5), 1.75);
    EXPECT_DOUBLE_EQ(amount(l.Vat, 5), 0);
    EXPECT_DOUBLE_EQ(amount(l.DuesVat, 5), 0);
    EXPECT_DOUBLE_EQ(amount(l.NettSales, 6), 450.00);
}

TEST(PaymentReader, RefusesLinesThatDoNotHold)
{
    QString shifted = agritelLine;
    shifted.replace(QStringLiteral("a,D2"), QStringLiteral("\"a,b\",D2"));
    const struct
    {
        MarketService service;
        QString line;
    } refused[] = {
        {MarketService::Agritel, shifted},
        {MarketService::TechnoFresh, QString(technoFreshLine()).replace(QStringLiteral("1000.00"), QStringLiteral("1 000.00"))},
        {MarketService::TechnoFresh, QString(technoFreshLine()).replace(QStringLiteral("\"2021-03-05\""), QStringLiteral("2021-03-05"))},
        {MarketService::Agritel, QString(agritelLine).replace(QStringLiteral("05/03/2021"), QStringLiteral("31/02/2021"))},
        {MarketService::TechnoFresh, QString(technoFreshLine()).replace(QStringLiteral("1000.00"), QStringLiteral("99999999999.00"))},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(qPrintable(c.line));
        QzA93Record l;
        QString reason;
        EXPECT_FALSE(parsePaymentLine(c.service, c.line, &l, &reason));
        EXPECT_FALSE(reason.isEmpty());
    }
}

TEST(PaymentFigures, NettSalesPerService)
{
    QzA93Record l;
    QString reason;
    ASSERT_TRUE(parsePaymentLine(MarketService::TechnoFresh, technoFreshLine(), &l, &reason));
    const PaymentFigures tf = paymentFigures(l, true);
    EXPECT_DOUBLE_EQ(tf.nettSales, 860.00);
    EXPECT_DOUBLE_EQ(tf.totalCost, 60.00);
    EXPECT_DOUBLE_EQ(tf.costVat, 8.40);
    // The file's nett, 800.00, is what the agent paid after its deductions: the nett income the
    // transferred payment keeps, not less its costs once more.
    EXPECT_DOUBLE_EQ(tf.nettPayment, 800.00);
    const PaymentFigures ag = paymentFigures(l, false);
    EXPECT_DOUBLE_EQ(ag.nettSales, 800.00);
    EXPECT_DOUBLE_EQ(ag.nettPayment, 740.00);
}

class PaymentCore : public mdtest::MasterTest
{
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        for (rt::FileManager *f : files())
            ASSERT_TRUE(f->open());
    }
    void TearDown() override
    {
        for (rt::FileManager *f : files())
            f->close();
        MasterTest::TearDown();
    }
    static std::vector<rt::FileManager *> files()
    {
        return {&ACCESS_QzA93(), &ACCESS_QzA94(), &ACCESS_MrAccs(), &ACCESS_MrDelNH(), &ACCESS_MrDelND(), &ACCESS_MrSAdv(),
                &ACCESS_MrPayH(), &ACCESS_MrPayD(), &ACCESS_MrPayC()};
    }
    static void addNote(const char *number, double sales)
    {
        ACCESS_MrDelNH().primeRecord();
        setText(DELNH().DNNumber, number);
        DELNH().AgentNumber = 5;
        DELNH().TotalSales = sales;
        EXPECT_TRUE(ACCESS_MrDelNH().insert());
    }
    static void addAccount(qint32 number, const char *code, const char *vat)
    {
        ACCESS_MrAccs().file().clearBuffer();
        ACCS().AccNumber = number;
        setText(ACCS().AccCode, code);
        setText(ACCS().VatCode, vat);
        EXPECT_TRUE(ACCESS_MrAccs().file().add());
    }
    static qint64 stage(const QString &line, MarketService service = MarketService::TechnoFresh)
    {
        QString reason;
        EXPECT_TRUE(parsePaymentLine(service, line, &A93(), &reason)) << qPrintable(reason);
        EXPECT_TRUE(ACCESS_QzA93().file().add());
        return ACCESS_QzA93().file().position();
    }
    // Transfers the staged line at `position`, which must post; the number of its payment.
    static qint32 transferred(qint64 position)
    {
        QList<TransferWarning> warnings;
        QString error;
        qint32 number = 0;
        EXPECT_EQ(transferPaymentLine(position, &warnings, &error, &number), RowTransfer::Posted) << qPrintable(error);
        EXPECT_TRUE(warnings.isEmpty());
        return number;
    }
    static MrDelNHRecord note(const char *number)
    {
        setText(DELNH().DNNumber, number);
        EXPECT_TRUE(ACCESS_MrDelNH().fetch(DELNH_DNNUMBERKEY));
        return DELNH();
    }
};

TEST_F(PaymentCore, DefaultsFillOnlyTheCodesTheLineLacksAndBringTheirVatCodes)
{
    addAccount(11, "SALE", "1");
    addAccount(12, "LEVY", "2");
    addAccount(13, "MINE", "3");
    QzA94Record defaults = readDefaults();
    EXPECT_FALSE(defaultsComplete(defaults));
    for (char *code : defaultAccounts(defaults))
        std::memcpy(code, "LEVY", 4);
    std::memcpy(defaults.OrvaSalesAcc, "SALE", 4);
    ASSERT_TRUE(writeDefaults(defaults));
    ASSERT_TRUE(defaultsComplete(readDefaults()));

    QzA93Record line;
    QString reason;
    ASSERT_TRUE(parsePaymentLine(MarketService::TechnoFresh, technoFreshLine(), &line, &reason));
    std::memcpy(line.OrvaCommissionAcc, "MINE", 4);
    stampAccounts(line, readDefaults());
    EXPECT_EQ(text(line.OrvaSalesAcc), "SALE");
    const quint32 sales = line.OrvaSalesAccNo;
    EXPECT_EQ(sales, 11u);
    EXPECT_EQ(text(line.VatCode), "1");
    EXPECT_EQ(text(line.OrvaLevyAcc), "LEVY");
    EXPECT_EQ(text(line.LevyVatCode), "2");
    EXPECT_EQ(text(line.OrvaCommissionAcc), "MINE");
    EXPECT_EQ(text(line.CommissionVatCode), "3");
    EXPECT_TRUE(accountExists(QStringLiteral("MINE")));
    EXPECT_FALSE(accountExists(QStringLiteral("NONE")));
}

TEST_F(PaymentCore, ALineBecomesAPaymentPostedToItsNoteAndNumbersFollowOneAnother)
{
    addNote("D1", 1000.00);
    addAccount(12, "LEVY", "1");
    const qint64 first = stage(technoFreshLine("D1"));
    A93().Posted = 0;
    std::memcpy(A93().OrvaLevyAcc, "LEVY", 4);
    ASSERT_TRUE(ACCESS_QzA93().file().getPosition(first));
    std::memcpy(A93().OrvaLevyAcc, "LEVY", 4);
    ASSERT_TRUE(ACCESS_QzA93().file().put());
    const qint64 second = stage(technoFreshLine("D1"));

    QList<TransferWarning> warnings;
    QString error;
    qint32 number = 0;
    ASSERT_EQ(transferPaymentLine(first, &warnings, &error, &number), RowTransfer::Posted) << qPrintable(error);
    EXPECT_EQ(number, 1);
    ASSERT_EQ(transferPaymentLine(second, &warnings, &error, &number), RowTransfer::Posted) << qPrintable(error);
    EXPECT_EQ(number, 2);
    EXPECT_TRUE(warnings.isEmpty());

    PAYH().PayAutoNumber = 1;
    ASSERT_TRUE(ACCESS_MrPayH().fetch(PAYH_PAYAUTONUMBERKEY));
    const MrPayHRecord h = PAYH();
    EXPECT_DOUBLE_EQ(rt::test::packed(h.VatPaid), 8.40);
    EXPECT_DOUBLE_EQ(rt::test::packed(h.TotalAdjustments), 191.60);
    EXPECT_DOUBLE_EQ(rt::test::packed(h.TotalPaid), 800.00);
    EXPECT_DOUBLE_EQ(rt::test::packed(h.NettIncome), 800.00);
    EXPECT_DOUBLE_EQ(rt::test::packed(h.GrossAmount), 1000.00);
    EXPECT_EQ(rt::test::packed(h.AgentNumber), 5u);

    std::vector<MrPayDRecord> details;
    ACCESS_MrPayD().file().set(-1);
    while (ACCESS_MrPayD().next())
        details.push_back(PAYD());
    ASSERT_EQ(details.size(), 2u);
    const double paid = details[0].AmountPaid, nett = details[0].NettAmount;
    EXPECT_DOUBLE_EQ(paid, 1000.00);
    EXPECT_DOUBLE_EQ(nett, 800.00);

    std::vector<MrPayCRecord> costs;
    ACCESS_MrPayC().file().set(-1);
    while (ACCESS_MrPayC().next())
        costs.push_back(PAYC());
    ASSERT_EQ(costs.size(), 4u);   // levy and commission of each line
    const double levy = costs[0].CostAmount, commission = costs[1].CostAmount;
    const qint32 levyAccount = costs[0].AccNumber, commissionAccount = costs[1].AccNumber;
    EXPECT_DOUBLE_EQ(levy, 10.00);
    EXPECT_EQ(levyAccount, 12);
    EXPECT_DOUBLE_EQ(commission, 50.00);
    EXPECT_EQ(commissionAccount, 0);

    // The note is paid as a payment entered by hand pays it: by the detail's amount.
    const MrDelNHRecord n = note("D1");
    const double totalPaid = n.TotalPaid;
    EXPECT_DOUBLE_EQ(totalPaid, 2000.00);
    ASSERT_TRUE(ACCESS_QzA93().file().getPosition(first));
    const quint8 posted = A93().Posted;
    EXPECT_EQ(posted, 1);
}

// Payment 1 transferred, payment 2 entered by hand and deleted again: the next Transfer makes
// payment 3, the number a payment form would show, never 2 a second time.
TEST_F(PaymentCore, ATransferTakesTheNumberTheDataSetGivesNext)
{
    addNote("D1", 1000.00);
    const qint64 first = stage(technoFreshLine("D1"));
    const qint64 second = stage(technoFreshLine("D1"));
    EXPECT_EQ(transferred(first), 1);

    ACCESS_MrPayH().primeRecord();
    PAYH().AgentNumber = 5;
    ASSERT_TRUE(ACCESS_MrPayH().insert());
    ASSERT_EQ(PAYH().PayAutoNumber, 2);
    ASSERT_TRUE(ACCESS_MrPayH().tryDelete());
    ACCESS_MrPayH().primeRecord();
    EXPECT_EQ(PAYH().PayAutoNumber, 3);   // what a payment form shows now

    EXPECT_EQ(transferred(second), 3);
    ACCESS_MrPayH().file().clearBuffer();
    PAYH().PayAutoNumber = 2;
    EXPECT_FALSE(ACCESS_MrPayH().tryFetch(PAYH_PAYAUTONUMBERKEY));
    ACCESS_MrPayD().file().set(-1);
    while (ACCESS_MrPayD().next())
        EXPECT_NE(PAYD().PayAutoNumber, 2);
}

TEST_F(PaymentCore, ALineForAMissingNoteStaysUnpostedAndWritesNothing)
{
    const qint64 line = stage(technoFreshLine("D404"));
    QList<TransferWarning> warnings;
    QString error;
    EXPECT_EQ(transferPaymentLine(line, &warnings, &error), RowTransfer::NotPosted);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.at(0).text, "Cannot find delivery note # D404");
    EXPECT_EQ(ACCESS_MrPayH().file().records(), 0);
    EXPECT_EQ(ACCESS_MrPayD().file().records(), 0);
    EXPECT_EQ(ACCESS_MrPayC().file().records(), 0);
    ASSERT_TRUE(ACCESS_QzA93().file().getPosition(line));
    const quint8 posted = A93().Posted;
    EXPECT_EQ(posted, 0);
}

TEST_F(PaymentCore, ALineWithoutANettAmountStillHasTheHeaderItsCostsBelongTo)
{
    addNote("D1", 100.00);
    const qint64 line = stage(QStringLiteral("1,x,\"2021-03-05\",y,0,0,0,10.00,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,PR01 D1"));
    QList<TransferWarning> warnings;
    QString error;
    qint32 number = 0;
    ASSERT_EQ(transferPaymentLine(line, &warnings, &error, &number), RowTransfer::Posted) << qPrintable(error);
    EXPECT_EQ(ACCESS_MrPayH().file().records(), 1);
    EXPECT_EQ(ACCESS_MrPayD().file().records(), 0);
    EXPECT_EQ(ACCESS_MrPayC().file().records(), 1);
    ACCESS_MrPayC().file().set(-1);
    ASSERT_TRUE(ACCESS_MrPayC().next());
    const qint32 costNumber = PAYC().PayAutoNumber;
    EXPECT_EQ(costNumber, number);
}

// A file of D1, D2, D1 again and D3, with D2 staged before: line 2 was imported before and
// line 3 repeats line 1; both are named, each for its own reason.
TEST_F(PaymentCore, ALineTwiceInOneFileIsNamedAsLinesImportedBeforeAre)
{
    (void)stage(technoFreshLine("D2"));
    const QStringList lines{technoFreshLine("D1"), technoFreshLine("D2"), technoFreshLine("D1"), technoFreshLine("D3")};
    const KnownLines known = paymentLinesImportedBefore(MarketService::TechnoFresh, lines);
    EXPECT_TRUE(known.error.isEmpty()) << qPrintable(known.error);
    EXPECT_EQ(known.readable, 4);
    EXPECT_EQ(known.lines, QList<int>{2});
    EXPECT_EQ(known.repeated, QList<int>{3});
}

// A line transferred into a payment and cleared from the staging file is known by its payment:
// the note as its reference, the date and the file's nett. The deduction-date update works the
// payment out again: its total paid becomes the sum of its line's amounts, 1000.00, while its nett
// income stays the 800.00 the file gave (1000.00 less levy 10.00 + 1.40 VAT, commission 50.00 +
// 7.00 VAT and the 131.60 the file deducted beyond them). The same line sent again in another
// file is still named as imported before.
TEST_F(PaymentCore, ALineTransferredIsStillKnownAfterTheDeductionDateUpdate)
{
    addNote("D1", 1000.00);
    const qint64 staged = stage(technoFreshLine("D1"));
    QList<TransferWarning> warnings;
    QString error;
    ASSERT_EQ(transferPaymentLine(staged, &warnings, &error), RowTransfer::Posted) << qPrintable(error);
    ASSERT_TRUE(ACCESS_QzA93().file().getPosition(staged));
    ASSERT_TRUE(ACCESS_QzA93().file().remove());

    zrv06::DeductDatesProgress progress;
    const zrv06::DeductDatesResult run = zrv06::updateDeductionDates(progress);
    ASSERT_EQ(run.outcome, zrv06::DeductDatesResult::Outcome::Completed) << qPrintable(run.error);
    ACCESS_MrPayH().file().clearBuffer();
    PAYH().PayAutoNumber = 1;
    ASSERT_TRUE(ACCESS_MrPayH().fetch(PAYH_PAYAUTONUMBERKEY));
    EXPECT_DOUBLE_EQ(rt::test::packed(PAYH().TotalPaid), 1000.00);
    EXPECT_DOUBLE_EQ(rt::test::packed(PAYH().NettIncome), 800.00);

    const KnownLines known = paymentLinesImportedBefore(MarketService::TechnoFresh, {technoFreshLine("D1")});
    EXPECT_TRUE(known.error.isEmpty()) << qPrintable(known.error);
    EXPECT_EQ(known.lines, QList<int>{1});
}

// The staging file cannot be read during the search (its table is gone): the search says so and
// names no line, so the import stops rather than stage a line sent again without the question.
TEST_F(PaymentCore, AReadErrorInTheSearchForLinesImportedBeforeStopsTheImport)
{
    (void)stage(technoFreshLine("D1"));
    // Another connection takes the table away.
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(ACCESS_QzA93().file().databasePath()).constData(), &other), SQLITE_OK);
    sqlite3_busy_timeout(other, rt::test::HangMs);
    const int dropped = sqlite3_exec(other, "DROP TABLE QZA93", nullptr, nullptr, nullptr);
    const std::string why = sqlite3_errmsg(other);
    sqlite3_close(other);
    ASSERT_EQ(dropped, SQLITE_OK) << why;
    const KnownLines known = paymentLinesImportedBefore(MarketService::TechnoFresh, {technoFreshLine("D1")});
    EXPECT_FALSE(known.error.isEmpty());
    EXPECT_TRUE(known.lines.isEmpty());
}

// A staged file is known by its kind and content, with the path it was read from, one record a
// content; a payment file remembered in "imports.INI", where the data set remembered its payment
// files before, is known too.
TEST_F(PaymentCore, AFileStagedBeforeIsKnownByItsContent)
{
    StagedFiles known;
    ASSERT_TRUE(known.open());
    std::optional<QString> path;
    ASSERT_TRUE(known.find(StagedKind::Payments, "abc123", &path));
    EXPECT_FALSE(path);
    ASSERT_TRUE(known.remember({StagedKind::Payments, "abc123", QStringLiteral("/data/feb_pay")}));
    ASSERT_TRUE(known.find(StagedKind::Payments, "abc123", &path));
    EXPECT_EQ(path, QStringLiteral("/data/feb_pay"));
    ASSERT_TRUE(known.find(StagedKind::Sales, "abc123", &path));
    EXPECT_FALSE(path);
    EXPECT_FALSE(known.remember({StagedKind::Payments, "abc123", QStringLiteral("/data/copy_pay")}));

    EXPECT_FALSE(paymentFileStagedBefore("def456"));
    ASSERT_TRUE(rt::IniFile(QStringLiteral("imports.INI")).setValue(QStringLiteral("StagedPaymentFiles"), QStringLiteral("def456"), qint64(1)));
    EXPECT_TRUE(paymentFileStagedBefore("def456"));
}

} // namespace

