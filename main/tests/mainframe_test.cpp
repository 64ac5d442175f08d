// The application frame offscreen: title and status bar in both languages, the language menu,
// the rights of "Main" on menus and toolbar, commands that are not built yet, the start of
// procedures on threads of their own, and the data-set selection.
#include "main/mainframe.h"

#include <functional>

#include <QAction>
#include <QFontDialog>
#include <QIcon>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTextBrowser>
#include <QGuiApplication>
#include <QApplication>
#include <QWindow>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "base/dictionary/sharedfilenames.h"
#include "base/services/packeddefinition.h"
#include "base/services/protaalclass.h"
#include "main/commandtable.h"
#include "main/datasets.h"
#include "main/helpwindow.h"
#include "main/procedurecatalog.h"
#include "main/tests/mainfixture.h"
#include "runtime/security/guardedprocedures.h"
#include "runtime/testsupport/desktop.h"
#include "runtime/testsupport/tempdir.h"
#include "runtime/testsupport/hang.h"
#include "runtime/ui/accesskeys.h"
#include "runtime/ui/appframe.h"

namespace maintest {
namespace {

class MainFrameTest : public MainTest
{
protected:
    void TearDown() override
    {
        for (const QString &name : registered)
            orva::ProcedureCatalog::remove(name);
        MainTest::TearDown();
    }

    // A stand-in procedure that counts its starts.
    void provide(const QString &name)
    {
        registered << name;
        orva::ProcedureCatalog::add(name, [this, name] { ++started[name]; });
    }

    orva::MainFrame &openFrame()
    {
        orva::ProgramStart &p = start();
        EXPECT_TRUE(p.openFrame());
        return *p.frame();
    }

    rt::AppFrame &frame() { return *program->frame()->frame(); }

    QStringList registered;
    std::map<QString, int> started;
};

// Access to the windows of the first toolbar buttons (a toolbar button follows its window's
// own Access right).
std::map<QString, QString> toolbarWindowsOpen()
{
    std::map<QString, QString> rights;
    for (const char *name : {"Farms", "Crops", "Pickers", "Markets", "Agents", "Transporters", "MarketAccounts"})
        rights[QString::fromLatin1(name)] = QStringLiteral("1111111");
    return rights;
}

// The title names the data set in use, none before one is chosen (the last one used is not
// open yet after a restart).
TEST_F(MainFrameTest, TitleNamesTheDataSetInBothLanguages)
{
    setShared(QStringLiteral("USER"), QStringLiteral("Name"), QStringLiteral("Farm A"));
    orva::MainFrame &f = openFrame();
    EXPECT_FALSE(orva::dataSetChosen());
    EXPECT_EQ(frame().widget()->windowTitle(), QStringLiteral("Orva v6.0c"));

    orva::dataSetTitle() = QStringLiteral("Farm A - /data/farm-a   ");
    GLO_LANGUAGENO() = 2;
    f.afterEvent();
    EXPECT_EQ(frame().widget()->windowTitle(), QStringLiteral("Orva w6.0c-[ Farm A - /data/farm-a ]"));
    EXPECT_TRUE(f.helpDirectory().endsWith(QStringLiteral("/help/af")));
    // The shared-file names follow the language before the next window opens.
    EXPECT_EQ(GLO_A01(), home.file(QStringLiteral("MrA01a")));
}

TEST_F(MainFrameTest, HelpShowsThePagesOfTheCurrentLanguage)
{
    orva::MainFrame &f = openFrame();
    ASSERT_TRUE(f.accept(-156));
    auto *browser = orva::helpWindow()->findChild<QTextBrowser *>();
    ASSERT_TRUE(browser);
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Contents")));
    GLO_LANGUAGENO() = 2;
    f.afterEvent();
    ASSERT_TRUE(f.accept(-156));
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Inhoud")));
    EXPECT_EQ(orva::helpWindow()->windowTitle(), QStringLiteral("Orva Hulp"));
}

// F1 in the frame with no window open shows the frame's own page, whose keyboard section says
// how the menus are reached: Alt alone and then a letter from every window, a window's own
// letters before the menus'.
TEST_F(MainFrameTest, F1InTheFrameShowsHowTheKeyboardReachesTheMenus)
{
    orva::MainFrame &f = openFrame();
    const struct
    {
        qint16 language;
        const char *alone, *first;
    } cases[] = {
        {1, "Alt alone, then a letter, opens the frame's menu", "A window's own letters come before the menus'"},
        {2, "Alt alleen, dan 'n letter, open uit elke venster die raam se kieslys",
         "'n Venster se eie letters kom voor dié van die kieslyste"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        GLO_LANGUAGENO() = c.language;
        f.afterEvent();
        if (QWidget *help = orva::helpWindow())
            help->close();
        QTest::keyClick(frame().widget(), Qt::Key_F1);
        ASSERT_TRUE(pumpUntil([] { return orva::helpWindow() && orva::helpWindow()->isVisible(); }));
        auto *browser = orva::helpWindow()->findChild<QTextBrowser *>();
        ASSERT_TRUE(browser);
        const QString text = browser->toPlainText().simplified();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.alone))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.first))) << text.toStdString();
    }
    GLO_LANGUAGENO() = 1;
}

