// The sales windows' fills and reports: the period and the agent and crop ranges of the sales
// between dates; the accounting package's one row per payment line with that note's costs and
// its quantities paid totalled apart from those sold; the nett sales per crop under sort codes
// that never run two crops together; and the agent sales analysis's day groups, note averages
// and on-hand totals, printed per agent by a window that stays open.
#include <algorithm>
#include <cstring>

#include <QDate>

#include <gtest/gtest.h>

#include "analysis/salesfills.h"
#include "analysis/salesreports.h"
#include "analysis/saleswindows.h"
#include "analysis/zrv03library.h"
#include "base/dictionary/sharedprocedures.h"
#include "base/services/workfilewriter.h"
#include "runtime/core/daynumber.h"
#include "base/trade/paymenttotals.h"
#include "reportfixture.h"
#include "runtime/records/recordfile.h"
#include "runtime/testsupport/packed.h"
#include "runtime/testsupport/hang.h"

namespace {

using antest::copied;
using antest::put;
using rt::test::buttonIn;
using rt::test::pumpUntil;

qint32 dayOf(int y, int m, int d)
{
    return qint32(QDate(1800, 12, 28).daysTo(QDate(y, m, d)));
}

struct Advice
{
    const char *note = "";
    qint32 item = 0;
    qint32 date = 0;
    quint32 crop = 0;
    double sold = 0;
    double price = 0;
    double income = 0;
    double deductions = 0;
    double destroyed = 0;
    quint8 transferred = 0;
    const char *pallet = "";
};

// The advices and payments of the tests, on top of the analysis data set.
class SalesTest : public antest::ReportTest
{
protected:
    void SetUp() override
    {
        antest::ReportTest::SetUp();
        ASSERT_TRUE(ACCESS_MrSAdv().open());
    }
    void TearDown() override
    {
        ACCESS_MrSAdv().close();
        antest::ReportTest::TearDown();
    }

    void advice(const Advice &a)
    {
        ACCESS_MrSAdv().primeRecord();
        put(SADV().DNNumber, a.note);
        SADV().ItemAutoNumber = a.item;
        SADV().SalesDate = a.date;
        SADV().CropNumber = a.crop;
        SADV().QtySold = a.sold;
        SADV().PriceSold = a.price;
        SADV().SalesIncome = a.income;
        SADV().Deductions = a.deductions;
        SADV().Destroyed = a.destroyed;
        SADV().Transferred = a.transferred;
        put(SADV().PalletNo, a.pallet);
        ASSERT_TRUE(ACCESS_MrSAdv().insert());
    }
    qint32 payment(quint32 agent, qint32 date, quint8 transferred)
    {
        ACCESS_MrPayH().primeRecord();
        PAYH().AgentNumber = agent;
        PAYH().DatePaid = date;
        PAYH().Transferred = transferred;
        EXPECT_TRUE(ACCESS_MrPayH().insert());
        return PAYH().PayAutoNumber;
    }
    // A line entered in the payment form, which numbers its lines from 1.
    void paymentLine(qint32 pay, const char *note, double qty, double price, double nett)
    {
        ACCESS_MrPayD().primeRecord();
        PAYD().PayAutoNumber = pay;
        PAYD().DetailCostNumber = ++m_lines;
        put(PAYD().DnNumber, note);
        PAYD().QtyPaid = qty;
        PAYD().UnitPrice = price;
        PAYD().NettAmount = nett;
        ASSERT_TRUE(ACCESS_MrPayD().insert());
    }
    void cost(qint32 pay, const char *note, double amount, double vat, qint32 link = 0)
    {
        ACCESS_MrPayC().primeRecord();
        PAYC().PayAutoNumber = pay;
        put(PAYC().DnNumber, note);
        PAYC().DetailCostNumber = link;
        PAYC().CostAmount = amount;
        PAYC().VatPart = vat;
        ASSERT_TRUE(ACCESS_MrPayC().insert());
    }

    // Runs a fill into the work file and returns its rows in the order written.
    template<typename Fill>
    std::vector<MrW50Record> filled(Fill fill)
    {
        EXPECT_TRUE(FCCLEARWORK());
        zrv01::WorkFileWriter writer;
        EXPECT_TRUE(fill(writer));
        EXPECT_TRUE(writer.flush());
        std::vector<MrW50Record> rows;
        rt::RecordFile &work = ACCESS_MrW50().file();
        work.clearBuffer();
        work.set(-1);
        while (work.next())
            rows.push_back(W50());
        EXPECT_TRUE(FCCLEARWORK());
        return rows;
    }
    static QString note(const MrW50Record &row) { return rt::clipString(rt::fromStringField(row.DnNumber, 10)); }

