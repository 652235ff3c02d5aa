// The more ball's floating buttons: depth from the pointer, push, hit and where they are drawn.
#include <gtest/gtest.h>

#include <QImage>

#include "launcher/MoreBallButton.h"

namespace vesk {
namespace {

// Gives each button a 60 by 60 image, the width the rectangle test multiplies by its scale; the
// name and the empty last argument play no part in the checks below.
MoreBallButton button(QPointF centre, float size) {
  MoreBallButton b("MorePrefBall", centre, size, {});
  b.setImage(QImage(60, 60, QImage::Format_ARGB32_Premultiplied));
  return b;
}

// The three readings fit depth = 4 - distance / 50, never below 1: distance 0 gives 4, 50 gives 3
// and 300 gives 1. The returned flag says whether the pointer is inside the hit radius.
TEST(MoreBallButtonTest, DepthRisesFromOneFarAwayToFourUnderThePointer) {
  MoreBallButton b = button({230, 130}, 1.0f);
  EXPECT_TRUE(b.setZPosBasedOnProximity({230, 130}, MoreBallButton::Center::Drawing));
  EXPECT_FLOAT_EQ(b.zPos(), 4);
  EXPECT_FALSE(b.setZPosBasedOnProximity({230, 430}, MoreBallButton::Center::Drawing));
  EXPECT_FLOAT_EQ(b.zPos(), 1);   // capped at 150 points away
  b.setZPosBasedOnProximity({230, 180}, MoreBallButton::Center::Drawing);
  EXPECT_FLOAT_EQ(b.zPos(), 3);
}

TEST(MoreBallButtonTest, HitRadiusScalesWithTheButton) {
  MoreBallButton small = button({70, 180}, 0.7f);
  // At size 0.7 the edge of the hit radius lies between 31 and 32 points from the centre.
  EXPECT_TRUE(small.setZPosBasedOnProximity({70 + 31, 180}, MoreBallButton::Center::Drawing));
  EXPECT_FALSE(small.setZPosBasedOnProximity({70 + 32, 180}, MoreBallButton::Center::Drawing));
}

TEST(MoreBallButtonTest, PushGrowsWhilePressedAndDecaysToZero) {
  MoreBallButton b = button({230, 130}, 1.0f);
  // Each press step sets push to factor × (push + 1), capped at 100: 8 × 1 = 8, then 8 × 9 = 72,
  // then 8 × 73 is capped.
  b.updatePushFactor(8);
  EXPECT_FLOAT_EQ(b.pushFactor(), 8);
  b.updatePushFactor(8);
  EXPECT_FLOAT_EQ(b.pushFactor(), 72);
  b.updatePushFactor(8);
  EXPECT_FLOAT_EQ(b.pushFactor(), 100);
  // Released, it settles at (push + 1) / 8, about a seventh, where it no longer shows.
  for (int i = 0; i < 8; ++i) b.updatePushFactor(0.125f);
  EXPECT_NEAR(b.pushFactor(), 1.0 / 7, 1e-3);
  // Pressed, the button sinks under the pointer: push 81 takes about 2.5 off the depth.
  b.updatePushFactor(8);
  // From about 1/7, the two presses give 8 × 8/7 ≈ 9.14 and then 8 × 10.14 ≈ 81.1, so the depth is
  // about 4 - 2.46 ≈ 1.54.
  b.updatePushFactor(8);
  b.setZPosBasedOnProximity({230, 130}, MoreBallButton::Center::Drawing);
  EXPECT_NEAR(b.zPos(), 4 - b.pushFactor() / 33, 1e-5);
  EXPECT_LT(b.zPos(), 1.6);
}

TEST(MoreBallButtonTest, RectangleLeansTowardsTheMiddleAndReportsChange) {
  MoreBallButton b = button({70, 180}, 0.7f);
  b.setZPos(4);
  // The first call reports a change because the rectangle moved; the second changes nothing and
  // reports none.
  EXPECT_TRUE(b.calculateDestinationRectangleAndIfNeedsRedrawing());
  EXPECT_FALSE(b.calculateDestinationRectangleAndIfNeedsRedrawing());
  // The button leans towards x = 230 by depth / 100 of the gap: 0.04 × 160 = 6.4, so x becomes
  // 63.6, while y moves by 3 × depth to 168.
  const double shift = 4.0 / 100 * (230 - 70);
  EXPECT_DOUBLE_EQ(b.hitCenter().x(), 70 - shift);
  EXPECT_DOUBLE_EQ(b.hitCenter().y(), 180 - 3 * 4);
  // At depth 4 the scale is about 0.667, so the 60-point image is drawn about 40 wide.
  const double scale = 4.0 / 60 + 0.6;
  EXPECT_NEAR(b.destRect().width(), 60 * scale, 1e-5);
  EXPECT_NEAR(b.destRect().center().x(), b.hitCenter().x(), 1e-9);
  EXPECT_NEAR(b.destRect().center().y(), b.hitCenter().y(), 1e-9);
  EXPECT_EQ(b.extentRect(), b.destRect().adjusted(-50, -50, 50, 50));
  b.setZPos(1);
  EXPECT_TRUE(b.calculateDestinationRectangleAndIfNeedsRedrawing());
}

}  // namespace
}  // namespace vesk
