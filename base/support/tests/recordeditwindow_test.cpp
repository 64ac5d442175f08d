// The record edit window as a user meets it: rows opened for typing, keys that move between them,
// Save and Cancel with their questions and results, long values, reading only, the refusal of
// values a field cannot hold, pictures widened to fit, export names and the kept geometry.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "base/dictionary/dictionary.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/tests/dictionarytestsupport.h"
#include "base/dictionary/tests/messageboxes.h"
#include "base/support/prorecordeditclass.h"
#include "base/support/recordgroup.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/relationmanager.h"
#include "runtime/testsupport/windowhelpers.h"

namespace {

using rt::FieldType;
using namespace rt::test;

// Rows count from 1, as currentRow() does, and match the field numbers used with record.text().
constexpr int CodeRow = 1, CountRow = 2, AmountRow = 3, NoteRow = 4;

// Code STRING(4), Count ULONG, Amount REAL, Note STRING(300), Big STRING(5000).
class RecordEditWindowTest : public WindowTest
{
protected:
    // The record works directly on the bytes of buffer, so buffer is declared before it and must
    // not be resized. The sizes add up to the offsets in the layout: Note starts at 4+4+8 = 16 and
    // Big at 316.
    RecordEditWindowTest()
        : workDirectory(), buffer(4 + 4 + 8 + 300 + 5000, 0),
          record(buffer.data(), int(buffer.size()),
                 {{"T:CODE", FieldType::String, 0, 4},
                  {"T:COUNT", FieldType::ULong, 4, 4},
                  {"T:AMOUNT", FieldType::Real, 8, 8},
                  {"T:NOTE", FieldType::String, 16, 300},
                  {"T:BIG", FieldType::String, 316, 5000}})
    {
        // The arguments are the field number, the element number and the value as text; a field
        // without dimensions is element 1.
        record.setText(1, 1, QStringLiteral("17"));
        record.setText(2, 1, QStringLiteral("5"));
        record.setText(3, 1, QStringLiteral("12.5"));
        record.setText(4, 1, QString());
        record.setText(5, 1, QStringLiteral("keep me"));
        // No relation and no key: these tests edit a record in memory through EDIT(record, title),
        // and the file manager takes no part.
        editor.INIT(nullptr, 0, record, QStringLiteral("Test"));
        editor.SETFIELD("T:Code", "STRING", "@s4");
        editor.SETFIELD("T:Count", "ULONG", "@n13");
        editor.SETFIELD("T:Amount", "REAL", "@n10.2");
        editor.SETFIELD("T:Note", "STRING", "@s300");
        editor.SETFIELD("T:Big", "STRING", "@s5000");
    }

