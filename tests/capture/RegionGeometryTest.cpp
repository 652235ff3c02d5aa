// The region selector's geometry: the aspect clamp, preset snaps and outlines, handles, moving and
// label placement, over made-up displays in global coordinates (y up).
#include "capture/RegionGeometry.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

using namespace RegionGeometry;

// A 1000 x 800 primary and, to its right, an 800 x 600 display of backing scale 2.
const std::vector<SelectorViewFrame> kViews = {{QRectF(0, 0, 1000, 800), 1.0}, {QRectF(1000, 0, 800, 600), 2.0}};

// One aspect-clamp row: the mode, where the drag started, where the pointer is, which side the
// ratio keeps, and the expected rectangle.
struct ClampCase {
  const char *what;
  AspectMode mode;
  QPointF anchor;
  QPointF pointer;
  Keep keep;
  QRectF expected;
};

class AspectClamp : public ::testing::TestWithParam<ClampCase> {};

TEST_P(AspectClamp, KeepsTheRatioInsideTheAnchorsDisplay) {
  const ClampCase c = GetParam();
  // The 4:3 rows show edges rounded outward to whole points. For example, 37.5 becomes 38 with y =
  // 50 - 38 = 12, and 177.8 becomes 178.
  EXPECT_EQ(aspectRect(c.mode, c.anchor, c.pointer, c.keep, kViews), c.expected) << c.what;
}

// Worked rows. Free mode: x 5.1..10.5 becomes 5..11 and y 20.2..40.7 becomes 20..41. 4:3 from
// (900, 100): 100 points remain to the right edge, giving 100 x 75. 16:9 at y 700: 100 points
// remain to the top, giving 178 x 100. Keep height: a height of 300 gives a width of 400. Anchor
// at x 1000: it counts as on the primary, zero width remains, and the result is an empty
// rectangle.
INSTANTIATE_TEST_SUITE_P(
    Table, AspectClamp,
    ::testing::Values(
        ClampCase{"free: the spanned rectangle, integral", AspectMode::Free, {10.5, 20.2}, {5.1, 40.7}, Keep::Neither,
                  {5, 20, 6, 21}},
        ClampCase{"4:3 rightward and upward, 100 from the right edge: width stops at the edge",
                  AspectMode::FourThree, {900, 100}, {1200, 400}, Keep::Neither, {900, 100, 100, 75}},
        ClampCase{"16:9 near the top: stops at the top, width reduced in proportion", AspectMode::SixteenNine,
                  {100, 700}, {400, 790}, Keep::Neither, {100, 700, 178, 100}},
        ClampCase{"side and top allow the same width: the side applies", AspectMode::FourThree, {700, 575},
                  {1100, 900}, Keep::Neither, {700, 575, 300, 225}},
        ClampCase{"leftward and downward: the left edge binds", AspectMode::FourThree, {100, 100}, {0, 0},
                  Keep::Neither, {0, 25, 100, 75}},
        ClampCase{"leftward and upward: the left edge binds", AspectMode::SixteenNine, {50, 700}, {0, 800},
                  Keep::Neither, {0, 700, 50, 29}},
        ClampCase{"rightward and downward: the right edge binds", AspectMode::FourThree, {950, 50}, {1000, 0},
                  Keep::Neither, {950, 12, 50, 38}},
        ClampCase{"downward, bottom closer than the side: the bottom binds", AspectMode::FourThree, {100, 30},
                  {400, -300}, Keep::Neither, {100, 0, 40, 30}},
        ClampCase{"keep height: the width follows the height", AspectMode::FourThree, {100, 100}, {120, 400},
                  Keep::Height, {100, 100, 400, 300}},
        ClampCase{"keep width: the height follows the width", AspectMode::FourThree, {100, 100}, {500, 120},
                  Keep::Width, {100, 100, 400, 300}},
        ClampCase{"anchor on no display: no clamp (and no crash)", AspectMode::FourThree, {-100, -100},
                  {300, 200}, Keep::Neither, {-100, -100, 400, 300}},
        ClampCase{"anchor on the right edge of the primary: clamped to the primary", AspectMode::FourThree,
                  {1000, 100}, {1400, 400}, Keep::Neither, QRectF()}));

