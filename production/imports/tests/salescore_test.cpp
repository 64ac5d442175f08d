// Staged sales rows over real record files: the learned code mappings, the probable delivery
// notes, and the transfer into sales advices with market deductions, a row or a batch of rows to a
// transaction.
#include <sys/stat.h>

#include <cstring>
#include <vector>

#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/importfiles.h"
#include "base/dictionary/tradefiles.h"
#include "masterdatafixture.h"
#include "production/imports/salesmapping.h"
#include "production/imports/salesmatching.h"
#include "production/imports/salestransfer.h"
#include "production/imports/stagedfiles.h"
#include "production/imports/stagingbrowse.h"
#include "runtime/records/references.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/decimal.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"

using namespace zrv06::imports;
using mdtest::setText;
using mdtest::text;

namespace {

const qint32 saleDay = rt::dayNumber(2023, 3, 25);

class SalesCore : public mdtest::MasterTest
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
        return {&ACCESS_QzA91(), &ACCESS_QzA92(), &ACCESS_MrDelNH(), &ACCESS_MrDelND(), &ACCESS_MrSAdv(),
                &ACCESS_MrMDed(), &ACCESS_MrAccs(), &ACCESS_MrPack()};
    }

    // A note of agent 5 at market 3; returns its header number.
    static quint32 addNote(const char *number, qint32 date)
    {
        ACCESS_MrDelNH().primeRecord();
        setText(DELNH().DNNumber, number);
        DELNH().DNDate = date;
        DELNH().AgentNumber = 5;
        DELNH().MarketNumber = 3;
        const rt::ReferencesNotChecked unchecked;
        EXPECT_TRUE(ACCESS_MrDelNH().insert());
        return DELNH().HAutoNumber;
    }
    static qint32 addLine(quint32 header, double loaded, double sold = 0, quint16 variety = 0, quint32 pack = 1)
    {
        ACCESS_MrDelND().primeRecord();
        DELND().HAutoNumber = header;
        DELND().QtyLoaded = loaded;
        DELND().QtySold = sold;
        DELND().CropNumber = 1;
        DELND().GradeNumber = 2;
        DELND().PackNumber = pack;
        DELND().VarietyNumber = variety;
        // The crop, grade and pack the core is tested without.
        const rt::ReferencesNotChecked unchecked;
        EXPECT_TRUE(ACCESS_MrDelND().insert());
        return DELND().ItemAutoNumber;
    }
    // A staged row of crop 1, grade 2, pack 1 for agent 5; returns its position.
    static qint64 stage(const char *note, double quantity, double value, quint16 variety = 0)
    {
        ACCESS_QzA91().file().clearBuffer();
        setText(A91().DelNoteNumber, note);
        A91().AgentNumber = 5;
        A91().CropNumber = 1;
        A91().GradeNumber = 2;
        A91().PackNumber = 1;
        A91().VarietyNumber = variety;
        A91().QtySold = quantity;
        A91().RandValue = value;
        A91().StdDateSold = saleDay;
        EXPECT_TRUE(ACCESS_QzA91().file().add());
        return ACCESS_QzA91().file().position();
    }
    static void addDeduction(qint32 account, quint16 type, double amount, quint8 deductType, quint16 sequence,
                             bool withAccount = true, qint32 market = 3)
    {
        if (withAccount) {
            ACCESS_MrAccs().file().clearBuffer();
            ACCS().AccNumber = account;
            setText(ACCS().AccCode, qPrintable(QStringLiteral("A%1").arg(account)));
            ACCS().TypeOfDeduction = type;
            EXPECT_TRUE(ACCESS_MrAccs().file().add());
        }
        ACCESS_MrMDed().file().clearBuffer();
        MDED().MarketNumber = market;
        MDED().CropNumber = 1;
        MDED().AccNumber = account;
        EXPECT_TRUE(rt::Decimal::fromDouble(amount, 6).toPackedBcd(MDED().Amount, 8, 6));
        MDED().DeductType = deductType;
        MDED().SequenceNumber = sequence;
        // A row may name an account (and a market or crop) on no file, as rows from before may.
        const rt::ReferencesNotChecked fromBefore;
        EXPECT_TRUE(ACCESS_MrMDed().file().add());
    }
    static std::vector<MrSAdvRecord> advices()
    {
        std::vector<MrSAdvRecord> all;
        ACCESS_MrSAdv().file().set(-1);
        while (ACCESS_MrSAdv().next())
            all.push_back(SADV());
        return all;
    }
    // Transfers `rows` in one transaction, as a batch of the Transfer does; how many warnings there
    // were after each row.
    static std::vector<qsizetype> transferInOneBatch(const std::vector<qint64> &rows, QList<TransferWarning> *warnings)
    {
        std::vector<qsizetype> after;
        QString error;
        rt::Transaction transaction;
        EXPECT_TRUE(transaction.begin(1, salesTransferFiles()));
        TransferBatch batch;
        for (const qint64 row : rows) {
            EXPECT_TRUE(ACCESS_QzA91().file().getPosition(row));
            EXPECT_EQ(transferStagedRow(warnings, &error, batch), RowTransfer::Posted) << qPrintable(error);
            after.push_back(warnings->size());
        }
        EXPECT_TRUE(batch.close(warnings));
        EXPECT_TRUE(transaction.commit());
        return after;
    }
    static QzA91Record rowAt(qint64 position)
    {
        EXPECT_TRUE(ACCESS_QzA91().file().getPosition(position));
        return A91();
    }
};

