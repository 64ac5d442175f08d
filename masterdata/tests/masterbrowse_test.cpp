// The master browse's rights, delete and lookup over the real files: access refused before
// anything opens, a refused Change that no button, key or double-click reaches, a restricted
// delete refused with its message, and the lookup answer.
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/tradefiles.h"
#include "base/services/windowplacement.h"
#include "masterdata/masterprocedures.h"
#include "masterdatafixture.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/testsupport/fakesecurityui.h"
#include "runtime/ui/window.h"

using mdtest::setText;
using mdtest::text;

namespace {

// The fields go into the shared record buffer after primeRecord and before insert, so RPICK() has
// to be free for use when this is called. A failed ASSERT only leaves this helper: the calling
// body still runs its browse, and the missing row then shows up as a waitOpen that never reaches
// its count.
void addPicker(const char *code, const char *name)
{
    ASSERT_TRUE(RELATE_MrPick().open());
    ACCESS_MrPick().primeRecord();
    setText(RPICK().PickCode, code);
    setText(RPICK().Name, name);
    ASSERT_TRUE(RELATE_MrPick().insert());
    RELATE_MrPick().close();
}

using MasterBrowseTest = mdtest::MasterTest;

TEST_F(MasterBrowseTest, RefusedAccessOpensNothingAndLeavesTheLookupBufferAlone)
{
    // The first digit is the right to open the procedure at all. Here it is 0 while the others
    // stay 1, so the refusal can only come from that one.
    logIn({{"Pickers", "0111"}});
    int response = 0;
    QString codeAfter;
    start([&] {
        // A known value goes in before the call, so a lookup that touched the buffer on its way to
        // being refused would show.
        setText(RPICK().PickCode, "KEEP");
        GLOBALREQUEST() = RequestSelect;
        PICKERS();
        response = GLOBALRESPONSE();
        codeAfter = text(RPICK().PickCode);
    });
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(response, ResponseCancelled);
    EXPECT_EQ(codeAfter, "KEEP");
    EXPECT_EQ(m_window, nullptr);
    ASSERT_EQ(m_user->ui().messages.size(), 1);
    EXPECT_TRUE(m_user->ui().messages.front().contains("Access", Qt::CaseInsensitive))
        << qPrintable(m_user->ui().messages.front());
}

TEST_F(MasterBrowseTest, ARefusedChangeIsReachedByNoButtonKeyOrDoubleClick)
{
    mdtest::MessageBoxes boxes;
    // The third digit is Change: this user may open the browse, insert and delete, but not edit.
    logIn({{"Pickers", "1101"}});
    start([] {
        addPicker("P1", "Piet");
        addPicker("P2", "Sarie");
        PICKERS();
    });
    ASSERT_TRUE(waitOpen(2));
    // In this browse controls 3, 4 and 5 are Insert, Change and Delete, and control 2 is the
    // Select of a lookup.
    EXPECT_TRUE(m_window->isEnabled(3));
    EXPECT_FALSE(m_window->isEnabled(4));   // though the list has rows
    EXPECT_TRUE(m_window->isEnabled(5));

    m_window->post(rt::Event::Accepted, 4);                       // the button
    QTest::keyClick(list(), Qt::Key_Return);                      // the key on the list
    QTreeWidget *tree = list();
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(0)).center());
    (void)m_window->toolbarPressed(rt::ToolbarButton::Change);   // the frame's button
    // An editor that must not appear cannot be waited for, so everything queued by the four
    // attempts is handled first and only then checked.
    settle();
    EXPECT_EQ(editor(0), nullptr);
    EXPECT_EQ(editor(1), nullptr);
    EXPECT_FALSE(m_window->isEnabled(4));
    // The key on the list says what was refused; the disabled button cannot be pressed.
    ASSERT_TRUE(waitFor([&] { return boxes.count() >= 1; }));
    settle();
    for (const QString &shown : boxes.shown())
        EXPECT_TRUE(shown.contains("\"Edit\"")) << qPrintable(shown);
    // The number of refusals so far is not fixed, so the later checks count from here. With 1 box
    // up to now, the Delete refusal is at index 1, the Insert refusal at index 2, and the awaited
    // count is 3.
    const int refusals = boxes.count();

    // Insert is allowed and still works.
    m_window->post(rt::Event::Accepted, 3);
    settle();
    EXPECT_NE(editor(0), nullptr);
    // Escape abandons the new row, which is why the file still holds 2 records at the end.
    QTest::keyClick(editor(0), Qt::Key_Escape);
    settle();

    // Rights withdrawn meanwhile take effect when the window next gains the focus.
    m_user->setRights("Pickers", "1000");
    m_window->post(rt::Event::GainFocus);
    m_window->post(rt::Event::GainFocus);
    settle();
    EXPECT_FALSE(m_window->isEnabled(3));
    EXPECT_FALSE(m_window->isEnabled(5));
    // Pressing the disabled Insert button must stay silent: the exact count awaited below leaves
    // room for the two keys' messages and no third one.
    m_window->post(rt::Event::Accepted, 3);
    settle();
    EXPECT_EQ(editor(0), nullptr);
    QTest::keyClick(list(), Qt::Key_Delete);
    QTest::keyClick(list(), Qt::Key_Insert);
    ASSERT_TRUE(waitFor([&] { return boxes.count() == refusals + 2; })) << qPrintable(boxes.shown().join('\n'));
    EXPECT_TRUE(boxes.shown()[refusals].contains("\"Delete\"")) << qPrintable(boxes.shown()[refusals]);
    EXPECT_TRUE(boxes.shown()[refusals + 1].contains("\"Insert\"")) << qPrintable(boxes.shown()[refusals + 1]);
    EXPECT_EQ(editor(0), nullptr);

    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
    // Counted after the procedure has ended, from the file itself and not from the list, so an
    // insert or delete that the list did not show would be found too.
    EXPECT_EQ(records(ACCESS_MrPick()), 2);
}

