// The accounting export over a small data set built here, byte for byte against lines laid out by
// hand from the file's column table: one agent's sales on two notes and a payment with two cost
// lines; a second export writes nothing and Unmark brings everything back; and the export leaves
// no file and no mark when it is cancelled, refused or beaten to its file name.
#include "production/export/accountingexport.h"

#include <csignal>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/paymententry.h"
#include "deliveries/tests/paymentstation.h"
#include "exportfixture.h"
#include "production/export/exportlines.h"
#include "runtime/records/references.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/workerthread.h"
#include "runtime/records/filedecl.h"
#include "runtime/testsupport/smallfilesystem.h"
#include "runtime/testsupport/tempdir.h"
#include "runtime/testsupport/hang.h"

namespace {

using namespace exptest;
using zrv06::accounting::ExportOptions;
using zrv06::accounting::ExportProgress;
using zrv06::accounting::ExportResult;
using zrv06::accounting::UnmarkResult;
using Outcome = ExportResult::Outcome;

const QByteArray GoldenLines =
    // account line: 1 | code 2-11 | name 12-46 | type 47-48 | year and month 49-54
    "1" "Agent A1  " "Fresh Market Agents                " "SL" "20243" "\r\n"
    // transaction line: 5 | date 2-9 | note 10-19 | kind 20-22 | side 23 | account 24-43 |
    // description 44-83 | quantity 84-93 | 0.00 94-105 | amount 106-117 | VAT? 118 |
    // rate 119-123 | VAT 124-135
    "5" "20240304" "D100      " "S/V" "2" "AP-L1               " "Sale-Apples                             " "10        " "0.00        " "1500.5      " "1" "15   " "225.08" "\r\n"
    "5" "20240305" "D101      " "S/V" "2" "AP-L1               " "Sale-Apples                             " "4.5       " "0.00        " "600         " "0" "0    " "0" "\r\n"
    "1" "A1        " "Fresh Market Agents                " "PM" "20243" "\r\n"
    "5" "20240310" "REM-0001  " "PMT" "1" "A1                  " "Pay-Fresh Market Agents                 " "0.00      " "0.00        " "940         " "0" "0    " "0" "\r\n"
    "5" "20240310" "REM-0001  " "E/U" "1" "COM                 " "Cost-Commission                         " "0.00      " "0.00        " "150         " "1" "15   " "8.4" "\r\n"
    "5" "20240310" "REM-0001  " "E/U" "1" "HAN                 " "Cost-Handling                           " "0.00      " "0.00        " "41.6        " "0" "0    " "0" "\r\n";

class AccountingExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("simfini")));
        addMasters();
    }
    void TearDown() override { QDir::setCurrent(m_previous); }

    // The agent, crop, land, pack, VAT code and cost accounts the lines name.
    static void addMasters()
    {
        addFreshMarketAgents();
        add<MrCropRecord>(FileId::MrCrop, [](MrCropRecord &c) {
            c.CropNumber = 1;
            prodtest::putText(c.CropCode, "AP");
            prodtest::putText(c.Description, "Apples");
        });
        add<MrLandRecord>(FileId::MrLand, [](MrLandRecord &l) {
            l.LandNumber = 1;
            prodtest::putText(l.LandCode, "L1");
        });
        add<MrPackRecord>(FileId::MrPack, [](MrPackRecord &p) {
            p.PackNumber = 1;
            prodtest::putText(p.PackCode, "C5");
            prodtest::putText(p.Description, "Carton 5");
        });
        add<MrVatRecord>(FileId::MrVat, [](MrVatRecord &v) {
            prodtest::putText(v.VatCode, "S");
            v.VatRate = 15;
        });
        const struct { qint32 number; const char *code, *description; } accounts[] = {
            {3, "COM", "Commission"}, {4, "HAN", "Handling"}, {7, "XXX", "Not a cost of this payment"}};
        for (const auto &a : accounts)
            add<MrAccsRecord>(FileId::MrAccs, [&a](MrAccsRecord &r) {
                r.AccNumber = a.number;
                prodtest::putText(r.AccCode, a.code);
                prodtest::putText(r.Description, a.description);
            });
    }

    // The agent's sales on notes D100 and D101 and payment 7 with its two cost lines.
    void addGoldenFixture()
    {
        addNote(1, "D100", rt::dayNumber(2024, 3, 1), 1);
        addNote(2, "D101", rt::dayNumber(2024, 3, 2), 1);
        addLine(1, 11, "D100", 1);
        addLine(2, 12, "D101", 1);
        addAdvice(11, "D100", rt::dayNumber(2024, 3, 4), 1, 10, 1500.50, "S", "225.08");
        addAdvice(12, "D101", rt::dayNumber(2024, 3, 5), 1, 4.5, 600);
        addPayment(7, "REM-0001", 1000.00, 191.60, 8.40, "140.00");
        addCost(7, 3, 150.00, "S", 8.40);
        addCost(7, 4, 41.60, "", 0);
    }

    static void addPayment(qint32 number, const char *reference, double gross, double adjustments, double vatPaid,
                           const char *detailVat)
    {
        add<MrPayHRecord>(FileId::MrPayH, [&](MrPayHRecord &h) {
            h.PayAutoNumber = number;
            h.AgentNumber = 1;
            h.DatePaid = rt::dayNumber(2024, 3, 10);
            prodtest::putText(h.Reference, reference);
            h.GrossAmount = gross;
            h.TotalAdjustments = adjustments;
            h.VatPaid = vatPaid;
        });
        add<MrPayDRecord>(FileId::MrPayD, [&](MrPayDRecord &d) {
            d.PayAutoNumber = number;
            prodtest::putMoney(d.VatAmount, detailVat);
        });
    }

    static void addCost(qint32 payment, qint32 account, double amount, const char *vatCode, double vat)
    {
        add<MrPayCRecord>(FileId::MrPayC, [&](MrPayCRecord &c) {
            c.PayAutoNumber = payment;
            c.AccNumber = account;
            c.CostAmount = amount;
            prodtest::putText(c.VatCode, vatCode);
            c.VatPart = vat;
        });
    }

    ExportOptions options(int year = 2024, int month = 3, int day = 5) const
    {
        ExportOptions o;
        o.directory = m_dir.file(QStringLiteral("simfini"));
        o.today = rt::dayNumber(year, month, day);
        return o;
    }

    // As the window runs it: on a worker thread of its own.
    static ExportResult exportWith(const ExportOptions &o, ExportProgress &progress)
    {
        ExportResult result;
        rt::runOnWorkerThread([&] { result = zrv06::accounting::exportToAccounting(o, progress); }, {});
        return result;
    }
    static ExportResult exportWith(const ExportOptions &o)
    {
        ExportProgress progress;
        return exportWith(o, progress);
    }
    static UnmarkResult unmark()
    {
        ExportProgress progress;
        UnmarkResult result;
        rt::runOnWorkerThread([&] { result = zrv06::accounting::unmarkExports(progress); }, {});
        return result;
    }

    // Runs the export of data set `dataSet` in a process of its own into `folder` (its own
    // "simfini" when empty), in `mode` ("nolinks", "nosync" or ""), and kills it at `step` (-1:
    // lets it finish).
    static void runHelper(const QString &dataSet, int step, const QString &folder = {}, const char *mode = "")
    {
        QProcess helper;
        helper.setProgram(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath()
                          + QStringLiteral("/accountingexport_kill_helper"));
        helper.setArguments({dataSet, QString::number(step), folder, QString::fromLatin1(mode)});
        helper.start();
        ASSERT_TRUE(helper.waitForStarted(rt::test::HangMs));
        if (step >= 0) {
            while (!helper.canReadLine())
                ASSERT_TRUE(helper.waitForReadyRead(rt::test::HangMs)) << helper.readAllStandardError().toStdString();
            ASSERT_EQ(helper.readLine().trimmed(), "AT");
            ASSERT_EQ(::kill(pid_t(helper.processId()), SIGKILL), 0);
        }
        ASSERT_TRUE(helper.waitForFinished(rt::test::HangMs));
    }
    void killAt(zrv06::accounting::ExportStep step, const char *mode = "") const
    {
        runHelper(m_dir.path(), int(step), {}, mode);
    }

    QStringList simFiniFiles() const
    {
        return QDir(m_dir.file(QStringLiteral("simfini"))).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    QByteArray exported(const char *name) const
    {
        QFile f(m_dir.file(QStringLiteral("simfini/") + QLatin1String(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(no file)");
    }

    rt::test::TempDir m_dir;
    QString m_previous;
};

TEST_F(AccountingExport, WritesTheAgentsSalesAndPaymentLinesByteForByteThenNothingUntilUnmarked)
{
    addGoldenFixture();
    ExportProgress progress;
    const ExportResult first = exportWith(options(), progress);
    ASSERT_EQ(first.outcome, Outcome::Written) << first.error.toStdString();
    EXPECT_EQ(first.fileName, m_dir.file(QStringLiteral("simfini/OV2435.FVL")));
    EXPECT_EQ(exported("OV2435.FVL"), GoldenLines);
    EXPECT_EQ(simFiniFiles(), QStringList{QStringLiteral("OV2435.FVL")}) << "no temporary file is left";
    {
        // Readable by whoever may read the user's other new files (the accounting package).
        QFile probe(m_dir.file(QStringLiteral("probe")));
        ASSERT_TRUE(probe.open(QIODevice::WriteOnly));
        EXPECT_EQ(QFileInfo(m_dir.file(QStringLiteral("simfini/OV2435.FVL"))).permissions(), probe.permissions());
    }
    EXPECT_EQ(first.lines, 7);
    EXPECT_EQ(first.advices, 2);
    EXPECT_EQ(first.payments, 1);
    EXPECT_EQ(progress.percent(), 100);
    EXPECT_EQ(marks(), (std::vector<int>{1, 1, 1, 0, 0}));

    // Nothing new: no file and nothing to say, whether or not today's file is still there.
    EXPECT_EQ(exportWith(options()).outcome, Outcome::NothingToExport);
    EXPECT_EQ(exportWith(options(2024, 3, 6)).outcome, Outcome::NothingToExport);
    EXPECT_EQ(simFiniFiles(), QStringList{QStringLiteral("OV2435.FVL")});

    const UnmarkResult unmarked = unmark();
    ASSERT_EQ(unmarked.outcome, UnmarkResult::Outcome::Completed) << unmarked.error.toStdString();
    EXPECT_EQ(unmarked.advices + unmarked.payments + unmarked.deliveryLines, 3);
    EXPECT_EQ(marks(), (std::vector<int>{0, 0, 0, 0, 0}));

    // Today's file is never written over: the user is told and nothing is marked.
    const ExportResult again = exportWith(options());
    EXPECT_EQ(again.outcome, Outcome::FileExists);
    EXPECT_EQ(marks(), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(exported("OV2435.FVL"), GoldenLines);

    const ExportResult nextDay = exportWith(options(2024, 3, 6));
    ASSERT_EQ(nextDay.outcome, Outcome::Written) << nextDay.error.toStdString();
    EXPECT_EQ(exported("OV2436.FVL"), GoldenLines);
    EXPECT_EQ(marks(), (std::vector<int>{1, 1, 1, 0, 0}));
}

TEST_F(AccountingExport, FileNamesJoinTheYearsLastDigitsTheMonthAndTheDay)
{
    const struct { int year, month, day; const char *name; } cases[] = {
        {2024, 3, 5, "/data/simfini/OV2435.FVL"},
        {2023, 11, 1, "/data/simfini/OV23111.FVL"},
        {2023, 1, 11, "/data/simfini/OV23111.FVL"},
        {2005, 12, 31, "/data/simfini/OV051231.FVL"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zrv06::accounting::exportFileName(QStringLiteral("/data/simfini  "), rt::dayNumber(c.year, c.month, c.day)),
                  QString::fromLatin1(c.name));
    }
    EXPECT_EQ(zrv06::accounting::exportFileName(QStringLiteral("/data/simfini/"), rt::dayNumber(2024, 3, 5)),
              QStringLiteral("/data/simfini/OV2435.FVL"));
}

TEST_F(AccountingExport, NumbersArePlainTextRoundedToCents)
{
    using namespace zrv06::accounting;
    const struct { double amount; const char *text; } amounts[] = {
        {940.00, "940"}, {-12.50, "-12.5"}, {1500.505, "1500.51"}, {0.004, "0"}, {-0.004, "0"}, {191.6, "191.6"}};
    for (const auto &a : amounts)
        EXPECT_EQ(amountText(rt::Decimal::fromDouble(a.amount, 6)), QByteArray(a.text)) << a.amount;
    EXPECT_EQ(quantityText(0.1 + 0.2), QByteArray("0.3"));
    EXPECT_EQ(quantityText(12.125), QByteArray("12.125"));
    EXPECT_EQ(rateText(15.1f), QByteArray("15.1"));
    EXPECT_EQ(rateText(15.0f), QByteArray("15"));
}

TEST_F(AccountingExport, ReferencesOfFixedWidthKeepCropsAndNotesApartInTheirOrder)
{
    // Crop 1 on note "23" and crop 12 on note "3" would both join to "1123".
    add<MrCropRecord>(FileId::MrCrop, [](MrCropRecord &c) {
        c.CropNumber = 12;
        prodtest::putText(c.CropCode, "PE");
        prodtest::putText(c.Description, "Pears");
    });
    addNote(1, "23", rt::dayNumber(2024, 3, 1), 1);
    addNote(2, "3", rt::dayNumber(2024, 3, 1), 1);
    addLine(1, 11, "23", 1);
    addLine(2, 12, "3", 12);
    addAdvice(12, "3", rt::dayNumber(2024, 3, 4), 12, 2, 200);
    addAdvice(11, "23", rt::dayNumber(2024, 3, 4), 1, 1, 100);
    ExportOptions o = options();
    o.payments = false;
    ASSERT_EQ(exportWith(o).outcome, Outcome::Written);
    EXPECT_EQ(exported("OV2435.FVL"),
              QByteArray("1" "Agent A1  " "Fresh Market Agents                " "SL" "20243" "\r\n"
                         "5" "20240304" "23        " "S/V" "2" "AP-L1               " "Sale-Apples                             " "1         " "0.00        " "100         " "0" "0    " "0" "\r\n"
                         "5" "20240304" "3         " "S/V" "2" "PE-L1               " "Sale-Pears                              " "2         " "0.00        " "200         " "0" "0    " "0" "\r\n"));
}

// Three advices of 12.5 at 110.555 stored before incomes were kept in cents (1381.9375 each):
// every list and report adds 1381.94 three times, 4145.82, and so does the export.
TEST_F(AccountingExport, AdvicesStoredBeforeCentsAddTheirCentsAsTheReportsDo)
{
    addNote(1, "D100", rt::dayNumber(2024, 3, 1), 1);
    addLine(1, 11, "D100", 1);
    for (int i = 0; i < 3; ++i)
        addAdvice(11, "D100", rt::dayNumber(2024, 3, 4), 1, 12.5, 12.5 * 110.555);
    ExportOptions o = options();
    o.payments = false;
    ASSERT_EQ(exportWith(o).outcome, Outcome::Written);
    EXPECT_EQ(exported("OV2435.FVL"),
              QByteArray("1" "Agent A1  " "Fresh Market Agents                " "SL" "20243" "\r\n"
                         "5" "20240304" "D100      " "S/V" "2" "AP-L1               " "Sale-Apples                             " "37.5      " "0.00        " "4145.82     " "0" "0    " "0" "\r\n"));
}

TEST_F(AccountingExport, InvoiceDetailTransportAndAfrikaansPrefixes)
{
    // With invoice detail two advices of one line make one row; an advice whose line is gone
    // stays unmarked for a later export. Three lines of one note make one transport row.
    addSwiftHaulage();
    addNote(1, "D100", rt::dayNumber(2024, 3, 1), 1, 5);
    addLine(1, 11, "D100", 1, 100, 15, "S");
    addLine(1, 12, "D100", 1, 50, 7.5, "");
    addLine(1, 13, "D100", 1, 25, 3.75, "");
    addLine(1, 14, "D100", 1, 0.004, 0, "");   // no transport to speak of
    addAdvice(11, "D100", rt::dayNumber(2024, 3, 4), 1, 10, 1000);
    addAdvice(11, "D100", rt::dayNumber(2024, 3, 7), 1, 5, 450.25);
    {
        // An advice of line 99, on no file, as stored data from before may hold.
        const rt::ReferencesNotChecked fromBefore;
        addAdvice(99, "D100", rt::dayNumber(2024, 3, 4), 1, 1, 1);
    }
    ExportOptions o = options();
    o.invoiceDetail = true;
    o.transport = true;
    o.afrikaans = true;
    const ExportResult result = exportWith(o);
    ASSERT_EQ(result.outcome, Outcome::Written) << result.error.toStdString();
    EXPECT_EQ(exported("OV2435.FVL"),
              QByteArray("1" "Agent A1  " "Fresh Market Agents                " "SL" "20243" "\r\n"
                         "5" "20240304" "D100      " "S/V" "2" "AP-L1               " "Verk-Apples     Carton 5                " "15        " "0.00        " "1450.25     " "0" "0    " "0" "\r\n"
                         "1" "T5        " "Swift Haulage                      " "TR" "20243" "\r\n"
                         "5" "20240301" "D100      " "TRN" "1" "T5                  " "Verv-Swift Haulage                      " "0.00      " "0.00        " "175         " "1" "15   " "26.25" "\r\n"));
    EXPECT_EQ(marks(), (std::vector<int>{1, 1, 0, 1, 1, 1, 0}));
}

TEST_F(AccountingExport, ATransportRowTakesItsVatCodeFromItsNotesFirstLine)
{
    // The note's first line (as entered) has the later item number: its VAT code still decides
    // the row's rate, whatever order the lines are read in.
    addSwiftHaulage();
    addNote(1, "D100", rt::dayNumber(2024, 3, 1), 1, 5);
    addLine(1, 13, "D100", 1, 25, 3.75, "S");
    addLine(1, 12, "D100", 1, 50, 7.5, "");
    addLine(1, 11, "D100", 1, 100, 15, "");
    ExportOptions o = options();
    o.sales = false;
    o.payments = false;
    o.transport = true;
    const ExportResult result = exportWith(o);
    ASSERT_EQ(result.outcome, Outcome::Written) << result.error.toStdString();
    EXPECT_EQ(exported("OV2435.FVL"),
              QByteArray("1" "T5        " "Swift Haulage                      " "TR" "20243" "\r\n"
                         "5" "20240301" "D100      " "TRN" "1" "T5                  " "Tran-Swift Haulage                      " "0.00      " "0.00        " "175         " "1" "15   " "26.25" "\r\n"));
    EXPECT_EQ(result.deliveryLines, 3);
}

TEST_F(AccountingExport, APaymentThatComesToNothingIsStillAPaymentLine)
{
    // Gross 100.00 all taken by a cost of 100.00: the payment line says 0 under the agent's code,
    // not a cost line under whichever account has the payment's number (7).
    addPayment(7, "REM-0002", 100.00, 100.00, 0, "0");
    addCost(7, 3, 100.00, "", 0);
    ExportOptions o = options();
    o.sales = false;
    ASSERT_EQ(exportWith(o).outcome, Outcome::Written);
    EXPECT_EQ(exported("OV2435.FVL"),
              QByteArray("1" "A1        " "Fresh Market Agents                " "PM" "20243" "\r\n"
                         "5" "20240310" "REM-0002  " "PMT" "1" "A1                  " "Pay-Fresh Market Agents                 " "0.00      " "0.00        " "0           " "0" "0    " "0" "\r\n"
                         "5" "20240310" "REM-0002  " "E/U" "1" "COM                 " "Cost-Commission                         " "0.00      " "0.00        " "100         " "0" "0    " "0" "\r\n"));
}

// Payment EFT9 (340.00) is being entered at another station, and payment 8 has neither line nor
// cost yet: the export leaves both and marks neither, while payment 9, a cost without a line (as
// an imported line without a nett amount leaves), goes. Once that station is gone, EFT9 goes in
// the next export, once, with what it keeps.
TEST_F(AccountingExport, APaymentStillBeingEnteredIsLeftForTheNextExport)
{
    addPayment(7, "EFT9", 340.00, 0, 0, "0");
    for (const auto &[number, reference] : {std::pair{8, "EMPTY"}, std::pair{9, "COSTONLY"}})
        add<MrPayHRecord>(FileId::MrPayH, [number, reference](MrPayHRecord &h) {
            h.PayAutoNumber = number;
            h.AgentNumber = 1;
            h.DatePaid = rt::dayNumber(2024, 3, 10);
            prodtest::putText(h.Reference, reference);
        });
    addCost(9, 3, 10.00, "", 0);
    paytest::Station station(m_dir.path(), {QStringLiteral("enter"), QStringLiteral("7")});
    ASSERT_EQ(station.line(), "HELD");

    ExportOptions o = options();
    o.sales = false;
    ExportResult r = exportWith(o);
    ASSERT_EQ(r.outcome, Outcome::Written) << r.error.toStdString();
    EXPECT_EQ(r.payments, 1);
    ASSERT_EQ(r.beingEntered.size(), 1u);
    EXPECT_EQ(r.beingEntered.front().number, 7);
    EXPECT_EQ(r.beingEntered.front().reference, QStringLiteral("EFT9"));
    EXPECT_EQ(exported("OV2435.FVL"),
              QByteArray("1" "A1        " "Fresh Market Agents                " "PM" "20243" "\r\n"
                         "5" "20240310" "COSTONLY  " "PMT" "1" "A1                  " "Pay-Fresh Market Agents                 " "0.00      " "0.00        " "0           " "0" "0    " "0" "\r\n"
                         "5" "20240310" "COSTONLY  " "E/U" "1" "COM                 " "Cost-Commission                         " "0.00      " "0.00        " "10          " "0" "0    " "0" "\r\n"));
    EXPECT_EQ(marks(), (std::vector<int>{0, 0, 1}));

    station.kill();
    o.today = rt::dayNumber(2024, 3, 6);
    r = exportWith(o);
    ASSERT_EQ(r.outcome, Outcome::Written) << r.error.toStdString();
    EXPECT_EQ(r.payments, 1);
    EXPECT_EQ(exported("OV2436.FVL"),
              QByteArray("1" "A1        " "Fresh Market Agents                " "PM" "20243" "\r\n"
                         "5" "20240310" "EFT9      " "PMT" "1" "A1                  " "Pay-Fresh Market Agents                 " "0.00      " "0.00        " "340         " "0" "0    " "0" "\r\n"));
    EXPECT_EQ(marks(), (std::vector<int>{1, 0, 1}));
    o.today = rt::dayNumber(2024, 3, 7);
    EXPECT_EQ(exportWith(o).outcome, Outcome::NothingToExport);
}

// Payment EFT9 (340.00) is being entered at another station. Whatever happens meanwhile to the
// file beside the database that once held such locks (deleted as a clean-up would, made
// read-only as for another user of the machine, a folder put in its place), the export leaves
// EFT9, names it and marks nothing.
TEST_F(AccountingExport, APaymentBeingEnteredStaysHeldWhateverHappensToTheFilesBesideTheDatabase)
{
    addPayment(7, "EFT9", 340.00, 0, 0, "0");
    const QString lock = m_dir.file(QStringLiteral("orva-payments.lock"));
    auto clear = [lock] { return (!QFileInfo::exists(lock) || QFile::remove(lock) || QDir().rmdir(lock)); };
    const struct
    {
        const char *what;
        std::function<bool()> done;
    } cases[] = {
        {"deleted", clear},
        {"made read-only",
         [lock] {
             QFile f(lock);
             return (QFileInfo::exists(lock) || f.open(QIODevice::WriteOnly))
                    && QFile::setPermissions(lock, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
         }},
        {"a folder in its place", [lock, clear] { return clear() && QDir().mkdir(lock); }},
    };
    int day = 5;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(clear());
        paytest::Station station(m_dir.path(), {QStringLiteral("enter"), QStringLiteral("7")});
        ASSERT_EQ(station.line(), "HELD");
        ASSERT_TRUE(c.done());
        ExportOptions o = options(2024, 3, day++);
        o.sales = false;
        const ExportResult r = exportWith(o);
        EXPECT_EQ(r.outcome, Outcome::NothingToExport) << r.error.toStdString();
        EXPECT_EQ(r.beingEntered.size(), 1u);
        if (!r.beingEntered.empty()) {
            EXPECT_EQ(r.beingEntered.front().reference, QStringLiteral("EFT9"));
        }
        EXPECT_EQ(marks(), (std::vector<int>{0}));
        // Each case starts as the first did.
        for (const QString &f : simFiniFiles())
            QFile::remove(m_dir.file(QStringLiteral("simfini/") + f));
        ASSERT_EQ(unmark().outcome, UnmarkResult::Outcome::Completed);
    }
    ASSERT_TRUE(clear());
}

// Where the data set's directory cannot be read (another user's, without the right to read it),
// whether a payment is being entered cannot be told: a form's hold is refused at once with words
// that say so, and the export stops with the reason and marks nothing. The station is a process
// of its own; run as the superuser, who reads every directory, it runs as the user "nobody", for
// whom the directory may be passed through and written, not read.
TEST_F(AccountingExport, WhereHoldsCannotBeReadAFormIsToldAtOnceAndTheExportStops)
{
    addPayment(7, "EFT9", 340.00, 0, 0, "0");
    const bool root = ::geteuid() == 0;
    uid_t uid = 65534;
    gid_t gid = 65534;
    if (const struct passwd *nobody = ::getpwnam("nobody")) {
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
    }
    const QFile::Permissions kept = QFile::permissions(m_dir.path());
    const QFile::Permissions passOnly = root ? QFile::Permissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                                  | QFile::WriteGroup | QFile::ExeGroup
                                                                  | QFile::WriteOther | QFile::ExeOther)
                                             : QFile::Permissions(QFile::WriteOwner | QFile::ExeOwner);
    if (root) {
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden))
            ASSERT_TRUE(QFile::setPermissions(m_dir.file(name), QFile::Permissions(0x6666)));
    }
    ASSERT_TRUE(QFile::setPermissions(m_dir.path(), passOnly));
    QProcess station;
    station.setProgram(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath()
                       + QStringLiteral("/accountingexport_kill_helper"));
    station.setArguments({m_dir.path(), QStringLiteral("hold"), QStringLiteral("7")});
    station.setChildProcessModifier([root, uid, gid] {
        if (root && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
            ::_exit(9);
    });
    station.start();
    const bool finished = station.waitForFinished(rt::test::HangMs);
    ASSERT_TRUE(QFile::setPermissions(m_dir.path(), kept));
    ASSERT_TRUE(finished);
    ASSERT_EQ(station.exitCode(), 0) << station.readAllStandardError().toStdString();
    const QStringList said = QString::fromUtf8(station.readAllStandardOutput()).split(QLatin1Char('\n'));
    ASSERT_GE(said.size(), 2) << said.join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(said[0].startsWith(QStringLiteral("REFUSED This payment cannot be held while it is entered (")))
        << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(QStringLiteral("Permission denied"))) << said[0].toStdString();
    EXPECT_TRUE(said[1].startsWith(QStringLiteral("EXPORT %1 ").arg(int(Outcome::Failed)))) << said[1].toStdString();
    EXPECT_TRUE(said[1].contains(QStringLiteral("Permission denied"))) << said[1].toStdString();
    EXPECT_EQ(marks(), (std::vector<int>{0}));
    EXPECT_TRUE(simFiniFiles().isEmpty());
}

// While the export puts its file in place, a payment form at another station cannot open the
// payment being exported (it is told so at once); once the marks are committed, it can.
TEST_F(AccountingExport, EachPaymentExportedIsHeldUntilItsMarksAreCommitted)
{
    addPayment(7, "REM-0001", 1000.00, 0, 0, "0");
    ExportOptions o = options();
    o.sales = false;
    QString during;
    o.afterCheck = [&] {
        paytest::Station b(m_dir.path(), {QStringLiteral("enter"), QStringLiteral("7")});
        during = b.line();
    };
    const ExportResult r = exportWith(o);
    ASSERT_EQ(r.outcome, Outcome::Written) << r.error.toStdString();
    EXPECT_EQ(during, "REFUSED");
    paytest::Station after(m_dir.path(), {QStringLiteral("enter"), QStringLiteral("7")});
    EXPECT_EQ(after.line(), "HELD");
}

TEST(PaymentsBesideTheExport, EveryPaymentIsExportedOnceWithTheAmountItKeeps)
{
    QProcess run;
    run.setProgram(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QStringLiteral("/payments_stress"));
    run.setArguments({QStringLiteral("6")});
    run.start();
    ASSERT_TRUE(run.waitForFinished(120000));
    const QByteArray said = run.readAllStandardOutput() + run.readAllStandardError();
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0) << said.toStdString();
}