// An expected value of nullopt means no preset applies and the selection is left as it is.
struct SnapCase {
  const char *what;
  QPointF anchor;
  QPointF pointer;
  QRectF selection;
  std::optional<QRectF> expected;
};

class PresetSnap : public ::testing::TestWithParam<SnapCase> {};

TEST_P(PresetSnap, SnapsWithinTheThresholdOnTheAnchorsDisplay) {
  const SnapCase c = GetParam();
  // All rows use 4:3 presets and a 15-point threshold.
  EXPECT_EQ(snapToPreset(AspectMode::FourThree, c.anchor, c.pointer, c.selection, 15, kViews), c.expected) << c.what;
}

// Width 630 is 10 from 640 and snaps. Height 466 is 14 from 480 even though width 622 is 18 away.
// 624 x 464 is 16 from both and does not snap. Leftward from (800, 700), the snapped corner is
// (800 - 640, 700 - 480). On the scale-2 display, 320 x 240 points is 640 x 480 pixels. From x
// 1000 leftward, x is 1000 - 640 = 360.
INSTANTIATE_TEST_SUITE_P(
    Table, PresetSnap,
    ::testing::Values(
        SnapCase{"width within 15 of 640", {100, 100}, {730, 575}, {100, 100, 630, 473}, QRectF(100, 100, 640, 480)},
        SnapCase{"height within 15 of 480 (the first such preset wins)", {100, 100}, {700, 566}, {100, 100, 622, 466},
                 QRectF(100, 100, 640, 480)},
        SnapCase{"16 away: no snap", {100, 100}, {724, 564}, {100, 100, 624, 464}, std::nullopt},
        SnapCase{"leftward and downward: the corner follows the pointer", {800, 700}, {170, 230}, {170, 227, 630, 473},
                 QRectF(160, 220, 640, 480)},
        SnapCase{"far corner on another display: no snap", {700, 100}, {1330, 575}, {700, 100, 630, 473},
                 std::nullopt},
        SnapCase{"backing scale 2: presets in points are half their pixels", {1100, 100}, {1415, 336},
                 {1100, 100, 315, 236}, QRectF(1100, 100, 320, 240)},
        SnapCase{"anchor on no display: nothing", {-50, -50}, {580, 423}, {-50, -50, 630, 473}, std::nullopt},
        SnapCase{"anchor on the right edge of the primary: the primary's presets, as the clamp finds it",
                 {1000, 100}, {370, 573}, {370, 100, 630, 473}, QRectF(360, 100, 640, 480)}));

// Even a selection of exactly 640 x 480 stays unsnapped in free mode.
TEST(PresetSnap, FreeModeNeverSnaps) {
  EXPECT_EQ(snapToPreset(AspectMode::Free, {100, 100}, {740, 580}, {100, 100, 640, 480}, 15, kViews), std::nullopt);
}

// Dragging right and up from (100, 100) to (400, 340), the 320 x 240 outline is the first to reach
// the pointer: 420 is at least 400, and 340 is at least 340.
TEST(PresetGrids, NearestOutlineIsTheFirstPresetThatReachesThePointer) {
  const auto set = presetGrids(AspectMode::FourThree, {100, 100}, {400, 340}, {100, 100, 300, 225}, 15,
                               GridsShown::Nearest, kViews);
  ASSERT_TRUE(set);
  EXPECT_EQ(set->view, 0u);
  EXPECT_EQ(set->corner, 8);
  ASSERT_EQ(set->grids.size(), 1u);
  EXPECT_EQ(set->grids[0].rect, QRectF(100, 100, 320, 240));
  // At backing scale 1, the size in pixels equals the size in points.
  EXPECT_EQ(set->grids[0].pixelSize, QSizeF(320, 240));
}

// 16:9 runs from 640 x 360 for the first outline to 1280 x 720 for the fifth.
TEST(PresetGrids, AllFiveWithOptionAnchoredAtTheCornerOppositeThePointer) {
  // Leftward and downward from (900, 700): corner 0, outlines hang from the selection's top-right.
  const auto set = presetGrids(AspectMode::SixteenNine, {900, 700}, {600, 500}, {600, 531, 300, 169}, 15,
                               GridsShown::All, kViews);
  ASSERT_TRUE(set);
  EXPECT_EQ(set->corner, 0);
  ASSERT_EQ(set->grids.size(), 5u);
  EXPECT_EQ(set->grids[0].rect, QRectF(900 - 640, 700 - 360, 640, 360));
  EXPECT_EQ(set->grids[4].rect, QRectF(900 - 1280, 700 - 720, 1280, 720));
}