    // Runs EDIT on a procedure thread, because it returns only when the window closes, and comes
    // back once the window is up. The outcome is left in result and ended, so a test that starts
    // twice has to clear ended in between, or finished() would return at once.
    void start(const QString &title = QStringLiteral("Insert"))
    {
        caption = QStringLiteral("Edit ") + title;
        ASSERT_TRUE(rt::ProcedureThreads::start([this, title] {
            result = editor.EDIT(record, title);
            ended = true;
        }));
        ASSERT_TRUE(pumpUntil([&] { return topLevel(caption) != nullptr; }));
        pump();
    }
    // Looked up by caption on each call, since every start() brings a new window; it gives null
    // when none is open.
    QWidget *window() const { return topLevel(caption); }
    QTreeWidget *list() const { return window()->findChild<QTreeWidget *>(); }
    // The window may hold several line edits, so the visible one is taken as the open row's entry.
    // Null means that no row is open in a line edit, for instance while the multi-line control is
    // showing.
    QLineEdit *entry() const
    {
        for (QLineEdit *e : window()->findChildren<QLineEdit *>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
    QPlainTextEdit *text() const
    {
        auto *t = window()->findChild<QPlainTextEdit *>();
        return t && t->isVisible() ? t : nullptr;
    }
    QPushButton *button(const QString &label) const { return buttonIn(window(), label); }
    int currentRow() const { return list()->indexOfTopLevelItem(list()->currentItem()) + 1; }
    // The key goes to the control that is open, the multi-line one first, and not to the window.
    // Events are then pumped so that a move to another row has happened before the test looks.
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QWidget *target = text() ? static_cast<QWidget *>(text()) : entry();
        ASSERT_TRUE(target);
        QTest::keyClick(target, k, m);
        pump();
    }
    // Selecting everything first makes the typed text replace the old value. Nothing leaves the
    // row here; the test does that with a key or a button.
    void typeValue(const QString &value)
    {
        ASSERT_TRUE(entry());
        entry()->selectAll();
        QTest::keyClicks(entry(), value);
    }
    void press(const QString &label)
    {
        ASSERT_TRUE(button(label)) << label.toStdString();
        button(label)->click();
        pump();
    }
    bool finished() { return pumpUntil([&] { return ended; }); }
    QString field(int n) { return record.text(n, 1); }

    dicttest::DataSet workDirectory;   // the current directory, where the window keeps its font
    std::vector<unsigned char> buffer;
    RecordGroup record;
    PRORECORDEDITCLASS editor;
    QString caption;
    // Starts at -1 because 0, 1 and 2 are all results that EDIT can give.
    int result = -1;
    bool ended = false;
};

} // namespace

TEST_F(RecordEditWindowTest, SaveWithoutChangesAsksNothing)
{
    // Confirmation is on, yet no question is expected since nothing was typed. The result is still
    // 2, the one that goes with CASCADEUPDATES 1, so it does not depend on a change.
    editor.CONFIRMSAVE = 1;
    editor.CASCADEUPDATES = 1;
    dicttest::MessageBoxes boxes;
    start();
    EXPECT_EQ(list()->topLevelItemCount(), 4);   // the field of 5000 bytes is not listed
    ASSERT_TRUE(entry());
    EXPECT_EQ(entry()->text().trimmed(), QStringLiteral("17"));   // the first row opens at once
    press(QStringLiteral("&Save"));
    ASSERT_TRUE(finished());
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(boxes.shown().empty());
}

// Result 1 is a plain save, 2 a save with cascade and 0 no save. Settings 0 and 1 decide this
// silently; setting 2 asks, and the answer decides.
TEST_F(RecordEditWindowTest, SaveResultsByCascadeSetting)
{
    const struct
    {
        int cascade;
        const char *click;          // the answer to "Record changed - Save changes"; none: not asked
        int result;
        const char *count;
    } cases[] = {
        {0, nullptr, 1, "7"}, {1, nullptr, 2, "7"}, {2, "Cascade", 2, "7"}, {2, "Yes", 1, "7"}, {2, "No", 0, "5"},
    };
    for (const auto &c : cases) {
        // The trace number tells the cases apart: the setting times ten plus the character code of
        // the answer's first letter, so 2 with Yes is 20 + 89 = 109, and setting 1 without a
        // question is 10 + 45 = 55.
        SCOPED_TRACE(c.cascade * 10 + (c.click ? c.click[0] : '-'));
        // The case before may have saved 7, and typing 7 over 7 would be no change.
        record.setText(2, 1, QStringLiteral("5"));
        editor.CASCADEUPDATES = quint8(c.cascade);
        ended = false;
        // Created before the window opens, so that it is in place to answer and record the
        // question when OK is pressed.
        dicttest::MessageBoxes boxes(c.click ? QString::fromLatin1(c.click) : QString());
        start();
        // Without confirmation the Save button reads OK.
        EXPECT_TRUE(button(QStringLiteral("OK")));
        key(Qt::Key_Tab);
        EXPECT_EQ(currentRow(), CountRow);
        typeValue(QStringLiteral("7"));
        press(QStringLiteral("OK"));
        ASSERT_TRUE(finished());
        EXPECT_EQ(result, c.result);
        // After No the record still holds 5: typed text stays in the window until a save is
        // accepted.
        EXPECT_EQ(field(2), QString::fromLatin1(c.count));
        if (c.click) {
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("Confirm"));
            EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Record changed - Save changes"));
        } else {
            EXPECT_TRUE(boxes.shown().empty());
        }
        // Finishes this case's thread before the next one starts its own.
        endProcedureThreads();
    }
}