TEST_F(AccountingExport, NothingIsWrittenOrMarkedWhenTheExportStops)
{
    const QString name = QStringLiteral("OV2435.FVL");
    const QString target = m_dir.file(QStringLiteral("simfini/") + name);
    const struct
    {
        const char *why;
        double income;   // of the second advice
        std::function<void(ExportProgress &)> atCheck;
        Outcome outcome;
        QStringList left;   // files in the directory afterwards
    } cases[] = {
        {"an amount wider than its 12 positions", 999999999999.00, {}, Outcome::TooWide, {}},
        {"a cancel after the file was checked", 600, [](ExportProgress &p) { p.cancel = true; },
         Outcome::Cancelled, {}},
        {"another export took the name meanwhile", 600,
         [target](ExportProgress &) {
             QFile rival(target);
             ASSERT_TRUE(rival.open(QIODevice::WriteOnly));
             rival.write("theirs\r\n");
         },
         Outcome::FileExists, {name}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        for (const QString &f : simFiniFiles())
            QFile::remove(m_dir.file(QStringLiteral("simfini/") + f));
        for (FileId id : {FileId::MrSAdv, FileId::MrPayH, FileId::MrPayD, FileId::MrPayC, FileId::MrDelND,
                          FileId::MrDelNH})
            emptyFile(id);
        addNote(1, "D100", rt::dayNumber(2024, 3, 1), 1);
        addLine(1, 11, "D100", 1);
        addLine(1, 12, "D100", 1);
        addAdvice(11, "D100", rt::dayNumber(2024, 3, 4), 1, 10, 1500.50);
        addAdvice(12, "D100", rt::dayNumber(2024, 3, 4), 1, 10, c.income);
        addPayment(7, "REM-0001", 1000.00, 0, 0, "0");

        ExportProgress progress;
        ExportOptions o = options();
        if (c.atCheck)
            o.afterCheck = [&c, &progress] { c.atCheck(progress); };
        const ExportResult result = exportWith(o, progress);
        EXPECT_EQ(result.outcome, c.outcome) << result.error.toStdString();
        EXPECT_EQ(marks(), (std::vector<int>{0, 0, 0, 0, 0}));
        EXPECT_EQ(simFiniFiles(), c.left);
        if (c.outcome == Outcome::FileExists) {
            EXPECT_EQ(exported("OV2435.FVL"), QByteArray("theirs\r\n"));
        }
        if (c.outcome == Outcome::TooWide) {
            EXPECT_EQ(result.tooWide.value, QByteArray("1000000001499.5"));
            EXPECT_EQ(result.tooWide.width, 12);
            EXPECT_EQ(result.tooWide.document, QStringLiteral("D100"));
            EXPECT_EQ(result.tooWide.account, QStringLiteral("AP-L1"));
        }
    }
}

TEST_F(AccountingExport, RowsMetAcrossBatchesJoinAsInOneBatch)
{
    // Note D101's line comes between D100's two lines, so with small batches D100's sale and
    // transport rows are met in batches of their own and joined when the batches are merged.
    addSwiftHaulage();
    addNote(1, "D100", rt::dayNumber(2024, 3, 1), 1, 5);
    addNote(2, "D101", rt::dayNumber(2024, 3, 2), 1);
    addLine(1, 11, "D100", 1, 100, 15, "S");
    addLine(2, 12, "D101", 1);
    addLine(1, 13, "D100", 1, 50, 7.5, "");
    addAdvice(11, "D100", rt::dayNumber(2024, 3, 4), 1, 10, 1000);
    addAdvice(12, "D101", rt::dayNumber(2024, 3, 5), 1, 4.5, 600);
    addAdvice(13, "D100", rt::dayNumber(2024, 3, 7), 1, 5, 450.25);
    const QByteArray expected =
        "1" "Agent A1  " "Fresh Market Agents                " "SL" "20243" "\r\n"
        "5" "20240304" "D100      " "S/V" "2" "AP-L1               " "Sale-Apples                             " "15        " "0.00        " "1450.25     " "0" "0    " "0" "\r\n"
        "5" "20240305" "D101      " "S/V" "2" "AP-L1               " "Sale-Apples                             " "4.5       " "0.00        " "600         " "0" "0    " "0" "\r\n"
        "1" "T5        " "Swift Haulage                      " "TR" "20243" "\r\n"
        "5" "20240301" "D100      " "TRN" "1" "T5                  " "Tran-Swift Haulage                      " "0.00      " "0.00        " "150         " "1" "15   " "22.5" "\r\n";
    for (const int batch : {0, 1, 2}) {
        SCOPED_TRACE(batch);
        ExportOptions o = options();
        o.payments = false;
        o.transport = true;
        o.batchRows = batch;
        const ExportResult result = exportWith(o);
        ASSERT_EQ(result.outcome, Outcome::Written) << result.error.toStdString();
        EXPECT_EQ(exported("OV2435.FVL"), expected);
        EXPECT_EQ(result.lines, 5);
        EXPECT_EQ(marks(), (std::vector<int>{1, 1, 1, 1, 0, 1}));
        ASSERT_EQ(unmark().outcome, UnmarkResult::Outcome::Completed);
        ASSERT_TRUE(QFile::remove(result.fileName));
    }
}

TEST_F(AccountingExport, AnExportKilledAtAnyStepLeavesItsFileAndMarksInAgreementAtTheNextStart)
{
    const QString name = QStringLiteral("OV2435.FVL");
    const QString target = m_dir.file(QStringLiteral("simfini/") + name);
    const struct
    {
        zrv06::accounting::ExportStep step;
        bool fileLeft, marked;   // what the kill leaves before the next start
        int temporaries;         // what the next start settles
        QStringList undone, completed;
        Outcome next;            // the next export itself
    } cases[] = {
        {zrv06::accounting::ExportStep::Checked, false, false, 1, {}, {}, Outcome::Written},
        {zrv06::accounting::ExportStep::Marked, false, false, 1, {}, {}, Outcome::Written},
        {zrv06::accounting::ExportStep::Named, true, false, 1, {target}, {}, Outcome::Written},
        {zrv06::accounting::ExportStep::Committed, true, true, 0, {}, {target}, Outcome::NothingToExport},
    };
    addGoldenFixture();
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.step));
        for (const QString &f : simFiniFiles())
            QFile::remove(m_dir.file(QStringLiteral("simfini/") + f));
        ASSERT_EQ(unmark().outcome, UnmarkResult::Outcome::Completed);

        ASSERT_NO_FATAL_FAILURE(killAt(c.step));

        EXPECT_EQ(QFileInfo::exists(target), c.fileLeft);
        EXPECT_EQ(marks(), c.marked ? (std::vector<int>{1, 1, 1, 0, 0}) : (std::vector<int>{0, 0, 0, 0, 0}));

        const ExportResult next = exportWith(options());
        ASSERT_EQ(next.outcome, c.next) << next.error.toStdString();
        EXPECT_EQ(next.recovered.temporaries, c.temporaries);
        EXPECT_EQ(next.recovered.undone, c.undone);
        EXPECT_EQ(next.recovered.completed, c.completed);
        // Whichever way it went, one file of every record, all marked, and nothing hidden.
        EXPECT_EQ(simFiniFiles(), QStringList{name});
        EXPECT_EQ(exported("OV2435.FVL"), GoldenLines);
        EXPECT_EQ(marks(), (std::vector<int>{1, 1, 1, 0, 0}));
        // Settled once: the start after that has nothing to say.
        EXPECT_FALSE(zrv06::accounting::recoverCutShortExports().any());
    }
}