    bool m_ended = false;
    qint32 m_lines = 0;
};

TEST_F(SalesTest, SalesBetweenDatesTakeThePeriodAndTheRangesAsTyped)
{
    const quint32 a1 = data().agent("A1", "Agent One");
    const quint32 b2 = data().agent("B2", "Agent Two");
    const quint32 apples = data().crop("APP", "Apples");
    const quint32 pears = data().crop("PER", "Pears");
    const qint32 start = dayOf(2026, 11, 1);
    const qint32 end = dayOf(2026, 11, 30);
    data().note(a1, "N1", start);
    data().note(b2, "N2", start);
    advice({.note = "N1", .date = start - 1, .crop = apples, .sold = 1});
    advice({.note = "N1", .date = start, .crop = apples, .sold = 2, .pallet = "PAL-7"});
    advice({.note = "N1", .date = end, .crop = apples, .sold = 3});
    advice({.note = "N1", .date = end + 1, .crop = apples, .sold = 4});
    advice({.note = "N2", .date = end, .crop = apples, .sold = 5});
    advice({.note = "N2", .date = end, .crop = pears, .sold = 6});
    advice({.note = "GONE", .date = end, .crop = apples, .sold = 7});   // its note no longer exists

    const struct
    {
        const char *fromAgent, *toAgent, *fromCrop, *toCrop;
        std::vector<double> sold;   // the quantities taken, in the order read
    } cases[] = {
        {"A1", "B2", "APP", "PER", {2, 3, 5, 6}},
        {"", "", "", "", {}},                   // a blank To code takes nothing
        {"", "A1", "APP", "APP", {2, 3, 7}},    // a blank From takes the advice without agent
        {"B2", "B2", "", "APP", {5}},
        {"b2", "b2", "per", "per", {6}},        // codes compare as the code keys order them
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.fromAgent) + "-" + c.toAgent + " " + c.fromCrop + "-" + c.toCrop);
        const zrv03::SalesRange range{.start = start, .end = end, .fromAgent = c.fromAgent, .toAgent = c.toAgent,
                                      .fromCrop = c.fromCrop, .toCrop = c.toCrop};
        const auto rows = filled([&](zrv01::WorkFileWriter &w) { return zrv03::fillSalesDates(range, w, {}); });
        std::vector<double> sold;
        for (const MrW50Record &row : rows)
            sold.push_back(rt::test::packed(row.QtySold));
        EXPECT_EQ(sold, c.sold);
    }
    const zrv03::SalesRange all{.start = start, .end = end, .fromAgent = "", .toAgent = "ZZ", .fromCrop = "",
                                .toCrop = "ZZ"};
    const auto rows = filled([&](zrv01::WorkFileWriter &w) { return zrv03::fillSalesDates(all, w, {}); });
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(copied(rows[0].AgentNumber), a1);
    EXPECT_EQ(copied(rows[0].Transdate), start);
    EXPECT_EQ(rt::clipString(rt::fromStringField(rows[0].PalletNo, 18)), QStringLiteral("PAL-7"));
    EXPECT_EQ(copied(rows[3].QtySold), 7.0);      // read by date, then crop
    EXPECT_EQ(copied(rows[3].AgentNumber), 0u);   // the advice of the missing note
}

