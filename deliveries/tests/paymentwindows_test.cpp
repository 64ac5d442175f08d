// The payment windows over the real record files, offscreen: a payment entered from its list
// with a line whose account includes VAT, a new payment cancelled (what its line posted comes off
// the note, and never another station's payment that took its number), a stored payment changed
// and left without OK (its header totals its lines), a line just saved highlighted with its nett
// and each line's Netto as stored (a line from an agent's payment file keeping its file's nett), a
// payment the export has taken not opened, a change to an exported payment asked about first, a
// market cost proposed from a percentage account with its VAT split once, a cost's VAT worked out
// when OK follows its amount (a stored cost left as it was keeping its own), a line taking at OK
// the account it shows, and the payments window of one note (its paid total in step, a whole
// payment deleted, one being entered at another station not).
#include <cstring>
#include <functional>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/paymententry.h"
#include "base/trade/paymenttotals.h"
#include "deliveries/paymentprocedures.h"
#include "deliveries/payments/paymentrules.h"
#include "deliveries/tests/paymentstation.h"
#include "deliveries/tests/typedover.h"
#include "masterdata/tests/masterdatafixture.h"
#include "runtime/core/decimal.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/testsupport/desktop.h"
#include "runtime/testsupport/integrity.h"
#include "runtime/testsupport/windowhelpers.h"
#include "runtime/ui/window.h"

using namespace mdtest;
namespace desktop = rt::test::desktop;

namespace {

namespace header {
constexpr int AgentCode = 4, AgentName = 6, Reference = 8, Gross = 10, Lines = 12, LineInsert = 13, LineChange = 14,
              LineDelete = 15, Costs = 17, CostNew = 18, Auto = 21, Paid = 25, CostsTotal = 27, Vat = 29, Nett = 31,
              Ok = 32, Cancel = 33;
}
namespace line {
constexpr int Note = 2, AccountCode = 7, ExportButton = 11, Qty = 14, Price = 16, Amount = 18, Vat = 20, Ok = 21, Cancel = 22;
}
namespace cost {
constexpr int AccountCode = 2, Amount = 6, VatCode = 12, VatName = 14, Status = 16, Part = 18, Ok = 19;
}

std::vector<rt::FileManager *> seededFiles()
{
    return {&ACCESS_MrAgent(), &ACCESS_MrAccs(), &ACCESS_MrVat(), &ACCESS_MrDelNH(), &ACCESS_MrPayH(),
            &ACCESS_MrPayD(), &ACCESS_MrPayC()};
}

// Agent AG1, VAT code S at 15 %, an income account S1 whose amounts include VAT at S, a
// commission account COM of 15 %, and note D1 of the agent with sales 115 on 1 unit.
void seed()
{
    for (rt::FileManager *f : seededFiles())
        EXPECT_TRUE(f->open());
    ACCESS_MrAgent().primeRecord();
    setText(AGENT().AgentCode, "AG1");
    setText(AGENT().Name, "First Agent");
    EXPECT_TRUE(ACCESS_MrAgent().insert());
    const quint32 agent = AGENT().AgentNumber;
    ACCESS_MrVat().file().clearBuffer();
    setText(VAT().VatCode, "S");
    VAT().VatRate = 15;
    EXPECT_TRUE(ACCESS_MrVat().insert());
    ACCESS_MrAccs().primeRecord();
    setText(ACCS().AccCode, "S1");
    setText(ACCS().Description, "Sales");
    ACCS().TypeOfDeduction = 5;
    setText(ACCS().VatCode, "S");
    setText(ACCS().VatStatus, "I");
    EXPECT_TRUE(ACCESS_MrAccs().insert());
    ACCESS_MrAccs().primeRecord();
    setText(ACCS().AccCode, "COM");
    setText(ACCS().Description, "Commission");
    ACCS().TypeOfDeduction = 2;
    ACCS().Commission = 15;
    EXPECT_TRUE(ACCESS_MrAccs().insert());
    ACCESS_MrDelNH().primeRecord();
    setText(DELNH().DNNumber, "D1");
    DELNH().AgentNumber = agent;
    DELNH().TotalSales = 115;
    DELNH().UnitsSold = 1;
    DELNH().UnitsLoaded = 1;
    EXPECT_TRUE(ACCESS_MrDelNH().insert());
    for (rt::FileManager *f : seededFiles())
        f->close();
}

// Opens the files of the seed, runs `body` and closes them.
void withSeededFiles(const std::function<void()> &body)
{
    for (rt::FileManager *f : seededFiles())
        EXPECT_TRUE(f->open());
    body();
    for (rt::FileManager *f : seededFiles())
        f->close();
}

void addNote(const char *number, double sales)
{
    ACCESS_MrDelNH().primeRecord();
    setText(DELNH().DNNumber, number);
    DELNH().TotalSales = sales;
    DELNH().UnitsSold = 1;
    EXPECT_TRUE(ACCESS_MrDelNH().insert());
}

// A payment with `reference`, dated `date`; its number.
qint32 addPayment(const char *reference, qint32 date)
{
    ACCESS_MrPayH().primeRecord();
    setText(PAYH().Reference, reference);
    PAYH().DatePaid = date;
    EXPECT_TRUE(ACCESS_MrPayH().insert());
    return PAYH().PayAutoNumber;
}

// A line of payment `payment` saved as its form saves it (numbered after the payment's lines).
void addLine(qint32 payment, const char *note, double amount)
{
    ACCESS_MrPayD().file().clearBuffer();
    PAYD().PayAutoNumber = payment;
    setText(PAYD().DnNumber, note);
    PAYD().AmountPaid = amount;
    QString why;
    EXPECT_EQ(zrv05::savePaymentLine({}, &why), PaymentPosting::Posted) << why.toStdString();
}

// A cost of the line in PAYD()'s buffer, written as its form writes it.
void addCost(double amount, double vat)
{
    ACCESS_MrPayC().file().clearBuffer();
    PAYC().PayAutoNumber = PAYD().PayAutoNumber;
    std::memcpy(PAYC().DnNumber, PAYD().DnNumber, sizeof PAYC().DnNumber);
    PAYC().DetailCostNumber = PAYD().DetailCostNumber;
    PAYC().CostAmount = amount;
    PAYC().VatPart = vat;
    EXPECT_TRUE(zrv05::writeCost(true).ok);
}

// Account LEVY, a fixed cost that proposes no amount, with VAT code S and no VAT status; S now
// at 14 %. Its number.
qint32 addLevy()
{
    ACCESS_MrAccs().primeRecord();
    setText(ACCS().AccCode, "LEVY");
    setText(ACCS().Description, "Market levy");
    ACCS().TypeOfDeduction = 1;
    setText(ACCS().VatCode, "S");
    EXPECT_TRUE(ACCESS_MrAccs().insert());
    const qint32 levy = ACCS().AccNumber;
    ACCESS_MrVat().file().clearBuffer();
    setText(VAT().VatCode, "S");
    EXPECT_TRUE(ACCESS_MrVat().fetch(VAT_VATCODEKEY));
    VAT().VatRate = 14;
    EXPECT_TRUE(ACCESS_MrVat().update());
    return levy;
}

// A cost of LEVY on file as an agent's file gives it: 10.00 with 1.41 VAT (S at 14 % would work
// out 1.40), on line 3 of note D1 of payment 7.
void storeLevyCost()
{
    const qint32 levy = addLevy();
    ACCESS_MrPayC().primeRecord();
    PAYC().PayAutoNumber = 7;
    setText(PAYC().DnNumber, "D1");
    PAYC().DetailCostNumber = 3;
    PAYC().AccNumber = levy;
    PAYC().CostAmount = 10;
    setText(PAYC().VatCode, "S");
    PAYC().VatPart = 1.41;
    EXPECT_TRUE(ACCESS_MrPayC().insert());
}

// The first record of `file` in the order of `key` (its buffer `record`), read on the test's own
// thread.
template<typename Record>
Record firstRecord(rt::FileManager &file, int key, const Record &record)
{
    EXPECT_TRUE(file.open());
    file.file().set(key);
    EXPECT_TRUE(file.next());
    const Record first = record;
    file.close();
    return first;
}

MrPayCRecord firstCost()
{
    return firstRecord(ACCESS_MrPayC(), PAYC_PAYAUTOKEY, PAYC());
}

// The seed, with note D2 of sales 500.00 and a payment with `reference` that pays D1 40.00 and
// D2 200.00.
void seedPaymentOfTwoNotes(const char *reference)
{
    seed();
    withSeededFiles([reference] {
        addNote("D2", 500);
        const qint32 p = addPayment(reference, 0);
        addLine(p, "D1", 40);
        addLine(p, "D2", 200);
    });
}

class PaymentWindows : public deliveriestest::TypingTest
{
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        logIn({{"Payments", "1111"}, {"SelectSalesAccounts", "1111"}, {"DeliveryNotePayments", "11"}});
    }
    static double decimal(rt::Window *w, int control) { return w->value(control).value<rt::Decimal>().toDouble(); }
    static MrDelNHRecord storedNote(const char *number)
    {
        EXPECT_TRUE(ACCESS_MrDelNH().open());
        ACCESS_MrDelNH().file().clearBuffer();
        setText(DELNH().DNNumber, number);
        EXPECT_TRUE(ACCESS_MrDelNH().tryFetch(DELNH_DNNUMBERKEY));
        const MrDelNHRecord n = DELNH();
        ACCESS_MrDelNH().close();
        return n;
    }
    // The path of the database that holds the payments.
    static QString firstPaymentDatabase()
    {
        EXPECT_TRUE(ACCESS_MrPayH().open());
        const QString path = ACCESS_MrPayH().file().databasePath();
        ACCESS_MrPayH().close();
        return path;
    }
    // The first payment on file, read on the test's own thread.
    static MrPayHRecord firstPayment() { return firstRecord(ACCESS_MrPayH(), PAYH_PAYAUTONUMBERKEY, PAYH()); }
    // Opens the payments, a new payment for AG1 and a line for D1 on account S1: the proposal
    // (1 at 115.00) and the VAT the inclusive account takes out (15.00 of 115.00).
    // `altO`: the line is saved with Alt+O rather than its OK button.
    rt::Window *newPaymentWithLine(bool altO = false)
    {
        start([] {
            seed();
            PAYMENTS();
        });
        if (!waitOpen(0))
            return nullptr;
        rt::Window *payment = open(m_window, 3);
        EXPECT_TRUE(payment);
        if (!payment)
            return nullptr;
        enter(payment, header::AgentCode, QStringLiteral("AG1"));
        rt::Window *form = open(payment, header::LineInsert);
        EXPECT_TRUE(form);
        if (!form)
            return nullptr;
        enter(form, line::Note, QStringLiteral("D1"));
        EXPECT_DOUBLE_EQ(decimal(form, line::Qty), 1);
        EXPECT_DOUBLE_EQ(decimal(form, line::Price), 115);
        EXPECT_DOUBLE_EQ(decimal(form, line::Amount), 115);
        enter(form, line::AccountCode, QStringLiteral("S1"));
        EXPECT_DOUBLE_EQ(decimal(form, line::Vat), 15);
        EXPECT_DOUBLE_EQ(decimal(form, line::Amount), 100);
        if (altO)
            rt::test::pressIn(form->widget(), Qt::Key_O, Qt::AltModifier);
        else
            form->post(rt::Event::Accepted, line::Ok);
        EXPECT_TRUE(back(payment));
        EXPECT_TRUE(waitFor([&] { return payment->rowCount(header::Lines) == 1; }));
        return payment;
    }

