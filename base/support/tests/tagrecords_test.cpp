// The tag window and the browse window's queue and file-name routines.
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "base/dictionary/tests/messageboxes.h"
#include "base/services/fieldqueue.h"
#include "base/support/tagrecords.h"
#include "runtime/testsupport/windowhelpers.h"

namespace {

using namespace rt::test;

// Runs the tag window for real and presses its buttons, then checks the browse routines by calling
// them directly. run starts the window through ProcedureThreads, waits until it shows, hands it to
// the test's lambda and returns what TagRecords gave once it has ended. The lambda has to finish
// with a button that closes the window, or the last wait is never met. marks is set anew in each
// run and reads the tree of that run's window, so it belongs inside the lambda.
class TagWindowTest : public WindowTest
{
protected:
    // Runs the tag window over `items`, lets `act` press its buttons, and returns its result.
    bool run(std::vector<TagItem> &items, const std::function<void(QWidget *)> &act)
    {
        // Both live in this call's frame and are written by the started procedure, so run waits
        // for ended before it reads result.
        bool ended = false, result = false;
        EXPECT_TRUE(rt::ProcedureThreads::start([&] {
            result = TagRecords(QStringLiteral("Columns to hide"), items, true);
            ended = true;
        }));
        EXPECT_TRUE(pumpUntil([&] { return topLevel(QStringLiteral("Columns to hide")) != nullptr; }));
        pump();
        QWidget *w = topLevel(QStringLiteral("Columns to hide"));
        // The widget is captured by value because w is a local of run. An untagged row gives an
        // empty piece, so "X,," means three rows with the first one tagged.
        marks = [w] {
            QStringList m;
            auto *tree = w->findChild<QTreeWidget *>();
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                m << tree->topLevelItem(i)->text(0).trimmed();
            return m.join(QLatin1Char(','));
        };
        act(w);
        EXPECT_TRUE(pumpUntil([&] { return ended; }));
        return result;
    }
    // The ampersand is part of the button text looked for. Pumping after the click lets its
    // effects arrive before the next check.
    void press(QWidget *w, const char *button)
    {
        buttonIn(w, QString::fromLatin1(button))->click();
        pump();
    }

    std::function<QString()> marks;
};

std::vector<TagItem> columns()
{
    // The third row is tagged but kept out by its last value, so a routine that also changed
    // unseen rows would show up in its tag.
    return {{"Code", "@s4", 1}, {"Name", "@s30", 0}, {"Hidden", "@n3", 1, false}, {"Amount", "@n13.2", 0}};
}

} // namespace

TEST_F(TagWindowTest, CancelKeepsTheTagsAndInvertTwiceGivesThemBack)
{
    std::vector<TagItem> items = columns();
    EXPECT_FALSE(run(items, [&](QWidget *w) {
        EXPECT_EQ(marks(), QStringLiteral("X,,"));   // the row the filter keeps out is not offered
        press(w, "&Invert");
        EXPECT_EQ(marks(), QStringLiteral(",X,X"));
        press(w, "&Invert");
        EXPECT_EQ(marks(), QStringLiteral("X,,"));
        // Every offered row is tagged before Cancel, so tags written back by mistake would turn
        // items 1 and 3 into 1.
        press(w, "Select &All");
        press(w, "Cancel");
    }));
    EXPECT_EQ(items[0].TAG, 1);
    EXPECT_EQ(items[1].TAG, 0);
    EXPECT_EQ(items[3].TAG, 0);

    EXPECT_TRUE(run(items, [&](QWidget *w) {
        press(w, "Select &None");
        press(w, "&Select");           // the first row, highlighted at opening
        EXPECT_EQ(marks(), QStringLiteral("X,,"));
        press(w, "OK");
    }));
    EXPECT_EQ(items[0].TAG, 1);
    EXPECT_EQ(items[1].TAG, 0);
    EXPECT_EQ(items[2].TAG, 1);        // kept out, kept as it was
    EXPECT_EQ(items[3].TAG, 0);
}

TEST(BrowseRoutines, CopySplitAndFileNames)
{
    using zrv01::FieldQueue;
    using zrv01::QueueFieldKind;
    FieldQueue source({{"Q:Name", QueueFieldKind::Text, 20}});
    SplitIntoQueue(QStringLiteral("a||b"), QStringLiteral("|"), source);
    ASSERT_EQ(source.records(), 3);
    source.get(1);
    EXPECT_EQ(source.value(0), QString());   // blank pieces are kept
    FieldQueue target({{"Q:Other", QueueFieldKind::Text, 20}});
    EXPECT_TRUE(CopyQueue(source, target));
    EXPECT_EQ(target.records(), 3);
    // The field is 30 wide against 20 in the source, which is refused. The single record added
    // here shows that the target is neither emptied nor filled with the source's three.
    FieldQueue wider({{"Q:Name", QueueFieldKind::Text, 30}});
    wider.add();
    dicttest::MessageBoxes boxes;
    EXPECT_FALSE(CopyQueue(source, wider));
    EXPECT_EQ(wider.records(), 1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("CopyQueue"));
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Different length queue buffers"));

    const struct
    {
        // The last dot divides the name, the extension comes back in lower case, and a dot at the
        // very start begins no extension.
        const char *name, *stripped, *extension;
    } names[] = {{"report.CSV", "report", "csv"}, {".profile", ".profile", ""}, {"a.b.xml", "a.b", "xml"}, {"plain", "plain", ""}};
    for (const auto &n : names) {
        QString name = QString::fromLatin1(n.name);
        StripExtension(name);
        EXPECT_EQ(name, QString::fromLatin1(n.stripped));
        EXPECT_EQ(ExtensionOf(QString::fromLatin1(n.name)), QString::fromLatin1(n.extension));
    }
}
