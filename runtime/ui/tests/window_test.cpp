// The window manager: controls numbered in declaration order with readable and writable
// properties, faulty declarations refused before the window opens, entries shown and read
// through their pictures, widget actions turned into events, posted events queued behind the
// current one, the history key, alert keys and hooks, the resizer, popups and the toolbar.
#include "runtime/ui/window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QHeaderView>
#include <QImage>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "runtime/core/decimal.h"
#include "runtime/core/threadcontext.h"
#include "runtime/core/yield.h"
#include "runtime/ui/appframe.h"
#include "runtime/ui/dialogunits.h"
#include "runtime/ui/message.h"
#include "runtime/ui/updateform.h"
#include "runtime/testsupport/desktop.h"
#include "runtime/testsupport/windowhelpers.h"

using rt::ControlType;
using rt::Event;
using rt::ProcedureThreads;
using rt::Window;
using rt::WindowEvent;
using rt::test::pumpUntil;

namespace {

class LoggingWindow : public Window
{
public:
    using Window::Window;
    std::vector<WindowEvent> log;

protected:
    bool takeEvent(const WindowEvent &e) override
    {
        log.push_back(e);
        return Window::takeEvent(e);
    }
};

// A window asked on its own procedure thread; the test reaches it through `window` while open.
struct Running
{
    LoggingWindow *window = nullptr;
    int result = 0;
    bool ended = false;

    bool saw(Event e, int control) const
    {
        for (const auto &x : window->log)
            if (x.event == e && x.control == control)
                return true;
        return false;
    }
};

void run(Running &r, const QString &caption, std::function<void(Window &)> declare)
{
    ASSERT_TRUE(ProcedureThreads::start([&r, caption, declare] {
        LoggingWindow w(QStringLiteral("QuickWindow"), caption);
        declare(w);
        r.window = &w;
        r.result = w.ask();
        r.window = nullptr;
        r.ended = true;
    }));
    ASSERT_TRUE(pumpUntil([&] { return r.window && r.window->isOpen(); }));
}

template<typename T>
T *widgetOf(Running &r, int control)
{
    return qobject_cast<T *>(r.window->controlWidget(control));
}

namespace desktop = rt::test::desktop;

// The user clicks `control` of `window` (a list where its rows are), which then has the keys.
bool clickInto(Window *window, int control)
{
    QWidget *widget = window->controlWidget(control);
    auto *view = qobject_cast<QAbstractScrollArea *>(widget);
    desktop::click(view ? view->viewport() : widget);
    return pumpUntil([&] { return widget->hasFocus(); });
}

bool clickInto(Running &r, int control)
{
    return clickInto(r.window, control);
}

// The user clicks the title bar of the window `r` (the frame's, or the window manager's for a
// window of its own).
void clickTitle(Running &r)
{
    QWidget *window = r.window->widget();
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget())) {
        QStyleOptionTitleBar bar;
        bar.initFrom(sub);
        desktop::click(sub, QPoint(sub->width() / 2, sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, sub) / 2));
    } else {
        desktop::clickTitleBar(window);
    }
}

// The same, and the window comes to the front with the keys where they were in it.
bool clickTitleOf(Running &r)
{
    clickTitle(r);
    QWidget *window = r.window->widget();
    auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    return pumpUntil([&] { return (!sub || sub->mdiArea()->activeSubWindow() == sub) && window->isActiveWindow(); });
}

using WindowTest = rt::test::WindowTest;

} // namespace

TEST_F(WindowTest, ControlsAreNumberedInOrderWithReadableAndWritableProperties)
{
    Window w(QStringLiteral("QuickWindow"), QStringLiteral("Update Store"));
    EXPECT_EQ(w.add({.type = ControlType::Prompt, .text = QStringLiteral("&Code:")}), 1);
    EXPECT_EQ(w.add({.type = ControlType::Entry, .useName = QStringLiteral("?STO:Code"), .picture = QStringLiteral("@s4"),
                     .tip = QStringLiteral("The store's code"), .message = QStringLiteral("Enter the code")}), 2);
    EXPECT_EQ(w.add({.type = ControlType::DropList, .useName = QStringLiteral("?Kind"), .text = QStringLiteral("Cold|Dry")}), 3);
    EXPECT_EQ(w.add({.type = ControlType::List, .useName = QStringLiteral("?List"),
                     .format = QStringLiteral("24L(2)|~Code~@s4@100L(2)|~Description~@s25@")}), 4);
    EXPECT_EQ(w.add({.type = ControlType::Button, .useName = QStringLiteral("?OK"), .text = QStringLiteral("OK"),
                     .icon = QStringLiteral("dialog-ok")}), 5);

    EXPECT_EQ(w.lastControl(), 5);
    EXPECT_EQ(w.number("?STO:Code"), 2);
    EXPECT_EQ(w.number("?sto:code"), 2);
    EXPECT_EQ(w.number("?Nothing"), 0);
    EXPECT_EQ(w.useName(5), "?OK");
    // Type codes as the language file keeps them.
    const int expectedTypes[] = {25, 10, 8, 33, 14, 9};
    for (int n = 0; n <= 5; ++n)
        EXPECT_EQ(w.typeCode(n), expectedTypes[n]) << n;
    EXPECT_EQ(w.typeCode(6), 0);
    EXPECT_EQ(w.text(0), "Update Store");
    EXPECT_EQ(w.text(1), "&Code:");
    EXPECT_EQ(w.tip(2), "The store's code");
    EXPECT_EQ(w.message(2), "Enter the code");
    EXPECT_EQ(w.headers(4), (QStringList{"Code", "Description"}));

    ASSERT_TRUE(w.init());
    // Writes reach the widgets; reads give back what was written (as translation does).
    w.setText(0, QStringLiteral("Wysig Stoor"));
    w.setText(1, QStringLiteral("&Kode:"));
    w.setTip(2, QStringLiteral("Die stoor se kode"));
    w.setHeaders(4, {QStringLiteral("Kode"), QStringLiteral("Beskrywing")});
    w.setEnabled(5, false);
    w.setHidden(3, true);
    w.setReadOnly(2, true);
    EXPECT_EQ(w.widget()->windowTitle(), "Wysig Stoor");
    EXPECT_EQ(qobject_cast<QLabel *>(w.controlWidget(1))->text(), "&Kode:");
    EXPECT_EQ(w.controlWidget(2)->toolTip(), "Die stoor se kode");
    EXPECT_EQ(w.format(4), "24L(2)|~Kode~@s4@100L(2)|~Beskrywing~@s25@");
    EXPECT_EQ(qobject_cast<QTreeWidget *>(w.controlWidget(4))->headerItem()->text(1), "Beskrywing");
    EXPECT_FALSE(w.isEnabled(5));
    EXPECT_FALSE(w.controlWidget(5)->isEnabled());
    EXPECT_TRUE(w.isHidden(3));
    EXPECT_TRUE(w.controlWidget(3)->isHidden());
    EXPECT_TRUE(qobject_cast<QLineEdit *>(w.controlWidget(2))->isReadOnly());
    // The prompt leads to its control.
    EXPECT_EQ(qobject_cast<QLabel *>(w.controlWidget(1))->buddy(), w.controlWidget(2));

    // A bad picture or format is refused and changes nothing.
    EXPECT_FALSE(w.setPicture(2, QStringLiteral("@x9")));
    EXPECT_EQ(w.picture(2), "@s4");
    EXPECT_FALSE(w.setFormat(4, QStringLiteral("24L(2)|~Code")));
    EXPECT_EQ(w.headers(4), (QStringList{"Kode", "Beskrywing"}));
    w.kill();
    EXPECT_EQ(w.widget(), nullptr);
}

TEST_F(WindowTest, FaultyDeclarationsKeepTheWindowFromOpening)
{
    const struct
    {
        const char *name;
        std::function<void(Window &)> declare;
        int control;
    } cases[] = {
        {"bad entry picture", [](Window &w) { w.add({.type = ControlType::Entry, .picture = QStringLiteral("@n-13.2x")}); }, 1},
        {"bad list format",
         [](Window &w) {
             w.add({.type = ControlType::Button, .text = QStringLiteral("OK")});
             w.add({.type = ControlType::List, .format = QStringLiteral("30L(4)|~Store~L(2)@s4@100Q")});
         },
         2},
        {"list without format", [](Window &w) { w.add({.type = ControlType::List}); }, 1},
        {"radio outside an option", [](Window &w) { w.add({.type = ControlType::Radio, .text = QStringLiteral("A")}); }, 1},
        {"tab outside a sheet", [](Window &w) { w.add({.type = ControlType::Tab, .text = QStringLiteral("General")}); }, 1},
        {"parent declared later", [](Window &w) { w.add({.type = ControlType::Entry, .picture = QStringLiteral("@s4"), .parent = 2}); }, 1},
        {"use name twice",
         [](Window &w) {
             w.add({.type = ControlType::Button, .useName = QStringLiteral("?OK")});
             w.add({.type = ControlType::Button, .useName = QStringLiteral("?ok")});
         },
         2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Window w(QStringLiteral("QuickWindow"), QStringLiteral("Faulty"));
        c.declare(w);
        QString error;
        EXPECT_FALSE(w.declarationsValid(&error));
        EXPECT_TRUE(error.contains(QStringLiteral("control %1").arg(c.control))) << error.toStdString();
        rt::ThreadContext::current().clearError();
        EXPECT_FALSE(w.init());
        EXPECT_EQ(rt::ThreadContext::current().errorText(), error);
        EXPECT_EQ(w.widget(), nullptr);
        EXPECT_EQ(w.ask(), rt::response::Cancelled);
        rt::ThreadContext::current().clearError();
    }
}

TEST_F(WindowTest, EntryShowsAndTakesItsValueThroughItsPicture)
{
    Running r;
    int amount = 0, date = 0, ok = 0;
    run(r, QStringLiteral("Amounts"), [&](Window &w) {
        amount = w.add({.type = ControlType::Entry, .useName = QStringLiteral("?Amount"), .picture = QStringLiteral("@n-13.2")});
        date = w.add({.type = ControlType::Entry, .useName = QStringLiteral("?Date"), .picture = QStringLiteral("@d17")});
        ok = w.add({.type = ControlType::Button, .text = QStringLiteral("&OK"), .defaultButton = true});
        w.setValue(amount, QVariant::fromValue(rt::Decimal::fromScaled(-123450, 2)));
        w.setValue(date, 4);
    });
    auto *edit = widgetOf<QLineEdit>(r, amount);
    EXPECT_EQ(edit->text(), "-1,234.50");
    EXPECT_EQ(widgetOf<QLineEdit>(r, date)->text(), "1801/01/01");
    EXPECT_EQ(edit->maxLength(), 13);   // typing stops at the picture's width

    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "2500.1");
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return r.saw(Event::Accepted, amount); }));
    EXPECT_EQ(r.window->value(amount).value<rt::Decimal>(), rt::Decimal::fromScaled(250010, 2));
    EXPECT_EQ(edit->text(), "2,500.10");

    // Text that does not fit the picture is refused with a message, never read as something
    // else (a figure with more decimals than the picture holds is not rounded): the value stays,
    // the text stays for the user to mend, and the entry has the focus again once the message is
    // read.
    for (const auto &[typed, says] : {std::pair{"12x", "\"12x\" is not a number."},
                                      std::pair{"2500.125", "At most 2 decimals fit here: \"2500.125\" has more."}}) {
        SCOPED_TRACE(typed);
        r.window->log.clear();
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        QMessageBox *box = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (box = r.window->widget()->findChild<QMessageBox *>("orvaRefusal")) != nullptr; }));
        EXPECT_EQ(box->text().toStdString(), says);
        EXPECT_FALSE(r.saw(Event::Accepted, amount));
        EXPECT_EQ(r.window->value(amount).value<rt::Decimal>(), rt::Decimal::fromScaled(250010, 2));
        EXPECT_EQ(edit->text(), QString::fromLatin1(typed));
        // Enter answers the message, and only the message: the window's OK is not pressed by it,
        // so the refusal does not come again.
        const QPointer<QMessageBox> answered = box;
        QTest::keyClick(box->defaultButton() ? static_cast<QWidget *>(box->defaultButton()) : box, Qt::Key_Return);
        ASSERT_TRUE(pumpUntil([&] { return !answered || !answered->isVisible(); }));
        ASSERT_TRUE(pumpUntil([&] { return edit->window()->focusWidget() == edit; }));
        rt::test::pump();
        EXPECT_FALSE(r.saw(Event::Accepted, ok));
        const auto refusals = r.window->widget()->findChildren<QMessageBox *>("orvaRefusal");
        EXPECT_TRUE(std::none_of(refusals.begin(), refusals.end(), [](const QMessageBox *b) { return b->isVisible(); }));
    }

    // A date entry the program selects takes what is typed in place of its text.
    r.window->select(date);
    auto *dateEdit = widgetOf<QLineEdit>(r, date);
    ASSERT_TRUE(pumpUntil([&] { return dateEdit->window()->focusWidget() == dateEdit; }));
    QTest::keyClicks(dateEdit, "2024/03/15");
    EXPECT_EQ(dateEdit->text(), "2024/03/15");
    r.window->close(rt::response::Completed);
    ASSERT_TRUE(pumpUntil([&] { return r.ended; }));
    EXPECT_EQ(r.result, rt::response::Completed);
}

// A text entry takes only what its field can store: other characters are left out as they are
// typed or pasted and a tip names them; number entries are not touched.
TEST_F(WindowTest, TextEntryLeavesOutCharactersThatCannotBeStored)
{
    Running r;
    int name = 0;
    run(r, QStringLiteral("Names"), [&](Window &w) {
        name = w.add({.type = ControlType::Entry, .useName = QStringLiteral("?Name"), .picture = QStringLiteral("@s40")});
    });
    auto *edit = widgetOf<QLineEdit>(r, name);
    edit->setFocus();
    edit->insert(QString::fromUtf8("Plaas €漢字Ω"));   // as typed text arrives
    EXPECT_EQ(edit->text(), QString::fromUtf8("Plaas €"));
    edit->insert(QString::fromUtf8("Ωx"));
    EXPECT_EQ(edit->text(), QString::fromUtf8("Plaas €x"));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return r.saw(Event::Accepted, name); }));
    EXPECT_EQ(r.window->value(name).toString(), QString::fromUtf8("Plaas €x"));

    // Typed key by key, the last one refused: what was kept still reaches the window.
    edit->clear();
    for (const QString &key : {QStringLiteral("P"), QStringLiteral("a"), QString::fromUtf8("€"), QString::fromUtf8("漢"),
                               QString::fromUtf8("Ω")}) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
        QApplication::sendEvent(edit, &press);
    }
    EXPECT_EQ(edit->text(), QString::fromUtf8("Pa€"));
    auto accepted = [&] {
        return std::count_if(r.window->log.begin(), r.window->log.end(),
                             [&](const auto &x) { return x.event == Event::Accepted && x.control == name; });
    };
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return accepted() == 2; }));
    EXPECT_EQ(r.window->value(name).toString(), QString::fromUtf8("Pa€"));
    r.window->close(rt::response::Completed);
    ASSERT_TRUE(pumpUntil([&] { return r.ended; }));
}

