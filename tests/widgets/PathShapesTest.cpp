/*
 * Checks the path builders in PathShapes and the shadow drawing in ShadowHelper by asserting
 * geometry and pixels. Path tests build shapes in y-up rects and probe them with contains,
 * boundingRect and their first elements. Shadow tests paint into transparent premultiplied images.
 * The rounded-rect shadow test rebuilds the expected picture through fullBlurDrawn, which blurs
 * the whole shape, and compares the two with largestDifference. ShadowHelper keeps a cache, so
 * that test clears it before each case, and the blur tests run over tables of radii that include
 * NaN, infinite and huge values.
 */
#include "widgets/PathShapes.h"
#include "widgets/ShadowHelper.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace vesk {
namespace {

using namespace PathShapes;

// Radius 8 exceeds half of the 10-high side, so it is clamped to 5, and a negative radius becomes
// 0.
TEST(PathShapes, RoundedRectClampsRadiusToHalfTheShorterSide) {
  const QRectF rect(0, 0, 20, 10);
  EXPECT_DOUBLE_EQ(clampedCornerRadius(rect, 8), 5);
  EXPECT_DOUBLE_EQ(clampedCornerRadius(rect, -3), 0);
  const QPainterPath path = bezierPathWithRoundedRect(rect, 8);
  // The clamped corners still touch every side, so the bounding box equals the rect exactly.
  EXPECT_EQ(path.boundingRect(), rect);
  // Radius 5 makes the short sides half circles about (5, 5) and (15, 5).
  EXPECT_TRUE(path.contains(QPointF(1, 5)));
  EXPECT_FALSE(path.contains(QPointF(0.6, 1.5)));   // 5.7 from (5, 5)
  EXPECT_TRUE(path.contains(QPointF(1.8, 2.5)));    // 4.1 from (5, 5)
  // It starts at the middle of the top edge (y up: the larger y).
  EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(10, 10));
}

// A zero width or a negative height yields an empty path, not a degenerate outline.
TEST(PathShapes, RoundedRectDegenerateCases) {
  EXPECT_TRUE(bezierPathWithRoundedRect(QRectF(0, 0, 0, 10), 3).isEmpty());
  EXPECT_TRUE(bezierPathWithRoundedRect(QRectF(0, 0, 10, -1), 3).isEmpty());
  const QPainterPath plain = bezierPathWithRoundedRect(QRectF(0, 0, 20, 10), 0);
  // With radius 0 the corner point itself is filled, unlike in the rounded cases.
  EXPECT_TRUE(plain.contains(QPointF(0.1, 0.1)));
  EXPECT_EQ(plain.elementCount(), 5);  // four lines and the close: no curves
}

TEST(PathShapes, RoundedRectWithTabStandsAboveTopEdge) {
  // The tab rect's position of (99, 99) does not place the tab; only its 12 x 6 size counts, and
  // the tab sits on the top edge near the left, so (6, 24) falls inside it.
  const QPainterPath path = bezierPathWithRoundedRect(QRectF(0, 0, 40, 20), 2, QRectF(99, 99, 12, 6));
  EXPECT_TRUE(path.contains(QPointF(6, 24)));     // inside the tab
  EXPECT_FALSE(path.contains(QPointF(20, 24)));   // beside it
  EXPECT_TRUE(path.contains(QPointF(20, 18)));    // the body
  EXPECT_TRUE(path.contains(QPointF(39.8, 19.9)));  // the sharp inner corner at the top right
  EXPECT_FALSE(path.contains(QPointF(0.2, 0.2)));   // a rounded outer corner
  // With a tab, the path starts at the middle of the bottom edge, (20, 0), and not at the top.
  EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(20, 0));
  const QPainterPath plain = bezierPathWithRoundedRect(QRectF(0, 0, 40, 20), 0, QRectF(0, 0, 12, 6));
  EXPECT_FALSE(plain.contains(QPointF(6, 24)));   // radius 0: no tab
}