TEST_F(RecordEditWindowTest, KeysMoveBetweenRowsAndOntoTheButtons)
{
    start();
    // Down and Return both go one row on: from Code to Count, then to Amount.
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_EQ(currentRow(), AmountRow);
    key(Qt::Key_Escape);                    // one row up, the typed text kept
    EXPECT_EQ(currentRow(), CountRow);
    // End without Ctrl leaves the rows for the Save button, which reads OK here as CONFIRMSAVE is
    // not set.
    key(Qt::Key_End);
    EXPECT_EQ(window()->focusWidget(), button(QStringLiteral("OK")));
    // Giving the list the focus opens the current row again, but not at once. The wait is needed
    // because key() requires an open control.
    list()->setFocus();
    pump();
    ASSERT_TRUE(pumpUntil([&] { return entry() != nullptr; }));
    key(Qt::Key_Home);
    EXPECT_EQ(currentRow(), CodeRow);
    key(Qt::Key_Backtab);                   // before the first row: Cancel
    EXPECT_EQ(window()->focusWidget(), button(QStringLiteral("&Cancel")));
    list()->setFocus();
    ASSERT_TRUE(pumpUntil([&] { return entry() != nullptr; }));
    // With Ctrl, End goes to the last row instead of to the button.
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(currentRow(), NoteRow);
    ASSERT_TRUE(text());                    // 300 bytes: the multi-line control
    key(Qt::Key_Tab);                       // past the last row: Save
    EXPECT_EQ(window()->focusWidget(), button(QStringLiteral("OK")));
    press(QStringLiteral("&Cancel"));
    ASSERT_TRUE(finished());
    // Keys alone changed no value, so Cancel closes without a question and gives 0.
    EXPECT_EQ(result, 0);
}

TEST_F(RecordEditWindowTest, LongValuesAreEditedOnSeveralLinesAndTheLongestKeepTheirValue)
{
    start();
    key(Qt::Key_End, Qt::ControlModifier);
    ASSERT_TRUE(text());
    QTest::keyClicks(text(), QStringLiteral("line one"));
    // Sent straight to the control. The same key moves on from a single-line entry, but here it
    // has to stay inside the text, which the row check below confirms.
    QTest::keyClick(text(), Qt::Key_Return);   // a new line, not the next row
    QTest::keyClicks(text(), QStringLiteral("line two"));
    pump();
    EXPECT_EQ(currentRow(), NoteRow);
    press(QStringLiteral("OK"));
    ASSERT_TRUE(finished());
    EXPECT_EQ(result, 1);
    // The line break is stored as a single newline character.
    EXPECT_EQ(field(4), QStringLiteral("line one\nline two"));
    // Big has no row in the window, so a save must leave its bytes as they were.
    EXPECT_EQ(field(5), QStringLiteral("keep me"));
}

