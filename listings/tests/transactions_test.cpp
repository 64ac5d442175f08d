// The transaction reports over small data sets, printed to PDF and read back: agent payments
// with their lines and costs, account and VAT transactions, the delivery-note reports with their
// cost shares, the sales detail, and pallet movements with their balances; the sort texts that
// keep numbers and note numbers apart; the pallet window's codes, and Enter in a report's code
// entries.
#include <map>

#include <QLabel>
#include <QLineEdit>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include "analysis/tests/reportfixture.h"
#include "base/dictionary/stockfiles.h"
#include "listings/transactions.h"
#include "listings/zrv02library.h"
#include "runtime/core/daynumber.h"
#include "runtime/records/references.h"

namespace {

using antest::put;
using rt::test::buttonIn;
using rt::test::pumpUntil;

// Builders for the files the analysis data set leaves out, and for the fields of notes and
// lines that these reports read.
template<typename Fill>
void add(rt::FileManager &file, Fill fill)
{
    // The record is primed before `fill` runs, so a caller sets just the fields its test needs.
    // After the insert the record buffer still holds the new row, and the builders below read its
    // auto number from there, so nothing may touch the same file between add and that read.
    file.primeRecord();
    fill();
    // The reports print rows as stored, parents on file or not (a cost of a VAT code not kept).
    const rt::ReferencesNotChecked asStored;
    // A failed ASSERT returns from this function alone. The builder that called add goes on and
    // hands out whatever number the buffer holds, so of several failures in one test the first is
    // the one to look at.
    ASSERT_TRUE(file.insert()) << file.label().toStdString();
}

// Writes a decimal text into a packed field with two decimals. `width` must be the one of the
// field: 7 for PAYD's VatAmount, 5 for SADV's. The value comes as text, so 1.40 does not pass
// through a binary double on its way, and it must parse, as the result is used at once.
void packed(unsigned char *bytes, int width, const char *value)
{
    ASSERT_TRUE(rt::Decimal::fromString(QString::fromLatin1(value))->toPackedBcd(bytes, width, 2));
}

// What a test says about a delivery note; the fields it leaves out stay zero or empty. The tests
// fill it with designated initialisers, which C++ accepts in declaration order only, so moving a
// field here breaks the calls that name it.
struct Note
{
    quint32 agent = 0;
    const char *number = "";
    qint32 date = 0;
    double sales = 0;
    double paid = 0;
    double unitsLoaded = 0;
    double unitsSold = 0;
    quint32 transporter = 0;
    qint32 market = 0;
    const char *order = "";
};

// What a test says about one line of a note. The builders do not carry these amounts into the
// note's totals, so a test that prints both gives both: three lines of 100, 200 and 300 and a note
// with sales of 600.
struct NoteLine
{
    quint32 crop = 0;
    double loaded = 0;
    double sold = 0;
    double destroyed = 0;
    double income = 0;
    double transport = 0;
    double transportVat = 0;
    const char *vatCode = "";
};

// Fixture for reports started from a window. The builders write rows straight into the data files,
// print runs a report procedure through its window as a user would, and rowOf and linesStarting
// search the text of the last preview. The builders return the auto numbers by which later rows
// refer to earlier ones, so a test builds parents first: agent, note, line, then payment with its
// lines and costs.
class TransactionsTest : public antest::ReportTest
{
protected:
    void SetUp() override
    {
        // The data set belongs to the base fixture, so the extra files open after its SetUp and
        // close before its TearDown.
        antest::ReportTest::SetUp();
        for (rt::FileManager *f : extraFiles())
            ASSERT_TRUE(f->open()) << f->label().toStdString();
        // A report procedure opens its window itself and hands back no pointer, so this hook is
        // how a test gets hold of it. A window whose procedure name does not begin with "Prn"
        // leaves m_window as it was, so a lookup list opened on top does not replace the report's
        // window.
        rt::Window::addGlobalAfterOpenHook([this](rt::Window &w) {
            if (w.procedureName().startsWith(QLatin1String("Prn")))
                m_window = &w;
        });
    }
    void TearDown() override
    {
        for (rt::FileManager *f : extraFiles())
            f->close();
        antest::ReportTest::TearDown();
    }
    // SetUp opens and TearDown closes from this one list, so the two cannot drift apart. A new
    // test that writes to a file neither listed here nor opened by the base fixture has to add it.
    static std::vector<rt::FileManager *> extraFiles()
    {
        return {&ACCESS_MrAccs(), &ACCESS_MrVat(), &ACCESS_MrSAdv(), &ACCESS_MrPurcH(), &ACCESS_MrPurcD(),
                &ACCESS_MrTrans(), &ACCESS_MrSupp(), &ACCESS_MrPalH(), &ACCESS_MrPalT()};
    }

    // Stores a note and returns the number it got. Note lines and pallet movements refer to a note
    // by this number, but payment lines and costs refer to it by its text, so payLine and cost
    // must be given the same `number` as the note.
    quint32 note(const Note &n)
    {
        add(ACCESS_MrDelNH(), [&] {
            DELNH().AgentNumber = n.agent;
            put(DELNH().DNNumber, n.number);
            DELNH().DNDate = n.date;
            DELNH().TotalSales = n.sales;
            DELNH().TotalPaid = n.paid;
            DELNH().UnitsLoaded = n.unitsLoaded;
            DELNH().UnitsSold = n.unitsSold;
            DELNH().TransportNumber = n.transporter;
            DELNH().MarketNumber = n.market;
            put(DELNH().OrderNumber, n.order);
            // TotalOutstanding is a packed decimal, so even its zero goes through packed() and not
            // through an assignment. The tests read this zero back as the 0.00 in a note's row.
            packed(DELNH().TotalOutstanding, 7, "0");
        });
        return DELNH().HAutoNumber;
    }
    // Ties the line to its note by HAutoNumber and returns the line's own number, which SADV rows
    // need to name the line they sold from.
    qint32 line(quint32 note, const NoteLine &l)
    {
        add(ACCESS_MrDelND(), [&] {
            DELND().HAutoNumber = note;
            DELND().CropNumber = l.crop;
            DELND().QtyLoaded = l.loaded;
            DELND().QtySold = l.sold;
            DELND().Destroyed = l.destroyed;
            DELND().SalesIncome = l.income;
            DELND().TransportCosts = l.transport;
            DELND().TransportVAT = l.transportVat;
            put(DELND().VatCode, l.vatCode);
        });
        return DELND().ItemAutoNumber;
    }
    // Stores the head of a payment and returns the number that payLine and cost take. Gross and
    // nett may stay 0 where a report reads the costs from the cost rows; for a payment from an
    // agent's file they decide the cost.
    qint32 payment(quint32 agent, qint32 date, const char *reference, double gross = 0, double nett = 0)
    {
        add(ACCESS_MrPayH(), [&] {
            PAYH().AgentNumber = agent;
            PAYH().DatePaid = date;
            put(PAYH().Reference, reference);
            PAYH().GrossAmount = gross;
            PAYH().NettIncome = nett;
        });
        return PAYH().PayAutoNumber;
    }
    void payLine(qint32 pay, const char *note, qint32 account = 0, double amount = 0, const char *vat = "0")
    {
        add(ACCESS_MrPayD(), [&] {
            PAYD().PayAutoNumber = pay;
            put(PAYD().DnNumber, note);
            // A payment without an entry in the map starts from 0, so its first line gets 1 and
            // the next 2. The number must not be 0 here: 0 marks a line transferred from a payment
            // file, whose cost the reports take as gross less nett instead of adding up the cost
            // rows.
            PAYD().DetailCostNumber = ++m_links[pay];   // a line of the payment form
            PAYD().AccNumber = quint32(account);
            PAYD().AmountPaid = amount;
            packed(PAYD().VatAmount, 7, vat);
        });
    }
    // Stores one cost row of a payment against a note. The tests of account and VAT transactions
    // give it a date, since those reports show costs under their own dates. The delivery-note
    // tests leave the date 0 and still expect the cost, which there follows the payment and the
    // note's number.
    void cost(qint32 pay, const char *note, double amount, double vat = 0, qint32 account = 0, const char *vatCode = "",
              qint32 date = 0)
    {
        add(ACCESS_MrPayC(), [&] {
            PAYC().PayAutoNumber = pay;
            put(PAYC().DnNumber, note);
            PAYC().CostAmount = amount;
            PAYC().VatPart = vat;
            PAYC().AccNumber = account;
            put(PAYC().VatCode, vatCode);
            PAYC().TranDate = date;
        });
    }
    // Stores an account and returns its number for payLine and cost. The tests give the sales
    // account type 5 and the dues account type 1.
    qint32 account(const char *code, const char *description, quint16 type)
    {
        add(ACCESS_MrAccs(), [&] {
            put(ACCS().AccCode, code);
            put(ACCS().Description, description);
            ACCS().TypeOfDeduction = type;
        });
        return ACCS().AccNumber;
    }
    void vatRate(const char *code, const char *description)
    {
        add(ACCESS_MrVat(), [&] { put(VAT().VatCode, code); put(VAT().Description, description); });
    }

