#include "widgets/ButtonPanelPlacement.h"

namespace vesk::ButtonPanelPlacement {

QRectF frameForCaptureRect(QSizeF panelSize, const QRectF &r, std::span<const ScreenFrame> screens) {
  QRectF p(QPointF(), panelSize);

  // Below the rectangle when its display has room for the whole panel there, else inside it.
  const auto originScreen = ScreenHelper::screenContainingPoint(screens, r.topLeft());
  if (originScreen && r.y() - screens[*originScreen].frame.y() > p.height()) {
    p.moveTo(r.x(), r.y() - p.height());
  } else {
    p.moveTo(r.x(), r.y());
  }

  // Never past the right edge of the display that holds the rectangle (or of the desktop).
  const auto holder = ScreenHelper::screenContainingRect(screens, r);
  const double limit = holder ? screens[*holder].frame.x() + screens[*holder].frame.width()
                              : ScreenHelper::rightMostBound(screens);
  if (p.x() + p.width() > limit) p.moveLeft(limit - p.width() - 1);
  if (ScreenHelper::screensContainRect(screens, p)) return p;

  // Inside the rectangle at its top.
  p.moveTop(r.y() + r.height() - p.height());
  if (ScreenHelper::screensContainRect(screens, p)) return p;

  // And aligned with its right edge.
  const double right = r.x() + r.width();
  p.moveLeft(right > limit ? limit - p.width() : right - p.width());
  if (ScreenHelper::screensContainRect(screens, p)) return p;

  if (!screens.empty()) p.moveTo(screens.front().visibleFrame.topLeft());
  return p;
}

}  // namespace vesk::ButtonPanelPlacement
