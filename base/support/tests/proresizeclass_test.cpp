// The resizer's arithmetic over a window of known size: percentages of each change, rounding per
// resize, and the size limits.
#include <map>

#include <gtest/gtest.h>

#include "base/support/proresizeclass.h"

namespace {

class FakeWindow : public ResizeSurface
{
public:
    QSize size{200, 100};
    std::map<int, QRect> controls{{1, QRect(10, 10, 100, 50)}, {2, QRect(120, 70, 40, 20)}, {3, QRect(0, 0, 30, 30)}};

    QSize windowSize() const override { return size; }
    void setWindowSize(QSize s) override { size = s; }
    QRect controlRect(int control) const override { return controls.at(control); }
    void setControlRect(int control, const QRect &rect) override { controls[control] = rect; }
};

} // namespace

TEST(Resizer, MovesAndGrowsControlsByTheirShareOfEachChange)
{
    FakeWindow window;
    PRORESIZECLASS resizer;
    resizer.INIT(window, false, false, false);
    resizer.ADDMOVEX(2, 50);
    resizer.ADDMOVEX(3, 100);
    resizer.ADDRESIZEXY(1, 100, 100);
    resizer.ADDMOVEY(2, 100);

    window.size = QSize(210, 100);   // 10 wider
    resizer.RESIZE();
    EXPECT_EQ(resizer.WIDTHCHANGE, 10);
    EXPECT_EQ(window.controls[2].x(), 125);
    EXPECT_EQ(window.controls[3].x(), 10);
    EXPECT_EQ(window.controls[1].size(), QSize(110, 50));
    EXPECT_EQ(window.controls[2].y(), 70);   // no height change

    resizer.ADDMOVEX(3, 33);
    window.size = QSize(219, 120);   // 9 wider: 2.97 rounds to 3
    resizer.RESIZE();
    EXPECT_EQ(window.controls[3].x(), 13);
    EXPECT_EQ(window.controls[2].y(), 90);
    EXPECT_EQ(window.controls[1].size(), QSize(119, 70));
    ASSERT_EQ(resizer.RESIZECONTROLQ->size(), 3u);
    EXPECT_EQ(resizer.RESIZECONTROLQ->at(1).FEQ, 2);
    EXPECT_EQ(resizer.RESIZECONTROLQ->at(1).MOVEX, 50);
    EXPECT_EQ(resizer.RESIZECONTROLQ->at(1).MOVEY, 100);

    // No change moves nothing and still records each control's place.
    window.controls[3] = QRect(1, 2, 3, 4);
    resizer.RESIZE();
    EXPECT_EQ(window.controls[3], QRect(1, 2, 3, 4));
    EXPECT_EQ(resizer.RESIZECONTROLQ->at(2).XPOS, 1);
    EXPECT_EQ(resizer.RESIZECONTROLQ->at(2).HEIGHT, 4);
}

TEST(Resizer, HoldsTheWindowAtItsLimits)
{
    FakeWindow window;
    PRORESIZECLASS resizer;
    resizer.INIT(window, true, false, false);
    resizer.ADDMOVEXY(2, 100, 100);
    window.size = QSize(150, 80);    // smaller than at the start: snaps back
    resizer.RESIZE();
    EXPECT_EQ(window.size, QSize(200, 100));
    EXPECT_EQ(window.controls[2].topLeft(), QPoint(120, 70));

    FakeWindow fixed;
    PRORESIZECLASS widthHeld;
    widthHeld.INIT(fixed, false, true, false);
    widthHeld.ADDMOVEXY(2, 100, 100);
    fixed.size = QSize(260, 130);    // the width goes back, the height change counts
    widthHeld.RESIZE();
    EXPECT_EQ(fixed.size, QSize(200, 130));
    EXPECT_EQ(fixed.controls[2].topLeft(), QPoint(120, 100));
}