// Corner codes: 8 is right and up, 6 is left and up, 0 is left and down, 2 is right and down. When
// x is equal, the drag counts as leftward. A pointer on the anchor yields no set, shown here as
// -1.
TEST(PresetGrids, CornersFollowThePointersDirection) {
  const QRectF sel(100, 100, 100, 100);
  const auto corner = [&](QPointF anchor, QPointF pointer) {
    const auto set = presetGrids(AspectMode::FourThree, anchor, pointer, sel, 15, GridsShown::All, kViews);
    return set ? set->corner : -1;
  };
  EXPECT_EQ(corner({100, 100}, {200, 200}), 8);
  EXPECT_EQ(corner({200, 100}, {200, 200}), 6);   // straight up counts as leftward
  EXPECT_EQ(corner({200, 200}, {100, 200}), 0);
  EXPECT_EQ(corner({200, 200}, {200, 100}), 0);   // straight down
  EXPECT_EQ(corner({100, 200}, {200, 100}), 2);
  EXPECT_EQ(corner({100, 200}, {100, 200}), -1);  // on the anchor: outlines left as they were
}

// An anchor at x 1100 is on the second display. The outline is given in that display's coordinates
// (1100 - 1000 = 100), and its pixel size is twice its points.
TEST(PresetGrids, LocalToTheAnchorsViewAndSizedInItsPoints) {
  const auto set = presetGrids(AspectMode::FourThree, {1100, 100}, {1300, 250}, {1100, 100, 200, 150}, 15,
                               GridsShown::Nearest, kViews);
  ASSERT_TRUE(set);
  EXPECT_EQ(set->view, 1u);
  EXPECT_EQ(set->grids[0].rect, QRectF(100, 100, 200, 150));   // 400 x 300 pixels at scale 2
  EXPECT_EQ(set->grids[0].pixelSize, QSizeF(400, 300));
}

TEST(PresetGrids, NoneForTheFreeModeOrAnAnchorOnNoDisplay) {
  EXPECT_FALSE(presetGrids(AspectMode::Free, {1, 1}, {50, 50}, {1, 1, 49, 49}, 15, GridsShown::All, kViews));
  EXPECT_FALSE(presetGrids(AspectMode::FourThree, {-9, -9}, {50, 50}, {-9, -9, 59, 59}, 15, GridsShown::All, kViews));
}

// With a scale of 1, each corner handle is 10 points, starting 6 outside the outline and ending 4
// inside it. The edge and middle areas span what lies between the corners: 200 - 8 = 192 wide. An
// empty selection gives nine null rectangles.
TEST(Handles, NineAreasAroundTheOutline) {
  const auto h = handleRects({100, 100, 200, 100}, 1);
  EXPECT_EQ(h[0], QRectF(94, 94, 10, 10));
  EXPECT_EQ(h[1], QRectF(104, 94, 192, 10));
  EXPECT_EQ(h[4], QRectF(104, 104, 192, 92));
  EXPECT_EQ(h[8], QRectF(296, 196, 10, 10));
  for (const QRectF &r : handleRects({}, 1)) EXPECT_TRUE(r.isNull());
}

// The point to test and the handle index expected there, or -1 for no handle.
struct HitCase {
  QPointF point;
  int index;
};

class HandleHit : public ::testing::TestWithParam<HitCase> {};

// Maximum edges are excluded, so x 104 falls in column 1 rather than column 0 (94 to 104), and x
// 306 lies past handle 8 and gives -1.
TEST_P(HandleHit, FirstHandleHoldingThePointMaximumEdgesExcluded) {
  EXPECT_EQ(handleIndexAt(handleRects({100, 100, 200, 100}, 1), GetParam().point), GetParam().index);
}

