#pragma once

#include "capture/RegionGeometry.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace vesk {

// What the region selector decides, without any window: the selection, window snapping, new
// rectangles, moving and resizing by the nine handles, the aspect modes with their preset snaps and
// outlines, and what every full-screen view must draw. Fed with the views' frames, the on-screen
// windows and the pointer; everything in global coordinates (points, y up). GUI thread only.
class RegionSelectionModel {
 public:
  // What may be offered while the pointer merely moves (bits, may be combined).
  static constexpr int kSelectableWindows = 1;
  static constexpr int kSelectableScreens = 2;

  enum class Start { Reset, KeepSelection };

  // What one view draws, in its own coordinates (origin at its window's bottom-left, y up).
  struct ViewState {
    QRectF selection;
    QPointF cursor;
    bool showCrosshair = true;
    bool showCaptureDimensions = false;
    bool showSelectionRect = true;
    bool snapped = false;                 // the size label in the snapped colour
    QString aspectRatioLabel;             // empty: none
    std::vector<SnapGrid> grids;
    int gridCorner = -1;
    std::array<QRectF, 9> handles{};
    bool operator==(const ViewState &) const = default;
  };

  // May replace every selection computed while the mouse is down (the capture control pins the
  // selection under the webcam overlay, and hides its panel).
  using SelectionFilter = std::function<QRectF(const QRectF &proposed)>;

  void setViews(std::vector<SelectorViewFrame> views);
  const std::vector<SelectorViewFrame> &views() const { return mViews; }
  // The on-screen windows, front to back.
  void setWindowRects(std::vector<QRectF> windows) { mWindowRects = std::move(windows); }
  void setSelectionFilter(SelectionFilter filter) { mSelectionFilter = std::move(filter); }
  void setSelectableObjectsMask(int mask) { mSelectableObjectsMask = mask; }
  void setSnapping(bool showSnapGrid, bool snapToGrids, double threshold);
  void enableCaptureDimensions(bool enabled);
  void setSelectionLineWidth(double width) { mSelectionLineWidth = width; }
  double selectionLineWidth() const { return mSelectionLineWidth; }

  void reset();
  void startSelecting(Start start);

  // The polled pointer moved to `point`.
  void pointerMoved(QPointF point);
  void mouseDown(QPointF point);
  void mouseDragged(QPointF point);
  // The mouse was released: returns the selection to report.
  QRectF mouseUp();

  // The modifier keys: Control 4:3 (also with Shift), Shift 16:9, Option all outlines.
  void setModifiers(bool control, bool shift, bool option);
  void setAspectMode(AspectMode mode);
  void setShowAllSnapGrids(bool all);
  AspectMode aspectMode() const { return mAspectMode; }

  QRectF selection() const { return mSelection; }
  void setSelection(const QRectF &selection) { mSelection = selection; }
  // Rebuilds the handles around the current selection.
  void invalidateCursorRects() { mHandleSelection = mSelection; }
  void setShowSelectionRect(bool show) { mShowSelectionRect = show; }

  bool windowSelectionMode() const { return mWindowSelectionMode; }
  int handleIndex() const { return mHandleIndex; }
  bool snapped() const { return mSnapped; }
  QPointF pointer() const { return mPointer; }

  ViewState viewState(std::size_t view) const;

 private:
  void updateSelectionRect();
  void constrain(QPointF anchor, QPointF pointer);
  void applyFilter();
  void showLabels();

  std::vector<SelectorViewFrame> mViews;
  std::vector<QRectF> mWindowRects;
  SelectionFilter mSelectionFilter;
  int mSelectableObjectsMask = kSelectableWindows | kSelectableScreens;
  bool mShowSnapGrid = false;
  bool mSnapToGrids = false;
  double mSnapThreshold = 0;
  double mSelectionLineWidth = 1;
  bool mCaptureDimensionsEnabled = false;

  QRectF mSelection;
  QRectF mHandleSelection;
  QRectF mRectMouseDown;
  QPointF mPointer;
  QPointF mMouseDownLocation;
  QPointF mAnchorResize;
  bool mMouseDown = false;
  int mHandleIndex = -1;
  bool mWindowSelectionMode = true;
  AspectMode mAspectMode = AspectMode::Free;
  bool mShowAllSnapGrids = false;
  bool mSnapped = false;

  bool mShowCrosshair = true;
  bool mShowCaptureDimensions = false;
  bool mShowSelectionRect = true;
  bool mDisplayAspectRatio = false;
  std::optional<RegionGeometry::GridSet> mGrids;
};

}  // namespace vesk