    // Opens `procedure`'s window, sets what `prepare` sets, presses Print and waits for the end.
    template<typename Prepare>
    void print(void (*procedure)(), Prepare prepare)
    {
        // A test may print more than once. Without this reset the wait below would be met at once
        // by the pointer to the previous report's window.
        m_window = nullptr;
        bool ended = false;
        start(procedure, ended);
        ASSERT_TRUE(pumpUntil([&] { return m_window && m_window->isOpen(); }));
        // `prepare` runs before Print is pressed, on a window that is already open. An ASSERT that
        // fails inside it leaves just the lambda, so Print is pressed all the same and the
        // procedure still comes to its end.
        prepare(*m_window);
        buttonIn(m_window->widget(), QStringLiteral("Print"))->click();
        ASSERT_TRUE(finish(ended));
    }
    // Prints for a period, with one check box ticked if wanted. `box` is the control's number in
    // that window, and 0 means no box.
    void printRange(void (*procedure)(), qint32 start, qint32 end, int box = 0)
    {
        print(procedure, [&](rt::Window &w) {
            w.setValue(zrv01::ParameterWindow::Start, qint64(start));
            w.setValue(zrv01::ParameterWindow::End, qint64(end));
            if (box)
                w.setValue(box, true);
        });
    }
    // The number of the first printed line that contains `text` (blanks squeezed), or -1.
    int rowOf(const QString &text) const
    {
        // The blanks of each line are squeezed, so `text` must have single blanks between its
        // columns. A text that is not there gives -1, which is less than any row, so an order
        // check by EXPECT_LT also needs a check that the first text was printed at all.
        const QStringList lines = lastText().split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].simplified().contains(text))
                return i;
        return -1;
    }
    // The printed lines that start with `text`, blanks squeezed.
    QStringList linesStarting(const QString &text) const
    {
        // The lines keep the order in which they were printed, so a test may index them: rows[0]
        // is the first line of the first note.
        QStringList found;
        for (const QString &l : lastText().split(QLatin1Char('\n')))
            if (l.simplified().startsWith(text))
                found << l.simplified();
        return found;
    }

    // Set by the hook of SetUp when a report window opens, and good for use only until that
    // window's procedure ends.
    rt::Window *m_window = nullptr;
    // Read once per test, so the dates of the rows and the bounds of the period agree even when a
    // run passes midnight.
    const qint32 m_day = rt::today();
    std::map<qint32, qint32> m_links;   // the last line number given in each payment
};

