/*
 * Drives the font manager and the window placement through real widgets: a window designed in
 * dialog units is opened in an 8-point font, refitted or restored, and its pixel geometry is
 * compared with the same units converted in the font that should now apply. Controls are addressed
 * by number in the order designedWindow adds them: 1 the prompt, 2 the entry, 3 the button. The
 * application font, the font size setting and the current directory belong to the whole process,
 * so whoever changes them puts them back for the tests that follow.
 */
#include "base/services/anyfont.h"

#include <QApplication>
#include <QDir>
#include <optional>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>
#include <QWidget>

#include <gtest/gtest.h>

#include "base/dictionary/globals.h"
#include "base/services/windowplacement.h"
#include "runtime/core/inifile.h"
#include "runtime/testsupport/tempdir.h"
#include "runtime/ui/appframe.h"
#include "runtime/ui/dialogunits.h"
#include "runtime/ui/procedurethreads.h"
#include "runtime/ui/window.h"
#include "runtime/testsupport/windowhelpers.h"

using zrv01::ANYFONT;

namespace {

// These rectangles are in dialog units, not pixels, so an expected pixel position comes from
// running them through toPixels with the font under test.
const QRect PromptAt(4, 6, 40, 10);
const QRect EntryAt(50, 4, 80, 12);
const QRect ButtonAt(140, 80, 50, 14);
const QSize DesignSize(200, 100);

// The order of the add calls fixes the control numbers the tests use, so a new control belongs at
// the end. The procedure name is the INI section for placement tests; the others leave it empty.
std::unique_ptr<rt::Window> designedWindow(const QString &procedure = QString())
{
    auto w = std::make_unique<rt::Window>(QStringLiteral("Window"), QStringLiteral("Placed"), DesignSize);
    w->setProcedureName(procedure);
    w->add({.type = rt::ControlType::Prompt, .text = QStringLiteral("&Code:"), .at = PromptAt});
    w->add({.type = rt::ControlType::Entry, .picture = QStringLiteral("@s10"), .at = EntryAt});
    w->add({.type = rt::ControlType::Button, .text = QStringLiteral("&Close"), .at = ButtonAt});
    return w;
}

// Every window here is designed in an 8-point font.
class AnyFontTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The font is saved first and the 8-point one set before a window exists, because init
        // lays the controls out in the font current at that moment.
        saved = QApplication::font();
        QFont f = saved;
        f.setPointSize(8);
        QApplication::setFont(f);
    }
    void TearDown() override
    {
        rt::test::endProcedureThreads();   // a closed frame leaves its threads asked to end
        QApplication::setFont(saved);
    }

    // Converting dialog units to pixels rounds, so position and size may each differ by one pixel.
    static void expectNear(const QRect &actual, const QRect &expected)
    {
        EXPECT_NEAR(actual.x(), expected.x(), 1);
        EXPECT_NEAR(actual.y(), expected.y(), 1);
        EXPECT_NEAR(actual.width(), expected.width(), 1);
        EXPECT_NEAR(actual.height(), expected.height(), 1);
    }

    // The application font as it was before the test, given back by TearDown.
    QFont saved;
};

TEST_F(AnyFontTest, EightToTwelvePointsScalesTheLayout)
{
    auto w = designedWindow();
    ASSERT_TRUE(w->init());
    // The prompt has a bold font of its own.
    QFont bold = w->controlWidget(1)->font();
    // Only the weight changes here; the 8-point size stays, so the later check can tell a kept
    // weight from a kept font.
    bold.setBold(true);
    w->controlWidget(1)->setFont(bold);
    // The size at 8 points, the yardstick for the growth at 12 points and for the return after
    // KILL.
    const QSize before = w->widget()->size();

    ANYFONT font;
    // Only the size is asked for. The empty name and the -1 arguments leave the rest as the window
    // has it.
    font.SETWINDOW(*w, QString(), 12, -1, -1, -1);
    // Pending layout and resize events have to run before the geometry is read, or the old
    // positions would be compared.
    QApplication::processEvents();
    const QFont twelve = w->widget()->font();
    EXPECT_EQ(twelve.pointSize(), 12);
    expectNear(w->controlWidget(2)->geometry(), rt::dialogunits::toPixels(EntryAt, twelve));
    expectNear(w->controlWidget(3)->geometry(), rt::dialogunits::toPixels(ButtonAt, twelve));
    const QSize min = rt::dialogunits::toPixels(DesignSize, twelve);
    EXPECT_NEAR(w->widget()->minimumWidth(), min.width(), 1);
    EXPECT_NEAR(w->widget()->minimumHeight(), min.height(), 1);
    // From 8 to 12 points is a factor of 1.5. Font metrics do not grow exactly with the point
    // size, so a growth of more than 1.3 is enough.
    EXPECT_GT(w->widget()->width(), before.width() * 1.3);

    // The prompt keeps bold and takes the new size.
    EXPECT_TRUE(w->controlWidget(1)->font().bold());
    EXPECT_EQ(w->controlWidget(1)->font().pointSize(), 12);

    // KILL takes the scaling back; two pixels are allowed because the width has been rounded on
    // the way up and on the way down.
    font.KILL();
    EXPECT_NEAR(w->widget()->width(), before.width(), 2);
    w->kill();
}