TEST_F(MasterBrowseTest, AViewOnlyBrowseChangesNothing)
{
    // All rights are granted, so it is the View request alone that must stop the buttons and keys.
    logIn({{"Pickers", "1111"}});
    start([] {
        addPicker("P1", "Piet");
        GLOBALREQUEST() = RequestView;
        PICKERS();
    });
    ASSERT_TRUE(waitOpen(1));
    for (int button : {3, 4, 5})
        m_window->post(rt::Event::Accepted, button);
    QTest::keyClick(list(), Qt::Key_Insert);
    QTest::keyClick(list(), Qt::Key_Return);
    settle();
    EXPECT_EQ(editor(0), nullptr);
    EXPECT_EQ(m_window->rowCount(1), 1);
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(records(ACCESS_MrPick()), 1);
}

TEST_F(MasterBrowseTest, DeleteAsksAndARestrictedDeleteIsRefusedWithItsMessage)
{
    logIn({{"Pickers", "1111"}});
    start([] {
        addPicker("P1", "Piet");      // a delivery line names him
        addPicker("P2", "Sarie");
        ASSERT_TRUE(RELATE_MrDelND().open());
        ACCESS_MrDelND().primeRecord();
        // The line refers to the picker by the number 1 and not by the code P1. P1 must therefore
        // stay the first picker added, or the restricted delete below would meet a picker that
        // nothing uses.
        DELND().PickByCode = 1;
        ASSERT_TRUE(ACCESS_MrDelND().insert());
        RELATE_MrDelND().close();
        PICKERS();
    });
    ASSERT_TRUE(waitOpen(2));
    {
        // No: nothing changes.
        mdtest::MessageBoxes boxes(QStringLiteral("&No"));
        // The list opens with the first row, P1, highlighted, and the delete acts on that row.
        m_window->post(rt::Event::Accepted, 5);
        ASSERT_TRUE(waitFor([&] { return boxes.count() == 1; }));
        settle();
        EXPECT_TRUE(boxes.shown().front().startsWith("Confirm Delete!")) << qPrintable(boxes.shown().front());
        EXPECT_EQ(m_window->rowCount(1), 2);
    }
    {
        // Yes on the picker a delivery line names: refused, and nothing goes.
        mdtest::MessageBoxes boxes(QStringLiteral("&Yes"));
        // Each watcher lives in its own block, so the one that answers No is gone before this one
        // starts to answer Yes.
        m_window->post(rt::Event::Accepted, 5);
        // The refusal is reported to the fixture's error sink and not in a message box, so the
        // wait looks there.
        ASSERT_TRUE(waitFor([&] { return !m_errors.messages().empty(); }));
        settle();
        ASSERT_FALSE(m_errors.messages().empty());
        EXPECT_EQ(m_errors.messages().back().title, "Referential Integrity Delete Error");
        EXPECT_EQ(m_errors.messages().back().procedure, "Pickers");
        EXPECT_EQ(m_window->rowCount(1), 2);
        EXPECT_EQ(records(ACCESS_MrPick()), 2);
        EXPECT_EQ(records(ACCESS_MrDelND()), 1);

        // Yes on one that nothing uses: it goes.
        QTest::keyClick(list(), Qt::Key_Down);
        settle();
        // Emptied so that the check after the second delete sees only what that delete reported.
        m_errors.clear();
        m_window->post(rt::Event::Accepted, 5);
        // The 2 boxes are the two confirmations, one for the refused delete and one for this
        // delete. The row count is awaited as well, because the list changes only after the
        // answer.
        ASSERT_TRUE(waitFor([&] { return boxes.count() == 2 && m_window->rowCount(1) == 1; }));
        EXPECT_TRUE(m_errors.messages().empty());
        EXPECT_EQ(m_window->rowCount(1), 1);
    }
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(records(ACCESS_MrPick()), 1);
}

