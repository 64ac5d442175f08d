// The built-pallet tick list over the real pallet file, offscreen: which pallets it shows, Tag,
// Tag All and Untag All, a Shift+click range, Ctrl+click and double-click, and ticks that stay in
// the file when the list closes.
#include <QApplication>
#include <QTest>
#include <QImage>
#include <QScrollBar>
#include <QSet>
#include <QTreeWidget>

#include "base/dictionary/globals.h"
#include "base/dictionary/stockfiles.h"
#include "lookups/lookupprocedures.h"
#include "masterdatafixture.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/testsupport/windowhelpers.h"
#include "runtime/ui/window.h"

using mdtest::setText;

namespace {

constexpr int SelectButton = 2, TagButton = 5, TagAllButton = 6, UntagAllButton = 7, CloseButton = 8;

struct Pallet
{
    const char *number;
    quint8 mark;
    quint8 mixed = 0;
};

// Listed in pallet-number order: P01, P02, P05 ... P10 (P03 is on a delivery note, P04 imported).
const Pallet Pallets[] = {{"P01", 0}, {"P02", 1}, {"P03", 2}, {"P04", 3}, {"P05", 0},
                          {"P06", 0, 1}, {"P07", 0}, {"P08", 0}, {"P09", 0}, {"P10", 0}};

class SelectBuiltPallets : public mdtest::MasterTest
{
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        ASSERT_TRUE(RELATE_MrPallet().open());
        for (const Pallet &p : Pallets) {
            ACCESS_MrPallet().file().clearBuffer();
            setText(PALL().PalletNumber, p.number);
            setText(PALL().CropCode, "AP");
            PALL().MarkRecord = p.mark;
            PALL().MixedPallet = p.mixed;
            ASSERT_TRUE(RELATE_MrPallet().insert());
        }
        RELATE_MrPallet().close();
    }

    void open(int request = RequestSelect)
    {
        m_ended = false;
        m_window = nullptr;
        start([this, request] {
            GLOBALREQUEST() = request;
            SELECTBUILTPALLETS();
            m_response = GLOBALRESPONSE();
        });
        ASSERT_TRUE(waitOpen());
    }

    // The stored marks of P01 ... P10.
    static std::vector<int> marks()
    {
        std::vector<int> m;
        EXPECT_TRUE(ACCESS_MrPallet().open());
        for (const Pallet &p : Pallets) {
            setText(PALL().PalletNumber, p.number);
            m.push_back(ACCESS_MrPallet().tryFetch(PALL_KEYPALLETNUMBER) ? PALL().MarkRecord : -1);
        }
        ACCESS_MrPallet().close();
        return m;
    }

    void press(int button)
    {
        m_window->post(rt::Event::Accepted, button);
        settle();
    }
    void highlight(int row)   // 1-based
    {
        list()->setCurrentItem(list()->topLevelItem(row - 1));
        settle();
    }
    void click(int row, Qt::KeyboardModifiers mods, bool doubleClick = false)
    {
        QTreeWidget *tree = list();
        const QPoint at = tree->visualItemRect(tree->topLevelItem(row - 1)).center();
        if (doubleClick)
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, mods, at);
        else
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, mods, at);
        settle();
    }
    QStringList listed() const
    {
        QStringList numbers;
        for (int r = 1; r <= m_window->rowCount(1); ++r)
            numbers << shownRow(r).value(1);
        return numbers;
    }

    int m_response = -1;
};

