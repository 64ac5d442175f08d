/*
 * Drives the login, password, user and rights windows as a user would, by filling fields and
 * clicking buttons, then checks the texts shown and what the service has stored. The fixture
 * supplies the service, the passwords and, through withUsers(), the supervisor Annelie and the
 * ordinary user Pieter. Dialogs that a test builds itself are shown without a loop of their own,
 * so a click's result can be read on the next line. The ds_LoginText tests go through the login
 * layer instead: a procedure thread waits for the dialog while a timer answers it. Language 1 is
 * English and 2 is Afrikaans throughout.
 */
#include "runtime/security/securitywindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeySequence>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "runtime/security/changepassworddialog.h"
#include "runtime/security/firstsupervisordialog.h"
#include "runtime/security/guardedprocedures.h"
#include "runtime/security/loginsecurity.h"
#include "runtime/security/logindialog.h"
#include "runtime/security/rightseditor.h"
#include "runtime/security/userbrowse.h"
#include "runtime/security/userform.h"
#include "runtime/ui/help.h"
#include "runtime/ui/procedurethreads.h"
#include "securityfixture.h"
#include "runtime/testsupport/windowhelpers.h"

namespace {

using rt::SecurityError;

class SecurityWindowsTest : public rt::test::SecurityFixture
{
protected:
    // Runs after a failed ASSERT too, so a procedure thread left waiting in a login does not reach
    // into the next test.
    void TearDown() override { rt::test::endProcedureThreads(); }
};

// Finds a dialog the test did not create itself, such as one opened by ds_LoginText. Hidden
// windows are skipped, so a dialog that was closed but still exists does not count, and null means
// that none is showing yet. The timers below call it again on each tick until it returns one.
template<typename T>
T *topLevel()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            return t;
    }
    return nullptr;
}

TEST_F(SecurityWindowsTest, LoginDialogMasksThePasswordAndCountsItsAttempts)
{
    withUsers();
    // Two tries in English. The first is spent on a wrong password and the second on the right
    // one, so the last permitted try must still be able to succeed.
    rt::LoginDialog dialog(*service, QStringLiteral("Orva v6 | Main"), 2, 1);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Log in to Orva v6 | Main"));
    EXPECT_EQ(dialog.passwordEdit()->echoMode(), QLineEdit::Password);
    dialog.show();
    // Wide enough for its whole title in bold, beside the title bar's icon and buttons, also when
    // the program's title is long.
    rt::LoginDialog wide(*service, QStringLiteral("Orva v6 | Main | Plaas Een se Boeke 2026"), 2, 2);
    wide.show();
    QFont bold = wide.font();
    bold.setBold(true);
    // Three times the font height stands for the icon and buttons of the title bar. The bold
    // metrics are used for both parts because the title may be drawn in bold.
    EXPECT_GT(wide.width(), QFontMetrics(bold).horizontalAdvance(wide.windowTitle()) + 3 * QFontMetrics(bold).height());

    dialog.nameEdit()->setText(QStringLiteral("Pieter"));
    dialog.passwordEdit()->setText(QStringLiteral("wrong"));
    dialog.okButton()->click();
    // The text does not tell whether the name or the password was at fault. The dialog stays open
    // with an empty password field, so the next try has to type it afresh, while the name stays
    // filled in.
    EXPECT_EQ(dialog.errorText(), QStringLiteral("The user name or password is wrong."));
    EXPECT_TRUE(dialog.passwordEdit()->text().isEmpty());
    EXPECT_TRUE(dialog.isVisible());

    dialog.passwordEdit()->setText(userPassword);
    dialog.okButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Zero means no session, so a handle other than zero is what an accepted login hands to its
    // caller. The service must know that handle as Pieter's.
    EXPECT_NE(dialog.handle(), 0);
    EXPECT_EQ(service->sessionUser(dialog.handle())->name, QStringLiteral("Pieter"));
}