// The sort text of a work row is put together from pieces, so each piece must have a fixed width
// or the end of one would be compared with the start of the next. Numbers take eight hexadecimal
// digits and days seven decimal ones.
TEST(SortText, PiecesKeepTheirWidthsSoNumbersNeverInterleave)
{
    // Agent 1 with note "A10" against agent 12 with note "A1": one width each, so the numbers
    // order as numbers and the texts differ.
    EXPECT_EQ(zrv02::sortNumber(1), QStringLiteral("00000001"));
    EXPECT_EQ(zrv02::sortNumber(12), QStringLiteral("0000000C"));
    // As plain text "12" comes before "5". As hexadecimal the two differ in the last character,
    // '5' against 'C', and digits come before capital letters, so the order is that of the
    // numbers.
    EXPECT_LT(zrv02::sortNumber(5), zrv02::sortNumber(12));
    // The largest 32-bit number just fills the eight digits, so no agent number can make the piece
    // longer.
    EXPECT_EQ(zrv02::sortNumber(4294967295u), QStringLiteral("FFFFFFFF"));
    EXPECT_EQ(zrv02::sortDay(0), QStringLiteral("0000000"));
    EXPECT_EQ(zrv02::sortDay(81234), QStringLiteral("0081234"));
    // The arrays are full fields without a closing zero, which is why sortCode is given their
    // length.
    const char a1[10] = {'A', '1', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    const char a10[10] = {'A', '1', '0', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    // The days are set against the notes on purpose. Without the blanks the texts would be
    // "A10090000" and "A100000000", and the 9 would put A1 last. With them the third character
    // decides, a blank against '0', and A1 comes first whatever the day.
    EXPECT_LT(zrv02::sortCode(a1, 10) + zrv02::sortDay(90000), zrv02::sortCode(a10, 10) + zrv02::sortDay(0));
}

// Follows payments of three agents from the files to the printed page: one with a line and a cost,
// one with no lines and one partly outside the period. It then prints the same data summarised.
TEST_F(TransactionsTest, AgentPaymentsListEachPaymentWithItsLinesAndCosts)
{
    // Twelve agents, so that agent 12 would sort before agent 5 as plain text.
    std::vector<quint32> agents;
    for (int i = 1; i <= 12; ++i)
        agents.push_back(data().agent(QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1().constData(),
                                      QStringLiteral("Agent %1").arg(i).toLatin1().constData()));
    const qint32 sales = account("SL", "Sales", 5);
    const qint32 market = account("MD", "Market dues", 1);
    // The reference has 15 characters, and the print cuts it to "REFERENCE-". The checks look for
    // the cut form and for the absence of "REFERENCE-L".
    const qint32 p = payment(agents[4], m_day - 1, "REFERENCE-LONG1", 1000, 900);
    payLine(p, "N1", sales, 1000, "150");
    cost(p, "N1", 100, 15, market, "S", m_day - 1);
    payment(agents[11], m_day, "R12", 50, 40);
    // Forty days back lies before the period, which starts thirty days back. The same agent has a
    // payment inside it, so the check on "OLD" shows that payments are chosen one by one and not
    // by agent.
    payment(agents[11], m_day - 40, "OLD", 70, 70);
    const qint32 bare = payment(agents[0], m_day, "BARE", 10, 10);
    (void)bare;

    printRange(PRNPAYMENTS, m_day - 30, m_day);
    ASSERT_EQ(m_previews.size(), 1u);
    EXPECT_EQ(m_previews.back().options.REPORTNAME, QStringLiteral("PrintAgentPayments"));
    // The first search text below ends with a newline because "Agent 1" alone is also the
    // beginning of "Agent 10" to "Agent 12".
    const QString text = lastText();
    // Agents by number: 1, 5, 12.
    EXPECT_LT(text.indexOf(QStringLiteral("Agent 1\n")), text.indexOf(QStringLiteral("Agent 5")));
    EXPECT_LT(text.indexOf(QStringLiteral("Agent 5")), text.indexOf(QStringLiteral("Agent 12"))) << text.toStdString();
    // A payment without lines prints its own row; a reference shows its first 10 characters.
    EXPECT_FALSE(lineWith(QStringLiteral("10.00 10.00 BARE")).isEmpty()) << text.toStdString();
    EXPECT_FALSE(lineWith(QStringLiteral("1,000.00 900.00 REFERENCE-")).isEmpty());
    EXPECT_TRUE(lineWith(QStringLiteral("REFERENCE-L")).isEmpty());
    // The line's VAT with a minus sign, the cost's without; the agent's VAT total nets them.
    EXPECT_TRUE(lineWith(QStringLiteral("N1 ")).endsWith(QStringLiteral("1,000.00 SL -150.00"))) << text.toStdString();
    EXPECT_FALSE(lineWith(QStringLiteral("MD 100.00 15.00")).isEmpty());
    // The sums of agent 5: gross 1,000.00, nett 900.00, paid 1,000.00, costs 100.00, and VAT of
    // -150.00 + 15.00 = -135.00.
    EXPECT_FALSE(lineWith(QStringLiteral("1,000.00 900.00 1,000.00 100.00 -135.00")).isEmpty());
    EXPECT_TRUE(lineWith(QStringLiteral("OLD")).isEmpty());
    // The report leaves its work file empty, so the next print starts without rows of this one.
    EXPECT_EQ(ACCESS_MrW50().file().records(), 0);

    // The summary: payments only.
    print(PRNPAYMENTS, [&](rt::Window &w) {
        w.setValue(zrv01::ParameterWindow::Start, qint64(m_day - 30));
        w.setValue(zrv01::ParameterWindow::End, qint64(m_day));
        // The cast holds because PRNPAYMENTS opened this window; the box's number is asked of the
        // window's own class.
        w.setValue(static_cast<zrv02::PrnPaymentsWindow &>(w).summaryBox(), true);
    });
    ASSERT_EQ(m_previews.size(), 2u);
    EXPECT_FALSE(lineWith(QStringLiteral("Summarised")).isEmpty());
    EXPECT_TRUE(lineWith(QStringLiteral("N1 ")).isEmpty());
    EXPECT_TRUE(lineWith(QStringLiteral("MD ")).isEmpty());
}

// Prints the same rows twice, first grouped by account and then by agent within the account, and
// checks the sums of both forms.
TEST_F(TransactionsTest, AccountTransactionsTakeSalesLinesAndCostLinesAndGroupPerAgent)
{
    // The first agent has the code that sorts last. The twelfth gets B10, so an order by code
    // would put PAY12 before PAY1, and the check further down tells an order by number from one by
    // code.
    const quint32 first = data().agent("ZZ", "Zulu");
    std::vector<quint32> more;
    for (int i = 0; i < 11; ++i)
        more.push_back(data().agent(QStringLiteral("B%1").arg(i).toLatin1().constData(), "Filler"));
    const quint32 twelfth = more.back();
    const qint32 sales = account("SL", "Sales account", 5);
    const qint32 dues = account("MD", "Market dues", 1);
    const qint32 p1 = payment(first, m_day - 2, "PAY1");
    payLine(p1, "N1", sales, 500, "75");
    // The cost is dated three days before its payment, so the two dates cannot be mistaken for
    // each other in the print.
    cost(p1, "N1", 40, 6, dues, "S", m_day - 5);
    const qint32 p2 = payment(twelfth, m_day - 1, "PAY12");
    cost(p2, "N2", 60, 9, dues, "S", m_day - 1);

    printRange(PRNACCOUNTTRANSACTIONS, m_day - 30, m_day);
    ASSERT_EQ(m_previews.size(), 1u);
    EXPECT_EQ(m_previews.back().options.REPORTNAME, QStringLiteral("PrintAccountTransactions"));
    // The sales line under its payment's date, without VAT code; cost lines under their own dates.
    const QString dateOf = rt::Picture::parse(u"@d17")->format(qint64(m_day - 2));
    EXPECT_TRUE(lineWith(QStringLiteral("Zulu PAY1")).startsWith(dateOf)) << lastText().toStdString();
    // Nothing stands between the amount and the VAT of a sales line, while the cost line below has
    // its code S there. Here the sales VAT prints without a minus sign, unlike in the agent
    // payments.
    EXPECT_TRUE(lineWith(QStringLiteral("Zulu PAY1 500.00")).endsWith(QStringLiteral("500.00 75.00")));
    EXPECT_TRUE(lineWith(QStringLiteral("Zulu PAY1 40.00")).endsWith(QStringLiteral("40.00 S 6.00")));
    EXPECT_FALSE(lineWith(QStringLiteral("100.00 15.00")).isEmpty());   // the dues' sums

    // Ticking control 13 of this window switches to the form per agent, as the report name below
    // confirms.
    printRange(PRNACCOUNTTRANSACTIONS, m_day - 30, m_day,
               static_cast<zrv02::PrnAccountTransactionsWindow *>(nullptr) ? 0 : 13);
    ASSERT_EQ(m_previews.size(), 2u);
    EXPECT_EQ(m_previews.back().options.REPORTNAME, QStringLiteral("PrintAccountTransactionsPerAgent"));
    const QString text = lastText();
    // Agent 1 before agent 12, each with its own total.
    EXPECT_LT(text.indexOf(QStringLiteral("PAY1 ")), text.indexOf(QStringLiteral("PAY12"))) << text.toStdString();
    // The first agent's 500.00 + 40.00 = 540.00 with VAT of 75.00 + 6.00 = 81.00. The twelfth has
    // just its one cost of 60.00 with 9.00.
    EXPECT_FALSE(lineWith(QStringLiteral("Agent Tot. 540.00 81.00")).isEmpty()) << text.toStdString();
    EXPECT_FALSE(lineWith(QStringLiteral("Agent Tot. 60.00 9.00")).isEmpty());
}

// Feeds the VAT report from its four sources, which are payment costs, transport on note lines,
// sales and purchases. Each source but the purchases also has a row with no VAT or no account, to
// pin down what is listed and what is left out.
TEST_F(TransactionsTest, VatTransactionsTotalOutputAndInputApartAndListUnknownCodes)
{
    // S is the one rate on file. Code X appears on the purchase alone, so it has to reach the
    // report from the transactions and not from the list of rates.
    vatRate("S", "Standard");
    const quint32 agent = data().agent("AA", "Alpha");
    const qint32 dues = account("MD", "Market dues", 1);
    add(ACCESS_MrTrans(), [] { put(TRANS().TransportCode, "TR"); put(TRANS().Name, "Truckers"); });
    const quint32 truck = TRANS().TransportNumber;
    const qint32 p = payment(agent, m_day, "PAYREF");
    cost(p, "N1", 100, 15, dues, "S", m_day);
    // Costs differ from the other sources here: a cost with a VAT of 0 is listed, but a transport
    // amount or a sale with a VAT of 0 is not.
    cost(p, "N1", 20, 0, dues, "S", m_day);          // listed although its VAT is 0
    cost(p, "N1", 10, 1.5, 0, "S", m_day);           // no account: still input VAT, not a sale
    const quint32 n = note({.agent = agent, .number = "N1", .date = m_day, .transporter = truck});
    line(n, {.transport = 50, .transportVat = 7.5, .vatCode = "S"});
    line(n, {.transport = 30, .transportVat = 0, .vatCode = "S"});   // no VAT: left out
    const qint32 item = line(n, {.loaded = 10});
    add(ACCESS_MrSAdv(), [&] {
        SADV().ItemAutoNumber = item;
        put(SADV().DNNumber, "N1");
        SADV().SalesDate = m_day;
        put(SADV().VatCode, "S");
        SADV().SalesIncome = 1000;
        packed(SADV().VatAmount, 5, "150");
    });
    add(ACCESS_MrSAdv(), [&] {
        put(SADV().DNNumber, "N1");
        SADV().SalesDate = m_day;
        put(SADV().VatCode, "S");
        SADV().SalesIncome = 5;
        packed(SADV().VatAmount, 5, "0");          // no VAT: left out
    });
    // A purchase under a code the VAT rates do not hold: still reported.
    add(ACCESS_MrSupp(), [] { put(SUPP().SuppCode, "SP"); put(SUPP().Name, "Seed Supplier"); });
    const qint16 supplier = SUPP().SuppNumber;
    // The date and the supplier stand on the purchase and the VAT code on its line, so the report
    // has to bring the two together to print the row.
    add(ACCESS_MrPurcH(), [&] {
        PURCH().SuppNumber = supplier;
        PURCH().PurchaseDate = m_day;
        put(PURCH().SuppInvoiceNumber, "INV9");
    });
    const qint32 purchase = PURCH().PurchaseNumber;
    add(ACCESS_MrPurcD(), [&] {
        PURCD().PurchaseNumber = purchase;
        put(PURCD().VatCode, "X");
        PURCD().PurchaseAmount = 200;
        PURCD().VatPart = 30;
    });

    // From the first code to X, which the VAT rates do not hold.
    print(PRNVATTRANSACTIONS, [&](rt::Window &w) {
        // An empty From code starts the range at the first code, so S is inside it as well as X.
        w.setValue(zrv01::ParameterWindow::From, QString());
        w.setValue(zrv01::ParameterWindow::To, QStringLiteral("X"));
        w.setValue(zrv01::ParameterWindow::Start, qint64(m_day - 30));
        w.setValue(zrv01::ParameterWindow::End, qint64(m_day));
    });
    ASSERT_EQ(m_previews.size(), 1u) << m_messages.join(QLatin1Char('\n')).toStdString();
    const QString text = lastText();
    EXPECT_FALSE(lineWith(QStringLiteral("Market dues PAYREF 100.00 15.00")).isEmpty()) << text.toStdString();
    EXPECT_FALSE(lineWith(QStringLiteral("Market dues PAYREF 20.00")).isEmpty());
    EXPECT_FALSE(lineWith(QStringLiteral("Truckers N1 50.00 7.50")).isEmpty());
    EXPECT_TRUE(lineWith(QStringLiteral("Truckers N1 30.00")).isEmpty());
    EXPECT_FALSE(lineWith(QStringLiteral("Sales N1 1,000.00 150.00")).isEmpty());
    EXPECT_TRUE(lineWith(QStringLiteral("Sales N1 5.00")).isEmpty());
    // Cost lines, then transport, then sales, for one code and date.
    EXPECT_LT(rowOf(QStringLiteral("PAYREF")), rowOf(QStringLiteral("Truckers")));
    EXPECT_LT(rowOf(QStringLiteral("Truckers")), rowOf(QStringLiteral("Sales N1")));
    // The unknown code, with its purchase.
    EXPECT_FALSE(lineWith(QStringLiteral("X Not in the VAT rates")).isEmpty()) << text.toStdString();
    EXPECT_FALSE(lineWith(QStringLiteral("Seed Supplier INV9 200.00 30.00")).isEmpty());
    // The cost without an account prints with no description before its reference. The next check
    // makes sure it was not taken for a sale, which would move its 1.50 from input to output VAT.
    EXPECT_FALSE(lineWith(QStringLiteral("PAYREF 10.00 1.50")).isEmpty());
    EXPECT_TRUE(lineWith(QStringLiteral("Sales PAYREF")).isEmpty());
    // Output 150; input 15 + 0 + 1.50 + 7.50 + 30 = 54.00; between them 96.00.
    EXPECT_TRUE(lineWith(QStringLiteral("Output VAT (sales) .:")).endsWith(QStringLiteral("150.00")));
    EXPECT_TRUE(lineWith(QStringLiteral("Input VAT (costs, transport, purchases) .:")).endsWith(QStringLiteral("54.00")));
    EXPECT_TRUE(lineWith(QStringLiteral("Output less input VAT .:")).endsWith(QStringLiteral("96.00")));
}

// Checks how the costs of a note are shared over its lines, and that the lines of A1 and A10 do
// not mix although one number begins with the other.
TEST_F(TransactionsTest, AgentDeliveryNotesShareCostsByUnitsLoadedAndKeepNotesApart)
{
    const quint32 agent = data().agent("AA", "Alpha");
    const quint32 crop = data().crop("APP", "Apples");
    const quint32 a1 = note({.agent = agent, .number = "A1", .date = m_day, .sales = 600, .paid = 100,
                             .unitsLoaded = 60, .unitsSold = 60});
    line(a1, {.crop = crop, .loaded = 10, .sold = 10, .income = 100});
    line(a1, {.crop = crop, .loaded = 20, .sold = 20, .income = 200});
    line(a1, {.crop = crop, .loaded = 30, .sold = 30, .income = 300});
    // A10 is a day older than A1 and still prints after it, so the notes go by number before date.
    // It has no costs, so its 2.5 units sold for 10.00 give a nett price of 4.00, and 4 - 2.5
    // leaves 1.500 units.
    const quint32 a10 = note({.agent = agent, .number = "A10", .date = m_day - 1, .sales = 10, .unitsLoaded = 4});
    line(a10, {.crop = crop, .loaded = 4, .sold = 2.5, .income = 10});
    // One payment with two lines for A1 adds its costs once: 200 + 100.
    const qint32 p = payment(agent, m_day, "P1");
    // The costs belong to the payment and the note, not to the payment line. Added once for each
    // of these two lines they would come to 600.00, and the first note line would carry 100.00
    // instead of 50.00.
    payLine(p, "A1");
    payLine(p, "A1");
    cost(p, "A1", 200);
    cost(p, "A1", 100);

    printRange(PRNAGENTDELIVERYNOTES, m_day - 30, m_day);
    ASSERT_EQ(m_previews.size(), 1u);
    EXPECT_EQ(m_previews.back().options.REPORTNAME, QStringLiteral("PrintAgentDeliveryNotes"));
    const QStringList rows = linesStarting(QStringLiteral("APP "));
    ASSERT_EQ(rows.size(), 4) << lastText().toStdString();
    // A1's lines: shares 50, 100, 150 of 300; nett price (income - share) / sold.
    EXPECT_TRUE(rows[0].endsWith(QStringLiteral("10 10 100.00 50.00 5.00"))) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].endsWith(QStringLiteral("200.00 100.00 5.00"))) << rows[1].toStdString();
    EXPECT_TRUE(rows[2].endsWith(QStringLiteral("300.00 150.00 5.00"))) << rows[2].toStdString();
    // A10's line comes after A1's note row, never among A1's lines; 2.5 sold shows three decimals.
    EXPECT_TRUE(rows[3].endsWith(QStringLiteral("4 2.500 1.500 10.00 4.00"))) << rows[3].toStdString();
    const QString text = lastText();
    EXPECT_LT(rowOf(QStringLiteral("A1 600.00")), rowOf(QStringLiteral("4 2.500")));
    EXPECT_FALSE(lineWith(QStringLiteral("A1 600.00 100.00 300.00")).isEmpty()) << text.toStdString();
    // The 0.00 is not worked out from the row, as 600 - 100 - 300 would be 200. It matches the
    // zero that the builder stored as the note's outstanding amount.
    EXPECT_TRUE(lineWith(QStringLiteral("A1 600.00")).endsWith(QStringLiteral("0.00 5.00")));   // (600 - 300) / 60

    // In this window control 13 is the summary box, while in the account window the same number
    // means something else. A control number holds for its own window only.
    printRange(PRNAGENTDELIVERYNOTES, m_day - 30, m_day, 13);
    ASSERT_EQ(m_previews.size(), 2u);
    EXPECT_TRUE(linesStarting(QStringLiteral("APP ")).isEmpty());
    EXPECT_FALSE(lineWith(QStringLiteral("Summarised")).isEmpty());
    EXPECT_TRUE(lineWith(QStringLiteral("Sales Amount")).isEmpty());
}

