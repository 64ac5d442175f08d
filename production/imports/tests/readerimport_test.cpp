// The sales and payment readers of both services reading whole files over a real data set, as
// their windows read them: columns beyond the layout ignored, missing or empty ones blank or 0,
// four-digit years kept, and a file with a line that cannot be read (a bad value, a control
// character) staging nothing and keeping its name.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "base/dictionary/globals.h"
#include "base/dictionary/importfiles.h"
#include "base/dictionary/tradefiles.h"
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
#include "runtime/testsupport/hang.h"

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

// A payment reader that stages a line sent before again, so that the cases of one test may
// stage the same payment line each.
ReaderSettings linesReadAgain(MarketService service)
{
    ReaderSettings s = paymentReader(service);
    s.importedBefore = {};
    return s;
}

// A TechnoFresh sales file of the current directory, of `lines` sales numbered from 17.
QString writeSales(const char *name, int lines)
{
    const QString path = QDir::current().filePath(QString::fromLatin1(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    for (int i = 0; i < lines; ++i)
        f.write("\"" + QByteArray::number(17 + i) + "\",x,\"2023-03-25\",12,a,b,150.50,PR01 DN12345,JHB,Johannesburg Agents,"
                "APPLES,GOLDEN,CLASS1,CARTON 12.5KG,LOOSE\r\n");
    return path;
}

// Another station (a process of its own) imports the TechnoFresh sales file at `path` of the
// current directory; returns once its staging has committed, before the file takes its history
// name: a line on its input lets it go on.
void stageAtAnotherStation(QProcess &helper, const QString &path)
{
    ASSERT_TRUE(importtest::startStation(helper, {path}));
    while (!helper.canReadLine())
        ASSERT_TRUE(helper.waitForReadyRead(rt::test::HangMs)) << helper.readAllStandardError().toStdString();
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
        {"fewer columns", {"\"17\",x,\"2023-03-25\",12,a,b,150.50,PR01 DN12345,JHB,Johannesburg Agents"}, 0, sale("", 12)},
        {"no agent column", {line, "\"17\",x,\"2023-03-25\",12,a,b,150.50,PR01 DN12345,JHB"}, 2},
        {"semicolons", {QByteArray(line).replace(',', ';')}, 1},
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
        // Cut to its 10 characters it would name another note.
        {"note number too long", {line, QByteArray(line).replace("PR01 DN12345", "PR01 DN000000123456")}, 2, {},
         "column 8 holds the delivery-note number DN000000123456, which is longer than 10 characters"},
        // No field holds a number of 20 digits: it would be staged as 1.0e+20.
        {"20-digit value", {line, QByteArray(line).replace("150.50", "12345678901234567890")}, 2, {},
         "column 7 holds a number too large for its field"},
        {"20-digit quantity", {QByteArray(line).replace(",12,", ",12345678901234567890,")}, 1, {},
         "column 4 holds a number too large for its field"},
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
        {"no date or amount columns", {"ABJHB,x,DN777,PEARS,PACKHAM,BOX,1A"}, 1},
        {"semicolons", {line, QByteArray(line).replace(',', ';')}, 2},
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
        {"note number too long", {QByteArray(line).replace("DN777", "DN000000123456"), line}, 1, {},
         "column 3 holds the delivery-note number DN000000123456, which is longer than 10 characters"},
        {"20-digit price", {QByteArray(line).replace("2.50", "12345678901234567890")}, 1, {},
         "column 10 holds a number too large for its field"},
        // Each number fits alone; the value, 10 of them, does not.
        {"value too large", {line, QByteArray(line).replace("2.50", "99999999999")}, 2, {},
         "column 10 holds a number too large for its field"},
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
        {"no note column", {"1,x,\"2021-03-05\",y,1000.00,140.00,800.00,10.00,1.40,0,0,50.00"}, 1},
        {"semicolons", {line, QByteArray(line).replace(',', ';')}, 2},
        {"empty last column", {line.left(line.lastIndexOf(',') + 1)}, 0, payment("", 0, 7.00)},
        {"empty amount", {QByteArray(line).replace(",1.40,0,", ",1.40,,")}, 0, payment("D1", 0, 7.00)},
        {"four-digit year", {QByteArray(line).replace("2021-03-05", "1979-03-25")}, 0,
         [] {
             EXPECT_EQ(packed(lastPayment().StdDatePay), rt::dayNumber(1979, 3, 25));
             EXPECT_EQ(text(lastPayment().PaymentDate), "79-03-25");
         }},
        {"NUL byte", {withNul(line, line.indexOf("PR01") + 1)}, 1},
        {"one bad line", {line, QByteArray(line).replace("1000.00", "1000.00kg"), QByteArray(line).replace("D1", "D2")}, 2},
        {"note number too long", {QByteArray(line).replace("PR01 D1", "PR01 DN000000123456")}, 1, {},
         "column 24 holds the delivery-note number DN000000123456, which is longer than 10 characters"},
    };
    importtest::runFileCases(linesReadAgain(MarketService::TechnoFresh), cases, [] { return count(ACCESS_QzA93()); }, 1);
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
        {"no nett column", {"a,D2,c,d,e,05/03/2021,g,500.00"}, 1},
        {"semicolons", {QByteArray(line).replace(',', ';')}, 1},
        {"empty last column", {line.left(line.lastIndexOf(',') + 1)}, 0, payment(12.50, 1.75)},
        {"empty amount", {QByteArray(line).replace(",1.40,2.50,", ",1.40,,")}, 0, payment(10.00, 1.75)},
        {"four-digit year", {QByteArray(line).replace("05/03/2021", "25/03/1979")}, 0,
         [] { EXPECT_EQ(packed(lastPayment().StdDatePay), rt::dayNumber(1979, 3, 25)); }},
        {"NUL byte", {line, withNul(line, 0)}, 2},
        {"one bad line", {QByteArray(line).replace("500.00", "5OO.00"), line}, 1},
        {"note number too long", {line, QByteArray(line).replace("a,D2,", "a,DN000000123456,")}, 2, {},
         "column 2 holds the delivery-note number DN000000123456, which is longer than 10 characters"},
    };
    importtest::runFileCases(linesReadAgain(MarketService::Agritel), cases, [] { return count(ACCESS_QzA93()); }, 1);
}