TEST_F(AnyFontTest, WindowsOpenedAfterAFontChangeAreLaidOutInIt)
{
    // AnyFont_FontSize gives a reference to a setting that outlives the test, so the old value is
    // kept and written back at the end.
    const qint32 kept = AnyFont_FontSize();
    AnyFont_FontSize() = 12;
    // The setting must be in place and applied before the window's init, since this test makes no
    // SETWINDOW call for the window itself.
    ANYFONT::applyToNewWindows();
    auto w = designedWindow();
    ASSERT_TRUE(w->init());
    const QFont twelve = w->widget()->font();
    EXPECT_EQ(twelve.pointSize(), 12);
    // The layout keeps the new font's units when the user resizes the window.
    w->widget()->resize(w->widget()->size() * 1.2);
    QApplication::processEvents();
    // Only the size is compared: in a window made a fifth larger the button may move, but it still
    // measures 50 by 14 units of the 12-point font.
    EXPECT_EQ(w->controlWidget(3)->size(), rt::dialogunits::toPixels(ButtonAt, twelve).size());
    w->kill();
    AnyFont_FontSize() = kept;
}

TEST_F(AnyFontTest, OwnFontOrDisabledManagerKeepsTheLayout)
{
    // Two ways to leave a window alone: an enabled manager given nothing but defaults, and a
    // disabled one that is asked for another face at 14 points and must ignore it.
    for (const bool disabled : {false, true}) {
        SCOPED_TRACE(disabled ? "disabled" : "the window's own font");
        auto w = designedWindow();
        ASSERT_TRUE(w->init());
        const QRect button = w->controlWidget(3)->geometry();
        const QSize size = w->widget()->size();
        ANYFONT font;
        if (disabled)
            font.DISABLE();
        font.SETWINDOW(*w, disabled ? QStringLiteral("Liberation Serif") : QString(), disabled ? 14 : -1, -1, -1, -1);
        // SETWINDOW leaves the manager inited even when nothing changes on screen, but not when it
        // was disabled beforehand.
        EXPECT_EQ(font.isInited(), !disabled);
        EXPECT_EQ(w->widget()->font().pointSize(), 8);
        EXPECT_EQ(w->controlWidget(3)->geometry(), button);
        EXPECT_EQ(w->widget()->size(), size);
        w->kill();
    }
}

TEST_F(AnyFontTest, FrameMenuBarAndToolbarKeepTheirFonts)
{
    rt::AppFrame frame(QStringLiteral("Orva"));
    (void)frame.addMenu(QStringLiteral("&File"));
    (void)frame.addToolButton(QStringLiteral("document-new"), QStringLiteral("New"), [] {});
    QMainWindow *w = frame.widget();
    ASSERT_TRUE(w);
    QToolBar *bar = w->findChild<QToolBar *>();
    ASSERT_TRUE(bar);
    ANYFONT font;
    // Qt children normally take over their parent's font, so setting 12 points on the main window
    // alone would reach the menu bar and toolbar too; the checks below hold them at 8.
    font.SETWINDOW(frame, QString(), 12, -1, -1, -1);
    EXPECT_EQ(w->font().pointSize(), 12);
    EXPECT_EQ(w->menuBar()->font().pointSize(), 8);
    EXPECT_EQ(bar->font().pointSize(), 8);
}