TEST_F(WindowTest, WidgetActionsBecomeEventsAndValues)
{
    Running r;
    int check = 0, option = 0, second = 0, drop = 0, sheet = 0, onTab2 = 0, list = 0, button = 0, memo = 0;
    run(r, QStringLiteral("Controls"), [&](Window &w) {
        check = w.add({.type = ControlType::Check, .text = QStringLiteral("&Active")});
        option = w.add({.type = ControlType::Option, .text = QStringLiteral("Sort")});
        w.add({.type = ControlType::Radio, .text = QStringLiteral("By code"), .parent = option});
        second = w.add({.type = ControlType::Radio, .text = QStringLiteral("By name"), .parent = option});
        drop = w.add({.type = ControlType::DropList, .text = QStringLiteral("Cold|Dry|Open")});
        sheet = w.add({.type = ControlType::Sheet});
        const int tab1 = w.add({.type = ControlType::Tab, .text = QStringLiteral("Code"), .parent = sheet});
        const int tab2 = w.add({.type = ControlType::Tab, .text = QStringLiteral("Name"), .parent = sheet});
        list = w.add({.type = ControlType::List, .format = QStringLiteral("30L(4)|~Store~L(2)@s4@100L(4)|~Description~L(2)@s25@"),
                      .parent = tab1});
        onTab2 = w.add({.type = ControlType::Entry, .picture = QStringLiteral("@s25"), .parent = tab2});
        memo = w.add({.type = ControlType::Text});
        button = w.add({.type = ControlType::Button, .text = QStringLiteral("&Edit")});
        w.setRows(list, {{QStringLiteral("S1"), QStringLiteral("Cold store")}, {QStringLiteral("S2"), QStringLiteral("Dry store")}});
        w.setValue(option, 1);
    });
    Window &w = *r.window;
    EXPECT_EQ(w.value(list).toInt(), 1);
    EXPECT_EQ(w.displayedRow(list, 2), (QStringList{"S2", "Dry store"}));
    EXPECT_TRUE(widgetOf<QRadioButton>(r, option + 1)->isChecked());

    // Click on the indicator: the widgets are as wide as the window.
    QTest::mouseClick(widgetOf<QCheckBox>(r, check), Qt::LeftButton, {}, QPoint(6, widgetOf<QCheckBox>(r, check)->height() / 2));
    QTest::mouseClick(widgetOf<QRadioButton>(r, second), Qt::LeftButton, {}, QPoint(6, widgetOf<QRadioButton>(r, second)->height() / 2));
    auto *combo = widgetOf<QComboBox>(r, drop);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    widgetOf<QTabWidget>(r, sheet)->setCurrentIndex(1);
    QTest::mouseClick(widgetOf<QPushButton>(r, button), Qt::LeftButton);
    auto *tree = widgetOf<QTreeWidget>(r, list);
    tree->setCurrentItem(tree->topLevelItem(1));
    emit tree->itemActivated(tree->topLevelItem(1), 0);
    QTest::keyClicks(widgetOf<QPlainTextEdit>(r, memo), "Shade net");
    ASSERT_TRUE(pumpUntil([&] { return r.saw(Event::Accepted, list); }));

    EXPECT_TRUE(r.saw(Event::Accepted, check));
    EXPECT_TRUE(w.value(check).toBool());
    EXPECT_TRUE(r.saw(Event::Accepted, option));
    EXPECT_EQ(w.value(option).toInt(), 2);
    EXPECT_TRUE(r.saw(Event::Accepted, drop));
    EXPECT_EQ(w.value(drop).toString(), "Dry");
    EXPECT_TRUE(r.saw(Event::NewSelection, sheet));
    EXPECT_EQ(w.value(sheet).toInt(), 2);
    EXPECT_TRUE(r.saw(Event::Accepted, button));
    EXPECT_TRUE(r.saw(Event::NewSelection, list));
    EXPECT_EQ(w.value(list).toInt(), 2);
    EXPECT_EQ(w.value(memo).toString(), "Shade net");
    EXPECT_FALSE(tree->grab().isNull());   // cells paint with their indents and dividers
    EXPECT_TRUE(widgetOf<QLineEdit>(r, onTab2)->isVisible());

    // Writing values moves the widgets without raising events.
    r.window->log.clear();
    w.setValue(list, 1);
    w.setValue(sheet, 1);
    w.setValue(check, false);
    rt::test::pump();
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
    EXPECT_EQ(widgetOf<QTabWidget>(r, sheet)->currentIndex(), 0);
    EXPECT_FALSE(widgetOf<QCheckBox>(r, check)->isChecked());
    EXPECT_TRUE(r.window->log.empty());

    // The close box asks the procedure first; by default the window closes cancelled.
    w.widget()->close();
    ASSERT_TRUE(pumpUntil([&] { return r.ended; }));
    EXPECT_EQ(r.result, rt::response::Cancelled);
}

TEST_F(WindowTest, PostedEventReachesItsHandlerAfterTheCurrentEvent)
{
    std::vector<QString> steps;
    bool ended = false;
    ASSERT_TRUE(ProcedureThreads::start([&] {
        Window w(QStringLiteral("QuickWindow"), QStringLiteral("Posting"));
        const int list = w.add({.type = ControlType::List, .format = QStringLiteral("24L(2)|~Code~@s4@")});
        const int insert = w.add({.type = ControlType::Button, .text = QStringLiteral("&Insert")});
        w.on(Event::OpenWindow, 0, [&] {
            steps.push_back("open begins");
            // Press Insert for the user, and queue a selection behind it.
            w.post(Event::Accepted, insert);
            w.post(Event::NewSelection, list);
            steps.push_back("open ends");
        });
        w.on(Event::Accepted, insert, [&] { steps.push_back("insert"); });
        w.on(Event::NewSelection, list, [&] {
            steps.push_back("selection");
            w.close(rt::response::Completed);
        });
        (void)w.ask();
        ended = true;
    }));
    ASSERT_TRUE(pumpUntil([&] { return ended; }));
    EXPECT_EQ(steps, (std::vector<QString>{"open begins", "open ends", "insert", "selection"}));
}

TEST_F(WindowTest, HistoryKeyRecallsTheLastCompletedValuesOfThisThread)
{
    // A thread that opens the same form `rounds` times, one after the other; OK remembers.
    struct FormThread
    {
        Window *form = nullptr;
        int opened = 0;
        bool ended = false;
    };
    auto startForms = [](FormThread &t, int rounds) {
        return ProcedureThreads::start([&t, rounds] {
            // Another form with the same structure name keeps a history of its own.
            {
                Window other(QStringLiteral("QuickWindow"), QStringLiteral("Farm"));
                other.setProcedureName(QStringLiteral("EditFarms"));
                const int code = other.add({.type = ControlType::Entry, .picture = QStringLiteral("@s4")});
                other.setHistory({code});
                other.setValue(code, QStringLiteral("FX"));
                other.rememberHistory();
            }
            for (int round = 0; round < rounds; ++round) {
                Window f(QStringLiteral("QuickWindow"), QStringLiteral("Land"));
                f.setProcedureName(QStringLiteral("EditLands"));
                const int code = f.add({.type = ControlType::Entry, .useName = QStringLiteral("?Code"), .picture = QStringLiteral("@s4")});
                const int ok = f.add({.type = ControlType::Button, .text = QStringLiteral("OK")});
                f.setHistory({code});
                f.on(Event::Accepted, ok, [&f] {
                    f.rememberHistory();
                    f.close(rt::response::Completed);
                });
                t.form = &f;
                ++t.opened;
                (void)f.ask();
                t.form = nullptr;
            }
            t.ended = true;
        });
    };
    auto edit = [](FormThread &t) { return qobject_cast<QLineEdit *>(t.form->controlWidget(1)); };
    auto pressOk = [](FormThread &t) { QTest::mouseClick(qobject_cast<QPushButton *>(t.form->controlWidget(2)), Qt::LeftButton); };

    FormThread one, other;
    ASSERT_TRUE(startForms(one, 2));
    ASSERT_TRUE(pumpUntil([&] { return one.form && one.form->isOpen(); }));
    edit(one)->setFocus();
    QTest::keyClicks(edit(one), "BL7");
    QTest::keyClick(edit(one), Qt::Key_Tab);
    pressOk(one);
    ASSERT_TRUE(pumpUntil([&] { return one.opened == 2 && one.form && one.form->isOpen(); }));
    EXPECT_EQ(edit(one)->text(), "");

    // Another thread has no history of its own yet.
    ASSERT_TRUE(startForms(other, 1));
    ASSERT_TRUE(pumpUntil([&] { return other.form && other.form->isOpen(); }));
    QTest::keyClick(edit(other), Qt::Key_Apostrophe, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return other.form->currentEvent().event == Event::AlertKey; }));
    QTest::keyClick(edit(one), Qt::Key_Apostrophe, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return edit(one)->text() == "BL7"; }));
    EXPECT_EQ(one.form->value(1).toString(), "BL7");
    EXPECT_EQ(edit(other)->text(), "");
    pressOk(one);
    pressOk(other);
    ASSERT_TRUE(pumpUntil([&] { return one.ended && other.ended; }));
}

TEST_F(WindowTest, AlertKeysFiltersAndHooks)
{
    int opened = 0, afterEvents = 0;
    Window::addGlobalAfterOpenHook([&](Window &w) {
        // Right after opening the structure is complete and can be read by number.
        EXPECT_TRUE(w.isOpen());
        EXPECT_EQ(w.lastControl(), 2);
        ++opened;
    });
    Window::addGlobalAfterEventHook([&](Window &) { ++afterEvents; });
    // Rights: the Accepted events of disabled controls are dropped, unless from the toolbar.
    Window::addGlobalEventFilter([](Window &w, const WindowEvent &e) {
        return !(e.event == Event::Accepted && e.control > 0 && !w.isEnabled(e.control) && !e.fromToolbar);
    });
    Running r;
    int pressed = 0;
    run(r, QStringLiteral("Rights"), [&](Window &w) {
        w.add({.type = ControlType::Entry, .picture = QStringLiteral("@s4")});
        const int del = w.add({.type = ControlType::Button, .text = QStringLiteral("&Delete")});
        w.on(Event::Accepted, del, [&] { ++pressed; });
        w.alertKey((Qt::ControlModifier | Qt::Key_F8).toCombined());
        w.setEnabled(del, false);
    });
    EXPECT_EQ(opened, 1);
    r.window->post(Event::Accepted, 2);
    r.window->post(WindowEvent{Event::Accepted, 2, 0, true});
    QTest::keyClick(r.window->controlWidget(1), Qt::Key_F8, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return r.saw(Event::AlertKey, 1); }));
    EXPECT_EQ(pressed, 1);   // only the toolbar's
    EXPECT_EQ(r.window->log.back().key, (Qt::ControlModifier | Qt::Key_F8).toCombined());
    EXPECT_GE(afterEvents, 3);
    r.window->close(rt::response::Completed);
    ASSERT_TRUE(pumpUntil([&] { return r.ended; }));
}

TEST_F(WindowTest, ResizerKeepsTheDesignedSizeAsTheSmallest)
{
    Window w(QStringLiteral("QuickWindow"), QStringLiteral("Sized"), QSize(200, 120));
    const int list = w.add({.type = ControlType::List, .format = QStringLiteral("24L(2)|~Code~@s4@"), .at = QRect(4, 4, 140, 100)});
    const int ok = w.add({.type = ControlType::Button, .text = QStringLiteral("OK"), .at = QRect(150, 90, 40, 14)});
    ASSERT_TRUE(w.init());
    QWidget *win = w.widget();
    const QSize designed = win->size();
    EXPECT_EQ(win->minimumSize(), designed);
    const QRect listBefore = w.controlWidget(list)->geometry();
    const QRect okBefore = w.controlWidget(ok)->geometry();

    win->resize(designed * 2);
    rt::test::pump();
    const QRect listAfter = w.controlWidget(list)->geometry();
    const QRect okAfter = w.controlWidget(ok)->geometry();
    EXPECT_GT(listAfter.width(), listBefore.width() * 3 / 2);
    EXPECT_GT(listAfter.height(), listBefore.height() * 3 / 2);
    EXPECT_EQ(okAfter.size(), okBefore.size());   // buttons keep their size and follow the window
    EXPECT_GT(okAfter.left(), okBefore.left() * 3 / 2);
    EXPECT_LE(okAfter.right(), win->width());
    w.kill();
}

TEST_F(WindowTest, PopupCountsItemsButNotSeparators)
{
    int chosen = -1;
    ASSERT_TRUE(ProcedureThreads::start([&] { chosen = rt::popup(QStringLiteral("Insert|Change|-|Delete")); }));
    QMenu *menu = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == "orvaPopup" && w->isVisible())
                menu = qobject_cast<QMenu *>(w);
        return menu != nullptr;
    }));
    ASSERT_EQ(menu->actions().size(), 4);
    menu->actions().at(3)->trigger();
    menu->hide();
    ASSERT_TRUE(pumpUntil([&] { return chosen != -1; }));
    EXPECT_EQ(chosen, 3);
}

// A popup a button asks for opens just below the button, its first item highlighted, and every
// item answers a letter: Space on the button, then E, chooses "Excel".
TEST_F(WindowTest, APopupOpensAtItsButtonWithItsFirstItemHighlightedAndEveryItemLettered)
{
    Running r;
    int chosen = -1;
    run(r, QStringLiteral("Save"), [&chosen](Window &w) {
        w.add({.type = ControlType::Entry, .picture = QStringLiteral("@s20")});
        const int format = w.add({.type = ControlType::Button, .text = QStringLiteral("&Format")});
        w.on(Event::Accepted, format, [&chosen] { chosen = rt::popup(QStringLiteral("PDF|Excel|E&xtra|-|Word")); });
    });
    // The window placed by the window manager (under X) before the click, so the button stays
    // where the menu opens.
    ASSERT_TRUE(clickInto(r, 1));
    QWidget *button = r.window->controlWidget(2);
    desktop::key(Qt::Key_Tab);
    ASSERT_TRUE(pumpUntil([&] { return button->hasFocus(); }));
    desktop::key(Qt::Key_Space);
    QMenu *menu = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (menu = rt::test::shownPopup()) != nullptr; }));
    QStringList texts;
    for (const QAction *a : menu->actions())
        if (!a->isSeparator())
            texts << a->text();
    EXPECT_EQ(texts, (QStringList{"&PDF", "&Excel", "E&xtra", "&Word"}));
    ASSERT_NE(menu->activeAction(), nullptr);
    EXPECT_EQ(menu->activeAction()->text(), QStringLiteral("&PDF"));
    EXPECT_EQ(menu->pos(), button->mapToGlobal(QPoint(0, button->height())));
    desktop::key(Qt::Key_E);
    ASSERT_TRUE(pumpUntil([&] { return chosen != -1; }));
    EXPECT_EQ(chosen, 2);
    r.window->close(rt::response::Cancelled);
    ASSERT_TRUE(pumpUntil([&] { return r.ended; }));
}