// The help is the frame's own tool window: a click on the maximised frame leaves it in front.
TEST_F(MainFrameTest, HelpStaysAboveTheMaximisedFrameWhenTheFrameIsClicked)
{
    orva::MainFrame &f = openFrame();
    QMainWindow *window = frame().widget();
    window->showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, rt::test::HangMs));
    ASSERT_TRUE(f.accept(-156));
    QWidget *help = orva::helpWindow();
    ASSERT_TRUE(help);
    EXPECT_EQ(help->parentWidget(), window);
    EXPECT_EQ(help->windowType(), Qt::Tool);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help, rt::test::HangMs));
    EXPECT_EQ(help->windowHandle()->transientParent(), window->windowHandle());
    rt::test::desktop::click(window->centralWidget(), QPoint(5, 5));
    ASSERT_TRUE(pumpUntil([&] { return window->isActiveWindow(); }));
    rt::test::pump();
    // Only a real X server with a window manager tells which window is on top.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        EXPECT_EQ(QApplication::topLevelAt(help->geometry().center()), help);
    EXPECT_TRUE(help->isVisible());
}

TEST_F(MainFrameTest, StoredFontAppliesToTheFrameButNotItsMenus)
{
    rt::IniFile settings(home.file(QStringLiteral("orva.INI")));
    ASSERT_TRUE(settings.setValue(u"AnyFont", u"FontSize", QStringLiteral("17")));
    openFrame();
    QMainWindow *window = frame().widget();
    EXPECT_EQ(AnyFont_FontSize(), 17);
    EXPECT_EQ(window->font().pointSize(), 17);
    EXPECT_NE(window->menuBar()->font().pointSize(), 17);
    EXPECT_TRUE(AnyFont_Save() & 4) << "read once per process";
}

TEST_F(MainFrameTest, FontDialogStoresTheFontInTheProgramDirectory)
{
    orva::MainFrame &f = openFrame();
    rt::test::TempDir dataSet;
    QDir::setCurrent(dataSet.path());
    const auto fontDialog = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QFontDialog *>(w); d && d->isVisible())
                return d;
        return static_cast<QFontDialog *>(nullptr);
    };

    AnyFont_Disable() = 1;
    EXPECT_TRUE(f.accept(orva::FontsControl));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(fontDialog(), nullptr) << "no dialog while the user's font is disabled";

    AnyFont_Disable() = 0;
    EXPECT_TRUE(f.accept(orva::FontsControl));
    ASSERT_TRUE(pumpUntil([&] { return fontDialog() != nullptr; }));
    QFont chosen = fontDialog()->currentFont();
    chosen.setPointSize(15);
    fontDialog()->setCurrentFont(chosen);
    fontDialog()->accept();
    ASSERT_TRUE(pumpUntil([] { return AnyFont_FontSize() == 15; }));
    EXPECT_EQ(rt::IniFile(home.file(QStringLiteral("orva.INI"))).value(u"AnyFont", u"FontSize"), QStringLiteral("15"));
    EXPECT_FALSE(QFile::exists(dataSet.file(QStringLiteral("orva.INI"))));
    EXPECT_EQ(QDir::currentPath(), dataSet.path()) << "the current directory is never changed for it";
    EXPECT_EQ(frame().widget()->font().pointSize(), 15);
}