TEST_F(SalesCore, ARowMappedByHandIsLearnedForTheNextRowOfTheSameTexts)
{
    const auto stageTexts = [](const char *market) {
        ACCESS_QzA91().file().clearBuffer();
        setText(A91().MarketCode, market);
        setText(A91().Product, "APPLES");
        setText(A91().Variety, "GOLDEN");
        setText(A91().Grade, "CLASS1");
        setText(A91().Packaging, "CARTON");
        setText(A91().Agent, "Jhb Agents");
    };
    stageTexts("JHB");
    EXPECT_FALSE(applyLearnedMapping());
    A91().MarketNumber = 3;
    A91().AgentNumber = 5;
    A91().CropNumber = 1;
    A91().VarietyNumber = 4;
    A91().GradeNumber = 2;
    A91().PackNumber = 6;
    ASSERT_TRUE(learnMapping());

    stageTexts("JHB");
    ASSERT_TRUE(applyLearnedMapping());
    const quint32 market = A91().MarketNumber, agent = A91().AgentNumber, pack = A91().PackNumber;
    const quint16 variety = A91().VarietyNumber;
    EXPECT_EQ(market, 3u);
    EXPECT_EQ(agent, 5u);
    EXPECT_EQ(variety, 4);
    EXPECT_EQ(pack, 6u);

    // Another market text is a new combination; its other texts default field by field.
    stageTexts("jhb");
    EXPECT_FALSE(applyLearnedMapping());
    fillSingleFieldDefaults();
    const quint32 defaultMarket = A91().MarketNumber, defaultCrop = A91().CropNumber;
    EXPECT_EQ(defaultMarket, 3u);
    EXPECT_EQ(defaultCrop, 1u);
}

TEST_F(SalesCore, ProbableNotesFillALineOnlyUpToItsLoadedQuantity)
{
    const quint32 later = addNote("D2", saleDay + 1);
    addLine(later, 1000);
    const quint32 note = addNote("D1", saleDay);
    addLine(note, 100, 40);
    const qint64 r1 = stage("", 30, 300), r2 = stage("", 30, 300), r3 = stage("", 30, 300);
    const qint64 named = stage("D9", 30, 300);

    EXPECT_EQ(matchProbableNotes(), 2);
    EXPECT_EQ(text(rowAt(r1).DelNoteNumber), "D1");
    EXPECT_EQ(text(rowAt(r2).DelNoteNumber), "D1");
    EXPECT_EQ(text(rowAt(r3).DelNoteNumber), "");   // D2 is dated after the sale
    EXPECT_EQ(text(rowAt(named).DelNoteNumber), "D9");
}