TEST_F(WindowTest, FrameToolbarActsOnTheActiveWindowAndMenusAreNumbered)
{
    rt::AppFrame frame(QStringLiteral("Orva"));
    int started = 0;
    const int file = frame.addMenu(QStringLiteral("&File"));
    const int setup = frame.addMenuItem(file, QStringLiteral("&Setup"), [&] { ++started; });
    const int insert = frame.addToolButton(rt::ToolbarButton::Insert, QStringLiteral("list-add"), QStringLiteral("Insert"));
    frame.addToolButton(rt::ToolbarButton::Down, QStringLiteral("go-down"), QStringLiteral("Next"));
    frame.setStatusZones({-1, 80});
    frame.show();
    EXPECT_EQ(file, -1);
    EXPECT_EQ(setup, -2);
    EXPECT_EQ(insert, -3);
    EXPECT_TRUE(frame.isMenu(file));
    // Type codes as translation reads them: the frame, a menu, an item, a toolbar button.
    EXPECT_EQ(frame.typeCode(0), 24);
    EXPECT_EQ(frame.typeCode(file), 19);
    EXPECT_EQ(frame.typeCode(setup), 20);
    EXPECT_EQ(frame.typeCode(insert), 9);
    EXPECT_EQ(frame.typeCode(-99), 0);
    EXPECT_EQ(frame.menuText(insert), "Insert");
    EXPECT_EQ(frame.menuText(setup), "&Setup");
    frame.setMenuText(setup, QStringLiteral("&Opstelling"));
    EXPECT_EQ(frame.menuText(setup), "&Opstelling");
    // A translated toolbar button shows its new text also as its tip and in the status line.
    QAction *insertButton = nullptr;
    for (QAction *a : frame.widget()->findChild<QToolBar *>()->actions())
        if (a->text() == QLatin1String("Insert"))
            insertButton = a;
    ASSERT_NE(insertButton, nullptr);
    insertButton->setStatusTip(QStringLiteral("Insert"));
    frame.setMenuText(insert, QStringLiteral("Voeg by"));
    EXPECT_EQ(insertButton->toolTip(), "Voeg by");
    EXPECT_EQ(insertButton->statusTip(), "Voeg by");
    frame.setMenuText(insert, QStringLiteral("Insert"));
    EXPECT_TRUE(frame.triggerMenuItem(setup));
    frame.setMenuEnabled(setup, false);
    EXPECT_FALSE(frame.triggerMenuItem(setup));
    EXPECT_EQ(started, 1);

    Running r;
    run(r, QStringLiteral("Stores"), [](Window &w) {
        const int list = w.add({.type = ControlType::List, .format = QStringLiteral("24L(2)|~Code~@s4@")});
        w.add({.type = ControlType::Button, .text = QStringLiteral("&Select")});
        const int ins = w.add({.type = ControlType::Button, .text = QStringLiteral("&Insert"),
                               .message = QStringLiteral("Add a store")});
        w.setRows(list, {{QStringLiteral("S1")}, {QStringLiteral("S2")}, {QStringLiteral("S3")}});
        w.setToolbarControl(rt::ToolbarButton::Insert, ins);
        w.setToolbarControl(rt::ToolbarButton::Down, list);
    });
    auto *area = frame.widget()->findChild<QMdiArea *>();
    ASSERT_EQ(area->subWindowList().size(), 1);
    area->setActiveSubWindow(area->subWindowList().at(0));
    ASSERT_EQ(Window::active(), r.window);

    EXPECT_TRUE(frame.pressToolButton(rt::ToolbarButton::Insert));
    EXPECT_TRUE(frame.pressToolButton(rt::ToolbarButton::Down));
    EXPECT_FALSE(frame.pressToolButton(rt::ToolbarButton::Delete));
    ASSERT_TRUE(pumpUntil([&] { return r.saw(Event::Accepted, 3) && r.saw(Event::NewSelection, 1); }));
    for (const auto &e : r.window->log) {
        if (e.event == Event::Accepted && e.control == 3) {
            EXPECT_TRUE(e.fromToolbar);
        }
    }
    EXPECT_EQ(r.window->value(1).toInt(), 2);

    // A control's message shows in the status bar while it has the focus.
    r.window->controlWidget(3)->setFocus();
    QApplication::setActiveWindow(frame.widget());
    r.window->select(3);
    ASSERT_TRUE(pumpUntil([&] { return r.saw(Event::Selected, 3); }));
    EXPECT_EQ(frame.statusText(1), "Add a store");
    // Its message translated while it has the focus (the window has just opened): the status
    // line follows.
    r.window->setMessage(3, QStringLiteral("Voeg 'n stoor by"));
    EXPECT_EQ(frame.statusText(1), "Voeg 'n stoor by");

    frame.tile();
    frame.cascade();
    frame.close();
    EXPECT_TRUE(r.ended);
}

TEST_F(WindowTest, AltKeysOfTheActiveWindowComeBeforeTheFramesMenus)
{
    rt::AppFrame frame(QStringLiteral("Orva"));
    int reports = 0;
    const int view = frame.addMenu(QStringLiteral("&Verslae"));
    frame.addMenuItem(view, QStringLiteral("&Lys"), [&] { ++reports; });
    frame.addMenu(QStringLiteral("&Help"));
    frame.show();

    Running r;
    run(r, QStringLiteral("Export"), [](Window &w) {
        w.add({.type = ControlType::Prompt, .text = QStringLiteral("&Naam:")});
        w.add({.type = ControlType::Entry, .format = QStringLiteral("@s20")});
        w.add({.type = ControlType::Check, .text = QStringLiteral("&Hoofde")});
        w.add({.type = ControlType::Button, .text = QStringLiteral("&Voer uit")});
    });
    ASSERT_TRUE(clickInto(r, 2));
    QWidget *entry = r.window->controlWidget(2);

    // Alt+V presses the window's "&Voer uit", not the frame's "&Verslae".
    desktop::key(Qt::Key_V, Qt::AltModifier);
    ASSERT_TRUE(pumpUntil([&] { return r.saw(Event::Accepted, 4); }));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // Alt+H ticks the window's "&Hoofde" instead of opening the frame's Help.
    auto *box = qobject_cast<QCheckBox *>(r.window->controlWidget(3));
    ASSERT_NE(box, nullptr);
    desktop::key(Qt::Key_H, Qt::AltModifier);
    ASSERT_TRUE(pumpUntil([&] { return box->isChecked(); }));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // Alt+N goes to the entry its prompt names.
    desktop::key(Qt::Key_N, Qt::AltModifier);
    ASSERT_TRUE(pumpUntil([&] { return entry->hasFocus(); }));
    // Also while the frame itself has the focus (as a message box closing over it can leave it):
    // the active window's letters still come first.
    box->setChecked(false);
    frame.widget()->setFocus();
    ASSERT_TRUE(pumpUntil([&] { return QApplication::focusWidget() == frame.widget(); }));
    desktop::key(Qt::Key_H, Qt::AltModifier);
    ASSERT_TRUE(pumpUntil([&] { return box->isChecked() || QApplication::activePopupWidget() != nullptr; }));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    if (QApplication::activePopupWidget())
        desktop::key(Qt::Key_Escape);
    // A letter the window does not use still opens the frame's menu.
    ASSERT_TRUE(clickInto(r, 2));
    r.window->setEnabled(4, false);
    desktop::key(Qt::Key_V, Qt::AltModifier);
    ASSERT_TRUE(pumpUntil([&] { return QApplication::activePopupWidget() != nullptr; }));
    desktop::key(Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return QApplication::activePopupWidget() == nullptr; }));
    EXPECT_EQ(reports, 0);

    frame.close();
    EXPECT_TRUE(r.ended);
}

// A letter the runtime gives never takes a letter of the frame's menus: Alt with each menu's
// letter opens that menu while a window whose controls begin with those letters is in front. A
// letter once given stays when another control's text changes.
TEST_F(WindowTest, GivenLettersLeaveTheFramesMenuLettersAndStayPut)
{
    rt::AppFrame frame(QStringLiteral("Orva"));
    const char *menus[] = {"&File", "&Edit", "&Transactions", "&Help"};
    for (const char *menu : menus)
        frame.addMenuItem(frame.addMenu(QString::fromLatin1(menu)), QStringLiteral("&Item"), [] {});
    frame.show();

    Running r;
    run(r, QStringLiteral("Export"), [](Window &w) {
        w.add({.type = ControlType::Prompt, .text = QStringLiteral("&Naam:")});
        w.add({.type = ControlType::Entry, .format = QStringLiteral("@s20")});
        w.add({.type = ControlType::Check, .text = QStringLiteral("Export Transport Costs")});
        w.add({.type = ControlType::Button, .text = QStringLiteral("File")});
        w.add({.type = ControlType::Button, .text = QStringLiteral("Transfer")});
        w.add({.type = ControlType::Button, .text = QStringLiteral("Heading")});
        w.add({.type = ControlType::Button, .text = QStringLiteral("Print")});
        w.add({.type = ControlType::Button, .text = QStringLiteral("Post")});
    });
    ASSERT_TRUE(clickInto(r, 2));
    const auto shown = [&](int control) { return qobject_cast<QAbstractButton *>(r.window->controlWidget(control))->text(); };
    const struct { int control; const char *shown; } cases[] = {
        {3, "E&xport Transport Costs"}, {4, "F&ile"}, {5, "T&ransfer"}, {6, "He&ading"}, {7, "&Print"}, {8, "P&ost"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shown(c.control), QString::fromLatin1(c.shown)) << c.control;

    for (const char *menu : menus) {
        const QString title = QString::fromLatin1(menu);
        SCOPED_TRACE(title.toStdString());
        desktop::key(Qt::Key(title.at(1).unicode()), Qt::AltModifier);
        ASSERT_TRUE(pumpUntil([&] { return QApplication::activePopupWidget() != nullptr; }));
        auto *opened = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->title(), title);
        desktop::key(Qt::Key_Escape);
        ASSERT_TRUE(pumpUntil([&] { return QApplication::activePopupWidget() == nullptr; }));
        ASSERT_TRUE(clickInto(r, 2));
    }
    auto *box = qobject_cast<QCheckBox *>(r.window->controlWidget(3));
    EXPECT_FALSE(box->isChecked());

    // "Print" renamed "Apply": "Post" keeps its O, and the renamed button takes a free letter.
    r.window->setText(7, QStringLiteral("Apply"));
    EXPECT_EQ(shown(8), QStringLiteral("P&ost"));
    EXPECT_EQ(shown(7), QStringLiteral("A&pply"));
    r.window->setText(7, QStringLiteral("Print"));
    EXPECT_EQ(shown(8), QStringLiteral("P&ost"));
    EXPECT_EQ(shown(7), QStringLiteral("&Print"));

    frame.close();
    EXPECT_TRUE(r.ended);
}

// From a form whose own controls take every letter of the frame's menus, Alt pressed and
// released alone moves to the frame's menu bar, where the letters are the menus' again.
TEST_F(WindowTest, AltAloneReachesTheFramesMenusFromAFormThatTakesTheirLetters)
{
    rt::AppFrame frame(QStringLiteral("Orva"));
    int exits = 0;
    const int file = frame.addMenu(QStringLiteral("&Lêer"));
    frame.addMenuItem(file, QStringLiteral("&Kies 'n Datastel"), [] {});
    frame.addMenuItem(file, QStringLiteral("&Uitgaan"), [&] { ++exits; });
    frame.addMenuItem(frame.addMenu(QStringLiteral("&Transaksies")), QStringLiteral("&Aflewerings"), [] {});
    frame.show();

    Running r;
    run(r, QStringLiteral("Wysig Afleweringsbriewe"), [](Window &w) {
        w.add({.type = ControlType::Prompt, .text = QStringLiteral("&Lewering:")});
        w.add({.type = ControlType::Entry, .picture = QStringLiteral("@s20")});
        w.add({.type = ControlType::Button, .text = QStringLiteral("&Tipe")});
        w.add({.type = ControlType::Button, .text = QStringLiteral("&Uit")});
    });
    ASSERT_TRUE(clickInto(r, 2));
    desktop::key(Qt::Key_Alt);
    ASSERT_TRUE(pumpUntil([&] { return frame.widget()->menuBar()->hasFocus(); }));
    desktop::key(Qt::Key_L);
    ASSERT_TRUE(pumpUntil([&] { return QApplication::activePopupWidget() != nullptr; }));
    auto *opened = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->title(), QStringLiteral("&Lêer"));
    desktop::key(Qt::Key_U);
    ASSERT_TRUE(pumpUntil([&] { return exits == 1; }));
    EXPECT_FALSE(r.saw(Event::Accepted, 4));

    frame.close();
    EXPECT_TRUE(r.ended);
}

// No menu of the frame opens under a dialog asked over a form (a file name): not by Alt with a
// menu's letter, Alt alone or a click on the menu bar, while its own letters still work. The
// form under it, itself opened over its list on the same thread, reaches the menus before the
// dialog opens and again after it closed.
TEST_F(WindowTest, NoFrameMenuOpensUnderADialogWhileFormsReachThem)
{
    rt::AppFrame frame(QStringLiteral("Orva"));
    frame.addMenuItem(frame.addMenu(QStringLiteral("&Lêer")), QStringLiteral("&Uitgaan"), [] {});
    const int transactions = frame.addMenu(QStringLiteral("&Transaksies"));
    int started = 0;
    frame.addMenuItem(transactions, QStringLiteral("Voer ui&t na SimFini"), [&] { ++started; });
    frame.show();
    QMenuBar *bar = frame.widget()->menuBar();

    LoggingWindow *form = nullptr, *dialog = nullptr;
    bool ended = false;
    ASSERT_TRUE(ProcedureThreads::start([&] {
        LoggingWindow list(QStringLiteral("QuickWindow"), QStringLiteral("Afleweringsbriewe"));
        list.add({.type = ControlType::Button, .text = QStringLiteral("&Wysig")});
        list.on(Event::Accepted, 1, [&] {
            LoggingWindow note(QStringLiteral("QuickWindow"), QStringLiteral("Wysig Afleweringsbriewe"));
            note.add({.type = ControlType::Entry, .picture = QStringLiteral("@s20")});
            note.add({.type = ControlType::Button, .text = QStringLiteral("&Stoor As")});
            note.on(Event::Accepted, 2, [&] {
                LoggingWindow get(QStringLiteral("Window"), QStringLiteral("Kry Lêernaam"));
                get.setDialog(true);
                get.add({.type = ControlType::Prompt, .text = QStringLiteral("&Lêernaam")});
                get.add({.type = ControlType::Entry, .picture = QStringLiteral("@s40")});
                get.add({.type = ControlType::Button, .text = QStringLiteral("OK")});
                get.on(Event::Accepted, 3, [&get] { get.close(rt::response::Completed); });
                dialog = &get;
                get.ask();
                dialog = nullptr;
            });
            form = &note;
            note.ask();
            form = nullptr;
        });
        list.on(Event::OpenWindow, 0, [&list] { list.post(Event::Accepted, 1); });
        list.ask();
        ended = true;
    }));
    ASSERT_TRUE(pumpUntil([&] { return form && form->isOpen(); }));
    QWidget *entry = form->controlWidget(1);
    ASSERT_TRUE(clickInto(form, 1));
    const auto popup = [] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); };
    const auto closePopup = [&] {
        if (popup())
            desktop::key(Qt::Key_Escape);
        return pumpUntil([&] { return popup() == nullptr; });
    };

    // The form reaches the frame's menus.
    desktop::key(Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(pumpUntil([&] { return popup() != nullptr; }));
    EXPECT_EQ(popup()->title(), QStringLiteral("&Transaksies"));
    ASSERT_TRUE(closePopup());

    desktop::click(form->controlWidget(2));
    ASSERT_TRUE(pumpUntil([&] { return dialog && dialog->isOpen(); }));
    QWidget *name = dialog->controlWidget(2);
    ASSERT_TRUE(clickInto(dialog, 2));
    ASSERT_EQ(rt::Window::active(), dialog);

    // Under the dialog: Alt with a menu's letter, Alt alone and a click open nothing.
    desktop::key(Qt::Key_T, Qt::AltModifier);
    rt::test::pump(50);
    EXPECT_EQ(popup(), nullptr);
    ASSERT_TRUE(closePopup());
    EXPECT_TRUE(name->hasFocus());
    EXPECT_EQ(qobject_cast<QLineEdit *>(name)->text(), QString());
    desktop::key(Qt::Key_Alt);
    rt::test::pump(50);
    EXPECT_FALSE(bar->hasFocus());
    EXPECT_EQ(bar->activeAction(), nullptr);
    if (bar->hasFocus())
        desktop::key(Qt::Key_Escape);
    QAction *title = nullptr;
    for (QAction *a : bar->actions())
        if (a->text() == QStringLiteral("&Transaksies"))
            title = a;
    ASSERT_NE(title, nullptr);
    desktop::click(bar, bar->actionGeometry(title).center());
    rt::test::pump(50);
    EXPECT_EQ(popup(), nullptr);
    ASSERT_TRUE(closePopup());
    EXPECT_EQ(started, 0);
    // Its own letters still work.
    ASSERT_TRUE(pumpUntil([&] { return dialog->widget()->isActiveWindow(); }));
    desktop::key(Qt::Key_L, Qt::AltModifier);
    ASSERT_TRUE(pumpUntil([&] { return name->hasFocus(); }));
    desktop::key(Qt::Key_O, Qt::AltModifier);
    ASSERT_TRUE(pumpUntil([&] { return dialog == nullptr; }));

    // Back on the form, the menus open again.
    ASSERT_TRUE(pumpUntil([&] { return form->widget()->isEnabled(); }));
    ASSERT_TRUE(clickInto(form, 1));
    ASSERT_TRUE(entry->hasFocus());
    desktop::key(Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(pumpUntil([&] { return popup() != nullptr; }));
    EXPECT_EQ(popup()->title(), QStringLiteral("&Transaksies"));
    ASSERT_TRUE(closePopup());

    frame.close();
    EXPECT_TRUE(ended);
}

// While a message box is up (the export's result, a question) no menu of the frame opens by the
// mouse either: a click on the menu bar brings the box back to the front, and the box has the
// keys, so Enter answers it and not the window behind. Once it is answered the menus open again.
TEST_F(WindowTest, NoFrameMenuOpensByMouseWhileAMessageBoxIsUp)
{
    rt::AppFrame frame(QStringLiteral("Orva"));
    const int maintenance = frame.addMenu(QStringLiteral("&Onderhoud"));
    int started = 0;
    frame.addMenuItem(maintenance, QStringLiteral("&Plase"), [&] { ++started; });
    frame.show();
    QMenuBar *bar = frame.widget()->menuBar();
    QAction *title = bar->actions().value(0);
    ASSERT_NE(title, nullptr);
    const auto popup = [] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); };

    Running r;
    int answered = 0, pressedBehind = 0;
    run(r, QStringLiteral("Voer uit na SimFini"), [&](Window &w) {
        const int go = w.add({.type = ControlType::Button, .text = QStringLiteral("&Begin"), .defaultButton = true});
        w.on(Event::Accepted, go, [&] {
            ++pressedBehind;
            answered = rt::message(QStringLiteral("Die uitvoer is klaar."), QStringLiteral("Voer uit na SimFini"));
        });
    });
    desktop::click(r.window->controlWidget(1));
    QMessageBox *box = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (box = rt::test::messageBox()) != nullptr; }));
    ASSERT_TRUE(pumpUntil([&] { return QApplication::activeWindow() == box; }));

    desktop::click(bar, bar->actionGeometry(title).center());
    rt::test::pump(100);
    EXPECT_EQ(popup(), nullptr);
    if (popup())
        desktop::key(Qt::Key_Escape);
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(pumpUntil([&] { return QApplication::activeWindow() == box; }));

    // Enter answers the box, not the window behind it.
    desktop::key(Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return answered == 1; }));
    EXPECT_EQ(pressedBehind, 1);

    ASSERT_TRUE(pumpUntil([&] { return frame.widget()->isActiveWindow(); }));
    desktop::click(bar, bar->actionGeometry(title).center());
    EXPECT_TRUE(pumpUntil([&] { return popup() != nullptr; }));
    if (popup())
        desktop::key(Qt::Key_Escape);
    r.window->post(Event::CloseWindow);
    ASSERT_TRUE(pumpUntil([&] { return r.ended; }));
}

