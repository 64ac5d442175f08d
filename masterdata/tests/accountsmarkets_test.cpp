// Accounts, account types, markets and deductions over the real files: account codes that differ
// only in case, the checks of the account and deduction forms, the deletes (a market's
// deductions go with it, an account a deduction uses stays) and the shipped types; and Enter in
// the code entries with a lookup of the master forms.
#include <array>
#include <utility>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/sharedprocedures.h"
#include "masterdata/accounttypes.h"
#include "masterdata/masterprocedures.h"
#include "cropdata.h"
#include "masterdatafixture.h"
#include "runtime/core/decimal.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/testsupport/desktop.h"
#include "runtime/testsupport/integrity.h"
#include "runtime/testsupport/tempdir.h"
#include "runtime/ui/window.h"
#include "runtime/testsupport/packed.h"
#include "runtime/testsupport/windowhelpers.h"

using mdtest::setText;
using mdtest::text;
namespace desktop = rt::test::desktop;

namespace {

// Numbers of the buttons in the list windows, as the tests post them. The change button, 4, lies
// between the two and is written out at its one use. The edit forms number their controls
// differently, so these two are for lists.
constexpr int Insert = 3, Delete = 5;

// The seeding helpers are called inside the procedure passed to start(), before the window under
// test opens, so they fill the record buffers of that procedure's thread. An ASSERT that fails in
// a helper returns from the helper alone: the caller goes on, and later checks may fail as a
// result.
void addVat(const char *code, const char *description, float rate)
{
    ASSERT_TRUE(RELATE_MrVat().open());
    ACCESS_MrVat().file().clearBuffer();
    setText(VAT().VatCode, code);
    setText(VAT().Description, description);
    VAT().VatRate = rate;
    ASSERT_TRUE(RELATE_MrVat().insert());
    RELATE_MrVat().close();
}

// No account number is set here: it comes with priming and inserting. The tests count on the first
// account of a fresh file being number 1, because addDeduction() names its account by number and
// not by code.
void addAccount(const char *code, quint16 type, const char *vat, const char *status)
{
    ASSERT_TRUE(RELATE_MrAccs().open());
    ACCESS_MrAccs().primeRecord();
    setText(ACCS().AccCode, code);
    setText(ACCS().Description, "Account");
    ACCS().TypeOfDeduction = type;
    setText(ACCS().VatCode, vat);
    setText(ACCS().VatStatus, status);
    ASSERT_TRUE(RELATE_MrAccs().insert());
    RELATE_MrAccs().close();
}

// As with accounts, the market gets its number on the way in. The tests fetch market 1 afterwards,
// so the market they need must be the first one added to a fresh file.
void addMarket(const char *code, const char *description)
{
    ASSERT_TRUE(RELATE_MrMark().open());
    ACCESS_MrMark().primeRecord();
    setText(MARK().MarketCode, code);
    setText(MARK().Description, description);
    ASSERT_TRUE(RELATE_MrMark().insert());
    RELATE_MrMark().close();
}

// Market and account are given by number, so both should be added first. addDeduction(1, 1, 2, 1)
// is market 1, account 1, type 2, sequence 1, for no crop: crop 0 stands for a deduction without
// one. The VAT code and status are fixed at S and E, which suits the rate and accounts seeded with
// it.
void addDeduction(qint32 market, qint32 account, quint8 type, quint16 sequence, quint32 crop = 0)
{
    ASSERT_TRUE(RELATE_MrMDed().open());
    ACCESS_MrMDed().file().clearBuffer();
    MDED().MarketNumber = market;
    MDED().AccNumber = account;
    MDED().DeductType = type;
    MDED().SequenceNumber = sequence;
    MDED().CropNumber = crop;
    setText(MDED().VatCode, "S");
    setText(MDED().VatStatus, "E");
    ASSERT_TRUE(ACCESS_MrMDed().insert());
    RELATE_MrMDed().close();
}

// Numeric entries of the forms hold a Decimal inside the QVariant, so typed numbers are passed
// this way. The deduction type is the exception in these tests and is set as a plain int.
QVariant number(int n)
{
    return QVariant::fromValue(rt::Decimal::fromInt(n));
}

// Points the program directory at the test's own directory, so that account types and settings are
// read there and not from a real installation. The paths involved are globals that outlive one
// test, so they are saved before the change and put back afterwards.
class AccountsMarketsTest : public mdtest::MasterTest
{
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        m_programDir = GLO_PROGRAMDIR();
        // Saved before SETCONTROLFILES() below can give them new names. TearDown restores them by
        // position, so the order here (account types, SYS90, SYS92, help file) must match the
        // indexes there.
        m_controlFiles = {GLO_A01(), GLO_SYS90(), GLO_SYS92(), zrv01::programHelpFile()};
        GLO_PROGRAMDIR() = m_dir.path();   // the account types and settings of these tests
        // The account types of the user's language, as the frame names them at start-up.
        ASSERT_TRUE(SETCONTROLFILES());
    }
    // GoogleTest calls TearDown even when SetUp stopped at a failed ASSERT, so the globals are
    // restored in that case too. They are put back before the base class clears up its own part.
    void TearDown() override
    {
        GLO_PROGRAMDIR() = m_programDir;
        GLO_A01() = m_controlFiles[0];
        GLO_SYS90() = m_controlFiles[1];
        GLO_SYS92() = m_controlFiles[2];
        zrv01::programHelpFile() = m_controlFiles[3];
        MasterTest::TearDown();
    }
    // Presses a control and gives back the window that opens because of it, or nullptr when none
    // opens in time. Callers must assert the result before they use it.
    rt::Window *pressAndWaitForWindow(rt::Window *on, int control)
    {
        // The count is taken before the press: read afterwards, it could already include the new
        // window, and the wait would then run out. In the condition the count is tested first, so
        // m_last is not asked about until a further window has opened.
        const int before = m_opened;
        on->post(rt::Event::Accepted, control);
        if (!waitFor([&] { return m_opened > before && m_last->isOpen(); }))
            return nullptr;
        return m_last;
    }
    QString m_programDir;
    std::array<QString, 4> m_controlFiles;
};

