// The region selector's decisions without a window: window snapping, drawing, moving and resizing a
// selection, the aspect modes and what the views are told to draw.
#include "capture/RegionSelectionModel.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

// Each test gets a fresh model with two displays side by side (the primary 1000x800 at the origin,
// the second 800x600 starting at x=1000), two windows, and selecting already started.
class Selection : public ::testing::Test {
 protected:
  RegionSelectionModel model;

  void SetUp() override {
    // The second display starts at x=1000, so a global rectangle appears in its view shifted by
    // -1000, as the viewState(1) check in the drawing test expects.
    model.setViews({{QRectF(0, 0, 1000, 800), 1.0}, {QRectF(1000, 0, 800, 600), 1.0}});
    // Front to back: a small window over a large one; the large one runs off the primary's right edge.
    model.setWindowRects({QRectF(100, 100, 300, 200), QRectF(50, 50, 1100, 600)});
    model.enableCaptureDimensions(true);
    model.setSnapping(true, true, 15);
    // Starting with Reset leaves the model in window selection mode, which the hover tests rely
    // on; drag tests leave that mode once a rectangle is drawn.
    model.startSelecting(RegionSelectionModel::Start::Reset);
  }

  // Replays one gesture in the order a view sends it: a hover at the start, the press, a single
  // drag event, then a hover at the end, which is what moves the rectangle's far corner; returns
  // what the release reports.
  QRectF drag(QPointF from, QPointF to) {
    model.pointerMoved(from);
    model.mouseDown(from);
    model.mouseDragged(to);
    model.pointerMoved(to);
    return model.mouseUp();
  }
};

// (600,500) misses the small window but lies in the large one (x 50 to 1150); clipped to the
// primary (x up to 1000) that gives width 950, and on the second display x 1000 to 1150 and y 50
// to 600 give 150x550.
TEST_F(Selection, MovingPointerOffersTheFrontmostWindowClippedToItsDisplay) {
  model.pointerMoved({150, 150});
  EXPECT_EQ(model.selection(), QRectF(100, 100, 300, 200));
  model.pointerMoved({600, 500});
  EXPECT_EQ(model.selection(), QRectF(50, 50, 950, 600));   // only the part on the primary
  model.pointerMoved({1050, 300});
  EXPECT_EQ(model.selection(), QRectF(1000, 50, 150, 550));   // the part on the second display
  model.pointerMoved({400, 300});
  EXPECT_EQ(model.selection(), QRectF(100, 100, 300, 200));   // right and top edges count
}

// (900,750) is below the large window, which ends at y=650, so no window is under the pointer.
TEST_F(Selection, BareDesktopOffersTheWholeDisplay) {
  model.pointerMoved({900, 750});
  EXPECT_EQ(model.selection(), QRectF(0, 0, 1000, 800));
  model.pointerMoved({1700, 30});
  EXPECT_EQ(model.selection(), QRectF(1000, 0, 800, 600));
}

// With only screens selectable, the window under (150,150) is ignored.
TEST_F(Selection, ScreensOnlyMaskOffersTheDisplay) {
  model.setSelectableObjectsMask(RegionSelectionModel::kSelectableScreens);
  model.pointerMoved({150, 150});
  EXPECT_EQ(model.selection(), QRectF(0, 0, 1000, 800));
}

// A move of (2,2) stays under the drag threshold, so the release is a click on the window and also
// ends window selection mode.
TEST_F(Selection, ClickWithLessThanThreePointsOfMovementSelectsTheWindow) {
  EXPECT_EQ(drag({150, 150}, {152, 152}), QRectF(100, 100, 300, 200));
  EXPECT_FALSE(model.windowSelectionMode());
}

// A 3-point move is enough to start drawing; the rectangle is normalized from the press (200,600)
// and the pointer (800,200), so 200,200 with size 600x400.
TEST_F(Selection, DragDrawsANewRectangleAndReleaseBuildsTheHandles) {
  model.pointerMoved({200, 600});
  model.mouseDown({200, 600});
  model.mouseDragged({203, 600});
  model.pointerMoved({800, 200});
  EXPECT_EQ(model.selection(), QRectF(200, 200, 600, 400));
  EXPECT_TRUE(model.viewState(0).showCaptureDimensions);
  EXPECT_TRUE(model.viewState(0).handles[4].isNull()) << "handles wait for the release";
  EXPECT_EQ(model.mouseUp(), QRectF(200, 200, 600, 400));
  const auto state = model.viewState(0);
  EXPECT_FALSE(state.showCrosshair);
  EXPECT_FALSE(state.showCaptureDimensions);
  // The inside handle is the selection inset by 4 on every side: 200+4=204 and 600-8=592.
  EXPECT_EQ(state.handles[4], QRectF(204, 204, 592, 392));
  // The second view gets the same selection in its own coordinates.
  EXPECT_EQ(model.viewState(1).selection, QRectF(-800, 200, 600, 400));
}