// Marks 2 and 3 never show; a ticked row carries the tick and its own colours, a mixed pallet
// the tick in its "x" column whether or not it is ticked.
TEST_F(SelectBuiltPallets, ShowsFreeAndTickedPalletsOnly)
{
    open();
    EXPECT_EQ(listed(), (QStringList{"P01", "P02", "P05", "P06", "P07", "P08", "P09", "P10"}));
    QTreeWidgetItem *ticked = list()->topLevelItem(1);
    QTreeWidgetItem *free = list()->topLevelItem(0);
    QTreeWidgetItem *mixed = list()->topLevelItem(3);
    EXPECT_FALSE(ticked->icon(0).isNull());
    EXPECT_TRUE(free->icon(0).isNull());
    EXPECT_NE(ticked->background(1), free->background(1));
    EXPECT_FALSE(mixed->icon(5).isNull());
    EXPECT_TRUE(free->icon(5).isNull());

    // An icon column shows the icon only: the cell of a free pallet is blank (no mark number
    // beside it), a ticked one shows the whole tick; and the list opens wide enough for all its
    // columns.
    QTreeWidget *tree = list();
    const QImage shown = tree->viewport()->grab().toImage();
    auto cellColours = [&](int row, int column) {
        const QRect cell = tree->visualRect(tree->model()->index(row, column)).intersected(shown.rect());
        QSet<QRgb> colours;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x < cell.right(); ++x)   // the divider on the right edge aside
                colours.insert(shown.pixel(x, y));
        return colours;
    };
    EXPECT_EQ(cellColours(2, 0).size(), 1) << "P05's mark column shows something beside no tick";
    EXPECT_EQ(cellColours(2, 5).size(), 1) << "P05's x column shows something beside no tick";
    EXPECT_GT(cellColours(1, 0).size(), 2) << "P02's tick is not drawn";
    EXPECT_GE(tree->visualRect(tree->model()->index(1, 0)).width(), 16) << "the tick is cut";
    EXPECT_EQ(tree->horizontalScrollBar()->maximum(), 0) << "the columns do not fit the list";
    press(CloseButton);
    ASSERT_TRUE(waitEnded());
}

// A pallet built with one content row is shown as that row - no mixed tick, the row's pack and
// count - in the list as on the pallet printout; a pallet of two rows stays mixed.
TEST_F(SelectBuiltPallets, APalletOfOneContentRowShowsAsThatRow)
{
    ASSERT_TRUE(RELATE_MrPallet().open());
    for (const char *number : {"A1", "A2"}) {
        ACCESS_MrPallet().file().clearBuffer();
        setText(PALL().PalletNumber, number);
        setText(PALL().CropCode, "AP");
        PALL().MixedPallet = 1;
        ASSERT_TRUE(RELATE_MrPallet().insert());
    }
    RELATE_MrPallet().close();
    ASSERT_TRUE(ACCESS_MrPallC().open());
    struct Row { const char *pallet, *pack, *count; };
    for (const Row r : {Row{"A1", "CT", "100"}, Row{"A2", "CT", "100"}, Row{"A2", "BX", "80"}}) {
        ACCESS_MrPallC().file().clearBuffer();
        setText(PALC().PalletNumber, r.pallet);
        setText(PALC().CropCode, "AP");
        setText(PALC().PackCode, r.pack);
        setText(PALC().CountCode, r.count);
        PALC().Cartons = 10;
        ASSERT_TRUE(ACCESS_MrPallC().file().add());
    }
    ACCESS_MrPallC().close();
    open();
    ASSERT_EQ(listed().mid(0, 2), (QStringList{"A1", "A2"}));
    EXPECT_TRUE(list()->topLevelItem(0)->icon(5).isNull());
    EXPECT_EQ(shownRow(1).value(6), "CT");
    EXPECT_EQ(shownRow(1).value(7), "100");
    EXPECT_FALSE(list()->topLevelItem(1)->icon(5).isNull());
    EXPECT_EQ(shownRow(2).value(6), "");
    press(CloseButton);
    ASSERT_TRUE(waitEnded());
}