// An export killed before its file exists: while it waits for the database to record its names,
// or once it has recorded them. Nothing of it is in the folder then, nor after the next export.
TEST_F(AccountingExport, AnExportKilledBeforeItsFileIsMadeLeavesNothingInTheFolder)
{
    const QString name = QStringLiteral("OV2435.FVL");
    addGoldenFixture();
    for (const auto step : {zrv06::accounting::ExportStep::Reserving, zrv06::accounting::ExportStep::Reserved}) {
        SCOPED_TRACE(int(step));
        for (const QString &f : simFiniFiles())
            QFile::remove(m_dir.file(QStringLiteral("simfini/") + f));
        ASSERT_EQ(unmark().outcome, UnmarkResult::Outcome::Completed);
        ASSERT_NO_FATAL_FAILURE(killAt(step));
        EXPECT_TRUE(simFiniFiles().isEmpty()) << simFiniFiles().join(' ').toStdString();
        const ExportResult next = exportWith(options());
        ASSERT_EQ(next.outcome, Outcome::Written) << next.error.toStdString();
        EXPECT_EQ(simFiniFiles(), QStringList{name});
        EXPECT_EQ(exported("OV2435.FVL"), GoldenLines);
        EXPECT_FALSE(zrv06::accounting::recoverCutShortExports().any());
    }
}

