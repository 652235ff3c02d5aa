// Where the sun may dock over made-up screen layouts: valid areas, seams, weights and the stored
// position.
#include <gtest/gtest.h>

#include <QVariantMap>
#include <algorithm>

#include "launcher/SunLauncherPlacement.h"
#include "launcher/ValidArea.h"

namespace vesk {
namespace {

ScreenFrame screen(QRectF frame, QRectF visible = {}) { return {frame, visible.isEmpty() ? frame : visible, 0}; }

// Every edge area as (line, lower, upper, xDir, yDir), sorted, for comparing whole layouts.
struct Edge {
  double line, lower, upper;
  int xDir, yDir;
  auto operator<=>(const Edge &) const = default;
};
std::vector<Edge> edges(const ValidAreas &areas) {
  std::vector<Edge> result;
  for (const ValidArea &a : areas.areas()) {
    if (!a.isCorner()) result.push_back({a.line(), a.lowerEnd(), a.upperEnd(), a.xDir(), a.yDir()});
  }
  std::sort(result.begin(), result.end());
  return result;
}
int corners(const ValidAreas &areas) {
  return int(std::count_if(areas.areas().begin(), areas.areas().end(), [](const ValidArea &a) { return a.isCorner(); }));
}

TEST(ValidAreaTest, CornerWeightIs150AtTheCornerAndFallsToZeroAcrossTheSquare) {
  const ValidArea corner({0, 0}, {0, 0}, 1, 1, true);
  EXPECT_DOUBLE_EQ(corner.placeFor({0, 0}).weight, 150);
  EXPECT_NEAR(corner.placeFor({150, 150}).weight, 0, 1e-4);
  // Differences are truncated before squaring: 10.9 counts as 10.
  EXPECT_DOUBLE_EQ(corner.placeFor({10.9, 0}).weight, corner.placeFor({10, 0}).weight);
  const auto p = corner.placeFor({5, 5});
  EXPECT_EQ(p.newXDir, 1);
  EXPECT_EQ(p.newYDir, -1);
  EXPECT_EQ(p.newOrigin, QPointF(200, 200));
  EXPECT_EQ(p.destSpot, QPointF(0, 0));   // the window lies in the screen, the sun's centre on the corner
}

TEST(ValidAreaTest, EdgeWeightFollowsTheDistanceFromTheEdge) {
  const ValidArea bottom({0, 0}, {1000, 0}, 0, 1, true);
  const auto p = bottom.placeFor({400, 120});
  EXPECT_DOUBLE_EQ(p.weight, 30);   // a release needs more than 30
  EXPECT_EQ(p.destSpot, QPointF(300, 0));   // the sun's centre on the edge, below the pointer
  EXPECT_EQ(p.newOrigin, QPointF(100, 200));
  const ValidArea right({1000, 0}, {1000, 800}, -1, 0, true);
  const auto q = right.placeFor({990, 333});
  EXPECT_DOUBLE_EQ(q.weight, 140);
  EXPECT_EQ(q.destSpot, QPointF(800, 233));
  EXPECT_EQ(q.newOrigin, QPointF(0, 100));
}

TEST(ValidAreaTest, HotPolygonsOfAnEdgeStopShortOfItsCorners) {
  const ValidArea bottom({0, 0}, {1000, 0}, 0, 1, true);
  EXPECT_TRUE(bottom.contains({500, 10}));
  EXPECT_FALSE(bottom.contains({50, 10}));     // the corner's 75 points
  EXPECT_FALSE(bottom.contains({500, 160}));   // deeper than 150
  EXPECT_FALSE(bottom.contains({500, -10}));   // outside the screen
  const ValidArea corner({0, 0}, {0, 0}, 1, 1, true);
  EXPECT_TRUE(corner.contains({50, 10}));
  EXPECT_FALSE(corner.contains({145, 5}));     // cut off diagonally along the edge
}

TEST(ValidAreasTest, TheFirstAreaInListOrderWinsWhereHotPolygonsOverlap) {
  ValidAreas areas;
  areas.areaFrom({0, 0}, {0, 0}, 1, 1, true);
  areas.areaFrom({0, 0}, {0, 0}, 1, 1, false);
  const ValidArea *hit = areas.areaForPoint({10, 60});
  ASSERT_NE(hit, nullptr);
  EXPECT_TRUE(hit->isMain());
  EXPECT_EQ(areas.areaForPoint({600, 600}), nullptr);
}

struct LayoutCase {
  const char *name;
  std::vector<ScreenFrame> screens;
  std::vector<Edge> expectedEdges;
  int expectedCorners;
};

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, ValidAreasOverLayout) {
  const LayoutCase &c = GetParam();
  ValidAreas areas;
  SunLauncherPlacement::determineAcceptableAreas(areas, c.screens);
  std::vector<Edge> expected = c.expectedEdges;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(edges(areas), expected);
  EXPECT_EQ(corners(areas), c.expectedCorners);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutTest,
    ::testing::Values(
        // One screen: no top edge (the top bar's); bottom, left and right edges; four corners.
        LayoutCase{"single",
                   {screen({0, 0, 1280, 800})},
                   {{0, 0, 1280, 0, 1}, {0, 0, 800, 1, 0}, {1280, 0, 800, -1, 0}},
                   4},
        // A bottom panel 40 high: the sun docks along what it leaves, never over it.
        LayoutCase{"panel",
                   {screen({0, 0, 1280, 800}, {0, 40, 1280, 760})},
                   {{40, 0, 1280, 0, 1}, {0, 40, 800, 1, 0}, {1280, 40, 800, -1, 0}},
                   4},
        // Two equal screens side by side: the shared boundary offers nothing; the second screen's
        // top edge stays.
        LayoutCase{"side by side",
                   {screen({0, 0, 1280, 800}), screen({1280, 0, 1280, 800})},
                   {{0, 0, 1280, 0, 1}, {0, 1280, 2560, 0, 1}, {0, 0, 800, 1, 0}, {800, 1280, 2560, 0, -1},
                    {2560, 0, 800, -1, 0}},
                   8},
        // A taller screen beside a shorter one centred on it: only the shared stretch goes, leaving
        // the taller screen's edge in two pieces.
        LayoutCase{"tall beside short",
                   {screen({0, 0, 1000, 1200}), screen({1000, 200, 800, 600})},
                   {{0, 0, 1000, 0, 1},
                    {0, 0, 1200, 1, 0},
                    {200, 1000, 1800, 0, 1},
                    {800, 1000, 1800, 0, -1},
                    {1000, 0, 200, -1, 0},
                    {1000, 800, 1200, -1, 0},
                    {1800, 200, 800, -1, 0}},
                   8},
        // A narrower screen above the first, so the seam splits the first screen's top edge: every
        // piece of that edge goes (the top bar is there), and the upper screen's bottom edge lies
        // wholly on the seam.
        LayoutCase{"above, splitting the first top edge",
                   {screen({0, 0, 1200, 800}), screen({400, 800, 400, 300})},
                   {{0, 0, 1200, 0, 1}, {0, 0, 800, 1, 0}, {400, 800, 1100, 1, 0}, {800, 800, 1100, -1, 0},
                    {1100, 400, 800, 0, -1}, {1200, 0, 800, -1, 0}},
                   8}),
    [](const auto &info) {
      std::string name = info.param.name;
      std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(uint8_t(ch)); }, '_');
      return name;
    });

