/*
 * Pure geometry for the region selector: it finds which screen view holds a point, turns drag
 * points into whole-point rectangles, constrains drags to 4:3 or 16:9 without leaving the start
 * view, and snaps to preset sizes converted from pixels by each view's backing scale. It also
 * places preset outline grids, keeps moved selections within the views, and lays out the nine
 * handles and the labels.
 */
#include "capture/RegionGeometry.h"

#include <cmath>

namespace vesk::RegionGeometry {

namespace {

constexpr std::array<QSizeF, 5> kDimensions4_3 = {QSizeF(320, 240), QSizeF(400, 300), QSizeF(640, 480),
                                                  QSizeF(800, 600), QSizeF(1024, 768)};
constexpr std::array<QSizeF, 5> kDimensions16_9 = {QSizeF(640, 360), QSizeF(800, 450), QSizeF(960, 540),
                                                   QSizeF(1024, 576), QSizeF(1280, 720)};

double sign(double value) { return value >= 0 ? 1.0 : -1.0; }

QSizeF toPoints(QSizeF pixels, double scale) {
  // Presets are pixel sizes, so on a view with scale 2, 640x480 becomes 320x240 points; a scale
  // that is not positive leaves the size unchanged.
  return scale > 0 ? QSizeF(pixels.width() / scale, pixels.height() / scale) : pixels;
}

}  // namespace

std::span<const QSizeF> presetSizes(AspectMode mode) {
  switch (mode) {
    case AspectMode::FourThree: return kDimensions4_3;
    case AspectMode::SixteenNine: return kDimensions16_9;
    case AspectMode::Free: break;
  }
  return {};
}

double ratio(AspectMode mode) {
  switch (mode) {
    case AspectMode::FourThree: return 4.0 / 3.0;
    case AspectMode::SixteenNine: return 16.0 / 9.0;
    case AspectMode::Free: break;
  }
  return 0;
}

// Both far edges count, so a point on the edge shared by two adjacent views matches whichever view
// viewContaining checks first.
bool containsInclusive(const QRectF &r, QPointF p) {
  return p.x() >= r.x() && p.x() <= r.x() + r.width() && p.y() >= r.y() && p.y() <= r.y() + r.height();
}

std::optional<std::size_t> viewContaining(std::span<const SelectorViewFrame> views, QPointF point) {
  for (std::size_t i = 0; i < views.size(); ++i) {
    if (containsInclusive(views[i].frame, point)) return i;
  }
  return std::nullopt;
}

QRectF integral(const QRectF &r) {
  if (r.width() <= 0 || r.height() <= 0) return {};
  const double left = std::floor(r.x());
  const double bottom = std::floor(r.y());
  // Grows outward to whole points: (1.5, 2.2, 3, 1) becomes (1, 2, 4, 2), since ceil(4.5) - 1 = 4
  // and ceil(3.2) - 2 = 2.
  return QRectF(left, bottom, std::ceil(r.x() + r.width()) - left, std::ceil(r.y() + r.height()) - bottom);
}

QRectF spanned(QPointF a, QPointF b) {
  return integral(QRectF(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()),
                         std::abs(a.y() - b.y())));
}