// Three lines of one unit each share a cost of 100.00: each prints 33.33, and the agent's and the
// report's sums of the costs print 99.99, what the column shows, not the 100.00 of the unrounded
// shares.
TEST_F(TransactionsTest, AgentDeliveryNotesCostsAddUpToWhatTheLinesPrint)
{
    const quint32 agent = data().agent("AA", "Alpha");
    const quint32 crop = data().crop("APP", "Apples");
    const quint32 n = note({.agent = agent, .number = "T1", .date = m_day, .sales = 300, .unitsLoaded = 3,
                            .unitsSold = 3});
    for (int i = 0; i < 3; ++i)
        line(n, {.crop = crop, .loaded = 1, .sold = 1, .income = 100});
    const qint32 p = payment(agent, m_day, "P1");
    payLine(p, "T1");
    cost(p, "T1", 100);

    printRange(PRNAGENTDELIVERYNOTES, m_day - 30, m_day);
    ASSERT_EQ(m_previews.size(), 1u);
    const QStringList rows = linesStarting(QStringLiteral("APP "));
    ASSERT_EQ(rows.size(), 3) << lastText().toStdString();
    for (const QString &row : rows)
        EXPECT_TRUE(row.endsWith(QStringLiteral("100.00 33.33 66.67"))) << row.toStdString();
    // A sums row has no code in front of its quantities, 3 loaded and 3 sold, so this beginning
    // finds the sums and passes over the lines, which start with the crop code.
    const QStringList sums = linesStarting(QStringLiteral("3 3 "));
    ASSERT_EQ(sums.size(), 2) << lastText().toStdString();   // the agent's and the report's
    for (const QString &sum : sums)
        EXPECT_TRUE(sum.endsWith(QStringLiteral("300.00 99.99"))) << sum.toStdString();
}