TEST_F(SalesCore, ARowIsSharedOverItsFittingLinesByLoadedQuantity)
{
    const quint32 note = addNote("D1", saleDay);
    const qint32 first = addLine(note, 40);
    const qint32 second = addLine(note, 20, 0, 3);
    addLine(note, 50, 0, 0, 9);   // another pack: not fitting
    const qint64 row = stage("D1", 60, 600, 3);

    QList<TransferWarning> warnings;
    QString error;
    ASSERT_EQ(transferSalesRow(row, &warnings, &error), RowTransfer::Posted) << qPrintable(error);
    // Each line is checked against the row's whole quantity, as the warning has always done.
    ASSERT_EQ(warnings.size(), 2);
    for (const TransferWarning &w : warnings)
        EXPECT_TRUE(w.text.startsWith("Problems on Delivery # D1|")) << qPrintable(w.text);
    const std::vector<MrSAdvRecord> all = advices();
    ASSERT_EQ(all.size(), 2u);
    const qint32 item0 = all[0].ItemAutoNumber, item1 = all[1].ItemAutoNumber;
    const double q0 = all[0].QtySold, q1 = all[1].QtySold, p0 = all[0].PriceSold, i0 = all[0].SalesIncome,
                 i1 = all[1].SalesIncome;
    EXPECT_EQ(item0, first);
    EXPECT_EQ(item1, second);
    EXPECT_DOUBLE_EQ(q0, 40);
    EXPECT_DOUBLE_EQ(q1, 20);
    EXPECT_DOUBLE_EQ(p0, 10);
    EXPECT_DOUBLE_EQ(i0, 400);
    EXPECT_DOUBLE_EQ(i1, 200);
    const quint8 posted = rowAt(row).Posted;
    EXPECT_EQ(posted, 1);
    // The note follows its advices.
    setText(DELNH().DNNumber, "D1");
    ASSERT_TRUE(ACCESS_MrDelNH().fetch(DELNH_DNNUMBERKEY));
    const double sales = DELNH().TotalSales;
    EXPECT_DOUBLE_EQ(sales, 600);
    // A posted row is not transferred twice.
    EXPECT_EQ(transferSalesRow(row, &warnings, &error), RowTransfer::AlreadyPosted);
    EXPECT_EQ(advices().size(), 2u);
}

// A row of 30 sold for 100.00 over three lines that loaded 10 each: a price of 3.3333..., so
// 10 x 3.3333... = 33.3333... a line, kept as 33.33, 33.33 and, for the last line, what is left
// of the file's 100.00: 33.34. The note's sales are the 100.00 the file gives.
TEST_F(SalesCore, ARowsAmountIsSharedInCentsAndAddsUpToWhatTheFileGives)
{
    const quint32 note = addNote("D7", saleDay);
    for (int i = 0; i < 3; ++i)
        addLine(note, 10);
    const qint64 row = stage("D7", 30, 100.00);
    QList<TransferWarning> warnings;
    QString error;
    ASSERT_EQ(transferSalesRow(row, &warnings, &error), RowTransfer::Posted) << qPrintable(error);
    std::vector<double> incomes;
    for (const MrSAdvRecord &a : advices())
        incomes.push_back(double(a.SalesIncome));
    EXPECT_EQ(incomes, (std::vector<double>{33.33, 33.33, 33.34}));
    setText(DELNH().DNNumber, "D7");
    ASSERT_TRUE(ACCESS_MrDelNH().fetch(DELNH_DNNUMBERKEY));
    const double sales = DELNH().TotalSales;
    EXPECT_DOUBLE_EQ(sales, 100.00);
}

TEST_F(SalesCore, PercentageDeductionsTakeTheRunningNettOrTheIncome)
{
    const struct
    {
        quint8 deductType;
        double expected;
    } cases[] = {{2, 19.00}, {1, 20.00}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.deductType);
        for (rt::FileManager *f : {&ACCESS_MrMDed(), &ACCESS_MrAccs(), &ACCESS_MrSAdv(), &ACCESS_MrDelNH(),
                                   &ACCESS_MrDelND(), &ACCESS_QzA91()})
            ASSERT_TRUE(f->file().empty());
        addDeduction(1, 2, 10, c.deductType, 1);
        addDeduction(2, 2, 10, c.deductType, 2);
        addLine(addNote("D1", saleDay), 10);
        QList<TransferWarning> warnings;
        QString error;
        ASSERT_EQ(transferSalesRow(stage("D1", 10, 100), &warnings, &error), RowTransfer::Posted);
        const std::vector<MrSAdvRecord> all = advices();
        ASSERT_EQ(all.size(), 1u);
        const double deductions = all[0].Deductions;
        EXPECT_NEAR(deductions, c.expected, 1e-9);
    }
}

