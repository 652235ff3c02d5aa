#include "widgets/BorderlessDragTracker.h"
#include "support/TableRows.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

using Movable = BorderlessDragTracker::Movable;
using Resizable = BorderlessDragTracker::Resizable;
using Kind = BorderlessDragTracker::Step::Kind;

// A 300 x 200 window at (100, 100), y up; work area from y 50 to 750, x 0 to 1000.
const QRectF kFrame(100, 100, 300, 200);

BorderlessDragTracker::Limits limits(bool primary = true) {
  BorderlessDragTracker::Limits l;
  l.minimumSize = QSizeF(200, 100);
  l.visibleFrame = QRectF(0, 50, 1000, 700);
  l.onPrimaryScreen = primary;
  return l;
}

// Pointer position for a point `d` away from the window's origin.
QPointF at(const QRectF &frame, double dx, double dy) { return frame.topLeft() + QPointF(dx, dy); }

struct ResizeCase {
  const char *name;
  QPointF pointerFromOrigin;
  QRectF expected;
};

class GrowBoxResize : public ::testing::TestWithParam<ResizeCase> {};

// Grabbed 5 points from the right edge and 5 above the bottom edge.
TEST_P(GrowBoxResize, ClampsTheProposedFrame) {
  const ResizeCase &c = GetParam();
  BorderlessDragTracker t;
  t.mouseDown({295, 5}, kFrame, Movable::No);
  const auto step = t.drag(at(kFrame, c.pointerFromOrigin.x(), c.pointerFromOrigin.y()), kFrame,
                           Resizable::Yes, limits());
  ASSERT_TRUE(step) << c.name;
  EXPECT_EQ(step->kind, Kind::Resized) << c.name;
  EXPECT_EQ(step->frame, c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, GrowBoxResize,
    ::testing::Values(
        // The top edge stays at 300; width 300 + 315 - 295, height 200 + 25 + 5.
        ResizeCase{"grow", {315, -25}, {100, 70, 320, 230}},
        ResizeCase{"shrink", {245, 55}, {100, 150, 250, 150}},
        ResizeCase{"below the minimum", {50, 150}, {100, 200, 200, 100}},
        ResizeCase{"past the work area's bottom", {295, -200}, {100, 50, 300, 250}},
        ResizeCase{"past the work area's right edge", {1900, 5}, {100, 100, 900, 200}}));

TEST(BorderlessDragTracker, AtTheMinimumWidthRegrowsOnlyFromTheGrabDistance) {
  BorderlessDragTracker t;
  t.mouseDown({295, 5}, kFrame, Movable::No);
  auto step = t.drag(at(kFrame, 50, 5), kFrame, Resizable::Yes, limits());
  ASSERT_TRUE(step);
  const QRectF minimal = step->frame;
  EXPECT_EQ(minimal, QRectF(100, 100, 200, 200));
  // Back to the right, but short of 5 points from the right edge of the minimal window: no change.
  EXPECT_FALSE(t.drag(at(minimal, 150, 5), minimal, Resizable::Yes, limits()));
  EXPECT_FALSE(t.drag(at(minimal, 195, 5), minimal, Resizable::Yes, limits()));
  step = t.drag(at(minimal, 205, 5), minimal, Resizable::Yes, limits());
  ASSERT_TRUE(step);
  EXPECT_EQ(step->frame.width(), 210);
}

TEST(BorderlessDragTracker, ResizingContinuesOutsideTheGrowBox) {
  BorderlessDragTracker t;
  t.mouseDown({295, 5}, kFrame, Movable::Yes);
  auto step = t.drag(at(kFrame, 255, 45), kFrame, Resizable::Yes, limits());
  ASSERT_TRUE(step);
  EXPECT_TRUE(t.nowResizing());
  const QRectF f = step->frame;
  step = t.drag(at(f, 205, 5), f, Resizable::Yes, limits());
  ASSERT_TRUE(step);
  EXPECT_EQ(step->kind, Kind::Resized);
}

TEST(BorderlessDragTracker, ResizeFilterHasTheLastWord) {
  BorderlessDragTracker t;
  t.mouseDown({295, 5}, kFrame, Movable::No);
  const auto step = t.drag(at(kFrame, 315, -25), kFrame, Resizable::Yes, limits(),
                           [](QSizeF) { return QSizeF(333, 222); });
  ASSERT_TRUE(step);
  EXPECT_EQ(step->frame, QRectF(100, 78, 333, 222));
}

// A window already reaching past the work area's right edge would get a negative width from the
// right-edge limit; the minimum size holds instead.
TEST(BorderlessDragTracker, WorkAreaLimitNeverGoesBelowTheMinimum) {
  const QRectF outside(1100, 100, 300, 200);
  BorderlessDragTracker t;
  t.mouseDown({295, 5}, outside, Movable::No);
  const auto step = t.drag(at(outside, 300, 5), outside, Resizable::Yes, limits());
  ASSERT_TRUE(step);
  EXPECT_EQ(step->frame.width(), 200);
  EXPECT_GT(step->frame.height(), 0);
}

TEST(BorderlessDragTracker, DragOutsideTheGrowBoxOfAnImmovableWindowDoesNothing) {
  BorderlessDragTracker t;
  t.mouseDown({50, 100}, kFrame, Movable::No);
  EXPECT_FALSE(t.drag(at(kFrame, 80, 120), kFrame, Resizable::Yes, limits()));
  // Nor does a click in the corner of a window that is not resizable.
  t.mouseUp();
  t.mouseDown({295, 5}, kFrame, Movable::No);
  EXPECT_FALSE(t.drag(at(kFrame, 315, -25), kFrame, Resizable::No, limits()));
}

TEST(BorderlessDragTracker, MoveStopsAtTheMenuBarOnlyOnThePrimaryScreen) {
  test::forEachRow({true, false}, [&](bool primary) {
    BorderlessDragTracker t;
    t.mouseDown({50, 100}, kFrame, Movable::Yes);
    const auto step = t.drag({500, 740}, kFrame, Resizable::Yes, limits(primary));
    ASSERT_TRUE(step);
    EXPECT_EQ(step->kind, Kind::Moved);
    // Origin = pointer - grab point = (450, 640); on the primary screen the top (840) stops at 750.
    EXPECT_EQ(step->frame, QRectF(450, primary ? 550 : 640, 300, 200)) << primary;
  });
}

TEST(BorderlessDragTracker, MouseUpEndsTheDrag) {
  BorderlessDragTracker t;
  t.mouseDown({50, 100}, kFrame, Movable::Yes);
  ASSERT_TRUE(t.drag({500, 400}, kFrame, Resizable::No, limits()));
  t.mouseUp();
  EXPECT_FALSE(t.nowMoving());
  EXPECT_FALSE(t.drag({600, 400}, kFrame, Resizable::No, limits()));
}

TEST(BorderlessDragTracker, GrowBoxIsTheLowerRightSixteenPoints) {
  EXPECT_EQ(BorderlessDragTracker::growBox({300, 200}, Resizable::Yes), QRectF(284, 0, 16, 16));
  EXPECT_TRUE(BorderlessDragTracker::growBox({300, 200}, Resizable::No).isEmpty());
}

}  // namespace
}  // namespace vesk