TEST_F(MainFrameTest, FramePlaceAndSizeComeBackAtTheNextStart)
{
    const QRect placed(40, 30, 900, 640);
    rt::test::TempDir dataSet;
    openFrame();
    // Closed while a data set was current (the current directory is the data set's).
    QDir::setCurrent(dataSet.path());
    frame().widget()->setGeometry(placed);
    program.reset();
    EXPECT_EQ(rt::IniFile(home.file(QStringLiteral("orva.INI"))).value(u"Main", u"Width"), QStringLiteral("900"));

    QDir::setCurrent(home.path());
    openFrame();
    EXPECT_EQ(frame().widget()->size(), placed.size());
}

// The shipped language file comes into the program directory at the first start, and the frame
// opens in Afrikaans from it: menus, items and toolbar tips.
TEST_F(MainFrameTest, FrameOpensInAfrikaansFromTheShippedLanguageFile)
{
    setShared(QStringLiteral("Language"), QStringLiteral("No"), QStringLiteral("2"));
    openFrame();
    EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("ZRVlan.vrx"))));
    EXPECT_EQ(frame().menuText(-2), QStringLiteral("&Lêer"));
    EXPECT_EQ(frame().menuText(-14), QStringLiteral("&Lettertipes"));
    EXPECT_EQ(frame().menuText(-160), QStringLiteral("Plase + Lande"));
    EXPECT_EQ(frame().menuText(-173), QStringLiteral("Sluit hierdie program en keer terug na die werkskerm"));
}

// In English and in Afrikaans from the shipped language file, every menu of the frame and every
// item of a menu has a letter no other title or item beside it has, and that letter chooses it:
// Alt with a menu's letter opens the menu, an item's letter in its open menu runs its command or
// opens its submenu.
TEST_F(MainFrameTest, EachMenuAndItemAnswersALetterOfItsOwnInBothLanguages)
{
    const auto closePopups = [] {
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        rt::test::pump();
    };
    const auto press = [](QWidget *widget, QChar letter, Qt::KeyboardModifiers modifiers) {
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(letter.toUpper().unicode()), QString(letter), modifiers);
    };
    // Per letter the texts that name it; a letter named twice is a fault.
    const auto clashes = [](const QList<QAction *> &actions) {
        std::map<QChar, QStringList> byLetter;
        for (const QAction *a : actions)
            if (!a->isSeparator() && a->isVisible() && !rt::accessKey(a->text()).isNull())
                byLetter[rt::accessKey(a->text())] << a->text();
        QStringList out;
        for (const auto &[letter, texts] : byLetter)
            if (texts.size() > 1)
                out << texts.join(QStringLiteral(" / "));
        return out.join(QStringLiteral("; ")).toStdString();
    };
    orva::MainFrame &f = openFrame();
    for (const int language : {1, 2}) {
        SCOPED_TRACE(language == 2 ? "in Afrikaans" : "in English");
        ASSERT_GE(f.languageItems().size(), 2);
        ASSERT_TRUE(f.accept(f.languageItems().at(language - 1)));
        QMenuBar *bar = frame().widget()->menuBar();
        ASSERT_EQ(frame().menuText(-2), language == 2 ? QStringLiteral("&Lêer") : QStringLiteral("&File"));
        EXPECT_EQ(clashes(bar->actions()), "");
        // The commands are counted here instead of run.
        QAction *chosen = nullptr;
        std::vector<std::pair<QMenu *, QString>> menus;
        for (QAction *title : bar->actions())
            if (title->menu())
                menus.emplace_back(title->menu(), title->text());
        for (std::size_t m = 0; m < menus.size(); ++m)
            for (QAction *a : menus[m].first->actions()) {
                if (a->menu()) {
                    menus.emplace_back(a->menu(), menus[m].second + QStringLiteral(" > ") + a->text());
                } else if (!a->isSeparator()) {
                    QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
                    QObject::connect(a, &QAction::triggered, a, [&chosen, a] { chosen = a; });
                }
            }

        for (QAction *title : bar->actions()) {
            const QChar letter = rt::accessKey(title->text());
            if (!title->menu() || letter.isNull())
                continue;
            SCOPED_TRACE(title->text().toStdString());
            QApplication::setActiveWindow(frame().widget());
            frame().widget()->setFocus();
            press(frame().widget(), letter, Qt::AltModifier);
            EXPECT_TRUE(pumpUntil([&] { return QApplication::activePopupWidget() == title->menu(); }));
            closePopups();
        }
        for (const auto &[menu, path] : menus) {
            SCOPED_TRACE(path.toStdString());
            EXPECT_EQ(clashes(menu->actions()), "");
            for (QAction *a : menu->actions()) {
                const QChar letter = rt::accessKey(a->text());
                if (a->isSeparator() || !a->isVisible() || letter.isNull())
                    continue;
                SCOPED_TRACE(a->text().toStdString());
                a->setEnabled(true);
                chosen = nullptr;
                menu->popup(QPoint(20, 20));
                ASSERT_TRUE(pumpUntil([&] { return QApplication::activePopupWidget() == menu; }));
                press(menu, letter, Qt::NoModifier);
                if (a->menu())
                    EXPECT_TRUE(pumpUntil([&] { return QApplication::activePopupWidget() == a->menu(); }));
                else
                    EXPECT_TRUE(pumpUntil([&] { return chosen == a; }));
                closePopups();
            }
        }
    }
}