// Inserts accounts through the real list and form. One form stays open through the refused entries
// and is then saved, two more inserts try the code in the other case and again in the same case,
// and the file is read at the end to see what was stored.
TEST_F(AccountsMarketsTest, AccountCodesKeepTheirCaseAndTheFormChecksTypeAndStatus)
{
    // Control numbers of the account form's entries. They follow the order in which the form
    // declares its controls, so a control added to the form ahead of them shifts them.
    enum { Code = 2, Description = 4, Type = 6, VatCode = 11, Status = 15 };
    logIn({{"MarketAccounts", "1111"}});
    // The procedure runs until its window is closed, while the test goes on here. That is why
    // waitOpen() comes before the window is used and waitEnded() before the files are read back.
    start([] {
        addVat("S", "Standard", 15.0F);
        MARKETACCOUNTS();
    });
    ASSERT_TRUE(waitOpen(0));
    rt::Window *form = pressAndWaitForWindow(m_window, Insert);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->caption(), "Edit Accounts");

    mdtest::MessageBoxes boxes;
    // Each row breaks one rule and keeps the rest valid, so the message can be put down to that
    // rule. The first two have status E and no VAT code, which is allowed with a valid type:
    // account AB is saved that way further on.
    const struct { const char *name; int type; const char *vat; const char *status; } refused[] = {
        {"type out of range", 9, "", "E"},
        {"type 0", 0, "", "E"},
        {"status other than I or E", 1, "S", "x"},
        {"no status with a VAT code", 1, "S", ""},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        // Counted afresh in each round, because the boxes of earlier rounds stay in the total. The
        // entries are all set again as well, so that no case depends on what the one before it
        // left in the form.
        const int before = boxes.count();
        form->setValue(Code, QString("ab"));
        form->setValue(Description, QString("Commission"));
        form->setValue(Type, number(c.type));
        form->setValue(VatCode, QString(c.vat));
        form->setValue(Status, QString(c.status));
        form->post(rt::Event::Accepted, form->number("?OK"));
        ASSERT_TRUE(waitFor([&] { return boxes.count() == before + 1; }));
        // Lets pending work finish before looking: a form that closed or a record that was written
        // just after the message would otherwise be missed.
        settle();
        EXPECT_TRUE(form->isOpen());
        EXPECT_EQ(records(ACCESS_MrAccs()), 0);   // a refused account writes nothing
    }

    // The type is typed: its prompt's letter and Tab from the description reach its entry, not
    // its look-up button.
    form->widget()->window()->activateWindow();
    // Key presses move the focus as they do for a user only in the active window, so the
    // activation is waited for before any key is sent.
    ASSERT_TRUE(waitFor([&] { return form->widget()->isActiveWindow(); }));
    QWidget *typeEntry = form->controlWidget(Type);
    QTest::keyClick(form->controlWidget(Code), Qt::Key_Y, Qt::AltModifier);
    EXPECT_TRUE(waitFor([&] { return form->widget()->focusWidget() == typeEntry; }));
    form->select(Description);
    // Tab goes on from the entry that has the focus, so the test waits until the description
    // really has it. Otherwise the key could start from the type entry reached just before, and
    // the check would prove nothing.
    ASSERT_TRUE(waitFor([&] { return form->widget()->focusWidget() == form->controlWidget(Description); }));
    QTest::keyClick(form->controlWidget(Description), Qt::Key_Tab);
    EXPECT_TRUE(waitFor([&] { return form->widget()->focusWidget() == typeEntry; }));

    // A lower-case status is taken in upper case.
    form->setValue(Type, number(2));
    form->setValue(VatCode, QString("S"));
    form->setValue(Status, QString("i"));
    // Code and description still hold "ab" and "Commission" from the last refused round. This OK
    // therefore stores account ab with type 2 and status I, the "ab/2/I" expected at the end.
    form->post(rt::Event::Accepted, form->number("?OK"));
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(1) == 1; }));

    // "AB" is another account; "ab" again is a duplicate.
    for (const char *code : {"AB", "ab"}) {
        rt::Window *next = pressAndWaitForWindow(m_window, Insert);
        ASSERT_TRUE(next);
        next->setValue(Code, QString(code));
        next->setValue(Description, QString("Other"));
        next->setValue(Type, number(1));
        next->setValue(Status, QString("E"));
        // Cleared before OK so that the wait below is met by an error of this insert and not by an
        // older one.
        m_errors.clear();
        next->post(rt::Event::Accepted, next->number("?OK"));
        if (QString(code) == "AB") {
            ASSERT_TRUE(waitFor([&] { return m_window->rowCount(1) == 2; }));
        } else {
            ASSERT_TRUE(waitFor([&] { return !m_errors.messages().empty(); }));
            EXPECT_EQ(m_errors.messages().back().title, "Duplicate Key Error");
            // The refused duplicate leaves its form open. It has to be cancelled before the list
            // can be closed and the procedure can end.
            next->post(rt::Event::Accepted, next->number("?Cancel"));
            ASSERT_TRUE(waitFor([&] { return records(ACCESS_MrAccs()) == 2; }));
        }
    }
    settle();
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());

    ASSERT_TRUE(RELATE_MrAccs().open());
    QStringList stored;
    // Reads in file order, without a key. The rows are sorted afterwards so that the check doesn't
    // depend on that order; capitals sort before small letters, which puts AB ahead of ab.
    ACCESS_MrAccs().file().set(-1);
    while (ACCESS_MrAccs().file().next())
        stored << text(ACCS().AccCode) + "/" + QString::number(ACCS().TypeOfDeduction) + "/" + text(ACCS().VatStatus);
    RELATE_MrAccs().close();
    stored.sort();
    EXPECT_EQ(stored, QStringList({"AB/1/E", "ab/2/I"}));
}

