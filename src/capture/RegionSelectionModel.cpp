/*
 * Turns pointer and mouse events into the region selection. Each pointer move reruns
 * updateSelectionRect: in window selection mode it offers the window or display under the pointer,
 * and once the mouse is down it grows a new rectangle from the mouse-down location, moves the
 * rectangle held at mouse-down (handle 4) or resizes from the dragged handle's fixed anchor.
 * constrain adds preset snaps and outlines, and the selection filter runs after it. Handles are
 * hit-tested against mHandleSelection, which changes only when invalidateCursorRects runs, and
 * viewState shifts the shared global state into each view's coordinates.
 */
#include "capture/RegionSelectionModel.h"

#include <cmath>

namespace vesk {

using namespace RegionGeometry;

void RegionSelectionModel::setViews(std::vector<SelectorViewFrame> views) {
  mViews = std::move(views);
  // The outlines record an index into the old view list, so they are dropped with it.
  mGrids.reset();
}

void RegionSelectionModel::setSnapping(bool showSnapGrid, bool snapToGrids, double threshold) {
  mShowSnapGrid = showSnapGrid;
  mSnapToGrids = snapToGrids;
  mSnapThreshold = threshold;
}

void RegionSelectionModel::enableCaptureDimensions(bool enabled) {
  mCaptureDimensionsEnabled = enabled;
  mShowCaptureDimensions = enabled;
}

void RegionSelectionModel::reset() {
  mMouseDown = false;
  mHandleIndex = -1;
  mMouseDownLocation = {};
  mPointer = {};
  mWindowSelectionMode = true;
  mShowCaptureDimensions = mCaptureDimensionsEnabled;
  mShowCrosshair = true;
  mShowSelectionRect = true;
  mHandleSelection = {};
  mGrids.reset();
}

void RegionSelectionModel::startSelecting(Start start) {
  if (start == Start::Reset) {
    reset();
    return;
  }
  // Keeping the selection: the handles are rebuilt around it, and window selection is turned off
  // so that pointer moves no longer replace it.
  mMouseDown = false;
  invalidateCursorRects();
  mShowCrosshair = false;
  mShowCaptureDimensions = false;
  mWindowSelectionMode = false;
}

void RegionSelectionModel::pointerMoved(QPointF point) {
  mPointer = point;
  updateSelectionRect();
}

void RegionSelectionModel::showLabels() {
  // This aspect label stays on until mouseUp clears the flag.
  mDisplayAspectRatio = mAspectMode != AspectMode::Free;
  mShowCaptureDimensions = mCaptureDimensionsEnabled;
}

void RegionSelectionModel::applyFilter() {
  if (mSelectionFilter) mSelection = mSelectionFilter(mSelection);
}

// Snap and outlines for a rectangle that grows from `anchor` towards `pointer`; skipped when no view
// holds the anchor.
void RegionSelectionModel::constrain(QPointF anchor, QPointF pointer) {
  // Only the snap sets mSnapped; in the free mode it keeps its value until setAspectMode or
  // mouseUp clears it.
  if (mSnapToGrids && mAspectMode != AspectMode::Free) {
    const auto snapped = snapToPreset(mAspectMode, anchor, pointer, mSelection, mSnapThreshold, mViews);
    if (snapped) mSelection = *snapped;
    mSnapped = snapped.has_value();
  }
  // When presetGrids yields nothing, for example with the pointer on the anchor, the previous
  // outlines stay.
  if (mShowSnapGrid) {
    if (mAspectMode == AspectMode::Free) {
      mGrids.reset();
    } else if (auto grids = presetGrids(mAspectMode, anchor, pointer, mSelection, mSnapThreshold,
                                        mShowAllSnapGrids ? GridsShown::All : GridsShown::Nearest, mViews)) {
      mGrids = std::move(grids);
    }
  }
}

void RegionSelectionModel::updateSelectionRect() {
  const QPointF p = mPointer;
  if (mWindowSelectionMode) {
    const auto screen = viewContaining(mViews, p);
    // A pointer on no display gets the empty rectangle, and any window intersected with it is
    // empty too.
    const QRectF screenFrame = screen ? mViews[*screen].frame : QRectF();
    if (mSelectableObjectsMask & kSelectableWindows) {
      // The first window under the pointer, as far as it lies on the pointer's display; the bare
      // desktop offers the whole display.
      QRectF offered = screenFrame;
      // mWindowRects runs front to back, so the first hit is the topmost window. A window
      // (50,50,400,300) under a pointer at (100,100) on a display (0,0,1920,1080) is offered
      // whole; one reaching past the display's edge is cut at that edge.
      for (const QRectF &window : mWindowRects) {
        if (containsInclusive(window, p)) {
          offered = window.intersected(screenFrame);
          break;
        }
      }
      mSelection = offered;
      return;
    }
    if (mSelectableObjectsMask & kSelectableScreens) {
      mSelection = screenFrame;
      return;
    }
  }
  // With the mouse up, and nothing offered by the mask, the selection keeps its value.
  if (!mMouseDown) return;

  if (mHandleIndex == -1) {
    mSelection = aspectRect(mAspectMode, mMouseDownLocation, p, Keep::Neither, mViews);
    // The filter (the webcam overlay pinning the selection) has the last word over the snap.
    constrain(mMouseDownLocation, p);
    applyFilter();
    showLabels();
  } else if (mHandleIndex == 4) {
    mSelection = offsetStayInViews(mRectMouseDown, p.x() - mMouseDownLocation.x(), p.y() - mMouseDownLocation.y(),
                                   mViews);
    applyFilter();
  } else {
    showLabels();
    QPointF q = p;
    Keep keep = Keep::Neither;
    // Edge handles pin one coordinate: bottom and top (1, 7) take the selection's x, so only the
    // height follows the pointer, and left and right (3, 5) take its y, so only the width does.
    if (mHandleIndex == 1 || mHandleIndex == 7) {
      q.setX(mSelection.x());
      keep = Keep::Height;
    } else if (mHandleIndex == 3 || mHandleIndex == 5) {
      q.setY(mSelection.y());
      keep = Keep::Width;
    }
    mSelection = aspectRect(mAspectMode, mAnchorResize, q, keep, mViews);
    constrain(mAnchorResize, q);
    applyFilter();
  }
}

void RegionSelectionModel::mouseDown(QPointF point) {
  mMouseDown = true;
  mHandleIndex = -1;
  if (!mWindowSelectionMode) {
    for (const SelectorViewFrame &view : mViews) {
      const QPointF origin = view.frame.topLeft();
      // Both the remembered rectangle and the press point are shifted into each view's
      // coordinates, and the first view that reports a hit wins.
      const int hit = handleIndexAt(handleRects(mHandleSelection.translated(-origin), mSelectionLineWidth),
                                    point - origin);
      if (hit >= 0) {
        mHandleIndex = hit;
        mAnchorResize = anchorForHandle(hit, mSelection);
        break;
      }
    }
  }
  // The drag is measured from the last position given to pointerMoved, not from `point`.
  mMouseDownLocation = mPointer;
  mRectMouseDown = mSelection;
  if (mAspectMode != AspectMode::Free) mShowCrosshair = false;
}

void RegionSelectionModel::mouseDragged(QPointF point) {
  // A truncated offset of 3 or more on either axis turns a click into a drag. An offset of 2.9
  // truncates to 2 and keeps window selection; 3.2 truncates to 3 and ends it.
  if (std::abs(std::trunc(point.x() - mMouseDownLocation.x())) >= 3 ||
      std::abs(std::trunc(point.y() - mMouseDownLocation.y())) >= 3) {
    mWindowSelectionMode = false;
  }
}

QRectF RegionSelectionModel::mouseUp() {
  mMouseDown = false;
  const QRectF selected = mSelection;
  mShowCrosshair = false;
  mShowCaptureDimensions = false;
  mWindowSelectionMode = false;
  // The outlines, aspect label and snap colour are cleared so that the next selection starts
  // without them.
  mGrids.reset();
  mDisplayAspectRatio = false;
  mSnapped = false;
  invalidateCursorRects();
  return selected;
}

void RegionSelectionModel::setModifiers(bool control, bool shift, bool option) {
  setShowAllSnapGrids(option);
  // Control is checked first, so Control with Shift gives 4:3.
  setAspectMode(control ? AspectMode::FourThree : shift ? AspectMode::SixteenNine : AspectMode::Free);
}

void RegionSelectionModel::setAspectMode(AspectMode mode) {
  if (mode == mAspectMode) return;
  mAspectMode = mode;
  // During a drag the crosshair returns only while a new rectangle is drawn in the free mode.
  if (mMouseDown) mShowCrosshair = mHandleIndex == -1 && mode == AspectMode::Free;
  mSnapped = false;
  updateSelectionRect();
}

void RegionSelectionModel::setShowAllSnapGrids(bool all) {
  if (all == mShowAllSnapGrids) return;
  mShowAllSnapGrids = all;
  updateSelectionRect();
}

RegionSelectionModel::ViewState RegionSelectionModel::viewState(std::size_t view) const {
  ViewState state;
  // An index with no view gets the default state.
  if (view >= mViews.size()) return state;
  const QPointF origin = mViews[view].frame.topLeft();
  state.selection = mSelection.translated(-origin);
  state.cursor = mPointer - origin;
  state.showCrosshair = mShowCrosshair;
  state.showCaptureDimensions = mShowCaptureDimensions && mCaptureDimensionsEnabled;
  state.showSelectionRect = mShowSelectionRect;
  state.snapped = mSnapped;
  if (mDisplayAspectRatio) {
    state.aspectRatioLabel = mAspectMode == AspectMode::FourThree ? QStringLiteral("Aspect Mode 4:3")
                                                                  : QStringLiteral("Aspect Mode 16:9");
  }
  // Outlines are drawn only in the view they were built for.
  if (mGrids && mGrids->view == view) {
    state.grids = mGrids->grids;
    state.gridCorner = mGrids->corner;
  }
  state.handles = handleRects(mHandleSelection.translated(-origin), mSelectionLineWidth);
  return state;
}

}  // namespace vesk