// Another station's window opens (settling cut-short exports) while a run has recorded its names
// but not yet made its file: that run is still going, so its record stays, and the run ends with
// its file in place and its records marked.
TEST_F(AccountingExport, ARecoveryLeavesARunThatHasStillToMakeItsFile)
{
    addGoldenFixture();
    QProcess run;
    run.setProgram(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath()
                   + QStringLiteral("/accountingexport_kill_helper"));
    run.setArguments({m_dir.path(), QString::number(int(zrv06::accounting::ExportStep::Reserved))});
    run.start();
    while (!run.canReadLine())
        ASSERT_TRUE(run.waitForReadyRead(rt::test::HangMs)) << run.readAllStandardError().toStdString();
    ASSERT_EQ(run.readLine().trimmed(), "AT");

    EXPECT_FALSE(zrv06::accounting::recoverCutShortExports().any());
    run.write("\n");
    ASSERT_TRUE(run.waitForFinished(rt::test::HangMs));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    EXPECT_EQ(simFiniFiles(), QStringList{QStringLiteral("OV2435.FVL")});
    EXPECT_EQ(exported("OV2435.FVL"), GoldenLines);
    EXPECT_EQ(marks(), (std::vector<int>{1, 1, 1, 0, 0}));
}

TEST_F(AccountingExport, AnExportFolderSharedByTwoDataSetsKeepsEachOnesFileWithItsMarks)
{
    // Data set A exports into B's folder and is killed after its marks' commit, before its
    // temporary name goes.
    const QString folder = m_dir.file(QStringLiteral("simfini"));
    const QString target = folder + QStringLiteral("/OV2435.FVL");
    rt::test::TempDir a;
    ASSERT_TRUE(QDir::setCurrent(a.path()));
    addMasters();
    addGoldenFixture();
    ASSERT_NO_FATAL_FAILURE(runHelper(a.path(), int(zrv06::accounting::ExportStep::Committed), folder));
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    ASSERT_EQ(simFiniFiles().size(), 2);   // the file and A's temporary name

    // B's window opens (settling B's own cut-short exports), and B exports on another day.
    EXPECT_FALSE(zrv06::accounting::recoverCutShortExports().any());
    addNote(1, "D200", rt::dayNumber(2024, 3, 1), 1);
    addLine(1, 21, "D200", 1);
    addAdvice(21, "D200", rt::dayNumber(2024, 3, 4), 1, 1, 100);
    const ExportResult b = exportWith(options(2024, 3, 6));
    ASSERT_EQ(b.outcome, Outcome::Written) << b.error.toStdString();
    EXPECT_FALSE(b.recovered.any());
    EXPECT_EQ(exported("OV2435.FVL"), GoldenLines);
    EXPECT_EQ(simFiniFiles().size(), 3);

    // A's next start finds its file in place with its records marked, and takes its name away.
    ASSERT_TRUE(QDir::setCurrent(a.path()));
    const zrv06::accounting::Recovery own = zrv06::accounting::recoverCutShortExports();
    EXPECT_EQ(own.completed, QStringList{target});
    EXPECT_TRUE(own.undone.isEmpty() && own.missing.isEmpty() && own.notRemoved.isEmpty());
    EXPECT_EQ(marks(), (std::vector<int>{1, 1, 1, 0, 0}));
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    EXPECT_EQ(simFiniFiles(), (QStringList{QStringLiteral("OV2435.FVL"), QStringLiteral("OV2436.FVL")}));
    EXPECT_EQ(exported("OV2435.FVL"), GoldenLines);
}