TEST_F(SalesCore, AMissingPackSkipsOnlyItsOwnDeductionAndIsReported)
{
    addDeduction(1, 1, 5, 1, 1);   // fixed 5.00
    addDeduction(2, 4, 1, 1, 2);   // per mass unit: the line's pack 1 is not in MrPack
    addDeduction(3, 1, 2, 1, 3);   // fixed 2.00
    addDeduction(4, 1, 50, 1, 4, false);   // its account is missing
    addLine(addNote("D1", saleDay), 10);
    QList<TransferWarning> warnings;
    QString error;
    ASSERT_EQ(transferSalesRow(stage("D1", 10, 100), &warnings, &error), RowTransfer::Posted);
    const double deductions = advices().at(0).Deductions;
    EXPECT_DOUBLE_EQ(deductions, 7.00);
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_EQ(warnings.at(0).text, "Unable to find Market Account ...");
    EXPECT_TRUE(warnings.at(1).text.contains("D1"));
}

// Three rows in one transaction, two on note D1 at market 3 (5.00 fixed, 10 % of the running
// nett, 0.25 a unit and a row whose account is missing) and one between them on D2 at market 4
// (1.00 fixed). Each sale is priced from its own market's rows, and each row of market 3 is told
// of the missing account:
//   10 for 100.00 at market 3: 5.00 + 10 % of 95.00 + 10 x 0.25 = 5.00 + 9.50 + 2.50 = 17.00
//   10 for 100.00 at market 4: 1.00
//   4 for 55.55 at market 3:   5.00 + 10 % of 50.55 + 4 x 0.25 = 5.00 + 5.055 + 1.00 = 11.055,
//                              11.06 in cents
TEST_F(SalesCore, TheRowsOfOneTransactionAreEachPricedFromTheirOwnMarketsDeductions)
{
    addDeduction(1, 1, 5, 1, 1);
    addDeduction(2, 2, 10, 2, 2);
    addDeduction(3, 3, 0.25, 1, 3);
    addDeduction(4, 1, 50, 1, 4, false);
    addDeduction(5, 1, 1, 1, 1, true, 4);
    addLine(addNote("D1", saleDay), 50);
    const quint32 other = addNote("D2", saleDay);
    DELNH().MarketNumber = 4;
    ASSERT_TRUE(ACCESS_MrDelNH().update());
    addLine(other, 50);
    QList<TransferWarning> warnings;
    EXPECT_EQ(transferInOneBatch({stage("D1", 10, 100.00), stage("D2", 10, 100.00), stage("D1", 4, 55.55)}, &warnings),
              (std::vector<qsizetype>{1, 1, 2}));
    std::vector<double> deductions;
    for (const MrSAdvRecord &a : advices())
        deductions.push_back(double(a.Deductions));
    EXPECT_EQ(deductions, (std::vector<double>{17.00, 1.00, 11.06}));
    ASSERT_EQ(warnings.size(), 2);
    for (const TransferWarning &w : warnings)
        EXPECT_EQ(w.text, "Unable to find Market Account ...");
}

TEST_F(SalesCore, RowsWithoutQuantityNoteOrFittingLineStayUnpostedAndWriteNothing)
{
    addLine(addNote("D1", saleDay), 10, 0, 7);
    const struct
    {
        const char *name;
        qint64 row;
        const char *message;
    } cases[] = {
        {"no quantity", stage("D1", 0, 100), "D1"},
        {"no note", stage("D404", 10, 100), "Cannot find delivery note # D404"},
        {"no note number", stage("", 10, 100), "Cannot find delivery note # "},
        {"variety of another line", stage("D1", 10, 100, 3), "Unable to find a match for the following ...|Delivery # - D1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QList<TransferWarning> warnings;
        QString error;
        EXPECT_EQ(transferSalesRow(c.row, &warnings, &error), RowTransfer::NotPosted);
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings.at(0).text.startsWith(QString::fromLatin1(c.message)) || warnings.at(0).text.contains(c.message))
            << qPrintable(warnings.at(0).text);
        const quint8 posted = rowAt(c.row).Posted;
        EXPECT_EQ(posted, 0);
    }
    EXPECT_TRUE(advices().empty());
}