// Shows the two delete rules side by side on the same deduction: deleting its account is refused,
// while deleting its market takes the deduction along. The accounts come first, since the market's
// delete removes the deduction that protects A1.
TEST_F(AccountsMarketsTest, AMarketsDeductionsGoWithItAndAnAccountADeductionUsesStays)
{
    logIn({{"MarketAccounts", "1111"}, {"Markets", "11111"}});
    start([] {
        addVat("S", "Standard", 15.0F);
        addAccount("A1", 2, "S", "E");   // a deduction uses it
        addAccount("A2", 1, "S", "E");
        addMarket("M1", "Market One");
        addDeduction(1, 1, 2, 1);
        MARKETACCOUNTS();
    });
    ASSERT_TRUE(waitOpen(2));
    {
        // Answers Yes to the question before a delete. The block keeps this answering to the
        // deletes, so that it has ended before the list is closed.
        mdtest::MessageBoxes boxes(QStringLiteral("&Yes"));
        // The list opens on its first row, A1, the account the deduction uses. After the refusal,
        // one Down moves to A2, which no deduction uses, and the same button deletes it.
        m_window->post(rt::Event::Accepted, Delete);
        ASSERT_TRUE(waitFor([&] { return !m_errors.messages().empty(); }));
        EXPECT_EQ(m_errors.messages().back().title, "Referential Integrity Delete Error");
        settle();
        QTest::keyClick(list(), Qt::Key_Down);
        settle();
        m_window->post(rt::Event::Accepted, Delete);
        ASSERT_TRUE(waitFor([&] { return m_window->rowCount(1) == 1; }));
        EXPECT_EQ(shownRow(1).value(0), "A1");
    }
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
    // The refused delete must leave the deduction untouched, not merely keep the account.
    EXPECT_EQ(records(ACCESS_MrMDed()), 1);

    // Still set from the first procedure. Without the reset, the next waitEnded() would be
    // satisfied at once, with the markets window still open.
    m_ended = false;
    start([] { MARKETS(); });
    ASSERT_TRUE(waitOpen(1));
    {
        mdtest::MessageBoxes boxes(QStringLiteral("&Yes"));
        m_window->post(rt::Event::Accepted, Delete);
        ASSERT_TRUE(waitFor([&] { return m_window->rowCount(1) == 0; }));
    }
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(records(ACCESS_MrMark()), 0);
    EXPECT_EQ(records(ACCESS_MrMDed()), 0);
    // The market's delete stops at its deductions: account A1, which the deleted deduction pointed
    // to, is still there.
    EXPECT_EQ(records(ACCESS_MrAccs()), 1);
}