QRectF aspectRect(AspectMode mode, QPointF a, QPointF q, Keep keep, std::span<const SelectorViewFrame> views) {
  const double r = ratio(mode);
  if (r == 0) return spanned(a, q);
  const double dx = q.x() - a.x();
  const double dy = q.y() - a.y();
  double w = 0;
  double h = 0;
  // Without a kept side, the side that gives the larger rectangle wins: a 4:3 drag of dx 100, dy
  // 60 has 100 > 80, so the width is kept and the height becomes 75.
  const bool byHeight = keep == Keep::Height || (keep == Keep::Neither && std::abs(dx) <= std::abs(dy) * r);
  if (byHeight) {
    h = dy;
    w = sign(dx) * std::abs(dy) * r;
  } else {
    w = dx;
    h = sign(dy) * std::abs(dx) / r;
  }

  // When the start point lies in a view, the rectangle shrinks at its ratio until the far corner
  // is inside that view; left and down are the negative distances to the view's low edges, and
  // right and up the positive distances to its high edges.
  if (const auto view = viewContaining(views, a)) {
    const QRectF s = views[*view].frame;
    const double left = s.x() - a.x();
    const double right = s.x() + s.width() - a.x();
    const double down = s.y() - a.y();
    const double up = s.y() + s.height() - a.y();
    if (w < 0 && h < 0) {
      // In each quadrant, the edge reached first along the ratio's diagonal decides which side to
      // clip: here, when the left edge is farther than the bottom edge scaled by the ratio, only
      // the bottom edge can clip.
      if (left < down * r) {
        if (h < down) { w = down * r; h = down; }
      } else if (w < left) {
        w = left; h = left / r;
      }
    } else if (w < 0) {
      if (left < -up * r) {
        if (h > up) { w = -up * r; h = up; }
      } else if (w < left) {
        w = left; h = -left / r;
      }
    } else if (h < 0) {
      if (-down * r < right) {
        if (h < down) { w = -down * r; h = down; }
      } else if (w > right) {
        w = right; h = -right / r;
      }
    } else {
      if (up * r < right) {
        if (h > up) { w = up * r; h = up; }
      } else if (w > right) {
        w = right; h = right / r;
      }
    }
  }
  return spanned(a, QPointF(a.x() + w, a.y() + h));
}

std::optional<QRectF> snapToPreset(AspectMode mode, QPointF a, QPointF q, const QRectF &selection,
                                   double threshold, std::span<const SelectorViewFrame> views) {
  const auto view = viewContaining(views, a);
  if (!view || ratio(mode) == 0) return std::nullopt;
  const double sx = sign(q.x() - a.x());
  const double sy = sign(q.y() - a.y());
  for (QSizeF preset : presetSizes(mode)) {
    const QSizeF size = toPoints(preset, views[*view].backingScale);
    // A preset qualifies when either side is within the threshold; presets are tried smallest
    // first, so the first one whose far corner also lands in the start view wins.
    if (std::abs(selection.width() - size.width()) > threshold &&
        std::abs(selection.height() - size.height()) > threshold) {
      continue;
    }
    const QPointF corner(a.x() + sx * size.width(), a.y() + sy * size.height());
    if (viewContaining(views, corner) == view) return spanned(a, corner);
  }
  return std::nullopt;
}

std::optional<GridSet> presetGrids(AspectMode mode, QPointF a, QPointF q, const QRectF &sel, double threshold,
                                   GridsShown shown, std::span<const SelectorViewFrame> views) {
  const auto view = viewContaining(views, a);
  if (!view || ratio(mode) == 0 || q == a) return std::nullopt;
  // Corner codes: 8 for a drag toward larger x and y, 2 for larger x and smaller y, 6 for smaller
  // x and larger y, 0 for both smaller; gridLabelRect takes the same codes.
  int corner = 0;
  if (q.x() > a.x()) {
    corner = q.y() > a.y() ? 8 : 2;
  } else {
    corner = q.y() > a.y() ? 6 : 0;
  }
  const QPointF origin = views[*view].frame.topLeft();
  GridSet set{.view = *view, .grids = {}, .corner = corner};
  for (QSizeF preset : presetSizes(mode)) {
    const QSizeF size = toPoints(preset, views[*view].backingScale);
    // In Nearest mode, presets that the drag already overshoots by more than the threshold are
    // skipped, and the first remaining preset is the only grid.
    if (shown == GridsShown::Nearest && (std::abs(a.x() - q.x()) > size.width() + threshold ||
                                         std::abs(a.y() - q.y()) > size.height() + threshold)) {
      continue;
    }
    QPointF at;
    switch (corner) {
      // Each grid shares the selection's corner at the start point: for code 8 that is the low-x,
      // low-y corner, so the grid starts there.
      case 8: at = sel.topLeft(); break;
      case 6: at = QPointF(sel.x() + sel.width() - size.width(), sel.y()); break;
      case 0: at = QPointF(sel.x() + sel.width() - size.width(), sel.y() + sel.height() - size.height()); break;
      default: at = QPointF(sel.x(), sel.y() + sel.height() - size.height()); break;
    }
    set.grids.push_back({QRectF(at - origin, size), preset});
    if (shown == GridsShown::Nearest) break;
  }
  return set;
}