// Tag toggles the highlighted pallet in the file; Tag All ticks every free pallet and Untag All
// clears every tick, also those set before the list opened, and neither touches marks 2 and 3.
TEST_F(SelectBuiltPallets, TagTagAllAndUntagAllChangeOnlyFreeAndTickedPallets)
{
    open();
    highlight(1);
    press(TagButton);
    EXPECT_EQ(marks(), (std::vector<int>{1, 1, 2, 3, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(list()->topLevelItem(0)->icon(0).isNull());
    press(TagButton);
    EXPECT_EQ(marks(), (std::vector<int>{0, 1, 2, 3, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(list()->topLevelItem(0)->icon(0).isNull());
    press(TagAllButton);
    EXPECT_EQ(marks(), (std::vector<int>{1, 1, 2, 3, 1, 1, 1, 1, 1, 1}));
    press(UntagAllButton);
    EXPECT_EQ(marks(), (std::vector<int>{0, 0, 2, 3, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(m_window->rowCount(1), 8);
    press(CloseButton);
    ASSERT_TRUE(waitEnded());
}

// Shift+click toggles every row from the highlighted one to the one under the mouse, each on its
// own; on the highlighted row itself only that row.
TEST_F(SelectBuiltPallets, ShiftClickTogglesEachRowOfTheRange)
{
    open();
    highlight(3);                          // P05
    click(7, Qt::ShiftModifier);           // P09: P05 P06 P07 P08 P09
    EXPECT_EQ(marks(), (std::vector<int>{0, 1, 2, 3, 1, 1, 1, 1, 1, 0}));
    highlight(2);                          // P02 (ticked)
    click(2, Qt::ShiftModifier);
    EXPECT_EQ(marks(), (std::vector<int>{0, 0, 2, 3, 1, 1, 1, 1, 1, 0}));
    highlight(5);                          // P07 back down to P01 (reversed range)
    click(1, Qt::ShiftModifier);
    EXPECT_EQ(marks(), (std::vector<int>{1, 1, 2, 3, 0, 0, 0, 1, 1, 0}));
    press(CloseButton);
    ASSERT_TRUE(waitEnded());
}

// Ctrl+click ticks and leaves the list open; Close keeps the ticks in the file and the list shows
// them again; under RequestSelect a double-click ticks the row and confirms.
TEST_F(SelectBuiltPallets, TicksSurviveCloseAndDoubleClickConfirms)
{
    open();
    click(1, Qt::ControlModifier);
    EXPECT_EQ(marks(), (std::vector<int>{1, 1, 2, 3, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(m_ended);
    press(CloseButton);
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(m_response, ResponseCancelled);
    EXPECT_EQ(marks(), (std::vector<int>{1, 1, 2, 3, 0, 0, 0, 0, 0, 0}));

    open();
    EXPECT_FALSE(list()->topLevelItem(0)->icon(0).isNull());
    click(3, Qt::NoModifier, true);        // P05
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(m_response, ResponseCompleted);
    EXPECT_EQ(marks(), (std::vector<int>{1, 1, 2, 3, 1, 0, 0, 0, 0, 0}));

    // Not selecting: a double-click only ticks.
    open(0);
    click(3, Qt::NoModifier, true);
    EXPECT_FALSE(m_ended);
    EXPECT_EQ(marks(), (std::vector<int>{1, 1, 2, 3, 0, 0, 0, 0, 0, 0}));
    press(CloseButton);
    ASSERT_TRUE(waitEnded());
}

// With no pallet listed, Tag writes nothing and Select stays unavailable.
TEST_F(SelectBuiltPallets, TagOnAnEmptyListWritesNothing)
{
    ASSERT_TRUE(RELATE_MrPallet().open());
    ACCESS_MrPallet().file().set(PALL_KEYPALLETNUMBER);
    while (ACCESS_MrPallet().file().next()) {
        PALL().MarkRecord = 2;
        ASSERT_TRUE(ACCESS_MrPallet().file().put());
    }
    RELATE_MrPallet().close();
    open();
    EXPECT_EQ(m_window->rowCount(1), 0);
    press(TagButton);
    press(TagAllButton);
    EXPECT_EQ(marks(), (std::vector<int>{2, 2, 2, 2, 2, 2, 2, 2, 2, 2}));
    EXPECT_FALSE(m_window->isEnabled(2));
    press(CloseButton);
    ASSERT_TRUE(waitEnded());
}

// Select with no pallet ticked - by the button or by Enter on the list - says so and keeps the
// list open; with one ticked it confirms.
TEST_F(SelectBuiltPallets, SelectWithNoneTickedSaysSoAndStaysOpen)
{
    mdtest::MessageBoxes boxes;
    open();
    press(UntagAllButton);
    ASSERT_EQ(marks(), (std::vector<int>{0, 0, 2, 3, 0, 0, 0, 0, 0, 0}));
    highlight(1);
    const std::function<void()> tries[] = {[this] { press(SelectButton); },
                                           [this] { QTest::keyClick(list(), Qt::Key_Return); }};
    for (const auto &select : tries) {
        const int before = boxes.count();
        select();
        // Whatever the press or key set going has been done: one refusal, answered.
        ASSERT_TRUE(drain(m_window));
        EXPECT_EQ(boxes.count(), before + 1) << boxes.shown().join(QLatin1Char('/')).toStdString();
        EXPECT_EQ(boxes.shown().back(), "Select an available Pallet: No pallet is tagged. Tag the pallets to take first.");
        EXPECT_FALSE(m_ended);
    }
    const int refusals = boxes.count();
    press(TagButton);
    press(SelectButton);
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(m_response, ResponseCompleted);
    EXPECT_EQ(boxes.count(), refusals) << boxes.shown().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(marks(), (std::vector<int>{1, 0, 2, 3, 0, 0, 0, 0, 0, 0}));
}

} // namespace