// A message shown as the frame comes to the front (the frame's rights, checked as it gains the
// focus, of a user removed at another station) has the keys as it opens and keeps them: Enter
// answers it, not the default button of the window clicked behind it.
TEST_F(WindowTest, AMessageShownAsAWindowComesToTheFrontHasTheKeys)
{
    rt::AppFrame frame(QStringLiteral("Orva"));
    frame.show();
    Running list, farms;
    run(list, QStringLiteral("Afleweringsbriewe"), [](Window &w) { w.add({.type = ControlType::Button, .text = QStringLiteral("&Wysig")}); });
    int answered = 0, pressedBehind = 0;
    run(farms, QStringLiteral("Plase"), [&](Window &w) {
        const int insert = w.add({.type = ControlType::Button, .text = QStringLiteral("&Voeg by"), .defaultButton = true});
        w.on(Event::Accepted, insert, [&] { ++pressedBehind; });
    });
    list.window->on(Event::Accepted, 1, [&] {
        answered = rt::message(QStringLiteral("Die gebruiker klerk is verwyder."), QStringLiteral("Fout"),
                               rt::MessageIcon::Exclamation);
    });
    // The frame's thread checks its rights as the frame comes to the front: here the list's
    // thread says so, as the frame's does.
    struct RightsCheck : QObject
    {
        Running *asker = nullptr;
        bool armed = false;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::WindowActivate && armed) {
                armed = false;
                asker->window->post(Event::Accepted, 1);
            }
            return false;
        }
    } check;
    check.asker = &list;
    frame.widget()->installEventFilter(&check);
    frame.tile();
    ASSERT_TRUE(clickTitleOf(farms));
    // Another program is in front (the station where the supervisor removed the user).
    desktop::OtherProgram other(QStringLiteral("Ander stasie"));
    ASSERT_TRUE(other.toFront());

    // The user clicks the farms to come back.
    check.armed = true;
    clickTitle(farms);
    QMessageBox *box = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (box = rt::test::messageBox()) != nullptr; }));
    ASSERT_TRUE(pumpUntil([&] { return QApplication::activeWindow() == box; }));
    // And keeps them while the frame's own coming to the front settles: a window manager may hand
    // the frame the front again after the box, with no click of the user's since the box came, and
    // the keys typed then are still the box's.
    (void)pumpUntil([] { return false; }, 300);
    desktop::key(Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return answered == 1; }));
    rt::test::pump(100);
    EXPECT_EQ(pressedBehind, 0);
    frame.widget()->removeEventFilter(&check);
    list.window->post(Event::CloseWindow);
    farms.window->post(Event::CloseWindow);
    ASSERT_TRUE(pumpUntil([&] { return list.ended && farms.ended; }));
}

// One window at a time looks active: while a message box has the keys, the frame's window that
// asked it looks as inactive as the others (the box's title bar is the active one), and it looks
// active again once the box is answered.
TEST_F(WindowTest, WhileAMessageBoxHasTheKeysNoWindowOfTheFrameLooksActive)
{
    rt::AppFrame frame(QStringLiteral("Orva"));
    frame.show();
    Running sets, note;
    int answered = 0;
    run(sets, QStringLiteral("Datastelle"), [](Window &w) { w.add({.type = ControlType::Button, .text = QStringLiteral("&Kies")}); });
    run(note, QStringLiteral("Wysig Afleweringsnotas"), [&](Window &w) {
        const int ok = w.add({.type = ControlType::Button, .text = QStringLiteral("OK")});
        w.on(Event::Accepted, ok, [&] {
            answered = rt::message(QStringLiteral("U het hierdie vorm verander."), QStringLiteral("Wysig Afleweringsnotas"),
                                   rt::MessageIcon::Question, QStringLiteral("&Ja|&Nee"), 2);
        });
    });
    frame.tile();
    auto *area = frame.widget()->findChild<QMdiArea *>();
    auto *setsSub = qobject_cast<QMdiSubWindow *>(sets.window->widget()->parentWidget());
    auto *noteSub = qobject_cast<QMdiSubWindow *>(note.window->widget()->parentWidget());
    ASSERT_TRUE(setsSub && noteSub);
    ASSERT_TRUE(clickTitleOf(note));
    ASSERT_TRUE(pumpUntil([&] { return frame.widget()->isActiveWindow() && area->activeSubWindow() == noteSub; }));
    // The colour of a title bar near its top, above its caption, as the frame shows it now.
    const auto titleColour = [&frame](QMdiSubWindow *sub) {
        QStyleOptionTitleBar bar;
        bar.initFrom(sub);
        const int height = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, sub);
        const QPoint at = sub->mapTo(frame.widget(), QPoint(3 * height, 2));
        rt::test::pump();
        QWidget *window = frame.widget();
        return window->screen()->grabWindow(window->winId(), at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0).name();
    };
    // The frame paints its title bars a moment after the activation it was told of.
    ASSERT_TRUE(pumpUntil([&] { return titleColour(noteSub) != titleColour(setsSub); }));
    const QString active = titleColour(noteSub), inactive = titleColour(setsSub);

    desktop::click(note.window->controlWidget(1));
    QMessageBox *box = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (box = rt::test::messageBox()) != nullptr; }));
    ASSERT_TRUE(pumpUntil([&] { return desktop::hasKeys(box); }));
    EXPECT_TRUE(pumpUntil([&] { return titleColour(noteSub) == titleColour(setsSub); }))
        << "the asking window still looks active";

    desktop::key(Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return answered == 2; }));
    ASSERT_TRUE(pumpUntil([&] { return frame.widget()->isActiveWindow(); }));
    EXPECT_TRUE(pumpUntil([&] { return titleColour(noteSub) == active && titleColour(setsSub) == inactive; }))
        << titleColour(noteSub).toStdString() << " " << titleColour(setsSub).toStdString();
    sets.window->post(Event::CloseWindow);
    note.window->post(Event::CloseWindow);
    ASSERT_TRUE(pumpUntil([&] { return sets.ended && note.ended; }));
}

// A message of a thread that holds no window in front (the frame's own rights check, as for a
// user removed at another station) keeps the keys when the user leaves the program and comes back
// without a click in it: Enter answers it, not the default button of Plase in front in the frame.
// Whether the window manager gives the keys back to the box itself (as the other program closes)
// or to the frame (a click on the frame's title bar), the box takes them. The message has the keys
// as it opens, too.
TEST_F(WindowTest, AMessageOfAnotherThreadHasTheKeysAgainWhenTheFrameComesBack)
{
    rt::AppFrame frame(QStringLiteral("Orva"));
    frame.show();
    Running farms;
    int pressedBehind = 0;
    run(farms, QStringLiteral("Plase"), [&](Window &w) {
        const int insert = w.add({.type = ControlType::Button, .text = QStringLiteral("&Voeg by"), .defaultButton = true});
        w.on(Event::Accepted, insert, [&] { ++pressedBehind; });
    });
    ASSERT_TRUE(clickTitleOf(farms));
    ASSERT_TRUE(pumpUntil([&] { return farms.window->controlWidget(1)->hasFocus(); }));
    int answered = 0;
    for (const bool byTheTitleBar : {false, true}) {
        SCOPED_TRACE(byTheTitleBar ? "back by the frame's title bar" : "back as the other program closes");
        ASSERT_TRUE(ProcedureThreads::start([&answered] {
            answered = rt::message(QStringLiteral("Die gebruiker klerk is verwyder."), QStringLiteral("Aantekensekuriteit"),
                                   rt::MessageIcon::Exclamation);
        }));
        QMessageBox *box = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (box = rt::test::messageBox()) != nullptr; }));
        ASSERT_TRUE(pumpUntil([&] { return desktop::hasKeys(box); }));

        desktop::OtherProgram other(QStringLiteral("Ander program"));
        ASSERT_TRUE(other.toFront());
        if (byTheTitleBar)
            desktop::clickTitleBar(frame.widget());
        else
            ASSERT_TRUE(other.close());
        ASSERT_TRUE(pumpUntil([&] { return QApplication::activeWindow() != nullptr; }));
        (void)pumpUntil([] { return false; }, 300);
        desktop::key(Qt::Key_Return);
        ASSERT_TRUE(pumpUntil([&] { return answered == 1; }));
        rt::test::pump(100);
        EXPECT_EQ(pressedBehind, 0);
        answered = 0;
    }
    farms.window->post(Event::CloseWindow);
    ASSERT_TRUE(pumpUntil([&] { return farms.ended; }));
}

// A click into a window that the user made before a box of another thread came (the frame's
// rights check), and that a busy program reads only after it showed the box, chose nothing over
// the box: back from another program by the frame's title bar, Enter answers the box. A click made
// once the box stood chose the window clicked, which keeps the keys: Enter is its own.
TEST_F(WindowTest, AClickMadeBeforeABoxCameLeavesTheKeysWithTheBox)
{
    if (!desktop::real())
        GTEST_SKIP() << "the order of a click and a box needs a real X server";
    rt::AppFrame frame(QStringLiteral("Orva"));
    frame.show();
    Running farms;
    int pressedBehind = 0;
    run(farms, QStringLiteral("Plase"), [&](Window &w) {
        w.add({.type = ControlType::Entry, .useName = QStringLiteral("?Kode"), .picture = QStringLiteral("@s10")});
        const int insert = w.add({.type = ControlType::Button, .text = QStringLiteral("&Voeg by"), .defaultButton = true});
        w.on(Event::Accepted, insert, [&] { ++pressedBehind; });
    });
    ASSERT_TRUE(clickTitleOf(farms));
    QWidget *entry = farms.window->controlWidget(farms.window->number(QStringLiteral("?Kode")));
    ASSERT_TRUE(entry);
    for (const bool clickFirst : {true, false}) {
        SCOPED_TRACE(clickFirst ? "clicked before the box came" : "clicked once the box stood");
        int answered = 0;
        pressedBehind = 0;
        const auto ask = [&answered] {
            answered = rt::message(QStringLiteral("Die gebruiker klerk is verwyder."), QStringLiteral("Aantekensekuriteit"),
                                   rt::MessageIcon::Exclamation);
        };
        QMessageBox *box = nullptr;
        if (clickFirst) {
            desktop::clickReadLate(entry);
            ASSERT_TRUE(ProcedureThreads::start(ask));
            // The box's thread runs before the program reads what came from the window system.
            for (int turns = 0; turns < 1000 && !(box = rt::test::messageBox()); ++turns)
                QCoreApplication::sendPostedEvents();
            ASSERT_TRUE(box) << "the box never came";
        } else {
            ASSERT_TRUE(ProcedureThreads::start(ask));
            ASSERT_TRUE(pumpUntil([&] { return (box = rt::test::messageBox()) != nullptr; }));
            ASSERT_TRUE(pumpUntil([&] { return desktop::hasKeys(box); }));
            desktop::click(entry);
        }
        ASSERT_TRUE(pumpUntil([&] { return desktop::hasKeys(clickFirst ? static_cast<QWidget *>(box) : entry); }));

        desktop::OtherProgram other(QStringLiteral("Ander program"));
        ASSERT_TRUE(other.toFront());
        desktop::clickTitleBar(frame.widget());
        ASSERT_TRUE(pumpUntil([&] { return QApplication::activeWindow() != nullptr; }));
        (void)pumpUntil([] { return false; }, 300);
        desktop::key(Qt::Key_Return);
        if (clickFirst) {
            ASSERT_TRUE(pumpUntil([&] { return answered == 1; }));
            rt::test::pump(100);
            EXPECT_EQ(pressedBehind, 0);
        } else {
            ASSERT_TRUE(pumpUntil([&] { return pressedBehind == 1; }));
            EXPECT_EQ(answered, 0);
            ASSERT_TRUE(pumpUntil([&] { return desktop::hasKeys(entry); }));
            desktop::click(box);
            ASSERT_TRUE(pumpUntil([&] { return desktop::hasKeys(box); }));
            desktop::key(Qt::Key_Return);
            ASSERT_TRUE(pumpUntil([&] { return answered == 1; }));
        }
    }
    farms.window->post(Event::CloseWindow);
    ASSERT_TRUE(pumpUntil([&] { return farms.ended; }));
}

// The box brought back by a key the user typed into the frame while the window manager is held
// up: the program asks for the box to the front and takes it as active, but the keys stay with
// the frame as far as the X server goes. Once the box is answered and gone, the frame is the window with the keys, as on the
// screen: it looks active and its menus open at a click.
TEST_F(WindowTest, AfterABoxTheWindowManagerNeverGaveTheKeysGoesTheFrameHasThem)
{
    if (!desktop::real())
        GTEST_SKIP() << "a window manager held up needs a real X server";
    rt::AppFrame frame(QStringLiteral("Orva"));
    const int maintenance = frame.addMenu(QStringLiteral("&Onderhoud"));
    frame.addMenuItem(maintenance, QStringLiteral("&Plase"), [] {});
    frame.show();
    Running farms;
    run(farms, QStringLiteral("Plase"), [](Window &w) { w.add({.type = ControlType::Button, .text = QStringLiteral("&Voeg by")}); });
    ASSERT_TRUE(clickTitleOf(farms));
    int answered = 0;
    ASSERT_TRUE(ProcedureThreads::start([&answered] {
        answered = rt::message(QStringLiteral("Die gebruiker klerk is verwyder."), QStringLiteral("Aantekensekuriteit"),
                               rt::MessageIcon::Exclamation);
    }));
    QMessageBox *box = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (box = rt::test::messageBox()) != nullptr && desktop::hasKeys(box); }));
    // The user goes to the frame by its title bar: the keys are the frame's, and the box waits.
    desktop::clickTitleBar(frame.widget());
    ASSERT_TRUE(pumpUntil([&] { return desktop::hasKeys(frame.widget()); }));
    {
        desktop::WindowManagerHeldUp heldUp;
        if (!heldUp.held())
            GTEST_SKIP() << "the window manager's process is not known (ORVA_TEST_WM_PID)";
        // Tab, typed into the frame, is the box's: the program brings the box back for it.
        desktop::key(Qt::Key_Tab);
        ASSERT_TRUE(pumpUntil([&] { return QApplication::activeWindow() == box; }));
        desktop::key(Qt::Key_Return);
        ASSERT_TRUE(pumpUntil([&] { return answered == 1; }));
        EXPECT_TRUE(pumpUntil([&] { return desktop::hasKeys(frame.widget()); })) << "no window has the keys";
    }
    QMenuBar *bar = frame.widget()->menuBar();
    desktop::click(bar, bar->actionGeometry(bar->actions().value(0)).center());
    EXPECT_TRUE(pumpUntil([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; }));
    if (QApplication::activePopupWidget())
        desktop::key(Qt::Key_Escape);
    farms.window->post(Event::CloseWindow);
    ASSERT_TRUE(pumpUntil([&] { return farms.ended; }));
}