// Three advices of 12.5 at 110.555 stored before incomes were kept in cents: 1,381.9375 each.
// The sales between dates show each at the 1,381.94 its advice shows, beside its price as stored,
// so the column adds up to the 4,145.82 under it; the nett sales per crop are 3 x 1,381.94 less
// 3 x 69.10 = 3,938.52.
TEST_F(SalesTest, SalesStoredBeforeCentsAreListedAndAddedAsTheyShow)
{
    const quint32 agent = data().agent("A1", "Agent One");
    const quint32 crop = data().crop("PLM", "Plums");
    const qint32 day = dayOf(2026, 11, 10);
    data().note(agent, "N9", day);
    for (int i = 0; i < 3; ++i)
        advice({.note = "N9", .date = day, .crop = crop, .sold = 12.5, .price = 110.555, .income = 1381.9375,
                .deductions = 69.096875});
    const zrv03::SalesRange range{.start = day, .end = day, .fromAgent = "", .toAgent = "ZZ", .fromCrop = "",
                                  .toCrop = "ZZ"};
    double total = 0;
    for (const MrW50Record &row : filled([&](zrv01::WorkFileWriter &w) { return zrv03::fillSalesDates(range, w, {}); })) {
        EXPECT_EQ(copied(row.SalesIncome), 1381.94);
        EXPECT_EQ(copied(row.AveIncome), 110.555);
        total += row.SalesIncome;
    }
    EXPECT_DOUBLE_EQ(total, 4145.82);
    total = 0;
    for (const MrW50Record &row : filled([&](zrv01::WorkFileWriter &w) { return zrv03::fillPaymentsPerCrop(range, w, {}); }))
        total += row.TotalPaid;
    EXPECT_DOUBLE_EQ(total, 3938.52);
}

TEST_F(SalesTest, TheAccountingPackageGetsOneRowPerPaymentLineWithThatNotesCosts)
{
    const quint32 a1 = data().agent("A1", "Agent One");
    const quint32 apples = data().crop("APP", "Apples");
    const qint32 day = dayOf(2026, 11, 10);
    data().note(a1, "N1", day);
    data().note(a1, "N2", day);
    advice({.note = "N1", .date = day, .crop = apples, .sold = 10, .price = 5, .income = 50, .transferred = 1});
    advice({.note = "N1", .date = day, .crop = apples, .sold = 99, .income = 990, .transferred = 0});
    const qint32 pay = payment(a1, day, 1);
    paymentLine(pay, "N1", 8, 5, 36);
    paymentLine(pay, "N2", 4, 6, 20);
    cost(pay, "N1", 3, 0.45);
    cost(pay, "N1", 1, 0.15);
    cost(pay, "N2", 4, 0);
    const qint32 notSent = payment(a1, day, 0);
    paymentLine(notSent, "N1", 100, 1, 100);

    const zrv03::SalesRange range{.start = day, .end = day, .fromAgent = "A1", .toAgent = "A1", .fromCrop = "APP",
                                  .toCrop = "APP"};
    const auto rows = filled([&](zrv01::WorkFileWriter &w) { return zrv03::fillSalesPayments(range, w, {}); });
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(note(rows[0]), QStringLiteral("N1"));
    EXPECT_EQ(copied(rows[0].SalesIncome), 50.0);
    EXPECT_EQ(note(rows[1]), QStringLiteral("N1"));
    EXPECT_EQ(copied(rows[1].QtySold), 8.0);
    EXPECT_EQ(copied(rows[1].TotalPaid), 36.0);
    EXPECT_DOUBLE_EQ(copied(rows[1].ProvDeductions), 4.6);
    EXPECT_EQ(note(rows[2]), QStringLiteral("N2"));
    EXPECT_EQ(copied(rows[2].QtySold), 4.0);
    EXPECT_EQ(copied(rows[2].TotalPaid), 20.0);
    EXPECT_DOUBLE_EQ(copied(rows[2].ProvDeductions), 4.0);
    // Agent 1 and note N1 sort as one fixed-width code.
    EXPECT_EQ(rt::fromStringField(rows[1].SortCodes, 20), QStringLiteral("0000000001N1        "));

    // The report sums quantities sold and paid in columns of their own.
    start([] { PRNSALESPAYMENTS(); }, m_ended);
    rt::Window *w = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (w = rt::Window::active()) && w->isOpen(); }));
    w->setValue(zrv03::SalesRangeWindow::FromCrop, QStringLiteral("APP"));
    w->setValue(zrv03::SalesRangeWindow::ToCrop, QStringLiteral("APP"));
    w->setValue(zrv01::ParameterWindow::Start, qint64(day));
    w->setValue(zrv01::ParameterWindow::End, qint64(day));
    buttonIn(w->widget(), QStringLiteral("Print"))->click();
    ASSERT_TRUE(finish(m_ended));
    ASSERT_EQ(m_previews.size(), 1u);
    // Saving proposes the report's title as it prints, never its own name.
    const QString proposed = m_previews.back().options.PDFFILENAME;
    EXPECT_TRUE(proposed.endsWith(QStringLiteral(".pdf")));
    EXPECT_NE(proposed, QStringLiteral("PrintSalesPayments.pdf"));
    EXPECT_TRUE(lastText().contains(proposed.chopped(4))) << proposed.toStdString();
    EXPECT_EQ(lineWith(QStringLiteral("Report Totals")),
              QStringLiteral("Report Totals .: 10.000 12.000 50.00 8.60 56.00"));
    EXPECT_FALSE(lineWith(QStringLiteral("Agent One")).isEmpty());
    EXPECT_FALSE(lineWith(QStringLiteral("For period 2026/11/10 to 2026/11/10 and crop APP to APP")).isEmpty());
}

