#include "widgets/AMAdditions.h"
#include "widgets/AMFixes.h"
#include "widgets/AMShading.h"
#include "widgets/CTGradient.h"
#include "widgets/PathShapes.h"

#include "support/PixelSample.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <gtest/gtest.h>
#include <cmath>

namespace vesk {
namespace {

using test::pixelNear;

constexpr float kEps = 1e-5f;

void expectElement(const CTGradientElement &e, float r, float g, float b, float a) {
  EXPECT_NEAR(e.red, r, kEps);
  EXPECT_NEAR(e.green, g, kEps);
  EXPECT_NEAR(e.blue, b, kEps);
  EXPECT_NEAR(e.alpha, a, kEps);
}

QImage blank(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

QImage straight(const QImage &image) { return image.convertToFormat(QImage::Format_ARGB32); }

struct EvalCase {
  float position;
  float grey;
};

class AquaNormalEvaluation : public ::testing::TestWithParam<EvalCase> {};

// grey 0.95 at 0; 0.83 at 0.5; 0.95 at 0.5; 0.92 at 1: a hard step at 0.5.
TEST_P(AquaNormalEvaluation, FollowsStopsWithHardEdge) {
  const EvalCase c = GetParam();
  const CTGradientElement e = CTGradient::aquaNormalGradient().evaluate(c.position);
  expectElement(e, c.grey, c.grey, c.grey, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AquaNormalEvaluation,
    ::testing::Values(EvalCase{-0.5f, 0.95f},          // before the first stop: the first colour
                      EvalCase{0.0f, 0.95f},           // exactly on a stop
                      EvalCase{0.25f, 0.89f},          // halfway between 0.95 and 0.83
                      EvalCase{0.5f, 0.83f},           // on the hard edge: the first of the two
                      EvalCase{0.75f, 0.935f},         // above it: from the second (0.95 -> 0.92)
                      EvalCase{1.0f, 0.92f},           // the last stop
                      EvalCase{3.0f, 0.92f}));         // beyond: the last colour

TEST(CTGradient, HardEdgeJustBelowRunsTowardsFirstOfPair) {
  const CTGradient g = CTGradient::aquaNormalGradient();
  EXPECT_NEAR(g.evaluate(0.4999f).red, 0.83f, 1e-3f);
  EXPECT_NEAR(g.evaluate(0.5001f).red, 0.95f, 1e-3f);
}

TEST(CTGradient, InterpolatesStraightComponentsNotPremultiplied) {
  const CTGradient g = CTGradient::gradientWithBeginningColor(QColor(255, 0, 0), QColor(255, 255, 255, 0));
  // Premultiplied interpolation would keep the middle pure red; straight gives pink at half alpha.
  expectElement(g.evaluate(0.5f), 1, 0.5f, 0.5f, 0.5f);

  QImage image = blank(100, 4);
  QPainter p(&image);
  g.fillRect(p, QRectF(0, 0, 100, 4), 0);
  p.end();
  EXPECT_TRUE(pixelNear(straight(image), 50, 2, QColor(255, 128, 128, 127), 4));
}

TEST(CTGradient, AddingStopsKeepsOrderAndCopies) {
  const CTGradient base = CTGradient::gradientWithBeginningColor(Qt::black, Qt::white);
  const CTGradient lower = base.addColorStop(Qt::red, -0.5f);
  ASSERT_EQ(base.count(), 2);  // the receiver is unchanged
  ASSERT_EQ(lower.count(), 3);
  EXPECT_FLOAT_EQ(lower.elementAtIndex(0)->position, -0.5f);
  EXPECT_FLOAT_EQ(lower.elementAtIndex(0)->red, 1.0f);

  // Equal positions keep insertion order: the new stop goes after the existing ones.
  const CTGradient twice = base.addColorStop(Qt::red, 0.5f).addColorStop(Qt::blue, 0.5f);
  EXPECT_FLOAT_EQ(twice.elementAtIndex(1)->red, 1.0f);
  EXPECT_FLOAT_EQ(twice.elementAtIndex(2)->blue, 1.0f);
  EXPECT_EQ(twice.elementAtIndex(4), nullptr);
}

TEST(CTGradient, RemovalErrorsLeaveReceiverUnchanged) {
  const CTGradient g = CTGradient::aquaNormalGradient();
  const auto missing = g.removeColorStopAtIndex(4);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind, CTGradient::StopError::Kind::IndexOutOfRange);
  EXPECT_EQ(missing.error().text,
            QStringLiteral("-[CTGradient removeColorStopAtIndex:]: index (4) beyond bounds"));
  EXPECT_EQ(g.count(), 4);
  const auto nowhere = g.removeColorStopAtPosition(0.3f);
  ASSERT_FALSE(nowhere.has_value());
  EXPECT_EQ(nowhere.error().kind, CTGradient::StopError::Kind::NoStopAtPosition);
  const auto beyond = g.colorStopAtIndex(9);
  ASSERT_FALSE(beyond.has_value());
  EXPECT_EQ(beyond.error().kind, CTGradient::StopError::Kind::IndexOutOfRange);

  // The first of the two stops at 0.5 (grey 0.83) goes; the second (0.95) stays.
  const auto removed = g.removeColorStopAtPosition(0.5f);
  ASSERT_TRUE(removed.has_value());
  ASSERT_EQ(removed->count(), 3);
  EXPECT_NEAR(removed->elementAtIndex(1)->red, 0.95f, kEps);

  CTGradient mutableCopy = g;
  EXPECT_TRUE(std::isnan(mutableCopy.removeElementAtIndex(7).position));
  EXPECT_EQ(mutableCopy.count(), 4);
}

TEST(CTGradient, AlphaComponentAndColorAccessors) {
  const CTGradient g = CTGradient::grayButtonBarGradient().gradientWithAlphaComponent(0.25f);
  for (const CTGradientElement &e : g.elements()) EXPECT_FLOAT_EQ(e.alpha, 0.25f);
  EXPECT_NEAR(g.colorStopAtIndex(1)->redF(), 0.95, 1e-4);
  EXPECT_NEAR(g.colorAtPosition(0.5f).greenF(), 0.85, 1e-4);
}

TEST(CTGradient, EmptyGradientDrawsNothing) {
  QImage image = blank(10, 10);
  QPainter p(&image);
  CTGradient().fillRect(p, QRectF(0, 0, 10, 10), 30);
  CTGradient().radialFillRect(p, QRectF(0, 0, 10, 10));
  p.end();
  EXPECT_TRUE(pixelNear(straight(image), 5, 5, QColor(0, 0, 0, 0), 0));
  expectElement(CTGradient().evaluate(0.3f), 0, 0, 0, 0);
}

struct AxisCase {
  double angle;
  QPointF start;
  QPointF end;
};

class FillRectAxis : public ::testing::TestWithParam<AxisCase> {};

// A 40 x 10 rectangle at (10, 20): the axis runs through the centre (30, 25) and is as long as
// the rectangle's projection on it, so the end stops meet the edges or corners.
TEST_P(FillRectAxis, MeetsTheEdges) {
  const AxisCase c = GetParam();
  const QLineF axis = CTGradient::axisForRect(QRectF(10, 20, 40, 10), c.angle);
  EXPECT_NEAR(axis.p1().x(), c.start.x(), 1e-9);
  EXPECT_NEAR(axis.p1().y(), c.start.y(), 1e-9);
  EXPECT_NEAR(axis.p2().x(), c.end.x(), 1e-9);
  EXPECT_NEAR(axis.p2().y(), c.end.y(), 1e-9);
}

const double kHalf45 = (40 + 10) * std::sqrt(0.5) / 2 * std::sqrt(0.5);  // 12.5

INSTANTIATE_TEST_SUITE_P(
    Table, FillRectAxis,
    ::testing::Values(AxisCase{0, {10, 25}, {50, 25}}, AxisCase{90, {30, 20}, {30, 30}},
                      AxisCase{180, {50, 25}, {10, 25}}, AxisCase{270, {30, 30}, {30, 20}},
                      AxisCase{-90, {30, 30}, {30, 20}},
                      AxisCase{45, {30 - kHalf45, 25 - kHalf45}, {30 + kHalf45, 25 + kHalf45}}));

TEST(CTGradient, FortyFiveDegreeAxisEndsOnCornersProjection) {
  // The corner (10, 20) projects onto the start, (50, 30) onto the end.
  const QLineF axis = CTGradient::axisForRect(QRectF(10, 20, 40, 10), 45);
  const QPointF d = axis.p2() - axis.p1();
  const double len2 = QPointF::dotProduct(d, d);
  EXPECT_NEAR(QPointF::dotProduct(QPointF(10, 20) - axis.p1(), d) / len2, 0.0, 1e-9);
  EXPECT_NEAR(QPointF::dotProduct(QPointF(50, 30) - axis.p1(), d) / len2, 1.0, 1e-9);
}

TEST(CTGradient, FillRectPaintsFirstStopAtStartEdge) {
  const CTGradient g = CTGradient::gradientWithBeginningColor(QColor(255, 0, 0), QColor(0, 0, 255));
  {
    QImage image = blank(40, 10);
    QPainter p(&image);
    g.fillRect(p, QRectF(0, 0, 40, 10), 0);
    p.end();
    const QImage s = straight(image);
    EXPECT_TRUE(pixelNear(s, 0, 5, QColor(252, 0, 3), 3));
    EXPECT_TRUE(pixelNear(s, 39, 5, QColor(3, 0, 252), 3));
  }
  {
    // 90 degrees in a y-up painter starts at the bottom edge.
    QImage image = blank(40, 10);
    QPainter p(&image);
    p.translate(0, 10);
    p.scale(1, -1);
    g.fillRect(p, QRectF(0, 0, 40, 10), 90);
    p.end();
    const QImage s = straight(image);
    EXPECT_TRUE(pixelNear(s, 20, 9, QColor(242, 0, 13), 3));  // bottom row, t = 0.05
    EXPECT_TRUE(pixelNear(s, 20, 0, QColor(13, 0, 242), 3));  // top row, t = 0.95
  }
  {
    // Only the rectangle is filled.
    QImage image = blank(40, 10);
    QPainter p(&image);
    g.fillRect(p, QRectF(10, 0, 20, 10), 0);
    p.end();
    EXPECT_EQ(straight(image).pixelColor(5, 5).alpha(), 0);
    EXPECT_EQ(straight(image).pixelColor(35, 5).alpha(), 0);
  }
}

TEST(CTGradient, RadialFillUsesHalfTheLongerSide) {
  const CTGradient g = CTGradient::gradientWithBeginningColor(QColor(0, 0, 0), QColor(200, 200, 200));
  QImage image = blank(40, 10);
  QPainter p(&image);
  g.radialFillRect(p, QRectF(0, 0, 40, 10));
  p.end();
  const QImage s = straight(image);
  // Radius 20: 10 from the centre is halfway (a radius of 5 would already be at the end colour).
  EXPECT_TRUE(pixelNear(s, 29, 4, QColor(95, 95, 95), 3));  // pixel centre (29.5, 4.5): t = 0.476
  EXPECT_TRUE(pixelNear(s, 20, 5, QColor(7, 7, 7), 3));
}

TEST(AMAdditions, DisabledColorHalvesAlpha) {
  EXPECT_NEAR(AMAdditions::disabledColor(QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.8f)).alphaF(), 0.4, 1e-3);
}

TEST(AMAdditions, LighterColorBrightnessSteps) {
  EXPECT_NEAR(AMAdditions::lighterColor(QColor::fromHsvF(0.5f, 0.5f, 0.3f)).valueF(), 0.6, 1e-3);
  EXPECT_NEAR(AMAdditions::lighterColor(QColor::fromHsvF(0.5f, 0.5f, 0.5f)).valueF(), 0.75, 1e-3);
  const QColor bright = AMAdditions::lighterColor(QColor::fromHsvF(0.5f, 0.5f, 0.95f));
  EXPECT_NEAR(bright.valueF(), 1.0, 1e-3);
  EXPECT_NEAR(bright.saturationF(), 0.15, 1e-2);
  EXPECT_NEAR(AMAdditions::accentColor(QColor::fromHsvF(0.3f, 0.2f, 0.8f)).valueF(), 0.4, 1e-3);
}

// No table of another platform's system font: the x-height is the font's own, at the sizes the
// table used to cover too.
TEST(AMFixes, XHeightIsTheFontsOwn) {
  for (const int pixels : {9, 11, 12, 13}) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(pixels);
    EXPECT_DOUBLE_EQ(AMFixes::fixed_xHeight(font), QFontMetricsF(font).xHeight()) << pixels;
  }
}

TEST(AMFixes, CapHeightIsTheFontsOwnUnlessItEqualsTheAscent) {
  QFont font;
  font.setPixelSize(11);
  const QFontMetricsF metrics(font);
  ASSERT_NE(metrics.capHeight(), metrics.ascent());
  EXPECT_DOUBLE_EQ(AMFixes::fixed_capHeight(font), metrics.capHeight());
}

TEST(AMShading, BilinearFillHasOuterColourInTheMiddle) {
  QImage image = blank(10, 21);
  QPainter p(&image);
  AMShading::bilinearGradientFill(p, PathShapes::bezierPathWithRoundedRect(QRectF(0, 0, 10, 21), 0),
                                  QColor(255, 0, 0), QColor(0, 0, 255));
  p.end();
  const QImage s = straight(image);
  EXPECT_TRUE(pixelNear(s, 5, 10, QColor(255, 0, 0), 3));
  EXPECT_TRUE(pixelNear(s, 5, 0, QColor(12, 0, 243), 3));   // t = 0.5 / 21 from the edge
  EXPECT_TRUE(pixelNear(s, 5, 20, QColor(12, 0, 243), 3));
}

TEST(AMShading, LinearShadedColorRunsFromFirstToSecond) {
  const auto c = AMShading::linearShadedColor(0.25, QColor(0, 0, 0, 0), QColor(255, 255, 255, 255));
  EXPECT_NEAR(c.red, 0.25f, 1e-4f);
  EXPECT_NEAR(c.alpha, 0.25f, 1e-4f);
  EXPECT_NEAR(AMShading::bilinearShadedColor(0.75, Qt::black, Qt::white).green, 0.5f, 1e-4f);
}

}  // namespace
}  // namespace vesk