TEST(SunLauncherPlacementTest, AReleaseNearTheBottomEdgeDocksFollowingThePointer) {
  ValidAreas areas;
  const std::vector<ScreenFrame> screens{screen({0, 0, 1280, 800})};
  SunLauncherPlacement::determineAcceptableAreas(areas, screens);
  const auto placement = SunLauncherPlacement::sunPlaceForMouse(areas, {640, 20});
  ASSERT_TRUE(placement);
  EXPECT_DOUBLE_EQ(placement->weight, 130);
  EXPECT_EQ(placement->destSpot, QPointF(540, 0));
  EXPECT_FALSE(SunLauncherPlacement::sunPlaceForMouse(areas, {640, 400}));   // the middle: nowhere
  EXPECT_FALSE(SunLauncherPlacement::sunPlaceForMouse(areas, {640, 790}));   // the top bar's edge
}

struct StoredCase {
  const char *name;
  QVariantMap stored;
  QPointF expected;
};

class StoredLocationTest : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StoredLocationTest, FindScreenLocation) {
  const std::vector<ScreenFrame> screens{screen({0, 0, 1280, 800}, {0, 0, 1280, 780}),
                                         screen({1280, 100, 1000, 700})};
  const auto location = SunLocation::fromDictionary(GetParam().stored);
  ASSERT_TRUE(location);
  EXPECT_EQ(SunLauncherPlacement::findScreenLocation(*location, screens), GetParam().expected);
}