// A column's indent moves its text, not its cell: the highlighted row is highlighted from the
// cell's left edge, with no blank before the code.
TEST_F(WindowTest, AnIndentedColumnIsHighlightedAcrossItsWholeCell)
{
    Running r;
    int list = 0;
    run(r, QStringLiteral("Indented"), [&list](Window &w) {
        list = w.add({.type = ControlType::List,
                      .format = QStringLiteral("48L(16)|M~Market Code~L(2)@s4@106L(2)|M~Description~@s25@")});
        w.setRows(list, {{QStringLiteral("M1"), QStringLiteral("Market One")}});
        w.setValue(list, 1);
    });
    auto *tree = widgetOf<QTreeWidget>(r, list);
    ASSERT_TRUE(tree);
    ASSERT_TRUE(tree->topLevelItem(0)->isSelected());
    const QRect code = tree->visualItemRect(tree->topLevelItem(0));
    const QImage shown = tree->viewport()->grab().toImage();
    const int y = code.center().y();
    const QColor highlight = shown.pixelColor(tree->header()->sectionPosition(1) + tree->header()->sectionSize(1) - 4, y);
    EXPECT_EQ(shown.pixelColor(tree->header()->sectionPosition(0) + 3, y), highlight);
    r.window->close(rt::response::Cancelled);
    ASSERT_TRUE(pumpUntil([&] { return r.ended; }));
}

// OK, Cancel and Close answer their own letters, which other texts give up; a button without
// an Alt letter gets the first letter of its text that no other control of the window claims,
// also when its text is translated after the window opened; the control keeps the text it was
// given.
TEST_F(WindowTest, EveryButtonGetsALetterNoOtherControlClaims)
{
    Running r;
    run(r, QStringLiteral("Letters"), [](Window &w) {
        w.add({.type = ControlType::Prompt, .text = QStringLiteral("&Code:")});
        w.add({.type = ControlType::Entry, .picture = QStringLiteral("@s4")});
        w.add({.type = ControlType::Button, .text = QStringLiteral("&Open")});
        w.add({.type = ControlType::Button, .text = QStringLiteral("OK")});
        w.add({.type = ControlType::Button, .text = QStringLiteral("Cancel")});
        w.add({.type = ControlType::Button, .text = QStringLiteral("Close")});
        w.add({.type = ControlType::Check, .text = QStringLiteral("Hoofde")});
        w.add({.type = ControlType::Button, .text = QStringLiteral("...")});
    });
    const auto shown = [&](int control) {
        QWidget *w = r.window->controlWidget(control);
        if (auto *label = qobject_cast<QLabel *>(w))
            return label->text();
        return qobject_cast<QAbstractButton *>(w)->text();
    };
    const struct { int control; const char *shown; } cases[] = {
        {1, "Co&de:"}, {3, "O&pen"}, {4, "&OK"}, {5, "&Cancel"}, {6, "C&lose"}, {7, "&Hoofde"}, {8, "..."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shown(c.control), QString::fromLatin1(c.shown)) << c.control;
    EXPECT_EQ(r.window->text(4), QStringLiteral("OK"));
    EXPECT_EQ(r.window->text(1), QStringLiteral("&Code:"));

    // Translated one control at a time: a letter a text names later still wins over one given.
    r.window->setText(3, QStringLiteral("&Lees"));
    EXPECT_EQ(shown(3), QStringLiteral("&Lees"));
    EXPECT_EQ(shown(6), QStringLiteral("Clo&se"));
    r.window->setText(5, QStringLiteral("Kanselleer"));
    r.window->setText(6, QStringLiteral("Sluit"));
    EXPECT_EQ(shown(5), QStringLiteral("&Kanselleer"));
    EXPECT_EQ(shown(6), QStringLiteral("&Sluit"));
    EXPECT_EQ(shown(4), QStringLiteral("&OK"));

    QApplication::setActiveWindow(r.window->widget());
    r.window->controlWidget(2)->setFocus();
    QTest::keyClick(r.window->controlWidget(2), Qt::Key_O, Qt::AltModifier);
    EXPECT_TRUE(pumpUntil([&] { return r.saw(Event::Accepted, 4); }));
    r.window->close(rt::response::Cancelled);
    ASSERT_TRUE(pumpUntil([&] { return r.ended; }));
}

TEST_F(WindowTest, TabPassesOverReadOnlyEntriesThatTheProgramAndTheMouseStillReach)
{
    Running r;
    run(r, QStringLiteral("Tabbing"), [](Window &w) {
        w.add({.type = ControlType::Entry, .picture = QStringLiteral("@s4")});
        w.add({.type = ControlType::Entry, .picture = QStringLiteral("@s25"), .readOnly = true});   // a description
        w.add({.type = ControlType::Entry, .picture = QStringLiteral("@s4")});
        w.add({.type = ControlType::Button, .text = QStringLiteral("OK")});
    });
    QApplication::setActiveWindow(r.window->widget());
    auto *code = widgetOf<QLineEdit>(r, 1);
    auto *description = widgetOf<QLineEdit>(r, 2);
    auto *next = widgetOf<QLineEdit>(r, 3);
    auto focusAfterTab = [&](QWidget *from, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        from->setFocus(Qt::OtherFocusReason);
        rt::test::pump();
        QTest::keyClick(from, Qt::Key_Tab, modifiers);
        rt::test::pump();
        return QApplication::focusWidget();
    };
    EXPECT_EQ(focusAfterTab(code), next);
    EXPECT_EQ(focusAfterTab(next, Qt::ShiftModifier), code);
    // The program still selects it, and a click still puts the caret in it to copy its text.
    r.window->select(2);
    EXPECT_TRUE(pumpUntil([&] { return QApplication::focusWidget() == description; }));
    code->setFocus(Qt::OtherFocusReason);
    QTest::mouseClick(description, Qt::LeftButton);
    EXPECT_TRUE(pumpUntil([&] { return QApplication::focusWidget() == description; }));
    // Made changeable, Tab stops on it again; read-only once more, it is passed over again.
    r.window->setReadOnly(2, false);
    EXPECT_EQ(focusAfterTab(code), description);
    r.window->setReadOnly(2, true);
    EXPECT_EQ(focusAfterTab(code), next);
    r.window->close(rt::response::Completed);
    ASSERT_TRUE(pumpUntil([&] { return r.ended; }));
}

// An entry the user cannot change looks it (the window's colour behind its text, not white) and
// does not take the first focus: the window opens on its first changeable field, its text not
// selected, so the first key typed does not replace it.
TEST_F(WindowTest, AWindowOpensOnItsFirstChangeableFieldAndReadOnlyEntriesLookIt)
{
    Running r;
    run(r, QStringLiteral("First focus"), [](Window &w) {
        w.add({.type = ControlType::Entry, .picture = QStringLiteral("@s20"), .readOnly = true});   // a name
        w.add({.type = ControlType::Entry, .picture = QStringLiteral("@s40")});                     // its directory
        w.add({.type = ControlType::Button, .text = QStringLiteral("OK")});
        w.on(Event::OpenWindow, 0, [&w] {
            w.setValue(1, QStringLiteral("Farm A"));
            w.setValue(2, QStringLiteral("/data/farm-a"));
        });
    });
    QApplication::setActiveWindow(r.window->widget());
    auto *name = widgetOf<QLineEdit>(r, 1);
    auto *directory = widgetOf<QLineEdit>(r, 2);
    ASSERT_TRUE(pumpUntil([&] { return QApplication::focusWidget() == directory; }));
    EXPECT_FALSE(directory->hasSelectedText());
    const auto base = [](QWidget *w) { return w->palette().color(QPalette::Base); };
    EXPECT_EQ(base(name), name->palette().color(QPalette::Window));
    EXPECT_NE(base(directory), directory->palette().color(QPalette::Window));
    r.window->setReadOnly(1, false);
    EXPECT_EQ(base(name), base(directory));
    r.window->setReadOnly(2, true);
    EXPECT_EQ(base(directory), directory->palette().color(QPalette::Window));
    r.window->close(rt::response::Completed);
    ASSERT_TRUE(pumpUntil([&] { return r.ended; }));
}

TEST_F(WindowTest, TimerAndFocusEvents)
{
    Running first, second;
    run(first, QStringLiteral("First"), [](Window &w) {
        w.add({.type = ControlType::Button, .text = QStringLiteral("OK")});
        w.setTimer(5);
    });
    run(second, QStringLiteral("Second"), [](Window &w) { w.add({.type = ControlType::Button, .text = QStringLiteral("OK")}); });
    auto count = [](Running &r, Event e) {
        return std::count_if(r.window->log.begin(), r.window->log.end(), [e](const WindowEvent &x) { return x.event == e; });
    };
    ASSERT_TRUE(pumpUntil([&] { return count(first, Event::Timer) >= 2; }));
    first.window->setTimer(0);
    rt::test::pump();
    const auto ticks = count(first, Event::Timer);
    QTest::qWait(30);
    EXPECT_EQ(count(first, Event::Timer), ticks);

    QApplication::setActiveWindow(first.window->widget());
    ASSERT_TRUE(pumpUntil([&] { return first.saw(Event::GainFocus, 0); }));
    QApplication::setActiveWindow(second.window->widget());
    ASSERT_TRUE(pumpUntil([&] { return first.saw(Event::LoseFocus, 0) && second.saw(Event::GainFocus, 0); }));
    first.window->close(rt::response::Completed);
    second.window->close(rt::response::Completed);
    ASSERT_TRUE(pumpUntil([&] { return first.ended && second.ended; }));
}

// Enter that a text took is its alone; the next Enter on the window itself, with nothing focused,
// presses the default button, even when that key event comes in the very memory of the first.
TEST_F(WindowTest, EnterOnTheWindowPressesTheDefaultButtonAfterATextTookTheLastOne)
{
    Running r;
    int memo = 0, ok = 0;
    run(r, QStringLiteral("Notes"), [&](Window &w) {
        memo = w.add({.type = ControlType::Text});
        ok = w.add({.type = ControlType::Button, .text = QStringLiteral("OK"), .defaultButton = true});
    });
    auto *text = widgetOf<QPlainTextEdit>(r, memo);
    ASSERT_TRUE(text);
    text->setFocus();
    alignas(QKeyEvent) unsigned char storage[sizeof(QKeyEvent)];
    auto enter = [&storage](QWidget *to) {
        auto *e = new (storage) QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(to, e);
        e->~QKeyEvent();
    };
    enter(text);
    rt::test::pump();
    EXPECT_EQ(text->toPlainText(), "\n");
    EXPECT_FALSE(r.saw(Event::Accepted, ok));
    enter(r.window->widget());
    EXPECT_TRUE(pumpUntil([&] { return r.saw(Event::Accepted, ok); }));
    r.window->close(rt::response::Completed);
    ASSERT_TRUE(pumpUntil([&] { return r.ended; }));
}

// A line deleted in a form, asked about in a message box: once answered (the frame coming back
// before the form's thread takes the answer), the keys are back on a control of the form. And a
// letter acts only in the window drawn in front: with the keys strayed into a list of another
// thread behind while the form is drawn active, Alt+O presses the form's OK, never the list's
// "Exp&orted" tab.
TEST_F(WindowTest, AfterALineIsDeletedTheLettersAreTheFormsInFront)
{
    rt::AppFrame frame(QStringLiteral("Orva"));
    frame.addMenu(QStringLiteral("&File"));
    frame.show();
    auto *area = frame.widget()->findChild<QMdiArea *>();
    Running list;
    int sheet = 0, listEntry = 0;
    run(list, QStringLiteral("Delivery Notes"), [&](Window &w) {
        sheet = w.add({.type = ControlType::Sheet});
        const int number = w.add({.type = ControlType::Tab, .text = QStringLiteral("&Number"), .parent = sheet});
        listEntry = w.add({.type = ControlType::Entry, .picture = QStringLiteral("@s10"), .parent = number});
        const int exported = w.add({.type = ControlType::Tab, .text = QStringLiteral("Exp&orted"), .parent = sheet});
        w.add({.type = ControlType::Entry, .picture = QStringLiteral("@s10"), .parent = exported});
        w.add({.type = ControlType::Button, .text = QStringLiteral("Print Sales")});
    });
    auto *tabs = widgetOf<QTabWidget>(list, sheet);
    ASSERT_TRUE(tabs);
    Running form;
    int lines = 0, remove = 0, ok = 0, deleted = 0;
    run(form, QStringLiteral("Edit Delivery Notes"), [&](Window &w) {
        lines = w.add({.type = ControlType::List, .format = QStringLiteral("40L(2)|~Crop~@s4@")});
        remove = w.add({.type = ControlType::Button, .text = QStringLiteral("&Delete")});
        ok = w.add({.type = ControlType::Button, .text = QStringLiteral("&OK")});
        w.on(Event::Accepted, remove, [&] {
            if (rt::message(QStringLiteral("Delete this line?"), QStringLiteral("Confirm Delete"), rt::MessageIcon::Question,
                            QStringLiteral("&Yes|&No"), 2) != 1)
                return;
            ++deleted;
            w.setEnabled(remove, false);   // the last line went
        });
    });
    frame.tile();
    auto *formSub = qobject_cast<QMdiSubWindow *>(form.window->widget()->parentWidget());
    auto *listSub = qobject_cast<QMdiSubWindow *>(list.window->widget()->parentWidget());
    ASSERT_TRUE(clickInto(form, lines));

    desktop::key(Qt::Key_D, Qt::AltModifier);
    QWidget *box = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (box = rt::test::topLevel(QStringLiteral("Confirm Delete"))) != nullptr; }));
    ASSERT_TRUE(pumpUntil([&] { return QApplication::activeWindow() == box; }));
    desktop::key(Qt::Key_Y, Qt::AltModifier);
    ASSERT_TRUE(pumpUntil([&] { return deleted == 1 && !form.window->isEnabled(remove); }));
    ASSERT_TRUE(pumpUntil([&] { return desktop::hasKeys(frame.widget()); }));
    rt::test::pump();
    QWidget *focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && focus != form.window->widget() && form.window->widget()->isAncestorOf(focus))
        << (focus ? focus->metaObject()->className() : "no focus");
    EXPECT_EQ(area->activeSubWindow(), formSub);

    // The keys strayed into the list behind while the form is drawn in front, as Qt can leave
    // them when the frame comes back while the form is still disabled: the area is not told.
    {
        const QSignalBlocker unseen(qApp);
        list.window->controlWidget(listEntry)->setFocus();
    }
    ASSERT_EQ(area->activeSubWindow(), formSub);
    ASSERT_TRUE(listSub->isAncestorOf(QApplication::focusWidget()));

    desktop::key(Qt::Key_O, Qt::AltModifier);
    EXPECT_TRUE(pumpUntil([&] { return form.saw(Event::Accepted, ok); }));
    rt::test::pump();
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_TRUE(formSub->isAncestorOf(QApplication::focusWidget()));
    form.window->close(rt::response::Completed);
    list.window->close(rt::response::Completed);
    ASSERT_TRUE(pumpUntil([&] { return form.ended && list.ended; }));
}

