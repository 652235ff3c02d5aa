/*
 * Tests the scroll bar HVNScroller, the scroll view built on it, HVNShadowView and ViewSnapshot.
 * Knob geometry is checked through the static knobRect and knobPieceRects without any widget. The
 * render tests grab real widgets and sample pixels with pixelNear. ViewSnapshot takes rects in
 * y-up coordinates, counted from the view's bottom edge.
 */
#include "support/PixelSample.h"
#include "widgets/HVNScrollView.h"
#include "widgets/HVNScroller.h"
#include "widgets/HVNShadowView.h"
#include "widgets/ViewSnapshot.h"

#include <QPainter>
#include <QStyleOptionSlider>
#include <gtest/gtest.h>

namespace vesk {
namespace {

using test::pixelNear;

// One knob case: the range, page step and value, with the knob rect expected in a 15 x 200
// vertical track.
struct KnobCase {
  const char *name;
  int minimum, maximum, page, value;
  QRect expected;
};

class ScrollerKnob : public ::testing::TestWithParam<KnobCase> {};

TEST_P(ScrollerKnob, LengthFollowsTheVisibleShare) {
  const KnobCase &c = GetParam();
  EXPECT_EQ(HVNScroller::knobRect({0, 0, 15, 200}, Qt::Vertical, c.minimum, c.maximum, c.page, c.value),
            c.expected)
      << c.name;
}

// Length is track * page / (range + page), so 200 * 100 / 200 gives 100, and value 50 of 100 moves
// the knob halfway along the 100 left over. For a 10 page over 1000, 200 * 10 / 1010 is about 2,
// which is raised to 20 and, at the end, sits at 200 - 20 = 180. An empty range fills the track.
INSTANTIATE_TEST_SUITE_P(
    Table, ScrollerKnob,
    ::testing::Values(KnobCase{"half visible, top", 0, 100, 100, 0, {0, 0, 15, 100}},
                      KnobCase{"half visible, middle", 0, 100, 100, 50, {0, 50, 15, 100}},
                      KnobCase{"half visible, end", 0, 100, 100, 100, {0, 100, 15, 100}},
                      KnobCase{"tiny share: minimum length", 0, 1000, 10, 1000, {0, 180, 15, 20}},
                      KnobCase{"nothing to scroll", 0, 0, 10, 0, {0, 0, 15, 200}}));

TEST(HVNScroller, HorizontalKnob) {
  // In a 300-long track with range 200 and page 100, the knob is 100 long, and at value 200 it
  // ends at 300.
  EXPECT_EQ(HVNScroller::knobRect({0, 0, 300, 15}, Qt::Horizontal, 0, 200, 100, 200),
            QRect(200, 0, 100, 15));
}

TEST(HVNScroller, KnobPiecesFollowTheKnobsShape) {
  // The pieces are two 8-long end caps and the middle between them. Vertical pieces shift 2 to the
  // right and horizontal ones 1 down, and each keeps a breadth of 15.
  const auto v = HVNScroller::knobPieceRects(QRectF(0, 10, 15, 100));
  EXPECT_EQ(v[0], QRectF(2, 10, 15, 8));    // top
  EXPECT_EQ(v[1], QRectF(2, 102, 15, 8));   // bottom
  EXPECT_EQ(v[2], QRectF(2, 18, 15, 84));   // middle
  const auto h = HVNScroller::knobPieceRects(QRectF(10, 0, 100, 15));
  EXPECT_EQ(h[0], QRectF(10, 1, 8, 15));
  EXPECT_EQ(h[1], QRectF(102, 1, 8, 15));
  EXPECT_EQ(h[2], QRectF(18, 1, 84, 15));
  // A square knob is drawn with the vertical pieces.
  EXPECT_EQ(HVNScroller::knobPieceRects(QRectF(0, 0, 15, 15))[0], QRectF(2, 0, 15, 8));
}

TEST(HVNScroller, CapsuleIsOneRoundedOutline) {
  const QPainterPath tall = HVNScroller::bezierPathWithRoundedRect({0, 0, 10, 40}, 5);
  EXPECT_TRUE(tall.contains(QPointF(5, 20)));
  EXPECT_TRUE(tall.contains(QPointF(5, 2)));   // where oval and body overlap: still filled
  EXPECT_FALSE(tall.contains(QPointF(0.5, 0.5)));
  // A radius beyond half the short side is limited, so the shape stays inside its rect.
  const QPainterPath wide = HVNScroller::bezierPathWithRoundedRect({0, 0, 40, 10}, 30);
  EXPECT_EQ(wide.boundingRect(), QRectF(0, 0, 40, 10));
}

// Samples column 7: y 100 lies within the knob and y 20 lies in the slot above it.
TEST(HVNScrollerRender, KnobIsDrawnFromTheArt) {
  HVNScroller bar(Qt::Vertical);
  bar.resize(15, 200);
  bar.setRange(0, 100);
  bar.setPageStep(100);
  bar.setValue(50);  // knob from y 50 to 150
  const QImage shot = bar.grab().toImage();
  EXPECT_TRUE(pixelNear(shot, 7, 100, QColor(0x6e, 0x6e, 0x6e)));
  EXPECT_TRUE(pixelNear(shot, 7, 20, QColor(238, 238, 238)));  // the slot above it
}

TEST(HVNScrollView, ScrollBarsAreHVNScrollers) {
  HVNScrollView view;
  EXPECT_NE(qobject_cast<HVNScroller *>(view.verticalScrollBar()), nullptr);
  EXPECT_NE(qobject_cast<HVNScroller *>(view.horizontalScrollBar()), nullptr);
}

// Only views passed to addShadowedView get a white backing and a shadow, so the other child at x
// 120 leaves its pixels untouched.
TEST(HVNShadowViewRender, OnlyListedViewsGetAShadow) {
  HVNShadowView shadow;
  shadow.resize(200, 100);
  auto *listed = new QWidget(&shadow);
  listed->setGeometry(20, 20, 60, 40);
  auto *other = new QWidget(&shadow);
  other->setGeometry(120, 20, 60, 40);
  shadow.addShadowedView(listed);
  QImage shot(200, 100, QImage::Format_ARGB32_Premultiplied);
  shot.fill(Qt::transparent);
  // Rendered with children into a transparent image, so any pixel nothing painted keeps alpha 0.
  shadow.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
  EXPECT_TRUE(pixelNear(shot, 50, 40, Qt::white));             // white backing under the view
  EXPECT_GT(shot.pixelColor(50, 63).alpha(), 10);                // shadow just below it
  // Row 63 is 3 below the view's bottom edge and row 17 is 3 above its top, so more alpha below
  // shows the shadow falls downward.
  EXPECT_GT(shot.pixelColor(50, 63).alpha(), shot.pixelColor(50, 17).alpha());  // falls below
  EXPECT_EQ(shot.pixelColor(150, 40).alpha(), 0);                // no shadow, no backing
}

// A blue lower child over a red parent, so the colour sampled tells which half a snapshot took.
TEST(ViewSnapshot, CapturesTheBoundsOrAYUpRect) {
  QWidget view;
  view.resize(40, 30);
  QPalette pal;
  pal.setColor(QPalette::Window, Qt::red);
  view.setPalette(pal);
  view.setAutoFillBackground(true);
  auto *bottom = new QWidget(&view);
  QPalette blue;
  blue.setColor(QPalette::Window, Qt::blue);
  bottom->setPalette(blue);
  bottom->setAutoFillBackground(true);
  bottom->setGeometry(0, 15, 40, 15);  // lower half

  // Without a rect, the whole of the view's bounds is captured.
  const QImage all = ViewSnapshot::snapshot(view);
  EXPECT_EQ(all.size(), QSize(40, 30));
  EXPECT_TRUE(pixelNear(all, 5, 5, Qt::red));
  // y up: the rect at the origin is the view's lower half.
  const QImage lower = ViewSnapshot::snapshotFromRect(view, QRectF(0, 0, 40, 15));
  EXPECT_EQ(lower.size(), QSize(40, 15));
  EXPECT_TRUE(pixelNear(lower, 5, 5, Qt::blue));
}

}  // namespace
}  // namespace vesk