INSTANTIATE_TEST_SUITE_P(Table, HandleHit,
                         ::testing::Values(HitCase{{95, 95}, 0}, HitCase{{200, 95}, 1}, HitCase{{300, 95}, 2},
                                           HitCase{{95, 150}, 3}, HitCase{{200, 150}, 4}, HitCase{{300, 150}, 5},
                                           HitCase{{95, 200}, 6}, HitCase{{200, 200}, 7}, HitCase{{300, 200}, 8},
                                           HitCase{{104, 95}, 1},   // column 0 ends before 104
                                           HitCase{{306, 200}, -1}, HitCase{{50, 50}, -1}));

// On a 4 x 4 selection the middle handle's width is 4 - 8 = -4. Handle 2 spans x 100 to 110 and
// overlaps handle 0, so (102, 102) goes to index 0, while (106, 102) lies only in handle 2.
TEST(HandleHit, TinySelectionOverlapsCornersLowestIndexWinsMiddlesNeverHit) {
  const auto h = handleRects({100, 100, 4, 4}, 1);
  EXPECT_LT(h[4].width(), 0);
  EXPECT_EQ(handleIndexAt(h, {102, 102}), 0);
  EXPECT_EQ(handleIndexAt(h, {106, 102}), 2);
}

// Fractional coordinates are cut down to whole points: 100.7 becomes 100 and 300.7 becomes 300.
// Edge handles share a corner handle's anchor: 1 and 3 share handle 0's, 7 shares handle 6's, and
// 5 shares handle 2's.
TEST(Handles, AnchorIsTheOppositeCornerOrEdge) {
  const QRectF sel(100.7, 100.2, 200, 100);
  EXPECT_EQ(anchorForHandle(0, sel), QPointF(300, 200));
  EXPECT_EQ(anchorForHandle(2, sel), QPointF(100, 200));
  EXPECT_EQ(anchorForHandle(6, sel), QPointF(300, 100));
  EXPECT_EQ(anchorForHandle(8, sel), QPointF(100, 100));
  EXPECT_EQ(anchorForHandle(1, sel), QPointF(300, 200));
  EXPECT_EQ(anchorForHandle(7, sel), QPointF(300, 100));
  EXPECT_EQ(anchorForHandle(3, sel), QPointF(300, 200));
  EXPECT_EQ(anchorForHandle(5, sel), QPointF(100, 200));
}

// Each offset is applied to the rectangle held at the press, not to the last result. An offset of
// -150 clips the left edge at 0, leaving 150 wide, and a later offset of -10 gives back the full
// 200 at x 90.
TEST(Moving, ClipsAtAnOuterEdgeAndRecoversItsSizeWhenMovedBack) {
  const QRectF down(100, 100, 200, 100);
  EXPECT_EQ(offsetStayInViews(down, -150, 0, kViews), QRectF(0, 100, 150, 100));
  EXPECT_EQ(offsetStayInViews(down, -150 + 140, 0, kViews), QRectF(90, 100, 200, 100));
  // Across the seam the union of the displays clips.
  EXPECT_EQ(offsetStayInViews(down, 800, 450, kViews), QRectF(900, 550, 200, 100));
  // Off every display: unchanged.
  EXPECT_EQ(offsetStayInViews(down, -1000, 0, kViews), QRectF(-900, 100, 200, 100));
}

// Labels are 80 x 17 with a 10-point margin. For the point (300, 100), the label sits at x 310 and
// y 100 - 10 - 17 = 73. A leftward point at 100 gives x 100 - 10 - 80 = 10. For the grid label at
// corner 8, x is 200 - 10 - 80 = 110.
TEST(Labels, SizeLabelFollowsTheDragDirection) {
  const QRectF sel(100, 100, 200, 100);
  EXPECT_EQ(sizeLabelRect({300, 100}, sel), QRectF(310, 73, 80, 17));   // down and right: right, below
  EXPECT_EQ(sizeLabelRect({100, 100}, sel), QRectF(10, 73, 80, 17));    // leftward: left, below
  EXPECT_EQ(sizeLabelRect({300, 200}, sel), QRectF(310, 210, 80, 17));  // up and right: right, above
  EXPECT_EQ(gridLabelRect({0, 0, 200, 100}, 8), QRectF(110, 73, 80, 17));
  EXPECT_EQ(gridLabelRect({0, 0, 200, 100}, 0), QRectF(10, 10, 80, 17));
}

}  // namespace
}  // namespace vesk