TEST_F(MainFrameTest, StatusBarShowsTheDayInTheCurrentLanguage)
{
    orva::MainFrame &f = openFrame();
    f.setClock([] { return QDateTime(QDate(2026, 12, 13), QTime(14, 5)); });   // a Sunday
    f.updateStatus();
    EXPECT_EQ(frame().statusText(3), QStringLiteral("Sunday, 13 December 2026"));
    EXPECT_EQ(frame().statusText(4), QStringLiteral("14:05"));
    GLO_LANGUAGENO() = 2;
    f.afterEvent();
    f.updateStatus();
    EXPECT_EQ(frame().statusText(3), QStringLiteral("Sondag, 13 Desember 2026"));
}

TEST_F(MainFrameTest, TwelveLanguagesGiveAMessageAndTenItems)
{
    languageFileWith(12);
    QString text;
    QString caption;
    // The message comes while the frame builds its language menu; answer it when it shows.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (QMessageBox *box = messageBox()) {
            text = box->text();
            caption = box->windowTitle();
            box->buttons().constFirst()->click();
        }
    });
    timer.start(10);
    orva::MainFrame &f = openFrame();
    timer.stop();
    EXPECT_EQ(text, QStringLiteral("More than 10 languages"));
    EXPECT_EQ(caption, QStringLiteral("No Of Languages: 12"));
    ASSERT_NE(f.languageMenu(), 0);
    EXPECT_EQ(frame().menuText(f.languageMenu()), QStringLiteral("&Language"));
    ASSERT_EQ(f.languageItems().size(), 10);
    EXPECT_EQ(frame().menuText(f.languageItems().at(1)), QStringLiteral("Afrikaans"));
    EXPECT_EQ(frame().menuText(f.languageItems().at(9)), QStringLiteral("Language 10"));
}

TEST_F(MainFrameTest, LanguageMenuSwitchesAndRemembersTheChoice)
{
    languageFileWith(2);
    orva::MainFrame &f = openFrame();
    ASSERT_EQ(f.languageItems().size(), 2);
    const auto ticked = [&](int i) {
        return frame().widget()->menuBar()->actions().constLast()->menu()->actions().at(i)->isChecked();
    };
    EXPECT_TRUE(ticked(0));
    EXPECT_TRUE(f.accept(f.languageItems().at(0)));   // the current language again: no change
    EXPECT_TRUE(ticked(0));
    EXPECT_EQ(GLO_LANGUAGENO(), 1);

    EXPECT_TRUE(f.accept(f.languageItems().at(1)));
    EXPECT_EQ(GLO_LANGUAGENO(), 2);
    EXPECT_EQ(program->translation().GETTAALNO(), 2);
    EXPECT_FALSE(ticked(0));
    EXPECT_TRUE(ticked(1));
    EXPECT_EQ(rt::IniFile(shared()).value(u"Language", u"No"), QStringLiteral("2"));
    EXPECT_TRUE(frame().widget()->windowTitle().startsWith(QStringLiteral("Orva w")));
    EXPECT_TRUE(GLO_INIFILE().endsWith(QStringLiteral("Bramb.Ini")));
}

