// The program as a new user meets it: the real start-up on an empty program directory, the
// real login dialogs, the frame, the data-set selection on its own thread, the VAT rates
// entered through their window and kept, the window again in Afrikaans, and a second start on
// the same directory that still has the rates. The libraries start once per process, so the
// test keeps every start it made until the process ends.
#include <QAbstractButton>
#include <QHash>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "base/dictionary/farmfiles.h"
#include "main/datasetchoice.h"
#include "main/mainframe.h"
#include "main/tests/mainfixture.h"
#include "runtime/security/firstsupervisordialog.h"
#include "runtime/security/logindialog.h"
#include "runtime/ui/accesskeys.h"
#include "runtime/ui/appframe.h"
#include "runtime/ui/window.h"
#include "runtime/testsupport/hang.h"

namespace maintest {
namespace {

constexpr int VatRatesCommand = -31;   // Maintenance > VAT Rates

struct Box
{
    QString caption;
    QString text;
};

// Plays the user's part in the modal dialogs while the test waits: the first supervisor and
// the login are typed in, and every message box is recorded and answered with its first button.
class User : public QObject
{
public:
    User()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { act(); });
        m_timer.start(10);
    }

    QString name = QStringLiteral("Marie");
    QString password = QStringLiteral("Farm-Office-2026");
    int supervisorDialogs = 0;
    int loginDialogs = 0;
    std::vector<Box> boxes;

private:
    void act()
    {
        // The program's dialogs wait without a modal loop of their own: the visible one is found.
        QWidget *modal = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && (qobject_cast<QDialog *>(w)))
                modal = w;
        if (!modal || modal == m_last)
            return;
        m_last = modal;
        if (auto *d = qobject_cast<rt::FirstSupervisorDialog *>(modal)) {
            ++supervisorDialogs;
            d->nameEdit()->setText(name);
            d->passwordEdit()->setText(password);
            d->repeatEdit()->setText(password);
            d->okButton()->click();
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            boxes.push_back({box->windowTitle(), box->text()});
            box->buttons().first()->click();
        } else if (auto *login = qobject_cast<rt::LoginDialog *>(modal)) {
            ++loginDialogs;
            login->nameEdit()->setText(name);
            login->passwordEdit()->setText(password);
            login->okButton()->click();
        }
    }

    QTimer m_timer;
    QPointer<QWidget> m_last;   // answered already (it may stay visible a moment)
};

class NewUserTest : public MainTest
{
protected:
    void SetUp() override
    {
        MainTest::SetUp();
        rt::LoginSecurity::setUi(nullptr);   // the real dialogs
        const orva::StartEnvironment real = orva::defaultEnvironment();
        env.libraries = real.libraries;
        orva::setConversionRun([this] {
            ++conversions;
            orva::CompanionResult r;
            r.ok = true;
            return r;
        });
        // The hook stays for the rest of the process; it serves whichever test is running.
        current = this;
        static const bool hooked = (rt::Window::addGlobalAfterOpenHook([](rt::Window &w) {
            if (!current)
                return;
            current->opened[w.procedureName()] = &w;
            if (w.procedureName() == QLatin1String("VatRates"))
                current->vatRates = &w;
        }), true);
        (void)hooked;
    }

    void TearDown() override
    {
        orva::setConversionRun({});
        current = nullptr;
        MainTest::TearDown();
        // The libraries keep the first start's error handler for the rest of the process.
        static auto *const kept = new std::vector<std::unique_ptr<orva::ProgramStart>>;
        for (auto &p : finished)
            kept->push_back(std::move(p));
        finished.clear();
    }

    // A fresh process on the same program directory: nothing carried over in memory.
    void restart()
    {
        program->shutDown();
        // The libraries start once per process and keep the first start's error handler, so
        // that start's objects stay alive (as they would until a process ends).
        finished.push_back(std::move(program));
        rt::ds_CloseTables();
        rt::ProcedureThreads::reset();
        orva::setDataSetChosen(false);
        GLO_LANGUAGENO() = 0;
        GLO_DATADIR().clear();
        GLO_PROGRAMDIR().clear();
        QDir::setCurrent(QDir::tempPath());
    }