TEST_F(SecurityWindowsTest, LoginDialogGivesUpAfterItsTriesInAfrikaans)
{
    withUsers();
    // Two ways of running out of tries. Pieter's dialog allows 2, and its own count ends it with
    // the general text. Annelie's allows 5, and the fifth wrong password brings the more precise
    // reason, which tells the user to wait 5 minutes. The dialog must show that reason and not
    // cover it with the general one.
    const struct
    {
        const char *user;
        int tries;
        QString reason;
    } cases[] = {
        {"Pieter", 2, QStringLiteral("Die aanteken het te veel kere misluk.")},
        {"Annelie", 5, QStringLiteral("Daar was te veel mislukte pogings. Probeer weer oor 5 minute.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.user);
        rt::LoginDialog dialog(*service, QStringLiteral("Orva v6 | Main"), c.tries, 2);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Teken aan by Orva v6 | Main"));
        dialog.show();
        dialog.nameEdit()->setText(QString::fromLatin1(c.user));
        for (int i = 0; i < c.tries; ++i) {
            // The password is filled in again on each round because a failed try empties the
            // field. The name is set once, before the loop.
            dialog.passwordEdit()->setText(QStringLiteral("wrong"));
            dialog.okButton()->click();
        }
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        // Tells a dialog that ran out of tries from one the user cancelled, since both end as
        // Rejected with handle 0.
        EXPECT_TRUE(dialog.triesUsedUp());
        EXPECT_EQ(dialog.handle(), 0);
        EXPECT_EQ(dialog.errorText(), c.reason);
    }
}

TEST_F(SecurityWindowsTest, FirstSupervisorNeedsThePasswordTwice)
{
    // withUsers() is not called here, because this dialog is for a service that has no users yet.
    rt::FirstSupervisorDialog dialog(*service, 1);
    dialog.show();
    EXPECT_EQ(dialog.passwordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.repeatEdit()->echoMode(), QLineEdit::Password);
    dialog.nameEdit()->setText(QStringLiteral("Annelie"));
    dialog.passwordEdit()->setText(QStringLiteral("Sitrus-7"));
    dialog.repeatEdit()->setText(QStringLiteral("Sitrus-8"));
    dialog.okButton()->click();
    EXPECT_EQ(dialog.errorText(), QStringLiteral("The two passwords differ."));
    // The optional is compared whole: an empty one, meaning no answer, would not equal false. So
    // this proves that the service answered and that the differing passwords created nobody.
    EXPECT_EQ(service->hasUsers(), std::optional<bool>(false));

    // Only the repeat field is corrected. The click can succeed only if the refusal left the name
    // and the first password in their fields.
    dialog.repeatEdit()->setText(QStringLiteral("Sitrus-7"));
    dialog.okButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Logging in with the new password shows that it was stored as typed, and the flag shows that
    // the first user is made a supervisor.
    EXPECT_TRUE(service->sessionUser(logIn(QStringLiteral("Annelie"), QStringLiteral("Sitrus-7")))->supervisor);
}

TEST_F(SecurityWindowsTest, ChangePasswordAsksForTheOldOne)
{
    withUsers();
    // The dialog changes the password of the session it is given, so Pieter logs in first and his
    // handle goes with it.
    const std::int32_t pieter = logIn(QStringLiteral("Pieter"), userPassword);
    rt::ChangePasswordDialog dialog(*service, pieter, 1);
    dialog.show();
    // The new password is also too short, yet the old one is reported first: the wrong old
    // password decides the message.
    dialog.oldEdit()->setText(QStringLiteral("not it"));
    dialog.newEdit()->setText(QStringLiteral("Nuut-1"));
    dialog.repeatEdit()->setText(QStringLiteral("Nuut-1"));
    dialog.okButton()->click();
    EXPECT_EQ(dialog.errorText(), QStringLiteral("The user name or password is wrong."));
    EXPECT_TRUE(dialog.isVisible());

    // Now the old password is right, so the length rule comes to light: "Nuut-1" has 6 characters
    // and 8 are needed.
    dialog.oldEdit()->setText(userPassword);
    dialog.newEdit()->setText(QStringLiteral("Nuut-1"));
    dialog.repeatEdit()->setText(QStringLiteral("Nuut-1"));
    dialog.okButton()->click();
    EXPECT_EQ(dialog.errorText(), QStringLiteral("A password needs at least 8 characters."));
    EXPECT_TRUE(dialog.isVisible());

    // The same refusal from a second dialog on the same session, to check the Afrikaans text.
    rt::ChangePasswordDialog afrikaans(*service, pieter, 2);
    afrikaans.show();
    afrikaans.oldEdit()->setText(userPassword);
    afrikaans.newEdit()->setText(QStringLiteral("Nuut-1"));
    afrikaans.repeatEdit()->setText(QStringLiteral("Nuut-1"));
    afrikaans.okButton()->click();
    EXPECT_EQ(afrikaans.errorText(), QString::fromUtf8("'n Wagwoord moet minstens 8 karakters hê."));
    // Logs in with the old password again: after three refusals it must still be the one in force.
    logIn(QStringLiteral("Pieter"), userPassword);

    // The first dialog is still open after its two refusals and must accept a valid change. The
    // new password has 15 characters, and the login below proves that it replaced the old one.
    dialog.oldEdit()->setText(userPassword);
    dialog.newEdit()->setText(QStringLiteral("Nuut-Wagwoord-1"));
    dialog.repeatEdit()->setText(QStringLiteral("Nuut-Wagwoord-1"));
    dialog.okButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    logIn(QStringLiteral("Pieter"), QStringLiteral("Nuut-Wagwoord-1"));
}

TEST_F(SecurityWindowsTest, UserBrowseListsUsersAndShowsRefusals)
{
    // withUsers() returns the handle of Annelie's session, so the browse acts with a supervisor's
    // rights and row 0 is her own account.
    const std::int32_t boss = withUsers();
    rt::UserBrowse browse(*service, boss, 1);
    browse.show();
    ASSERT_EQ(browse.list()->rowCount(), 2);
    EXPECT_EQ(browse.list()->item(0, 0)->text(), QStringLiteral("Annelie"));
    EXPECT_EQ(browse.list()->item(1, 0)->text(), QStringLiteral("Pieter"));

    // Removing herself is refused with the reason under the list.
    browse.list()->selectRow(0);
    browse.deleteButton()->click();
    // The question is opened without waiting for the answer, so the click on Delete has already
    // returned and the box can be looked up as a child of the browse.
    auto *box = browse.findChild<QMessageBox *>(QStringLiteral("confirmRemove"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Do you want to remove the user Annelie?"));
    box->buttons().first()->click();   // Yes
    EXPECT_TRUE(browse.errorText().startsWith(QLatin1String("You cannot change your own rights")));
    // The list is read again even after a refusal, and both users must still be in it.
    EXPECT_EQ(browse.list()->rowCount(), 2);

    // A user form over the browse adds a user with quotes in the name.
    browse.insertButton()->click();
    auto *form = browse.findChild<rt::UserForm *>();
    ASSERT_NE(form, nullptr);
    // Both kinds of quotes would break a name that was pasted into a statement as text. The login
    // below uses the same name, so it must come back from the store unchanged.
    form->nameEdit()->setText(QStringLiteral("Sipho \"Boss\" O'Neil"));
    form->passwordEdit()->setText(QStringLiteral("Vrugte-3"));
    form->repeatEdit()->setText(QStringLiteral("Vrugte-3"));
    form->okButton()->click();
    // Accepting the form refills the list within the click, so the third row is there without
    // waiting for events.
    EXPECT_EQ(browse.list()->rowCount(), 3);
    logIn(QStringLiteral("Sipho \"Boss\" O'Neil"), QStringLiteral("Vrugte-3"));
}

// A user without the right to choose a data set can use none of the others: while that user is
// selected the editor says so, in the user's language, until the right is ticked.
TEST_F(SecurityWindowsTest, RightsEditorSaysAUserAlsoNeedsTheRightToChooseADataSet)
{
    const std::int32_t boss = withUsers();
    // The needed-first name is a static setting that would outlive the test. The destructor clears
    // it however the test ends, and because this object is declared before the editors, they are
    // gone by then.
    struct Restore
    {
        ~Restore() { rt::GuardedProcedures::setNeededFirst(QString()); }
    } restore;
    rt::GuardedProcedures::setNeededFirst(QStringLiteral("DataSets"));
    {
        // The note is there as soon as the editor opens, without a click: Pieter is the only user
        // listed and so already the selected one.
        rt::RightsEditor afrikaans(*service, boss, QStringLiteral("agents"), 2);
        EXPECT_EQ(afrikaans.noteText(),
                  QStringLiteral("Pieter mag nie 'n datastel kies nie (\"DataSets\", Toegang): sonder daardie reg kan "
                                 "geen van die ander regte gebruik word nie. Merk dit onder \"DataSets\"."));
    }
    rt::RightsEditor editor(*service, boss, QStringLiteral("agents"), 1);
    // Ticking Access for Agents must not remove the note, since it concerns the Access flag of
    // DataSets and not that of the procedure being edited.
    editor.entryList()->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(editor.noteText(),
              QStringLiteral("Pieter may not choose a data set (\"DataSets\", Access): without that right none of the "
                             "other rights can be used. Tick it under \"DataSets\"."));
    editor.procedureBox()->setCurrentText(QStringLiteral("DataSets"));
    editor.entryList()->item(0)->setCheckState(Qt::Checked);
    // The tick is stored at once, and Access is the first flag, so only the first character is
    // looked at. If the flags could not be read, value_or gives an empty string and the check
    // fails instead of dereferencing nothing.
    EXPECT_EQ(service->storedFlags(boss, userId, QStringLiteral("DataSets")).value_or(QString()).left(1), QStringLiteral("1"));
    EXPECT_EQ(editor.noteText(), QString());
    // Back at Agents the note stays away, which shows that it follows the stored right and not the
    // procedure on display.
    editor.procedureBox()->setCurrentText(QStringLiteral("Agents"));
    EXPECT_EQ(editor.noteText(), QString());
}

// Alt with a button's letter presses it only when no other button of the window has that letter.
TEST_F(SecurityWindowsTest, UserBrowseButtonsHaveOneLetterEachAndHelpOpensTheUsersPage)
{
    const std::int32_t boss = withUsers();
    QStringList topics;
    // The handler is set for the whole program and not for one window. Here it only records the
    // topic, so no help opens during the test.
    rt::setHelpHandler([&topics](const QString &topic) { topics << topic; });
    for (const int language : {1, 2}) {
        SCOPED_TRACE(language);
        rt::UserBrowse browse(*service, boss, language);
        browse.show();
        QSet<QKeySequence> letters;
        for (const QPushButton *b : browse.findChildren<QPushButton *>()) {
            const QKeySequence letter = QKeySequence::mnemonic(b->text());
            EXPECT_FALSE(letter.isEmpty()) << b->text().toStdString();
            EXPECT_FALSE(letters.contains(letter)) << b->text().toStdString();
            letters.insert(letter);
        }
        auto *help = browse.findChild<QPushButton *>(QStringLiteral("help"));
        ASSERT_NE(help, nullptr);
        help->click();
    }
    // The handler refers to the local list of topics, so it is taken out before that list goes.
    rt::setHelpHandler({});
    // One click in each language gives the same topic twice: the topic is a fixed key and is not
    // translated with the captions.
    EXPECT_EQ(topics, QStringList({QStringLiteral("Users"), QStringLiteral("Users")}));
}

// Close takes the letter it has in every window (C, Sluit S) and Delete never takes C or S, the
// letters that close other windows: Alt+S in Afrikaans closes the users without asking to delete
// the highlighted one. The rights editor's Close answers the same letter.
TEST_F(SecurityWindowsTest, TheUsersCloseAnswersItsCommonLetterAndDeleteNeverCOrS)
{
    const std::int32_t boss = withUsers();
    const auto letterOf = [](const QPushButton *b) { return QKeySequence::mnemonic(b->text()).toString(); };
    // Finds the button by its caption with the ampersand removed, so it is found whichever letter
    // is marked, and the letter itself is left to the checks below.
    const auto closeIn = [](QWidget *dialog) {
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (QString(b->text()).remove(QLatin1Char('&')) == QLatin1String("Close")
                || QString(b->text()).remove(QLatin1Char('&')) == QLatin1String("Sluit"))
                return b;
        // The cast gives both return statements the type QPushButton *, which the deduced return
        // type of the lambda requires.
        return static_cast<QPushButton *>(nullptr);
    };
    // Pairs each language with the letter its Close must have: 1 with Alt+C and 2 with Alt+S.
    for (const auto &[language, close] : {std::pair{1, Qt::Key_C}, std::pair{2, Qt::Key_S}}) {
        SCOPED_TRACE(language);
        rt::UserBrowse browse(*service, boss, language);
        ASSERT_NE(closeIn(&browse), nullptr);
        EXPECT_EQ(letterOf(closeIn(&browse)), QKeySequence(Qt::ALT | close).toString());
        // Both letters are barred from Delete in both languages, so a user who presses the Close
        // letter of the other language does not start a removal.
        for (const Qt::Key closing : {Qt::Key_C, Qt::Key_S})
            EXPECT_NE(letterOf(browse.deleteButton()), QKeySequence(Qt::ALT | closing).toString());
        rt::RightsEditor editor(*service, boss, QStringLiteral("agents"), language);
        ASSERT_NE(closeIn(&editor), nullptr);
        EXPECT_EQ(letterOf(closeIn(&editor)), QKeySequence(Qt::ALT | close).toString());
    }

    rt::UserBrowse browse(*service, boss, 2);
    browse.show();
    browse.activateWindow();
    // Qt matches a button's letter only in the active window, so the key must not be sent before
    // the window system has activated the browse.
    ASSERT_TRUE(rt::test::pumpUntil([&] { return browse.isActiveWindow(); }));
    // Highlights Pieter, so that Delete would have a user to ask about if the key reached it.
    browse.list()->selectRow(1);
    browse.list()->setFocus();
    QTest::keyClick(browse.list(), Qt::Key_S, Qt::AltModifier);
    // A button pressed by its letter clicks a moment later.
    (void)rt::test::pumpUntil([&] { return !browse.isVisible() || browse.findChild<QMessageBox *>(); }, 1000);
    EXPECT_EQ(browse.findChild<QMessageBox *>(QStringLiteral("confirmRemove")), nullptr);
    EXPECT_FALSE(browse.isVisible());
    EXPECT_EQ(browse.result(), QDialog::Accepted);
    EXPECT_EQ(browse.list()->rowCount(), 2);
}

TEST_F(SecurityWindowsTest, RightsEditorSetsFlagsForOtherUsersOfAnyProcedure)
{
    const std::int32_t boss = withUsers();
    rt::RightsEditor editor(*service, boss, QStringLiteral("agents"), 1);
    editor.show();
    // Every guarded procedure can be chosen, the one asked for is current.
    EXPECT_GE(editor.procedureBox()->count(), 50);
    // The editor was asked for "agents" in lower case, so the name is matched without regard to
    // case and shown in its listed spelling.
    EXPECT_EQ(editor.procedureBox()->currentText(), QStringLiteral("Agents"));
    // Only the ordinary user is listed: supervisors are not, the editing one least of all.
    ASSERT_EQ(editor.userList()->count(), 1);
    EXPECT_EQ(editor.userList()->item(0)->text(), QStringLiteral("Pieter"));
    // Asserted, because the lines below read items up to row 4 and item() gives null past the end.
    ASSERT_EQ(editor.entryList()->count(), 5);
    // Each entry by what it allows beside its name, the window's own ones too.
    EXPECT_EQ(editor.entryList()->item(0)->text(), QStringLiteral("Open the window (Access)"));
    EXPECT_EQ(editor.entryList()->item(1)->text(), QStringLiteral("Insert (Insert:3)"));
    EXPECT_EQ(editor.entryList()->item(3)->text(), QStringLiteral("Delete (Delete:3)"));
    EXPECT_EQ(editor.entryList()->item(4)->text(), QStringLiteral("Delivery addresses (DelAdr)"));
    {
        rt::RightsEditor afrikaans(*service, boss, QStringLiteral("agents"), 2);
        ASSERT_EQ(afrikaans.entryList()->count(), 5);
        EXPECT_EQ(afrikaans.entryList()->item(2)->text(), QStringLiteral("Verander (Change:3)"));
        EXPECT_EQ(afrikaans.entryList()->item(4)->text(), QStringLiteral("Afleweringsadresse (DelAdr)"));
        // A source the program installs names the entries first (the frame by its menus).
        rt::GuardedProcedures::setFlagCaptionSource([](const QString &name, int position) {
            // Positions count from 1 while list rows count from 0, so position 5 is row 4, DelAdr.
            // The empty string for the others lets them keep their built-in captions.
            return name == QLatin1String("Agents") && position == 5 ? QStringLiteral("Adresse") : QString();
        });
        rt::RightsEditor named(*service, boss, QStringLiteral("agents"), 2);
        // The source is removed before the check. The editor still shows "Adresse", so it takes
        // its captions while it is built.
        rt::GuardedProcedures::setFlagCaptionSource(nullptr);
        EXPECT_EQ(named.entryList()->item(4)->text(), QStringLiteral("Adresse (DelAdr)"));
    }

    for (int i : {0, 1, 3})
        editor.entryList()->item(i)->setCheckState(Qt::Checked);
    // Rows 0, 1 and 3 become the first, second and fourth characters: Access, Insert and Delete
    // are 1, Change and DelAdr stay 0. Each tick is stored at once, with no button to confirm it.
    EXPECT_EQ(service->storedFlags(boss, userId, QStringLiteral("Agents")), QStringLiteral("11010"));

    editor.procedureBox()->setCurrentText(QStringLiteral("PackCodes"));
    ASSERT_EQ(editor.entryList()->count(), 7);
    editor.entryList()->item(0)->setCheckState(Qt::Checked);
    // The string has one character for each entry of the procedure, here 7. The next check shows
    // that changing procedure did not write these ticks over those of Agents.
    EXPECT_EQ(service->storedFlags(boss, userId, QStringLiteral("PackCodes")), QStringLiteral("1000000"));
    EXPECT_EQ(service->storedFlags(boss, userId, QStringLiteral("Agents")), QStringLiteral("11010"));
}

TEST_F(SecurityWindowsTest, LoginTextWaitsForTheDialogWithoutANestedEventLoop)
{
    rt::ds_SetPath(dir.path());
    // The fixture's own service is let go first, because from here the login layer runs its own
    // service over the same folder.
    service.reset();
    ASSERT_TRUE(rt::ds_CreSec());
    rt::SecurityService &layer = *rt::LoginSecurity::service();
    ASSERT_EQ(layer.createFirstSupervisor(QStringLiteral("Annelie"), supervisorPassword), SecurityError::None);

    int ticks = 0;   // another window's timer keeps running while the login waits
    QTimer other;
    QObject::connect(&other, &QTimer::timeout, [&] { ++ticks; });
    other.start(5);
    QTimer answer;   // answers the dialog once it shows
    QObject::connect(&answer, &QTimer::timeout, [&] {
        // Polls until the login shows, since it is opened from the procedure thread at a moment
        // the test does not control.
        auto *dialog = topLevel<rt::LoginDialog>();
        if (!dialog)
            return;
        // Stopped before the click, so that no later tick fills in and answers the same dialog
        // again.
        answer.stop();
        dialog->nameEdit()->setText(QStringLiteral("Annelie"));
        dialog->passwordEdit()->setText(supervisorPassword);
        dialog->okButton()->click();
    });
    answer.start(20);
    // The frame logs in on the first thread; a procedure thread waits the same way.
    std::int32_t handle = 0;
    bool returned = false;
    // start() returns at once and the result comes later through the captured variables. returned
    // is set after handle, so once it is true the handle can be read.
    ASSERT_NE(rt::ProcedureThreads::start([&] {
                  handle = rt::ds_LoginText(5, QStringLiteral("Orva v6 | Main"));
                  returned = true;
              }),
              0);
    // The login checks a password hash, which takes a while on a busy machine.
    ASSERT_TRUE(rt::test::pumpUntil([&] { return returned; }, 120000));
    EXPECT_NE(handle, 0);
    // The other timer can only have ticked if events were still being handled during the wait.
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(rt::LoginSecurity::currentHandle(), handle);
    // The layer is reached through free functions and not through the fixture, so its tables are
    // closed and its path cleared here for the next test.
    rt::ds_CloseTables();
    rt::ds_SetPath(QString());
}

// On the first start the login that follows "Create the supervisor" names the supervisor just
// made and waits for the password alone.
TEST_F(SecurityWindowsTest, TheLoginAfterTheFirstSupervisorNamesThatSupervisor)
{
    rt::ds_SetPath(dir.path());
    service.reset();
    ASSERT_TRUE(rt::ds_CreSec());
    // Without a user ds_LoginText first asks for a supervisor and then goes on to the ordinary
    // login, so the timer below has two dialogs to answer.
    ASSERT_EQ(rt::LoginSecurity::service()->hasUsers(), std::optional<bool>(false));

    QString named;
    bool passwordHadFocus = false;
    QTimer answer;   // answers each dialog once it shows
    QObject::connect(&answer, &QTimer::timeout, [&] {
        // result() is 0 until the dialog is answered. A tick that still finds it visible after it
        // was accepted goes on to look for the login.
        if (auto *first = topLevel<rt::FirstSupervisorDialog>(); first && first->result() == 0) {
            // The spaces around the name are deliberate: the login must offer "Annelie" without
            // them.
            first->nameEdit()->setText(QStringLiteral(" Annelie "));
            first->passwordEdit()->setText(supervisorPassword);
            first->repeatEdit()->setText(supervisorPassword);
            first->okButton()->click();
            return;
        }
        auto *login = topLevel<rt::LoginDialog>();
        // A field has keyboard focus only in the active window, so reading hasFocus() any sooner
        // could give false although the password field was chosen.
        if (!login || !login->isActiveWindow())
            return;
        answer.stop();
        // Name and focus are noted before anything is typed and are checked after the login has
        // returned, so a wrong value fails the test without leaving the procedure waiting.
        named = login->nameEdit()->text();
        passwordHadFocus = login->passwordEdit()->hasFocus();
        if (named.isEmpty())
            login->nameEdit()->setText(QStringLiteral("Annelie"));   // the log-in goes on either way
        login->passwordEdit()->setText(supervisorPassword);
        login->okButton()->click();
    });
    answer.start(20);
    std::int32_t handle = 0;
    bool returned = false;
    ASSERT_NE(rt::ProcedureThreads::start([&] {
                  handle = rt::ds_LoginText(5, QStringLiteral("Orva v6 | Main"));
                  returned = true;
              }),
              0);
    ASSERT_TRUE(rt::test::pumpUntil([&] { return returned; }, 120000));
    EXPECT_EQ(named, QStringLiteral("Annelie"));
    EXPECT_TRUE(passwordHadFocus);
    EXPECT_NE(handle, 0);
    rt::ds_CloseTables();
    rt::ds_SetPath(QString());
}

} // namespace