    // newPaymentWithLine() saved with OK: the payments list shows it. False when a step failed.
    bool storedPaymentWithLine()
    {
        rt::Window *payment = newPaymentWithLine();
        if (!payment)
            return false;
        payment->post(rt::Event::Accepted, header::Ok);
        return back(m_window) && waitFor([&] { return m_window->rowCount(1) == 1; });
    }

    // Opens the payments, a new payment of AG1 (its window in `payment`) and the form of a new
    // line of it, which it returns; nullptr when one did not open.
    rt::Window *newLineOfAG1(rt::Window *&payment)
    {
        start([] {
            seed();
            PAYMENTS();
        });
        if (!waitOpen(0) || !(payment = open(m_window, 3)))
            return nullptr;
        enter(payment, header::AgentCode, QStringLiteral("AG1"));
        return open(payment, header::LineInsert);
    }

    // A new cost of line 3 (note D1) of payment 7, whose gross is 200.00, in its form; typed
    // into as a user types: once the window is the active one (on a real X server the window
    // manager activates it a moment after it shows), so that each entry the cursor goes to is
    // told it has the focus.
    rt::Window *newCost() { return costForm(RequestInsert, {}); }

    // The same form under `request`; `before` runs on the form's thread with the files open
    // before it opens (for a change, it stores the cost and leaves it in MrPayC's buffer).
    rt::Window *costForm(int request, std::function<void()> before)
    {
        start([request, before] {
            seed();
            for (rt::FileManager *f : seededFiles())
                EXPECT_TRUE(f->open());
            // The payment and the line the cost belongs to are on file, as a cost's always are.
            ACCESS_MrPayH().primeRecord();
            PAYH().PayAutoNumber = 7;
            PAYH().GrossAmount = 200;
            PAYH().DatePaid = 80000;
            EXPECT_TRUE(ACCESS_MrPayH().insert());
            ACCESS_MrPayD().file().clearBuffer();
            PAYD().PayAutoNumber = 7;
            setText(PAYD().DnNumber, "D1");
            PAYD().DetailCostNumber = 3;
            PAYD().AmountPaid = 200;
            EXPECT_TRUE(ACCESS_MrPayD().file().add());
            ACCESS_MrPayC().primeRecord();
            if (before)
                before();
            GLOBALREQUEST() = request;
            EDITPAYMENTDEDUCTIONS();
            for (rt::FileManager *f : seededFiles())
                f->close();
        });
        if (!waitFor([&] { return m_window && m_window->isOpen(); }))
            return nullptr;
        rt::Window *form = m_window;
        return waitFor([&] { return form->widget() && desktop::hasKeys(form->widget()); }) ? form : nullptr;
    }

    // Types the account `code` into a cost's form and leaves it by Tab, as a user does: the cost's
    // amount entry, once the focus is there and the account is taken; nullptr when the form
    // closed or the focus did not get there.
    QLineEdit *accountTyped(rt::Window *form, const char *code)
    {
        const QPointer<QLineEdit> account = qobject_cast<QLineEdit *>(form->controlWidget(cost::AccountCode));
        const QPointer<QLineEdit> amount = qobject_cast<QLineEdit *>(form->controlWidget(cost::Amount));
        typeOver(form, account, QString::fromLatin1(code));
        if (HasFatalFailure() || !account)
            return nullptr;
        desktop::key(Qt::Key_Tab);
        if (!waitFor([&] { return !amount || QApplication::focusWidget() == amount; }) || !amount || !drain(form))
            return nullptr;
        return amount;
    }

    // Leaves the payment form by `button` and closes the payments list behind it.
    void leaveAndClose(rt::Window *payment, int button)
    {
        payment->post(rt::Event::Accepted, button);
        ASSERT_TRUE(back(m_window));
        m_window->post(rt::Event::Accepted, m_window->number("?Close"));
        ASSERT_TRUE(waitEnded());
    }

    MessageBoxes m_boxes{QStringLiteral("&Yes")};
};

TEST_F(PaymentWindows, APaymentLineOnAnInclusiveAccountPaysTheNoteWithoutItsVat)
{
    rt::Window *payment = newPaymentWithLine();
    ASSERT_TRUE(payment);
    // The line is posted at its OK.
    EXPECT_DOUBLE_EQ(double(storedNote("D1").TotalPaid), 100);
    EXPECT_DOUBLE_EQ(decimal(payment, header::Gross), 100);
    // The next line starts with the account last confirmed, kept when its note is chosen.
    rt::Window *next = open(payment, header::LineInsert);
    ASSERT_TRUE(next);
    enter(next, line::Note, QStringLiteral("D1"));
    EXPECT_EQ(next->value(line::AccountCode).toString().trimmed(), "S1");
    next->post(rt::Event::Accepted, line::Cancel);
    ASSERT_TRUE(back(payment));
    EXPECT_EQ(payment->rowCount(header::Lines), 1);
    payment->post(rt::Event::Accepted, header::Ok);
    ASSERT_TRUE(back(m_window));
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(1) == 1; }));
    const MrPayHRecord h = firstPayment();
    EXPECT_DOUBLE_EQ(double(h.GrossAmount), 100);
    EXPECT_DOUBLE_EQ(double(h.NettIncome), 100);
    EXPECT_NE(quint32(h.AgentNumber), 0u);
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// A new payment with a line saved and its form still open: its header totals the line already,
// and the payment is being entered. An export at another connection marks it meanwhile: the
// form's OK keeps the mark and the totals on file, and the payment is no longer being entered.
TEST_F(PaymentWindows, AnOpenPaymentIsWholeAndBeingEnteredAndItsOkKeepsTheExportMark)
{
    rt::Window *payment = newPaymentWithLine();
    ASSERT_TRUE(payment);
    MrPayHRecord h = firstPayment();
    EXPECT_DOUBLE_EQ(double(h.GrossAmount), 100);
    EXPECT_DOUBLE_EQ(double(h.NettIncome), 100);
    ASSERT_TRUE(ACCESS_MrPayH().open());
    EXPECT_EQ(zrv01::trade::paymentBeingEntered(ACCESS_MrPayH().file(), h.PayAutoNumber), zrv01::trade::PaymentHold::Entered);
    ACCESS_MrPayH().file().clearBuffer();
    PAYH().PayAutoNumber = h.PayAutoNumber;
    ASSERT_TRUE(ACCESS_MrPayH().fetch(PAYH_PAYAUTONUMBERKEY));
    PAYH().Transferred = 1;
    ASSERT_TRUE(ACCESS_MrPayH().update());
    ACCESS_MrPayH().close();

    enter(payment, header::Reference, QStringLiteral("EFT9"));
    payment->post(rt::Event::Accepted, header::Ok);
    ASSERT_TRUE(back(m_window));
    settle();
    EXPECT_EQ(m_boxes.count(), 0) << m_boxes.shown().join(QLatin1Char('/')).toStdString();
    h = firstPayment();
    EXPECT_EQ(quint8(h.Transferred), 1);
    EXPECT_DOUBLE_EQ(double(h.GrossAmount), 100);
    EXPECT_EQ(mdtest::text(h.Reference), "EFT9");
    ASSERT_TRUE(ACCESS_MrPayH().open());
    EXPECT_EQ(zrv01::trade::paymentBeingEntered(ACCESS_MrPayH().file(), h.PayAutoNumber), zrv01::trade::PaymentHold::Free);
    ACCESS_MrPayH().close();
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

TEST_F(PaymentWindows, AltOSavesAPaymentLine)
{
    rt::Window *payment = newPaymentWithLine(true);
    ASSERT_TRUE(payment);
    EXPECT_DOUBLE_EQ(double(storedNote("D1").TotalPaid), 100);
    leaveAndClose(payment, header::Ok);
}

// A payment's OK asks about its costs that belong to no delivery note in the user's language,
// its answers too: in Afrikaans "Ja" deletes them.
TEST_F(PaymentWindows, TheQuestionAboutCostsWithoutANoteAnswersInTheUsersLanguage)
{
    rt::Window *payment = newPaymentWithLine();
    ASSERT_TRUE(payment);
    const qint32 number = firstPayment().PayAutoNumber;
    withSeededFiles([number] {
        ACCESS_MrPayC().primeRecord();
        PAYC().PayAutoNumber = number;
        PAYC().CostAmount = 10;
        ASSERT_TRUE(ACCESS_MrPayC().insert());
    });
    ASSERT_EQ(records(ACCESS_MrPayC()), 1);
    GLO_LANGUAGENO() = 2;
    m_boxes.setClick(QStringLiteral("&Ja"));
    const int before = m_boxes.count();
    payment->post(rt::Event::Accepted, header::Ok);
    ASSERT_TRUE(back(m_window));
    GLO_LANGUAGENO() = 1;
    ASSERT_EQ(m_boxes.count(), before + 1);
    EXPECT_TRUE(m_boxes.shown().last().startsWith(QStringLiteral("Koste sonder afleweringsbrief: 1 koste")))
        << m_boxes.shown().last().toStdString();
    EXPECT_EQ(records(ACCESS_MrPayC()), 0);
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// A line's unit price sets its amount to quantity x price while the amount is 0, and changes
// nothing else once there is an amount; an amount sets the price to amount / quantity.
TEST_F(PaymentWindows, AUnitPriceSetsAnEmptyAmountAndAnAmountSetsThePrice)
{
    rt::Window *payment = nullptr;
    rt::Window *form = newLineOfAG1(payment);
    ASSERT_TRUE(form);
    const auto number = [](double v, int places) { return QVariant::fromValue(rt::Decimal::fromDouble(v, places)); };
    enter(form, line::Qty, number(4, 3));
    enter(form, line::Price, number(10, 2));
    EXPECT_DOUBLE_EQ(decimal(form, line::Amount), 40);
    enter(form, line::Price, number(12, 2));
    EXPECT_DOUBLE_EQ(decimal(form, line::Amount), 40);
    enter(form, line::Amount, number(60, 2));
    EXPECT_DOUBLE_EQ(decimal(form, line::Price), 15);
    form->post(rt::Event::Accepted, line::Cancel);
    ASSERT_TRUE(back(payment));
    leaveAndClose(payment, header::Cancel);
}

// A cost added to a payment's line stays highlighted in the costs list, also the second one.
TEST_F(PaymentWindows, ACostJustAddedIsTheHighlightedOne)
{
    rt::Window *payment = newPaymentWithLine();
    ASSERT_TRUE(payment);
    for (int added = 1; added <= 2; ++added) {
        SCOPED_TRACE(added);
        rt::Window *form = open(payment, header::CostNew);
        ASSERT_TRUE(form);
        enter(form, cost::AccountCode, QStringLiteral("COM"));
        form->post(rt::Event::Accepted, cost::Ok);
        ASSERT_TRUE(back(payment));
        ASSERT_TRUE(waitFor([&] { return payment->rowCount(header::Costs) == added; }));
        // The cost's commit wrote the payment's line and totals: the lines list reads them
        // again, as it does by itself within two seconds or when the window comes back.
        payment->post(rt::WindowEvent{rt::Event::GainFocus, 0, 0, false});
        ASSERT_TRUE(drain(payment));
        EXPECT_EQ(payment->value(header::Costs).toInt(), added);
    }
    leaveAndClose(payment, header::Ok);
}

// Enter in the agent entry looks the typed code up, as leaving the entry does, and leaves the
// new payment open for its lines: a known code shows its agent and the focus goes on to the
// reference; an unknown one opens the agents to choose from.
TEST_F(PaymentWindows, EnterInTheAgentEntryLooksTheCodeUpAndKeepsTheNewPaymentOpen)
{
    logIn({{"Payments", "1111"}, {"Agents", "1111"}});
    start([] {
        seed();
        PAYMENTS();
    });
    ASSERT_TRUE(waitOpen(0));
    rt::Window *payment = open(m_window, 3);
    ASSERT_TRUE(payment);
    ASSERT_NO_FATAL_FAILURE(typeOver(payment, header::AgentCode, QStringLiteral("AG1")));
    const QPointer<QWidget> reference = payment->controlWidget(header::Reference);
    desktop::key(Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == reference || m_window->widget()->isEnabled(); }));
    ASSERT_FALSE(m_window->widget()->isEnabled()) << "the payment closed";
    EXPECT_EQ(QApplication::focusWidget(), reference.data());
    EXPECT_EQ(payment->value(header::AgentName).toString().trimmed(), "First Agent");

    const int before = m_opened;
    ASSERT_TRUE(drain(payment));
    ASSERT_NO_FATAL_FAILURE(typeOver(payment, header::AgentCode, QStringLiteral("XX")));
    desktop::key(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return m_opened > before && m_last != payment && m_last->isOpen(); }));
    m_last->post(rt::Event::CloseWindow);
    ASSERT_TRUE(back(payment));
    ASSERT_TRUE(payment->isOpen());

    payment->post(rt::Event::Accepted, header::Cancel);
    ASSERT_TRUE(back(m_window));
    settle();
    EXPECT_EQ(records(ACCESS_MrPayH()), 0);
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// The agent shown in a payment's form is checked again as the payment is saved: while a stored
// payment of AG1 is open for a change, another station gives AG1's code to another agent; OK of a
// new reference saves nothing, names the agent in one box of its own words and keeps the form open.
TEST_F(PaymentWindows, APaymentIsNotSavedForAnAgentAnotherStationChangedMeanwhile)
{
    ASSERT_TRUE(storedPaymentWithLine());
    const QString database = firstPaymentDatabase();
    rt::Window *payment = open(m_window, 4);   // Change
    ASSERT_TRUE(payment);
    ASSERT_TRUE(waitFor([&] { return payment->rowCount(header::Lines) == 1; }));
    ASSERT_EQ(payment->value(header::AgentName).toString().trimmed(), "First Agent");
    ASSERT_EQ(rt::test::runAsAnotherStation(database, "UPDATE MRAGENT SET AgentCode = 'AG7' WHERE AgentCode = 'AG1'"),
              QString());
    enter(payment, header::Reference, QStringLiteral("EFT5"));

    const int boxes = m_boxes.count();
    payment->post(rt::Event::Accepted, header::Ok);
    ASSERT_TRUE(waitFor([&] { return m_boxes.count() > boxes || !m_errors.messages().empty() || !payment->isOpen(); }));
    ASSERT_TRUE(drain(payment));
    ASSERT_TRUE(payment->isOpen()) << "the payment was saved";
    EXPECT_TRUE(m_errors.messages().empty()) << m_errors.messages()[0].text.toStdString();
    ASSERT_EQ(m_boxes.count(), boxes + 1) << m_boxes.shown().join(QStringLiteral(" / ")).toStdString();
    const QString said = m_boxes.shown().last();
    EXPECT_TRUE(said.endsWith(QStringLiteral("The agent AG1 was changed or deleted by another station.")))
        << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("Transaction Error"))) << said.toStdString();
    payment->post(rt::Event::Accepted, header::Cancel);
    ASSERT_TRUE(back(m_window));
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// Enter in a line's note entry proposes what the note is due, as leaving the entry does, and
// leaves the line open for its account: the line is not saved without one.
TEST_F(PaymentWindows, EnterInTheNoteEntryOfALineProposesItsAmountAndKeepsTheLineOpen)
{
    rt::Window *payment = nullptr;
    rt::Window *form = newLineOfAG1(payment);
    ASSERT_TRUE(form);
    const QPointer<QWidget> account = form->controlWidget(line::AccountCode);
    ASSERT_NO_FATAL_FAILURE(typeOver(form, line::Note, QStringLiteral("D1")));
    desktop::key(Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == account || payment->widget()->isEnabled(); }));
    ASSERT_FALSE(payment->widget()->isEnabled()) << "the line closed";
    EXPECT_EQ(QApplication::focusWidget(), account.data());
    EXPECT_DOUBLE_EQ(decimal(form, line::Amount), 115);

    form->post(rt::Event::Accepted, line::Cancel);
    ASSERT_TRUE(back(payment));
    EXPECT_EQ(payment->rowCount(header::Lines), 0);
    leaveAndClose(payment, header::Cancel);
}