    // Clicks the button `control` (0: Close) of the window of `procedure` once it is open (the
    // frame's windows live inside it, so they are found by the procedure that opened them).
    void click(const QString &procedure, int control)
    {
        opened.remove(procedure);
        ASSERT_TRUE(pumpUntil([&] { return opened.value(procedure) && opened.value(procedure)->isOpen(); }))
            << procedure.toStdString();
        rt::Window *w = opened.value(procedure);
        if (control == 0)
            control = w->number(QStringLiteral("?Close"));
        auto *button = qobject_cast<QAbstractButton *>(w->controlWidget(control));
        ASSERT_TRUE(button && button->isVisible()) << control;
        windowCaption = w->caption();
        button->click();
    }

    // Presses Alt+`key` in the window of `procedure` once it is open, as a user does.
    void altKey(const QString &procedure, Qt::Key key)
    {
        opened.remove(procedure);
        ASSERT_TRUE(pumpUntil([&] { return opened.value(procedure) && opened.value(procedure)->isOpen(); }))
            << procedure.toStdString();
        rt::Window *w = opened.value(procedure);
        windowCaption = w->caption();
        rt::test::pressIn(w->controlWidget(1), key, Qt::AltModifier);
    }

    // Opens VAT Rates from the frame's menu and waits for its rows.
    void openVatRates(int rows)
    {
        vatRates = nullptr;
        ASSERT_TRUE(program->frame()->accept(VatRatesCommand));
        ASSERT_TRUE(pumpUntil([&] { return vatRates && vatRates->isOpen() && vatRates->rowCount(1) == rows; }))
            << (vatRates ? vatRates->rowCount(1) : -1);
    }

    void closeVatRates()
    {
        QPointer<QWidget> list(vatRates->controlWidget(1));   // goes with the window
        qobject_cast<QAbstractButton *>(vatRates->controlWidget(vatRates->number(QStringLiteral("?Close"))))->click();
        ASSERT_TRUE(pumpUntil([&] { return list.isNull(); }));
        vatRates = nullptr;
    }

    QLineEdit *editor(int column)
    {
        auto *tree = qobject_cast<QTreeWidget *>(vatRates->controlWidget(1));
        const int row = vatRates->value(1).toInt();
        if (!tree || row < 1)
            return nullptr;
        return qobject_cast<QLineEdit *>(tree->itemWidget(tree->topLevelItem(row - 1), column));
    }

    // Insert, then the row's three entries typed in, then Enter.
    void addRate(const QString &code, const QString &description, const QString &rate)
    {
        vatRates->post(rt::Event::Accepted, 3);
        ASSERT_TRUE(pumpUntil([&] { return editor(0) != nullptr; }));
        const QString values[] = {code, description, rate};
        for (int column = 0; column < 3; ++column) {
            QLineEdit *e = editor(column);
            ASSERT_TRUE(e) << column;
            e->setFocus();
            e->selectAll();
            QTest::keyClicks(e, values[column]);
        }
        QTest::keyClick(editor(0), Qt::Key_Return);
        ASSERT_TRUE(pumpUntil([&] { return editor(0) == nullptr; }));
    }

    QStringList shownRows()
    {
        QStringList rows;
        for (int r = 1; r <= vatRates->rowCount(1); ++r)
            rows << vatRates->displayedRow(1, r).join(QLatin1Char('|'));
        return rows;
    }

    int conversions = 0;
    rt::Window *vatRates = nullptr;
    QHash<QString, rt::Window *> opened;
    std::vector<std::unique_ptr<orva::ProgramStart>> finished;
    static inline NewUserTest *current = nullptr;   // the test the window hook serves
    QString windowCaption;   // of the window click() found
};

