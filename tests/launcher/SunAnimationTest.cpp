// The sun's states: angles, hot spots, weights, blending, hover-to-open and the progress sweep.
#include <gtest/gtest.h>

#include <QVariantList>
#include <cmath>

#include "launcher/SunAnimation.h"
#include "launcher/SunLauncherConfig.h"

namespace vesk {
namespace {

using SunLauncherConfig::State;

// Every element starts at distance 10, scale 50 and trans 100, the value the configuration test
// treats as transparent. Element 0, the body, gets the given scale and trans 0, so the poses
// differ only by body scale.
State stateAt(const char *name, int afterClicks, float x, float y, float radius, float bodyScale) {
  State state;
  state.stateName = name;
  state.afterClicks = afterClicks;
  state.mouseX = x;
  state.mouseY = y;
  state.mouseRadius = radius;
  for (auto &element : state.elements) {
    element.distance = 10;
    element.scale = 50;
    element.trans = 100;
  }
  state.elements[0].scale = bodyScale;
  state.elements[0].trans = 0;
  return state;
}

struct AngleCase {
  int xDir, yDir;
  double expected;   // for a = 22.5
};

class AngleTest : public ::testing::TestWithParam<AngleCase> {};

TEST_P(AngleTest, CanonicalAngleTurnsWithTheDock) {
  // The angle is in degrees, kept in [0, 360) as the wrap test shows.
  EXPECT_DOUBLE_EQ(SunGeometry::getAngle(22.5, GetParam().xDir, GetParam().yDir), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Docks, AngleTest,
                         ::testing::Values(AngleCase{0, -1, 135},    // bottom edge
                                           AngleCase{0, 1, 225},     // top edge
                                           AngleCase{-1, 0, 135},    // right edge
                                           AngleCase{1, 0, 45},      // left edge
                                           AngleCase{-1, -1, 112.5}, AngleCase{-1, 1, 202.5},
                                           AngleCase{1, -1, 67.5}, AngleCase{1, 1, 337.5}),
                         [](const auto &info) {
                           // gtest parameter names allow only letters, digits and underscores, so
                           // the signs are spelled out, as in x_minus_y_zero.
                           const auto dir = [](int d) { return d < 0 ? std::string("minus") : d > 0 ? "plus" : "zero"; };
                           return "x_" + dir(info.param.xDir) + "_y_" + dir(info.param.yDir);
                         });

TEST(SunGeometryTest, LeftEdgeAnglesBelowZeroWrapAround) {
  // With a base of 67.5, the left edge's angle falls below zero and comes back as 315 rather than
  // -45.
  EXPECT_DOUBLE_EQ(SunGeometry::getAngle(67.5, 1, 0), 315);
}

TEST(SunGeometryTest, HotSpotsUseTheFullCircleArctangent) {
  const QPointF origin(100, 100);
  // Straight along y: 90 degrees, which the top-right corner turns to 270.
  State up = stateAt("up", 0, 0, 50, 10, 100);
  // Both hot spots lie 50 from the origin: hypot(0, 50) and hypot(-30, 40).
  const QPointF a = SunGeometry::circleCenterForState(up, origin, -1, 1);
  EXPECT_NEAR(a.x(), 100, 1e-9);
  EXPECT_NEAR(a.y(), 150, 1e-9);
  // A negative mouseX keeps its side of the circle: 126.87 degrees, not -53.13.
  State back = stateAt("back", 0, -30, 40, 10, 100);
  // atan2(40, -30) is 126.87 degrees, where atan(40 / -30) would give -53.13 and put the spot on
  // the opposite side; the (1, 1) corner turns it to 360 - 126.87.
  const QPointF b = SunGeometry::circleCenterForState(back, origin, 1, 1);
  const double angle = (360 - 126.8698976) * M_PI / 180;
  EXPECT_NEAR(b.x(), 100 - 50 * std::cos(angle), 1e-6);
  EXPECT_NEAR(b.y(), 100 - 50 * std::sin(angle), 1e-6);
}

TEST(SunGeometryTest, WeightIsPositiveExactlyWithinThreeRadii) {
  const QPointF centre(0, 0);
  // At the centre with radius 20, the weight is ln 2.5 / 0.2, about 4.58.
  EXPECT_NEAR(SunGeometry::calculateWeight(centre, 20, {0, 0}), std::log(2.5) / 0.2, 1e-9);
  EXPECT_GT(SunGeometry::calculateWeight(centre, 20, {59, 0}), 0);
  // The cut-off is three radii: 59 points away still weighs, 60 does not.
  EXPECT_EQ(SunGeometry::calculateWeight(centre, 20, {60, 0}), 0);
  EXPECT_EQ(SunGeometry::calculateWeight(centre, 20, {500, 0}), 0);   // never NaN far away
  // A zero radius gives zero weight even at the centre.
  EXPECT_EQ(SunGeometry::calculateWeight(centre, 0, {0, 0}), 0);
  // Differences are truncated to whole points.
  EXPECT_EQ(SunGeometry::calculateWeight(centre, 20, {59.9, 0}), SunGeometry::calculateWeight(centre, 20, {59, 0}));
}

class SunAnimationTest : public ::testing::Test {
 protected:
  // Nine states: 0 and 1 apply with no clicks, while 2 to 8 need five clicks and sit 5000 points
  // out with radius 1, so they fill slots without ever weighing.
  std::vector<State> states;
  int randomValue = 0;
  // The random source is pinned to randomValue, kept below the bound it is given, so the progress
  // jitter is known in advance.
  SunAnimation animation{[this](int bound) { return std::min(randomValue, bound - 1); }};

  SunAnimation::Launcher launcher(int clicks = 0) {
    // Origin (0, 0) and directions -1 and 1, the top-right corner's, which the hot spots in the
    // later tests assume.
    return {&states, clicks, QPointF(0, 0), -1, 1};
  }

  void SetUp() override {
    states.push_back(stateAt("current", 0, 0, 0, 300, 100));   // always applies, faintly
    states.push_back(stateAt("before click", 0, 0, 0, 20, 200));
    for (int i = 2; i < 9; ++i) {
      states.push_back(stateAt("template", 5, 5000, 0, 1, 0));   // never active
    }
  }
};

TEST_F(SunAnimationTest, StatesBlendByNormalisedWeight) {
  // Far from the sun only the resting state applies.
  EXPECT_FALSE(animation.determineCurrentStates(launcher(), {200, 200}, 0.01));
  // (200, 200) is 283 points from the hot spots at the origin: inside 3 × 300 for "current",
  // outside 3 × 20 for "before click".
  ASSERT_EQ(animation.activeStates().size(), 1u);
  EXPECT_EQ(animation.activeStates()[0].stateName, "current");
  EXPECT_DOUBLE_EQ(animation.activeStateWeights()[0], 1.0);

  // Near it both apply; weights sum to one and the pose is their weighted sum.
  animation.determineCurrentStates(launcher(), {30, 0}, 0.01);
  ASSERT_EQ(animation.activeStates().size(), 2u);
  // At (30, 0) both states weigh, since 30 is under both 60 and 900.
  const double w0 = SunGeometry::calculateWeight({0, 0}, 300, {30, 0});
  const double w1 = SunGeometry::calculateWeight({0, 0}, 20, {30, 0});
  EXPECT_NEAR(animation.activeStateWeights()[0], w0 / (w0 + w1), 1e-9);
  EXPECT_NEAR(animation.activeStateWeights()[0] + animation.activeStateWeights()[1], 1.0, 1e-12);
  // Blends the active states by their weights into the target pose.
  animation.getElementValues();
  const float expected = float(100 * w0 / (w0 + w1) + 200 * w1 / (w0 + w1));
  EXPECT_NEAR(animation.targetPose()[0][SunAnimation::kScale], expected, 1e-3);
  // The first frame shows the target at once.
  EXPECT_EQ(animation.drawnPose(), animation.targetPose());
}

// A screen reader opens the sun wherever the pointer rests: far from every state of the open sun,
// the open sun still shows (its balls with it), not the closed one.
TEST_F(SunAnimationTest, OpenedWithThePointerFarAwayTheOpenSunShows) {
  // Radius 400, so at (5000, 5000), about 7071 away, it weighs nothing, and neither does any other
  // state there.
  states.push_back(stateAt("open", 1, 0, 0, 400, 150));
  animation.determineCurrentStates(launcher(1), {5000, 5000}, 0.01);
  // With no state weighing, the state for the click count still becomes the single active state:
  // "open" at one click, "current" at none.
  ASSERT_EQ(animation.activeStates().size(), 1u);
  EXPECT_EQ(animation.activeStates()[0].stateName, "open");
  animation.determineCurrentStates(launcher(0), {5000, 5000}, 0.01);
  EXPECT_EQ(animation.activeStates()[0].stateName, "current");
}

TEST_F(SunAnimationTest, DrawnPoseEasesThirtyPercentPerFrameAndSettles) {
  animation.determineCurrentStates(launcher(), {200, 200}, 0.01);
  animation.getElementValues();   // rests at body scale 100
  animation.determineCurrentStates(launcher(), {0, 0}, 0.01);
  animation.getElementValues();
  const float target = animation.targetPose()[0][SunAnimation::kScale];
  // The drawn pose moves 30% of the way each frame, here from 100 towards the target.
  EXPECT_NEAR(animation.drawnPose()[0][SunAnimation::kScale], 100 + 0.3f * (target - 100), 1e-3);
  EXPECT_GT(animation.totalChange(), 0);
  for (int frame = 0; frame < 60; ++frame) {
    animation.getElementValues();
  }
  // After 60 more frames, 0.7^60 of the gap is left, far under one unit.
  EXPECT_EQ(animation.totalChange(), 0);   // every step below one unit: nothing left to redraw
}

TEST_F(SunAnimationTest, RestingOnTheClosedSunOpensItOnTheFirstFrame) {
  // Held on the closed sun's hot spot with a threshold of 0.01, the first call already reports an
  // opening.
  EXPECT_TRUE(animation.determineCurrentStates(launcher(0), {0, 0}, 0.01));
  // Open (one click) the afterClicks-0 states no longer apply; nothing opens again.
  EXPECT_FALSE(animation.determineCurrentStates(launcher(1), {0, 0}, 0.01));
  // A longer threshold needs more frames.
  EXPECT_FALSE(animation.determineCurrentStates(launcher(0), {0, 0}, 0.05));
  EXPECT_FALSE(animation.determineCurrentStates(launcher(0), {0, 0}, 0.05));
  EXPECT_FALSE(animation.determineCurrentStates(launcher(0), {0, 0}, 0.05));
  // With 0.05, the fourth consecutive call is the first to report it.
  EXPECT_TRUE(animation.determineCurrentStates(launcher(0), {0, 0}, 0.05));
}

TEST_F(SunAnimationTest, ProgressSweepsTheRaysInAngularOrder) {
  animation.setProgress(50);
  // With zero jitter, the rays follow the formula below exactly.
  randomValue = 0;
  animation.determineCurrentStates(launcher(), {200, 200}, 0.01);
  // The sweep replaces the weighed states with one state of its own.
  ASSERT_EQ(animation.activeStates().size(), 1u);
  const State &sweep = animation.activeStates()[0];
  using namespace SunLauncherConfig;
  const int rays[] = {kSunRay11, kSunRay22, kSunRay34, kSunRay45, kSunRay56, kSunRay67, kSunRay79};
  const float expected[] = {0, 0, 20, 50, 80, 100, 100};   // (i - 50 / 16.67) * 30 + 50, clamped
  for (int i = 0; i < 7; ++i) {
    EXPECT_NEAR(sweep.elements[std::size_t(rays[i])].trans, expected[i], 0.05) << i;
  }
  // Jitter is added and capped at 100.
  randomValue = 30;
  animation.determineCurrentStates(launcher(), {200, 200}, 0.01);
  // Ray 34 becomes 20 + 30 = 50; ray 56's 80 + 30 = 110 is held at 100.
  EXPECT_NEAR(animation.activeStates()[0].elements[kSunRay34].trans, 50, 0.05);
  EXPECT_FLOAT_EQ(animation.activeStates()[0].elements[kSunRay56].trans, 100);
  // Progress 0 restores the resting pose.
  animation.setProgress(0);
  animation.determineCurrentStates(launcher(), {200, 200}, 0.01);
  EXPECT_EQ(animation.activeStates()[0].stateName, "current");
}

TEST_F(SunAnimationTest, ClickFindsTheStatePullingHardest) {
  states.push_back(stateAt("near 22", 1, 80, 30, 20, 100));
  states.push_back(stateAt("near 67", 1, 30, 80, 20, 100));
  const auto launcherOpen = launcher(1);
  // Index 10 is "near 67", the second state added after the fixture's nine.
  const QPointF hot = SunGeometry::circleCenterForState(states[10], {0, 0}, -1, 1);
  // Both balls are 85.4 from the origin, at about 21 and 69 degrees and some 70 points apart,
  // beyond the 60-point cut-off of "near 22", so "near 67" wins at its own spot.
  const auto found = SunAnimation::findStateAtPoint(launcherOpen, hot);
  ASSERT_TRUE(found);
  EXPECT_EQ(states[*found].stateName, "near 67");
  // (900, 900) is far beyond every state's three radii, so no state is found.
  EXPECT_FALSE(SunAnimation::findStateAtPoint(launcherOpen, {900, 900}));
}

TEST(SunLauncherConfigTest, SevenElementStatesDrawTheInBetweenRaysTransparent) {
  QVariantList elements;
  for (int i = 0; i < 7; ++i) {
    elements.push_back(QVariantMap{{"name", QString("e%1").arg(i)}, {"distance", 5}, {"scale", 60}, {"trans", 0}});
  }
  // Only seven elements are given, yet the state still has slots 7 to 10, filled as in-between
  // rays.
  const State state = State::fromDictionary({{"stateName", "current"}, {"afterClicks", 0}, {"elements", elements}});
  EXPECT_EQ(state.elements[6].name, "e6");
  for (std::size_t i = 7; i < 11; ++i) {
    EXPECT_FLOAT_EQ(state.elements[i].trans, 100) << i;
  }
  EXPECT_EQ(state.elements[7].name, "sunRay11");
}

TEST(SunLauncherConfigTest, TheShippedConfigurationHasTheSpecialStates) {
  const auto config = SunLauncherConfig::Configuration::load();
  ASSERT_GE(config.states.size(), 9u);
  EXPECT_EQ(config.states[0].afterClicks, 0);
  int balls = 0;
  for (const State &state : config.states) {
    // Each bool adds as 0 or 1, so balls counts the states that carry one of the three ball names.
    balls += state.stateName == "near 22" || state.stateName == "near 45" || state.stateName == "near 67";
  }
  EXPECT_EQ(balls, 3);
  for (const char *name : {"sunBody", "ball22", "ball45", "ball67"}) {
    bool found = false;
    for (const auto &offset : config.graphicsOffsets) found = found || offset.name == name;
    EXPECT_TRUE(found) << name;
  }
}

TEST(SunLauncherConfigTest, AnUnreadableConfigurationDrawsNothing) {
  // A missing file and a property list that is a bare string both give no states.
  EXPECT_TRUE(SunLauncherConfig::Configuration::load("/nonexistent/SunLauncher.plist").states.empty());
  EXPECT_TRUE(SunLauncherConfig::Configuration::fromPropertyList(QStringLiteral("states")).states.empty());
  std::vector<State> none;
  // A default-constructed animation with no states reports no opening and has nothing active.
  SunAnimation animation;
  EXPECT_FALSE(animation.determineCurrentStates({&none, 0, {}, 0, 1}, {0, 0}, 0.01));
  EXPECT_FALSE(animation.hasActiveStates());
}

}  // namespace
}  // namespace vesk
