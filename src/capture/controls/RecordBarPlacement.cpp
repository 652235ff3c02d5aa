/*
 * Picks the record bar's frame around the recorded rectangle in y-up coordinates. It first tries
 * the screen holding the rectangle (below, else left), then above or right within a known visible
 * frame, then the shared button-panel placement. Whatever it picks is finally clamped into a
 * visible frame, and the opacity drops when the frame overlaps the rectangle.
 */
#include "capture/controls/RecordBarPlacement.h"

#include "widgets/ButtonPanelPlacement.h"

#include <optional>

namespace vesk::RecordBarPlacement {
namespace {

double maxX(const QRectF &r) { return r.x() + r.width(); }
double maxY(const QRectF &r) { return r.y() + r.height(); }

// Below, then left of the rectangle, on the visible frame `v` of the screen that holds it.
std::optional<QPointF> besideOnItsScreen(QSizeF size, const QRectF &r, const QRectF &v) {
  // y-up: "below" puts the bar's origin at the rectangle's bottom minus the bar height, which must
  // stay strictly above the visible frame's bottom.
  if (r.y() - size.height() > v.y()) {
    double x = r.x();
    // Pulled left so its right edge meets the visible frame's: visible right 1440, rectangle x
    // 1300, bar 376 wide gives x 1064.
    if (r.x() + size.width() > maxX(v)) x = maxX(v) - size.width();
    return QPointF(x, r.y() - size.height());
  }
  // Left of the rectangle with bottom edges aligned, both at r.y().
  if (r.x() - size.width() > v.x()) return QPointF(r.x() - size.width(), r.y());
  return std::nullopt;
}

// Above, then right of the rectangle, within the visible frame `v`.
std::optional<QPointF> aboveOrRight(QSizeF size, const QRectF &r, const QRectF &v) {
  // Above the rectangle: the bar's bottom sits on the rectangle's top, right edges aligned.
  if (maxY(v) > maxY(r) + size.height()) return QPointF(maxX(r) - size.width(), maxY(r));
  if (maxX(v) > maxX(r) + size.width()) {
    double y = maxY(r) - size.height();
    // A rectangle reaching above the visible frame would lift the bar off it, so the bar's top is
    // pinned to the visible frame's top.
    if (maxY(r) > maxY(v)) y = maxY(v) - size.height();
    return QPointF(maxX(r), y);
  }
  return std::nullopt;
}

QRectF clampedIntoVisibleFrame(QRectF frame, std::span<const ScreenFrame> screens) {
  if (ScreenHelper::screenContainingRect(screens, frame, ScreenArea::VisibleFrame)) return frame;
  QRectF k;
  // Otherwise the target is the visible frame of the screen whose full frame holds the bar, else
  // the primary's; with no screens k stays an empty rectangle at the origin.
  if (const auto holder = ScreenHelper::screenContainingRect(screens, frame)) {
    k = screens[*holder].visibleFrame;
  } else if (!screens.empty()) {
    k = screens.front().visibleFrame;
  }
  QPointF origin = frame.topLeft();
  // Bottom is checked before top and left before right, so a bar larger than k ends with its top
  // and right edges on k's.
  if (origin.y() < k.y()) origin.setY(k.y());
  if (origin.y() + frame.height() > maxY(k)) origin.setY(maxY(k) - frame.height());
  if (origin.x() < k.x()) origin.setX(k.x());
  if (origin.x() + frame.width() > maxX(k)) origin.setX(maxX(k) - frame.width());
  return QRectF(origin, frame.size());
}

}  // namespace

Placement placementForCaptureRect(QSizeF barSize, const QRectF &r, std::span<const ScreenFrame> screens) {
  std::optional<QRectF> visible;
  std::optional<std::size_t> screen = ScreenHelper::screenContainingRect(screens, r);
  // Fallbacks when no screen holds the whole rectangle: its bottom-left corner, then its top-left
  // corner (y-up).
  if (!screen) screen = ScreenHelper::screenContainingPoint(screens, QPointF(r.x(), r.y()));
  if (!screen) screen = ScreenHelper::screenContainingPoint(screens, QPointF(r.x(), maxY(r)));
  std::optional<QPointF> origin;
  if (screen) {
    visible = screens[*screen].visibleFrame;
    origin = besideOnItsScreen(barSize, r, *visible);
  } else {
    // With no screen found, besideOnItsScreen is skipped; only a visible frame holding the
    // bottom-right (y-down view) corners is tried for above-or-right.
    auto corner = ScreenHelper::screenContainingPoint(screens, QPointF(maxX(r), maxY(r)), ScreenArea::VisibleFrame);
    if (!corner) corner = ScreenHelper::screenContainingPoint(screens, QPointF(maxX(r), r.y()), ScreenArea::VisibleFrame);
    if (corner) visible = screens[*corner].visibleFrame;
  }
  if (!origin && visible) origin = aboveOrRight(barSize, r, *visible);

  QRectF frame = origin ? QRectF(*origin, barSize) : ButtonPanelPlacement::frameForCaptureRect(barSize, r, screens);
  frame = clampedIntoVisibleFrame(frame, screens);
  // Any overlap with the recorded rectangle, even one left by the clamp, makes the bar 0.6 opaque.
  return {frame, ScreenHelper::rectsIntersect(frame, r) ? 0.6 : 1.0};
}

}  // namespace vesk::RecordBarPlacement