// An account chosen from its list: the line goes on at its next field (the quantity, for a note
// that is no export's), not at the "..." button the list was opened with.
TEST_F(PaymentWindows, AnAccountChosenFromItsListLeavesTheFocusOnTheNextField)
{
    rt::Window *payment = nullptr;
    rt::Window *form = newLineOfAG1(payment);
    ASSERT_TRUE(form);
    ASSERT_NO_FATAL_FAILURE(typeOver(form, line::Note, QStringLiteral("D1")));
    desktop::key(Qt::Key_Tab);
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == form->controlWidget(line::AccountCode); }));
    ASSERT_TRUE(drain(form));
    const int lookup = line::AccountCode + 1;
    const int opened = m_opened;
    desktop::click(form->controlWidget(lookup));
    ASSERT_TRUE(waitFor([&] { return m_opened > opened && m_last != form && m_last->isOpen(); }));
    rt::Window *accounts = m_last;
    int row = 0;
    ASSERT_TRUE(waitFor([&] {
        for (int r = 1; r <= accounts->rowCount(1) && !row; ++r)
            if (accounts->displayedRow(1, r).contains(QStringLiteral("S1")))
                row = r;
        return row != 0;
    }));
    auto *tree = qobject_cast<QTreeWidget *>(accounts->controlWidget(1));
    ASSERT_TRUE(tree);
    desktop::click(tree->viewport(), tree->visualItemRect(tree->topLevelItem(row - 1)).center());
    ASSERT_TRUE(waitFor([&] { return accounts->value(1).toInt() == row; }));
    ASSERT_TRUE(drain(accounts));
    desktop::click(accounts->controlWidget(accounts->number(QStringLiteral("?Select:2"))));
    ASSERT_TRUE(back(form));
    EXPECT_EQ(form->value(line::AccountCode).toString().trimmed(), QStringLiteral("S1"));
    QWidget *qty = form->controlWidget(line::Qty);
    EXPECT_TRUE(waitFor([&] { return qty->hasFocus(); }));
    rt::test::pump(50);
    EXPECT_EQ(QApplication::focusWidget(), qty);

    form->post(rt::Event::Accepted, line::Cancel);
    ASSERT_TRUE(back(payment));
    leaveAndClose(payment, header::Cancel);
}

TEST_F(PaymentWindows, ACancelledNewPaymentTakesItsLinesOffTheirNotes)
{
    rt::Window *payment = newPaymentWithLine();
    ASSERT_TRUE(payment);
    EXPECT_DOUBLE_EQ(double(storedNote("D1").TotalPaid), 100);
    payment->post(rt::Event::Accepted, header::Cancel);
    ASSERT_TRUE(back(m_window));
    settle();
    EXPECT_DOUBLE_EQ(double(storedNote("D1").TotalPaid), 0);
    EXPECT_EQ(records(ACCESS_MrPayH()), 0);
    EXPECT_EQ(records(ACCESS_MrPayD()), 0);
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// A stored payment of 100.00 opened, its line changed to 60.00, and the form left by Cancel
// (false) or by its close box (true): the header on file, which the list, the reports and the
// export show, totals what its line now holds.
class PaymentLeftWithoutOk : public PaymentWindows, public ::testing::WithParamInterface<bool>
{
};

TEST_P(PaymentLeftWithoutOk, TotalsItsLinesAsTheyStand)
{
    ASSERT_TRUE(storedPaymentWithLine());

    rt::Window *payment = open(m_window, 4);   // Change
    ASSERT_TRUE(payment);
    ASSERT_TRUE(waitFor([&] { return payment->rowCount(header::Lines) == 1; }));
    rt::Window *form = open(payment, header::LineChange);
    ASSERT_TRUE(form);
    enter(form, line::Amount, QStringLiteral("60.00"));
    form->post(rt::Event::Accepted, line::Ok);
    ASSERT_TRUE(back(payment));
    ASSERT_TRUE(waitFor([&] { return decimal(payment, header::Gross) == 60; }));
    if (GetParam())
        payment->post(rt::Event::CloseWindow);
    else
        payment->post(rt::Event::Accepted, header::Cancel);
    ASSERT_TRUE(back(m_window));
    settle();
    EXPECT_DOUBLE_EQ(double(storedNote("D1").TotalPaid), 60);
    const MrPayHRecord h = firstPayment();
    EXPECT_DOUBLE_EQ(double(h.GrossAmount), 60);
    EXPECT_DOUBLE_EQ(double(h.NettIncome), 60);
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

INSTANTIATE_TEST_SUITE_P(CancelOrCloseBox, PaymentLeftWithoutOk, ::testing::Bool());

TEST_F(PaymentWindows, AMarketCostIsProposedByItsAccountAndItsVatSplitOnce)
{
    rt::Window *form = newCost();
    ASSERT_TRUE(form);
    // A 15 % account on a gross amount of 200.00, without a VAT code.
    // Typed over an entry and left by Tab, once the form has done what leaving it set off.
    const auto typeAndTab = [&](int control, const char *typed) {
        ASSERT_NO_FATAL_FAILURE(typeOver(form, control, QString::fromLatin1(typed)));
        desktop::key(Qt::Key_Tab);
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() != form->controlWidget(control); }));
        ASSERT_TRUE(drain(form));
    };
    ASSERT_NO_FATAL_FAILURE(typeAndTab(cost::AccountCode, "COM"));
    EXPECT_DOUBLE_EQ(decimal(form, cost::Amount), 30);
    EXPECT_DOUBLE_EQ(decimal(form, cost::Part), 0);
    // 115.00 including VAT at 15 %: leaving the status splits it, leaving it again does not.
    ASSERT_NO_FATAL_FAILURE(typeAndTab(cost::Amount, "115"));
    ASSERT_NO_FATAL_FAILURE(typeOver(form, cost::VatCode, QStringLiteral("S")));
    desktop::key(Qt::Key_Tab);
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == form->controlWidget(cost::Status); }));
    ASSERT_TRUE(drain(form));
    ASSERT_NO_FATAL_FAILURE(typeAndTab(cost::Status, "I"));
    EXPECT_DOUBLE_EQ(decimal(form, cost::Part), 15);
    EXPECT_DOUBLE_EQ(decimal(form, cost::Amount), 100);
    EXPECT_EQ(form->value(cost::Status).toString().trimmed(), "E");
    ASSERT_NO_FATAL_FAILURE(typeAndTab(cost::Status, "E"));
    EXPECT_DOUBLE_EQ(decimal(form, cost::Part), 15);
    EXPECT_DOUBLE_EQ(decimal(form, cost::Amount), 100);
    desktop::click(form->controlWidget(cost::Ok));
    ASSERT_TRUE(waitEnded());
    const MrPayCRecord c = firstCost();
    EXPECT_EQ(text(c.DnNumber), "D1");
    const qint32 link = c.DetailCostNumber, payment = c.PayAutoNumber, date = c.TranDate;
    const double amount = c.CostAmount, vat = c.VatPart;
    EXPECT_EQ(link, 3);
    EXPECT_EQ(payment, 7);
    EXPECT_EQ(date, 80000);
    EXPECT_DOUBLE_EQ(amount, 100);
    EXPECT_DOUBLE_EQ(vat, 15);
}