// The detail report's note sums add its lines' costs as they print: 3 x 33.33 = 99.99 deducted,
// and 300.00 - 99.99 = 200.01 paid.
TEST_F(TransactionsTest, DeliveryDetailNoteSumsAddWhatTheLinesPrint)
{
    const quint32 agent = data().agent("AA", "Alpha");
    const quint32 crop = data().crop("APP", "Apples");
    const quint32 n = note({.agent = agent, .number = "D3", .date = m_day, .sales = 300, .paid = 300,
                            .unitsLoaded = 3});
    for (int i = 0; i < 3; ++i) {
        const qint32 item = line(n, {.crop = crop, .loaded = 1, .sold = 1, .income = 100});
        // One SADV row per note line, each selling the line's single unit at 100.00, so that every
        // line has a sale to show in this report.
        add(ACCESS_MrSAdv(), [&] {
            SADV().ItemAutoNumber = item;
            put(SADV().DNNumber, "D3");
            SADV().SalesDate = m_day;
            SADV().QtySold = 1;
            SADV().PriceSold = 100;
            SADV().SalesIncome = 100;
        });
    }
    const qint32 p = payment(agent, m_day, "P1");
    payLine(p, "D3");
    cost(p, "D3", 100);

    printRange(PRNDELIVERYDETAIL, m_day - 30, m_day);
    ASSERT_EQ(m_previews.size(), 1u);
    EXPECT_EQ(linesStarting(QStringLiteral("APP ")).size(), 3) << lastText().toStdString();
    EXPECT_TRUE(lineWith(QStringLiteral("Total Deductions .:")).endsWith(QStringLiteral("99.99"))) << lastText().toStdString();
    EXPECT_TRUE(lineWith(QStringLiteral("Total Payment .:")).endsWith(QStringLiteral("200.01")));
}

// A payment transferred from an agent's payment file costs its note what the file kept back, as
// its form totals it: gross 1,000.00, nett 800.00, a levy of 10.00 (VAT 1.40) and a commission of
// 50.00 (VAT 7.00) cost 200.00, not the 60.00 of its cost rows, and the ten units sold fetch
// (1,000.00 - 200.00) / 10 = 80.00 each.
TEST_F(TransactionsTest, AgentDeliveryNotesTakeAPaymentFromAFileAtWhatItKeptBack)
{
    const quint32 agent = data().agent("AA", "Alpha");
    const quint32 crop = data().crop("APP", "Apples");
    const quint32 n = note({.agent = agent, .number = "F1", .date = m_day, .sales = 1000, .paid = 800,
                            .unitsLoaded = 10, .unitsSold = 10});
    line(n, {.crop = crop, .loaded = 10, .sold = 10, .income = 1000});
    const qint32 p = payment(agent, m_day, "F1", 1000, 800);
    // Written without payLine, which numbers its lines from 1 and would make this an ordinary line
    // of the payment form.
    add(ACCESS_MrPayD(), [&] {   // linked 0, as the transfer writes it
        PAYD().PayAutoNumber = p;
        put(PAYD().DnNumber, "F1");
        PAYD().AmountPaid = 1000;
        PAYD().NettAmount = 800;
    });
    // The two cost rows come to 60.00, or 68.40 with VAT. Those would give nett prices of 94.00
    // and 93.16, so the 80.00 expected below can come from gross less nett alone.
    cost(p, "F1", 10, 1.40);
    cost(p, "F1", 50, 7.00);

    printRange(PRNAGENTDELIVERYNOTES, m_day - 30, m_day);
    ASSERT_EQ(m_previews.size(), 1u);
    const QString noteRow = lineWith(QStringLiteral("F1 1,000.00"));
    EXPECT_TRUE(noteRow.simplified().endsWith(QStringLiteral("800.00 200.00 0.00 80.00"))) << lastText().toStdString();
    const QStringList rows = linesStarting(QStringLiteral("APP "));
    ASSERT_EQ(rows.size(), 1) << lastText().toStdString();
    EXPECT_TRUE(rows[0].endsWith(QStringLiteral("1,000.00 200.00 80.00"))) << rows[0].toStdString();
}