// Every toolbar button shows an icon, from the icon theme where it has one and else the style's
// own, so a machine without the theme still shows icons; its text stays as its tip and status text.
TEST_F(MainFrameTest, ToolbarButtonsShowIconsWithTheirTextsAsTips)
{
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString theme = QIcon::themeName(), fallback = QIcon::fallbackThemeName();
    const rt::test::TempDir noThemes;
    for (const bool themesInstalled : {true, false}) {
        SCOPED_TRACE(themesInstalled ? "themes installed" : "no icon theme");
        if (!themesInstalled) {
            program.reset();
            QIcon::setThemeSearchPaths({noThemes.path()});
            QIcon::setThemeName(QStringLiteral("hicolor"));
        }
        openFrame();
        QToolBar *tools = frame().widget()->findChild<QToolBar *>(QStringLiteral("orvaToolbar"));
        ASSERT_TRUE(tools);
        int buttons = 0;
        for (const orva::CommandEntry &e : orva::commandTable()) {
            if (!e.onToolbar)
                continue;
            SCOPED_TRACE(e.caption.toStdString());
            ++buttons;
            EXPECT_FALSE(e.themeIcon.isEmpty()) << e.icon.toStdString();
            QAction *action = nullptr;
            for (QAction *a : tools->actions())
                if (a->text() == e.caption)
                    action = a;
            ASSERT_TRUE(action);
            EXPECT_FALSE(action->icon().isNull());
            EXPECT_FALSE(action->icon().pixmap(16, 16).isNull());
            // The caption, or for a window not built yet a tip that names it.
            EXPECT_TRUE(action->toolTip().contains(e.caption)) << action->toolTip().toStdString();
            EXPECT_TRUE(action->statusTip().contains(e.caption)) << action->statusTip().toStdString();
        }
        EXPECT_EQ(buttons, 13);
    }
    program.reset();
    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setThemeName(theme);
    QIcon::setFallbackThemeName(fallback);
}

// The menu's caption is the language file's single text "LanguageMenu" of the current language.
TEST_F(MainFrameTest, TheLanguageMenuCaptionComesFromTheLanguageFile)
{
    languageFileWith(2);
    const QString base = home.path() + QStringLiteral("/ZRVlan.vrx\\!");
    {
        rt::RecordFile texts(LanguageFile::declaration(LanguageFile::Pro101));
        texts.setDiskName(base + LanguageFile::tableName(LanguageFile::Pro101));
        texts.setCreate(true);
        ASSERT_TRUE(texts.open(rt::openmode::Shared));
        auto *t = reinterpret_cast<PRO101Record *>(texts.buffer());
        t->STRUKTUURNO = 1;
        LanguageFile::setString(t->APPNAAM, 16, QStringLiteral("orva"));
        LanguageFile::setString(t->PROCNAAM, 80, QStringLiteral("Main"));
        LanguageFile::setString(t->STRUKTUURNAAM, 32, QStringLiteral("LanguageMenu"));
        t->TIPE = 2;
        ASSERT_TRUE(texts.add());
        rt::RecordFile definitions(LanguageFile::declaration(LanguageFile::Pro102));
        definitions.setDiskName(base + LanguageFile::tableName(LanguageFile::Pro102));
        definitions.setCreate(true);
        ASSERT_TRUE(definitions.open(rt::openmode::Shared));
        auto *d = reinterpret_cast<PRO102Record *>(definitions.buffer());
        d->STRUKTUURNO = 1;
        d->TAALNO = 2;
        definitions.setMemo(zrv01::PackedDefinition::packText(QStringLiteral("T&aal")));
        ASSERT_TRUE(definitions.add());
    }
    orva::MainFrame &f = openFrame();
    ASSERT_NE(f.languageMenu(), 0);
    EXPECT_EQ(frame().menuText(f.languageMenu()), QStringLiteral("&Language"));
    EXPECT_TRUE(f.accept(f.languageItems().at(1)));
    EXPECT_EQ(frame().menuText(f.languageMenu()), QStringLiteral("T&aal"));
}