TEST_F(AnyFontTest, WindowComesBackAtItsPlaceInTheSameDataSetOnly)
{
    rt::test::TempDir setA, setB;
    const QString start = QDir::currentPath();
    const QRect placed(120, 90, 520, 310);

    // The placement is kept in orva.INI in the current directory, so changing the directory stands
    // for opening another data set.
    ASSERT_TRUE(QDir::setCurrent(setA.path()));
    auto first = designedWindow(QStringLiteral("TestPlaced"));
    ASSERT_TRUE(first->init());
    // The call comes after init, when the widget exists, and before the window is moved; the new
    // place is in the INI file once kill has returned.
    zrv01::WindowPlacement::keep(*first, first->procedureName());
    const QSize designed = first->widget()->size();
    first->widget()->move(placed.topLeft());
    first->widget()->resize(placed.size());
    QApplication::processEvents();
    first->kill();
    EXPECT_EQ(rt::IniFile(QStringLiteral("orva.INI")).intValue(u"TestPlaced", u"Width"), placed.width());

    auto again = designedWindow(QStringLiteral("TestPlaced"));
    ASSERT_TRUE(again->init());
    zrv01::WindowPlacement::keep(*again, again->procedureName());
    // move sets pos, which counts any window decoration, while geometry does not; pos with size is
    // therefore the pair that matches the move and resize above.
    EXPECT_EQ(QRect(again->widget()->pos(), again->widget()->size()), placed);
    again->kill();

    ASSERT_TRUE(QDir::setCurrent(setB.path()));
    auto other = designedWindow(QStringLiteral("TestPlaced"));
    ASSERT_TRUE(other->init());
    zrv01::WindowPlacement::keep(*other, other->procedureName());
    // The second data set has no entry for this window, so it stays at its designed size although
    // the procedure name is the same.
    EXPECT_EQ(other->widget()->size(), designed);
    other->kill();
    ASSERT_TRUE(QDir::setCurrent(start));
}

} // namespace

namespace {

// A window whose design has grown since its size was kept opens at least at its designed size,
// in the frame as on its own.
TEST_F(AnyFontTest, AKeptSizeSmallerThanTheDesignNeverCutsTheWindow)
{
    rt::test::TempDir set;
    const QString start = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(set.path()));
    {
        // The inner scope ends this IniFile object before a window reads the kept values.
        rt::IniFile ini(QStringLiteral("orva.INI"));
        ASSERT_TRUE(ini.setValue(u"TestGrown", u"XPos", QStringLiteral("10")));
        ASSERT_TRUE(ini.setValue(u"TestGrown", u"YPos", QStringLiteral("10")));
        ASSERT_TRUE(ini.setValue(u"TestGrown", u"Width", QStringLiteral("60")));
        ASSERT_TRUE(ini.setValue(u"TestGrown", u"Height", QStringLiteral("40")));
    }
    for (const bool inFrame : {false, true}) {
        // Declared before the window so that it outlives it: locals are destroyed in reverse
        // order.
        std::optional<rt::AppFrame> frame;
        if (inFrame) {
            frame.emplace(QStringLiteral("Orva"));
            frame->show();
        }
        auto w = designedWindow(QStringLiteral("TestGrown"));
        ASSERT_TRUE(w->init());
        // After init the minimum size is the designed size in pixels, the floor for whatever the
        // INI file holds.
        const QSize designed = w->widget()->minimumSize();
        // Guards the test itself: the kept width of 60 must really be below the design, or the
        // checks after restore would prove nothing.
        ASSERT_GT(designed.width(), 60);
        zrv01::WindowPlacement::restore(*w, w->procedureName());
        QApplication::processEvents();
        EXPECT_GE(w->widget()->width(), designed.width()) << "in the frame: " << inFrame;
        EXPECT_GE(w->widget()->height(), designed.height()) << "in the frame: " << inFrame;
        // In the frame the window's own frame holds the whole of it.
        if (QWidget *outer = w->widget()->parentWidget()) {
            // Both rectangles are in the parent's coordinates, so this fails if the outer frame
            // was sized from the kept 60 by 40 and cuts off the enlarged window. On its own the
            // window has no parent and the check is skipped.
            EXPECT_TRUE(outer->rect().contains(w->widget()->geometry())) << "in the frame: " << inFrame;
        }
        w->kill();
    }
    ASSERT_TRUE(QDir::setCurrent(start));
}

} // namespace