// A plate is a capsule whose ends are half circles with radius half the height, here 10, so the
// corners at (11, 1) and (69, 19) lie outside it.
TEST(PathShapes, PlateHasRoundEnds) {
  const QRectF rect(10, 0, 60, 20);
  const QPainterPath path = bezierPathWithPlateInRect(rect);
  EXPECT_NEAR(path.boundingRect().left(), 10, 1e-6);
  EXPECT_NEAR(path.boundingRect().right(), 70, 1e-6);
  EXPECT_TRUE(path.contains(QPointF(11, 10)));
  EXPECT_FALSE(path.contains(QPointF(11, 1)));
  EXPECT_FALSE(path.contains(QPointF(69, 19)));
  // The path begins where the left half circle meets the top edge: left 10 plus radius 10 gives x
  // 20.
  EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(20, 20));
  // A zero height gives an empty path.
  EXPECT_TRUE(bezierPathWithPlateInRect(QRectF(0, 0, 10, 0)).isEmpty());
}

// One table row: the orientation passed in and the first three path points expected, in order.
struct TriangleCase {
  int orientation;
  QPointF a, b, c;
};

class Triangle : public ::testing::TestWithParam<TriangleCase> {};

TEST_P(Triangle, ApexOnTheNamedSide) {
  const TriangleCase t = GetParam();
  const QPainterPath path = bezierPathWithTriangleInRect(QRectF(0, 0, 10, 20), t.orientation);
  ASSERT_GE(path.elementCount(), 3);
  EXPECT_EQ(QPointF(path.elementAt(0)), t.a);
  EXPECT_EQ(QPointF(path.elementAt(1)), t.b);
  EXPECT_EQ(QPointF(path.elementAt(2)), t.c);
}

// In the 10 x 20 rect, 0 puts the apex at the top middle (5, 20), 1 at the bottom middle (5, 0), 2
// at the left middle (0, 10) and 3 at the right middle (10, 10); an unlisted value such as -7
// draws as 3.
INSTANTIATE_TEST_SUITE_P(Table, Triangle,
                         ::testing::Values(TriangleCase{0, {0, 0}, {5, 20}, {10, 0}},
                                           TriangleCase{1, {0, 20}, {5, 0}, {10, 20}},
                                           TriangleCase{2, {10, 20}, {10, 0}, {0, 10}},
                                           TriangleCase{3, {0, 0}, {0, 20}, {10, 10}},
                                           TriangleCase{-7, {0, 0}, {0, 20}, {10, 10}}));

TEST(PathShapes, TopAndBottomRadiiAreSeparateAndClamped) {
  // The second argument, 2, sets the top corners (large y) and the third, 6, the bottom ones,
  // going by which probe points fall inside.
  const QPainterPath path = CDbezierPathWithRoundedRect(QRectF(5, 5, 40, 20), 2, 6);
  EXPECT_EQ(path.boundingRect(), QRectF(5, 5, 40, 20));
  EXPECT_FALSE(path.contains(QPointF(6, 6)));    // bottom-left, radius 6
  EXPECT_TRUE(path.contains(QPointF(5.8, 24.2)));  // top-left, radius 2
  const QPainterPath clamped = CDbezierPathWithRoundedRect(QRectF(0, 0, 40, 20), 50);
  EXPECT_TRUE(clamped.contains(QPointF(1, 10)));   // radius 10: half circles at both ends
  // (1, 2) is about 12 from the left half circle's centre (10, 10), so it lies outside radius 10,
  // while (1, 10) is 9 from that centre and lies inside.
  EXPECT_FALSE(clamped.contains(QPointF(1, 2)));
  EXPECT_TRUE(CDbezierPathWithRoundedRect(QRectF(0, 0, 0, 20), 3).isEmpty());
}