TEST_F(NewUserTest, FirstStartToVatRatesKeptAcrossLanguageAndRestart)
{
    User user;
    // First start: the supervisor is asked for, then the frame opens.
    orva::ProgramStart &p = start();
    ASSERT_TRUE(p.openFrame());
    EXPECT_EQ(user.supervisorDialogs, 1);
    ASSERT_TRUE(p.frame());
    EXPECT_TRUE(p.frame()->frame()->widget()->isVisible());

    // The data-set selection opens by itself; closing it without a choice warns and makes DATA001.
    click(QStringLiteral("DataSets"), 0);
    EXPECT_EQ(windowCaption, QStringLiteral("Data Sets"));
    ASSERT_TRUE(pumpUntil([] { return orva::dataSetChosen(); }));
    ASSERT_FALSE(user.boxes.empty());
    EXPECT_EQ(user.boxes.front().caption, QStringLiteral("Warning! No Data Set selected"));
    EXPECT_EQ(GLO_DATADIR(), home.file(QStringLiteral("DATA001")));
    EXPECT_EQ(conversions, 0);   // a new set is stamped with the program's version

    // Maintenance > VAT Rates: two rates added through the window.
    openVatRates(0);
    addRate(QStringLiteral("S"), QStringLiteral("Standard"), QStringLiteral("15"));
    addRate(QStringLiteral("Z"), QStringLiteral("Zero rated"), QStringLiteral("0"));
    closeVatRates();
    const QStringList rates = {QStringLiteral("S|Standard|15.0"), QStringLiteral("Z|Zero rated|0.0")};
    openVatRates(2);
    EXPECT_EQ(shownRows(), rates);
    EXPECT_EQ(vatRates->caption(), QStringLiteral("VAT Rates"));
    closeVatRates();

    // Afrikaans from the language menu: the same window in Afrikaans.
    ASSERT_GE(p.frame()->languageItems().size(), 2);
    p.frame()->chooseLanguageItem(1);
    p.frame()->afterEvent();
    EXPECT_EQ(GLO_LANGUAGENO(), 2);
    QStringList menus;
    for (QAction *a : p.frame()->frame()->widget()->menuBar()->actions())
        if (a->isVisible() && !a->text().isEmpty())
            menus << a->text();
    ASSERT_FALSE(menus.isEmpty());
    EXPECT_EQ(menus.first(), QStringLiteral("&Lêer"));
    EXPECT_EQ(menus.last(), QStringLiteral("T&aal"));
    openVatRates(2);
    EXPECT_EQ(vatRates->caption(), QStringLiteral("BTW-koerse"));
    QStringList buttons;
    for (auto *b : vatRates->controlWidget(1)->parentWidget()->findChildren<QPushButton *>())
        if (b->isVisible())
            buttons << b->text();
    for (const char *af : {"&Voeg by", "&Wysig", "&Sluit", "&Hulp"})
        EXPECT_TRUE(buttons.contains(QString::fromUtf8(af))) << af << " in " << buttons.join(u',').toStdString();
    // Skrap answers a letter, never Sluit's.
    const QStringList skrap = buttons.filter(QRegularExpression(QStringLiteral("^S?&?k?&?r?&?a?&?p$")));
    ASSERT_EQ(skrap.size(), 1) << buttons.join(u',').toStdString();
    EXPECT_FALSE(rt::accessKey(skrap.first()).isNull());
    EXPECT_NE(rt::accessKey(skrap.first()), QLatin1Char('s'));
    closeVatRates();

    // A second start on the same directory: a login, the set chosen, the rates still there.
    const int logins = user.loginDialogs;   // the first start logs in after making the supervisor
    restart();
    user.boxes.clear();
    orva::ProgramStart &again = start();
    ASSERT_TRUE(again.openFrame());
    EXPECT_EQ(user.supervisorDialogs, 1);
    EXPECT_EQ(user.loginDialogs, logins + 1);
    const bool afrikaans = GLO_LANGUAGENO() == 2;   // the language stays as the user left it
    EXPECT_TRUE(afrikaans);
    // Alt+S selects in Afrikaans as it does in English ("Kie&s"); Delete has a letter of its own.
    altKey(QStringLiteral("DataSets"), Qt::Key_S);
    EXPECT_EQ(windowCaption, QStringLiteral("Datastelle"));
    ASSERT_TRUE(pumpUntil([] { return orva::dataSetChosen(); }));
    EXPECT_EQ(conversions, 0);   // the set's version is the program's
    openVatRates(2);
    EXPECT_EQ(shownRows(), rates);
    closeVatRates();
    program->shutDown();
}

} // namespace
} // namespace maintest