// A payment line sent again - in another file, another order, with other line ends - is named
// with its line number and left out unless the user says Yes; a file of nothing but such lines is
// refused whole. A line counts as sent before while it is staged and once it is a payment.
TEST_F(ReaderFiles, PaymentLinesSentAgainAreNamedAndStagedOnlyWhenTheUserSaysSo)
{
    const auto line = [](const char *note, const char *nett = "800.00") {
        return QByteArray("1,x,\"2021-03-05\",y,1000.00,140.00,") + nett
               + ",10.00,1.40,0,0,50.00,7.00,0,0,0,0,0,0,0,0,0,0,PR01 " + note;
    };
    const auto file = [](const char *name, const QList<QByteArray> &lines, const char *end) {
        const QString path = QDir::current().filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QByteArray &l : lines)
            f.write(l + end);
        return path;
    };
    const ReaderSettings &reader = paymentReader(MarketService::TechnoFresh);
    QStringList asked;
    const auto answer = [&asked](bool yes) {
        return [&asked, yes](const QString &question) {
            asked << question;
            return yes;
        };
    };

    ReaderRun run = importReaderFile(reader, file("first.pay", {line("D1"), line("D2")}, "\r\n"), {}, answer(false));
    ASSERT_EQ(run.end, ReaderEnd::Imported) << run.message.toStdString();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(count(ACCESS_QzA93()), 2);

    // The same two lines in another order with LF ends, a new one before them, and one of another
    // amount: No leaves the two out.
    run = importReaderFile(reader, file("again.pay", {line("D3"), line("D2"), line("D1"), line("D1", "799.99")}, "\n"), {},
                           answer(false));
    ASSERT_EQ(run.end, ReaderEnd::Imported) << run.message.toStdString();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("Lines 2-3: imported before"))) << asked[0].toStdString();
    EXPECT_EQ(run.outcome.staged, 2);
    EXPECT_EQ(run.outcome.known, 2);
    EXPECT_TRUE(run.message.contains(QStringLiteral("2 lines had been imported before"))) << run.message.toStdString();
    EXPECT_EQ(count(ACCESS_QzA93()), 4);

    // Nothing but lines sent before: refused whole, nothing asked, the file keeps its name.
    const QString twice = file("twice.pay", {line("D2"), line("D3")}, "\n");
    run = importReaderFile(reader, twice, {}, answer(true));
    EXPECT_EQ(run.end, ReaderEnd::NotRead);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(run.message.contains(QStringLiteral("Lines 1-2: imported before"))) << run.message.toStdString();
    EXPECT_TRUE(QFile::exists(twice));
    EXPECT_EQ(count(ACCESS_QzA93()), 4);

    // Yes stages them again.
    run = importReaderFile(reader, file("yes.pay", {line("D4"), line("D1")}, "\r\n"), {}, answer(true));
    ASSERT_EQ(run.end, ReaderEnd::Imported) << run.message.toStdString();
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(run.outcome.staged, 2);
    EXPECT_EQ(count(ACCESS_QzA93()), 6);

    // A line paid already: a payment of the note's agent with the note as its reference, the
    // date and the amount. The same payment of another agent is not this line.
    for (rt::FileManager *f : {&ACCESS_MrDelNH(), &ACCESS_MrPayH()})
        ASSERT_TRUE(f->open());
    ACCESS_MrDelNH().primeRecord();
    mdtest::setText(DELNH().DNNumber, "D5");
    DELNH().AgentNumber = 4;
    ASSERT_TRUE(ACCESS_MrDelNH().insert());
    const auto pay = [](quint32 agent) {
        ACCESS_MrPayH().primeRecord();
        PAYH().PayAutoNumber = qint32(agent);
        PAYH().AgentNumber = agent;
        PAYH().DatePaid = rt::dayNumber(2021, 3, 5);
        mdtest::setText(PAYH().Reference, "D5");
        PAYH().TotalPaid = 800.00;
        ASSERT_TRUE(ACCESS_MrPayH().insert());
    };
    pay(9);
    for (rt::FileManager *f : {&ACCESS_MrDelNH(), &ACCESS_MrPayH()})
        f->close();
    ACCESS_QzA93().file().close();
    run = importReaderFile(reader, file("paid.pay", {line("D5")}, "\n"), {}, answer(false));
    ASSERT_EQ(run.end, ReaderEnd::Imported) << run.message.toStdString();
    EXPECT_EQ(count(ACCESS_QzA93()), 7);
    // The staged line is transferred and gone; the payment of its own agent stands.
    ACCESS_QzA93().file().set(-1);
    while (ACCESS_QzA93().file().next()) {
        if (text(A93().OrvaDeliveryNo) == "D5") {
            ASSERT_TRUE(ACCESS_QzA93().file().remove());
        }
    }
    ASSERT_TRUE(ACCESS_MrPayH().open());
    pay(4);
    ACCESS_MrPayH().close();
    ACCESS_QzA93().file().close();
    run = importReaderFile(reader, file("paidagain.pay", {line("D5")}, "\r\n"), {}, answer(true));
    EXPECT_EQ(run.end, ReaderEnd::NotRead) << run.message.toStdString();
    EXPECT_TRUE(run.message.contains(QStringLiteral("Line 1: imported before"))) << run.message.toStdString();
    EXPECT_EQ(count(ACCESS_QzA93()), 6);

    // The same line twice in one file: the second is named and, on No, left out.
    run = importReaderFile(reader, file("double.pay", {line("D7"), line("D7")}, "\n"), {}, answer(false));
    ASSERT_EQ(run.end, ReaderEnd::Imported) << run.message.toStdString();
    ASSERT_EQ(asked.size(), 3);
    EXPECT_TRUE(asked[2].contains(QStringLiteral("Line 2: the same note, date and amount as an earlier line of this file")))
        << asked[2].toStdString();
    EXPECT_EQ(run.outcome.staged, 1);
    EXPECT_EQ(count(ACCESS_QzA93()), 7);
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