// A blank premultiplied canvas, so that every compared image has the same format.
QImage transparentImage(QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// The shape's silhouette blurred at its full size, drawn as drawRoundedRectShadow places it: what
// the nine-patch must draw.
QImage fullBlurDrawn(QSize canvas, const QRectF &rect, double corner, double blur, const QColor &color,
                     double scale) {
  // The shape is padded by the blur margin on every side so the blur has room to spread, and its
  // size is rounded up to whole points.
  const int m = ShadowHelper::margin(blur);
  const QSize size(int(std::ceil(rect.width())), int(std::ceil(rect.height())));
  // The buffer is in device pixels: a 40 x 30 shape with margin m at scale 2 is (80 + 4m) x (60 +
  // 4m).
  QImage shadow((QSizeF(size + QSize(2 * m, 2 * m)) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
  shadow.fill(Qt::transparent);
  {
    QPainter p(&shadow);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    // The silhouette is drawn with its top-left at (m, m), inside the padding.
    p.fillPath(bezierPathWithRoundedRect(QRectF(QPointF(m, m), QSizeF(size)), corner), color);
  }
  // The radius is scaled as well, because the blur runs on device pixels.
  ShadowHelper::blur(shadow, blur * scale);
  QImage out = transparentImage(canvas);
  // From the whole device pixel nearest its corner.
  QPainter(&out).drawImage(((rect.topLeft() - QPointF(m, m)) * scale).toPoint(), shadow);
  return out;
}

// Returns the largest difference in any single channel over all pixels; it loops over a's size, so
// b must be at least that large.
int largestDifference(const QImage &a, const QImage &b) {
  int most = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      const int d = std::max({std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)),
                       std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
      most = std::max(most, d);
    }
  }
  return most;
}

// A rounded rectangle's shadow is drawn from a nine-patch whose straight middle is stretched: it
// is the shape's full blur, at any size and scale, and a 4K shape blurs no more than a small one.
TEST(ShadowHelper, RoundedRectShadowIsTheFullBlurOfItsShape) {
  const struct {
    const char *name;
    QRectF rect;
    double corner, blur, scale;
  } cases[] = {{"small: drawn whole", {20, 20, 40, 30}, 4, 4, 1},
               {"wide", {30, 30, 300, 40}, 6, 10, 1},
               {"large, square corners", {30, 30, 500, 320}, 0, 10, 1},
               {"round corners at twice the scale", {30, 30, 260, 180}, 12, 10, 2},
               {"a fraction of a pixel at 1.25", {30.5, 30, 257.25, 183}, 5, 7, 1.25}};
  const QColor color(0, 0, 0, 200);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The cache is cleared so that each case builds its own nine-patch and does not reuse one from
    // an earlier case.
    ShadowHelper::clearCache();
    // The canvas reaches 60 points past the shape's right and bottom edges, in device pixels,
    // leaving room for the blur.
    const QSize canvas(int((c.rect.right() + 60) * c.scale), int((c.rect.bottom() + 60) * c.scale));
    QImage drawn = transparentImage(canvas);
    {
      QPainter p(&drawn);
      p.scale(c.scale, c.scale);
      ShadowHelper::drawRoundedRectShadow(p, c.rect, c.corner, ShadowStyle::shadowWithColor(color, c.blur, {}));
    }
    const QImage full = fullBlurDrawn(canvas, c.rect, c.corner, c.blur, color, c.scale);
    // One step per channel is allowed, for rounding.
    EXPECT_LE(largestDifference(drawn, full), 1);
    const QPoint middle = (c.rect.center() * c.scale).toPoint();
    // At the shape's centre the shadow keeps the colour's full alpha of 200.
    EXPECT_EQ(qAlpha(drawn.pixel(middle)), 200);
  }

  const int m = ShadowHelper::margin(10);
  // For the 3840 x 2160 shape, the image plus the extra that the columns and rows stretch in gives
  // the full padded size, while the image itself stays under 120 pixels each way.
  const ShadowHelper::NinePatch uhd = ShadowHelper::roundedRectShadow(QSize(3840, 2160), 0, 10, color);
  EXPECT_EQ(uhd.image.size() + QSize(uhd.columns.extra, uhd.rows.extra), QSize(3840 + 2 * m, 2160 + 2 * m));
  EXPECT_LT(uhd.image.width(), 120);
  EXPECT_LT(uhd.image.height(), 120);
  const ShadowHelper::NinePatch fiveK = ShadowHelper::roundedRectShadow(QSize(5120, 2880), 0, 10, color);
  EXPECT_EQ(fiveK.image.cacheKey(), uhd.image.cacheKey()) << "one blur, kept, for every large shape";
  // The colour is part of the cache key, so red yields a different image.
  const ShadowHelper::NinePatch other = ShadowHelper::roundedRectShadow(QSize(5120, 2880), 0, 10, Qt::red);
  EXPECT_NE(other.image.cacheKey(), uhd.image.cacheKey());
}

// Two opaque pixels sum to an alpha of 510. After a radius-3 blur the total stays within 40 of
// that, the peak falls below 255, and alpha reaches (22, 22).
TEST(ShadowHelper, BlurKeepsTheTotalAlpha) {
  QImage image = transparentImage(QSize(40, 40));
  image.setPixel(20, 20, qRgba(0, 0, 0, 255));
  image.setPixel(21, 20, qRgba(0, 0, 0, 255));
  ShadowHelper::blur(image, 3);
  long total = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) total += qAlpha(image.pixel(x, y));
  EXPECT_NEAR(double(total), 510.0, 40.0);
  EXPECT_LT(qAlpha(image.pixel(20, 20)), 255);
  EXPECT_GT(qAlpha(image.pixel(22, 22)), 0);
}