// Takes one insert form through its refusals in turn, correcting one thing at a time, until OK
// saves. The running count of message boxes (1, 2, 3) tells which refusal has been reached, so a
// step added in between must keep the count in line.
TEST_F(AccountsMarketsTest, TheDeductionFormTakesTheAccountsVatAndRefusesWhatTheRulesCannotUse)
{
    logIn({{"MarketDeductions", "1111"}});
    start([] {
        addVat("S", "Standard", 15.0F);
        addVat("Z", "Zero rated", 0.0F);
        addAccount("A1", 2, "S", "E");
        addMarket("M1", "Market One");
        addDeduction(1, 1, 2, 1);
        // MARKETDEDUCTIONS() lists the deductions of the market in the MARK() buffer. The record
        // is fetched by its number while the file is open and stays in the buffer after the close,
        // as the caption checked below shows.
        ASSERT_TRUE(RELATE_MrMark().open());
        MARK().MarketNumber = 1;
        ASSERT_TRUE(ACCESS_MrMark().fetch(ACCESS_MrMark().file().decl().keyIndex("Mark:MarketNumberKey")));
        RELATE_MrMark().close();
        MARKETDEDUCTIONS();
    });
    ASSERT_TRUE(waitOpen(1));
    EXPECT_EQ(m_window->caption(), "Market Deduction Account for (M1)-Market One");
    EXPECT_EQ(shownRow(1).value(0), "A1 - Account");
    rt::Window *form = pressAndWaitForWindow(m_window, Insert);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->caption(), "Edit Market Deduction Accounts for (Market One)");
    // This form's controls are found by name, so the test holds when the layout changes. The names
    // are the field equates the form declares.
    const int AccountCode = form->number("?LOC:ACCCODE"), Amount = form->number("?MDed:Amount");
    const int VatCode = form->number("?MDed:VatCode"), Status = form->number("?MDed:VatStatus");
    const int DeductType = form->number("?MDed:DeductType"), Sequence = form->number("?MDed:SequenceNumber");

    mdtest::MessageBoxes boxes;
    // No account: refused.
    form->post(rt::Event::Accepted, form->number("?OK"));
    ASSERT_TRUE(waitFor([&] { return boxes.count() == 1; }));
    settle();
    EXPECT_TRUE(form->isOpen());

    // The account's VAT code and status become the deduction's.
    form->setValue(AccountCode, QString("A1"));
    // Setting a value doesn't run the entry's checks. Accepted has to be posted as well, as when a
    // user leaves the entry, for the form to look the code up and copy the account's VAT fields.
    form->post(rt::Event::Accepted, AccountCode);
    ASSERT_TRUE(waitFor([&] { return form->value(VatCode).toString().trimmed() == "S"; }));
    EXPECT_EQ(form->value(Status).toString().trimmed(), "E");

    // A rate of 0 blanks and disables the status.
    form->setValue(VatCode, QString("Z"));
    form->post(rt::Event::Accepted, VatCode);
    ASSERT_TRUE(waitFor([&] { return !form->isEnabled(Status); }));
    EXPECT_EQ(form->value(Status).toString().trimmed(), "");
    form->setValue(VatCode, QString("S"));
    form->post(rt::Event::Accepted, VatCode);
    ASSERT_TRUE(waitFor([&] { return form->isEnabled(Status); }));
    // The zero rate emptied the status, and going back to S enables it again. It is filled in here
    // so that the next OK is refused for the missing amount and not for the status.
    form->setValue(Status, QString("E"));

    // No amount or percentage: refused, with the form open and the amount to type.
    form->post(rt::Event::Accepted, form->number("?OK"));
    ASSERT_TRUE(waitFor([&] { return boxes.count() == 2; }));
    settle();
    EXPECT_TRUE(boxes.shown().back().contains("amount or percentage")) << qPrintable(boxes.shown().back());
    EXPECT_TRUE(form->isOpen());
    // The one record is the seeded deduction: the two refused OKs have added nothing.
    EXPECT_EQ(records(ACCESS_MrMDed()), 1);

    // Type 2 takes a sequence number; back to type 1 it is 0 again.
    form->setValue(DeductType, 2);
    form->post(rt::Event::Accepted, DeductType);
    ASSERT_TRUE(waitFor([&] { return form->isEnabled(Sequence); }));
    form->setValue(Sequence, number(3));
    form->setValue(DeductType, 1);
    form->post(rt::Event::Accepted, DeductType);
    ASSERT_TRUE(waitFor([&] { return !form->isEnabled(Sequence); }));
    EXPECT_EQ(form->value(Sequence).value<rt::Decimal>().toDouble(), 0.0);

    // A sequence number another deduction of the market and crop holds is refused.
    form->setValue(DeductType, 2);
    form->post(rt::Event::Accepted, DeductType);
    ASSERT_TRUE(waitFor([&] { return form->isEnabled(Sequence); }));
    // Sequence 1 belongs to the seeded deduction, also of market 1, type 2 and no crop. The amount
    // below is now valid, 250 scaled by 2 being 2.50, so the sequence number is the one thing left
    // to refuse.
    form->setValue(Sequence, number(1));
    form->setValue(Amount, QVariant::fromValue(rt::Decimal::fromScaled(250, 2)));
    form->post(rt::Event::Accepted, form->number("?OK"));
    ASSERT_TRUE(waitFor([&] { return boxes.count() == 3; })) << qPrintable(boxes.shown().join(" / "));
    settle();
    EXPECT_TRUE(boxes.shown().back().contains("sequence number 1")) << qPrintable(boxes.shown().back());

    form->setValue(Sequence, number(2));
    form->post(rt::Event::Accepted, form->number("?OK"));
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(1) == 2; }));
    settle();

    // A deduction keeps its own sequence number when it is changed.
    QTest::keyClick(list(), Qt::Key_Home);
    settle();
    // Control 4 is the list's change button. Home has put the selection on the seeded deduction,
    // so the form opens with sequence 1, the number that was refused to the new record.
    rt::Window *change = pressAndWaitForWindow(m_window, 4);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->value(AccountCode).toString().trimmed(), "A1");
    change->setValue(Amount, QVariant::fromValue(rt::Decimal::fromScaled(5, 0)));
    change->post(rt::Event::Accepted, change->number("?OK"));
    ASSERT_TRUE(waitFor([&] { return shownRow(1).value(3).contains("5.000"); })) << qPrintable(shownRow(1).join("|"));
    // Still three boxes: the check for a used sequence number didn't count the record being
    // changed against itself.
    EXPECT_EQ(boxes.count(), 3);
    settle();
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());

    ASSERT_TRUE(RELATE_MrMDed().open());
    ACCESS_MrMDed().file().set(-1);
    // Two reads pass over the seeded deduction and reach the one the form inserted, second in file
    // order. Its amount of 2.5 also shows that the change to 5 went to the other record.
    ASSERT_TRUE(ACCESS_MrMDed().file().next());
    ASSERT_TRUE(ACCESS_MrMDed().file().next());
    EXPECT_EQ(rt::test::packed(MDED().MarketNumber), 1);
    EXPECT_EQ(rt::test::packed(MDED().AccNumber), 1);
    EXPECT_EQ(rt::test::packed(MDED().SequenceNumber), 2);
    EXPECT_EQ(rt::test::packed(MDED().DeductType), 2);
    EXPECT_EQ(text(MDED().VatCode), "S");
    EXPECT_EQ(text(MDED().VatStatus), "E");
    EXPECT_EQ(rt::Decimal::fromPackedBcd(MDED().Amount, 8, 6).toDouble(), 2.5);
    RELATE_MrMDed().close();
}