// The corner handle keeps the opposite corner (200,200) fixed, so moving to (900,700) gives
// 700x500.
TEST_F(Selection, CornerHandleResizesFromTheOppositeCorner) {
  drag({200, 600}, {800, 200});
  model.pointerMoved({800, 600});   // top-right corner
  model.mouseDown({800, 600});
  EXPECT_EQ(model.handleIndex(), 8);
  model.pointerMoved({900, 700});
  EXPECT_EQ(model.mouseUp(), QRectF(200, 200, 700, 500));
}

// The edge handle follows only x: (900,100) widens the selection to 700 while the height stays
// 400.
TEST_F(Selection, EdgeHandleKeepsTheOtherDimension) {
  drag({200, 600}, {800, 200});
  model.pointerMoved({800, 400});   // right edge
  model.mouseDown({800, 400});
  EXPECT_EQ(model.handleIndex(), 5);
  model.pointerMoved({900, 100});
  EXPECT_EQ(model.mouseUp(), QRectF(200, 200, 700, 400));
}

// The move is measured from the press and the rectangle as it was: -200 gives x=0, -400 would give
// x=-200 and is clipped to width 400, and (-50,+50) restores the full 600x400 at (150,250).
TEST_F(Selection, InsideMovesAndClipsAtTheOuterEdgeThenRecovers) {
  drag({200, 600}, {800, 200});
  model.pointerMoved({500, 400});
  model.mouseDown({500, 400});
  EXPECT_EQ(model.handleIndex(), 4);
  model.pointerMoved({300, 400});
  EXPECT_EQ(model.selection(), QRectF(0, 200, 600, 400));
  model.pointerMoved({100, 400});
  EXPECT_EQ(model.selection(), QRectF(0, 200, 400, 400));
  model.pointerMoved({450, 450});
  EXPECT_EQ(model.mouseUp(), QRectF(150, 250, 600, 400));
}

// A press outside the selection picks no handle and starts a fresh rectangle from that point.
TEST_F(Selection, PressOutsideTheSelectionStartsANewOne) {
  drag({200, 600}, {800, 200});
  EXPECT_EQ(drag({50, 50}, {150, 100}), QRectF(50, 50, 100, 50));
}

// Pointer (730,500) gives 630x400, close enough to snap to 640x480; at (600,500) the 400 height
// gives 400*4/3=533.3, shown as 534, and releasing Control returns the raw 500x400.
TEST_F(Selection, ControlConstrainsTo43AndSnapsGreenThenBack) {
  model.pointerMoved({100, 100});
  model.mouseDown({100, 100});
  model.mouseDragged({110, 110});
  model.setModifiers(true, false, false);
  EXPECT_EQ(model.aspectMode(), AspectMode::FourThree);
  EXPECT_FALSE(model.viewState(0).showCrosshair);
  model.pointerMoved({730, 500});
  EXPECT_EQ(model.selection(), QRectF(100, 100, 640, 480));
  EXPECT_TRUE(model.viewState(0).snapped);
  EXPECT_EQ(model.viewState(0).aspectRatioLabel, "Aspect Mode 4:3");
  ASSERT_EQ(model.viewState(0).grids.size(), 1u);
  model.pointerMoved({600, 500});
  EXPECT_FALSE(model.viewState(0).snapped);
  EXPECT_EQ(model.selection(), QRectF(100, 100, 534, 400));
  // Releasing Control returns to a free rectangle at once, crosshair back.
  model.setModifiers(false, false, false);
  EXPECT_EQ(model.selection(), QRectF(100, 100, 500, 400));
  EXPECT_TRUE(model.viewState(0).showCrosshair);
  EXPECT_TRUE(model.viewState(0).aspectRatioLabel.isEmpty());
  EXPECT_TRUE(model.viewState(0).grids.empty());
}

