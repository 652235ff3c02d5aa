#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace vesk {

// Constrained rectangles of the region selector.
enum class AspectMode { Free = 0, FourThree = 1, SixteenNine = 2 };

// One full-screen view of the region selector: its window's frame in global coordinates and the
// backing scale of its display (device pixels per point).
struct SelectorViewFrame {
  QRectF frame;
  double backingScale = 1.0;
};

// A preset-size outline: where it goes in its view (points, view coordinates, y up) and the preset's
// size in pixels, which its label shows.
struct SnapGrid {
  QRectF rect;
  QSizeF pixelSize;
  bool operator==(const SnapGrid &) const = default;
};

// The geometry of selecting a region, as pure functions in y-up global coordinates (points,
// origin bottom-left of the primary screen, y up) over given view frames, so every rule is tested
// without a display.
namespace RegionGeometry {

// The preset video sizes in pixels, five per ratio, smallest first.
std::span<const QSizeF> presetSizes(AspectMode mode);
double ratio(AspectMode mode);   // width / height; 0 in the free mode

// Containment with the right and top edges included, the test every lookup here uses.
bool containsInclusive(const QRectF &rect, QPointF point);
// The first view whose frame holds the point (edges included).
std::optional<std::size_t> viewContaining(std::span<const SelectorViewFrame> views, QPointF point);

// Expanded outward to whole points; an empty rectangle becomes the zero rectangle.
QRectF integral(const QRectF &rect);
// The rectangle two points span, made integral.
QRectF spanned(QPointF a, QPointF b);

enum class Keep { Neither, Height, Width };

// The rectangle from `anchor` towards `pointer`: spanned in the free mode; otherwise at the mode's
// ratio, clamped to the view that holds the anchor while keeping the ratio (a side limit wins a
// tie). An anchor on no view is not clamped.
QRectF aspectRect(AspectMode mode, QPointF anchor, QPointF pointer, Keep keep,
                  std::span<const SelectorViewFrame> views);

// The preset-size snap of an aspect rectangle: the first preset whose width or height lies within
// `threshold` of the selection's and whose far corner stays on the anchor's view. Nothing when the
// anchor is on no view or no preset snaps.
std::optional<QRectF> snapToPreset(AspectMode mode, QPointF anchor, QPointF pointer, const QRectF &selection,
                                   double threshold, std::span<const SelectorViewFrame> views);

// The outlines of the preset sizes for the anchor's view, anchored at the selection's corner
// opposite the pointer. `corner`: 0 bottom-left, 2 bottom-right, 6 top-left, 8 top-right.
struct GridSet {
  std::size_t view = 0;
  std::vector<SnapGrid> grids;
  int corner = -1;
};
enum class GridsShown { Nearest, All };
// Nothing in the free mode, with the pointer on the anchor, or with the anchor on no view.
std::optional<GridSet> presetGrids(AspectMode mode, QPointF anchor, QPointF pointer, const QRectF &selection,
                                   double threshold, GridsShown shown, std::span<const SelectorViewFrame> views);

// A selection moved by (dx, dy) from where it was at mouse-down, clipped (not pushed back) to the
// one view it meets, or to the union of all views when it meets several.
QRectF offsetStayInViews(const QRectF &mouseDownRect, double dx, double dy, std::span<const SelectorViewFrame> views);

// The nine handles around a selection in one view's coordinates: index = row * 3 + column, row 0 at
// the bottom. Corners 10 x 10 points centred on the outline's corners; all empty for an empty
// selection.
std::array<QRectF, 9> handleRects(const QRectF &selectionInView, double selectionLineWidth);
// The first handle holding the point (maximum edges excluded); -1 for none.
int handleIndexAt(const std::array<QRectF, 9> &handles, QPointF point);
// The fixed point while handle `index` is dragged: the opposite corner or edge.
QPointF anchorForHandle(int index, const QRectF &selection);

// Where the size label (80 x 17) goes beside the pointer (view coordinates).
QRectF sizeLabelRect(QPointF pointerInView, const QRectF &selectionInView);
// Where a preset outline's label goes inside the grown outline at `corner`.
QRectF gridLabelRect(const QRectF &outline, int corner);

}  // namespace RegionGeometry
}  // namespace vesk
