// The one-time-password lock: the password function under the site key, a grant once or for
// minutes against the clock, a limited number of wrong answers, and no grant without a key.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "base/dictionary/tests/dictionarytestsupport.h"
#include "base/dictionary/tests/messageboxes.h"
#include "base/support/proonetimepasswordclass.h"
#include "runtime/core/inifile.h"
#include "runtime/testsupport/tempdir.h"
#include "runtime/testsupport/windowhelpers.h"

namespace {

using namespace rt::test;

// At namespace scope because the clock function below captures nothing. A test moves time by
// assigning to it.
QDateTime g_clock;

class OneTimePassword : public WindowTest
{
protected:
    void SetUp() override
    {
        g_clock = QDateTime(QDate(2026, 12, 14), QTime(10, 0));
        PROONETIMEPASSWORDCLASS::setClock([] { return g_clock; });
        rt::IniFile settings(dir.file(QStringLiteral("zrv01.INI")));
        ASSERT_TRUE(settings.setValue(u"OneTimePassword", u"PreString", QStringLiteral("a site key of forty characters, part one")));
        ASSERT_TRUE(settings.setValue(u"OneTimePassword", u"PostString", QStringLiteral("and its second part, also forty letters.")));
        // Both objects load the same two strings: lock is the side that asks, giver the side that
        // works out the answer.
        ASSERT_TRUE(lock.loadKeys(settings));
        ASSERT_TRUE(giver.loadKeys(settings));
    }
    void TearDown() override
    {
        // The clock is shared by all objects of the class, so the test's own must be taken out
        // again.
        PROONETIMEPASSWORDCLASS::setClock(nullptr);
        WindowTest::TearDown();
    }

    // Starts ASK on a procedure thread; true when its window opened.
    bool ask()
    {
        // Cleared before the thread starts, or a second ask() would see the end of the first one.
        ended = false;
        if (!rt::ProcedureThreads::start([this] {
                granted = lock.ASK(QStringLiteral("the table browser"));
                ended = true;
            }))
            return false;
        // Waits for the window or for ASK to return without one. The last test of window() makes
        // the second case false.
        return pumpUntil([&] { return window() != nullptr || ended; }) && window();
    }
    QWidget *window() const { return topLevel(QStringLiteral("Onetime Password")); }
    QLineEdit *entry(int n) const
    {
        // Fields are taken by position: 0 shows the number, 1 takes the minutes and 2 the
        // password.
        const auto edits = window()->findChildren<QLineEdit *>();
        return n < edits.size() ? edits[n] : nullptr;
    }
    // The number is shown with separators, so "12,345" must lose its comma before toInt() can read
    // it.
    qint32 shownNumber() const { return entry(0)->text().remove(QLatin1Char(',')).trimmed().toInt(); }
    void answer(qint32 password)
    {
        entry(2)->setFocus();
        // A refused answer may still be in the field, and typing would add to it.
        entry(2)->clear();
        typeInto(entry(2), QString::number(password));
        pressIn(entry(2), Qt::Key_Return);   // Enter presses Check
        pump();
    }

    rt::test::TempDir dir;
    dicttest::DataSet workDirectory;   // the current directory, where the window keeps its font
    PROONETIMEPASSWORDCLASS lock, giver;
    bool granted = false;
    bool ended = false;
};

} // namespace

TEST_F(OneTimePassword, BothSidesComputeTheSamePasswordFromTheSiteKey)
{
    EXPECT_EQ(lock.CALC(12345, 0), giver.CALC(12345, 0));
    // The minutes go into the calculation, so a password given for one use does not fit a request
    // for 30 minutes.
    EXPECT_NE(lock.CALC(12345, 0), lock.CALC(12345, 30));
    EXPECT_NE(lock.CALC(12345, 0), lock.CALC(12346, 0));
    for (qint32 n : {10000, 54321, 99999})
        EXPECT_GT(lock.CALC(n, 0), 0);
    PROONETIMEPASSWORDCLASS otherSite;
    // The two strings are set directly here, which gives a different key without a settings file.
    otherSite.PRESTRING = QStringLiteral("another site");
    otherSite.POSTSTRING = QStringLiteral("another key");
    EXPECT_NE(otherSite.CALC(12345, 0), lock.CALC(12345, 0));
    PROONETIMEPASSWORDCLASS keyless;
    // 0 stands for "no key", which is why the real passwords above are checked to be greater than
    // 0.
    EXPECT_EQ(keyless.CALC(12345, 0), 0);
}