// The rows of one transaction of a Transfer: each row's line check counts what the rows before it
// sold on the line (50 loaded; 30 sold by the first row, so the second row's 30 is more than was
// loaded), and the note is re-posted once from all their advices (60 sold, 30 x 10.00 + 30 x
// 12.00 = 660.00 of sales) before the transaction commits, both rows marked posted with it.
TEST_F(SalesCore, TheRowsOfOneTransactionAreCheckedAgainstWhatTheRowsBeforeThemSold)
{
    const qint32 line = addLine(addNote("D1", saleDay), 50);
    const qint64 rows[] = {stage("D1", 30, 300), stage("D1", 30, 360)};
    QList<TransferWarning> warnings;
    EXPECT_EQ(transferInOneBatch({rows[0], rows[1]}, &warnings), (std::vector<qsizetype>{0, 1}));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.at(0).text.startsWith("Problems on Delivery # D1|More sold")) << qPrintable(warnings.at(0).text);
    for (const qint64 row : rows) {
        const quint8 posted = rowAt(row).Posted;
        EXPECT_EQ(posted, 1);
    }
    EXPECT_EQ(advices().size(), 2u);
    ACCESS_MrDelND().file().clearBuffer();
    DELND().ItemAutoNumber = line;
    ASSERT_TRUE(ACCESS_MrDelND().fetch(DELND_ITEMAUTONUMBERKEY));
    const double sold = DELND().QtySold, income = DELND().SalesIncome;
    EXPECT_DOUBLE_EQ(sold, 60);
    EXPECT_DOUBLE_EQ(income, 660);
    setText(DELNH().DNNumber, "D1");
    ASSERT_TRUE(ACCESS_MrDelNH().fetch(DELNH_DNNUMBERKEY));
    const double sales = DELNH().TotalSales;
    EXPECT_DOUBLE_EQ(sales, 660);
}

// The clean-up after a Transfer: the posted rows of a season's file go a batch to a transaction,
// so the database's write-ahead log holds about a batch (and what waits for its checkpoint),
// not every row deleted; a row not posted stays.
TEST_F(SalesCore, TheCleanUpAfterATransferKeepsTheLogToABatchAndLeavesUnpostedRows)
{
    constexpr int Rows = 200000;
    rt::RecordFile &staging = ACCESS_QzA91().file();
    std::vector<QzA91Record> rows(Rows);
    for (int i = 0; i < Rows; ++i) {
        staging.clearBuffer();
        setText(A91().DelNoteNumber, qPrintable(QStringLiteral("D%1").arg(i)));
        setText(A91().Product, "APPLES");
        A91().QtySold = 10;
        A91().Posted = i % 1000 == 0 ? 0 : 1;
        rows[size_t(i)] = A91();
    }
    {
        rt::Transaction transaction;
        ASSERT_TRUE(transaction.begin(1, {&staging}));
        ASSERT_TRUE(staging.addRecords(reinterpret_cast<const unsigned char *>(rows.data()), rows.size()));
        ASSERT_TRUE(transaction.commit());
    }
    const QString database = staging.databasePath();
    const auto size = [](const QString &path) {
        struct stat st;
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_size) : 0;
    };
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(database).constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    const qint64 data = size(database);
    ASSERT_EQ(size(database + QStringLiteral("-wal")), 0);

    QString error;
    ASSERT_TRUE(removePostedRows(ACCESS_QzA91(), "A91:Posted", StagedKind::Sales, &error)) << qPrintable(error);
    EXPECT_EQ(staging.records(), Rows / 1000);
    staging.set(-1);
    while (staging.next()) {
        const quint8 posted = A91().Posted;
        EXPECT_EQ(posted, 0);
    }
    // One transaction over every row wrote nearly all of the file's pages to the log.
    const qint64 log = size(database + QStringLiteral("-wal"));
    EXPECT_LT(log, data / 3) << "log " << log << " bytes beside " << data << " bytes of data";
}

} // namespace