// An amount typed after an account that proposes none replaces the 0.00 the form shows again
// once the account is taken: account MK (no proposal, no VAT), Tab, "10" is a cost of 10.00.
TEST_F(PaymentWindows, AnAmountTypedAfterItsAccountIsTheCostSaved)
{
    rt::Window *form = newCost();
    ASSERT_TRUE(form);
    // An account without a proposal; it is read when its code is looked up.
    ASSERT_TRUE(ACCESS_MrAccs().open());
    ACCESS_MrAccs().primeRecord();
    setText(ACCS().AccCode, "MK");
    setText(ACCS().Description, "Market levy");
    ACCS().TypeOfDeduction = 5;
    ASSERT_TRUE(ACCESS_MrAccs().insert());
    ACCESS_MrAccs().close();
    const QPointer<QLineEdit> amount = accountTyped(form, "MK");
    ASSERT_TRUE(amount) << "the cost closed";
    EXPECT_EQ(amount->text(), "0.00");
    desktop::type(QStringLiteral("10"));
    EXPECT_TRUE(waitFor([&] { return !amount || amount->text() == "10"; }));
    ASSERT_TRUE(amount) << "the cost closed";
    EXPECT_EQ(amount->text(), "10");
    desktop::click(form->controlWidget(cost::Ok));
    ASSERT_TRUE(waitEnded());
    const double saved = firstCost().CostAmount;
    EXPECT_DOUBLE_EQ(saved, 10);
}

// A new cost of account LEVY (VAT code S at 14 %, no VAT status): its code, Tab, "10" and OK is a
// cost of 10.00 with its VAT part of 1.40, in either language, whichever way OK is reached: OK
// accepts every field, and leaving the VAT status works the VAT out, also when the user never
// went there, or went there and typed nothing.
enum class OkBy { Click, AltO, Enter, EnterInVatStatus };
struct OkCase
{
    const char *name;
    qint16 language;
    OkBy by;
};

class CostOk : public PaymentWindows, public ::testing::WithParamInterface<OkCase>
{
};

TEST_P(CostOk, WorksTheVatOutOfTheAmountTyped)
{
    showIn(GetParam().language);
    rt::Window *form = costForm(RequestInsert, [] { (void)addLevy(); });
    ASSERT_TRUE(form);
    if (GetParam().language == 2) {
        EXPECT_EQ(form->caption(), "Wysig markkoste");
    }
    const QPointer<QLineEdit> amount = accountTyped(form, "LEVY");
    ASSERT_TRUE(amount) << "the cost closed";
    EXPECT_EQ(form->value(cost::VatCode).toString().trimmed(), "S");
    EXPECT_EQ(form->value(cost::Status).toString().trimmed(), "");
    desktop::type(QStringLiteral("10"));
    ASSERT_TRUE(waitFor([&] { return !amount || amount->text() == "10"; }));
    ASSERT_TRUE(amount) << "the cost closed";
    ASSERT_TRUE(drain(form));
    switch (GetParam().by) {
    case OkBy::Click:
        desktop::click(form->controlWidget(cost::Ok));
        break;
    case OkBy::AltO:
        desktop::key(Qt::Key_O, Qt::AltModifier);
        break;
    case OkBy::Enter:
        desktop::key(Qt::Key_Return);
        break;
    case OkBy::EnterInVatStatus: {
        QWidget *status = form->controlWidget(cost::Status);
        desktop::click(status);
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == status; }));
        ASSERT_TRUE(drain(form));
        desktop::key(Qt::Key_Return);
        break;
    }
    }
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(records(ACCESS_MrPayC()), 1);
    const MrPayCRecord c = firstCost();
    const double saved = c.CostAmount, vat = c.VatPart;
    EXPECT_DOUBLE_EQ(saved, 10);
    EXPECT_DOUBLE_EQ(vat, 1.40);
    EXPECT_EQ(text(c.VatCode), "S");
}

INSTANTIATE_TEST_SUITE_P(Ways, CostOk,
                         ::testing::Values(OkCase{"EnglishOkClicked", 1, OkBy::Click},
                                           OkCase{"AfrikaansAltO", 2, OkBy::AltO},
                                           OkCase{"EnglishEnterInTheAmount", 1, OkBy::Enter},
                                           OkCase{"AfrikaansEnterInTheVatStatus", 2, OkBy::EnterInVatStatus}),
                         [](const ::testing::TestParamInfo<OkCase> &info) { return std::string(info.param.name); });

// A stored cost of 10.00 whose VAT part an agent's file gave as 1.41 (S at 14 %): opened and left
// by OK as it was, it keeps that VAT part; its amount changed to 20.00, OK works the VAT out
// again: 2.80.
struct StoredCostCase
{
    const char *name;
    const char *typed;   // the amount typed; nullptr: nothing
    double amount, vat;
};

class StoredCostOk : public PaymentWindows, public ::testing::WithParamInterface<StoredCostCase>
{
};

TEST_P(StoredCostOk, KeepsItsVatUnlessItsAmountChanged)
{
    rt::Window *form = costForm(RequestChange, storeLevyCost);
    ASSERT_TRUE(form);
    if (const char *typed = GetParam().typed) {
        rt::test::typeInto(qobject_cast<QLineEdit *>(form->controlWidget(cost::Amount)), QString::fromLatin1(typed));
    }
    QTest::mouseClick(form->controlWidget(cost::Ok), Qt::LeftButton);
    ASSERT_TRUE(waitEnded());
    const MrPayCRecord stored = firstCost();
    const double saved = stored.CostAmount, vat = stored.VatPart;
    EXPECT_DOUBLE_EQ(saved, GetParam().amount);
    EXPECT_DOUBLE_EQ(vat, GetParam().vat);
}

INSTANTIATE_TEST_SUITE_P(AsItWasOrChanged, StoredCostOk,
                         ::testing::Values(StoredCostCase{"AsItWas", nullptr, 10, 1.41},
                                           StoredCostCase{"AmountChanged", "20", 20, 2.80}),
                         [](const ::testing::TestParamInfo<StoredCostCase> &info) { return std::string(info.param.name); });

// A cost shows the description of its VAT code beside it: a stored cost as it opens, and a new
// one (blank at first) once its account gave it the code.
class CostVatName : public PaymentWindows, public ::testing::WithParamInterface<bool>
{
};

TEST_P(CostVatName, IsShownBesideTheCode)
{
    const bool stored = GetParam();
    rt::Window *form = costForm(stored ? RequestChange : RequestInsert, [stored] {
        if (stored)
            storeLevyCost();
        else
            (void)addLevy();
        ACCESS_MrVat().file().clearBuffer();
        setText(VAT().VatCode, "S");
        EXPECT_TRUE(ACCESS_MrVat().fetch(VAT_VATCODEKEY));
        setText(VAT().Description, "Standard rate");
        EXPECT_TRUE(ACCESS_MrVat().update());
        if (!stored)
            ACCESS_MrPayC().primeRecord();
    });
    ASSERT_TRUE(form);
    if (!stored) {
        EXPECT_EQ(form->value(cost::VatName).toString().trimmed(), "");
        enter(form, cost::AccountCode, QStringLiteral("LEVY"));
    }
    ASSERT_TRUE(waitFor([&] { return form->value(cost::VatName).toString().trimmed() == "Standard rate"; }))
        << form->value(cost::VatName).toString().toStdString();
    form->post(rt::Event::Accepted, form->number("?Cancel"));
    ASSERT_TRUE(waitEnded());
}

INSTANTIATE_TEST_SUITE_P(StoredOrNew, CostVatName, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) { return std::string(info.param ? "Stored" : "New"); });

// Enter in a cost's account and VAT code entries looks each code up, as leaving the entry does,
// and leaves the cost open: the account proposes its amount, the VAT code asks for its status.
TEST_F(PaymentWindows, EnterInACostsCodeEntriesLooksThemUpAndKeepsTheCostOpen)
{
    rt::Window *form = newCost();
    ASSERT_TRUE(form);
    const QPointer<QWidget> amount = form->controlWidget(cost::Amount), status = form->controlWidget(cost::Status);
    ASSERT_NO_FATAL_FAILURE(typeOver(form, cost::AccountCode, QStringLiteral("COM")));
    desktop::key(Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return !amount || QApplication::focusWidget() == amount; }));
    ASSERT_TRUE(amount) << "the cost closed";
    ASSERT_TRUE(drain(form));
    EXPECT_DOUBLE_EQ(decimal(form, cost::Amount), 30);
    ASSERT_NO_FATAL_FAILURE(typeOver(form, cost::VatCode, QStringLiteral("S")));
    desktop::key(Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return !status || QApplication::focusWidget() == status; }));
    ASSERT_TRUE(status) << "the cost closed";
    ASSERT_TRUE(drain(form));
    form->post(rt::Event::Accepted, cost::Ok);
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(records(ACCESS_MrPayC()), 1);
}