// One note line is sold in three parts, and its cost must be counted once and with its VAT, 100 +
// 15 = 115.00. Counted for each sale it would be 345.00.
TEST_F(TransactionsTest, DeliveryDetailCountsCostsWithTheirVatOncePerLine)
{
    const quint32 agent = data().agent("AA", "Alpha");
    const quint32 crop = data().crop("APP", "Apples");
    const quint32 n = note({.agent = agent, .number = "D1", .date = m_day, .sales = 500, .paid = 400,
                           .unitsLoaded = 10});
    const qint32 item = line(n, {.crop = crop, .loaded = 10, .sold = 10, .income = 500});
    // The sales come to 160 + 150 + 150 = 460, on purpose not the line's income of 500, so the
    // print shows which figure it uses. The captures `qty = qty` and `price = price` make plain
    // copies of the structured bindings, since not every compiler can capture those by the default
    // `&`.
    for (const auto &[qty, price] : {std::pair{4.0, 40.0}, std::pair{3.0, 50.0}, std::pair{3.0, 50.0}})
        add(ACCESS_MrSAdv(), [&, qty = qty, price = price] {
            SADV().ItemAutoNumber = item;
            put(SADV().DNNumber, "D1");
            SADV().SalesDate = m_day;
            SADV().QtySold = qty;
            SADV().PriceSold = price;
            SADV().SalesIncome = qty * price;
        });
    note({.agent = agent, .number = "EMPTY", .date = m_day, .sales = 1});   // no lines: prints nothing
    const qint32 p = payment(agent, m_day, "P1");
    payLine(p, "D1");
    cost(p, "D1", 100, 15);

    printRange(PRNDELIVERYDETAIL, m_day - 30, m_day);
    ASSERT_EQ(m_previews.size(), 1u);
    EXPECT_EQ(m_previews.back().options.REPORTNAME, QStringLiteral("PrintDeliveryDetail"));
    const QString text = lastText();
    // The line prints its own income of 500.00, not the 460.00 of its sales, and a nett price of
    // (500 - 115) / 10 = 38.50.
    EXPECT_TRUE(lineWith(QStringLiteral("APP ")).endsWith(QStringLiteral("500.00 115.00 38.50"))) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("160.00")), 1);
    // Two sales of the same quantity and price stay two rows and are not merged into one.
    EXPECT_EQ(text.count(QStringLiteral("150.00")), 2);
    EXPECT_TRUE(lineWith(QStringLiteral("Total Deductions .:")).endsWith(QStringLiteral("115.00")));
    // The payment is what the note was paid less the deductions, 400 - 115 = 285.00. Starting from
    // the sales of 500 it would be 385.00.
    EXPECT_TRUE(lineWith(QStringLiteral("Total Payment .:")).endsWith(QStringLiteral("285.00")));
    EXPECT_TRUE(lineWith(QStringLiteral("EMPTY")).isEmpty());
}

TEST_F(TransactionsTest, TransporterNotesSumTheirLinesTransport)
{
    const quint32 agent = data().agent("AA", "Alpha");
    add(ACCESS_MrTrans(), [] { put(TRANS().TransportCode, "TR"); put(TRANS().Name, "Truckers"); });
    const quint32 truck = TRANS().TransportNumber;
    const quint32 n = note({.agent = agent, .number = "T1", .date = m_day, .transporter = truck, .order = "ORD-7"});
    line(n, {.loaded = 200, .transport = 100, .transportVat = 15});
    line(n, {.loaded = 40.5, .transport = 20, .transportVat = 3});
    // A note without a transporter, dated inside the period, must not show up.
    note({.agent = agent, .number = "NOTRUCK", .date = m_day});

    printRange(PRNTRANSPORTDELIVERIES, m_day - 30, m_day);
    ASSERT_EQ(m_previews.size(), 1u);
    EXPECT_EQ(m_previews.back().options.REPORTNAME, QStringLiteral("PrintTransportDeliveryNotes"));
    const QString text = lastText();
    // Transport 100 + 20 = 120.00, VAT 15 + 3 = 18.00, together 138.00, and 200 + 40.5 = 240.500
    // units. One half unit among the lines is enough for the sum to show three decimals.
    EXPECT_TRUE(lineWith(QStringLiteral("T1 ORD-7")).endsWith(QStringLiteral("120.00 18.00 138.00 240.500")))
        << text.toStdString();
    EXPECT_TRUE(lineWith(QStringLiteral("Due to Transporter .:")).endsWith(QStringLiteral("138.00")));
    EXPECT_TRUE(lineWith(QStringLiteral("NOTRUCK")).isEmpty());
}

TEST_F(TransactionsTest, TheTransporterRangeHoldsItsLongestAfrikaansPrompt)
{
    using zrv01::ParameterWindow;
    // Checks the layout from inside `prepare`, while the window is open. No period is set, since
    // the printed text does not matter here; print still presses the button and waits for the end.
    print(PRNTRANSPORTDELIVERIES, [](rt::Window &w) {
        auto *prompt = qobject_cast<QLabel *>(w.controlWidget(ParameterWindow::FromPrompt));
        ASSERT_TRUE(prompt);
        prompt->setText(QStringLiteral("&Vanaf Vervoerder .:"));   // as the Afrikaans window shows it
        // The label must already be wide enough for the longer text, as setting the text is not
        // expected to move the controls.
        EXPECT_LE(prompt->sizeHint().width(), prompt->width());
        // The entries move right of the wider column; the descriptions still end inside the window.
        EXPECT_LT(prompt->geometry().right(), w.controlWidget(ParameterWindow::From)->x());
        // Qt's right() is the last pixel inside the rectangle, x + width - 1.
        EXPECT_LE(w.controlWidget(ParameterWindow::FromDesc)->geometry().right(), w.widget()->width());
        // The check box is found by its name and must have moved along with the entries, so that
        // both keep one left edge.
        EXPECT_EQ(w.controlWidget(w.number(QStringLiteral("?LOC:Summarised")))->x(), w.controlWidget(ParameterWindow::From)->x());
    });
}