// Here drawn says whether any shadow image is made, and drawnRadius is the radius whose margin the
// clamped result must use.
struct BlurCase {
  const char *name;
  double radius;
  bool drawn;
  double drawnRadius;  // what the shadow is blurred with when drawn
  std::optional<bool> visible;  // under the shape; a very wide blur spreads it too thin to tell
};

class UnusableBlur : public ::testing::TestWithParam<BlurCase> {};

// A blur radius that cannot be drawn as asked is clamped or draws no shadow; it never crashes.
TEST_P(UnusableBlur, IsClampedOrDrawsNoShadow) {
  const BlurCase &c = GetParam();
  QImage glyph = transparentImage(QSize(8, 8));
  QPainter(&glyph).fillRect(2, 2, 4, 4, Qt::black);
  const QImage silhouette = ShadowHelper::blurredSilhouette(glyph, c.radius, Qt::black);
  ASSERT_EQ(!silhouette.isNull(), c.drawn) << c.name;
  // When nothing is drawn, the margin must be 0, so a rejected radius reserves no padding either.
  const int m = c.drawn ? ShadowHelper::margin(c.drawnRadius) : 0;
  EXPECT_EQ(ShadowHelper::margin(c.radius), m) << c.name;
  if (c.drawn) {
    // The silhouette grows by the margin on every side of the 8 x 8 glyph.
    EXPECT_EQ(silhouette.size(), QSize(8 + 2 * m, 8 + 2 * m)) << c.name;
  }

  const ShadowHelper::NinePatch rounded = ShadowHelper::roundedRectShadow(QSize(20, 10), 3, c.radius, Qt::black);
  EXPECT_EQ(!rounded.image.isNull(), c.drawn) << c.name;

  QImage canvas = transparentImage(QSize(40, 40));
  QPainter painter(&canvas);
  const ShadowStyle style = ShadowStyle::shadowWithColor(Qt::black, c.radius, QPointF());
  // Both drawing paths run on the same canvas with the same style, so each must survive the
  // radius.
  ShadowHelper::drawRoundedRectShadow(painter, QRectF(10, 10, 20, 20), 3, style);
  QPainterPath path;
  path.addEllipse(QRectF(10, 10, 20, 20));
  ShadowHelper::drawPathShadow(painter, path, style);
  painter.end();
  if (c.visible) {
    EXPECT_EQ(qAlpha(canvas.pixel(20, 20)) > 0, *c.visible) << c.name;
  }
}

// NaN and the infinities draw nothing, -4 draws an unblurred shadow with margin 0, and 1e12 is
// clamped to kMaxBlurRadius.
INSTANTIATE_TEST_SUITE_P(
    Table, UnusableBlur,
    ::testing::Values(BlurCase{"NaN", NAN, false, 0, false}, BlurCase{"infinite", INFINITY, false, 0, false},
                      BlurCase{"minus infinite", -INFINITY, false, 0, false},
                      BlurCase{"negative: sharp", -4, true, 0, true},
                      BlurCase{"huge: the largest drawn", 1e12, true, ShadowHelper::kMaxBlurRadius, std::nullopt}));

TEST(ShadowHelper, OffsetFallsBelowInAYUpPainter) {
  QImage image = transparentImage(QSize(60, 60));
  QPainter p(&image);
  // The painter is flipped so that y grows upward, which means an offset of -8 in y must move the
  // shadow toward the image's bottom rows.
  p.translate(0, 60);
  p.scale(1, -1);
  ShadowHelper::drawRoundedRectShadow(p, QRectF(20, 20, 20, 20), 3,
                                      ShadowStyle::shadowWithColor(QColor(0, 0, 0, 255), 2, QPointF(0, -8)));
  p.end();
  // Qt row 60 - y: the shape's bottom edge (y = 20) is row 40; shifted 8 down it reaches row 48.
  EXPECT_GT(qAlpha(image.pixel(30, 45)), 200);
  // Row 17 is y 43, three above the shape's top, and the downward offset leaves little shadow
  // there.
  EXPECT_LT(qAlpha(image.pixel(30, 17)), 30);
}

}  // namespace
}  // namespace vesk