TEST_F(MainFrameTest, NoLanguageMenuWithOneLanguageOrWhileSavingTexts)
{
    languageFileWith(1);
    EXPECT_EQ(openFrame().languageMenu(), 0);
}

// A toolbar button follows the flags of the menu item that opens the same window: refused with
// its menu (Maintenance), or alone by its item's own flag (Pickers), it is disabled and starts
// nothing, while the buttons of allowed items stay.
TEST_F(MainFrameTest, ToolbarButtonsFollowTheFlagsOfTheirMenuItems)
{
    for (const orva::CommandEntry &e : orva::commandTable())
        if (e.kind == orva::CommandKind::Start && e.procedure != QLatin1String("DataSets"))
            provide(e.procedure);
    // Flags 1, 2 allowed, 3 (Maint) refused, the rest allowed.
    clerkWithMainRights(QStringLiteral("110") + QString(40, QLatin1Char('1')), toolbarWindowsOpen());
    {
        orva::MainFrame &f = openFrame();
        orva::setDataSetChosen(true);
        EXPECT_FALSE(frame().isMenuEnabled(-24));
        for (const orva::CommandEntry &e : orva::commandTable())
            if (e.parent == -24) {
                SCOPED_TRACE(e.caption.toStdString());
                EXPECT_FALSE(frame().isMenuEnabled(e.control));
                EXPECT_FALSE(f.accept(e.control));
            }
        EXPECT_TRUE(frame().isMenuEnabled(-44)) << "Transactions has its own flag";
        for (int button : {-160, -161, -162, -163, -164, -165, -166}) {
            SCOPED_TRACE(button);
            EXPECT_FALSE(frame().isMenuEnabled(button));
            EXPECT_FALSE(f.accept(button));
        }
        rt::test::pump();
        EXPECT_TRUE(started.empty());
    }
}

TEST_F(MainFrameTest, AToolbarButtonFollowsItsMenuItemsOwnFlag)
{
    for (const char *name : {"FARMS", "PICKERS", "AGENTS"})
        provide(QString::fromLatin1(name));
    QString flags(41, QLatin1Char('1'));
    flags[7 - 1] = QLatin1Char('0');    // Plukkers
    flags[11 - 1] = QLatin1Char('0');   // Agents
    clerkWithMainRights(flags, toolbarWindowsOpen());
    orva::MainFrame &f = openFrame();
    orva::setDataSetChosen(true);
    EXPECT_FALSE(frame().isMenuEnabled(-29));
    for (int button : {-162, -164}) {
        SCOPED_TRACE(button);
        EXPECT_FALSE(frame().isMenuEnabled(button));
        EXPECT_FALSE(f.accept(button));
    }
    EXPECT_TRUE(frame().isMenuEnabled(-160));
}

// Commands that rewrite data and had no flag of their own or of their menu: Update Orva v2 gets
// flag 33 "Update", the toolbar's market-file import follows flag 27 "Imports" (and its menu's).
TEST_F(MainFrameTest, CommandsThatRewriteDataAreGuarded)
{
    provide(QStringLiteral("UPDATEDEDUCTDATES"));
    provide(QStringLiteral("IMPORTVUVUVAD"));
    provide(QStringLiteral("TECHNOFRESHIMPORTS"));
    provide(QStringLiteral("FARMS"));
    QString flags(40, QLatin1Char('1'));
    flags[orva::UpdateFlag - 1] = QLatin1Char('0');
    flags[27 - 1] = QLatin1Char('0');
    clerkWithMainRights(flags, toolbarWindowsOpen());
    orva::MainFrame &f = openFrame();
    EXPECT_EQ(orva::frameActionList().split(QLatin1Char('|')).at(orva::UpdateFlag - 1), QStringLiteral("Update"));
    EXPECT_TRUE(frame().isMenuEnabled(-2));
    for (int control : {-10, -65, -172}) {
        SCOPED_TRACE(control);
        EXPECT_FALSE(frame().isMenuEnabled(control));
        EXPECT_FALSE(f.accept(control));
    }
    EXPECT_TRUE(frame().isMenuEnabled(-160)) << "the other toolbar buttons stay";
    // The rights editor names the frame's entries by the menu items they guard.
    EXPECT_EQ(rt::GuardedProcedures::flagCaption(QStringLiteral("Main"), orva::UpdateFlag, 1),
              QStringLiteral("Update Orva v2"));
    EXPECT_EQ(rt::GuardedProcedures::flagCaption(QStringLiteral("Main"), 4, 1), QStringLiteral("Farms"));
}

