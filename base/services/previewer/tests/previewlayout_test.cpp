/*
 * Pins down the arithmetic behind a page preview: which pages a screen shows, where they stand and
 * how large they are, against expected values held in tables. The tests use PreviewLayout alone,
 * with plain rectangles and numbers and no window. Apart from the checks of static functions, a
 * case builds its own object from a page count, brings it into a state through calls such as
 * showPage, chooseLayoutEntry and sizePages, and then reads the results, so nothing carries over
 * between cases.
 */
#include "base/services/previewer/previewlayout.h"

#include <gtest/gtest.h>

namespace {

using zrv01::PreviewLayout;

// Menu entries: 1 page width, 2 full page, 3 two, 4 three, 5 four, 6 six pages.
int menuEntryFor(int layout)
{
    // Entry 2 is never returned: it shows a single page just as entry 1 does, so the page count
    // cannot tell the two apart.
    switch (layout) {
    case 1: return 1;
    case 2: return 3;
    case 3: return 4;
    case 4: return 5;
    default: return 6;
    }
}

TEST(PreviewLayout, LayoutMenuOffersLayoutsByPageCount)
{
    // The enabled entries form a run from the first. One page allows both single-page entries, two
    // and three pages add one entry each, and four or more open all six. Without pages all six are
    // enabled too.
    const struct { int pages; int enabled; } cases[] = {{0, 6}, {1, 2}, {2, 3}, {3, 4}, {4, 6}, {10, 6}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pages);
        const auto enabled = PreviewLayout::layoutMenuEnabled(c.pages);
        for (int i = 0; i < PreviewLayout::Slots; ++i)
            EXPECT_EQ(enabled[i], i < c.enabled) << "entry " << i + 1;
    }
}