QRectF offsetStayInViews(const QRectF &mouseDownRect, double dx, double dy, std::span<const SelectorViewFrame> views) {
  const QRectF moved = mouseDownRect.translated(dx, dy);
  QRectF unionOfViews;
  std::optional<QRectF> onlyView;
  int meeting = 0;
  for (const SelectorViewFrame &view : views) {
    unionOfViews = unionOfViews.isNull() ? view.frame : unionOfViews.united(view.frame);
    if (view.frame.intersects(moved)) {
      ++meeting;
      onlyView = view.frame;
    }
  }
  // Overlapping one view clips the move to that view; overlapping several clips it to their
  // bounding union; overlapping none leaves it unclipped.
  if (meeting == 1) return moved.intersected(*onlyView);
  if (meeting > 1) return moved.intersected(unionOfViews);
  return moved;
}

std::array<QRectF, 9> handleRects(const QRectF &sel, double lineWidth) {
  std::array<QRectF, 9> handles{};
  if (sel.width() <= 0 || sel.height() <= 0) return handles;
  // Handles sit on the outline widened by the line width: 10-point squares centred on its corners,
  // 10-point bands along the middle of each edge, and the interior between them.
  const QRectF o = sel.adjusted(-lineWidth, -lineWidth, lineWidth, lineWidth);
  const auto t = [](double v) { return std::trunc(v); };
  const double x = t(o.x()), y = t(o.y()), maxX = t(o.x() + o.width()), maxY = t(o.y() + o.height());
  const double width = t(o.width()), height = t(o.height());
  // Example: a 100x50 selection at (10, 10) with line width 1 puts corner handles at x 4 and 106,
  // and the middle column at x 14 with width 92.
  const std::array<double, 3> xs = {x - 5, x + 5, maxX - 5};
  const std::array<double, 3> ws = {10, width - 10, 10};
  const std::array<double, 3> ys = {y - 5, y + 5, maxY - 5};
  const std::array<double, 3> hs = {10, height - 10, 10};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      handles[row * 3 + column] = QRectF(xs[column], ys[row], ws[column], hs[row]);
    }
  }
  return handles;
}

int handleIndexAt(const std::array<QRectF, 9> &handles, QPointF p) {
  for (int i = 0; i < 9; ++i) {
    const QRectF &h = handles[i];
    if (p.x() >= h.x() && p.x() < h.x() + h.width() && p.y() >= h.y() && p.y() < h.y() + h.height()) return i;
  }
  return -1;
}

QPointF anchorForHandle(int index, const QRectF &sel) {
  const auto t = [](double v) { return std::trunc(v); };
  const int column = index % 3;
  const int row = index / 3;
  // The anchor is the opposite corner: column 2 pins the low x and row 2 the low y, while columns
  // and rows 0 and 1 give the high side.
  const double x = column == 2 ? t(sel.x()) : t(sel.x() + sel.width());
  const double y = row == 2 ? t(sel.y()) : t(sel.y() + sel.height());
  return {x, y};
}

QRectF sizeLabelRect(QPointF p, const QRectF &sel) {
  const QSizeF size(80, 17);
  if (p.x() == sel.x()) return {QPointF(p.x() - 90, p.y() - 27), size};
  if (p.y() == sel.y() + sel.height()) return {QPointF(p.x() + 10, p.y() + 10), size};
  return {QPointF(p.x() + 10, p.y() - 27), size};
}

QRectF gridLabelRect(const QRectF &o, int corner) {
  const QSizeF size(80, 17);
  const double maxX = o.x() + o.width();
  const double maxY = o.y() + o.height();
  // Each label sits 10 points inside the grid's corner farthest from the drag's start; code 8, for
  // example, uses the high-x, high-y corner.
  switch (corner) {
    case 2: return {QPointF(maxX - 90, o.y() + 10), size};
    case 6: return {QPointF(o.x() + 10, maxY - 27), size};
    case 8: return {QPointF(maxX - 90, maxY - 27), size};
    default: return {QPointF(o.x() + 10, o.y() + 10), size};
  }
}

}  // namespace vesk::RegionGeometry