// The deduction's account A1, chosen by its code, is deleted at another station and entered again
// under the same code (a new record, under a new number) before OK: OK names the account gone, as
// the record layer names a record gone, in the user's language, and saves nothing. Said once: the
// account's code is emptied, and the next OK opens the accounts' list rather than saying it again.
TEST_F(AccountsMarketsTest, TheDeductionFormNamesAnAccountReplacedAtAnotherStation)
{
    logIn({{"MarketDeductions", "1111"}, {"MarketAccounts", "1111"}});
    start([] {
        addVat("S", "Standard", 15.0F);
        addAccount("A1", 2, "S", "E");
        addMarket("M1", "Market One");
        ASSERT_TRUE(RELATE_MrMark().open());
        MARK().MarketNumber = 1;
        ASSERT_TRUE(ACCESS_MrMark().fetch(ACCESS_MrMark().file().decl().keyIndex("Mark:MarketNumberKey")));
        RELATE_MrMark().close();
        MARKETDEDUCTIONS();
    });
    ASSERT_TRUE(waitOpen(0));
    rt::Window *form = pressAndWaitForWindow(m_window, Insert);
    ASSERT_TRUE(form);
    const int AccountCode = form->number("?LOC:ACCCODE"), VatCode = form->number("?MDed:VatCode");
    form->setValue(AccountCode, QString("A1"));
    form->post(rt::Event::Accepted, AccountCode);
    ASSERT_TRUE(waitFor([&] { return form->value(VatCode).toString().trimmed() == "S"; }));
    form->setValue(form->number("?MDed:Amount"), QVariant::fromValue(rt::Decimal::fromScaled(250, 2)));
    // The helper returns the error text, so an empty string means both statements ran. The form
    // holds account number 1 while the file now has A1 under number 2: a check by code alone would
    // still find an account, and the number is what gives the replacement away.
    EXPECT_EQ(rt::test::runAsAnotherStation(QDir::current().filePath(QStringLiteral("orva.vrx")),
                                            "DELETE FROM MrAccs WHERE AccCode = 'A1'; "
                                            "INSERT INTO MrAccs (AccNumber, AccCode, Description, TypeOfDeduction, "
                                            "VatCode, VatStatus) VALUES (2, 'A1', 'Account', 2, 'S', 'E')"),
              QString());

    mdtest::MessageBoxes boxes;
    // One refusal: the user's language, the message expected in it, and the statements that
    // replace the account again for the next round. A null "again" marks the last round and ends
    // the loop.
    struct Round { qint16 language; const char *told; const char *again; };
    const Round rounds[] = {
        {1, "The account A1 was deleted by another station.",
         "DELETE FROM MrAccs WHERE AccCode = 'A1'; INSERT INTO MrAccs (AccNumber, AccCode, Description, "
         "TypeOfDeduction, VatCode, VatStatus) VALUES (3, 'A1', 'Account', 2, 'S', 'E')"},
        {2, "Die rekening A1 is deur 'n ander werkstasie geskrap.", nullptr},
    };
    for (const Round &r : rounds) {
        SCOPED_TRACE(r.language);
        ASSERT_NO_FATAL_FAILURE(expectOkRefusedIn(form, boxes, r.language, r.told));
        EXPECT_EQ(records(ACCESS_MrMDed()), 0);
        // Said once: the account's code is emptied and the next OK opens the accounts' list.
        EXPECT_EQ(form->value(AccountCode).toString().trimmed(), "");
        // Both counts are taken before the second OK, so that the opened list can be told from
        // windows seen earlier and a repeated message would show as one box more.
        const int shown = boxes.count();
        const int opened = m_opened;
        form->post(rt::Event::Accepted, form->number("?OK"));
        ASSERT_TRUE(waitFor([&] { return m_opened > opened && m_last != form && m_last->isOpen(); }));
        m_last->post(rt::Event::Accepted, m_last->number("?Close"));
        ASSERT_TRUE(back(form));
        EXPECT_EQ(boxes.count(), shown);
        EXPECT_EQ(records(ACCESS_MrMDed()), 0);
        if (!r.again)
            break;
        // A1 chosen again, and replaced again at the other station.
        form->setValue(AccountCode, QString("A1"));
        form->post(rt::Event::Accepted, AccountCode);
        // The lookup must finish before the other station replaces the account. The form then
        // holds number 2 while the file gets number 3; if the order were reversed, it would pick
        // up number 3 and OK would have nothing to refuse.
        settle();
        EXPECT_EQ(rt::test::runAsAnotherStation(QDir::current().filePath(QStringLiteral("orva.vrx")), r.again), QString());
    }
    form->post(rt::Event::Accepted, form->number("?Cancel"));
    ASSERT_TRUE(back(m_window));
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

TEST_F(AccountsMarketsTest, TypesShowInTheUsersLanguageAndTheTypesTabListsTheChosenType)
{
    const struct { int language; const char *percentage; } cases[] = {{1, "Percentage"}, {2, "Persentasie"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        // Ends the previous round's login before a new one is made. The language is set after the
        // login and before SETCONTROLFILES(), which picks the account types file by it.
        m_user.reset();
        logIn({{"MarketAccounts", "1111"}});
        GLO_LANGUAGENO() = quint8(c.language);
        ASSERT_TRUE(SETCONTROLFILES());   // as the frame does when the language changes
        m_ended = false;
        start([] {
            ASSERT_TRUE(RELATE_MrAccs().open());
            // The files last for the whole test, so the second language finds the accounts of the
            // first. Adding them again would fail on the duplicate codes.
            const bool empty = ACCESS_MrAccs().file().records() == 0;
            RELATE_MrAccs().close();
            if (empty) {
                addAccount("C1", 2, "", "");
                addAccount("F1", 1, "", "");
            }
            MARKETACCOUNTS();
        });
        ASSERT_TRUE(waitOpen(2));
        EXPECT_EQ(shownRow(1).value(2), c.percentage);

        // The types tab lists type 0 until a type is chosen, then that type only.
        const int sheet = m_window->number("?CurrentTab");
        m_window->setValue(sheet, 3);
        // Choosing a tab takes both steps: the value selects it and the event makes the list
        // follow. No account has type 0, so the list is empty at first.
        m_window->post(rt::Event::NewSelection, sheet);
        ASSERT_TRUE(waitFor([&] { return m_window->rowCount(1) == 0; }));
        rt::Window *types = pressAndWaitForWindow(m_window, 10);   // Select a Type
        ASSERT_TRUE(types);
        ASSERT_TRUE(waitFor([&] { return types->rowCount(1) == 5; }));
        EXPECT_EQ(types->caption(), "Select an Account Type");
        // Nothing to insert, change or delete: its only buttons are Select and Close.
        std::vector<int> buttons;
        for (int c = 1; c <= types->lastControl(); ++c)
            if (types->type(c) == rt::ControlType::Button)
                buttons.push_back(c);
        // Select is control 2 and Close control 6. Looking through all the window's controls also
        // catches an editing button that is there but disabled or hidden.
        EXPECT_EQ(buttons, std::vector<int>({2, 6}));
        // Down moves from type 1 to type 2, Percentage. Of the two accounts, C1 has type 2 and F1
        // type 1, so choosing it must leave C1 alone in the list.
        QTest::keyClick(qobject_cast<QTreeWidget *>(types->controlWidget(1)), Qt::Key_Down);
        settle();
        types->post(rt::Event::Accepted, 2);
        ASSERT_TRUE(waitFor([&] { return m_window->rowCount(1) == 1; }));
        EXPECT_EQ(shownRow(1).value(0), "C1");
        m_window->post(rt::Event::Accepted, m_window->number("?Close"));
        ASSERT_TRUE(waitEnded());
    }
}

TEST_F(AccountsMarketsTest, MarketDeductionsFollowsTheListTheDeductRightAndLookupMode)
{
    constexpr int Deductions = 6;
    // The rows are in a needed order: the file keeps its market from one round to the next, so the
    // case without a market has to come first. In "11110" the fifth flag, the right to the
    // deductions, is off and the others are on.
    const struct { const char *flags; bool withMarket; int request; bool enabled; bool hidden; } cases[] = {
        {"11111", false, 0, false, false},
        {"11111", true, 0, true, false},
        {"11110", true, 0, false, false},
        {"11111", true, RequestSelect, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.flags) + (c.withMarket ? " with a market" : " empty") + " request "
                     + std::to_string(c.request));
        m_user.reset();
        logIn({{"Markets", c.flags}});
        m_ended = false;
        // Copied out of the loop's row so that the procedure on the other thread gets its own
        // values and holds no reference into this loop.
        const bool withMarket = c.withMarket;
        const int request = c.request;
        start([withMarket, request] {
            ASSERT_TRUE(RELATE_MrMark().open());
            const bool empty = ACCESS_MrMark().file().records() == 0;
            RELATE_MrMark().close();
            if (withMarket && empty)
                addMarket("M1", "Market One");
            // Set inside the procedure, just before MARKETS() reads it, so that it is the request
            // of the thread the window runs on. With RequestSelect the list opens as a lookup and
            // hides its deductions button.
            GLOBALREQUEST() = request;
            MARKETS();
        });
        ASSERT_TRUE(waitOpen(c.withMarket ? 1 : 0));
        settle();
        EXPECT_EQ(m_window->isEnabled(Deductions), c.enabled);
        EXPECT_EQ(m_window->isHidden(Deductions), c.hidden);
        m_window->post(rt::Event::Accepted, m_window->number("?Close"));
        ASSERT_TRUE(waitEnded());
    }
}

TEST_F(AccountsMarketsTest, TheCropTabListsTheChosenCropsDeductionsAndFirstThoseWithoutACrop)
{
    logIn({{"MarketDeductions", "1111"}, {"Crops", "11111"}});
    start([] {
        addVat("S", "Standard", 15.0F);
        addAccount("A1", 2, "S", "E");
        addMarket("M1", "Market One");
        const quint32 apples = mdtest::addCrop("AP", "Apples");
        // One deduction without a crop and two for apples. The differing counts, 1 and 2, let the
        // row count alone tell which group the crop tab is showing.
        addDeduction(1, 1, 1, 0, 0);
        addDeduction(1, 1, 2, 1, apples);
        addDeduction(1, 1, 2, 2, apples);
        ASSERT_TRUE(RELATE_MrMark().open());
        MARK().MarketNumber = 1;
        ASSERT_TRUE(ACCESS_MrMark().fetch(ACCESS_MrMark().file().decl().keyIndex("Mark:MarketNumberKey")));
        RELATE_MrMark().close();
        MARKETDEDUCTIONS();
    });
    ASSERT_TRUE(waitOpen(3));
    EXPECT_EQ(shownRow(2).value(1), "AP - Apples");
    const int sheet = m_window->number("?CurrentTab");
    m_window->setValue(sheet, 2);
    m_window->post(rt::Event::NewSelection, sheet);
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(1) == 1; }));
    // A deduction without a crop has neither code nor description to show, which leaves just the
    // separator between them.
    EXPECT_EQ(m_window->row(1, 1).value(1).toString(), " - ");

    rt::Window *crops = pressAndWaitForWindow(m_window, 9);   // Select a Crop
    ASSERT_TRUE(crops);
    ASSERT_TRUE(waitFor([&] { return crops->rowCount(1) == 1; }));
    // Control 2 is the lookup's select button. Apples is the single crop and already selected, so
    // no key is needed first.
    crops->post(rt::Event::Accepted, 2);
    ASSERT_TRUE(waitFor([&] { return m_window->rowCount(1) == 2; }));
    EXPECT_EQ(shownRow(1).value(1), "AP - Apples");
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