TEST_F(RecordEditWindowTest, ValuesTheFieldCannotHoldAreRefusedWhereTheyWereTyped)
{
    // Count is a ULONG, which holds 0 to 4294967295: one value fails as text, one lies above the
    // range and one below it.
    const struct
    {
        const char *typed;
        const char *says;
    } refused[] = {
        {"abc", "is not a number"},
        {"99999999999", "outside the range"},   // more than an unsigned 32-bit field holds
        {"-1", "outside the range"},
    };
    start();
    key(Qt::Key_Tab);
    for (const auto &r : refused) {
        SCOPED_TRACE(r.typed);
        // A fresh recorder for each value, so that the count of one below belongs to this refusal
        // alone.
        dicttest::MessageBoxes boxes;
        typeValue(QString::fromLatin1(r.typed));
        key(Qt::Key_Tab);
        // The refusal is not necessarily shown by the time key() returns, so the test waits for
        // it.
        ASSERT_TRUE(pumpUntil([&] { return !boxes.shown().empty(); }));
        EXPECT_TRUE(boxes.shown()[0].text.contains(QLatin1String(r.says))) << boxes.shown()[0].text.toStdString();
        // Said once: the entry the box took the keys from does not refuse the value again.
        ASSERT_TRUE(pumpUntil([&] { return entry() && entry()->isEnabled(); }));
        pump();
        EXPECT_EQ(boxes.shown().size(), 1u) << boxes.shown().back().text.toStdString();
        EXPECT_EQ(currentRow(), CountRow);   // the row stays open
    }
    // After three refusals the same entry still takes a valid value, and Tab moves on again.
    typeValue(QStringLiteral("42"));
    key(Qt::Key_Tab);
    EXPECT_EQ(currentRow(), AmountRow);
    press(QStringLiteral("OK"));
    ASSERT_TRUE(finished());
    EXPECT_EQ(field(2), QStringLiteral("42"));
}

