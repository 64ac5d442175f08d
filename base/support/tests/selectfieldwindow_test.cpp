// The field picker: a column, a table or a run of columns (on new lines when asked), where it
// starts for a given name, and that the next picker starts where the last one was closed.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "base/support/describeallfiles.h"
#include "base/support/prodictionaryclass.h"
#include "runtime/testsupport/windowhelpers.h"

namespace {

using namespace rt::test;

// Two small files with known fields. The picker remembers its last place between calls, so the
// order of the picks within a test matters.
class FieldPicker : public WindowTest
{
protected:
    void SetUp() override
    {
        dictionary.SETFILEDEFQ(files);
        dictionary.ADDFILE("MrOne", "First file", "One", "SQLite");
        // ADDFIELD adds to the file named last, so these five belong to MrOne and X to MrTwo.
        for (const char *f : {"A", "B", "C", "D", "E"})
            dictionary.ADDFIELD(f, QString(), "LONG", "@n-13");
        dictionary.ADDFILE("MrTwo", "Second file", "Two", "SQLite");
        dictionary.ADDFIELD("X", QString(), "LONG", "@n-13");
    }
    void TearDown() override
    {
        // The definitions are released while the queue still exists, ahead of the base class's own
        // clearing up.
        dictionary.FREEFILEDEFQ(files);
        WindowTest::TearDown();
    }

    // Recognised by its contents: a visible window with both a combo box and a tree.
    QWidget *picker() const
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->findChild<QComboBox *>() && w->findChild<QTreeWidget *>())
                return w;
        return nullptr;
    }
    // Opens the picker with `name`, lets `choose` act on it, and returns the name it left.
    QString pick(const QString &start, bool usePrefix, const std::function<void(QWidget *)> &choose)
    {
        QString name = start;
        bool ended = false;
        // SELECTFIELD blocks until the picker closes and writes its choice into name, which may be
        // read only after ended is set. So choose has to close the picker, by Select or otherwise.
        EXPECT_TRUE(rt::ProcedureThreads::start([&] {
            dictionary.SELECTFIELD(files, name, usePrefix);
            ended = true;
        }));
        EXPECT_TRUE(pumpUntil([&] { return picker() != nullptr; }));
        pump();
        choose(picker());
        EXPECT_TRUE(pumpUntil([&] { return ended; }));
        return name;
    }
    // Buttons are found by position: 1 is Table and 2 is All Columns.
    QRadioButton *radio(QWidget *w, int n) const { return w->findChildren<QRadioButton *>().at(n); }
    QTreeWidget *fields(QWidget *w) const { return w->findChild<QTreeWidget *>(); }
    // Takes a row counted from 1, while the tree counts from 0.
    void highlight(QWidget *w, int row)
    {
        fields(w)->setCurrentItem(fields(w)->topLevelItem(row - 1));
        pump();
    }

    FILEDEFQTYPE files;
    PRODICTIONARYCLASS dictionary;
};

} // namespace

TEST_F(FieldPicker, AColumnATableOrAllColumnsFromTheHighlightedOne)
{
    EXPECT_EQ(pick("One:B", true, [&](QWidget *w) {
                  EXPECT_EQ(fields(w)->currentItem()->text(0), QStringLiteral("B"));   // starts on the given field
                  highlight(w, 3);
                  buttonIn(w, QStringLiteral("&Select"))->click();
              }),
              QStringLiteral("One:C"));
    // The next picker starts on the file and field taken last.
    EXPECT_EQ(pick(QString(), false, [&](QWidget *w) {
                  EXPECT_EQ(fields(w)->currentItem()->text(0), QStringLiteral("C"));
                  // The first check box, On new line, is shown only while All Columns is chosen.
                  auto *onNewLine = w->findChildren<QCheckBox *>().at(0);
                  EXPECT_FALSE(onNewLine->isVisible());
                  // The run starts at the highlighted field and goes to the file's last, so C
                  // gives C, D, E; A and B are left out.
                  radio(w, 2)->click();   // All Columns
                  pump();
                  EXPECT_TRUE(onNewLine->isVisible());
                  buttonIn(w, QStringLiteral("&Select"))->click();
              }),
              QStringLiteral("C, D, E"));
    EXPECT_EQ(pick(QString(), true, [&](QWidget *w) {
                  radio(w, 2)->click();
                  pump();
                  w->findChildren<QCheckBox *>().at(0)->click();   // On new line
                  // Attach Table puts the file's name before each prefixed column, and On new line
                  // adds a line break after each comma.
                  w->findChildren<QCheckBox *>().at(1)->click();   // Attach Table
                  pump();
                  buttonIn(w, QStringLiteral("&Select"))->click();
              }),
              QStringLiteral("MrOne.One:C, \r\nMrOne.One:D, \r\nMrOne.One:E"));
    // The text given names no field, so the picker stays on MrOne from before. For a table the
    // file name comes back without the prefix, even with usePrefix set.
    EXPECT_EQ(pick(QStringLiteral("keep"), true, [&](QWidget *w) {
                  radio(w, 1)->click();   // Table
                  pump();
                  buttonIn(w, QStringLiteral("&Select"))->click();
              }),
              QStringLiteral("MrOne"));
    // Closed without a choice: the name stays.
    EXPECT_EQ(pick(QStringLiteral("keep"), true, [&](QWidget *w) { w->close(); }), QStringLiteral("keep"));
}

TEST_F(FieldPicker, StartsOnTheFileAndFieldOfAGivenName)
{
    // A queue separate from the fixture's, filled with the real file descriptions and released at
    // the end of the test.
    FILEDEFQTYPE described;
    PRODICTIONARYCLASS all;
    all.SETFILEDEFQ(described);
    DescribeAllFiles(all);
    // The part before the colon is the file's prefix, not its name: Land leads to the file MrLand.
    QString name = QStringLiteral("Land:Description");
    bool ended = false;
    ASSERT_TRUE(rt::ProcedureThreads::start([&] {
        all.SELECTFIELD(described, name, true);
        ended = true;
    }));
    ASSERT_TRUE(pumpUntil([&] { return picker() != nullptr; }));
    pump();
    EXPECT_TRUE(picker()->findChild<QComboBox *>()->currentText().startsWith(QLatin1String("MrLand")));
    EXPECT_EQ(fields(picker())->currentItem()->text(0), QStringLiteral("Description"));
    buttonIn(picker(), QStringLiteral("&Select"))->click();
    ASSERT_TRUE(pumpUntil([&] { return ended; }));
    // Selecting without moving gives back the name that was passed in.
    EXPECT_EQ(name, QStringLiteral("Land:Description"));
    all.FREEFILEDEFQ(described);
}