// The peak resident memory, in bytes, of a program of its own that imports `path` into this data
// set with the TechnoFresh sales reader (as the program itself measures it); `exitCode` 0 when it
// imported the file, 4 when not.
qint64 importersPeak(const QString &path, int *exitCode)
{
    QProcess helper;
    if (!importtest::startStation(helper, {path}))
        return -1;
    helper.closeWriteChannel();   // no waiting once the staging committed
    if (!helper.waitForFinished(120000))
        return -1;
    *exitCode = helper.exitStatus() == QProcess::NormalExit ? helper.exitCode() : -1;
    for (const QByteArray &line : helper.readAllStandardOutput().split('\n'))
        if (line.startsWith("PEAK "))
            return line.mid(5).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// What an import needs follows its file's size, not its lines: beyond what the same program needs
// for a file of one line, a file of one-character lines (each refused), one of empty lines, and
// one of sales lines take less than twice their size at their peak, beside the data set's page
// cache (32 MiB, which the staging of many rows fills whatever their file).
TEST_F(ReaderFiles, AnImportsMemoryFollowsItsFilesSizeWhateverItsLines)
{
    constexpr qint64 Size = 8 << 20, PageCache = 32 << 20;
    const QByteArray sale = "\"17\",x,\"2023-03-25\",12,a,b,150.50,PR01 DN12345,JHB,Johannesburg Agents,APPLES,GOLDEN,"
                            "CLASS1,CARTON 12.5KG,LOOSE\r\n";
    const auto write = [](const char *name, const QByteArray &line, qint64 size) {
        const QString path = QDir::current().filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray part = line.repeated(qMax<qint64>(1, qMin<qint64>(size, 1 << 20) / line.size()));
        for (qint64 written = 0; written < size; written += part.size())
            f.write(part);
        return path;
    };
    int exitCode = -1;
    const qint64 base = importersPeak(write("one_sales", sale, 1), &exitCode);
    ASSERT_GT(base, 0);
    EXPECT_EQ(exitCode, 0);
    const struct
    {
        const char *name;
        QByteArray line;
        int exitCode;
        qint64 cache;   // what the staging's page cache may add
    } cases[] = {
        {"short_sales", "x\n", 4, PageCache},
        {"empty_sales", "\n", 4, PageCache},   // nothing to import
        {"many_sales", sale, 0, PageCache},
        // One line as long as the file, refused for its length: nothing is staged, and the line
        // is never decoded beyond what its length needs.
        {"long_sales", QByteArray(Size, 'x'), 4, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(c.name, c.line, Size);
        const qint64 size = QFileInfo(path).size();
        const qint64 peak = importersPeak(path, &exitCode);
        EXPECT_EQ(exitCode, c.exitCode);
        EXPECT_LT(peak - base, 2 * size + c.cache) << "peak " << peak << " beside " << base << " for " << size << " bytes";
    }
}

// A sales file whose staging committed counts as read, even when the program was killed before
// the file took its history name: imported again from that name it stages nothing and takes the
// name. The same content under another name (a copy) is refused as imported before.
TEST_F(ReaderFiles, ASalesFileIsStagedOnceEvenWhenKilledBeforeItsRename)
{
    const QString path = writeSales("feb_sales", 3);
    QProcess helper;
    ASSERT_NO_FATAL_FAILURE(stageAtAnotherStation(helper, path));
    ASSERT_EQ(helper.readLine().trimmed(), "STAGED");
    helper.kill();   // SIGKILL, after the staging's commit and before the rename
    ASSERT_TRUE(helper.waitForFinished(10000));
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(count(ACCESS_QzA91()), 3);

    ReaderRun run = importReaderFile(salesReader(MarketService::TechnoFresh), path);
    EXPECT_EQ(run.end, ReaderEnd::Imported) << run.message.toStdString();
    EXPECT_EQ(run.outcome.staged, 0);
    EXPECT_TRUE(run.moved);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QFile::exists(historyName(path)));
    EXPECT_TRUE(run.message.contains(QStringLiteral("was imported before"))) << run.message.toStdString();
    EXPECT_EQ(count(ACCESS_QzA91()), 3);

    // A copy of it, under another name, with the other service's reader.
    const QString copy = QDir::current().filePath(QStringLiteral("copy_sales"));
    ASSERT_TRUE(QFile::copy(historyName(path), copy));
    for (const MarketService service : {MarketService::TechnoFresh, MarketService::Agritel}) {
        run = importReaderFile(salesReader(service), copy);
        EXPECT_EQ(run.end, ReaderEnd::NotRead) << run.message.toStdString();
        EXPECT_EQ(run.message, QStringLiteral("This sales file was imported before; it is not imported again."));
        EXPECT_TRUE(QFile::exists(copy));
        EXPECT_EQ(count(ACCESS_QzA91()), 3);
    }
}

// Two stations import one file at once: the second read it before the first committed, and its
// staging meets the first one's record of the file. It stages nothing and says the file was
// imported before, not "0 lines imported".
TEST_F(ReaderFiles, TheSecondOfTwoStationsImportingOneFileIsToldItWasImportedBefore)
{
    const QString path = writeSales("feb_sales", 2);
    int step = 0;
    // Between this station's reading and its staging, the other station imports the file whole.
    const WorkRunner run = [&](const std::function<void(ReaderWork &)> &work) {
        if (++step == 2) {
            QProcess other;
            ASSERT_NO_FATAL_FAILURE(stageAtAnotherStation(other, path));
            other.write("\n");
            ASSERT_TRUE(other.waitForFinished(rt::test::HangMs));
            ASSERT_EQ(other.exitCode(), 0);
        }
        ReaderWork here;
        work(here);
    };
    const ReaderRun result = importReaderFile(salesReader(MarketService::TechnoFresh), path, run);
    EXPECT_NE(result.end, ReaderEnd::Imported);
    EXPECT_EQ(result.message, QStringLiteral("This sales file was imported before; it is not imported again."));
    EXPECT_TRUE(result.warning);
    EXPECT_EQ(count(ACCESS_QzA91()), 2);   // the other station's lines, once
    EXPECT_TRUE(QFile::exists(historyName(path)));
}

// The file is read and staged in the reader's work (which its window runs on a worker thread,
// its progress bar following the work's count): every line is counted as it is read, a refused
// one too, so the bar moves while the lines are read even when nothing is written; Cancel
// meanwhile stages nothing and leaves the file.
TEST_F(ReaderFiles, TheWorkCountsEveryLineItReadsAndCancelStagesNothing)
{
    const QByteArray line = "ABJHB,x,DN777,PEARS,PACKHAM,BOX,1A,05/03/2021,10,2.50\r\n";
    const auto file = [](const char *name, const QByteArray &bytes) {
        const QString path = QDir::current().filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    std::vector<std::pair<qint64, qint64>> counted;   // done, total at the end of each step
    bool cancel = false;
    const WorkRunner run = [&](const std::function<void(ReaderWork &)> &work) {
        ReaderWork step;
        step.cancel = cancel && !counted.empty();   // Cancel pressed while the lines are staged
        work(step);
        counted.emplace_back(step.done.load(), step.total.load());
    };
    const QString refused = file("refused_sales", line + line + line + QByteArray(line).replace("05/03/2021", "31/02/2021"));
    ReaderRun result = importReaderFile(salesReader(MarketService::Agritel), refused, run);
    EXPECT_EQ(result.end, ReaderEnd::LinesRefused);
    ASSERT_EQ(counted.size(), 2u);   // the reading, then the staging
    EXPECT_EQ(counted[1], (std::pair<qint64, qint64>(4, 4)));
    EXPECT_EQ(count(ACCESS_QzA91()), 0);

    counted.clear();
    cancel = true;
    const QString cancelled = file("cancelled_sales", line + line);
    result = importReaderFile(salesReader(MarketService::Agritel), cancelled, run);
    EXPECT_EQ(result.end, ReaderEnd::Cancelled);
    EXPECT_EQ(count(ACCESS_QzA91()), 0);
    EXPECT_TRUE(QFile::exists(cancelled));
    // Not remembered as read: imported again, it is staged.
    cancel = false;
    result = importReaderFile(salesReader(MarketService::Agritel), cancelled, run);
    EXPECT_EQ(result.end, ReaderEnd::Imported) << result.message.toStdString();
    EXPECT_EQ(count(ACCESS_QzA91()), 2);
}

// A file still being written when it is imported (a download, a copy over the network): what
// was read is not staged in part, the file keeps its name, and the user is told to import it
// again once it is complete; then every line is staged once. Between the reading and the staging,
// and again between the staging and the rename, the writer goes on into the file.
TEST_F(ReaderFiles, AFileStillBeingWrittenIsNeitherStagedInPartNorRenamed)
{
    const auto append = [](const QString &path, int lines) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        for (int i = 0; i < lines; ++i)
            f.write("\"99\",x,\"2023-03-25\",12,a,b,150.50,PR01 DN12345,JHB,Johannesburg Agents,APPLES,GOLDEN,CLASS1,CARTON,LOOSE\r\n");
    };
    const auto changed = [](const QString &path) {
        return QStringLiteral("The file %1 changed while it was read (is it still being written?): import it again when it is complete.")
            .arg(QFileInfo(path).absoluteFilePath());
    };
    const QString path = writeSales("growing_sales", 3);
    int step = 0;
    const WorkRunner writerGoesOn = [&](const std::function<void(ReaderWork &)> &work) {
        if (++step == 2)   // the staging: the file has grown since it was read
            append(path, 2);
        ReaderWork here;
        work(here);
    };
    ReaderRun run = importReaderFile(salesReader(MarketService::TechnoFresh), path, writerGoesOn);
    EXPECT_NE(run.end, ReaderEnd::Imported);
    EXPECT_TRUE(run.message.contains(changed(path))) << run.message.toStdString();
    EXPECT_TRUE(run.warning);
    EXPECT_EQ(count(ACCESS_QzA91()), 0);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(historyName(path)));

    // The file grows once its lines are staged, before its rename: it keeps its name.
    ReaderSettings afterStaging = salesReader(MarketService::TechnoFresh);
    const auto stage = afterStaging.stage;
    afterStaging.stage = [&](const ImportText &text, ReaderWork &work, const StagedFile *remember) {
        StageOutcome outcome = stage(text, work, remember);
        append(path, 1);
        return outcome;
    };
    run = importReaderFile(afterStaging, path);
    EXPECT_FALSE(run.moved);
    EXPECT_TRUE(run.warning);
    EXPECT_TRUE(run.message.contains(QStringLiteral("changed after its lines were read and imported"))) << run.message.toStdString();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(historyName(path)));
    EXPECT_EQ(count(ACCESS_QzA91()), 5);

    // Complete, the file's lines beyond those are imported from a file of their own, once.
    const QString rest = writeSales("rest_sales", 1);
    run = importReaderFile(salesReader(MarketService::TechnoFresh), rest);
    EXPECT_EQ(run.end, ReaderEnd::Imported) << run.message.toStdString();
    EXPECT_EQ(count(ACCESS_QzA91()), 6);

    // A complete file is imported whole and takes its history name.
    const QString whole = writeSales("whole_sales", 4);
    run = importReaderFile(salesReader(MarketService::TechnoFresh), whole);
    EXPECT_EQ(run.end, ReaderEnd::Imported) << run.message.toStdString();
    EXPECT_TRUE(run.moved);
    EXPECT_EQ(count(ACCESS_QzA91()), 10);
}