TEST_F(RecordEditWindowTest, ReadOnlyShowsCloseAndAsksNothing)
{
    editor.READONLY = 1;
    editor.CONFIRMSAVE = 1;
    dicttest::MessageBoxes boxes;
    start();
    // The button may be absent or merely hidden; either will do.
    EXPECT_FALSE(button(QStringLiteral("&Save")) && button(QStringLiteral("&Save"))->isVisible());
    ASSERT_TRUE(entry());
    EXPECT_TRUE(entry()->isReadOnly());
    press(QStringLiteral("&Close"));
    ASSERT_TRUE(finished());
    // Closing a read-only window gives the same result as Cancel, even with CONFIRMSAVE set.
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(RecordEditWindowTest, CancelAfterAChangeAsksAndNoGoesBackToTheRows)
{
    editor.CONFIRMSAVE = 1;
    start();
    // Typed into Code, the row that is open from the start.
    typeValue(QStringLiteral("AB"));
    {
        // This recorder answers No and is gone at the end of the block, so that the second Cancel
        // can be answered with Yes.
        dicttest::MessageBoxes boxes(QStringLiteral("No"));
        press(QStringLiteral("&Cancel"));
        ASSERT_TRUE(pumpUntil([&] { return !boxes.shown().empty(); }));
        EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Record changed - Discard changes"));
        EXPECT_EQ(boxes.shown()[0].defaultButton, QStringLiteral("Yes"));
        pump();
    }
    EXPECT_FALSE(ended);
    // The typed value has reached the list but not the record, which is why discarding needs no
    // undo of the buffer.
    EXPECT_EQ(list()->topLevelItem(0)->text(1).trimmed(), QStringLiteral("AB"));
    EXPECT_EQ(field(1), QStringLiteral("17"));
    {
        dicttest::MessageBoxes boxes(QStringLiteral("Yes"));
        press(QStringLiteral("&Cancel"));
        ASSERT_TRUE(finished());
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(field(1), QStringLiteral("17"));
}

TEST_F(RecordEditWindowTest, ANumberTooWideForItsPictureGetsAWiderOne)
{
    record.setText(3, 1, QStringLiteral("1234567.89"));
    // 1,234,567.89 takes 12 characters, so six positions cannot show it. EDIT works out a wider
    // picture and reports it first.
    editor.SETFIELD("T:Amount", "REAL", "@n6.2");
    // This local hides the fixture's member of the same name. The lambda sets the local one, so
    // the wait at the end reads it directly and does not use finished().
    bool ended = false;
    // start() is not used because it waits for the edit window, and here the list of changed
    // pictures comes first and holds EDIT until it is closed.
    ASSERT_TRUE(rt::ProcedureThreads::start([&] {
        result = editor.EDIT(record, QStringLiteral("Insert"));
        ended = true;
    }));
    const QString changes = QStringLiteral("Pictures changed to fit field size or type");
    ASSERT_TRUE(pumpUntil([&] { return topLevel(changes) != nullptr; }));
    EXPECT_EQ(topLevel(QStringLiteral("Edit Insert")), nullptr);   // shown before the window opens
    topLevel(changes)->close();
    caption = QStringLiteral("Edit Insert");
    ASSERT_TRUE(pumpUntil([&] { return topLevel(caption) != nullptr; }));
    pump();
    // Two steps from Code: over Count to Amount.
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    ASSERT_TRUE(entry());
    EXPECT_EQ(entry()->text().trimmed(), QStringLiteral("1,234,567.89"));   // "@n13.2"
    press(QStringLiteral("OK"));
    ASSERT_TRUE(pumpUntil([&] { return ended; }));
    // The grouping commas belong to the picture only; the stored text has none.
    EXPECT_EQ(field(3), QStringLiteral("1234567.89"));
}

TEST_F(RecordEditWindowTest, TheNextEditOpensWhereTheLastClosed)
{
    start();
    window()->setGeometry(40, 50, 700, 420);
    pump();
    press(QStringLiteral("OK"));
    ASSERT_TRUE(finished());
    // Closing writes the geometry back into the editor object, and the next EDIT on that object
    // opens from it.
    EXPECT_EQ(editor.XPOS, 40);
    EXPECT_EQ(editor.WIDTH, 700);
    // Without this, the second finished() would be satisfied by the first run.
    ended = false;
    start();
    EXPECT_EQ(window()->geometry(), QRect(40, 50, 700, 420));
    press(QStringLiteral("&Cancel"));
    ASSERT_TRUE(finished());
}

// The name joins title and value with an underscore. Of a dotted title the part after the dot is
// used, so Land.Insert gives Insert, trailing blanks of the value are dropped, and a slash, which
// would separate directories, becomes an underscore.
TEST(RecordEditExport, ProposesTheTitleAndTheFirstValue)
{
    EXPECT_EQ(PRORECORDEDITCLASS::exportFileName(QStringLiteral("Insert"), QStringLiteral("17")), QStringLiteral("Insert_17"));
    EXPECT_EQ(PRORECORDEDITCLASS::exportFileName(QStringLiteral("Land.Insert"), QStringLiteral("17  ")),
              QStringLiteral("Insert_17"));
    EXPECT_EQ(PRORECORDEDITCLASS::exportFileName(QStringLiteral("Insert"), QStringLiteral("a/b")), QStringLiteral("Insert_a_b"));
}

TEST(RecordEditFlagForm, RefusesWithoutTheRecordItCanSave)
{
    zrv01::DictionaryInit();
    dicttest::DataSet dataSet;
    RecordGroup land = RecordGroup::ofFile(zrv01::fileDecl(zrv01::FileId::MrLand),
                                           zrv01::recordBuffer(zrv01::FileId::MrLand));
    PRORECORDEDITCLASS uninitialised;
    {
        dicttest::MessageBoxes boxes;
        // No INIT has been called, so EDIT refuses before it touches a file.
        EXPECT_EQ(uninitialised.EDIT(false), 0);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("proRecordEditClass"));
        EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Object not initialized"));
    }
    ASSERT_TRUE(zrv01::relate(zrv01::FileId::MrLand).open());
    PRORECORDEDITCLASS editor;
    // A key that is not unique could match several rows and is refused as such. The unique key
    // passes that check, but no row is found for the number 99 set below.
    const struct
    {
        int key;
        const char *text;
    } cases[] = {
        {LAND_FARMNUMBERKEY, "FileManager Fetch\nThe key is not unique"},
        {LAND_LANDNUMBERKEY, "FileManager Fetch\nMake sure to set the key values"},
    };
    for (const auto &c : cases) {
        editor.INIT(&zrv01::relate(zrv01::FileId::MrLand), c.key, land, QStringLiteral("MrLand"));
        zrv01::record<MrLandRecord>(zrv01::FileId::MrLand).LandNumber = 99;
        dicttest::MessageBoxes boxes;
        // Called on the test's own thread, which works because a refusal returns without opening
        // the edit window.
        EXPECT_EQ(editor.EDIT(false), 0);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("Error proRecordEditClass"));
        EXPECT_EQ(boxes.shown()[0].text, QString::fromLatin1(c.text));
        EXPECT_EQ(topLevel(QStringLiteral("Edit MrLand")), nullptr);
    }
    zrv01::relate(zrv01::FileId::MrLand).close();
}

