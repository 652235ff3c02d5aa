/*
 * Places a toast window in y-up global coordinates. toastFrame offsets it from the launcher's
 * position by the launcher's orientation, clampInto pulls it inside a screen's visible frame, and
 * clearOf then slides it off the launcher's own window. Without a launcher, the toast goes to the
 * primary screen's corner instead.
 */
#include "toasts/VeskToastPlacement.h"

#include <cmath>

namespace vesk::VeskToastPlacement {

QRectF clampInto(QRectF frame, const QRectF &bounds) {
  // Later moves win. Bounds 0..100 and a frame 150 wide starting at -10: moveLeft gives 0..150,
  // then moveRight gives -50..100, so the right edge is inside and the left edge is outside.
  if (frame.left() < bounds.left()) frame.moveLeft(bounds.left());
  if (frame.top() < bounds.top()) frame.moveTop(bounds.top());   // y up: top() is the bottom edge
  if (frame.right() > bounds.right()) frame.moveRight(bounds.right());
  if (frame.bottom() > bounds.bottom()) frame.moveBottom(bounds.bottom());
  return frame;
}

QRectF toastFrame(QSizeF size, const std::optional<LauncherScreenPosition> &launcher,
                  std::span<const ScreenFrame> screens) {
  // With no screens, this is a null QRectF, and every frame is clamped against that zero-size
  // rectangle at the origin.
  const QRectF primaryVisible = screens.empty() ? QRectF() : screens.front().visibleFrame;
  if (!launcher) {
    const QRectF frame(primaryVisible.right() - kCornerMargin - size.width(), primaryVisible.top() + kCornerMargin,
                       size.width(), size.height());
    return clampInto(frame, primaryVisible);
  }
  const double ox = launcher->xOrientation;
  const double oy = launcher->yOrientation;
  QRectF frame(QPointF(0, 0), size);
  frame.moveCenter(launcher->position);
  // With ox 1 and a width of 200, dx is 100 + 100 = 200, or 220 when yOrientation is 0. With oy -1
  // and a height of 80, dy is -40 - 30 = -70.
  double dx = 100 * ox + 0.5 * size.width() * ox;
  if (launcher->yOrientation == 0) dx += 20 * ox;
  double dy = 0.5 * size.height() * oy + 30 * oy;
  if (launcher->xOrientation == 0) dy += 20 * oy;
  frame.translate(dx, dy);
  // A centre off every screen would leave the toast nowhere to be seen: the primary screen takes it.
  const auto screen = ScreenHelper::screenContainingPoint(screens, frame.center());
  const QRectF bounds = screen ? screens[*screen].visibleFrame : primaryVisible;
  frame = clampInto(frame, bounds);
  return launcher->frame ? clearOf(frame, *launcher->frame, bounds) : frame;
}

QRectF clearOf(const QRectF &frame, const QRectF &taken, const QRectF &bounds) {
  if (!ScreenHelper::rectsIntersect(frame, taken)) return frame;
  // Left of, right of, below and above the taken rectangle (y up: top() is the bottom edge).
  const QRectF beside[] = {frame.translated(taken.left() - frame.right(), 0),
                           frame.translated(taken.right() - frame.left(), 0),
                           frame.translated(0, taken.top() - frame.bottom()),
                           frame.translated(0, taken.bottom() - frame.top())};
  QRectF best = frame;
  double bestMove = -1;
  // Each candidate is clamped, and a candidate still meeting `taken` is dropped. The winner moved
  // its top-left corner the least (|dx| + |dy|). On a tie, the earlier candidate in the order
  // left, right, below, above wins.
  for (const QRectF &candidate : beside) {
    const QRectF kept = clampInto(candidate, bounds);
    if (ScreenHelper::rectsIntersect(kept, taken)) continue;
    const QPointF move = kept.topLeft() - frame.topLeft();
    if (const double length = std::abs(move.x()) + std::abs(move.y()); bestMove < 0 || length < bestMove) {
      best = kept;
      bestMove = length;
    }
  }
  return best;
}

}  // namespace vesk::VeskToastPlacement