TEST_F(TransactionsTest, SalesDetailSharesCostsWithoutVatOverARangeOfNotes)
{
    const quint32 agent = data().agent("AA", "Alpha");
    const quint32 crop = data().crop("APP", "Apples");
    const quint32 n = note({.agent = agent, .number = "S1", .date = m_day, .unitsLoaded = 60});
    line(n, {.crop = crop, .loaded = 12.5, .sold = 12.5, .income = 125});
    // S9 lies past the end of the range S1 to S5, so it must stay out although its date and agent
    // are those of S1.
    const quint32 other = note({.agent = agent, .number = "S9", .date = m_day, .unitsLoaded = 1});
    line(other, {.crop = crop, .loaded = 1});
    const qint32 p = payment(agent, m_day, "P1");
    payLine(p, "S1");
    // The VAT of 45 must not count in this report. With it the line's share would be 345 / 60 x
    // 12.5 = 71.88 and not the 62.50 expected. The delivery detail above does add the VAT.
    cost(p, "S1", 300, 45);

    bool ended = false;
    // The report takes its range as arguments and has no window to wait for, so it is started on a
    // procedure thread directly. `ended` is set last, and finish waits for it.
    ASSERT_TRUE(rt::ProcedureThreads::start([&] {
        zrv02::salesDetail(QStringLiteral("S1"), QStringLiteral("S5"));
        ended = true;
    }));
    ASSERT_TRUE(finish(ended));
    ASSERT_EQ(m_previews.size(), 1u);
    EXPECT_EQ(m_previews.back().options.REPORTNAME, QStringLiteral("PrintSalesDetail"));
    // 300 / 60 x 12.5 = 62.50; (125 - 62.50) / 12.5 = 5.00.
    EXPECT_TRUE(lineWith(QStringLiteral("APP ")).endsWith(QStringLiteral("12.500 12.500 125.00 62.50 5.00")))
        << lastText().toStdString();
    EXPECT_TRUE(lineWith(QStringLiteral("S9")).isEmpty());
    EXPECT_FALSE(lineWith(QStringLiteral("From Delivery# S1")).isEmpty());
}

// A notes detail report that cannot be made says so under its title in the user's language.
TEST_F(TransactionsTest, ASalesDetailThatCannotBeMadeSaysSoUnderItsAfrikaansTitle)
{
    const quint32 agent = data().agent("AA", "Alpha");
    line(note({.agent = agent, .number = "S1", .date = m_day, .unitsLoaded = 1}), {.loaded = 1});
    // The title expected below is the Afrikaans one, so the language has to change before the
    // report starts.
    setLanguage(2);
    // Once the report's thread has its files open, another station holds the data set's write
    // lock for the whole run: no work row is written.
    bool opened = false, locked = false, ended = false;
    // The two flags set the order: the files open, then the lock is taken, and only then does the
    // report run. Taken earlier, the lock could stop the opening of the files and not the writing
    // of the work rows, which is the failure wanted here.
    ASSERT_TRUE(rt::ProcedureThreads::start([&] {
        rt::FileManager *files[] = {&ACCESS_MrW50(), &ACCESS_MrDelNH(), &ACCESS_MrDelND(), &ACCESS_MrPayD(),
                                    &ACCESS_MrPayC()};
        for (rt::FileManager *f : files)
            EXPECT_TRUE(f->open());
        opened = true;
        // Yielding lets the test body go on to take the lock and set the flag this loop waits for.
        while (!locked)
            rt::ProcedureThreads::yield();
        zrv02::salesDetail(QStringLiteral("S1"), QStringLiteral("S5"));
        for (rt::FileManager *f : files)
            f->close();
        ended = true;
    }));
    ASSERT_TRUE(rt::test::pumpUntil([&] { return opened; }));
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(data().dir().file(QStringLiteral("orva.vrx")).toUtf8().constData(), &db), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, while a plain BEGIN would take none
    // before its first write. Readers are not the target: the report must fail when it writes.
    ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    locked = true;
    const bool finished = finish(ended);
    // The lock is given up and the connection closed before any ASSERT can leave the test, so
    // TearDown does not meet a database that is still locked.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_TRUE(finished);
    EXPECT_TRUE(m_previews.empty());
    ASSERT_FALSE(m_messages.isEmpty());
    EXPECT_TRUE(m_messages.last().startsWith(QStringLiteral("Afleweringsbriewe Detailverslag: ")))
        << m_messages.join(QLatin1Char('\n')).toStdString();
    // A message that was put together before the language was looked up would show the English
    // title, so none of the messages may begin with it.
    for (const QString &said : std::as_const(m_messages))
        EXPECT_FALSE(said.startsWith(QStringLiteral("Delivery Notes Detail Report"))) << said.toStdString();
}

// Adds pallet types and their movements to the builders above. A balance is a type's opening
// balance plus what came in less what went out, so a test has to choose dates before, inside and
// after the period with care.
class PalletsTest : public TransactionsTest
{
protected:
    quint32 palletType(const char *code, qint32 opening, qint32 openingDate)
    {
        add(ACCESS_MrPalH(), [&] {
            put(PALH().PaletCode, code);
            put(PALH().Description, (QStringLiteral("Pallets ") + QString::fromLatin1(code)).toLatin1().constData());
            PALH().OpeningBalance = opening;
            PALH().OpeningDate = openingDate;
        });
        return PALH().PalNumber;
    }
    // Exactly one of `in` and `out` is given in these tests, and it sets the direction, as both
    // counts are unsigned. With `note` given and no reference, the report prints the note's number
    // instead, as "# DN5".
    void move(quint32 type, qint32 date, quint32 in, quint32 out, quint32 agent = 0, const char *reference = "",
              quint32 note = 0)
    {
        add(ACCESS_MrPalT(), [&] {
            PALT().PalNumber = type;
            PALT().TranDate = date;
            PALT().CountIn = in;
            PALT().CountOut = out;
            PALT().AgentNumber = agent;
            PALT().HAutoNumber = note;
            put(PALT().Reference, reference);
        });
    }
    void printPallets(const char *agent, const char *palet, qint32 from, qint32 to)
    {
        print(PRNPALLETS, [&](rt::Window &w) {
            using W = zrv02::PrnPalletsWindow;
            w.setValue(W::Agent, QString::fromLatin1(agent));
            w.setValue(W::PaletCode, QString::fromLatin1(palet));
            w.setValue(W::FromDate, qint64(from));
            w.setValue(W::ToDate, qint64(to));
        });
    }
};

// The period starts with 100 - 30 + 10 = 80 pallets. The 5 sent with note DN5 leave 75. The other
// agent's 7 and the 1,000 dated tomorrow must change neither figure.
TEST_F(PalletsTest, OpeningRowCarriesTheBalanceAtTheStartOfThePeriod)
{
    const quint32 agent = data().agent("AA", "Alpha");
    const quint32 other = data().agent("BB", "Bravo");
    const quint32 type = palletType("PL", 100, m_day - 100);
    move(type, m_day - 20, 0, 30, agent);
    move(type, m_day - 15, 10, 0, agent);
    const quint32 n = note({.agent = agent, .number = "DN5", .date = m_day, .order = "ORDER-1"});
    move(type, m_day - 5, 0, 5, agent, "", n);
    move(type, m_day - 4, 0, 7, other, "BRAVO-REF");
    move(type, m_day + 1, 0, 1000, agent);

    // The pallet code is given in small letters, and the heading still shows ALL.
    printPallets("AA", "all", m_day - 10, m_day);
    ASSERT_EQ(m_previews.size(), 1u);
    EXPECT_EQ(m_previews.back().options.REPORTNAME, QStringLiteral("PrintPallets"));
    const QString text = lastText();
    EXPECT_TRUE(lineWith(QStringLiteral("Opening Stock")).endsWith(QStringLiteral("80 0 80"))) << text.toStdString();
    EXPECT_TRUE(lineWith(QStringLiteral("# DN5")).endsWith(QStringLiteral("Alpha 5 75 ORDER-1"))) << text.toStdString();
    EXPECT_TRUE(lineWith(QStringLiteral("BRAVO-REF")).isEmpty());   // another agent's: not counted
    // The sums take the opening row in as pallets received, 80, against the 5 that went out in the
    // period.
    EXPECT_FALSE(lineWith(QStringLiteral("80 5")).isEmpty());       // the type's sums
    EXPECT_FALSE(lineWith(QStringLiteral("Pallet type .: ALL")).isEmpty());
}