TEST_F(AccountingExport, AFileThatMerelyLooksLikeATemporaryNameIsLeftAlone)
{
    // A user's file of that form beside a file of the export's name, the same file under both.
    const QString folder = m_dir.file(QStringLiteral("simfini"));
    QFile mine(folder + QStringLiteral("/OV2435.FVL"));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("1Agent A1\r\n");
    mine.close();
    ASSERT_EQ(::link(QFile::encodeName(mine.fileName()).constData(),
                     QFile::encodeName(folder + QStringLiteral("/.OV2435.FVL.k2x9")).constData()),
              0);
    EXPECT_FALSE(zrv06::accounting::recoverCutShortExports().any());
    EXPECT_EQ(simFiniFiles(), (QStringList{QStringLiteral(".OV2435.FVL.k2x9"), QStringLiteral("OV2435.FVL")}));
}

TEST_F(AccountingExport, AFileItsMarksStandForThatIsGoneIsTold)
{
    addGoldenFixture();
    ASSERT_NO_FATAL_FAILURE(killAt(zrv06::accounting::ExportStep::Committed));
    const QString target = m_dir.file(QStringLiteral("simfini/OV2435.FVL"));
    ASSERT_TRUE(QFile::remove(target));
    const zrv06::accounting::Recovery recovery = zrv06::accounting::recoverCutShortExports();
    EXPECT_EQ(recovery.missing, QStringList{target});
    EXPECT_TRUE(recovery.completed.isEmpty());
    EXPECT_TRUE(simFiniFiles().isEmpty());
    EXPECT_FALSE(zrv06::accounting::recoverCutShortExports().any());
}

} // namespace