QVariantMap stored(QVariant screenNumber, QVariant position, QVariant h, QVariant v) {
  return {{"sunScreenNumber", screenNumber},
          {"sunScreenPosition", position},
          {"sunScreenHorzOrientation", h},
          {"sunScreenVertOrientation", v}};
}

INSTANTIATE_TEST_SUITE_P(
    Stored, StoredLocationTest,
    ::testing::Values(
        // The default: top-right corner of the first screen, under its top bar, 20 points in.
        StoredCase{"default", stored(0, 1.0, -1, -1), {1260, 760}},
        StoredCase{"second screen left edge", stored(1, 0.5, 1, 0), {1300, 450}},
        StoredCase{"bottom edge", stored(0, 0.25, 0, 1), {320, 20}},
        // A screen that is gone, or a negative index, falls back to the default corner.
        StoredCase{"screen three of two", stored(3, 0.5, 1, 0), {1260, 760}},
        StoredCase{"negative screen", stored(-1, 0.5, 1, 0), {1260, 760}},
        StoredCase{"huge screen", stored(1e12, 0.5, 1, 0), {1260, 760}},
        // Out-of-range fractions and directions are clamped.
        StoredCase{"position beyond the edge", stored(0, 7.0, 0, 1), {1280, 20}},
        StoredCase{"direction beyond one", stored(0, 0.5, 5, 0), {20, 390}}),
    [](const auto &info) {
      std::string name = info.param.name;
      std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(uint8_t(ch)); }, '_');
      return name;
    });

TEST(SunLocationTest, AnythingButFourNumbersIsNoLocation) {
  EXPECT_FALSE(SunLocation::fromDictionary(QVariant()));
  EXPECT_FALSE(SunLocation::fromDictionary(QStringLiteral("top right")));
  EXPECT_FALSE(SunLocation::fromDictionary(stored("one", 0.5, 1, 0)));
  QVariantMap missing = stored(0, 0.5, 1, 0);
  missing.remove("sunScreenPosition");
  EXPECT_FALSE(SunLocation::fromDictionary(missing));
}

TEST(SunLocationTest, SavedLocationRoundTripsThroughThePoint) {
  const std::vector<ScreenFrame> screens{screen({0, 0, 1280, 800}), screen({1280, 0, 1000, 800})};
  // A sun docked on the second screen's right edge at y 600.
  const auto location = SunLauncherPlacement::locationForSun({2280, 600}, -1, 0, screens);
  ASSERT_TRUE(location);
  EXPECT_EQ(location->screenNumber, 1);
  EXPECT_EQ(location->horzOrientation, -1);
  EXPECT_EQ(location->vertOrientation, 0);
  EXPECT_DOUBLE_EQ(location->position, 0.75);
  const auto back = SunLocation::fromDictionary(location->toDictionary());
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, *location);
  EXPECT_EQ(SunLauncherPlacement::findScreenLocation(*back, screens), QPointF(2260, 600));
  // On the shared boundary the direction decides the screen: facing right is the second screen.
  EXPECT_EQ(SunLauncherPlacement::locationForSun({1280, 300}, 1, 0, screens)->screenNumber, 1);
  EXPECT_EQ(SunLauncherPlacement::locationForSun({1280, 300}, -1, 0, screens)->screenNumber, 0);
  EXPECT_FALSE(SunLauncherPlacement::locationForSun({9000, 300}, -1, 0, screens));
}

TEST(SunLauncherPlacementTest, UploadWindowSitsBesideTheSun) {
  using SunLauncherPlacement::screenLocationForProgress;
  EXPECT_EQ(screenLocationForProgress({0, 400}, 1, 0), QPointF(240, 400));      // left edge
  EXPECT_EQ(screenLocationForProgress({500, 800}, 0, -1), QPointF(500, 720));   // top edge
  EXPECT_EQ(screenLocationForProgress({1280, 800}, -1, -1), QPointF(1060, 740));   // corner
}

}  // namespace
}  // namespace vesk