TEST(PreviewLayout, SizePagesPlacesSlotsInThePageArea)
{
    // Page area at 10,20 of 600 x 400 with check boxes 10 high: x0 11, top margin 30, h 390.
    const QRect group(10, 20, 600, 400);
    struct Expect { int slot; int x; int y; int width; int height; };
    const struct
    {
        // Every image is 2 smaller than its frame each way, so a single row is 390 - 2 = 388 high.
        // Two columns stand 300 apart, three stand 198 apart.
        int layout;
        std::vector<Expect> images;   // image rects
    } cases[] = {
        {1, {{1, 11, 30, 598, 388}}},
        {2, {{1, 11, 30, 296, 388}, {2, 311, 30, 296, 388}}},
        {3, {{1, 11, 30, 194, 388}, {2, 209, 30, 194, 388}, {3, 407, 30, 194, 388}}},
        // Slots 298 x 193; the first row's images give up the check box height (10).
        {4, {{1, 11, 30, 296, 181}, {2, 311, 30, 296, 181}, {3, 11, 225, 296, 191}, {4, 311, 225, 296, 191}}},
        {6, {{1, 11, 30, 194, 181}, {2, 209, 30, 194, 181}, {3, 407, 30, 194, 181},
             {4, 11, 225, 194, 191}, {5, 209, 225, 194, 191}, {6, 407, 225, 194, 191}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.layout);
        PreviewLayout layout(10);
        layout.chooseLayoutEntry(menuEntryFor(c.layout));
        layout.sizePages(group, 10);
        EXPECT_EQ(layout.topMargin(), 30);
        for (const Expect &e : c.images) {
            SCOPED_TRACE(e.slot);
            const PreviewLayout::Slot &s = layout.slot(e.slot);
            EXPECT_EQ(s.image, QRect(e.x, e.y, e.width, e.height));
            // The frame lies one pixel outside the image on each side. The check box starts its
            // own height above the image, so in the second row at 225 - 10 = 215. The first row's
            // images end at 30 + 181 = 211 and leave it that room.
            EXPECT_EQ(s.box, QRect(e.x - 1, e.y - 1, e.width + 2, e.height + 2));
            EXPECT_EQ(s.checkBox, QPoint(e.x - 1, e.y - 10));
        }
    }
}

TEST(PreviewLayout, FourPageSlotsAre298By193)
{
    PreviewLayout layout(10);
    layout.chooseLayoutEntry(5);
    layout.sizePages(QRect(10, 20, 600, 400), 10);
    // The frame of a second-row slot spans the whole slot.
    EXPECT_EQ(layout.slot(3).box.width() + 0, 298);
    EXPECT_EQ(layout.slot(3).box.height(), 193);
    EXPECT_EQ(layout.slot(2).image.x(), 311);
    EXPECT_EQ(layout.slot(4).image.y(), 225);
}

TEST(PreviewLayout, FullPageZoomFitsTheHeightAndTheNextStepStartsFromItRoundedUp)
{
    // Area 402 x 310 with check boxes 10 high: h 300, image 400 wide; page half as wide as high.
    PreviewLayout layout(5);
    layout.setAspectRatio(0.5);
    layout.chooseLayoutEntry(2);
    layout.sizePages(QRect(0, 0, 402, 310), 10);
    EXPECT_DOUBLE_EQ(layout.fullPageZoom(), 0.375);   // 300 x 0.5 / 400
    // 400 x 0.375 gives a width of 150, and the ratio of 0.5 turns that into 300 high, the whole
    // height available.
    EXPECT_EQ(layout.applyZoom(400), QSize(150, 300));
    // The size used 0.375, but the zoom now reads the next quarter up. The step below therefore
    // gives 0.75, and with it 400 x 0.75 = 300 wide and 600 high.
    EXPECT_DOUBLE_EQ(layout.zoom(), 0.5);
    layout.changeZoom(1);
    EXPECT_DOUBLE_EQ(layout.zoom(), 0.75);
    EXPECT_EQ(layout.applyZoom(400), QSize(300, 600));
}

TEST(PreviewLayout, ZoomStepsStopAtTheLimits)
{
    PreviewLayout layout(3);
    // Eight steps of 0.25 lead from 1.0 to 3.0. The button has to be on before each press, the
    // eighth included.
    for (int press = 1; press <= 8; ++press) {
        EXPECT_TRUE(layout.buttons().zoomIn) << press;
        layout.changeZoom(1);
    }
    EXPECT_DOUBLE_EQ(layout.zoom(), 3.0);
    EXPECT_FALSE(layout.buttons().zoomIn);
    layout.changeZoom(1);
    EXPECT_DOUBLE_EQ(layout.zoom(), 3.0);

    // The way down takes (3.0 - 0.25) / 0.25 = 11 presses; one more must change nothing.
    for (int press = 1; press <= 11; ++press)
        layout.changeZoom(-1);
    EXPECT_DOUBLE_EQ(layout.zoom(), 0.25);
    EXPECT_FALSE(layout.buttons().zoomOut);
    layout.changeZoom(-1);
    EXPECT_DOUBLE_EQ(layout.zoom(), 0.25);
}

TEST(PreviewLayout, MoreThanOnePageRaisesAZoomBelowOne)
{
    PreviewLayout layout(10);
    layout.changeZoom(-1);
    layout.changeZoom(-1);
    EXPECT_DOUBLE_EQ(layout.zoom(), 0.5);
    layout.chooseLayoutEntry(3);
    EXPECT_DOUBLE_EQ(layout.zoom(), 1.0);
    EXPECT_EQ(layout.pagesVisible(), 2);
}

TEST(PreviewLayout, ScreenStartKeepsTheLastScreenFull)
{
    // The start is held back so that the last slot falls on the last page: ten pages shown six at
    // a time start at 10 - 6 + 1 = 5 at the latest. Three pages on a four-page screen would give
    // 0, and the start stays at 1.
    const struct
    {
        int pages;
        int menuEntry;
        int page;
        int start;
        std::vector<int> shown;   // pages in slots 1..6; 0: the slot shows nothing
    } cases[] = {
        {10, 6, 8, 5, {5, 6, 7, 8, 9, 10}},
        {3, 5, 1, 1, {1, 2, 3, 0, 0, 0}},
        {40, 3, 40, 39, {39, 40, 0, 0, 0, 0}},
        {10, 1, 10, 10, {10, 0, 0, 0, 0, 0}},
        {0, 6, 1, 1, {0, 0, 0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.pages << " pages, entry " << c.menuEntry << ", page " << c.page);
        PreviewLayout layout(c.pages);
        // The page is set before the layout, so choosing the layout has to correct the start.
        layout.showPage(c.page);
        layout.chooseLayoutEntry(c.menuEntry);
        EXPECT_EQ(layout.pageNumber(), c.start);
        for (int s = 1; s <= 6; ++s)
            EXPECT_EQ(layout.pageInSlot(s), c.shown[s - 1]) << "slot " << s;
    }
}

TEST(PreviewLayout, NavigationButtonsFollowTheScreen)
{
    const struct
    {
        int pages;
        int menuEntry;
        int page;
        // One expected value serves first and previous, another next and last, because each pair
        // goes on and off together. Six pages from page 5 of 10 reach the end, so next and last
        // are off.
        bool previous, next, scrollList, zoom;
    } cases[] = {
        {1, 1, 1, false, false, false, true},
        {0, 1, 0, false, false, false, false},
        {10, 6, 5, true, false, true, true},
        {10, 6, 1, false, true, true, true},
        {10, 1, 4, true, true, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.pages << " pages, entry " << c.menuEntry << ", page " << c.page);
        PreviewLayout layout(c.pages);
        layout.showPage(c.page);
        layout.chooseLayoutEntry(c.menuEntry);
        const PreviewLayout::Buttons b = layout.buttons();
        EXPECT_EQ(b.first, c.previous);
        EXPECT_EQ(b.previous, c.previous);
        EXPECT_EQ(b.next, c.next);
        EXPECT_EQ(b.last, c.next);
        EXPECT_EQ(b.scrollList, c.scrollList);
        EXPECT_EQ(b.zoomIn, c.zoom);
        EXPECT_EQ(b.zoomOut, c.zoom);
    }
}

TEST(PreviewLayout, ZoomToPageShowsThatPageAloneAtPageWidth)
{
    // Right-click on slot 3 of a six-page screen that starts at page 7 concerns page 9.
    PreviewLayout layout(20);
    layout.chooseLayoutEntry(6);
    layout.showPage(7);
    ASSERT_EQ(layout.pageInSlot(3), 9);
    // Changing the zoom first lets the check below show that it is reset.
    layout.changeZoom(1);
    layout.zoomToPage(layout.pageInSlot(3));
    EXPECT_EQ(layout.layout(), 1);
    EXPECT_EQ(layout.pageNumber(), 9);
    EXPECT_DOUBLE_EQ(layout.zoom(), 1.0);
    EXPECT_EQ(layout.pageInSlot(2), 0);
}

TEST(PreviewLayout, ScrollListMapsPagesAndPositions)
{
    // The expected pages fit pages x position / 100, cut to a whole number, plus 1: 40 x 50 / 100
    // + 1 = 21. Position 100 would give 41 and is held to 40.
    const struct { int pages; int position; int page; } toPage[] = {
        {40, 50, 21}, {40, 0, 1}, {40, 100, 40}, {3, 34, 2}, {0, 50, 0},
    };
    for (const auto &c : toPage) {
        SCOPED_TRACE(testing::Message() << c.pages << " pages, position " << c.position);
        EXPECT_EQ(PreviewLayout(c.pages).pageForThumb(c.position), c.page);
    }
    // The positions fit (page - 1) x 100 / pages, cut to a whole number, so the last of three
    // pages stands at 200 / 3 = 66 and not at 100.
    const struct { int pages; int page; int position; } toPosition[] = {
        {40, 21, 50}, {40, 1, 0}, {3, 3, 66}, {0, 1, 0},
    };
    for (const auto &c : toPosition) {
        SCOPED_TRACE(testing::Message() << c.pages << " pages, page " << c.page);
        PreviewLayout layout(c.pages);
        layout.showPage(c.page);
        EXPECT_EQ(layout.thumbPosition(), c.position);
    }
}

TEST(PreviewLayout, SearchVisitsEveryPageOnceCyclically)
{
    // Direction 0 begins with the current page. Directions 1 and -1 begin with its neighbour and
    // come to the current page last.
    const struct { int pages; int current; int direction; std::vector<int> order; } cases[] = {
        {5, 3, 0, {3, 4, 5, 1, 2}},
        {5, 3, 1, {4, 5, 1, 2, 3}},
        {5, 3, -1, {2, 1, 5, 4, 3}},
        {5, 1, -1, {5, 4, 3, 2, 1}},
        {5, 5, 1, {1, 2, 3, 4, 5}},
        {1, 1, 1, {1}},
        {0, 1, 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.pages << " pages from " << c.current << " direction " << c.direction);
        EXPECT_EQ(PreviewLayout::searchOrder(c.pages, c.current, c.direction), c.order);
    }
}

} // namespace