TEST_F(RecordEditWindowTest, TheFlagFormFetchesEditsAndSavesThroughTheFileManager)
{
    // A data set of this test's own, set up before the thread opens the file.
    dicttest::DataSet dataSet;
    int saved = -1;
    QString stored;
    // Opening, inserting, editing and reading back all run on the one procedure thread; the test
    // thread only drives the window and reads saved and stored once ended is set.
    ASSERT_TRUE(rt::ProcedureThreads::start([&] {
        rt::RelationManager &relation = zrv01::relate(zrv01::FileId::MrLand);
        if (!relation.open())
            return;
        MrLandRecord &land = zrv01::record<MrLandRecord>(zrv01::FileId::MrLand);
        // The record is primed before the fields are filled in, so that the priming does not
        // overwrite them.
        zrv01::access(zrv01::FileId::MrLand).primeRecord();
        rt::toStringField(u"TOP", land.LandCode, sizeof land.LandCode);
        rt::toStringField(u"Top Block", land.Description, sizeof land.Description);
        if (!zrv01::access(zrv01::FileId::MrLand).insert())
            return;
        // Kept aside because the buffer is cleared twice below and the key is needed to find the
        // row again.
        const quint32 number = land.LandNumber;
        RecordGroup buffer = RecordGroup::ofFile(zrv01::fileDecl(zrv01::FileId::MrLand),
                                                 zrv01::recordBuffer(zrv01::FileId::MrLand));
        PRORECORDEDITCLASS flagForm;
        flagForm.INIT(&relation, LAND_LANDNUMBERKEY, buffer, QStringLiteral("MrLand"));
        // The buffer is blanked except for the key, so the Description shown in the window can
        // only have been fetched.
        std::memset(&land, ' ', sizeof land);
        land.LandNumber = number;
        saved = flagForm.EDIT(false);
        // Blanked again, so that stored comes from the file and not from what EDIT left in the
        // buffer.
        std::memset(&land, ' ', sizeof land);
        land.LandNumber = number;
        if (zrv01::access(zrv01::FileId::MrLand).fetch(LAND_LANDNUMBERKEY))
            stored = rt::clipString(rt::fromStringField(land.Description, sizeof land.Description));
        relation.close();
        ended = true;
    }));
    caption = QStringLiteral("Edit MrLand");
    // The wait also ends when the thread finishes early; the check for the window then reports
    // that EDIT never opened it.
    ASSERT_TRUE(pumpUntil([&] { return topLevel(caption) != nullptr || ended; }));
    ASSERT_TRUE(window());
    pump();
    EXPECT_EQ(list()->topLevelItem(3)->text(0), QStringLiteral("Description"));
    // Description is the fourth row, three steps from the first.
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Tab);
    typeValue(QStringLiteral("Lower Block"));
    press(QStringLiteral("OK"));
    ASSERT_TRUE(finished());
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(stored, QStringLiteral("Lower Block"));
}