// Needs no window or login, so it stands outside the fixture and installs into a directory of its
// own.
TEST(AccountTypes, AreShippedInBothLanguagesAndNeverReplaced)
{
    rt::test::TempDir dir;
    ASSERT_TRUE(zrv04::installAccountTypes(dir.path()));
    // Reads one installed file through a copy of the dictionary's declaration and a buffer of its
    // own, leaving the shared file and its record alone. The name source is cleared so that the
    // path given here is used. A file that can't be opened gives an empty list, which fails the
    // comparison.
    auto read = [&](const char *name) {
        rt::FileDecl decl = ACCESS_MrA01().file().decl();
        decl.diskName = dir.path() + "/" + name;
        decl.diskNameSource = nullptr;
        MrA01Record row{};
        rt::RecordFile file(decl, &row);
        QStringList rows;
        if (!file.open())
            return rows;
        file.set(-1);
        while (file.next())
            rows << QString::number(row.TypeOfDeduction) + " " + text(row.Description);
        file.close();
        return rows;
    };
    EXPECT_EQ(read("MrA01e"), QStringList({"1 Fixed Amount", "2 Percentage", "3 Fixed per Bag", "4 Fixed per Kg",
                                           "5 Income Account"}));
    EXPECT_EQ(read("MrA01a"), QStringList({"1 Vaste bedrag", "2 Persentasie", "3 Vas per sak", "4 Vas per kg",
                                           "5 Inkomsterekening"}));

    // An office's own rows are kept at the next start.
    {
        rt::FileDecl decl = ACCESS_MrA01().file().decl();
        decl.diskName = dir.path() + "/MrA01e";
        decl.diskNameSource = nullptr;
        MrA01Record row{};
        rt::RecordFile file(decl, &row);
        ASSERT_TRUE(file.open());
        file.set(-1);
        ASSERT_TRUE(file.next());
        setText(row.Description, "Own text");
        // Rewrites the record just read, the first one. After the second install it must still
        // read "Own text", and five rows show that the shipped types were not added a second time.
        ASSERT_TRUE(file.put());
        file.close();
    }
    ASSERT_TRUE(zrv04::installAccountTypes(dir.path()));
    EXPECT_EQ(read("MrA01e").value(0), "1 Own text");
    EXPECT_EQ(read("MrA01e").size(), 5);
}