namespace {

// Where the accounting folder has no hard links the export file is a copy of its temporary
// file, whose name then ends ".copy". A copy whose marks were not committed is taken away with
// its temporary file; one whose marks were stays.
TEST_F(AccountingExport, AFolderWithoutHardLinksGetsACopyUndoneOrKeptAsItsMarks)
{
    const QString target = m_dir.file(QStringLiteral("simfini/OV2435.FVL"));
    addGoldenFixture();

    ASSERT_NO_FATAL_FAILURE(killAt(zrv06::accounting::ExportStep::Named, "nolinks"));
    EXPECT_EQ(exported("OV2435.FVL"), GoldenLines);
    const zrv06::accounting::Recovery cut = zrv06::accounting::recoverCutShortExports();
    EXPECT_EQ(cut.undone, QStringList{target});
    EXPECT_EQ(cut.temporaries, 1);
    EXPECT_TRUE(simFiniFiles().isEmpty());
    EXPECT_EQ(marks(), (std::vector<int>{0, 0, 0, 0, 0}));

    ASSERT_NO_FATAL_FAILURE(killAt(zrv06::accounting::ExportStep::Committed, "nolinks"));
    const zrv06::accounting::Recovery kept = zrv06::accounting::recoverCutShortExports();
    EXPECT_EQ(kept.completed, QStringList{target});
    EXPECT_EQ(simFiniFiles(), QStringList{QStringLiteral("OV2435.FVL")});
    EXPECT_EQ(exported("OV2435.FVL"), GoldenLines);
    EXPECT_EQ(marks(), (std::vector<int>{1, 1, 1, 0, 0}));
}

// A folder that cannot be flushed once the file has its name keeps no file without marks.
TEST_F(AccountingExport, AFileWhoseNameCannotBeFlushedIsTakenAwayWithItsMarks)
{
    addGoldenFixture();
    ASSERT_NO_FATAL_FAILURE(runHelper(m_dir.path(), -1, {}, "nosync"));
    EXPECT_TRUE(simFiniFiles().isEmpty());
    EXPECT_EQ(marks(), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_FALSE(zrv06::accounting::recoverCutShortExports().any());
}

// A name that cannot be removed (the folder read-only after a restart) keeps its journal record,
// so the marked file is still known as the set's own once the folder can be written again.
TEST_F(AccountingExport, ANameThatCannotBeRemovedKeepsItsRecordUntilItCan)
{
    rt::test::SmallFileSystem folder(1024);
    if (!folder.isMounted())
        GTEST_SKIP() << "no right to mount a file system";
    const QString target = folder.file(QStringLiteral("OV2435.FVL"));
    addGoldenFixture();
    ASSERT_NO_FATAL_FAILURE(runHelper(m_dir.path(), int(zrv06::accounting::ExportStep::Committed), folder.path()));

    ASSERT_TRUE(folder.setReadOnly(true));
    const zrv06::accounting::Recovery refused = zrv06::accounting::recoverCutShortExports();
    EXPECT_EQ(refused.notRemoved.size(), 1);
    EXPECT_TRUE(refused.completed.isEmpty() && refused.undone.isEmpty());

    ASSERT_TRUE(folder.setReadOnly(false));
    const zrv06::accounting::Recovery settled = zrv06::accounting::recoverCutShortExports();
    EXPECT_EQ(settled.completed, QStringList{target});
    EXPECT_TRUE(settled.undone.isEmpty() && settled.notRemoved.isEmpty());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("OV2435.FVL")});
    EXPECT_EQ(marks(), (std::vector<int>{1, 1, 1, 0, 0}));
}

} // namespace
