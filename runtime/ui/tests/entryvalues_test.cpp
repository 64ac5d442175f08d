// The values a number entry takes, typed or pasted as a user does, in both languages: a figure
// is read as written, its trailing zeros no decimals ("2.50" fits one decimal, "5.000" a whole
// number), and a figure with more decimals than its picture holds is refused with the reason in
// the user's language, never rounded.
#include <utility>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "runtime/core/decimal.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/testsupport/windowhelpers.h"
#include "runtime/ui/window.h"

using rt::ControlType;
using rt::Event;
using rt::Window;
using rt::test::pumpUntil;

namespace {

// A window of three entries asked on its own procedure thread, logging what was accepted.
class EntriesWindow : public Window
{
public:
    EntriesWindow()
        : Window(QStringLiteral("QuickWindow"), QStringLiteral("Figures"))
    {
        whole = add({.type = ControlType::Entry, .useName = QStringLiteral("?Count"), .picture = QStringLiteral("@n8")});
        oneDecimal = add({.type = ControlType::Entry, .useName = QStringLiteral("?Moisture"), .picture = QStringLiteral("@n-8.1")});
        amount = add({.type = ControlType::Entry, .useName = QStringLiteral("?Amount"), .picture = QStringLiteral("@n-13.2")});
    }

    int whole = 0, oneDecimal = 0, amount = 0;
    int accepted = 0;

protected:
    bool takeEvent(const rt::WindowEvent &e) override
    {
        if (e.event == Event::Accepted)
            ++accepted;
        return Window::takeEvent(e);
    }
};

struct Case
{
    const char *typed;
    int entry;            // 0 whole, 1 one decimal, 2 amount
    bool pasted;
    qint64 scaled;        // the value taken, in units of `places` decimals
    int places;
    const char *english;  // the refusal; nullptr: taken
    const char *afrikaans;
};

const Case Cases[] = {
    {"5.000", 0, false, 5, 0, nullptr, nullptr},
    {"10", 0, false, 10, 0, nullptr, nullptr},
    {"5.5", 0, false, 0, 0, "Only whole numbers fit here: \"5.5\" has decimals.",
     "Net heelgetalle pas hier: \"5.5\" het desimale."},
    {"2.50", 1, false, 25, 1, nullptr, nullptr},
    {"5.10", 1, false, 51, 1, nullptr, nullptr},
    {"-3.5", 1, false, -35, 1, nullptr, nullptr},
    {"2.55", 1, false, 0, 0, "At most 1 decimals fit here: \"2.55\" has more.",
     "Hoogstens 1 desimale pas hier: \"2.55\" het meer."},
    {"7.25", 2, true, 725, 2, nullptr, nullptr},
    {"-3.5", 2, false, -350, 2, nullptr, nullptr},
    {"7.255", 2, true, 0, 0, "At most 2 decimals fit here: \"7.255\" has more.",
     "Hoogstens 2 desimale pas hier: \"7.255\" het meer."},
};

class EntryValues : public rt::test::WindowTest, public ::testing::WithParamInterface<qint16>
{
protected:
    void SetUp() override { m_language = std::exchange(rt::languageNumber(), GetParam()); }
    void TearDown() override
    {
        rt::test::WindowTest::TearDown();
        rt::languageNumber() = m_language;
    }

private:
    qint16 m_language = 0;
};

TEST_P(EntryValues, AFigureIsTakenAsWrittenOrRefusedWhenItHasMoreDecimalsThanItsField)
{
    EntriesWindow *window = nullptr;
    bool ended = false;
    ASSERT_TRUE(rt::ProcedureThreads::start([&] {
        EntriesWindow w;
        window = &w;
        (void)w.ask();
        window = nullptr;
        ended = true;
    }));
    ASSERT_TRUE(pumpUntil([&] { return window && window->isOpen(); }));
    const int entries[] = {window->whole, window->oneDecimal, window->amount};
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.typed);
        auto *edit = qobject_cast<QLineEdit *>(window->controlWidget(entries[c.entry]));
        ASSERT_TRUE(edit);
        const QVariant before = window->value(entries[c.entry]);
        const int accepted = window->accepted;
        edit->setFocus();
        edit->selectAll();
        if (c.pasted) {
            QGuiApplication::clipboard()->setText(QString::fromLatin1(c.typed));
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        }
        ASSERT_EQ(edit->text(), QString::fromLatin1(c.typed));
        QTest::keyClick(edit, Qt::Key_Return);
        // Taken (the entry accepted) or refused (its box up), whichever comes.
        QMessageBox *box = nullptr;
        ASSERT_TRUE(pumpUntil([&] {
            box = nullptr;
            for (QMessageBox *shown : window->widget()->findChildren<QMessageBox *>("orvaRefusal"))
                if (shown->isVisible())
                    box = shown;
            return box || window->accepted > accepted;
        }));
        if (!c.english) {
            ASSERT_FALSE(box) << box->text().toStdString();
            EXPECT_EQ(window->value(entries[c.entry]).value<rt::Decimal>(), rt::Decimal::fromScaled(c.scaled, c.places));
            continue;
        }
        ASSERT_TRUE(box) << "taken";
        EXPECT_EQ(box->text().toStdString(), GetParam() == 2 ? c.afrikaans : c.english);
        EXPECT_EQ(window->accepted, accepted);
        EXPECT_EQ(window->value(entries[c.entry]), before);
        const QPointer<QMessageBox> answered = box;
        QTest::keyClick(box->defaultButton() ? static_cast<QWidget *>(box->defaultButton()) : box, Qt::Key_Return);
        ASSERT_TRUE(pumpUntil([&] { return !answered || !answered->isVisible(); }));
        ASSERT_TRUE(pumpUntil([&] { return edit->window()->focusWidget() == edit; }));
        // The text stays for the user to mend; the test puts the value back.
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.typed));
        window->setValue(entries[c.entry], before);
    }
    window->close(rt::response::Completed);
    ASSERT_TRUE(pumpUntil([&] { return ended; }));
}

INSTANTIATE_TEST_SUITE_P(InEachLanguage, EntryValues, ::testing::Values(qint16(1), qint16(2)),
                         [](const ::testing::TestParamInfo<qint16> &info) {
                             return std::string(info.param == 2 ? "Afrikaans" : "English");
                         });

} // namespace
