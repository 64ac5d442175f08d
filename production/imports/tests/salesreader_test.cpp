// The sales readers: a TechnoFresh and an Agritel line staged field by field, lines refused with
// their reasons (never staged with shifted columns), a file staged in one go, and the history
// name a read file takes.
#include "production/imports/salesreader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "masterdatafixture.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/decimal.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"

using namespace zrv06::imports;
using mdtest::text;

namespace {

// Fifteen columns. The eighth, "PR01 DN12345", holds the producer code and the delivery note with
// a space between them, and the last two are staged as one packaging text. The line number and the
// date are quoted, which the refusal cases below depend on.
const QString technoFreshLine = QStringLiteral(
    "\"17\",x,\"2023-03-25\",12,a,b,150.50,PR01 DN12345,JHB,Johannesburg Agents,APPLES,GOLDEN,CLASS1,CARTON 12.5KG,LOOSE");
// The first column joins agent and market without a separator: "ABJHB" is staged as agent "AB" and
// market "JHB". The amount is not in the line; it comes from the last two columns, 10 units at
// 2.50.
const QString agritelLine = QStringLiteral("ABJHB,x,DN777,PEARS,PACKHAM,BOX,1A,05/03/2021,10,2.50");

TEST(SalesReader, TechnoFreshLineIsStagedFieldByField)
{
    QzA91Record row;
    QString reason;
    ASSERT_TRUE(parseSalesLine(MarketService::TechnoFresh, technoFreshLine, &row, &reason)) << qPrintable(reason);
    const quint16 lineNumber = row.LineNUmber;
    EXPECT_EQ(lineNumber, 17);
    // The text field takes eight characters, so the century is dropped here; StdDateSold keeps the
    // full date as a day number.
    EXPECT_EQ(text(row.DateSold), "23-03-25");
    const qint32 sold = row.StdDateSold;
    EXPECT_EQ(sold, rt::dayNumber(2023, 3, 25));
    const double quantity = row.QtySold, value = row.RandValue;
    EXPECT_DOUBLE_EQ(quantity, 12);
    EXPECT_DOUBLE_EQ(value, 150.50);
    EXPECT_EQ(text(row.ProducerCode), "PR01");
    EXPECT_EQ(text(row.DelNoteNumber), "DN12345");
    EXPECT_EQ(text(row.MarketCode), "JHB");
    EXPECT_EQ(text(row.Agent), "Johannesburg Agents");
    EXPECT_EQ(text(row.Product), "APPLES");
    EXPECT_EQ(text(row.Variety), "GOLDEN");
    EXPECT_EQ(text(row.Grade), "CLASS1");
    EXPECT_EQ(text(row.Packaging), "CARTON 12.5KG - LOOSE");
    const quint8 posted = row.Posted;
    const quint32 crop = row.CropNumber;
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(crop, 0u);
    // The line has no column for Posted, CropNumber or Count, and the row is declared without an
    // initialiser. They must still read as zero, because a staged row starts out unposted and
    // unmapped.
    EXPECT_EQ(rt::Decimal::fromPackedBcd(row.Count, 4, 0).toDouble(), 0);
}

TEST(SalesReader, AgritelLineStagesQuantityTimesUnitPrice)
{
    QzA91Record row;
    QString reason;
    ASSERT_TRUE(parseSalesLine(MarketService::Agritel, agritelLine, &row, &reason)) << qPrintable(reason);
    EXPECT_EQ(text(row.Agent), "AB");
    EXPECT_EQ(text(row.MarketCode), "JHB");
    EXPECT_EQ(text(row.DelNoteNumber), "DN777");
    EXPECT_EQ(text(row.Product), "PEARS");
    EXPECT_EQ(text(row.Variety), "PACKHAM");
    EXPECT_EQ(text(row.Packaging), "BOX");
    EXPECT_EQ(text(row.Grade), "1A");
    // The first eight characters of "05/03/2021" cut the year to "20", so the text alone no longer
    // tells the year. The day number below, 5 March 2021, is the one to rely on.
    EXPECT_EQ(text(row.DateSold), "05/03/20");
    const qint32 sold = row.StdDateSold;
    EXPECT_EQ(sold, rt::dayNumber(2021, 3, 5));
    const double value = row.RandValue;
    EXPECT_DOUBLE_EQ(value, 25.00);
    const quint16 lineNumber = row.LineNUmber;
    // An Agritel line carries neither a line number nor a producer code, so these stay zero and
    // empty instead of taking a neighbouring column.
    EXPECT_EQ(lineNumber, 0);
    EXPECT_EQ(text(row.ProducerCode), "");
}

TEST(SalesReader, RefusesLinesThatDoNotHold)
{
    // Each line breaks one rule: a unit behind the quantity, a 30 February, an unquoted line
    // number, a value of 300 digits with nothing after it, a day and month without leading zeros,
    // a currency letter before the price, a comma inside a quoted column, and dates whose day or
    // year has a digit too few or too many.
    const struct
    {
        MarketService service;
        QString line;
    } refused[] = {
        {MarketService::TechnoFresh,
         QStringLiteral("\"1\",x,\"2023-03-25\",12kg,a,b,150.50,PR01 DN1,JHB,AG,APPLES,GOLDEN,C1,CTN,L")},
        {MarketService::TechnoFresh,
         QStringLiteral("\"1\",x,\"2023-02-30\",12,a,b,150.50,PR01 DN1,JHB,AG,APPLES,GOLDEN,C1,CTN,L")},
        {MarketService::TechnoFresh,
         QStringLiteral("17,x,\"2023-03-25\",12,a,b,150.50,PR01 DN1,JHB,AG,APPLES,GOLDEN,C1,CTN,L")},
        {MarketService::TechnoFresh,
         QStringLiteral("\"1\",x,\"2023-03-25\",12,a,b,") + QString(300, QLatin1Char('9'))},
        {MarketService::Agritel, QStringLiteral("ABJHB,x,DN777,PEARS,PACKHAM,BOX,1A,5/3/2021,10,2.50")},
        {MarketService::Agritel, QStringLiteral("ABJHB,x,DN777,PEARS,PACKHAM,BOX,1A,05/03/2021,10,R2.50")},
        // a quoted producer code holding a comma shifts the number columns
        {MarketService::TechnoFresh,
         QStringLiteral("\"1\",x,\"2023-03-25\",12,a,b,\"Smith, J\",150.50,PR01 DN1,JHB,AG,APPLES,GOLDEN,C1,CTN,L")},
        {MarketService::TechnoFresh,
         QStringLiteral("\"1\",x,\"2023-03-2\",12,a,b,150.50,PR01 DN1,JHB,AG,APPLES,GOLDEN,C1,CTN,L")},
        {MarketService::Agritel, QStringLiteral("ABJHB,x,DN777,PEARS,PACKHAM,BOX,1A,05/03/202,10,2.50")},
        {MarketService::Agritel, QStringLiteral("ABJHB,x,DN777,PEARS,PACKHAM,BOX,1A,05/03/20211,10,2.50")},
    };
    for (const auto &c : refused) {
        // Names the line in a failure message, since all cases share the same two expectations.
        SCOPED_TRACE(qPrintable(c.line));
        QzA91Record row;
        QString reason;
        EXPECT_FALSE(parseSalesLine(c.service, c.line, &row, &reason));
        // A refusal must come with its reason; stageSalesLines hands it on with the line number.
        EXPECT_FALSE(reason.isEmpty());
    }
}

TEST(SalesReader, HistoryNameReplacesOnlyTheFilesOwnExtension)
{
    // A dot in a folder name such as "set.1" is not an extension, so "_Sales" there gains ".his"
    // and the folder stays as it is. With several dots only the last part goes: "a.b.sales"
    // becomes "a.b.his".
    const struct
    {
        const char *path, *history;
    } cases[] = {
        {"/data/set1/sales.csv", "/data/set1/sales.his"},
        {"/data/set.1/Feb.pay", "/data/set.1/Feb.his"},
        {"/data/set.1/_Sales", "/data/set.1/_Sales.his"},
        {"/data/a.b.sales", "/data/a.b.his"},
        {"_Pay", "_Pay.his"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(historyName(QString::fromLatin1(c.path)), QString::fromLatin1(c.history));
}

TEST(SalesReader, MovingToHistoryReplacesOnlyTheOlderHistoryFile)
{
    QTemporaryDir dir;
    // ASSERT_TRUE returns from the lambda only, so after a failed open the test is marked failed
    // but its body runs on. The content reaches the disk when f is destroyed at the end of each
    // call.
    const auto write = [&dir](const char *name, const char *content) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    };
    write("sales.csv", "new");
    write("sales.his", "old");
    // A bystander with the same base name and no extension, which the move must leave alone.
    write("sales", "other");
    QString error;
    // The target "sales.his" already exists, and QFile::rename does not overwrite a file, so the
    // replacement has to be made explicitly.
    ASSERT_TRUE(moveToHistory(dir.filePath("sales.csv"), &error));
    EXPECT_FALSE(QFile::exists(dir.filePath("sales.csv")));
    QFile his(dir.filePath("sales.his"));
    ASSERT_TRUE(his.open(QIODevice::ReadOnly));
    EXPECT_EQ(his.readAll(), "new");
    EXPECT_TRUE(QFile::exists(dir.filePath("sales")));
    EXPECT_FALSE(moveToHistory(dir.filePath("missing.csv"), &error));
    EXPECT_FALSE(error.isEmpty());
}

// Gives the staging test the master data fixture; the other tests need no record files and use
// plain TEST.
class SalesStaging : public mdtest::MasterTest
{
};

TEST_F(SalesStaging, AFileIsStagedAfterEarlierRowsOrNotAtAll)
{
    // One Agritel row is stored first, so that a refused file can be seen to leave it alone and an
    // accepted file to be added behind it.
    QzA91Record earlier;
    QString reason;
    ASSERT_TRUE(parseSalesLine(MarketService::Agritel, agritelLine, &earlier, &reason));
    ASSERT_TRUE(ACCESS_QzA91().open());
    A91() = earlier;
    ASSERT_TRUE(ACCESS_QzA91().file().add());

    // Month 13 makes the line invalid. The empty second line is neither staged nor refused but
    // still counts, so the bad lines are reported as 3 and 4, the numbers a user sees in the file.
    const QString bad = QStringLiteral("\"2\",x,\"2023-13-01\",1,a,b,1,PR01 D2,JHB,AG,P,V,G,C,L");
    const StagedSales refused = stageSalesLines(MarketService::TechnoFresh, {technoFreshLine, QString(), bad, bad});
    // ok stays true because refused lines are not a failure of the run. The good first line is
    // held back too, so the file still has one record.
    EXPECT_TRUE(refused.ok) << qPrintable(refused.error);
    EXPECT_EQ(refused.staged, 0);
    ASSERT_EQ(refused.rejected.size(), 2);
    EXPECT_EQ(refused.rejected.at(0).lineNumber, 3);
    EXPECT_EQ(refused.rejected.at(1).lineNumber, 4);
    EXPECT_EQ(ACCESS_QzA91().file().records(), 1);

    const StagedSales staged = stageSalesLines(MarketService::TechnoFresh, {technoFreshLine, QString(), technoFreshLine});
    EXPECT_TRUE(staged.ok) << qPrintable(staged.error);
    EXPECT_EQ(staged.staged, 2);
    EXPECT_TRUE(staged.rejected.isEmpty());
    // One earlier row and two new ones; the blank line between them adds none.
    EXPECT_EQ(ACCESS_QzA91().file().records(), 3);
    rt::RecordFile &rows = ACCESS_QzA91().file();
    // Positions before the first record, so that next() walks the rows in stored order, each read
    // into the A91() buffer.
    rows.set(-1);
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(text(A91().DelNoteNumber), "DN777");
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(text(A91().DelNoteNumber), "DN12345");
    ACCESS_QzA91().close();
}

TEST(RejectedLines, EachReasonNamesItsLinesInRuns)
{
    const QList<RejectedLine> rejected = {{3, "column 3 is not a date"}, {4, "column 3 is not a date"},
                                          {5, "column 3 is not a date"}, {7, "column 9 is not a number"},
                                          {9, "column 3 is not a date"}};
    EXPECT_EQ(rejectedLinesText(rejected), "Lines 3-5, 9: column 3 is not a date|Line 7: column 9 is not a number");
    // Past the numbers shown the rest are counted, and so are the lines of reasons past those shown.
    EXPECT_EQ(rejectedLinesText(rejected, 1, 1), "Lines 3-5 and 1 more: column 3 is not a date|... and 1 more.");
}

// A file whose every line is refused keeps the reasons of its first lines and counts the rest.
TEST(RejectedLines, TheFirstRefusedLinesAreNamedAndTheRestCounted)
{
    RejectedLines rejected;
    // Five lines more than are kept: size() stops at NamedLines while total() goes on counting,
    // and the difference is the "5 more lines" at the end of the text.
    for (int line = 1; line <= RejectedLines::NamedLines + 5; ++line)
        rejected.add(line, QStringLiteral("column 3 is not a date"));
    EXPECT_EQ(rejected.size(), RejectedLines::NamedLines);
    EXPECT_EQ(rejected.total(), RejectedLines::NamedLines + 5);
    EXPECT_TRUE(rejectedLinesText(rejected).endsWith("|... and 5 more lines.")) << rejectedLinesText(rejected).toStdString();
}

} // namespace
