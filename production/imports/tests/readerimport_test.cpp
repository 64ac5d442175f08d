// The sales and payment readers of both services reading whole files over a real data set, as
// their windows read them: columns beyond the layout ignored, missing or empty ones blank or 0,
// four-digit years kept, and a file with a line that cannot be read (a bad value, a control
// character) staging nothing and keeping its name.
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "base/dictionary/importfiles.h"
#include "masterdatafixture.h"
#include "production/imports/filereader.h"
#include "production/imports/paymentreader.h"
#include "production/imports/salesreader.h"
#include "readerfiles.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/decimal.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/testsupport/packed.h"

using namespace zrv06::imports;
using importtest::FileCase;
using mdtest::text;
using rt::test::packed;

namespace {

double amount(const unsigned char *field, int width)
{
    return rt::Decimal::fromPackedBcd(field, width, 2).toDouble();
}

// The line with a NUL byte in place of the character at `at`.
QByteArray withNul(QByteArray line, qsizetype at)
{
    line[at] = '\0';
    return line;
}

class ReaderFiles : public mdtest::MasterTest
{
protected:
    // The readers open the staging files on this thread and leave them open: each test closes
    // them, so that the next test stages into its own data set.
    void SetUp() override
    {
        MasterTest::SetUp();
        ACCESS_QzA91().file().close();
        ACCESS_QzA93().file().close();
    }
    void TearDown() override
    {
        ACCESS_QzA91().file().close();
        ACCESS_QzA93().file().close();
        MasterTest::TearDown();
    }
    static qint64 count(rt::FileManager &staging)
    {
        if (!staging.file().isOpen()) {
            EXPECT_TRUE(staging.file().open());
        }
        return staging.file().records();
    }
    // The row staged last.
    static QzA91Record lastSale()
    {
        rt::RecordFile &f = ACCESS_QzA91().file();
        f.set(-1);
        QzA91Record last{};
        while (f.next())
            last = A91();
        return last;
    }
    static QzA93Record lastPayment()
    {
        rt::RecordFile &f = ACCESS_QzA93().file();
        f.set(-1);
        QzA93Record last{};
        while (f.next())
            last = A93();
        return last;
    }
};

TEST_F(ReaderFiles, TechnoFreshSales)
{
    const QByteArray line = "\"17\",x,\"2023-03-25\",12,a,b,150.50,PR01 DN12345,JHB,Johannesburg Agents,APPLES,GOLDEN,"
                            "CLASS1,CARTON 12.5KG,LOOSE";
    const auto sale = [](const char *packaging, double quantity, const char *agent = "Johannesburg Agents") {
        return [=] {
            const QzA91Record r = lastSale();
            EXPECT_EQ(text(r.Packaging), packaging);
            EXPECT_EQ(packed(r.QtySold), quantity);
            EXPECT_EQ(packed(r.RandValue), 150.50);
            EXPECT_EQ(text(r.Agent), agent);
            EXPECT_EQ(packed(r.StdDateSold), rt::dayNumber(2023, 3, 25));
        };
    };
    const QList<FileCase> cases = {
        {"extra column", {line + ",EXTRA"}, 0, sale("CARTON 12.5KG - LOOSE", 12)},
        {"fewer columns", {"\"17\",x,\"2023-03-25\",12,a,b,150.50,PR01 DN12345,JHB"}, 0, sale("", 12, "")},
        {"empty last column", {line.left(line.lastIndexOf(',') + 1)}, 0, sale("CARTON 12.5KG", 12)},
        {"empty amount", {QByteArray(line).replace(",12,", ",,")}, 0, sale("CARTON 12.5KG - LOOSE", 0)},
        {"four-digit year",
         {QByteArray(line).replace("2023-03-25", "1979-03-25")},
         0,
         [] {
             EXPECT_EQ(packed(lastSale().StdDateSold), rt::dayNumber(1979, 3, 25));
             EXPECT_EQ(text(lastSale().DateSold), "79-03-25");
         }},
        {"two-digit year", {QByteArray(line).replace("2023-03-25", "79-03-25")}, 0,
         [] { EXPECT_EQ(packed(lastSale().StdDateSold), rt::dayNumber(2079, 3, 25)); }},
        {"NUL byte", {line, withNul(line, line.indexOf("Johannesburg") + 2)}, 2},
        {"one bad line", {line, QByteArray(line).replace("2023-03-25", "2023-13-01"), line}, 2},
    };
    importtest::runFileCases(salesReader(MarketService::TechnoFresh), cases, [] { return count(ACCESS_QzA91()); }, 1);
}

TEST_F(ReaderFiles, AgritelSales)
{
    const QByteArray line = "ABJHB,x,DN777,PEARS,PACKHAM,BOX,1A,05/03/2021,10,2.50";
    const auto sale = [](qint32 date, double quantity, double value) {
        return [=] {
            const QzA91Record r = lastSale();
            EXPECT_EQ(text(r.Agent), "AB");
            EXPECT_EQ(text(r.Grade), "1A");
            EXPECT_EQ(packed(r.StdDateSold), date);
            EXPECT_EQ(packed(r.QtySold), quantity);
            EXPECT_EQ(packed(r.RandValue), value);
        };
    };
    const qint32 march5 = rt::dayNumber(2021, 3, 5);
    const QList<FileCase> cases = {
        {"extra column", {line + ",Z"}, 0, sale(march5, 10, 25.00)},
        {"fewer columns", {"ABJHB,x,DN777,PEARS,PACKHAM,BOX,1A"}, 0, sale(0, 0, 0)},
        // The unit price is the missing last column: the value stays 0.
        {"empty last column", {"ABJHB,x,DN777,PEARS,PACKHAM,BOX,1A,05/03/2021,10,"}, 0, sale(march5, 10, 0)},
        {"empty amount", {"ABJHB,x,DN777,PEARS,PACKHAM,BOX,1A,05/03/2021,,2.50"}, 0, sale(march5, 0, 0)},
        {"four-digit year", {QByteArray(line).replace("05/03/2021", "25/03/1979")}, 0,
         [] {
             EXPECT_EQ(packed(lastSale().StdDateSold), rt::dayNumber(1979, 3, 25));
             EXPECT_EQ(text(lastSale().DateSold), "25/03/19");
         }},
        {"NUL byte", {line, withNul(line, line.indexOf("PACKHAM") + 2)}, 2},
        {"one bad line", {line, line, QByteArray(line).replace("05/03/2021", "31/02/2021")}, 3},
    };
    importtest::runFileCases(salesReader(MarketService::Agritel), cases, [] { return count(ACCESS_QzA91()); }, 1);
}

TEST_F(ReaderFiles, TechnoFreshPayments)
{
    const QByteArray line = "1,x,\"2021-03-05\",y,1000.00,140.00,800.00,10.00,1.40,0,0,50.00,7.00,0,0,0,0,0,0,0,0,0,0,PR01 D1";
    const auto payment = [](const char *note, double dues, double commissionVat) {
        return [=] {
            const QzA93Record l = lastPayment();
            EXPECT_EQ(text(l.OrvaDeliveryNo), note);
            EXPECT_EQ(amount(l.GrossSales, 6), 1000.00);
            EXPECT_EQ(amount(l.LevyVat, 5), 1.40);
            EXPECT_EQ(amount(l.Dues, 5), dues);
            EXPECT_EQ(amount(l.Commission, 5), 50.00);
            EXPECT_EQ(amount(l.CommissionVat, 5), commissionVat);
            EXPECT_EQ(packed(l.StdDatePay), rt::dayNumber(2021, 3, 5));
        };
    };
    const QList<FileCase> cases = {
        {"extra column", {line + ",X"}, 0, payment("D1", 0, 7.00)},
        {"fewer columns", {"1,x,\"2021-03-05\",y,1000.00,140.00,800.00,10.00,1.40,0,0,50.00"}, 0, payment("", 0, 0)},
        {"empty last column", {line.left(line.lastIndexOf(',') + 1)}, 0, payment("", 0, 7.00)},
        {"empty amount", {QByteArray(line).replace(",1.40,0,", ",1.40,,")}, 0, payment("D1", 0, 7.00)},
        {"four-digit year", {QByteArray(line).replace("2021-03-05", "1979-03-25")}, 0,
         [] {
             EXPECT_EQ(packed(lastPayment().StdDatePay), rt::dayNumber(1979, 3, 25));
             EXPECT_EQ(text(lastPayment().PaymentDate), "79-03-25");
         }},
        {"NUL byte", {withNul(line, line.indexOf("PR01") + 1)}, 1},
        {"one bad line", {line, QByteArray(line).replace("1000.00", "1000.00kg"), QByteArray(line).replace("D1", "D2")}, 2},
    };
    importtest::runFileCases(paymentReader(MarketService::TechnoFresh), cases, [] { return count(ACCESS_QzA93()); }, 1);
}

TEST_F(ReaderFiles, AgritelPayments)
{
    const QByteArray line = "a,D2,c,d,e,05/03/2021,g,500.00,450.00,10.00,1.40,2.50,0.35,0,0,0,0,0,0,0,0,0,0,0,0,0";
    const auto payment = [](double commission, double commissionVat, double gross = 500.00) {
        return [=] {
            const QzA93Record l = lastPayment();
            EXPECT_EQ(text(l.OrvaDeliveryNo), "D2");
            EXPECT_EQ(amount(l.GrossSales, 6), gross);
            EXPECT_EQ(amount(l.Commission, 5), commission);
            EXPECT_EQ(amount(l.CommissionVat, 5), commissionVat);
            EXPECT_EQ(amount(l.Vat, 5), 0);
            EXPECT_EQ(packed(l.StdDatePay), rt::dayNumber(2021, 3, 5));
        };
    };
    const QList<FileCase> cases = {
        {"extra column", {line + ",9"}, 0, payment(12.50, 1.75)},
        {"fewer columns", {"a,D2,c,d,e,05/03/2021,g,500.00,450.00,10.00,1.40"}, 0, payment(10.00, 1.40)},
        {"empty last column", {line.left(line.lastIndexOf(',') + 1)}, 0, payment(12.50, 1.75)},
        {"empty amount", {QByteArray(line).replace(",1.40,2.50,", ",1.40,,")}, 0, payment(10.00, 1.75)},
        {"four-digit year", {QByteArray(line).replace("05/03/2021", "25/03/1979")}, 0,
         [] { EXPECT_EQ(packed(lastPayment().StdDatePay), rt::dayNumber(1979, 3, 25)); }},
        {"NUL byte", {line, withNul(line, 0)}, 2},
        {"one bad line", {QByteArray(line).replace("500.00", "5OO.00"), line}, 1},
    };
    importtest::runFileCases(paymentReader(MarketService::Agritel), cases, [] { return count(ACCESS_QzA93()); }, 1);
}

TEST_F(ReaderFiles, CharactersARecordCannotHoldAreStoredAsQuestionMarksAndReportedByLine)
{
    const QString path = QDir::current().filePath(QStringLiteral("feb_sales"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("ABJHB,x,DN777,PEARS,PACKHAM,BOX,1A,05/03/2021,10,2.50\r\n"
                               "ABJHB,x,DN778,PEARS,PACK\u6F22AM,BOX,1A,05/03/2021,10,2.50\r\n")
                    .toUtf8());
    }
    const ReaderRun run = importReaderFile(salesReader(MarketService::Agritel), path);
    EXPECT_EQ(run.end, ReaderEnd::Imported);
    EXPECT_TRUE(run.moved);
    EXPECT_TRUE(run.warning);
    EXPECT_TRUE(run.message.contains(
        QStringLiteral("Lines 2 of %1 hold characters that cannot be stored (\u6F22).|They are stored as \"?\".").arg(path)))
        << run.message.toStdString();
    EXPECT_EQ(count(ACCESS_QzA91()), 2);
    EXPECT_EQ(text(lastSale().Variety), "PACK?AM");
}

} // namespace