// With Control and Shift both held, 4:3 wins; the third modifier shows five outlines, and the
// release clears them along with the snap.
TEST_F(Selection, ShiftGives169ControlWithShiftGives43OptionShowsAllOutlines) {
  model.pointerMoved({100, 100});
  model.mouseDown({100, 100});
  model.mouseDragged({110, 110});
  model.setModifiers(false, true, false);
  model.pointerMoved({300, 300});
  EXPECT_EQ(model.aspectMode(), AspectMode::SixteenNine);
  EXPECT_EQ(model.viewState(0).aspectRatioLabel, "Aspect Mode 16:9");
  model.setModifiers(true, true, true);
  EXPECT_EQ(model.aspectMode(), AspectMode::FourThree);
  EXPECT_EQ(model.viewState(0).grids.size(), 5u);
  model.mouseUp();
  EXPECT_TRUE(model.viewState(0).grids.empty());
  EXPECT_FALSE(model.viewState(0).snapped);
}

// Once a handle is being dragged, modifier changes never bring the crosshair back.
TEST_F(Selection, HandleDragKeepsTheCrosshairHiddenWhateverTheMode) {
  drag({200, 600}, {800, 200});
  model.pointerMoved({800, 600});
  model.mouseDown({800, 600});
  model.setModifiers(true, false, false);
  model.setModifiers(false, false, false);
  EXPECT_FALSE(model.viewState(0).showCrosshair);
}

// Over one drag event and the hover after it the filter runs once, and its 1-point shift is what
// the selection shows.
TEST_F(Selection, FilterSeesEveryDraggedSelection) {
  int calls = 0;
  model.setSelectionFilter([&](const QRectF &proposed) {
    ++calls;
    return proposed.translated(1, 0);
  });
  model.pointerMoved({200, 600});
  model.mouseDown({200, 600});
  model.mouseDragged({210, 600});
  model.pointerMoved({800, 200});
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(model.selection(), QRectF(201, 200, 600, 400));
}

// The webcam overlay pins the selection: a new rectangle in an aspect mode, near enough to a
// preset to snap, still stays where the overlay is.
TEST_F(Selection, AFilterThatPinsTheSelectionWinsOverTheAspectSnap) {
  // The filter returns the overlay's rectangle whatever it is given, so neither a point near a 4:3
  // preset nor an ordinary one moves the selection.
  const QRectF overlay(300, 300, 320, 240);
  model.setSelectionFilter([&](const QRectF &) { return overlay; });
  model.pointerMoved({200, 600});
  model.mouseDown({200, 600});
  model.setModifiers(true, false, false);  // 4:3
  for (const QPointF to : {QPointF(830, 120), QPointF(845, 125), QPointF(500, 400)}) {
    model.mouseDragged(to);
    model.pointerMoved(to);
    EXPECT_EQ(model.selection(), overlay) << to.x() << "," << to.y();
  }
}

// The press at (-50,-50) is on no display, so (590,430) gives exactly 640x480 with no snap or
// outline.
TEST_F(Selection, AspectDragFromOffEveryDisplayNeitherSnapsNorOutlines) {
  model.setViews({{QRectF(0, 0, 1000, 800), 1.0}});
  model.pointerMoved({-50, -50});
  model.mouseDown({-50, -50});
  model.mouseDragged({0, 0});
  model.setModifiers(true, false, false);
  model.pointerMoved({590, 430});
  EXPECT_EQ(model.selection(), QRectF(-50, -50, 640, 480));
  EXPECT_FALSE(model.viewState(0).snapped);
  EXPECT_TRUE(model.viewState(0).grids.empty());
}

// reset() keeps the rectangle but hides the handles; starting again with KeepSelection rebuilds
// them from it.
TEST_F(Selection, ResetKeepsTheSelectionButStartsInWindowMode) {
  drag({200, 600}, {800, 200});
  model.reset();
  EXPECT_EQ(model.selection(), QRectF(200, 200, 600, 400));
  EXPECT_TRUE(model.windowSelectionMode());
  EXPECT_TRUE(model.viewState(0).handles[4].isNull());
  model.startSelecting(RegionSelectionModel::Start::KeepSelection);
  EXPECT_FALSE(model.windowSelectionMode());
  EXPECT_EQ(model.viewState(0).handles[4], QRectF(204, 204, 592, 392));
}

}  // namespace
}  // namespace vesk