// A device, a pipe, a folder, a file the system makes up as it is read (/proc, /sys) or a file
// beyond the limit typed as the file is refused with a reason of its own case before anything
// of it is read (a device or a pipe may never end, and the size of any of them but the last says
// nothing), in the user's language, by every reader: a pallet file is not called a market-data
// file.
TEST_F(ReaderFiles, OnlyARegularFileIsRead)
{
    const QString fifo = QDir::current().filePath(QStringLiteral("pipe_sales"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir::current().mkdir(QStringLiteral("folder_sales")));
    const QString folder = QDir::current().filePath(QStringLiteral("folder_sales"));
    // Beyond the limit by a byte, and holding nothing on the disk.
    const QString large = QDir::current().filePath(QStringLiteral("large_pallets.csv"));
    {
        QFile f(large);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(MaxImportFileBytes + 1));
    }
    const auto device = [](const QString &path) {
        return std::pair{QStringLiteral("%1 is not a file that can be imported (it is a device, a pipe or a folder): choose a file.").arg(path),
                         QStringLiteral("%1 is nie 'n lêer wat ingevoer kan word nie (dit is 'n toestel, 'n pyp of 'n vouer): kies 'n lêer.").arg(path)};
    };
    const auto system = [](const QString &path) {
        return std::pair{QStringLiteral("%1 is a file that the system makes up as it is read (under /proc or /sys), not one that "
                                        "holds data: choose a file.").arg(path),
                         QStringLiteral("%1 is 'n lêer wat die stelsel opmaak terwyl dit gelees word (onder /proc of /sys), nie "
                                        "een wat data bevat nie: kies 'n lêer.").arg(path)};
    };
    struct Case
    {
        QString path;
        const ReaderSettings *reader;
        std::pair<QString, QString> reason;
    };
    const ReaderSettings *sales = &salesReader(MarketService::TechnoFresh);
    QList<Case> cases{
        {QStringLiteral("/dev/zero"), sales, device(QStringLiteral("/dev/zero"))},
        {fifo, sales, device(fifo)},
        {folder, sales, device(folder)},
        {QStringLiteral("/proc/self/status"), sales, system(QStringLiteral("/proc/self/status"))},
        {large, &palletReader(),
         {QStringLiteral("The file %1 is too large to be read: it holds more than 256 MB.").arg(large),
          QStringLiteral("Die lêer %1 is te groot om gelees te word: dit bevat meer as 256 MB.").arg(large)}},
    };
    // A sysfs file claims 4096 bytes and gives fewer (it was told it changed while it was read).
    for (const QString &sys : {QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"), QStringLiteral("/sys/devices/system/cpu/online")})
        if (QFileInfo(sys).isFile())
            cases.append({sys, sales, system(sys)});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        for (const int language : {1, 2}) {
            GLO_LANGUAGENO() = language;
            const ReaderRun run = importReaderFile(*c.reader, c.path);
            EXPECT_EQ(run.end, ReaderEnd::NotRead);
            EXPECT_EQ(run.message, language == 1 ? c.reason.first : c.reason.second);
        }
    }
    GLO_LANGUAGENO() = 1;
    EXPECT_EQ(count(ACCESS_QzA91()), 0);
}

// A file with nothing to stage is not reported as imported: the user is told there was nothing
// to import and why, and the file keeps its name.
TEST_F(ReaderFiles, AFileWithNothingToImportSaysSoAndKeepsItsName)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *why;
    } cases[] = {
        {"empty_sales", "", "The file is empty."},
        {"bom_sales", "\xEF\xBB\xBF", "Its lines are empty."},
        {"blank_sales", "\r\n\r\n\n", "Its lines are empty."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir::current().filePath(QString::fromLatin1(c.name));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        for (const ReaderSettings &s : {salesReader(MarketService::TechnoFresh), paymentReader(MarketService::Agritel)}) {
            const ReaderRun run = importReaderFile(s, path);
            EXPECT_EQ(run.end, ReaderEnd::NotRead);
            EXPECT_EQ(run.message, QStringLiteral("Nothing was imported: %1 holds nothing to import.|%2").arg(path, QString::fromLatin1(c.why)));
            EXPECT_TRUE(run.warning);
            EXPECT_TRUE(QFile::exists(path));
            EXPECT_FALSE(QFile::exists(historyName(path)));
        }
    }
    EXPECT_EQ(count(ACCESS_QzA91()), 0);
    EXPECT_EQ(count(ACCESS_QzA93()), 0);
}

} // namespace