// Keys typed while a box goes, before its thread has taken the answer and while the form is still
// disabled behind it, reach the form in the order typed: a line deleted with its key, the
// answer, figures for the entry and the form's OK, in one burst. They may land in the box going
// or in the frame it hands the keys back to; the answer itself may reach the frame before the
// window manager gives the box the keys (typed as the box comes up).
TEST_F(WindowTest, KeysTypedAsABoxGoesReachTheWindowItReturnsToInOrder)
{
    struct Case
    {
        const char *name;
        const char *buttons;
        Qt::Key answer;
        bool boxHasKeys;   // typed once the box has the keys, else as it comes up
    };
    auto burst = [](const Case &c) {
        rt::AppFrame frame(QStringLiteral("Orva"));
        frame.addMenu(QStringLiteral("&File"));
        frame.show();
        Running form;
        int entry = 0, ok = 0, deleted = 0;
        QString typed = QStringLiteral("(OK not pressed)");
        const QString buttons = QString::fromLatin1(c.buttons);
        run(form, QStringLiteral("Edit Delivery Notes"), [&](Window &w) {
            w.add({.type = ControlType::List, .format = QStringLiteral("40L(2)|~Crop~@s4@")});
            entry = w.add({.type = ControlType::Entry, .picture = QStringLiteral("@s10")});
            ok = w.add({.type = ControlType::Button, .text = QStringLiteral("&OK")});
            w.alertKey(Qt::Key_Delete);
            w.on(Event::AlertKey, -1, [&, buttons] {
                if (rt::message(QStringLiteral("Delete this line?"), QStringLiteral("Confirm Delete"), rt::MessageIcon::Question,
                                buttons, 2) == 1)
                    ++deleted;
            });
            w.on(Event::Accepted, ok, [&] {
                typed = qobject_cast<QLineEdit *>(w.controlWidget(entry))->text();
                w.close(rt::response::Completed);
            });
        });
        ASSERT_TRUE(clickInto(form, entry));
        desktop::key(Qt::Key_Delete);
        QWidget *box = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (box = rt::test::topLevel(QStringLiteral("Confirm Delete"))) != nullptr; }));
        if (c.boxHasKeys) {
            ASSERT_TRUE(pumpUntil([&] { return desktop::hasKeys(box); }));
        }
        desktop::keys({Qt::AltModifier | c.answer, Qt::Key_7, Qt::Key_5, Qt::AltModifier | Qt::Key_O});
        EXPECT_TRUE(pumpUntil([&] { return form.ended; }));
        EXPECT_EQ(deleted, 1);
        EXPECT_EQ(typed, QStringLiteral("75"));
        if (!form.ended) {
            form.window->close(rt::response::Cancelled);
            ASSERT_TRUE(pumpUntil([&] { return form.ended; }));
        }
    };
    for (const Case &c : {Case{"English, typed once the box has the keys", "&Yes|&No", Qt::Key_Y, true},
                          Case{"Afrikaans, typed once the box has the keys", "&Ja|&Nee", Qt::Key_J, true},
                          Case{"English, typed as the box comes up", "&Yes|&No", Qt::Key_Y, false},
                          Case{"Afrikaans, typed as the box comes up", "&Ja|&Nee", Qt::Key_J, false}}) {
        SCOPED_TRACE(c.name);
        burst(c);
        // The frame ends the threads as it closes: new ones may start.
        rt::test::endProcedureThreads();
    }
}

namespace {

// A list of the frame that asks before it deletes its highlighted row, on a thread of its own.
struct AskingList
{
    Running r;
    int list = 0;
    int deleted = 0;
};

void runAskingList(AskingList &a, const QString &caption)
{
    run(a.r, caption, [&a](Window &w) {
        a.list = w.add({.type = ControlType::List, .format = QStringLiteral("40L(2)|~Kode~@s4@")});
        w.setRows(a.list, {{QStringLiteral("P1")}, {QStringLiteral("P3")}});
        w.alertKey(Qt::Key_Delete);
        w.on(Event::AlertKey, -1, [&a] {
            if (rt::message(QStringLiteral("Is u seker u wil hierdie rekord SKRAP?"), QStringLiteral("Bevestig Skrap!"),
                            rt::MessageIcon::Exclamation, QStringLiteral("&Ja|&Nee"), 2) == 1)
                ++a.deleted;
        });
    });
}

std::vector<QMessageBox *> boxesTitled(const QString &title)
{
    std::vector<QMessageBox *> boxes;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible() && box->windowTitle() == title)
            boxes.push_back(box);
    return boxes;
}

} // namespace

// A question of one window is answered only by keys typed to it, and a click gives the window
// clicked the keys whichever thread's box is up. Farms and notes side by side, each on a thread of
// its own: the farms' question is up when the user, having read it, clicks a note in the notes
// list: Delete asks the notes' question and Alt+J answers that one; the farm stays. A click on the
// farms list brings its box back with the keys (a few rounds of it); an Alt letter typed into the
// notes list answers neither box. The other program the user worked in closing, the notes list
// has the keys again; the farms' own letter answers its box.
TEST_F(WindowTest, AQuestionIsAnsweredOnlyByKeysTypedToItAndTheWindowTheUserChoseKeepsThem)
{
    namespace desktop = rt::test::desktop;
    rt::AppFrame frame(QStringLiteral("Orva"));
    frame.widget()->resize(1100, 750);
    frame.show();
    AskingList farms, notes;
    runAskingList(farms, QStringLiteral("Plase"));
    runAskingList(notes, QStringLiteral("Afleweringsbriewe"));
    frame.tile();
    auto *farmsList = qobject_cast<QTreeWidget *>(farms.r.window->controlWidget(farms.list));
    auto *notesList = qobject_cast<QTreeWidget *>(notes.r.window->controlWidget(notes.list));
    const auto clickRow = [](QTreeWidget *list, int row) {
        desktop::click(list->viewport(), list->visualItemRect(list->topLevelItem(row - 1)).center());
        return pumpUntil([&] { return list->currentItem() == list->topLevelItem(row - 1); });
    };
    const auto asking = [] { return qobject_cast<QMessageBox *>(QApplication::activeWindow()); };
    ASSERT_TRUE(clickRow(farmsList, 2));
    ASSERT_TRUE(pumpUntil([&] { return farmsList->hasFocus(); }));
    desktop::key(Qt::Key_Delete);
    ASSERT_TRUE(pumpUntil([&] { return boxesTitled(QStringLiteral("Bevestig Skrap!")).size() == 1; }));
    const QPointer<QMessageBox> farmsBox = boxesTitled(QStringLiteral("Bevestig Skrap!")).front();
    ASSERT_TRUE(pumpUntil([&] { return asking() == farmsBox; }));

    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE(round);
        // The user reads the question, chooses a note and moves to the keyboard; asked, answers.
        (void)pumpUntil([] { return false; }, 600);
        ASSERT_TRUE(clickRow(notesList, 2 - round % 2));
        if (round == 1) {
            // A stray Alt letter typed into the notes list is not the farms' box's to answer: the
            // notes list has the keys typed after it.
            desktop::keys({Qt::AltModifier | Qt::Key_J, Qt::Key_Down});
            ASSERT_TRUE(pumpUntil([&] { return notesList->currentItem() == notesList->topLevelItem(1) || farms.deleted; }));
            ASSERT_EQ(farms.deleted, 0) << "a letter typed into the notes list answered the farms' box";
            ASSERT_TRUE(farmsBox && farmsBox->isVisible());
            desktop::key(Qt::Key_Up);
            ASSERT_TRUE(pumpUntil([&] { return notesList->currentItem() == notesList->topLevelItem(0); }));
        }
        (void)pumpUntil([] { return false; }, 300);
        desktop::key(Qt::Key_Delete);
        ASSERT_TRUE(pumpUntil([&] { return boxesTitled(QStringLiteral("Bevestig Skrap!")).size() == 2 || asking() == farmsBox; }));
        ASSERT_TRUE(pumpUntil([&] { return asking() != nullptr; }));
        desktop::key(Qt::Key_J, Qt::AltModifier);
        ASSERT_TRUE(pumpUntil([&] { return farms.deleted + notes.deleted == round; }));
        ASSERT_EQ(farms.deleted, 0) << "the farms' box took the keys typed into the notes list";
        ASSERT_TRUE(farmsBox && farmsBox->isVisible());
        ASSERT_TRUE(pumpUntil([&] { return notesList->hasFocus(); }));
        if (round == 4)
            break;
        // A click on the farms list (disabled behind its box) brings its box back with the keys.
        desktop::click(farmsList->viewport(), farmsList->visualItemRect(farmsList->topLevelItem(0)).center());
        ASSERT_TRUE(pumpUntil([&] { return asking() == farmsBox; }));
    }

    // Back from another program without a click (it closed): the notes list keeps the keys.
    {
        desktop::OtherProgram other(QStringLiteral("Ander program"));
        ASSERT_TRUE(other.toFront());
        ASSERT_TRUE(other.close());
    }
    ASSERT_TRUE(pumpUntil([&] { return notesList->hasFocus(); }));
    const QTreeWidgetItem *before = notesList->currentItem();
    desktop::key(before == notesList->topLevelItem(0) ? Qt::Key_Down : Qt::Key_Up);
    EXPECT_TRUE(pumpUntil([&] { return notesList->currentItem() != before; }));
    EXPECT_EQ(farms.deleted, 0);

    // Clicked, the farms list brings its box back with the keys: its own letter answers it.
    desktop::click(farmsList->viewport(), farmsList->visualItemRect(farmsList->topLevelItem(0)).center());
    ASSERT_TRUE(pumpUntil([&] { return asking() == farmsBox; }));
    desktop::key(Qt::Key_N, Qt::AltModifier);
    ASSERT_TRUE(pumpUntil([&] { return !farmsBox || !farmsBox->isVisible(); }));
    rt::test::pump();
    EXPECT_EQ(farms.deleted, 0);
    EXPECT_EQ(notes.deleted, 4);
    farms.r.window->post(Event::CloseWindow);
    notes.r.window->post(Event::CloseWindow);
    ASSERT_TRUE(pumpUntil([&] { return farms.r.ended && notes.r.ended; }));
}

namespace {

// A form of lines that asks before it deletes one (Yes the default when `yesFirst`), with an
// entry "&Loaded:" and an OK that closes it with what the entry holds: its text and its value.
struct LinesForm
{
    Running r;
    int entry = 0;
    int ok = 0;
    int deleted = 0;
    QString typed = QStringLiteral("(OK not pressed)");
    QVariant value;
    std::function<void(Window &)> afterDelete;
    QString buttons = QStringLiteral("&Yes|&No");
};

void runLinesForm(LinesForm &f, bool yesFirst)
{
    run(f.r, QStringLiteral("Edit Delivery Notes"), [&f, yesFirst](Window &w) {
        w.add({.type = ControlType::List, .format = QStringLiteral("40L(2)|~Crop~@s4@")});
        w.add({.type = ControlType::Prompt, .text = QStringLiteral("&Loaded:")});
        f.entry = w.add({.type = ControlType::Entry, .picture = QStringLiteral("@n9.3")});
        f.ok = w.add({.type = ControlType::Button, .text = QStringLiteral("&OK")});
        w.setValue(f.entry, QVariant::fromValue(rt::Decimal::fromScaled(12, 0)));
        w.alertKey(Qt::Key_Delete);
        w.on(Event::AlertKey, -1, [&f, &w, yesFirst] {
            if (rt::message(QStringLiteral("Delete this line?"), QStringLiteral("Confirm Delete"), rt::MessageIcon::Question,
                            f.buttons, yesFirst ? 1 : 2) != 1)
                return;
            ++f.deleted;
            if (f.afterDelete)
                f.afterDelete(w);
        });
        w.on(Event::Accepted, f.ok, [&f, &w] {
            f.typed = qobject_cast<QLineEdit *>(w.controlWidget(f.entry))->text();
            f.value = w.value(f.entry);
            w.close(rt::response::Completed);
        });
    });
}

// The frame shown with the form of lines in it, the keys in its entry (emptied) or its list, and
// Delete typed, alone or with the keys typed on after it in the same burst: the box that asks
// whether to delete the line, or nullptr.
QWidget *askToDeleteALine(rt::AppFrame &frame, LinesForm &form, bool yesFirst, bool inTheEntry,
                          std::initializer_list<QKeyCombination> typedOn = {})
{
    frame.show();
    runLinesForm(form, yesFirst);
    if (!form.r.window || !clickInto(form.r, inTheEntry ? form.entry : 1))
        return nullptr;
    if (inTheEntry)
        qobject_cast<QLineEdit *>(form.r.window->controlWidget(form.entry))->clear();
    std::vector<QKeyCombination> keys{Qt::Key_Delete};
    keys.insert(keys.end(), typedOn.begin(), typedOn.end());
    for (const QKeyCombination key : keys)
        desktop::key(key);
    QWidget *box = nullptr;
    return pumpUntil([&] { return (box = rt::test::topLevel(QStringLiteral("Confirm Delete"))) != nullptr; }) ? box : nullptr;
}

// The form of lines with `buttons` on its box, Delete typed in its list: its box, once it has the
// keys, or nullptr.
QWidget *boxWithTheKeys(rt::AppFrame &frame, LinesForm &form, const QString &buttons)
{
    form.buttons = buttons;
    QWidget *box = askToDeleteALine(frame, form, false, false);
    return box && pumpUntil([&] { return desktop::hasKeys(box); }) ? box : nullptr;
}

// The form closed if a test left it open.
void closeIfOpen(LinesForm &form)
{
    if (!form.r.ended) {
        form.r.window->close(rt::response::Cancelled);
        ASSERT_TRUE(pumpUntil([&] { return form.r.ended; }));
    }
}

// The form's OK closed it with `saved` in the entry, the line deleted once.
void expectSaved(LinesForm &form, int saved)
{
    EXPECT_TRUE(pumpUntil([&] { return form.r.ended; }));
    EXPECT_EQ(form.deleted, 1);
    EXPECT_EQ(form.value.value<rt::Decimal>(), rt::Decimal::fromScaled(saved, 0));
}

} // namespace

// Keys typed while a box comes up answer it only by its own Alt letters: a plain letter or Enter
// typed for the form (with the key that asks, before the box has the keys) does not answer it,
// though "Yes" is its letter and its default. Its Alt letter does, and the keys typed on after it
// reach the form.
TEST_F(WindowTest, OnlyTheBoxsOwnAltLettersTypedForTheWindowBehindAnswerIt)
{
    rt::AppFrame frame(QStringLiteral("Orva"));
    LinesForm form;
    QWidget *box = askToDeleteALine(frame, form, true, false, {Qt::Key_Y, Qt::Key_Return});
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return desktop::hasKeys(box); }));
    rt::test::pump(100);
    EXPECT_EQ(form.deleted, 0);
    EXPECT_TRUE(box->isVisible());

    desktop::keys({Qt::AltModifier | Qt::Key_Y, Qt::AltModifier | Qt::Key_L, Qt::Key_7, Qt::Key_5,
                   Qt::AltModifier | Qt::Key_O});
    expectSaved(form, 75);
}