// Payments from an agent's payment file: N1's as the transfer links it (0), N2's numbered 3 by a
// conversion, with its costs, and marked as the file's. Each is gross 1,000.00 and nett 800.00 with a levy of 10.00
// (VAT 1.40) and a commission of 50.00 (VAT 7.00): its row shows the deductions its form shows
// with their VAT, 1,000.00 - 800.00 = 200.00, beside the 800.00 paid.
TEST_F(SalesTest, AnImportedPaymentsRowDeductsWhatItsFormShows)
{
    const quint32 a1 = data().agent("A1", "Agent One");
    const quint32 apples = data().crop("APP", "Apples");
    const qint32 day = dayOf(2026, 11, 10);
    for (const auto &[note, link] : {std::pair{"N1", 0}, std::pair{"N2", 3}}) {
        data().note(a1, note, day);
        advice({.note = note, .date = day, .crop = apples, .sold = 10, .price = 100, .income = 1000, .transferred = 1});
        const qint32 pay = payment(a1, day, 1);
        ACCESS_MrPayD().primeRecord();
        PAYD().PayAutoNumber = pay;
        put(PAYD().DnNumber, note);
        PAYD().DetailCostNumber = link;
        PAYD().QtyPaid = 10;
        PAYD().UnitPrice = 100;
        PAYD().AmountPaid = 1000;
        PAYD().NettAmount = 800;
        ASSERT_TRUE(ACCESS_MrPayD().insert());
        cost(pay, note, 10, 1.40, link);
        cost(pay, note, 50, 7.00, link);
        if (link != 0) {
            zrv01::trade::PaymentFileMarks marks;
            ASSERT_TRUE(marks.mark(pay, link));
        }
    }
    const zrv03::SalesRange range{.start = day, .end = day, .fromAgent = "A1", .toAgent = "A1", .fromCrop = "APP",
                                  .toCrop = "APP"};
    const auto rows = filled([&](zrv01::WorkFileWriter &w) { return zrv03::fillSalesPayments(range, w, {}); });
    int payments = 0;
    for (const MrW50Record &row : rows) {
        if (copied(row.SalesIncome) != 0)
            continue;   // the sale
        SCOPED_TRACE(note(row).toStdString());
        ++payments;
        EXPECT_DOUBLE_EQ(copied(row.TotalPaid), 800.00);
        EXPECT_DOUBLE_EQ(copied(row.ProvDeductions), 200.00);
    }
    EXPECT_EQ(payments, 2);
}

// "Sales between dates" opens on the first and the last agent and crop, as every report form
// opens on its whole range, so a Print straight away prints everything in the dates.
TEST_F(SalesTest, SalesBetweenDatesOpensOnTheFirstAndLastAgentAndCrop)
{
    data().agent("A1", "Agent One");
    data().agent("B2", "Agent Two");
    data().crop("APP", "Apples");
    data().crop("PEA", "Pears");
    start([] { PRNSALESDATES(); }, m_ended);
    rt::Window *w = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (w = rt::Window::active()) && w->isOpen(); }));
    ASSERT_TRUE(pumpUntil([&] { return !w->value(zrv03::SalesRangeWindow::ToCrop).toString().trimmed().isEmpty(); }));
    EXPECT_EQ(w->value(zrv01::ParameterWindow::From).toString().trimmed(), QStringLiteral("A1"));
    EXPECT_EQ(w->value(zrv01::ParameterWindow::To).toString().trimmed(), QStringLiteral("B2"));
    EXPECT_EQ(w->value(zrv03::SalesRangeWindow::FromCrop).toString().trimmed(), QStringLiteral("APP"));
    EXPECT_EQ(w->value(zrv03::SalesRangeWindow::ToCrop).toString().trimmed(), QStringLiteral("PEA"));
    buttonIn(w->widget(), QStringLiteral("Cancel"))->click();
    ASSERT_TRUE(finish(m_ended));
}