// With no pallet type on file the report gives one message and makes no preview, and the procedure
// still ends, which print has checked.
TEST_F(PalletsTest, NoPalletTypeSaysThereIsNothingToPrint)
{
    printPallets("ALL", "ALL", m_day - 10, m_day);
    EXPECT_TRUE(m_previews.empty());
    EXPECT_EQ(m_messages, QStringList{QStringLiteral("No Records: There are no records available to process.")});
}

TEST_F(PalletsTest, ANegativeOpeningBalanceKeepsItsSignAndQuietTypesShowTheirOpeningDate)
{
    const quint32 type = palletType("PL", 10, m_day - 100);
    // The one movement lies before the period, so the opening balance is 10 - 30 = -20. With
    // nothing inside the period the opening row carries the date of the type, 100 days back, and
    // not that of the movement.
    move(type, m_day - 50, 0, 30);
    // ALLE, the Afrikaans word, selects every agent just as ALL does.
    printPallets("ALLE", "PL", m_day - 10, m_day);
    ASSERT_EQ(m_previews.size(), 1u);
    const QString opened = rt::Picture::parse(u"@d17")->format(qint64(m_day - 100));
    const QString row = lineWith(QStringLiteral("Opening Stock"));
    EXPECT_TRUE(row.startsWith(opened)) << lastText().toStdString();
    EXPECT_TRUE(row.endsWith(QStringLiteral("-20 -20"))) << row.toStdString();
}

TEST_F(PalletsTest, AnUnknownCodeOpensTheListAndAllInSmallLettersMeansAll)
{
    palletType("PL", 10, m_day - 100);
    // print cannot be used here because the test has to act between the opening of the window and
    // Print, so its steps are written out.
    m_window = nullptr;
    bool ended = false;
    start(PRNPALLETS, ended);
    ASSERT_TRUE(pumpUntil([&] { return m_window && m_window->isOpen(); }));
    using W = zrv02::PrnPalletsWindow;
    EXPECT_EQ(m_window->value(W::Agent).toString(), QStringLiteral("ALL"));
    auto *palet = qobject_cast<QLineEdit *>(m_window->controlWidget(W::PaletCode));
    ASSERT_NE(palet, nullptr);
    palet->setFocus();
    // The entry may hold a code already, so it is selected whole and ZZ replaces it instead of
    // joining it.
    palet->selectAll();
    rt::test::typeInto(palet, QStringLiteral("ZZ"));
    rt::test::pressIn(palet, Qt::Key_Tab);
    // The pallet types list opens for a code that no type has; closing it keeps the code typed.
    QWidget *list = nullptr;
    // The condition stores the list's pointer as it looks for it, so the key press below goes to
    // the very widget that ended the wait.
    ASSERT_TRUE(pumpUntil([&] { return (list = rt::test::topLevel(QStringLiteral("Select a Pallet Type"))) != nullptr; }));
    rt::test::pressIn(list, Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([] { return rt::test::topLevel(QStringLiteral("Select a Pallet Type")) == nullptr; }));
    m_window->setValue(W::PaletCode, QStringLiteral("all"));
    m_window->setValue(W::FromDate, qint64(m_day - 20));
    m_window->setValue(W::ToDate, qint64(m_day - 10));
    // This type is added while the window is already open, so the report has to read the types
    // when Print is pressed. The count of 2 at the end is one opening row for PL and one for QQ.
    palletType("QQ", 0, m_day);   // opened after the period: still printed, with its opening row
    buttonIn(m_window->widget(), QStringLiteral("Print"))->click();
    ASSERT_TRUE(finish(ended));
    ASSERT_EQ(m_previews.size(), 1u);
    EXPECT_EQ(lastText().count(QStringLiteral("Opening Stock")), 2);
}

// Enter in a report window's code entry looks the code up, as leaving the entry does, and prints
// nothing: an unknown code opens its list, and the report waits for Print.
TEST_F(PalletsTest, EnterInAReportsCodeEntryOpensTheListOfAnUnknownCodeAndPrintsNothing)
{
    // One row per code entry: the procedure to start, the entry to type into and the title of the
    // list that must open. A new report with a code entry needs just a row here.
    const struct { void (*procedure)(); int entry; const char *list; } cases[] = {
        {PRNPALLETS, zrv02::PrnPalletsWindow::Agent, "Select an Agent"},
        {PRNPALLETS, zrv02::PrnPalletsWindow::PaletCode, "Select a Pallet Type"},
        {PRNVATTRANSACTIONS, zrv01::ParameterWindow::From, "Select a VAT Rate"},
        {PRNVATTRANSACTIONS, zrv01::ParameterWindow::To, "Select a VAT Rate"},
    };
    palletType("PL", 10, m_day - 100);
    vatRate("S", "Standard");
    for (const auto &c : cases) {
        // The cases share the same checks, so this text tells in a failure which list and entry it
        // belongs to.
        SCOPED_TRACE(std::string(c.list) + " from entry " + std::to_string(c.entry));
        m_window = nullptr;
        bool ended = false;
        start(c.procedure, ended);
        ASSERT_TRUE(pumpUntil([&] { return m_window && m_window->isOpen(); }));
        auto *entry = qobject_cast<QLineEdit *>(m_window->controlWidget(c.entry));
        rt::test::typeInto(entry, QStringLiteral("ZZ"));
        rt::test::pressIn(entry, Qt::Key_Return);
        const QString title = QString::fromLatin1(c.list);
        QWidget *list = nullptr;
        // The wait also stops when the procedure ends. If Enter had started the print, the test
        // would fail at once with that reason and not run into the time limit.
        ASSERT_TRUE(pumpUntil([&] { return (list = rt::test::topLevel(title)) != nullptr || ended; })) << "no list opened";
        ASSERT_FALSE(ended) << "the report ended";
        rt::test::pressIn(list, Qt::Key_Escape);
        ASSERT_TRUE(pumpUntil([&] { return rt::test::topLevel(title) == nullptr; }));
        // Lets events that Enter may have left waiting run first, so that a print started late is
        // still seen by the checks below.
        rt::test::pump(30);
        EXPECT_TRUE(m_previews.empty());
        EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(QLatin1Char('\n')).toStdString();
        ASSERT_FALSE(ended) << "the report ended";
        // Cancel ends the procedure without a print. It has to end within this turn of the loop,
        // because `ended` belongs to the turn and the next case opens a window of its own.
        buttonIn(m_window->widget(), QStringLiteral("Cancel"))->click();
        ASSERT_TRUE(finish(ended));
        EXPECT_TRUE(m_previews.empty());
    }
}

} // namespace