// The payments of one note: its paid total follows its lines once they are read, and Delete
// deletes the whole payment of the highlighted line from every note it pays.
TEST_F(PaymentWindows, ANotesPaymentsKeepItsPaidTotalAndDeleteAWholePayment)
{
    start([] {
        seedPaymentOfTwoNotes("");
        // D1's paid total stands wrong on file.
        EXPECT_TRUE(ACCESS_MrDelNH().open());
        ACCESS_MrDelNH().file().clearBuffer();
        setText(DELNH().DNNumber, "D1");
        EXPECT_TRUE(ACCESS_MrDelNH().fetch(DELNH_DNNUMBERKEY));
        DELNH().TotalPaid = 99;
        EXPECT_TRUE(ACCESS_MrDelNH().update());
        ACCESS_MrDelNH().close();
        DELIVERYNOTEPAYMENTS();
    });
    ASSERT_TRUE(waitOpen(1));
    rt::Window *w = m_window;
    ASSERT_TRUE(waitFor([&] { return double(storedNote("D1").TotalPaid) == 40; }));
    const int del = w->number("?Delete");
    ASSERT_TRUE(waitFor([&] { return w->isEnabled(del); }));
    w->post(rt::Event::Accepted, del);
    ASSERT_TRUE(waitFor([&] { return w->rowCount(1) == 0; }));
    EXPECT_FALSE(w->isEnabled(del));
    EXPECT_DOUBLE_EQ(double(storedNote("D1").TotalPaid), 0);
    EXPECT_DOUBLE_EQ(double(storedNote("D2").TotalPaid), 0);
    EXPECT_EQ(records(ACCESS_MrPayH()), 0);
    EXPECT_EQ(records(ACCESS_MrPayD()), 0);
    w->post(rt::Event::Accepted, w->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// A payment from an agent's payment file for D1 (as the transfer links it): gross 1,000.00, nett
// 800.00, a levy of 10.00 (VAT 1.40) and a commission of 50.00 (VAT 7.00). The note's payments
// show its costs as its form does: 1,000.00 - 800.00 - 8.40 = 191.60, VAT 8.40, nett 800.00.
TEST_F(PaymentWindows, ANotesPaymentsShowAnImportedPaymentsCostsAsItsFormDoes)
{
    start([] {
        seed();
        withSeededFiles([] {
            ACCESS_MrPayH().primeRecord();
            setText(PAYH().Reference, "D1");
            PAYH().GrossAmount = PAYH().TotalPaid = 1000;
            PAYH().TotalAdjustments = 191.60;
            PAYH().VatPaid = 8.40;
            PAYH().NettIncome = 800;
            EXPECT_TRUE(ACCESS_MrPayH().insert());
            ACCESS_MrPayD().file().clearBuffer();
            PAYD().PayAutoNumber = PAYH().PayAutoNumber;
            setText(PAYD().DnNumber, "D1");
            PAYD().AmountPaid = 1000;
            PAYD().NettAmount = 800;
            EXPECT_TRUE(ACCESS_MrPayD().insert());
            for (const auto &[amount, vat] : {std::pair{10.0, 1.40}, std::pair{50.0, 7.00}}) {
                ACCESS_MrPayC().file().clearBuffer();
                PAYC().PayAutoNumber = PAYH().PayAutoNumber;
                setText(PAYC().DnNumber, "D1");
                PAYC().CostAmount = amount;
                PAYC().VatPart = vat;
                EXPECT_TRUE(ACCESS_MrPayC().insert());
            }
            ACCESS_MrDelNH().file().clearBuffer();
            setText(DELNH().DNNumber, "D1");
            EXPECT_TRUE(ACCESS_MrDelNH().fetch(DELNH_DNNUMBERKEY));
        });
        DELIVERYNOTEPAYMENTS();
    });
    ASSERT_TRUE(waitOpen(1));
    rt::Window *w = m_window;
    constexpr int Paid = 5, Nett = 7, CostsList = 8, Costs = 10, Vat = 12;
    ASSERT_TRUE(waitFor([&] { return w->rowCount(CostsList) == 2; }));
    settle();
    EXPECT_DOUBLE_EQ(decimal(w, Paid), 1000.00);
    EXPECT_DOUBLE_EQ(decimal(w, Nett), 800.00);
    EXPECT_DOUBLE_EQ(decimal(w, Costs), 191.60);
    EXPECT_DOUBLE_EQ(decimal(w, Vat), 8.40);
    w->post(rt::Event::Accepted, w->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// An export note's line paid once on a payment cannot be paid again by a second line of it.
TEST_F(PaymentWindows, ASecondLineForTheSameExportLineOfAPaymentIsRefused)
{
    start([] {
        seed();
        for (rt::FileManager *f : seededFiles())
            EXPECT_TRUE(f->open());
        EXPECT_TRUE(ACCESS_MrDelND().open());
        ACCESS_MrDelNH().file().clearBuffer();
        setText(DELNH().DNNumber, "D1");
        EXPECT_TRUE(ACCESS_MrDelNH().fetch(DELNH_DNNUMBERKEY));
        DELNH().IsExport = 1;
        EXPECT_TRUE(ACCESS_MrDelNH().update());
        ACCESS_MrDelND().primeRecord();
        DELND().HAutoNumber = DELNH().HAutoNumber;
        setText(DELND().DNNumber, "D1");
        DELND().QtyLoaded = 10;
        EXPECT_TRUE(ACCESS_MrDelND().insert());
        const qint32 item = DELND().ItemAutoNumber;
        ACCESS_MrPayH().primeRecord();
        EXPECT_TRUE(ACCESS_MrPayH().insert());
        ACCESS_MrPayD().file().clearBuffer();
        PAYD().PayAutoNumber = PAYH().PayAutoNumber;
        setText(PAYD().DnNumber, "D1");
        PAYD().ItemAutoNumber = item;
        PAYD().AmountPaid = 50;
        QString why;
        EXPECT_EQ(zrv05::savePaymentLine({}, &why), PaymentPosting::Posted);
        ACCESS_MrPayD().primeRecord();
        ACCESS_MrDelND().close();
        for (rt::FileManager *f : seededFiles())
            f->close();
        GLOBALREQUEST() = RequestInsert;
        EDITPAYDELIVERIES();
    });
    ASSERT_TRUE(waitFor([&] { return m_window && m_window->isOpen(); }));
    rt::Window *form = m_window;
    enter(form, line::Note, QStringLiteral("D1"));
    enter(form, line::AccountCode, QStringLiteral("S1"));
    ASSERT_TRUE(form->isEnabled(line::ExportButton));
    EXPECT_FALSE(form->isEnabled(line::Qty));
    rt::Window *lines = open(form, line::ExportButton);
    ASSERT_TRUE(lines);
    ASSERT_TRUE(waitFor([&] { return lines->rowCount(1) == 1; }));
    const int before = m_boxes.count();
    lines->post(rt::Event::Accepted, 2);   // Select
    const bool warned = waitFor([&] { return m_boxes.count() == before + 1; });
    ASSERT_TRUE(warned) << decimal(form, line::Qty) << " " << lines->isOpen() << " " << m_boxes.count();
    EXPECT_TRUE(m_boxes.shown().last().startsWith("Warning!: That Detail line has already been paid"))
        << m_boxes.shown().last().toStdString();
    ASSERT_TRUE(back(form));
    EXPECT_DOUBLE_EQ(decimal(form, line::Qty), 0);
    form->post(rt::Event::Accepted, line::Cancel);
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(records(ACCESS_MrPayD()), 1);
}

// Payment EFT1 pays D1 340.00; EFT2, entered after it, pays D3 10.00 with a cost. EFT1 opened,
// a second line for D2 (sales 170.00) saved: the list highlights the line just saved, so the
// totals read Betaal 340.00 + 170.00 = 510.00 and Netto that line's 170.00 (no costs), not D1's
// 340.00. Two costs of 20.00 and 30.00 added to it: its nett is 170.00 - (20.00 + 30.00) = 120.00.
TEST_F(PaymentWindows, ALineJustSavedIsTheHighlightedOneWhoseNettIsShown)
{
    start([] {
        seed();
        withSeededFiles([] {
            ACCESS_MrAccs().primeRecord();
            setText(ACCS().AccCode, "INK");
            ACCS().TypeOfDeduction = 5;
            EXPECT_TRUE(ACCESS_MrAccs().insert());
            addNote("D2", 170);
            addNote("D3", 10);
            addLine(addPayment("EFT1", 80000), "D1", 340);
            addLine(addPayment("EFT2", 80001), "D3", 10);
            addCost(1, 0);
        });
        PAYMENTS();
    });
    ASSERT_TRUE(waitOpen(2));
    rt::Window *payment = open(m_window, 4);   // Change EFT1
    ASSERT_TRUE(payment);
    ASSERT_TRUE(waitFor([&] { return payment->rowCount(header::Lines) == 1; }));
    rt::Window *form = open(payment, header::LineInsert);
    ASSERT_TRUE(form);
    enter(form, line::Note, QStringLiteral("D2"));
    enter(form, line::AccountCode, QStringLiteral("INK"));
    EXPECT_DOUBLE_EQ(decimal(form, line::Amount), 170);
    form->post(rt::Event::Accepted, line::Ok);
    ASSERT_TRUE(back(payment));
    ASSERT_TRUE(waitFor([&] { return payment->rowCount(header::Lines) == 2; }));
    settle();
    EXPECT_EQ(payment->value(header::Lines).toInt(), 2);
    EXPECT_DOUBLE_EQ(decimal(payment, header::Paid), 510);
    EXPECT_DOUBLE_EQ(decimal(payment, header::Nett), 170);

    for (const auto &[amount, rows] : {std::pair{20.0, 1}, {30.0, 2}}) {
        SCOPED_TRACE(amount);
        rt::Window *cost = open(payment, header::CostNew);
        ASSERT_TRUE(cost);
        enter(cost, cost::Amount, QVariant::fromValue(rt::Decimal::fromDouble(amount, 2)));
        cost->post(rt::Event::Accepted, cost::Ok);
        ASSERT_TRUE(back(payment));
        ASSERT_TRUE(waitFor([&] { return payment->rowCount(header::Costs) == rows; }));
    }
    settle();
    EXPECT_EQ(payment->value(header::Lines).toInt(), 2);
    EXPECT_DOUBLE_EQ(decimal(payment, header::CostsTotal), 50);
    EXPECT_DOUBLE_EQ(decimal(payment, header::Nett), 120);
    leaveAndClose(payment, header::Ok);
}

// A payment made from an agent's payment file (gross 1000.00, VAT 140.00, nett 800.00, levy
// 10.00 + 1.40 VAT and commission 50.00 + 7.00 VAT, as the transfer writes it: header costs
// 1000.00 - 800.00 - 8.40 = 191.60), its line and costs numbered 1 and the line marked as the
// file's, as a conversion of an old data set leaves them, with a line of 100.00 for D1 added in the form and a cost of 15.00 + 2.25 VAT
// on it. Each line's Netto is the nett stored for it: D1's 100.00 - 15.00 - 2.25 = 82.75, D3's
// the 800.00 its file gave (not 1000.00 - 60.00 - 8.40 = 931.60); D3's costs are what the file
// deducted beyond its VAT paid, 191.60, so Betaal 1000.00 less them and the VAT is its Netto.
TEST_F(PaymentWindows, EachLinesNettIsTheOneStoredAndAFilesLineKeepsItsFilesNett)
{
    start([] {
        seed();
        withSeededFiles([] {
            addNote("D3", 1000);
            ACCESS_MrPayH().primeRecord();
            setText(PAYH().Reference, "D3");
            PAYH().GrossAmount = 1000;
            PAYH().TotalPaid = PAYH().NettIncome = 800;
            PAYH().VatAmount = 140;
            PAYH().VatPaid = 8.40;
            PAYH().TotalAdjustments = 191.60;
            EXPECT_TRUE(ACCESS_MrPayH().insert());
            const qint32 p = PAYH().PayAutoNumber;
            ACCESS_MrPayD().file().clearBuffer();
            PAYD().PayAutoNumber = p;
            setText(PAYD().DnNumber, "D3");
            PAYD().DetailCostNumber = 1;
            PAYD().AmountPaid = 1000;
            PAYD().NettAmount = 800;
            EXPECT_TRUE(rt::Decimal::fromInt(140).toPackedBcd(PAYD().VatAmount, int(sizeof PAYD().VatAmount), 2));
            EXPECT_TRUE(ACCESS_MrPayD().insert());
            for (const auto &[amount, vat] : {std::pair{10.0, 1.40}, {50.0, 7.00}}) {
                ACCESS_MrPayC().file().clearBuffer();
                PAYC().PayAutoNumber = p;
                setText(PAYC().DnNumber, "D3");
                PAYC().DetailCostNumber = 1;
                PAYC().CostAmount = amount;
                PAYC().VatPart = vat;
                EXPECT_TRUE(ACCESS_MrPayC().insert());
            }
            {
                zrv01::trade::PaymentFileMarks marks;
                EXPECT_TRUE(marks.mark(p, 1));
            }
            addLine(p, "D1", 100);
            addCost(15, 2.25);
        });
        PAYMENTS();
    });
    ASSERT_TRUE(waitOpen(1));
    rt::Window *payment = open(m_window, 4);   // Change
    ASSERT_TRUE(payment);
    ASSERT_TRUE(waitFor([&] { return payment->rowCount(header::Lines) == 2; }));
    EXPECT_DOUBLE_EQ(decimal(payment, header::Paid), 1100);
    const struct
    {
        int row;
        double costs, vat, nett;
    } lines[] = {{1, 15, 2.25, 82.75}, {2, 191.60, 8.40, 800}};
    for (const auto &l : lines) {
        SCOPED_TRACE(l.row);
        if (l.row == 2) {
            auto *list = qobject_cast<QTreeWidget *>(payment->controlWidget(header::Lines));
            ASSERT_TRUE(list);
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Down);
        }
        ASSERT_TRUE(waitFor([&] { return payment->value(header::Lines).toInt() == l.row; }));
        settle();
        EXPECT_DOUBLE_EQ(decimal(payment, header::CostsTotal), l.costs);
        EXPECT_DOUBLE_EQ(decimal(payment, header::Vat), l.vat);
        EXPECT_DOUBLE_EQ(decimal(payment, header::Nett), l.nett);
    }
    payment->post(rt::Event::Accepted, header::Cancel);
    ASSERT_TRUE(back(m_window));
    settle();
    const MrPayHRecord h = firstPayment();
    EXPECT_DOUBLE_EQ(double(h.NettIncome), 882.75);
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// A new payment with a line of 100.00 for D1; then another program that heeds no hold deletes it
// and writes payment B-0099 of its own, which takes the number again, with a line for D1. The new
// payment's Cancel says its payment is no longer on file and leaves B-0099 whole.
TEST_F(PaymentWindows, ACancelNeverDeletesThePaymentThatTookItsNumber)
{
    rt::Window *payment = newPaymentWithLine();
    ASSERT_TRUE(payment);
    const MrPayHRecord written = firstPayment();
    paytest::Station b(m_dir.path(), {QStringLiteral("takeover"), QString::number(written.PayAutoNumber),
                                      QStringLiteral("B-0099"), QStringLiteral("D1")});
    ASSERT_EQ(b.line(), QStringLiteral("TAKEN %1").arg(written.PayAutoNumber));

    const int before = m_boxes.count();
    payment->post(rt::Event::Accepted, header::Cancel);
    ASSERT_TRUE(back(m_window));
    ASSERT_TRUE(drain(m_window));
    ASSERT_EQ(m_boxes.count(), before + 1);
    EXPECT_TRUE(m_boxes.shown().last().contains(
        QStringLiteral("Payment %1 is no longer on file: another window or station has deleted it.").arg(written.PayAutoNumber)))
        << m_boxes.shown().last().toStdString();
    const MrPayHRecord kept = firstPayment();
    EXPECT_EQ(kept.PayAutoNumber, written.PayAutoNumber);
    EXPECT_EQ(text(kept.Reference), "B-0099");
    EXPECT_EQ(records(ACCESS_MrPayH()), 1);
    EXPECT_EQ(records(ACCESS_MrPayD()), 1);
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// Payment EFT9 pays D1 40.00 and D2 200.00 and is being entered at another station. Delete in
// D1's payments is refused with words saying so, in English and in Afrikaans, and the payment
// stays whole with both its lines.
TEST_F(PaymentWindows, APaymentBeingEnteredAtAnotherStationIsNotDeletedFromANotesPayments)
{
    start([] {
        seedPaymentOfTwoNotes("EFT9");
        EXPECT_TRUE(ACCESS_MrDelNH().open());
        ACCESS_MrDelNH().file().clearBuffer();
        setText(DELNH().DNNumber, "D1");
        EXPECT_TRUE(ACCESS_MrDelNH().fetch(DELNH_DNNUMBERKEY));
        ACCESS_MrDelNH().close();
        DELIVERYNOTEPAYMENTS();
    });
    ASSERT_TRUE(waitOpen(1));
    rt::Window *w = m_window;
    paytest::Station b(m_dir.path(), {QStringLiteral("enter"), QString::number(firstPayment().PayAutoNumber)});
    ASSERT_EQ(b.line(), "HELD");
    const int del = w->number("?Delete");
    ASSERT_TRUE(waitFor([&] { return w->isEnabled(del); }));
    const struct
    {
        qint16 language;
        const char *yes, *text;
    } cases[] = {
        {1, "&Yes", "Payment EFT9 is being entered at another window or station. Nothing was changed."},
        {2, "&Ja", "Betaling EFT9 word by 'n ander venster of werkstasie ingevoer. Niks is verander nie."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        GLO_LANGUAGENO() = c.language;
        m_boxes.setClick(QString::fromUtf8(c.yes));
        const int before = m_boxes.count();
        w->post(rt::Event::Accepted, del);
        ASSERT_TRUE(waitFor([&] { return m_boxes.count() == before + 2; })) << m_boxes.shown().join('/').toStdString();
        settle();
        EXPECT_TRUE(m_boxes.shown().last().endsWith(QString::fromUtf8(c.text))) << m_boxes.shown().last().toStdString();
        EXPECT_EQ(w->rowCount(1), 1);
        EXPECT_EQ(records(ACCESS_MrPayH()), 1);
        EXPECT_EQ(records(ACCESS_MrPayD()), 2);
        EXPECT_DOUBLE_EQ(double(storedNote("D1").TotalPaid), 40);
        EXPECT_DOUBLE_EQ(double(storedNote("D2").TotalPaid), 200);
    }
    w->post(rt::Event::Accepted, w->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// Payment EFT9 pays D1 40.00 and D2 200.00 and the accounting package has it already. Delete in
// D1's payments asks first, saying that the package will not get the change, in the user's
// language, with No as the default: No deletes nothing and asks nothing more. Yes, and Yes to
// "Are you sure", deletes it whole.
TEST_F(PaymentWindows, DeletingAWholePaymentTheAccountingPackageHasIsAskedAboutFirst)
{
    start([] {
        seedPaymentOfTwoNotes("EFT9");
        withSeededFiles([] {
            ACCESS_MrPayH().file().set(PAYH_PAYAUTONUMBERKEY);
            EXPECT_TRUE(ACCESS_MrPayH().next());
            PAYH().Transferred = 1;
            EXPECT_TRUE(ACCESS_MrPayH().update());
            ACCESS_MrDelNH().file().clearBuffer();
            setText(DELNH().DNNumber, "D1");
            EXPECT_TRUE(ACCESS_MrDelNH().fetch(DELNH_DNNUMBERKEY));
        });
        DELIVERYNOTEPAYMENTS();
    });
    ASSERT_TRUE(waitOpen(1));
    rt::Window *w = m_window;
    const int del = w->number("?Delete");
    ASSERT_TRUE(waitFor([&] { return w->isEnabled(del); }));
    const struct
    {
        qint16 language;
        const char *no, *text;
    } cases[] = {
        {1, "&No",
         "Payment exported already: This payment has already been exported to the accounting package, which will "
         "not get this change."},
        {2, "&Nee",
         "Betaling reeds uitgevoer: Hierdie betaling is reeds na die rekeningkundige pakket uitgevoer, wat nie "
         "hierdie verandering sal kry nie."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        GLO_LANGUAGENO() = c.language;
        m_boxes.setClick(QString::fromUtf8(c.no));
        const int before = m_boxes.count();
        w->post(rt::Event::Accepted, del);
        ASSERT_TRUE(waitFor([&] { return m_boxes.count() == before + 1; }));
        ASSERT_TRUE(drain(w));
        EXPECT_EQ(m_boxes.count(), before + 1) << m_boxes.shown().join('/').toStdString();
        EXPECT_TRUE(m_boxes.shown().last().startsWith(QString::fromUtf8(c.text))) << m_boxes.shown().last().toStdString();
        EXPECT_EQ(w->rowCount(1), 1);
        EXPECT_EQ(records(ACCESS_MrPayH()), 1);
        EXPECT_DOUBLE_EQ(double(storedNote("D1").TotalPaid), 40);
    }
    GLO_LANGUAGENO() = 1;
    m_boxes.setClick(QStringLiteral("&Yes"));
    const int before = m_boxes.count();
    w->post(rt::Event::Accepted, del);
    ASSERT_TRUE(waitFor([&] { return w->rowCount(1) == 0; }));
    EXPECT_EQ(m_boxes.count(), before + 2) << m_boxes.shown().join('/').toStdString();
    EXPECT_EQ(records(ACCESS_MrPayH()), 0);
    EXPECT_DOUBLE_EQ(double(storedNote("D1").TotalPaid), 0);
    EXPECT_DOUBLE_EQ(double(storedNote("D2").TotalPaid), 0);
    w->post(rt::Event::Accepted, w->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// Payment EFT9, without lines, is in the Payments list and the accounting package has it already.
// Delete asks whether to delete it, then says that the package will not get the change, in the
// user's language, with No as the default: No deletes nothing. Yes to both deletes it.
TEST_F(PaymentWindows, TheListsDeleteOfAPaymentTheAccountingPackageHasIsAskedAboutFirst)
{
    start([] {
        seed();
        withSeededFiles([] {
            addPayment("EFT9", 80000);
            PAYH().Transferred = 1;
            EXPECT_TRUE(ACCESS_MrPayH().update());
        });
        PAYMENTS();
    });
    ASSERT_TRUE(waitOpen(1));
    rt::Window *w = m_window;
    const int del = 5;   // Delete
    ASSERT_TRUE(waitFor([&] { return w->isEnabled(del); }));
    const struct
    {
        qint16 language;
        const char *yes, *no, *text;
    } cases[] = {
        {1, "&Yes", "&No",
         "Payment exported already: This payment has already been exported to the accounting package, which will "
         "not get this change."},
        {2, "&Ja", "&Nee",
         "Betaling reeds uitgevoer: Hierdie betaling is reeds na die rekeningkundige pakket uitgevoer, wat nie "
         "hierdie verandering sal kry nie."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        GLO_LANGUAGENO() = c.language;
        // Yes to "Are you sure", No to the export's question.
        m_boxes.setClick(QString::fromUtf8(c.yes));
        m_boxes.setOnShown([&](const QString &box) {
            if (box.startsWith(QStringLiteral("Betaling reeds")) || box.startsWith(QStringLiteral("Payment exported")))
                m_boxes.setClick(QString::fromUtf8(c.no));
        });
        const int before = m_boxes.count();
        w->post(rt::Event::Accepted, del);
        ASSERT_TRUE(waitFor([&] { return m_boxes.count() == before + 2; }));
        settle();
        EXPECT_EQ(m_boxes.count(), before + 2) << m_boxes.shown().join('/').toStdString();
        EXPECT_TRUE(m_boxes.shown().last().startsWith(QString::fromUtf8(c.text))) << m_boxes.shown().last().toStdString();
        EXPECT_EQ(records(ACCESS_MrPayH()), 1);
    }
    GLO_LANGUAGENO() = 1;
    m_boxes.setOnShown({});
    m_boxes.setClick(QStringLiteral("&Yes"));
    const int before = m_boxes.count();
    w->post(rt::Event::Accepted, del);
    ASSERT_TRUE(waitFor([&] { return w->rowCount(1) == 0; }));
    EXPECT_EQ(m_boxes.count(), before + 2) << m_boxes.shown().join('/').toStdString();
    EXPECT_EQ(records(ACCESS_MrPayH()), 0);
    w->post(rt::Event::Accepted, w->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// Payment EFT9, without lines, highlighted in the Payments list; Delete asks "Are you sure", and
// meanwhile another station (a connection of its own) changes its reference to EFT99. Yes deletes
// nothing and says the record was changed or deleted by another station: the payment read before
// the question is what the delete checks, not one read again after it.
TEST_F(PaymentWindows, TheListsDeleteLeavesAPaymentChangedWhileItWasAsked)
{
    start([] {
        seed();
        withSeededFiles([] { (void)addPayment("EFT9", 80000); });
        PAYMENTS();
    });
    ASSERT_TRUE(waitOpen(1));
    rt::Window *w = m_window;
    const int del = 5;   // Delete
    ASSERT_TRUE(waitFor([&] { return w->isEnabled(del); }));
    bool changed = false;
    m_boxes.setClick(QStringLiteral("&Yes"));
    m_boxes.setOnShown([&](const QString &box) {
        if (changed || !box.startsWith(QStringLiteral("Confirm Delete!")))
            return;
        changed = true;
        EXPECT_EQ(rt::test::runAsAnotherStation(firstPaymentDatabase(), "UPDATE MRPAYH SET Reference = 'EFT99'"),
                  QString());
    });
    const int before = m_boxes.count();
    w->post(rt::Event::Accepted, del);
    ASSERT_TRUE(waitFor([&] { return m_boxes.count() == before + 2 || !m_errors.messages().empty(); }));
    settle();
    EXPECT_TRUE(changed);
    ASSERT_EQ(records(ACCESS_MrPayH()), 1);
    EXPECT_EQ(text(firstPayment().Reference), "EFT99");
    const QStringList told = m_boxes.shown().mid(before + 1);
    ASSERT_EQ(m_errors.messages().size() + size_t(told.size()), 1u) << told.join('/').toStdString();
    const QString said = m_errors.messages().empty() ? told[0] : m_errors.messages()[0].text;
    EXPECT_TRUE(said.contains(QStringLiteral("changed or deleted by another station"))) << said.toStdString();
    m_boxes.setOnShown({});
    w->post(rt::Event::Accepted, w->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// A stored payment that another station holds does not open for a change, and the user is told
// why: one whose form is open there (one form at a time enters a payment), and one the export has
// taken (between its question and its marks). Once the other station has let it go, it opens.
TEST_F(PaymentWindows, APaymentHeldAtAnotherStationDoesNotOpenForAChangeAndSaysWhy)
{
    ASSERT_TRUE(storedPaymentWithLine());
    const qint32 number = firstPayment().PayAutoNumber;
    const struct
    {
        const char *command, *says;
        QString text;
    } cases[] = {
        {"enter", "HELD",
         QStringLiteral("Payment %1 is being entered at another window or station. Nothing was changed.").arg(number)},
        {"take", "TAKEN",
         QStringLiteral("This payment is being exported or deleted at another window or station. Try again once that "
                        "is done.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        paytest::Station x(m_dir.path(), {QString::fromLatin1(c.command), QString::number(number)});
        ASSERT_EQ(x.line(), c.says);

        const int opened = m_opened, before = m_boxes.count();
        m_window->post(rt::Event::Accepted, 4);   // Change
        ASSERT_TRUE(waitFor([&] { return m_boxes.count() == before + 1; }));
        ASSERT_TRUE(back(m_window));
        settle();
        EXPECT_EQ(m_opened, opened);
        EXPECT_TRUE(m_boxes.shown().last().endsWith(c.text)) << m_boxes.shown().last().toStdString();

        x.kill();
        rt::Window *payment = open(m_window, 4);
        ASSERT_TRUE(payment);
        payment->post(rt::Event::Accepted, header::Cancel);
        ASSERT_TRUE(back(m_window));
    }
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// A stored payment the accounting package has already: each change of a line or a cost, and Auto,
// asks first, saying the package will not get the change (in the user's language), with No as
// the default; No changes nothing and opens nothing, Yes goes on.
TEST_F(PaymentWindows, AChangeToAPaymentTheAccountingPackageHasIsAskedAboutFirst)
{
    ASSERT_TRUE(storedPaymentWithLine());
    ASSERT_TRUE(ACCESS_MrPayH().open());
    ACCESS_MrPayH().file().set(PAYH_PAYAUTONUMBERKEY);
    ASSERT_TRUE(ACCESS_MrPayH().next());
    PAYH().Transferred = 1;
    ASSERT_TRUE(ACCESS_MrPayH().update());
    ACCESS_MrPayH().close();

    rt::Window *payment = open(m_window, 4);   // Change
    ASSERT_TRUE(payment);
    ASSERT_TRUE(waitFor([&] { return payment->rowCount(header::Lines) == 1; }));
    const struct
    {
        int control;
        qint16 language;
        const char *no, *text;
    } cases[] = {
        {header::LineInsert, 1, "&No",
         "Payment exported already: This payment has already been exported to the accounting package, which will "
         "not get this change."},
        {header::LineChange, 1, "&No", "which will not get this change."},
        {header::LineDelete, 1, "&No", "which will not get this change."},
        {header::CostNew, 1, "&No", "which will not get this change."},
        {header::Auto, 1, "&No", "which will not get this change."},
        {header::LineInsert, 2, "&Nee",
         "Betaling reeds uitgevoer: Hierdie betaling is reeds na die rekeningkundige pakket uitgevoer, wat nie "
         "hierdie verandering sal kry nie."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "control " << c.control << ", language " << c.language);
        GLO_LANGUAGENO() = c.language;
        m_boxes.setClick(QString::fromUtf8(c.no));
        const int opened = m_opened, before = m_boxes.count();
        payment->post(rt::Event::Accepted, c.control);
        ASSERT_TRUE(waitFor([&] { return m_boxes.count() == before + 1; }));
        ASSERT_TRUE(back(payment));
        ASSERT_TRUE(drain(payment));
        EXPECT_EQ(m_boxes.count(), before + 1) << m_boxes.shown().join('/').toStdString();
        EXPECT_TRUE(m_boxes.shown().last().contains(QString::fromUtf8(c.text))) << m_boxes.shown().last().toStdString();
        EXPECT_EQ(m_opened, opened);
        EXPECT_EQ(records(ACCESS_MrPayD()), 1);
        EXPECT_EQ(records(ACCESS_MrPayC()), 0);
    }
    GLO_LANGUAGENO() = 1;
    m_boxes.setClick(QStringLiteral("&Yes"));
    rt::Window *form = open(payment, header::LineInsert);
    ASSERT_TRUE(form);
    form->post(rt::Event::Accepted, line::Cancel);
    ASSERT_TRUE(back(payment));
    leaveAndClose(payment, header::Cancel);
}

} // namespace

// A new line starts with the account last confirmed (S1, whose amounts include VAT at 15 %), which
// is taken when its entry is accepted: OK clicked with the focus still there takes it, as Enter
// would. D1's 15.00 still to pay is then 13.04 and VAT 1.96, posted so; before, the line was
// saved with no account and no VAT while the form showed S1. A code no account has stops OK: the
// accounts' list opens again and nothing is written.
TEST_F(PaymentWindows, OkTakesTheAccountALineShows)
{
    rt::Window *payment = newPaymentWithLine();
    ASSERT_TRUE(payment);
    rt::Window *next = open(payment, header::LineInsert);
    ASSERT_TRUE(next);
    // A code that no account has, its list left without a choice, then OK.
    typeOver(next, line::AccountCode, QStringLiteral("ZZ"));
    int opened = m_opened;
    desktop::key(Qt::Key_Tab);
    ASSERT_TRUE(waitFor([&] { return m_opened > opened && m_last != next && m_last->isOpen(); }));
    m_last->post(rt::Event::Accepted, m_last->number("?Close"));
    ASSERT_TRUE(back(next));
    EXPECT_EQ(next->value(line::AccountCode).toString().trimmed(), "ZZ");
    opened = m_opened;
    ASSERT_TRUE(drain(next));
    desktop::click(next->controlWidget(line::Ok));
    ASSERT_TRUE(waitFor([&] { return m_opened > opened && m_last != next && m_last->isOpen(); }));
    m_last->post(rt::Event::Accepted, m_last->number("?Close"));
    ASSERT_TRUE(back(next));
    EXPECT_EQ(records(ACCESS_MrPayD()), 1);
    next->post(rt::Event::Accepted, line::Cancel);
    ASSERT_TRUE(back(payment));

    next = open(payment, header::LineInsert);
    ASSERT_TRUE(next);
    enter(next, line::Note, QStringLiteral("D1"));
    EXPECT_EQ(next->value(line::AccountCode).toString().trimmed(), "S1");
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == next->controlWidget(line::AccountCode); }));
    ASSERT_TRUE(drain(next));
    desktop::click(next->controlWidget(line::Ok));
    ASSERT_TRUE(back(payment));
    ASSERT_TRUE(waitFor([&] { return payment->rowCount(header::Lines) == 2; }));
    EXPECT_DOUBLE_EQ(double(storedNote("D1").TotalPaid), 113.04);
    EXPECT_TRUE(ACCESS_MrPayD().open());
    ACCESS_MrPayD().file().set(PAYD_KEYAUTONUMBER);
    std::vector<MrPayDRecord> lines;
    while (ACCESS_MrPayD().next())
        lines.push_back(PAYD());
    ACCESS_MrPayD().close();
    ASSERT_EQ(lines.size(), 2u);
    const MrPayDRecord &taken = lines[1];
    const double amount = taken.AmountPaid;
    EXPECT_EQ(quint32(taken.AccNumber), quint32(lines[0].AccNumber));
    EXPECT_NE(quint32(taken.AccNumber), 0u);
    EXPECT_DOUBLE_EQ(amount, 13.04);
    EXPECT_EQ(rt::Decimal::fromPackedBcd(taken.VatAmount, int(sizeof taken.VatAmount), 2).toString(), "1.96");
    leaveAndClose(payment, header::Ok);
}

namespace {


// How OK is pressed, as a user presses it: its button clicked, Alt+O, or Enter in another entry
// (OK is the default button).
enum class Press { Click, AltO, EnterInAmount };

void pressOk(rt::Window *form, int ok, int amount, Press press)
{
    switch (press) {
    case Press::Click:
        desktop::click(form->controlWidget(ok));
        break;
    case Press::AltO:
        desktop::key(Qt::Key_O, Qt::AltModifier);
        break;
    case Press::EnterInAmount:
        desktop::click(form->controlWidget(amount));
        ASSERT_TRUE(rt::test::pumpUntil([&] { return form->controlWidget(amount)->hasFocus(); }));
        desktop::key(Qt::Key_Return);
        break;
    }
}

struct CodeOkCase
{
    const char *name;
    qint16 language;
    bool stored;     // the line or cost on file with its account, typed over; else a new one
    bool tabFirst;   // the code left by Tab before OK (its list opens and is closed)
    Press press;
};

std::string caseName(const ::testing::TestParamInfo<CodeOkCase> &info)
{
    return std::string(info.param.name);
}

class PaymentLineCodeOk : public PaymentWindows, public ::testing::WithParamInterface<CodeOkCase>
{
protected:
    // The code left by Tab: the accounts' list opens, and is closed without a choice.
    void tabAndCloseTheList(rt::Window *form)
    {
        const int opened = m_opened;
        desktop::key(Qt::Key_Tab);
        ASSERT_TRUE(waitFor([&] { return m_opened > opened && m_last != form && m_last->isOpen(); }));
        m_last->post(rt::Event::Accepted, m_last->number("?Close"));
        ASSERT_TRUE(back(form));
        settle();
    }
    // OK pressed, once the form is in front again: the list opens, once, and is closed without a
    // choice; the form stays open.
    void okOpensTheListOnce(rt::Window *form, int ok, int amount, Press press)
    {
        ASSERT_TRUE(waitFor([&] { return desktop::hasKeys(form->widget()); }));
        const int opened = m_opened;
        pressOk(form, ok, amount, press);
        ASSERT_TRUE(waitFor([&] { return m_opened > opened && m_last != form && m_last->isOpen(); }));
        m_last->post(rt::Event::Accepted, m_last->number("?Close"));
        ASSERT_TRUE(back(form));
        settle();
        EXPECT_EQ(m_opened, opened + 1) << "the list opens once";
        ASSERT_TRUE(form->isOpen()) << "saved";
    }
};

using CostCodeOk = PaymentLineCodeOk;

} // namespace

// OK saves what the form shows: a payment line whose account entry shows "ZZ", a code no account
// has (a new line, or its stored account S1 typed over), is not saved however OK is pressed: the
// accounts' list opens once, and closed without a choice the line stays open with nothing
// written (before: a new line was saved with no account and posted to the note, or the stored
// account kept silently).
TEST_P(PaymentLineCodeOk, OpensTheListOnceAndSavesNothing)
{
    const CodeOkCase c = GetParam();
    showIn(c.language);
    rt::Window *payment = newPaymentWithLine();
    ASSERT_TRUE(payment);
    rt::Window *form = open(payment, c.stored ? header::LineChange : header::LineInsert);
    ASSERT_TRUE(form);
    ASSERT_TRUE(waitFor([&] { return desktop::hasKeys(form->widget()); }));
    if (!c.stored)
        enter(form, line::Note, QStringLiteral("D1"));
    const double paid = double(storedNote("D1").TotalPaid);
    ASSERT_NO_FATAL_FAILURE(typeOver(form, line::AccountCode, QStringLiteral("ZZ")));
    if (c.tabFirst) {
        ASSERT_NO_FATAL_FAILURE(tabAndCloseTheList(form));
    }
    ASSERT_NO_FATAL_FAILURE(okOpensTheListOnce(form, line::Ok, line::Amount, c.press));
    EXPECT_EQ(form->value(line::AccountCode).toString().trimmed(), "ZZ");
    EXPECT_EQ(records(ACCESS_MrPayD()), 1);
    EXPECT_DOUBLE_EQ(double(storedNote("D1").TotalPaid), paid);
    form->post(rt::Event::Accepted, line::Cancel);
    ASSERT_TRUE(back(payment));
    leaveAndClose(payment, header::Cancel);
}

INSTANTIATE_TEST_SUITE_P(NewOrStored, PaymentLineCodeOk,
                         ::testing::Values(CodeOkCase{"NewLineOkClicked", 1, false, false, Press::Click},
                                           CodeOkCase{"NewLineAltOInAfrikaans", 2, false, false, Press::AltO},
                                           CodeOkCase{"StoredLineOkClicked", 1, true, false, Press::Click},
                                           CodeOkCase{"StoredLineTabThenEnterInTheAmountInAfrikaans", 2, true, true,
                                                      Press::EnterInAmount}),
                         caseName);

// The same for a market cost, with no account (a new cost) or its stored account typed over: OK,
// also after Tab, opens the list once and writes nothing.
TEST_P(CostCodeOk, OpensTheListOnceAndSavesNothing)
{
    const CodeOkCase c = GetParam();
    logIn({{"Payments", "1111"}, {"MarketAccounts", "1111"}});
    showIn(c.language);
    rt::Window *form = !c.stored ? newCost() : costForm(RequestChange, storeLevyCost);
    ASSERT_TRUE(form);
    const qint64 costs = records(ACCESS_MrPayC());
    ASSERT_NO_FATAL_FAILURE(typeOver(form, cost::AccountCode, QStringLiteral("ZZ")));
    if (c.tabFirst) {
        ASSERT_NO_FATAL_FAILURE(tabAndCloseTheList(form));
    }
    ASSERT_NO_FATAL_FAILURE(okOpensTheListOnce(form, cost::Ok, cost::Amount, c.press));
    EXPECT_EQ(records(ACCESS_MrPayC()), costs);
    form->post(rt::Event::Accepted, form->number("?Cancel"));
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(records(ACCESS_MrPayC()), costs);
    if (c.stored) {
        const qint32 account = firstCost().AccNumber;
        EXPECT_NE(account, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(NewOrStored, CostCodeOk,
                         ::testing::Values(CodeOkCase{"NewCostOkClicked", 1, false, false, Press::Click},
                                           CodeOkCase{"NewCostTabThenAltOInAfrikaans", 2, false, true, Press::AltO},
                                           CodeOkCase{"StoredCostTabThenEnterInTheAmount", 1, true, true,
                                                      Press::EnterInAmount}),
                         caseName);

// A VAT part the user typed is saved as typed: a new cost of LEVY (VAT code S at 14 %, no
// status), 10, a click into the VAT part (the status never visited), 1.50 and OK, however
// pressed, is a cost of 10.00 with 1.50 VAT (before: OK worked it out again, 1.40).
using TypedVatPart = PaymentLineCodeOk;

TEST_P(TypedVatPart, IsSavedAsTyped)
{
    const CodeOkCase c = GetParam();
    showIn(c.language);
    rt::Window *form = costForm(RequestInsert, [] { (void)addLevy(); });
    ASSERT_TRUE(form);
    QWidget *const amount = form->controlWidget(cost::Amount);
    ASSERT_NO_FATAL_FAILURE(typeOver(form, cost::AccountCode, QStringLiteral("LEVY")));
    desktop::key(Qt::Key_Tab);
    ASSERT_TRUE(waitFor([&] { return amount->hasFocus(); }));
    ASSERT_TRUE(drain(form));
    desktop::type(QStringLiteral("10"));
    ASSERT_TRUE(waitFor([&] { return qobject_cast<QLineEdit *>(amount)->text() == "10"; }));
    ASSERT_NO_FATAL_FAILURE(typeOver(form, cost::Part, QStringLiteral("1.50")));
    if (c.press == Press::EnterInAmount)
        desktop::key(Qt::Key_Return);   // in the VAT part, where OK is the default button
    else
        pressOk(form, cost::Ok, cost::Amount, c.press);
    ASSERT_TRUE(waitEnded());
    const MrPayCRecord saved = firstCost();
    const double amountSaved = saved.CostAmount, vat = saved.VatPart;
    EXPECT_DOUBLE_EQ(amountSaved, 10);
    EXPECT_DOUBLE_EQ(vat, 1.50);
}

INSTANTIATE_TEST_SUITE_P(OkPressed, TypedVatPart,
                         ::testing::Values(CodeOkCase{"Click", 1, false, false, Press::Click},
                                           CodeOkCase{"AltOInAfrikaans", 2, false, false, Press::AltO},
                                           CodeOkCase{"EnterInTheVatPart", 1, false, false, Press::EnterInAmount}),
                         caseName);

// Tabbing through a stored cost changes nothing: an agent file's cost of 10.00 with 1.41 VAT (S
// at 14 %), opened for a change, Tab seven times typing nothing (the VAT status left on the
// way), Enter on OK: the cost keeps 1.41 (before: 1.40, worked out again as the status was
// left). R44.
TEST_F(PaymentWindows, TabbingThroughAStoredCostChangesNothing)
{
    rt::Window *form = costForm(RequestChange, storeLevyCost);
    ASSERT_TRUE(form);
    QWidget *const account = form->controlWidget(cost::AccountCode);
    ASSERT_TRUE(waitFor([&] { return account->hasFocus(); }));
    for (int i = 0; i < 7; ++i) {
        desktop::key(Qt::Key_Tab);
        settle();
    }
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == form->controlWidget(cost::Ok); }));
    EXPECT_DOUBLE_EQ(decimal(form, cost::Part), 1.41);
    desktop::key(Qt::Key_Return);
    ASSERT_TRUE(waitEnded());
    const MrPayCRecord stored = firstCost();
    const double amount = stored.CostAmount, vat = stored.VatPart;
    EXPECT_DOUBLE_EQ(amount, 10);
    EXPECT_DOUBLE_EQ(vat, 1.41);
}