TEST_F(OneTimePassword, AWrongAnswerIsRefusedAndTheRightOneGrantsOnce)
{
    const QString before = QApplication::clipboard()->text();
    lock.DEBUGON = 1;   // shows nothing and copies nothing
    ASSERT_TRUE(ask());
    const qint32 number = shownNumber();
    EXPECT_GE(number, 10000);
    EXPECT_LE(number, 99999);
    EXPECT_EQ(QApplication::clipboard()->text(), before);
    {
        dicttest::MessageBoxes boxes;
        // One more than the right password is certain to be wrong.
        answer(giver.CALC(number, 0) + 1);
        ASSERT_TRUE(pumpUntil([&] { return !boxes.shown().empty(); }));
        EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("Try again"));
        EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Password incorrect"));
    }
    pump();
    EXPECT_EQ(shownNumber(), number);   // the same number
    answer(giver.CALC(number, 0));
    ASSERT_TRUE(pumpUntil([&] { return ended; }));
    EXPECT_TRUE(granted);
    EXPECT_EQ(lock.NOOFMINUTES, 0);
    ASSERT_TRUE(ask());                 // once only: the next call asks again
    // Cancel ends ASK with false, so the earlier grant was not carried over.
    buttonIn(window(), QStringLiteral("Cancel"))->click();
    ASSERT_TRUE(pumpUntil([&] { return ended; }));
    EXPECT_FALSE(granted);
}

TEST_F(OneTimePassword, AGrantForMinutesLastsUntilItsTimeOnTheSameObject)
{
    ASSERT_TRUE(ask());
    const qint32 number = shownNumber();
    window()->findChildren<QRadioButton *>().at(1)->click();   // "For a number of minutes"
    pump();
    entry(1)->setFocus();
    typeInto(entry(1), QStringLiteral("30"));
    // Leaving the field with Tab makes the window take over the typed 30 before the password is
    // checked.
    QTest::keyClick(entry(1), Qt::Key_Tab);
    pump();
    // The giver must use the same 30 minutes, or the passwords would differ.
    answer(giver.CALC(number, 30));
    pump();
    ASSERT_TRUE(pumpUntil([&] { return ended; }));
    ASSERT_TRUE(granted);
    EXPECT_EQ(lock.NOOFMINUTES, 30);
    // 10:00 on the fixed clock plus 30 minutes.
    EXPECT_EQ(lock.EXPIRETIME, QDateTime(QDate(2026, 12, 14), QTime(10, 30)));

    // Exactly the expiry time, which still counts as inside the grant.
    g_clock = QDateTime(QDate(2026, 12, 14), QTime(10, 30));
    granted = false;
    // Called directly, not on a procedure thread, since a running grant returns at once.
    EXPECT_TRUE(lock.ASK(QStringLiteral("x")));   // no window
    // The same time of day on the next day is past the grant.
    g_clock = QDateTime(QDate(2026, 12, 15), QTime(10, 10));
    // 10:10 is earlier in the day than 10:30, so comparing times without dates would still grant.
    // The window opening shows that the date counts.
    ASSERT_TRUE(ask());
    // The window comes back with the choice and the minutes of the last request.
    EXPECT_TRUE(window()->findChildren<QRadioButton *>().at(1)->isChecked());
    EXPECT_EQ(entry(1)->text().trimmed(), QStringLiteral("30"));
    buttonIn(window(), QStringLiteral("Cancel"))->click();
    ASSERT_TRUE(pumpUntil([&] { return ended; }));
    EXPECT_FALSE(granted);
}

TEST_F(OneTimePassword, WrongAnswersAreLimitedAndNothingIsGrantedWithoutAKey)
{
    ASSERT_TRUE(ask());
    const qint32 number = shownNumber();
    {
        dicttest::MessageBoxes boxes;
        for (int i = 0; i < PROONETIMEPASSWORDCLASS::MaxTries && !ended; ++i) {
            // Flipping some bits always gives a different number, so each of these answers is
            // wrong.
            answer(giver.CALC(number, 0) ^ 0x55);
            // Waits for this answer's box before the next is typed: after the first answer (i = 0)
            // there must be more than 0 boxes.
            pumpUntil([&] { return int(boxes.shown().size()) > i; });
        }
        ASSERT_TRUE(pumpUntil([&] { return ended; }));
        EXPECT_FALSE(granted);
        // One box for each try: the last wrong answer shows the closing message in place of
        // "Password incorrect".
        ASSERT_EQ(boxes.shown().size(), size_t(PROONETIMEPASSWORDCLASS::MaxTries));
        EXPECT_EQ(boxes.shown().back().text, QStringLiteral("Too many wrong passwords. Ask again for a new number."));
    }

    PROONETIMEPASSWORDCLASS keyless;
    dicttest::MessageBoxes told;
    // Without a key ASK refuses with a message before opening a window, so it can be called
    // directly here.
    EXPECT_FALSE(keyless.ASK(QStringLiteral("x")));
    ASSERT_EQ(told.shown().size(), 1u);
    EXPECT_TRUE(told.shown()[0].text.contains(QLatin1String("no site key")));
}