// Keys typed into a box just before the program let it go, which a busy program reads only once
// the box is gone: the X server gave them to the box, as it had the keys when they were typed, and
// they reach the window the box stood over, in order, in either language.
TEST_F(WindowTest, KeysTheProgramReadsAfterItsBoxWentReachTheWindowBehindIt)
{
    if (!desktop::real())
        GTEST_SKIP() << "keys of a window the program let go come only from a real X server";
    auto answerAndTypeOn = [](Qt::Key yes, const QString &buttons) {
        rt::AppFrame frame(QStringLiteral("Orva"));
        LinesForm form;
        QWidget *box = boxWithTheKeys(frame, form, buttons);
        ASSERT_NE(box, nullptr);
        const QPointer<QWidget> asking = box;
        const WId boxWindow = box->winId();
        desktop::key(Qt::AltModifier | yes);
        ASSERT_TRUE(pumpUntil([&] { return !asking; })) << "the answered box stayed";
        desktop::keysReadLate(boxWindow, form.r.window->widget(),
                              {Qt::AltModifier | Qt::Key_L, Qt::Key_5, Qt::Key_2, Qt::AltModifier | Qt::Key_O});
        expectSaved(form, 52);
        closeIfOpen(form);
    };
    for (const auto &[yes, buttons] : {std::pair{Qt::Key_Y, "&Yes|&No"}, std::pair{Qt::Key_J, "&Ja|&Nee"}}) {
        SCOPED_TRACE(buttons);
        answerAndTypeOn(yes, QString::fromLatin1(buttons));
        // The frame ends the threads as it closes: new ones may start.
        rt::test::endProcedureThreads();
    }
}

// A box answered by its letter while the window manager is held up (a busy machine): the keys
// typed on reach the window the box stood over, not no window until the window manager gives them
// back, in either language. (A click waits for a window manager that takes the clicks first.)
TEST_F(WindowTest, KeysTypedAsABoxGoesUnderABusyWindowManagerReachTheWindowBehindIt)
{
    if (!desktop::real())
        GTEST_SKIP() << "a window manager held up needs a real X server";
    auto answerAndTypeOn = [](const QString &buttons) {
        rt::AppFrame frame(QStringLiteral("Orva"));
        LinesForm form;
        QWidget *box = boxWithTheKeys(frame, form, buttons);
        ASSERT_NE(box, nullptr);
        const QPointer<QWidget> asking = box;
        // The mouse left where no window of the program is.
        const QRect screen = frame.widget()->screen()->geometry();
        QPoint away = screen.bottomRight() - QPoint(2, 2);
        for (const QPoint corner : {screen.topRight() + QPoint(-2, 2), screen.bottomLeft() + QPoint(2, -2)})
            if (frame.widget()->frameGeometry().contains(away))
                away = corner;
        ASSERT_FALSE(frame.widget()->frameGeometry().contains(away) || box->frameGeometry().contains(away));
        desktop::pointTo(away);
        {
            desktop::WindowManagerHeldUp heldUp;
            if (!heldUp.held())
                GTEST_SKIP() << "the window manager's process is not known (ORVA_TEST_WM_PID)";
            desktop::key(Qt::AltModifier | Qt::Key_N);
            ASSERT_TRUE(pumpUntil([&] { return !asking; })) << "the answered box stayed";
            // Sent through the server: it has given them to a window (or none) before the
            // window manager runs again.
            desktop::keys({Qt::AltModifier | Qt::Key_L, Qt::Key_5, Qt::Key_2, Qt::AltModifier | Qt::Key_O});
        }
        EXPECT_TRUE(pumpUntil([&] { return form.r.ended; }));
        EXPECT_EQ(form.deleted, 0);
        EXPECT_EQ(form.value.value<rt::Decimal>(), rt::Decimal::fromScaled(52, 0));
        closeIfOpen(form);
    };
    for (const char *buttons : {"&Yes|&No", "&Ja|&Nee"}) {
        SCOPED_TRACE(buttons);
        answerAndTypeOn(QString::fromLatin1(buttons));
        rt::test::endProcedureThreads();
    }
}

// A window of its own on the screen (no frame holds it: a list opened over a form) closed by its
// letter while the window manager is held up: the keys typed on reach the form it was opened over,
// its entry's letter selecting the entry whole, in either language.
TEST_F(WindowTest, KeysTypedAsAWindowOfItsOwnClosesUnderABusyWindowManagerReachTheWindowBehindIt)
{
    if (!desktop::real())
        GTEST_SKIP() << "a window manager held up needs a real X server";
    for (const auto &[prompt, close] : {std::pair{"&Levy", "&Close"}, std::pair{"&Levy", "&Sluit"}}) {
        SCOPED_TRACE(close);
        Running form;
        QVariant saved;
        bool listShown = false, listGone = false;
        QWidget *listWidget = nullptr;
        run(form, QStringLiteral("Edit Costs"), [&](Window &w) {
            const int open = w.add({.type = ControlType::Button, .text = QStringLiteral("&Accounts")});
            w.add({.type = ControlType::Prompt, .text = QString::fromLatin1(prompt)});
            const int entry = w.add({.type = ControlType::Entry, .picture = QStringLiteral("@n9.3")});
            const int ok = w.add({.type = ControlType::Button, .text = QStringLiteral("&OK")});
            w.setValue(entry, QVariant::fromValue(rt::Decimal::fromScaled(12, 0)));
            w.on(Event::Accepted, open, [&, closeText = QString::fromLatin1(close)] {
                LoggingWindow list(QStringLiteral("QuickList"), QStringLiteral("Accounts"));
                list.add({.type = ControlType::List, .format = QStringLiteral("40L(2)|~Account~@s4@")});
                const int shut = list.add({.type = ControlType::Button, .text = closeText});
                list.on(Event::Accepted, shut, [&] { list.close(rt::response::Cancelled); });
                list.on(Event::OpenWindow, 0, [&] {
                    listWidget = list.widget();
                    listShown = true;
                });
                list.ask();
                listGone = true;
            });
            w.on(Event::Accepted, ok, [&, entry] {
                saved = w.value(entry);
                w.close(rt::response::Completed);
            });
        });
        QWidget *top = form.window->widget()->window();
        ASSERT_TRUE(pumpUntil([&] { return desktop::hasKeys(top); }));
        desktop::key(Qt::AltModifier | Qt::Key_A);
        ASSERT_TRUE(pumpUntil([&] { return listShown && desktop::hasKeys(listWidget); })) << "the list never had the keys";
        // The mouse left where no window of the program is.
        const QRect screen = top->screen()->geometry();
        QPoint away = screen.bottomRight() - QPoint(2, 2);
        for (const QPoint corner : {screen.topRight() + QPoint(-2, 2), screen.bottomLeft() + QPoint(2, -2)})
            if (top->frameGeometry().contains(away) || listWidget->window()->frameGeometry().contains(away))
                away = corner;
        desktop::pointTo(away);
        {
            desktop::WindowManagerHeldUp heldUp;
            if (!heldUp.held())
                GTEST_SKIP() << "the window manager's process is not known (ORVA_TEST_WM_PID)";
            desktop::key(Qt::AltModifier | Qt::Key(QKeySequence::mnemonic(QString::fromLatin1(close))[0].key()));
            ASSERT_TRUE(pumpUntil([&] { return listGone; })) << "the list stayed";
            desktop::keys({Qt::AltModifier | Qt::Key_L, Qt::Key_5, Qt::Key_2, Qt::AltModifier | Qt::Key_O});
        }
        EXPECT_TRUE(pumpUntil([&] { return form.ended; }));
        EXPECT_EQ(saved.value<rt::Decimal>(), rt::Decimal::fromScaled(52, 0));
        if (!form.ended && form.window) {
            form.window->close(rt::response::Cancelled);
            ASSERT_TRUE(pumpUntil([&] { return form.ended; }));
        }
        rt::test::endProcedureThreads();
    }
}

// Digits typed fast after an entry's letter, then OK's letter: each round the entry takes both
// digits over what it held and OK saves them, at 1, 5 and 20 ms between keys, in either language.
TEST_F(WindowTest, DigitsTypedFastAfterAnEntrysLetterAreSavedByOk)
{
    auto typeAndSave = [](const QString &prompt, Qt::Key letter, int ms, int first, int second) {
        rt::AppFrame frame(QStringLiteral("Orva"));
        frame.show();
        Running form;
        int entry = 0;
        QVariant saved;
        run(form, QStringLiteral("Edit Delivery Notes"), [&](Window &w) {
            w.add({.type = ControlType::List, .format = QStringLiteral("40L(2)|~Crop~@s4@")});
            w.add({.type = ControlType::Prompt, .text = prompt});
            entry = w.add({.type = ControlType::Entry, .picture = QStringLiteral("@n9.3")});
            const int ok = w.add({.type = ControlType::Button, .text = QStringLiteral("&OK")});
            w.setValue(entry, QVariant::fromValue(rt::Decimal::fromScaled(12, 0)));
            w.on(Event::Accepted, ok, [&] {
                saved = w.value(entry);
                w.close(rt::response::Completed);
            });
        });
        ASSERT_TRUE(clickInto(form, 1));
        desktop::keys({Qt::AltModifier | letter, Qt::Key(Qt::Key_0 + first), Qt::Key(Qt::Key_0 + second),
                       Qt::AltModifier | Qt::Key_O},
                      ms);
        EXPECT_TRUE(pumpUntil([&] { return form.ended; }));
        EXPECT_EQ(saved.value<rt::Decimal>(), rt::Decimal::fromScaled(first * 10 + second, 0));
        if (!form.ended) {
            form.window->close(rt::response::Cancelled);
            ASSERT_TRUE(pumpUntil([&] { return form.ended; }));
        }
    };
    for (const auto &[prompt, letter] : {std::pair{"&Loaded:", Qt::Key_L}, std::pair{"&Gelaai:", Qt::Key_G}})
        for (const int ms : {1, 5, 20})
            for (int round = 1; round <= 5; ++round) {
                SCOPED_TRACE(std::string(prompt) + ", " + std::to_string(ms) + " ms between keys, round "
                             + std::to_string(round));
                typeAndSave(QString::fromLatin1(prompt), letter, ms, round + 2, round);
                // The frame ends the threads as it closes: new ones may start.
                rt::test::endProcedureThreads();
            }
}

// A box the program takes away while the user works in another program (its thread ended) takes
// nothing from that program: the keys stay where the user put them.
TEST_F(WindowTest, ABoxThatGoesWhileTheUserIsInAnotherProgramLeavesTheKeysThere)
{
    if (!desktop::real())
        GTEST_SKIP() << "another program needs a real X server";
    rt::AppFrame frame(QStringLiteral("Orva"));
    LinesForm form;
    QWidget *box = boxWithTheKeys(frame, form, QStringLiteral("&Ja|&Nee"));
    ASSERT_NE(box, nullptr);
    desktop::OtherProgram other(QStringLiteral("Ander program"));
    ASSERT_TRUE(other.toFront());
    ASSERT_TRUE(pumpUntil([&] { return QApplication::activeWindow() == nullptr; }));
    const QPointer<QWidget> asking = box;
    qobject_cast<QDialog *>(box)->reject();
    ASSERT_TRUE(pumpUntil([&] { return !asking; }));
    rt::test::pump(300);
    EXPECT_TRUE(other.hasKeys()) << "the box that went took the keys back from the other program";
    EXPECT_EQ(QApplication::activeWindow(), nullptr) << "the program took a window of its own for the one with the keys";
    EXPECT_EQ(form.deleted, 0);
    closeIfOpen(form);
}

// Keys held across a box's answer are dropped when the thread shows another box: typed for the
// form's OK, they do not reach it once the user has read "This line is paid and cannot be
// deleted." and answered it. What the user types after that reaches the form.
TEST_F(WindowTest, KeysHeldAcrossAnAnswerAreDroppedWhenAnotherBoxComes)
{
    rt::AppFrame frame(QStringLiteral("Orva"));
    LinesForm form;
    form.afterDelete = [](Window &) {
        (void)rt::message(QStringLiteral("This line is paid and cannot be deleted."), QStringLiteral("Confirm Delete"),
                          rt::MessageIcon::Exclamation);
    };
    QWidget *box = askToDeleteALine(frame, form, false, true);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return desktop::hasKeys(box); }));
    desktop::keys({Qt::AltModifier | Qt::Key_Y, Qt::Key_7, Qt::Key_5, Qt::AltModifier | Qt::Key_O});
    QMessageBox *paid = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        paid = rt::test::messageBox();
        return paid && paid->text().startsWith(QStringLiteral("This line is paid"));
    }));
    rt::test::pump(100);
    desktop::click(paid->buttons().first());
    ASSERT_TRUE(pumpUntil([&] { return form.r.window->widget()->isEnabled(); }));
    (void)pumpUntil([&] { return form.r.ended; }, 300);
    EXPECT_FALSE(form.r.ended) << "the keys typed before the second box pressed OK with " << form.typed.toStdString();
    EXPECT_EQ(qobject_cast<QLineEdit *>(form.r.window->controlWidget(form.entry))->text(), QString());

    ASSERT_TRUE(clickInto(form.r, form.entry));
    desktop::keys({Qt::Key_7, Qt::Key_5, Qt::AltModifier | Qt::Key_O});
    expectSaved(form, 75);
}

// A letter held across a box's answer acts as the key typed would, also when the window system
// gives the keys before it tells that the frame is in front again: the entry's letter selects it
// whole, so the digits typed after it replace the old value, and OK (which reads the value the
// entry took as the keys left it) saves them.
TEST_F(WindowTest, AnEntrysLetterTypedAheadSelectsItWholeAndOkTakesWhatWasTyped)
{
    rt::AppFrame frame(QStringLiteral("Orva"));
    LinesForm form;
    QWidget *box = askToDeleteALine(frame, form, false, false);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return desktop::hasKeys(box); }));
    desktop::keys({Qt::AltModifier | Qt::Key_Y, Qt::AltModifier | Qt::Key_L, Qt::Key_5, Qt::Key_2,
                   Qt::AltModifier | Qt::Key_O});
    expectSaved(form, 52);
    EXPECT_EQ(form.typed, QStringLiteral("52.000"));
}

// An entry the user returns to keeps what was typed: "5" typed, Esc asks whether to discard the
// changes, No goes back, and "11" typed on makes 511 (not "5.000" shown again as the box took the
// keys, and "5.00011" cut to 5.000 by OK); a selection in it stays selected, and a box of another
// thread leaves it as typed too.
TEST_F(WindowTest, AnEntryTheUserComesBackToAfterABoxKeepsWhatWasTyped)
{
    rt::AppFrame frame(QStringLiteral("Orva"));
    frame.show();
    LinesForm form;
    runLinesForm(form, false);
    form.r.window->addEventFilter([](Window &w, const WindowEvent &) { return rt::mayLeaveForm(w); });
    form.r.window->markUnchanged();
    ASSERT_TRUE(clickInto(form.r, form.entry));
    auto *edit = qobject_cast<QLineEdit *>(form.r.window->controlWidget(form.entry));
    ASSERT_EQ(edit->text(), QStringLiteral("12.000"));
    desktop::keys({Qt::ControlModifier | Qt::Key_A, Qt::Key_5, Qt::Key_Escape});
    QMessageBox *box = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (box = rt::test::messageBox()) != nullptr; }));
    EXPECT_EQ(box->text(), rt::leaveChangesText());
    EXPECT_EQ(edit->text(), QStringLiteral("5"));
    const auto answerNo = [&] {
        desktop::click(rt::test::buttonIn(box, QStringLiteral("&No")));
        ASSERT_TRUE(pumpUntil([&] { return form.r.window->widget()->isEnabled(); }));
        ASSERT_TRUE(pumpUntil([&] { return desktop::hasKeys(edit) && edit->hasFocus(); }));
    };
    answerNo();
    desktop::type(QStringLiteral("11"));
    ASSERT_TRUE(pumpUntil([&] { return edit->text() == QStringLiteral("511"); })) << edit->text().toStdString();

    // Its selection too: "11" selected, Esc, No, and "9" takes its place.
    desktop::keys({Qt::ShiftModifier | Qt::Key_Left, Qt::ShiftModifier | Qt::Key_Left, Qt::Key_Escape});
    ASSERT_TRUE(pumpUntil([&] { return (box = rt::test::messageBox()) != nullptr; }));
    answerNo();
    desktop::key(Qt::Key_9);
    ASSERT_TRUE(pumpUntil([&] { return edit->text() == QStringLiteral("59"); })) << edit->text().toStdString();

    // A box of another thread takes the keys (a user removed at another station) and gives them
    // back: "3" typed on makes 593.
    int told = 0;
    ASSERT_TRUE(ProcedureThreads::start([&told] {
        told = rt::message(QStringLiteral("Die gebruiker klerk is verwyder."), QStringLiteral("Aantekensekuriteit"),
                           rt::MessageIcon::Exclamation);
    }));
    ASSERT_TRUE(pumpUntil([&] { return (box = rt::test::messageBox()) != nullptr && desktop::hasKeys(box); }));
    EXPECT_EQ(edit->text(), QStringLiteral("59"));
    desktop::click(box->buttons().first());
    ASSERT_TRUE(pumpUntil([&] { return told == 1; }));
    ASSERT_TRUE(pumpUntil([&] { return desktop::hasKeys(edit) && edit->hasFocus(); }));
    desktop::key(Qt::Key_3);
    ASSERT_TRUE(pumpUntil([&] { return edit->text() == QStringLiteral("593"); })) << edit->text().toStdString();
    desktop::key(Qt::Key_O, Qt::AltModifier);
    EXPECT_TRUE(pumpUntil([&] { return form.r.ended; }));
    EXPECT_EQ(form.value.value<rt::Decimal>(), rt::Decimal::fromScaled(593, 0));
}