// Enter in a code entry with a lookup looks the code up, as leaving the entry does, and presses
// no OK: an unknown code opens the lookup and nothing is saved without it; a known code is taken
// and the focus goes on (where the form sends it).
TEST_F(AccountsMarketsTest, EnterInACodeEntryWithALookupLooksTheCodeUpAndSavesNothing)
{
    // One entry to try and how to reach it. With "insert" set, the procedure opens a list and that
    // button opens the form; with 0 the procedure's own window is the form.
    struct Case
    {
        const char *form;
        void (*procedure)();   // run on the procedure thread once the files are seeded
        int insert;            // pressed in the procedure's list to open the form; 0: the form
        rt::FileManager &(*file)();
        const char *entry, *known, *next;   // next: where a known code sends the focus, if anywhere
        // Typed first: the rest of the record, so that OK would save it.
        std::vector<std::pair<const char *, const char *>> fill = {};
    };
    static const auto deductions = [] {
        ASSERT_TRUE(RELATE_MrMark().open());
        MARK().MarketNumber = 1;
        ASSERT_TRUE(ACCESS_MrMark().fetch(ACCESS_MrMark().file().decl().keyIndex("Mark:MarketNumberKey")));
        RELATE_MrMark().close();
        MARKETDEDUCTIONS();
    };
    // This form is opened directly, without its list, so the lambda prepares what the form works
    // from: the transporter in its buffer, a cleared cost record tied to it by number, and the
    // insert request. The transporter is not written to its file.
    static const auto transportCosts = [] {
        ACCESS_MrTrans().file().clearBuffer();
        TRANS().TransportNumber = 1;
        setText(TRANS().TransportCode, "T1");
        setText(TRANS().Name, "Trucks");
        ACCESS_MrTranCo().file().clearBuffer();
        TRCO().TransportNumber = 1;
        GLOBALREQUEST() = RequestInsert;
        EDITTRANSPORTERCOSTS();
    };
    // Prepared in the same way: the agent stands in its buffer for the form, and the delivery
    // address starts empty with an insert request.
    static const auto deliveryAddress = [] {
        ACCESS_MrAgent().file().clearBuffer();
        AGENT().AgentNumber = 1;
        setText(AGENT().AgentCode, "A1");
        setText(AGENT().Name, "First agent");
        ACCESS_MrAgnDel().file().clearBuffer();
        GLOBALREQUEST() = RequestInsert;
        EDITDELIVERYADDRESS();
    };
    const Case cases[] = {
        {"deduction's account", deductions, Insert, ACCESS_MrMDed, "?LOC:ACCCODE", "A1", "?LOC:CROPCODE"},
        {"deduction's crop", deductions, Insert, ACCESS_MrMDed, "?LOC:CROPCODE", "AP", "?MDed:Amount"},
        {"deduction's VAT code", deductions, Insert, ACCESS_MrMDed, "?MDed:VatCode", "S", "?MDed:VatStatus"},
        {"account's VAT code", MARKETACCOUNTS, Insert, ACCESS_MrAccs, "?Accs:VatCode", "S", nullptr,
         {{"?Accs:AccCode", "B1"}, {"?Accs:Description", "Bank charges"}, {"?Accs:TypeOfDeduction", "1"},
          {"?Accs:VatStatus", "E"}}},
        {"transport cost's market", transportCosts, 0, ACCESS_MrTranCo, "?TrCo:MarketNumber", "M1", "?TrCo:CropNumber"},
        {"transport cost's VAT code", transportCosts, 0, ACCESS_MrTranCo, "?TrCo:VatCode", "S", "?TrCo:VatStatus"},
        {"delivery address's market", deliveryAddress, 0, ACCESS_MrAgnDel, "?AgnDel:MarketNumber", "M1", "?OK"},
    };
    // Rights are given for the lookups as well as for the lists that open the forms, so that a
    // missing right can't be the reason why a lookup stays shut.
    logIn({{"MarketDeductions", "11111"}, {"MarketAccounts", "11111"}, {"TransporterCosts", "11111"},
           {"Agents", "11111"}, {"Markets", "11111"}, {"Crops", "11111"}, {"VatRates", "11111"}});
    // None is asked: OK pressed would refuse or save. One would stay up for the counts to tell.
    mdtest::MessageBoxes boxes;
    boxes.setAnswering(false);
    bool seeded = false;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        m_ended = false;
        // True in the first round only: exchange returns the old value and leaves true behind.
        // Later rounds use the same files and would otherwise add the same codes again.
        const bool seed = !std::exchange(seeded, true);
        start([seed, procedure = c.procedure] {
            if (seed) {
                addVat("S", "Standard", 15.0F);
                addAccount("A1", 2, "S", "E");
                addMarket("M1", "Market One");
                (void)mdtest::addCrop("AP", "Apples");
            }
            procedure();
        });
        ASSERT_TRUE(waitOpen());
        rt::Window *form = m_window;
        if (c.insert) {
            const int before = m_opened;
            desktop::click(m_window->controlWidget(c.insert));
            ASSERT_TRUE(waitFor([&] { return m_opened > before && m_last->isOpen(); }));
            form = m_last;
        }
        // The keys are sent to the desktop and not to a chosen widget, so they go wherever the
        // keyboard focus is. The form must have it before anything is typed.
        ASSERT_TRUE(waitFor([&] { return form->widget() && desktop::hasKeys(form->widget()); }));
        for (const auto &[entry, typed] : c.fill)
            ASSERT_NO_FATAL_FAILURE(typeOver(form, form->number(entry), QString::fromLatin1(typed)));
        const qint64 stored = records(c.file());
        const int asked = boxes.count();
        // The QPointer turns null when the entry is destroyed. If Enter pressed OK and closed the
        // form, this shows it without touching a deleted widget.
        const QPointer<QLineEdit> entry = qobject_cast<QLineEdit *>(form->controlWidget(form->number(c.entry)));
        ASSERT_TRUE(entry);

        const int before = m_opened;
        ASSERT_NO_FATAL_FAILURE(typeOver(form, form->number(c.entry), QStringLiteral("ZZ")));
        desktop::key(Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return m_opened > before && m_last != form && m_last->isOpen(); }))
            << "no lookup opened";
        rt::Window *lookup = m_last;
        ASSERT_TRUE(waitFor([&] { return lookup->widget() && desktop::hasKeys(lookup->widget()); }));
        // Leaves the lookup without choosing, so the unknown code stays unresolved. The form must
        // still be open afterwards and the record count unchanged.
        desktop::key(Qt::Key_Escape);
        ASSERT_TRUE(back(form));
        ASSERT_TRUE(form->isOpen());
        EXPECT_EQ(records(c.file()), stored);

        ASSERT_NO_FATAL_FAILURE(typeOver(form, form->number(c.entry), QString::fromLatin1(c.known)));
        const QPointer<QWidget> next = c.next ? form->controlWidget(form->number(c.next)) : nullptr;
        ASSERT_NO_FATAL_FAILURE(pressKey(form, Qt::Key_Return));
        // The wait also ends when the entry has gone, so a form that closed is reported at once by
        // the assertion below and not after a full timeout. Where no next entry is given, the
        // focus isn't checked.
        if (next)
            EXPECT_TRUE(waitFor([&] { return !entry || QApplication::focusWidget() == next; }));
        ASSERT_TRUE(entry) << "the form closed";
        EXPECT_EQ(form->value(form->number(c.entry)).toString().trimmed(), c.known);
        EXPECT_EQ(records(c.file()), stored);
        EXPECT_EQ(boxes.count(), asked) << boxes.shown().join(QStringLiteral(" / ")).toStdString();

        desktop::click(form->controlWidget(form->number("?Cancel")));
        // A form opened from a list returns to that list, which must be closed too. Where the form
        // is the procedure's own window, Cancel has already ended the procedure.
        if (c.insert) {
            ASSERT_TRUE(back(m_window));
            desktop::click(m_window->controlWidget(m_window->number("?Close")));
        }
        ASSERT_TRUE(waitEnded());
        EXPECT_EQ(records(c.file()), stored);
    }
}

} // namespace