TEST_F(SalesTest, PaymentsPerCropShowNettSalesAndKeepCropsApart)
{
    const qint32 day = dayOf(2026, 11, 10);
    quint32 crop1 = 0;
    for (int i = 1; i <= 12; ++i) {
        const quint32 c = data().crop(QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1().constData(),
                                      "Crop");
        if (i == 1)
            crop1 = c;
    }
    const quint32 crop12 = crop1 + 11;
    advice({.note = "3", .date = day, .crop = crop12, .sold = 1, .income = 100, .deductions = 15});
    advice({.note = "23", .date = day, .crop = crop1, .sold = 2, .income = 80, .deductions = 30.5});
    const zrv03::SalesRange range{.start = day, .end = day, .fromCrop = "C01", .toCrop = "C12"};
    auto rows = filled([&](zrv01::WorkFileWriter &w) { return zrv03::fillPaymentsPerCrop(range, w, {}); });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(copied(rows[0].TotalPaid), 49.5);   // read by date, then crop
    EXPECT_EQ(copied(rows[1].TotalPaid), 85.0);
    std::sort(rows.begin(), rows.end(), [](const MrW50Record &a, const MrW50Record &b) {
        return std::memcmp(a.SortCodes, b.SortCodes, sizeof a.SortCodes) < 0;
    });
    EXPECT_EQ(copied(rows[0].CropNumber), crop1);
    EXPECT_EQ(copied(rows[1].CropNumber), crop12);
    EXPECT_NE(rt::fromStringField(rows[0].SortCodes, 30), rt::fromStringField(rows[1].SortCodes, 30));
}

// Sales of one line on d1, d1 and d2: the first row of d1 shows the date, the last the day's
// average; d2 has its own. A second line sold on d1 again forms a group of its own.
TEST_F(SalesTest, TheAgentSalesAnalysisAveragesEachDayAndEachNote)
{
    const quint32 agent = data().agent("A1", "Agent One");
    const quint32 apples = data().crop("APP", "Apples");
    const quint32 pears = data().crop("PER", "Pears");
    const qint32 d1 = dayOf(2026, 11, 10);
    const qint32 d2 = dayOf(2026, 11, 12);
    const quint32 n1 = data().note(agent, "N1", d1);
    data().line(n1, {.crop = apples, .loaded = 100});
    data().line(n1, {.crop = apples, .loaded = 5});
    data().line(n1, {.crop = pears, .loaded = 7});
    qint32 items[3] = {};
    {
        rt::RecordFile &lines = ACCESS_MrDelND().file();
        lines.clearBuffer();
        lines.set(DELND_ITEMAUTONUMBERKEY);
        for (qint32 &item : items) {
            ASSERT_TRUE(lines.next());
            item = DELND().ItemAutoNumber;
        }
    }
    advice({.note = "N1", .item = items[0], .date = d1, .sold = 10, .price = 5, .income = 50});
    advice({.note = "N1", .item = items[0], .date = d1, .sold = 30, .price = 7, .income = 210});
    advice({.note = "N1", .item = items[0], .date = d2, .sold = 70, .price = 4, .income = 280});
    advice({.note = "N1", .item = items[1], .date = d1, .sold = 5, .price = 2, .income = 10});
    const quint32 n2 = data().note(agent, "N2", d2);
    data().line(n2, {.crop = apples, .loaded = 3});

    ACCESS_MrAgent().file().clearBuffer();
    AGENT().AgentNumber = agent;
    const zrv03::SalesAnalysisFilter filter{.start = d1, .end = d2, .crop = apples};
    const auto rows = filled([&](zrv01::WorkFileWriter &w) { return zrv03::fillSalesAnalysis(filter, w); });
    const struct
    {
        qint32 salesDate;
        double sold, onHand, average;
    } expected[] = {
        {0, 0, 100, 0},          // line 1: loaded 100
        {d1, 10, 90, 0},         // first sale of d1: the date, no average
        {0, 30, 60, 6.5},        // last sale of d1: (50 + 210) / 40
        {d2, 70, -10, 4},        // d2: its own price; on hand below 0
        {0, 0, 5, 0},            // line 2
        {d1, 5, 0, 2},           // its own group
        {0, 0, 0, 550.0 / 115},  // note N1: its whole income over its whole quantity
        {0, 0, 3, 0},            // N2's line: no sales, so no note row
    };
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(copied(rows[i].CountNumber), qint32(i + 1));
        EXPECT_EQ(copied(rows[i].SalesDate), expected[i].salesDate);
        EXPECT_EQ(copied(rows[i].QtySold), expected[i].sold);
        EXPECT_EQ(copied(rows[i].QtyShort), expected[i].onHand);
        EXPECT_DOUBLE_EQ(copied(rows[i].AveIncome), expected[i].average);
    }
}