// An entry typed into, left for another window (another program, another station's Orva) and
// come back to, is taken by OK pressed straight away: "7" typed over 12.000, the other program
// in front and then gone, Alt+O saves 7 (not 12, as the entry's end of editing was told while the
// keys were away and never again).
TEST_F(WindowTest, AnEntryComeBackToFromAnotherWindowIsTakenByOk)
{
    rt::AppFrame frame(QStringLiteral("Orva"));
    frame.show();
    LinesForm form;
    runLinesForm(form, false);
    ASSERT_TRUE(clickInto(form.r, form.entry));
    auto *edit = qobject_cast<QLineEdit *>(form.r.window->controlWidget(form.entry));
    ASSERT_EQ(edit->text(), QStringLiteral("12.000"));
    desktop::keys({Qt::ControlModifier | Qt::Key_A, Qt::Key_7});
    ASSERT_TRUE(pumpUntil([&] { return edit->text() == QStringLiteral("7"); })) << edit->text().toStdString();
    desktop::OtherProgram other(QStringLiteral("Another program"));
    ASSERT_TRUE(other.toFront());
    ASSERT_TRUE(pumpUntil([&] { return !frame.widget()->isActiveWindow(); }));
    EXPECT_EQ(edit->text(), QStringLiteral("7"));
    ASSERT_TRUE(other.close());
    ASSERT_TRUE(pumpUntil([&] { return desktop::hasKeys(edit) && edit->hasFocus(); }));
    desktop::key(Qt::Key_O, Qt::AltModifier);
    EXPECT_TRUE(pumpUntil([&] { return form.r.ended; }));
    EXPECT_EQ(form.value.value<rt::Decimal>(), rt::Decimal::fromScaled(7, 0));
}

// Alt with a letter that neither the window nor the frame's menus answer does nothing: it is
// never typed into the entry or the text that has the keys. The window's own letters still act.
TEST_F(WindowTest, AnAltLetterNothingAnswersIsNotTyped)
{
    Running r;
    int entry = 0, memo = 0, ok = 0;
    run(r, QStringLiteral("Update Delivery Lines"), [&](Window &w) {
        w.add({.type = ControlType::Prompt, .text = QStringLiteral("&Crop Code:")});
        entry = w.add({.type = ControlType::Entry, .picture = QStringLiteral("@s4")});
        memo = w.add({.type = ControlType::Text});
        ok = w.add({.type = ControlType::Button, .text = QStringLiteral("&OK")});
    });
    auto shown = [&](int control) {
        QWidget *widget = r.window->controlWidget(control);
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            return edit->text();
        return qobject_cast<QPlainTextEdit *>(widget)->toPlainText();
    };
    for (const int control : {entry, memo}) {
        SCOPED_TRACE(control == entry ? "entry" : "text");
        ASSERT_TRUE(clickInto(r, control));
        QWidget *widget = r.window->controlWidget(control);
        desktop::keys({Qt::Key_B, Qt::AltModifier | Qt::Key_Q, Qt::AltModifier | Qt::ShiftModifier | Qt::Key_Y,
                       Qt::AltModifier | Qt::Key_7});
        ASSERT_TRUE(pumpUntil([&] { return shown(control) == QStringLiteral("b"); }));
        rt::test::pump();
        EXPECT_EQ(shown(control), QStringLiteral("b"));
        EXPECT_TRUE(widget->hasFocus());
    }
    desktop::key(Qt::Key_O, Qt::AltModifier);
    EXPECT_TRUE(pumpUntil([&] { return r.saw(Event::Accepted, ok); }));
    r.window->close(rt::response::Completed);
    ASSERT_TRUE(pumpUntil([&] { return r.ended; }));
}

TEST_F(WindowTest, MainProgramThreadRunsAWindowOnItsOwnStack)
{
    // Thread 1 asks a window while a procedure thread keeps working.
    int steps = 0;
    ASSERT_TRUE(ProcedureThreads::start([&] {
        for (; steps < 50; ++steps)
            rt::yieldProcedureThread();
    }));
    Window w(QStringLiteral("QuickWindow"), QStringLiteral("Login"));
    const int ok = w.add({.type = ControlType::Button, .text = QStringLiteral("OK"), .defaultButton = true});
    w.on(Event::Accepted, ok, [&] { w.close(rt::response::Completed); });
    int stepsSeen = -1;
    w.on(Event::Timer, 0, [&] {
        EXPECT_EQ(ProcedureThreads::currentThread(), 1);
        stepsSeen = steps;
        w.post(Event::Accepted, ok);
    });
    // The window waits for its events in the event loop, so the other thread runs meanwhile; the
    // timer fires once it has finished, however long a loaded machine takes for that.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (steps == 50) {
            poll.stop();
            w.post(Event::Timer);
        }
    });
    poll.start(5);
    EXPECT_EQ(w.ask(), rt::response::Completed);
    EXPECT_EQ(stepsSeen, 50);
}

TEST_F(WindowTest, DialogUnitsFollowTheFontsCharacterCell)
{
    // Eight units down make one line of the font; units across and down convert back.
    for (const int size : {8, 10, 14}) {
        SCOPED_TRACE(size);
        const QFont font(QStringLiteral("Liberation Sans"), size);
        EXPECT_NEAR(rt::dialogunits::toPixelsY(8, font), QFontMetrics(font).height(), 1);
        EXPECT_LT(rt::dialogunits::toPixelsX(4, font), rt::dialogunits::toPixelsY(8, font));
        for (const int dlu : {0, 7, 50, 300}) {
            EXPECT_NEAR(rt::dialogunits::fromPixelsX(rt::dialogunits::toPixelsX(dlu, font), font), dlu, 1);
            EXPECT_NEAR(rt::dialogunits::fromPixelsY(rt::dialogunits::toPixelsY(dlu, font), font), dlu, 1);
        }
        const QRect r = rt::dialogunits::toPixels(QRect(4, 8, 40, 16), font);
        EXPECT_EQ(r.topLeft(), QPoint(rt::dialogunits::toPixelsX(4, font), rt::dialogunits::toPixelsY(8, font)));
        EXPECT_NEAR(r.height(), 2 * QFontMetrics(font).height(), 1);
    }
    EXPECT_GT(rt::dialogunits::toPixelsX(40, QFont(QStringLiteral("Liberation Sans"), 14)),
              rt::dialogunits::toPixelsX(40, QFont(QStringLiteral("Liberation Sans"), 8)));
}

// Shows `frame`, with a menu, at 1000 x 700; its area once laid out, or nullptr.
QMdiArea *shownArea(rt::AppFrame &frame)
{
    frame.addMenu(QStringLiteral("&File"));
    frame.show();
    frame.widget()->resize(1000, 700);
    auto *area = frame.widget()->findChild<QMdiArea *>();
    const bool laidOut =
        area && pumpUntil([&] { return area->viewport()->width() > 900 && area->viewport()->height() > 500; });
    return laidOut ? area : nullptr;
}

// Runs `list`, a list of its own thread whose button 1 opens a form with a code and OK, until its
// OK: `formSub` is the form's window in the frame while `formOpen`. With `design` (dialog units),
// the form is of that size with its OK in its bottom right corner; else as its layout makes it.
void runListOpeningForm(Running &list, QPointer<QMdiSubWindow> &formSub, bool &formOpen, QSize design = QSize())
{
    run(list, QStringLiteral("Delivery Notes"), [&formSub, &formOpen, design](Window &w) {
        const int insert = w.add({.type = ControlType::Button, .text = QStringLiteral("&Insert")});
        w.on(Event::Accepted, insert, [&formSub, &formOpen, design] {
            LoggingWindow form(QStringLiteral("QuickWindow"), QStringLiteral("Edit Delivery Notes"), design);
            rt::ControlDecl prompt{.type = ControlType::Prompt, .text = QStringLiteral("&Code:")};
            rt::ControlDecl code{.type = ControlType::Entry, .picture = QStringLiteral("@s20")};
            rt::ControlDecl okButton{.type = ControlType::Button, .text = QStringLiteral("OK")};
            if (design.isValid()) {
                prompt.at = QRect(6, 6, 40, 10);
                code.at = QRect(50, 4, 80, 12);
                okButton.at = QRect(design.width() - 56, design.height() - 20, 50, 14);
            }
            form.add(prompt);
            form.add(code);
            const int ok = form.add(okButton);
            form.on(Event::Accepted, ok, [&form] { form.close(rt::response::Completed); });
            ASSERT_TRUE(form.init());
            formSub = qobject_cast<QMdiSubWindow *>(form.widget()->parentWidget());
            formOpen = true;
            form.ask();
            formOpen = false;
        });
    });
}

// A form opened from a list of its thread opens over that list when the frame has no room beside
// it, and beside it when it has: never in the free corner of the frame far from the list.
TEST_F(WindowTest, AFormOpensOverOrBesideTheListItWasOpenedFrom)
{
    rt::AppFrame frame(QStringLiteral("Orva"));
    QMdiArea *area = shownArea(frame);
    ASSERT_TRUE(area);
    for (const int listWidth : {area->viewport()->width() - 40, 400}) {
        SCOPED_TRACE(listWidth);
        Running list;
        QPointer<QMdiSubWindow> formSub;
        bool formOpen = false;
        runListOpeningForm(list, formSub, formOpen);
        auto *listSub = qobject_cast<QMdiSubWindow *>(list.window->widget()->parentWidget());
        ASSERT_TRUE(listSub);
        listSub->setGeometry(0, 0, listWidth, 250);
        desktop::click(list.window->controlWidget(1));
        ASSERT_TRUE(pumpUntil([&] { return formOpen && formSub; }));
        const QRect by = listSub->geometry(), form = formSub->geometry();
        if (listWidth > 500) {
            EXPECT_TRUE(by.intersects(form)) << form.x() << "," << form.y();
            EXPECT_TRUE(by.contains(form.topLeft())) << form.x() << "," << form.y();
        } else {
            EXPECT_EQ(form.topLeft(), QPoint(by.right() + 1, by.top()));
        }
        auto *ok = formSub->widget()->findChild<QPushButton *>();
        ASSERT_TRUE(ok);
        desktop::click(ok);
        ASSERT_TRUE(pumpUntil([&] { return !formOpen; }));
        list.window->close(rt::response::Completed);
        ASSERT_TRUE(pumpUntil([&] { return list.ended; }));
    }
}

TEST_F(WindowTest, AWindowWiderThanTheFrameOpensWithItsTopLeftInReach)
{
    rt::AppFrame frame(QStringLiteral("Orva"));
    frame.addMenu(QStringLiteral("&File"));
    frame.show();
    frame.widget()->resize(700, 500);
    auto *area = frame.widget()->findChild<QMdiArea *>();
    ASSERT_TRUE(pumpUntil([&] { const int width = area->viewport()->width(); return width > 100 && width <= 700; }));

    // A small window already open makes the area look for a free place for the next one.
    Running small;
    run(small, QStringLiteral("Stores"), [](Window &w) {
        w.add({.type = ControlType::Prompt, .text = QStringLiteral("&Code:")});
        w.add({.type = ControlType::Entry, .format = QStringLiteral("@s4")});
    });
    Running wide;
    ASSERT_TRUE(ProcedureThreads::start([&wide] {
        LoggingWindow w(QStringLiteral("QuickWindow"), QStringLiteral("Notes"), QSize(566, 278));
        rt::ControlDecl prompt{.type = ControlType::Prompt, .text = QStringLiteral("Datum .:")};
        prompt.at = QRect(6, 6, 40, 10);
        w.add(prompt);
        rt::ControlDecl entry{.type = ControlType::Entry, .picture = QStringLiteral("@s10")};
        entry.at = QRect(50, 4, 50, 12);
        w.add(entry);
        wide.window = &w;
        wide.result = w.ask();
        wide.window = nullptr;
        wide.ended = true;
    }));
    ASSERT_TRUE(pumpUntil([&] { return wide.window && wide.window->isOpen(); }));
    ASSERT_EQ(area->subWindowList().size(), 2);
    for (QMdiSubWindow *sub : area->subWindowList()) {
        SCOPED_TRACE(sub->windowTitle().toStdString());
        EXPECT_GE(sub->x(), 0);
        EXPECT_GE(sub->y(), 0);
        EXPECT_LT(sub->x(), area->viewport()->width());
        EXPECT_LT(sub->y(), area->viewport()->height());
    }
    // The prompt at the window's left edge is where the user can see it.
    const QWidget *prompt = wide.window->controlWidget(1);
    EXPECT_GE(prompt->mapTo(area->viewport(), QPoint(0, 0)).x(), 0);
    // Its right part is reached by the area's scroll bar.
    // (The area shows its bar in a layout pass of its own, after the range is set.)
    ASSERT_TRUE(pumpUntil([&] { return area->horizontalScrollBar()->maximum() > 0; }));
    EXPECT_TRUE(pumpUntil([&] { return area->horizontalScrollBar()->isVisible(); }));

    frame.close();
    EXPECT_TRUE(small.ended);
    EXPECT_TRUE(wide.ended);
}

// A form opened from a list the user maximized in the frame opens at its own size in front of it,
// never stretched to the frame, its buttons in the frame's view, and the list stays maximized
// behind it.
TEST_F(WindowTest, AFormOpenedFromAMaximizedListOpensAtItsOwnSizeWithItsButtonsInView)
{
    rt::AppFrame frame(QStringLiteral("Orva"));
    QMdiArea *area = shownArea(frame);
    ASSERT_TRUE(area);
    Running list;
    QPointer<QMdiSubWindow> formSub;
    bool formOpen = false;
    runListOpeningForm(list, formSub, formOpen, QSize(300, 150));
    auto *listSub = qobject_cast<QMdiSubWindow *>(list.window->widget()->parentWidget());
    ASSERT_TRUE(listSub);
    listSub->showMaximized();
    ASSERT_TRUE(pumpUntil([&] { return listSub->isMaximized(); }));
    list.window->post(Event::Accepted, 1);
    ASSERT_TRUE(pumpUntil([&] { return formOpen && formSub; }));
    rt::test::pump(100);
    EXPECT_FALSE(formSub->isMaximized());
    EXPECT_TRUE(listSub->isMaximized());
    const QRect view(QPoint(0, 0), area->viewport()->size());
    EXPECT_TRUE(view.contains(formSub->geometry())) << formSub->x() << "," << formSub->y() << " "
                                                      << formSub->width() << "x" << formSub->height();
    // At its own size: what the form was declared to be, not the frame's.
    EXPECT_LT(formSub->width(), view.width() * 3 / 4);
    auto *ok = formSub->widget()->findChild<QPushButton *>();
    ASSERT_TRUE(ok);
    EXPECT_TRUE(view.contains(QRect(ok->mapTo(area->viewport(), QPoint(0, 0)), ok->size())));
    ok->click();
    ASSERT_TRUE(pumpUntil([&] { return !formOpen; }));
    EXPECT_TRUE(listSub->isMaximized());
    list.window->close(rt::response::Completed);
    ASSERT_TRUE(pumpUntil([&] { return list.ended; }));
}