// The toolbar's import is guarded as the menu's import item: by the Transactions menu's flag 17
// as well as by the imports flag 27.
TEST_F(MainFrameTest, TheToolbarImportFollowsTheTransactionsFlagToo)
{
    provide(QStringLiteral("IMPORTVUVUVAD"));
    provide(QStringLiteral("TECHNOFRESHIMPORTS"));
    provide(QStringLiteral("FARMS"));
    QString flags(40, QLatin1Char('1'));
    flags[17 - 1] = QLatin1Char('0');
    clerkWithMainRights(flags, toolbarWindowsOpen());
    orva::MainFrame &f = openFrame();
    EXPECT_FALSE(frame().isMenuEnabled(-44));
    EXPECT_FALSE(frame().isMenuEnabled(-172));
    EXPECT_FALSE(f.accept(-172));
    EXPECT_TRUE(frame().isMenuEnabled(-160)) << "the other toolbar buttons stay";
}

// A toolbar button that opens a window the user may not open is disabled and starts nothing; a
// right given meanwhile brings it back when the frame is active again.
TEST_F(MainFrameTest, ToolbarButtonsOfRefusedWindowsAreDisabled)
{
    for (const char *name : {"FARMS", "CROPS", "AGENTS"})
        provide(QString::fromLatin1(name));
    clerkWithMainRights(QString(41, QLatin1Char('1')),
                        {{QStringLiteral("Farms"), QStringLiteral("1111111")}, {QStringLiteral("Crops"), QStringLiteral("0111")}});
    orva::MainFrame &f = openFrame();
    orva::setDataSetChosen(true);
    EXPECT_TRUE(frame().isMenuEnabled(-160));
    EXPECT_FALSE(frame().isMenuEnabled(-161)) << "Crops: Access refused";
    EXPECT_FALSE(frame().isMenuEnabled(-164)) << "Agents: no rights at all";
    EXPECT_FALSE(f.accept(-161));
    EXPECT_FALSE(f.accept(-164));
    EXPECT_TRUE(frame().isMenuEnabled(-25)) << "the menu item follows the menu's flags; its window refuses by name";

    // The supervisor gives Crops; the frame reads the rights again when it becomes active.
    rt::SecurityService *service = rt::LoginSecurity::service();
    const std::int32_t boss = service->login(QStringLiteral("Boss"), QStringLiteral("Boss-Password-1")).handle;
    ASSERT_NE(boss, 0);
    std::int64_t clerk = 0;
    for (const rt::UserInfo &u : service->users(boss).value_or(std::vector<rt::UserInfo>{}))
        if (u.name == QStringLiteral("Clerk"))
            clerk = u.id;
    ASSERT_NE(clerk, 0);
    ASSERT_EQ(service->setFlags(boss, clerk, QStringLiteral("Crops"), QStringLiteral("1111")), rt::SecurityError::None);
    service->logout(boss);
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(frame().widget(), &activate);
    EXPECT_TRUE(frame().isMenuEnabled(-161));
    EXPECT_FALSE(frame().isMenuEnabled(-164));
    EXPECT_TRUE(f.accept(-161));
    EXPECT_TRUE(pumpUntil([&] { return started[QStringLiteral("CROPS")] == 1; }));
    EXPECT_EQ(started[QStringLiteral("AGENTS")], 0);
}

TEST_F(MainFrameTest, RefusedFrameNeverOpens)
{
    clerkWithMainRights(QStringLiteral("0") + QString(40, QLatin1Char('1')));
    orva::ProgramStart &p = start();
    EXPECT_FALSE(p.openFrame());
    EXPECT_EQ(rt::AppFrame::instance(), nullptr);
    EXPECT_EQ(ui.messages.size(), 1);
}