TEST_F(SalesTest, TheAgentSalesAnalysisPrintsEachAgentsOnHandAndStaysOpen)
{
    const quint32 a1 = data().agent("A1", "Agent One");
    const quint32 a2 = data().agent("A2", "Agent Two");
    const quint32 apples = data().crop("APP", "Apples");
    const qint32 day = rt::today();
    data().line(data().note(a1, "N1", day), {.crop = apples, .loaded = 20});
    data().line(data().note(a2, "N2", day), {.crop = apples, .loaded = 8});
    rt::RecordFile &lines = ACCESS_MrDelND().file();
    lines.clearBuffer();
    lines.set(DELND_ITEMAUTONUMBERKEY);
    ASSERT_TRUE(lines.next());
    advice({.note = "N1", .item = DELND().ItemAutoNumber, .date = day, .sold = 12.5, .price = 2, .income = 25});

    zrv03::PrnSalesAnalysisWindow *w = nullptr;
    rt::Window::addGlobalAfterOpenHook([&w](rt::Window &window) {
        if (window.procedureName() == QLatin1String("PrnSalesAnalysis"))
            w = static_cast<zrv03::PrnSalesAnalysisWindow *>(&window);
    });
    start(PRNSALESANALYSIS, m_ended);
    ASSERT_TRUE(pumpUntil([&] { return w && w->isOpen(); }));
    EXPECT_EQ(w->value(zrv01::ParameterWindow::From).toString(), QStringLiteral("A1"));
    EXPECT_EQ(w->value(zrv01::ParameterWindow::To).toString(), QStringLiteral("A2"));
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        buttonIn(w->widget(), QStringLiteral("Print"))->click();
        ASSERT_TRUE(pumpUntil([&] { return m_previews.size() == size_t(run); }));
        ASSERT_TRUE(pumpUntil([&] { return ACCESS_MrW50().file().records() == 0; }));
        EXPECT_TRUE(w->isOpen());
        EXPECT_EQ(m_previews.back().options.REPORTNAME, QStringLiteral("PrintSalesAnalysis"));
        EXPECT_EQ(lineWith(QStringLiteral("Agent Totals .: Agent One")),
                  QStringLiteral("Agent Totals .: Agent One 20.000 12.500 7.500"));
        EXPECT_EQ(lineWith(QStringLiteral("Agent Totals .: Agent Two")),
                  QStringLiteral("Agent Totals .: Agent Two 8.000 8.000"));
        EXPECT_EQ(lineWith(QStringLiteral("Report Totals")), QStringLiteral("Report Totals .: 28.000 12.500"));
    }
    buttonIn(w->widget(), QStringLiteral("Cancel"))->click();
    ASSERT_TRUE(finish(m_ended));
}

TEST(SalesRangeLine, NamesThePeriodAndTheCropsInBothLanguages)
{
    const qint16 language = GLO_LANGUAGENO();
    GLO_LANGUAGENO() = 2;
    rt::setPictureLanguage(2);
    const QString af = zrv03::salesRangeLine(dayOf(2026, 11, 1), dayOf(2026, 11, 30), QStringLiteral("AP  "),
                                             QStringLiteral("PE  "));
    GLO_LANGUAGENO() = 1;
    rt::setPictureLanguage(1);
    const QString en = zrv03::salesRangeLine(dayOf(2026, 11, 1), dayOf(2026, 11, 30), QStringLiteral("AP  "),
                                             QStringLiteral("PE  "));
    GLO_LANGUAGENO() = language;
    rt::setPictureLanguage(language);
    EXPECT_EQ(af, QStringLiteral(" Vir periode 2026-11-01 tot 2026-11-30 en gewas AP   tot PE  "));
    EXPECT_EQ(en, QStringLiteral(" For period 2026/11/01 to 2026/11/30 and crop AP   to PE  "));
}

} // namespace
