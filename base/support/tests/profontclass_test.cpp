// The font chooser on an open window: the caller's font touches no file, a window's own font is
// kept per window name, scaling always starts from the design, and a maximised window is left alone.
#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <gtest/gtest.h>

#include "base/dictionary/tests/dictionarytestsupport.h"
#include "base/dictionary/tests/messageboxes.h"
#include "base/support/proattributeclass.h"
#include "base/support/profontclass.h"
#include "runtime/testsupport/windowhelpers.h"
#include "runtime/ui/window.h"

namespace {

using namespace rt::test;

// Runs `body` with an open window of a list and two buttons placed absolutely.
void withWindow(const std::function<void(rt::Window &)> &body)
{
    // Set by the procedure thread and awaited below. The lambda captures by reference, so this
    // function has to wait for it before returning.
    bool ended = false;
    ASSERT_TRUE(rt::ProcedureThreads::start([&] {
        rt::Window w(QStringLiteral("Window"), QStringLiteral("Fonts"), QSize(200, 120));
        // Controls are numbered from 1 in the order they are added: the list is 1, OK is 2 and
        // Cancel is 3. The tests rely on this when they ask for controlWidget(2).
        w.add({.type = rt::ControlType::List, .format = QStringLiteral("80L(2)|M~Name~@s20@"), .at = QRect(4, 4, 190, 90)});
        w.add({.type = rt::ControlType::Button, .text = QStringLiteral("OK"), .at = QRect(100, 100, 40, 14)});
        w.add({.type = rt::ControlType::Button, .text = QStringLiteral("Cancel"), .at = QRect(150, 100, 40, 14)});
        // If the window does not open, the body is skipped, but kill() and the flag still follow,
        // so the wait below can end.
        if (w.init())
            body(w);
        w.kill();
        ended = true;
    }));
    // Events are pumped while waiting, as the window needs them to work.
    ASSERT_TRUE(pumpUntil([&] { return ended; }));
}

QString designedFamily()
{
    // The family a plain widget gets by default. Passing it to INIT or SET leaves the size as the
    // part that changes.
    return QWidget().font().family();
}

} // namespace

class FontChooser : public WindowTest
{
protected:
    // Setting files are written to this directory, so each test starts without fonts kept by
    // another.
    dicttest::DataSet dataSet;   // the current directory
};

TEST_F(FontChooser, TheCallersFontTouchesNoFile)
{
    withWindow([](rt::Window &w) {
        PROFONTCLASS font;
        // A family and a size given here are used as they are, with no setting read or written.
        font.INIT(w, QStringLiteral("buildkeys"), designedFamily(), 14);
        EXPECT_EQ(font.FONTSIZE, 14);
        EXPECT_EQ(w.widget()->font().pointSize(), 14);
    });
    EXPECT_TRUE(QDir(dataSet.path()).entryList({QStringLiteral("*.xml")}, QDir::Files).isEmpty());
}

TEST_F(FontChooser, AWindowsOwnFontIsKeptUnderItsName)
{
    // The name is built from "setting_", "font_" and the window name passed to INIT.
    const QString file = QDir(dataSet.path()).filePath(QStringLiteral("setting_font_Find.xml"));
    int designedSize = 0;
    withWindow([&](rt::Window &w) {
        PROFONTCLASS font;
        font.INIT(w, QStringLiteral("Find"));
        // Read before SET, so it holds the size the window was designed with; the later checks add
        // 4 to it.
        designedSize = font.DEFAULTFONTSIZE;
        EXPECT_TRUE(QFileInfo::exists(file));      // written with the designed font
        EXPECT_EQ(font.FONTSIZE, designedSize);
        font.SET(font.PFONTNAME, designedSize + 4);
    });
    PROATTRIBUTECLASS kept;
    // Opens the same file by its setting name, "font_Find", to check the stored value without
    // going through the font class.
    kept.INIT(QStringLiteral("font_Find"), dataSet.path());
    EXPECT_EQ(kept.VALUE(QStringLiteral("FontSize")).toInt(), designedSize + 4);
    withWindow([&](rt::Window &w) {
        PROFONTCLASS font;
        // A new object on a new window: the bigger size can only come from the file.
        font.INIT(w, QStringLiteral("Find"));
        EXPECT_EQ(font.FONTSIZE, designedSize + 4);
    });
}

TEST_F(FontChooser, ABiggerFontAndBackGivesTheDesignedLayout)
{
    withWindow([](rt::Window &w) {
        PROFONTCLASS font;
        font.INIT(w, QStringLiteral("x"), designedFamily(), 9);
        // Measured after INIT at size 9, so this is the layout that a return to 9 must give back.
        const QSize designed = w.widget()->size();
        const QRect okDesigned = w.controlWidget(2)->geometry();
        font.SET(designedFamily(), 18);
        EXPECT_GT(w.widget()->width(), designed.width());
        EXPECT_GT(w.controlWidget(2)->x(), okDesigned.x());
        // Entry 0 is the list, and its columns are scaled along with its outer width.
        EXPECT_GT(font.FONTCONTROLQ->at(0).LISTCOLUMNQ->at(0).NEWWIDTH, font.FONTCONTROLQ->at(0).LISTCOLUMNQ->at(0).OLDWIDTH);
        font.SET(designedFamily(), 9);
        // Exact equality holds because each change is worked out from the OLD values. Scaling 9 to
        // 18 and back from the last result could leave rounding errors.
        EXPECT_EQ(w.widget()->size(), designed);
        EXPECT_EQ(w.controlWidget(2)->geometry(), okDesigned);
        for (const FontControlEntry &e : *font.FONTCONTROLQ) {
            EXPECT_EQ(e.NEWXPOS, e.OLDXPOS);
            EXPECT_EQ(e.NEWWIDTH, e.OLDWIDTH);
        }
        const int before = font.FONTSIZE;
        // Names are compared without regard to case or trailing blanks, so this counts as the same
        // font.
        font.SET(font.PFONTNAME.toUpper() + QStringLiteral("  "), before);   // the font in use: nothing
        EXPECT_EQ(w.widget()->size(), designed);
    });
}

TEST_F(FontChooser, AMaximisedWindowIsRefused)
{
    withWindow([](rt::Window &w) {
        PROFONTCLASS font;
        font.INIT(w, QStringLiteral("x"), designedFamily(), 9);
        w.widget()->window()->showMaximized();
        dicttest::MessageBoxes boxes;
        // The refusal comes before any choice is offered: SELECT shows one box and returns with
        // the size still 9.
        font.SELECT();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("Denied"));
        EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Cannot set if window maximized\n\nReset size and ask again"));
        EXPECT_EQ(font.FONTSIZE, 9);
    });
}
