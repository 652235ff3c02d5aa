/*
 * Tests ScreenHelper's screen lookups against the fixed two-screen layout kTwo in y-up
 * coordinates, then against the live screens of the running application. Each ScreenFrame holds a
 * full frame, a visible frame and an index. The lookups return indexes into the vector, or
 * std::nullopt when nothing matches. Point lookups grow each area by half a point and take the
 * first match, while rect lookups treat edges as half-open and let empty rects match nothing.
 */
#include "widgets/ScreenHelper.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace vesk {
namespace {

using namespace ScreenHelper;

// A 1000 x 800 primary with a 20-point menu bar, and an 800 x 600 screen to its right, 100 up.
const std::vector<ScreenFrame> kTwo = {
    {QRectF(0, 0, 1000, 800), QRectF(0, 0, 1000, 780), 0},
    {QRectF(1000, 100, 800, 600), QRectF(1000, 100, 800, 600), 1},
};

// One lookup: the point, which area of each screen to test, and the expected screen index, if any.
struct PointCase {
  QPointF point;
  ScreenArea area;
  std::optional<std::size_t> screen;
};

class PointLookup : public ::testing::TestWithParam<PointCase> {};

TEST_P(PointLookup, FirstScreenWhoseGrownAreaHoldsThePoint) {
  const PointCase c = GetParam();
  EXPECT_EQ(screenContainingPoint(kTwo, c.point, c.area), c.screen);
}

// (10, 790) is inside the primary's frame but above its visible frame, which stops at y 780.
INSTANTIATE_TEST_SUITE_P(
    Table, PointLookup,
    ::testing::Values(PointCase{{500, 400}, ScreenArea::Frame, 0},
                      PointCase{{1000, 50}, ScreenArea::Frame, 0},          // on the right edge
                      PointCase{{1001, 50}, ScreenArea::Frame, std::nullopt},  // 1 beyond it
                      PointCase{{1000, 300}, ScreenArea::Frame, 0},         // shared edge: first wins
                      PointCase{{1500, 300}, ScreenArea::Frame, 1},
                      PointCase{{-0.5, 0}, ScreenArea::Frame, 0},           // grown by 0.5
                      PointCase{{-0.6, 0}, ScreenArea::Frame, std::nullopt},
                      PointCase{{10, 790}, ScreenArea::Frame, 0},
                      PointCase{{10, 790}, ScreenArea::VisibleFrame, std::nullopt}));

TEST(ScreenHelper, RectLookupsAreHalfOpenAndEmptyRectsHoldNothing) {
  const QRectF straddling(900, 200, 200, 100);
  // The straddling rect lies partly on each screen, so no single screen contains it, yet together
  // they cover it.
  EXPECT_EQ(screenContainingRect(kTwo, straddling), std::nullopt);
  EXPECT_TRUE(screensContainRect(kTwo, straddling));
  EXPECT_EQ(screensIntersectingRect(kTwo, straddling), (std::vector<std::size_t>{0, 1}));

  EXPECT_EQ(screenContainingRect(kTwo, QRectF(0, 0, 1000, 800)), 0u);      // the whole frame
  // The visible frame is 20 short at the top, so the whole frame no longer fits inside it.
  EXPECT_EQ(screenContainingRect(kTwo, QRectF(0, 0, 1000, 800), ScreenArea::VisibleFrame), std::nullopt);
  EXPECT_EQ(screenContainingRect(kTwo, QRectF(1200, 200, 10, 10)), 1u);

  const QRectF empty(10, 10, 0, 0);
  // The empty rect lies within screen 0's area yet is contained nowhere.
  EXPECT_EQ(screenContainingRect(kTwo, empty), std::nullopt);
  EXPECT_TRUE(screensIntersectingRect(kTwo, empty).empty());
  // Touching the right edge is not intersecting (half-open).
  EXPECT_EQ(screensIntersectingRect(kTwo, QRectF(1800, 200, 50, 50)), std::vector<std::size_t>{});
  EXPECT_FALSE(screensContainRect(kTwo, QRectF(900, 750, 200, 40)));  // a corner above screen 2
}

TEST(ScreenHelper, TheScreenHoldingMostOfARect) {
  // The rect has 100 points on each screen, and the tie goes to the lower index; moved to x 950 it
  // has 50 on screen 0 against 150 on screen 1.
  EXPECT_EQ(screenHoldingMostOfRect(kTwo, QRectF(900, 200, 200, 100)), 0u);  // equal shares: the first
  EXPECT_EQ(screenHoldingMostOfRect(kTwo, QRectF(950, 200, 200, 100)), 1u);
  // Here screen 0 holds 300 of the width and screen 1 holds 50.
  EXPECT_EQ(screenHoldingMostOfRect(kTwo, QRectF(700, 200, 350, 100)), 0u);
  EXPECT_EQ(screenHoldingMostOfRect(kTwo, QRectF(2000, 200, 50, 50)), std::nullopt);
  EXPECT_EQ(screenHoldingMostOfRect(kTwo, QRectF(10, 10, 0, 0)), std::nullopt);
}

TEST(ScreenHelper, RightMostBound) {
  // This is the largest right edge, 1000 + 800. With every screen left of 0, or no screens at all,
  // the result is 0, so 0 acts as a floor.
  EXPECT_DOUBLE_EQ(rightMostBound(kTwo), 1800);
  EXPECT_DOUBLE_EQ(rightMostBound(std::vector<ScreenFrame>{{QRectF(-900, 0, 800, 600), {}, 0}}), 0);
  EXPECT_DOUBLE_EQ(rightMostBound(std::vector<ScreenFrame>{}), 0);
}

// The callback is asked about each intersecting screen in index order. A rect on no screen is
// refused without asking, and a no from screen 0 ends the walk before screen 1.
TEST(ScreenHelper, AccelerationNeedsEveryTouchedScreenAndStopsAtFirstNo) {
  std::vector<int> asked;
  auto only1 = [&](int n) {
    asked.push_back(n);
    return n == 1;
  };
  EXPECT_FALSE(screensWithRectCanUseOpenGLAcceleration(kTwo, QRectF(5000, 0, 10, 10), only1));
  EXPECT_TRUE(asked.empty());
  EXPECT_FALSE(screensWithRectCanUseOpenGLAcceleration(kTwo, QRectF(900, 200, 200, 100), only1));
  EXPECT_EQ(asked, std::vector<int>{0});
  asked.clear();
  EXPECT_TRUE(screensWithRectCanUseOpenGLAcceleration(kTwo, QRectF(1100, 200, 20, 20), only1));
  EXPECT_EQ(asked, std::vector<int>{1});
}

// These checks use the live screens of the platform the tests run on, and orderedScreens puts the
// primary first.
TEST(ScreenHelper, LiveScreensStartWithThePrimary) {
  const std::vector<QScreen *> screens = orderedScreens();
  ASSERT_FALSE(screens.empty());
  EXPECT_EQ(screens.front(), QGuiApplication::primaryScreen());
  const std::vector<ScreenFrame> frames = currentScreenFrames();
  ASSERT_EQ(frames.size(), screens.size());
  // The primary's frame starts at the y-up origin (bottom-left of the primary).
  EXPECT_EQ(frames.front().frame.topLeft(), QPointF(0, 0));
  const QPointF middle = frames.front().frame.center();
  EXPECT_EQ(screenContainingPoint(middle), QGuiApplication::primaryScreen());
  // No X server here: nothing composites.
  EXPECT_FALSE(compositingManagerRunning(0));
  // With no compositing on the primary, acceleration is refused for a rect on it.
  EXPECT_FALSE(screensWithRectCanUseOpenGLAcceleration(QRectF(middle, QSizeF(10, 10))));
}

}  // namespace
}  // namespace vesk
