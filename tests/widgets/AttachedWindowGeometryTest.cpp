/*
 * Checks the pure geometry of a panel attached to a point. For each of the 12 sides it checks the
 * frame and view placement, the shift a distance adds, and that the arrow's tip lands on the
 * point. It also covers the outline without an arrow or with a square corner, the automatic side
 * chosen from visible and parent rectangles, and the clamping helpers for setter values, including
 * negative, NaN and infinite input. Unless a case says otherwise, the view is 100x50 and the point
 * is (500, 400) with default metrics.
 */
#include "widgets/AttachedWindowGeometry.h"
#include "widgets/SaneGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vesk {
namespace {

namespace G = AttachedWindowGeometry;

const QSizeF kView(100, 50);
const QPointF kPoint(500, 400);

struct LayoutCase {
  AttachedSide side;
  QRectF frame;      // for the point above, distance 0
  QPointF viewOrigin;
};

class AttachedLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(AttachedLayout, FramePerSide) {
  const LayoutCase &c = GetParam();
  // Distance 0 and default metrics. For Left: 104 + 16 = 120 wide, so x = 500 - 120 = 380, and y =
  // 400 - 54/2 = 373. For LeftUpward the point sits 18 above the bottom edge: y = 382. Below spans
  // y 330 to 400, so a smaller y is lower here.
  const G::Layout l = G::layout(kView, kPoint, c.side, 0, AttachedWindowMetrics{});
  EXPECT_EQ(l.frame, c.frame);
  EXPECT_EQ(l.viewFrame, QRectF(c.viewOrigin, kView));
}

// Panel 104 x 54 (view plus a margin of 2), plus 16 of arrow; arrow inset 10 + 8 = 18.
INSTANTIATE_TEST_SUITE_P(
    AllSides, AttachedLayout,
    ::testing::Values(LayoutCase{AttachedSide::Left, {380, 373, 120, 54}, {2, 2}},
                      LayoutCase{AttachedSide::Below, {448, 330, 104, 70}, {2, 2}},
                      LayoutCase{AttachedSide::Right, {500, 373, 120, 54}, {18, 2}},
                      LayoutCase{AttachedSide::Above, {448, 400, 104, 70}, {2, 18}},
                      LayoutCase{AttachedSide::LeftUpward, {380, 382, 120, 54}, {2, 2}},
                      LayoutCase{AttachedSide::LeftDownward, {380, 364, 120, 54}, {2, 2}},
                      LayoutCase{AttachedSide::RightUpward, {500, 382, 120, 54}, {18, 2}},
                      LayoutCase{AttachedSide::RightDownward, {500, 364, 120, 54}, {18, 2}},
                      LayoutCase{AttachedSide::AboveLeftward, {414, 400, 104, 70}, {2, 18}},
                      LayoutCase{AttachedSide::AboveRightward, {482, 400, 104, 70}, {2, 18}},
                      LayoutCase{AttachedSide::BelowLeftward, {414, 330, 104, 70}, {2, 2}},
                      LayoutCase{AttachedSide::BelowRightward, {482, 330, 104, 70}, {2, 2}}));

TEST(AttachedWindowGeometry, DistanceMovesAwayFromThePoint) {
  const AttachedWindowMetrics m;
  struct Case { AttachedSide side; QPointF shift; };
  for (const Case c : {Case{AttachedSide::Left, {-5, 0}}, Case{AttachedSide::RightUpward, {5, 0}},
                       Case{AttachedSide::AboveLeftward, {0, 5}}, Case{AttachedSide::BelowRightward, {0, -5}}}) {
    const QRectF near = G::layout(kView, kPoint, c.side, 0, m).frame;
    const QRectF far = G::layout(kView, kPoint, c.side, 5, m).frame;
    // A distance of 5 pushes the frame 5 further from the point along the side's axis: left for
    // Left, up in y for Above.
    EXPECT_EQ(far.topLeft() - near.topLeft(), c.shift) << int(c.side);
  }
}

// The arrow's tip, found as the path's extreme point towards the point, lands on the point (the
// outline is snapped to half pixels, so within one point).
TEST(AttachedWindowGeometry, ArrowTipTouchesThePointOnEverySide) {
  const AttachedWindowMetrics m;
  // Casts 0 to 11 to cover every side.
  for (int s = 0; s < 12; ++s) {
    const auto side = AttachedSide(s);
    const G::Layout l = G::layout(kView, kPoint, side, 0, m);
    const QPainterPath path = G::backgroundPath(l.viewFrame, side, m);
    // Starts from the first element and keeps the point furthest towards the attach point: for the
    // Left family the point lies to the right, so the largest x wins.
    QPointF tip = path.elementAt(0);
    for (int i = 0; i < path.elementCount(); ++i) {
      const QPointF p = path.elementAt(i);
      switch (G::family(side)) {
        case G::Family::Left: if (p.x() > tip.x()) tip = p; break;
        case G::Family::Right: if (p.x() < tip.x()) tip = p; break;
        case G::Family::Above: if (p.y() < tip.y()) tip = p; break;
        case G::Family::Below: if (p.y() > tip.y()) tip = p; break;
      }
    }
    // The path is in panel coordinates; adding the frame's top-left gives screen coordinates.
    const QPointF onScreen = l.frame.topLeft() + tip;
    EXPECT_LE(std::abs(onScreen.x() - kPoint.x()), 1.0) << "side " << s;
    EXPECT_LE(std::abs(onScreen.y() - kPoint.y()), 1.0) << "side " << s;
  }
}

TEST(AttachedWindowGeometry, WithoutArrowTheEdgesStayStraightButTheRoomIsKept) {
  AttachedWindowMetrics m;
  m.hasArrow = false;
  const G::Layout l = G::layout(kView, kPoint, AttachedSide::Below, 0, m);
  // Without an arrow the frame keeps its 16 points of arrow room, while the outline spans only the
  // 102x52 rectangle inset 1 from the panel.
  EXPECT_EQ(l.frame.size(), QSizeF(104, 70));
  const QRectF bounds = G::backgroundPath(l.viewFrame, AttachedSide::Below, m).boundingRect();
  EXPECT_EQ(bounds, QRectF(1, 1, 102, 52));
}

TEST(AttachedWindowGeometry, SquareCornerBesideACornerArrowOnlyWhenAsked) {
  AttachedWindowMetrics m;
  const QRectF vf(2, 2, 100, 50);
  // Side 11 puts the arrow by the top-left corner: (1, 53) is on the outline only when square.
  EXPECT_FALSE(G::backgroundPath(vf, AttachedSide::BelowRightward, m).contains(QPointF(1.2, 52.8)));
  m.drawsRoundCornerBesideArrow = false;
  EXPECT_TRUE(G::backgroundPath(vf, AttachedSide::BelowRightward, m).contains(QPointF(1.2, 52.8)));
  // The other corners stay round.
  EXPECT_FALSE(G::backgroundPath(vf, AttachedSide::BelowRightward, m).contains(QPointF(102.8, 1.2)));
}

struct AutoCase {
  const char *name;
  QRectF visible;
  QRectF parent;  // empty: no parent window (the visible frame stands in)
  QPointF point;
  AttachedSide expected;
};

class AttachedAutomatic : public ::testing::TestWithParam<AutoCase> {};

TEST_P(AttachedAutomatic, ChoosesTheSideWhereItFits) {
  const AutoCase &c = GetParam();
  // An empty parent rectangle means no parent window, so the visible frame is used in its place.
  const QRectF parent = c.parent.isEmpty() ? c.visible : c.parent;
  EXPECT_EQ(G::automaticSide(kView, c.point, 0, c.visible, parent, AttachedWindowMetrics{}), c.expected)
      << c.name;
}

// The rows fit trying Below, Right, Left and Above in turn and falling back to Below when none
// fits. Points near a screen or parent edge take the matching upward, downward, leftward or
// rightward variant.
INSTANTIATE_TEST_SUITE_P(
    Table, AttachedAutomatic,
    ::testing::Values(
        AutoCase{"room below", {0, 0, 1000, 800}, {}, {500, 400}, AttachedSide::Below},
        AutoCase{"near the bottom: right", {0, 0, 1000, 800}, {}, {500, 50}, AttachedSide::Right},
        AutoCase{"bottom right: left", {0, 0, 1000, 800}, {}, {950, 50}, AttachedSide::Left},
        AutoCase{"narrow, bottom: above", {0, 0, 200, 800}, {}, {100, 50}, AttachedSide::Above},
        AutoCase{"no room anywhere: below", {0, 0, 200, 100}, {}, {100, 50}, AttachedSide::Below},
        AutoCase{"left edge: below rightward", {0, 0, 1000, 800}, {}, {20, 400}, AttachedSide::BelowRightward},
        AutoCase{"right edge: below leftward", {0, 0, 1000, 800}, {}, {990, 400}, AttachedSide::BelowLeftward},
        AutoCase{"right, at the bottom: upward", {0, 0, 1000, 800}, {}, {500, 10}, AttachedSide::RightUpward},
        AutoCase{"left, at the parent's top: downward", {0, 0, 1000, 800}, {400, 0, 600, 60}, {950, 40},
                 AttachedSide::LeftDownward},
        AutoCase{"above, at the left: rightward", {0, 0, 130, 800}, {}, {20, 50}, AttachedSide::AboveRightward}));

TEST(AttachedWindowGeometry, SetterLimits) {
  // Border width is clamped to the range 0 to the second argument.
  EXPECT_EQ(G::limitBorderWidth(5, 2), 2);
  EXPECT_EQ(G::limitBorderWidth(1, 2), 1);
  EXPECT_EQ(G::limitViewMargin(-3), 0);
  // (min(100, 50) + 2 * 2 - 20) / 2 = 17
  EXPECT_EQ(G::limitCornerRadius(100, {100, 50}, 2, 20), 17);
  // A radius already inside the limit comes back unchanged.
  EXPECT_EQ(G::limitCornerRadius(8, {100, 50}, 2, 20), 8);
  // 50 + 4 - 8 - 8 = 38
  EXPECT_EQ(G::limitArrowBaseWidth(60, {100, 50}, 2, 8, true), 38);
  // With the flag off, one corner radius is left out: 54 - 8 = 46.
  EXPECT_EQ(G::limitArrowBaseWidth(60, {100, 50}, 2, 8, false), 46);
  EXPECT_EQ(G::limitBorderWidth(-3, 2), 0);
}

struct LengthCase {
  double given;
  double limited;
};

class ArrowHeightAndDistance : public ::testing::TestWithParam<LengthCase> {};

// Lengths that place the panel: never negative, never NaN, never beyond any screen.
TEST_P(ArrowHeightAndDistance, AreFiniteAndNeverNegative) {
  const LengthCase c = GetParam();
  // The same table checks three limiters: NaN and both infinities become 0, negatives become 0,
  // and huge values stop at kMaxLength.
  EXPECT_EQ(G::limitArrowHeight(c.given), c.limited);
  EXPECT_EQ(G::limitDistance(c.given), c.limited);
  EXPECT_EQ(G::limitViewMargin(c.given), c.limited);
}

INSTANTIATE_TEST_SUITE_P(Table, ArrowHeightAndDistance,
                         ::testing::Values(LengthCase{16, 16}, LengthCase{0, 0}, LengthCase{-4, 0},
                                           LengthCase{NAN, 0}, LengthCase{INFINITY, 0},
                                           LengthCase{-INFINITY, 0},
                                           LengthCase{1e300, SaneGeometry::kMaxLength}));

// A view smaller than its arrow: the limits go negative; they are clamped at 0 and
// nothing becomes NaN.
TEST(AttachedWindowGeometry, NegativeLimitsClampAtZero) {
  // (10 + 4 - 20) / 2 = -3, clamped to 0. A NaN radius also becomes 0.
  EXPECT_EQ(G::limitCornerRadius(8, {10, 10}, 2, 20), 0);
  // 14 - 8 - 8 = -2, clamped to 0.
  EXPECT_EQ(G::limitArrowBaseWidth(20, {10, 10}, 2, 8, true), 0);
  EXPECT_EQ(G::limitCornerRadius(std::nan(""), {100, 50}, 2, 20), 0);
  AttachedWindowMetrics m;
  // The metrics use the clamped values, so the resulting path must have only finite elements and
  // non-empty bounds.
  m.cornerRadius = G::limitCornerRadius(8, {10, 10}, 2, 20);
  m.arrowBaseWidth = G::limitArrowBaseWidth(20, {10, 10}, 2, m.cornerRadius, true);
  const G::Layout l = G::layout({10, 10}, {50, 50}, AttachedSide::Below, 0, m);
  const QPainterPath path = G::backgroundPath(l.viewFrame, AttachedSide::Below, m);
  for (int i = 0; i < path.elementCount(); ++i) {
    EXPECT_TRUE(std::isfinite(path.elementAt(i).x) && std::isfinite(path.elementAt(i).y));
  }
  EXPECT_FALSE(path.boundingRect().isEmpty());
}

}  // namespace
}  // namespace vesk
