// Hit tests, handles, validity and the creation step of the graphics, without a display.
#include <gtest/gtest.h>

#include "GraphicFixtures.h"
#include "editors/canvas/CanvasMouseTracking.h"

#include <QPainterPath>
#include <algorithm>

namespace vesk {
namespace {

using test::ModelFixture;

// Collects the handle kind of each control point in the graphic's own order, so a test can compare
// the exact list (as the arrow case does) or check for one handle with has.
std::vector<GraphicHandle> handlesOf(const HVNEditorGraphic &g) {
  std::vector<GraphicHandle> handles;
  for (const ControlPoint &c : g.controlPoints()) handles.push_back(c.handle);
  return handles;
}

// Linear search over the list, so it only tells whether the handle is present at all, however
// often it appears.
bool has(const std::vector<GraphicHandle> &handles, GraphicHandle h) {
  return std::find(handles.begin(), handles.end(), h) != handles.end();
}

// The first updateWithPoint sets only the start, which leaves no valid shape and no control
// points. A second point 30 away makes it valid, and moving that point back onto the start makes
// it invalid again.
TEST(GraphicGeometryTest, AClickOrADragBackToItsStartIsInvalid) {
  ModelFixture f;
  auto click = std::make_shared<HVNEditorGraphicRoundedArrow>(&f.model, ModelFixture::options());
  click->updateWithPoint({10, 10});
  EXPECT_FALSE(click->isValid());
  EXPECT_TRUE(click->controlPoints().empty());
  click->updateWithPoint({40, 10});
  EXPECT_TRUE(click->isValid());
  click->updateWithPoint({10, 10});
  EXPECT_FALSE(click->isValid());
}

// Steps are measured from the last accepted point, not the last offered one. (1.5, 0) is 0.6 from
// the accepted (0.9, 0) and is refused. (1.5, 0.9) is sqrt(0.36 + 0.81) ≈ 1.08 away and is taken,
// so the threshold lies between 0.8 and 0.9.
TEST(GraphicGeometryTest, ADragStepOf0_8IsIgnoredAnd0_9IsTaken) {
  MouseStepFilter filter({0, 0});
  EXPECT_FALSE(filter.accept({0.8, 0}));
  EXPECT_TRUE(filter.accept({0.9, 0}));
  EXPECT_FALSE(filter.accept({1.5, 0}));  // 0.6 from the last step taken
  EXPECT_TRUE(filter.accept({1.5, 0.9}));
}

// The left and right handles sit on the vertical sides and appear only when the height is at least
// 11. The top and bottom handles need a width of at least 11, so 10.9 × 50 has no top or bottom
// handles. The corner handle is present in every case.
TEST(GraphicGeometryTest, SideHandlesNeedElevenPointsBetweenTheCorners) {
  ModelFixture f;
  struct Case {
    QSizeF size;
    bool leftRight;
    bool topBottom;
  };
  for (const Case &c : {Case{{100, 10}, false, true}, Case{{100, 11}, true, true},
                        Case{{10.9, 50}, true, false}, Case{{11, 50}, true, true}}) {
    // Each box starts at (20, 20) and spans the case's size, so 100 × 10 runs to (120, 30).
    auto r = f.make<HVNEditorGraphicRectangle>({20, 20}, QPointF(20, 20) + QPointF(c.size.width(), c.size.height()));
    const auto handles = handlesOf(*r);
    SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
    EXPECT_EQ(has(handles, GraphicHandle::MoveFirstPointHorizontally), c.leftRight);
    EXPECT_EQ(has(handles, GraphicHandle::MoveSecondPointHorizontally), c.leftRight);
    EXPECT_EQ(has(handles, GraphicHandle::MoveFirstPointVertically), c.topBottom);
    EXPECT_EQ(has(handles, GraphicHandle::MoveSecondPointVertically), c.topBottom);
    EXPECT_TRUE(has(handles, GraphicHandle::MoveFirstXSecondYPoint));
  }
  auto arrow = f.make<HVNEditorGraphicRoundedArrow>({0, 0}, {100, 100});
  // An arrow has just its two end handles, first point before second, and no side handles.
  EXPECT_EQ(handlesOf(*arrow),
            (std::vector<GraphicHandle>{GraphicHandle::MoveFirstPoint, GraphicHandle::MoveSecondPoint}));
}

// The hit radius is strictly below 4: 3.9 beyond the corner (120, 80) still hits, and 4.0 does
// not.
TEST(GraphicGeometryTest, AHandleIsHitCloserThanFourPoints) {
  ModelFixture f;
  auto r = f.make<HVNEditorGraphicRectangle>({20, 20}, {120, 80});
  EXPECT_EQ(r->controlPointUnderPoint({120 + 3.9, 80}), GraphicHandle::MoveSecondPoint);
  EXPECT_EQ(r->controlPointUnderPoint({120 + 4.0, 80}), std::nullopt);
  // (20, 50) is the midpoint of the left side, running from y 20 to y 80, so it hits the
  // horizontal side handle rather than a corner.
  EXPECT_EQ(r->controlPointUnderPoint({20, 50}), GraphicHandle::MoveFirstPointHorizontally);
  EXPECT_EQ(HVNEditorGraphic::cursorForHandle(GraphicHandle::MoveFirstPointHorizontally), Qt::SizeHorCursor);
  EXPECT_EQ(HVNEditorGraphic::cursorForHandle(GraphicHandle::MoveSecondXFirstYPoint), Qt::SizeVerCursor);
}

// A stroked rectangle is hit only in a band around its outline, reaching 3 outside and 3.9 inside
// but not 4. The filled rectangle and the highlight are hit anywhere in the box grown by 3.
TEST(GraphicGeometryTest, RectangleHitsByPaintStyle) {
  ModelFixture f;
  auto stroked = f.strokedRect({100, 100}, {200, 180});
  auto filled = f.make<HVNEditorGraphicRectangle>({100, 100}, {200, 180});
  auto hilite = f.make<HVNEditorGraphicHilite>({100, 100}, {200, 180});
  struct Case {
    QPointF point;
    bool stroke;
    bool fill;
  };
  for (const Case &c : {Case{{97, 140}, true, true},      // 3 outside the left edge
                        Case{{203, 140}, true, true},     // 3 outside the right edge
                        Case{{96.9, 140}, false, false},  // beyond the grown box
                        Case{{103.9, 140}, true, true},   // 3.9 inside: cut to 3
                        Case{{104, 140}, false, true},
                        Case{{150, 140}, false, true},    // the middle
                        Case{{150, 110}, false, true}}) { // 10 from every edge
    SCOPED_TRACE(testing::Message() << c.point.x() << "," << c.point.y());
    // The same point is checked against all three graphics, so stroked, filled and highlight
    // differ only by how they are painted.
    EXPECT_EQ(stroked->underPoint(c.point), c.stroke);
    EXPECT_EQ(filled->underPoint(c.point), c.fill);
    EXPECT_EQ(hilite->underPoint(c.point), c.fill);
  }
}

// The shaft is hit closer than 4. Only points between the two ends count: (99, 100) and (201, 100)
// lie on the line's extension and miss, while (100, 101) beside the start hits.
TEST(GraphicGeometryTest, ALineIsHitNearItselfBetweenItsEnds) {
  ModelFixture f;
  auto arrow = f.make<HVNEditorGraphicRoundedArrow>({100, 100}, {200, 100});
  EXPECT_TRUE(arrow->underPoint({150, 103.9}));
  EXPECT_FALSE(arrow->underPoint({150, 104}));
  EXPECT_TRUE(arrow->underPoint({100, 101}));
  EXPECT_FALSE(arrow->underPoint({99, 100}));
  EXPECT_FALSE(arrow->underPoint({201, 100}));
}

TEST(GraphicGeometryTest, ShortArrowsAreOnlyAHead) {
  // These read the first and last path elements as points, to show where the outline begins and
  // whether it returns there.
  const auto start = [](const QPainterPath &p) { return QPointF(p.elementAt(0)); };
  const auto end = [](const QPainterPath &p) { return QPointF(p.elementAt(p.elementCount() - 1)); };
  // Tip at (110, 100); A = tip - 13.5u + 3n with u = (1, 0), n = (0, 1).
  const QPainterPath head = HVNEditorGraphicRoundedArrow::arrowPath({100, 100}, {110, 100});
  EXPECT_EQ(start(head), QPointF(110 - 13.5, 103));
  EXPECT_EQ(end(head), QPointF(110 - 13.5, 103));
  // At 14 the tail starts 4.5 behind point 0 and the path returns there.
  const QPainterPath whole = HVNEditorGraphicRoundedArrow::arrowPath({100, 100}, {114, 100});
  EXPECT_EQ(start(whole), QPointF(95.5, 100));
  EXPECT_EQ(end(whole), QPointF(95.5, 100));
  // The longer path has more elements because it adds the shaft to the head.
  EXPECT_GT(whole.elementCount(), head.elementCount());
  // The shaft is 9 wide at the tail and the head 24 wide: its size does not follow the width.
  const QRectF bounds = whole.boundingRect();
  EXPECT_NEAR(bounds.left(), 95.5, 0.01);
  EXPECT_NEAR(bounds.right(), 114, 0.01);
  EXPECT_LT(bounds.height(), 24.5);
  EXPECT_GT(bounds.height(), 9);
}

// The box grows by the line width on every side: (10, 20) to (110, 70) is 100 × 50, and growing it
// by 5 gives (5, 15) with size 110 × 60.
TEST(GraphicGeometryTest, BoundingBoxesFollowTheLineWidth) {
  ModelFixture f;
  auto rect = f.make<HVNEditorGraphicRectangle>({10, 20}, {110, 70}, ModelFixture::options(Qt::red, 5));
  EXPECT_EQ(rect->boundingBox(), QRectF(5, 15, 110, 60));
  auto text = f.make<HVNEditorGraphicSimpleOutlinedText>({10, 20}, {110, 70});
  // The outlined text reports a line width of 0, so its box does not grow this way.
  EXPECT_EQ(text->options().lineWidth, 0);
}

// A move that would make the text box shorter than 24 keeps the old y but still applies the new x.
// Moving the second point to (150, 30) therefore leaves (150, 60).
TEST(GraphicGeometryTest, HandleMovesKeepTextBoxesAtLeast24High) {
  ModelFixture f;
  auto text = f.make<HVNEditorGraphicSimpleOutlinedText>({10, 10}, {110, 60});
  text->moveHandle(GraphicHandle::MoveSecondPoint, {150, 30});   // 20 high: refused
  EXPECT_EQ(text->points()[1], QPointF(150, 60));
  // The vertical handle uses only the y of the given point. Its x of 0 is ignored, and y 40 makes
  // the box 30 high.
  text->moveHandle(GraphicHandle::MoveSecondPointVertically, {0, 40});  // 30 high
  EXPECT_EQ(text->points()[1], QPointF(150, 40));
  // The first x becomes 30. The second y of 20 would leave a box 10 high, so the second point
  // stays at (150, 40).
  text->moveHandle(GraphicHandle::MoveFirstXSecondYPoint, {30, 20});    // y: 10 high, refused
  EXPECT_EQ(text->points(), (QList<QPointF>{{30, 10}, {150, 40}}));
  // Other graphics have no such limit.
  auto rect = f.make<HVNEditorGraphicRectangle>({10, 10}, {110, 60});
  // The first y becomes 58 and the second x becomes 200, leaving a rectangle just 2 high.
  rect->moveHandle(GraphicHandle::MoveSecondXFirstYPoint, {200, 58});
  EXPECT_EQ(rect->points(), (QList<QPointF>{{10, 58}, {200, 60}}));
}

}  // namespace
}  // namespace vesk