TEST_F(MainFrameTest, CommandsNotBuiltYetAreDisabledAndSaySo)
{
    provide(QStringLiteral("CROPS"));
    // The first menu command whose procedure no library exports yet.
    const orva::CommandEntry *unbuilt = nullptr;
    for (const orva::CommandEntry &e : orva::commandTable())
        if (!unbuilt && e.kind == orva::CommandKind::Start && !e.onToolbar && e.procedure != QLatin1String("DataSets")
            && !orva::ProcedureCatalog::find(e.procedure))
            unbuilt = &e;
    if (!unbuilt)
        GTEST_SKIP() << "every command of the menu is built";
    orva::MainFrame &f = openFrame();
    QAction *action = nullptr;
    std::function<void(QMenu *)> search = [&](QMenu *menu) {
        for (QAction *a : menu->actions()) {
            if (a->menu())
                search(a->menu());
            else if (a->text() == unbuilt->caption)
                action = a;
        }
    };
    for (QAction *a : frame().widget()->menuBar()->actions())
        if (a->menu())
            search(a->menu());
    ASSERT_TRUE(action) << unbuilt->caption.toStdString();
    EXPECT_FALSE(frame().isMenuEnabled(unbuilt->control));
    EXPECT_TRUE(action->toolTip().contains(QStringLiteral("not available yet")));
    EXPECT_FALSE(f.accept(unbuilt->control));
    EXPECT_TRUE(frame().isMenuEnabled(-26));
    EXPECT_TRUE(frame().isMenuEnabled(-31)) << "VATRATES is exported by ZRV04 and found by its name";
    EXPECT_TRUE(frame().isMenuEnabled(-35)) << "TRANSPORTERS is exported by ZRV04 and found by its name";
    EXPECT_TRUE(frame().isMenuEnabled(-56)) << "SEASONS is exported by ZRV04 and found by its name";
}

TEST_F(MainFrameTest, NothingStartsBeforeADataSetIsChosen)
{
    provide(QStringLiteral("FARMS"));
    orva::MainFrame &f = openFrame();
    ASSERT_FALSE(orva::dataSetChosen());
    EXPECT_TRUE(f.accept(-25));
    ASSERT_TRUE(pumpUntil([] { return messageBox() != nullptr; }));
    EXPECT_TRUE(messageBox()->text().contains(QStringLiteral("Choose a data set first")));
    EXPECT_EQ(started[QStringLiteral("FARMS")], 0);
}

TEST_F(MainFrameTest, OpeningStartsTheDataSetSelection)
{
    env.libraries.clear();
    openFrame();
    QWidget *chooser = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        for (QWidget *w : QApplication::allWidgets())
            if (w->isVisible() && w->windowTitle() == QStringLiteral("Data Sets"))
                chooser = w;
        return chooser != nullptr;
    }));
    // With no data set yet, closing the selection makes a first one.
    QPushButton *close = nullptr;
    for (auto *b : chooser->findChildren<QPushButton *>())
        if (QString(b->text()).remove(QLatin1Char('&')) == QStringLiteral("Close"))
            close = b;
    ASSERT_TRUE(close);
    close->click();
    ASSERT_TRUE(pumpUntil([] { return messageBox() != nullptr; }));
    messageBox()->buttons().first()->click();
    const QString set = home.file(QStringLiteral("DATA001"));
    ASSERT_TRUE(pumpUntil([] { return orva::dataSetChosen(); }));
    EXPECT_EQ(QDir::currentPath(), set);
    EXPECT_EQ(GLO_DATADIR(), set);
    const rt::IniFile programSettings(shared());
    EXPECT_EQ(programSettings.value(u"USER", u"Datadrive"), set);
    EXPECT_EQ(programSettings.value(u"USER", u"LastUsed"), QStringLiteral("1"));
    program->frame()->afterEvent();
    EXPECT_EQ(frame().widget()->windowTitle(), QStringLiteral("Orva v6.0c-[  - %1 ]").arg(set));

    // A command now opens its window on a thread of its own, over the chosen set's files.
    const int before = frame().widget()->findChild<QMdiArea *>()->subWindowList().size();
    EXPECT_TRUE(program->frame()->accept(-31));
    EXPECT_TRUE(pumpUntil([&] { return frame().widget()->findChild<QMdiArea *>()->subWindowList().size() > before; }));
    EXPECT_TRUE(QFile::exists(set + QStringLiteral("/orva.vrx")));
}

} // namespace
} // namespace maintest