TEST_F(MasterBrowseTest, LookupLeavesTheChosenRecordAndCloseCancels)
{
    logIn({{"Pickers", "1111"}});
    for (const bool choose : {true, false}) {
        SCOPED_TRACE(choose ? "Select" : "Close");
        // waitEnded would return at once in the second round if the flag were left over from the
        // first.
        m_ended = false;
        int response = 0;
        QString chosen;
        start([&] {
            // Both rounds use the same files, so the pickers are added once; adding them again
            // would break the row count of 2 awaited below.
            if (choose) {
                addPicker("P1", "Piet");
                addPicker("P2", "Sarie");
            }
            GLOBALREQUEST() = RequestSelect;
            PICKERS();
            // The answer and the buffer are read inside the body, directly after the browse
            // returns and before anything else can change them.
            response = GLOBALRESPONSE();
            chosen = text(RPICK().Name);
        });
        ASSERT_TRUE(waitOpen(2));
        EXPECT_FALSE(m_window->isHidden(2));
        // Moving off the first row makes the answer telling: Sarie can only come from the
        // highlighted row, not from the row the list opened on.
        QTest::keyClick(list(), Qt::Key_Down);
        settle();
        m_window->post(rt::Event::Accepted, choose ? 2 : m_window->number("?Close"));
        ASSERT_TRUE(waitEnded());
        EXPECT_EQ(response, choose ? ResponseCompleted : ResponseCancelled);
        if (choose) {
            EXPECT_EQ(chosen, "Sarie");
        }
    }
}

// With the window services every window has, a browse opens where it was when it last closed.
TEST_F(MasterBrowseTest, ReopensWhereItWasClosed)
{
    // Installed ahead of both rounds, since the first one must store the place that the second one
    // reads.
    zrv01::installWindowServices();
    logIn({{"VatRates", "1111"}});
    const QRect place(140, 90, 520, 330);
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second ? "reopened" : "first");
        m_ended = false;
        start([] { VATRATES(); });
        ASSERT_TRUE(waitOpen());
        // The place belongs to the outermost widget around the browse, so that one is moved and
        // measured, not the browse's own widget.
        QWidget *outer = m_window->widget()->window();
        if (second) {
            EXPECT_EQ(outer->pos(), place.topLeft());
            EXPECT_EQ(outer->size(), place.size());
        } else {
            outer->move(place.topLeft());
            outer->resize(place.size());
            // The move and the resize must have been handled before Close, or the place stored
            // could be an earlier one.
            settle();
        }
        m_window->post(rt::Event::Accepted, m_window->number("?Close"));
        ASSERT_TRUE(waitEnded());
    }
}

} // namespace
