#include "widgets/Tooltip.h"

#include "widgets/ScreenHelper.h"

#include <algorithm>

namespace vesk {

Tooltip Tooltip::tooltip(const QString &text, const QRectF &rect, float) { return Tooltip(rect, text); }

Tooltip Tooltip::tooltip(const QString &text, int centerX, int centerY, int hotRadius) {
  return Tooltip(QPointF(centerX, centerY), text, hotRadius);
}

Tooltip::Tooltip(const QRectF &frame, const QString &title)
    : mHotRadius(int(frame.width() / 2)), mHotPoint(frame.center()), mBounds(frame), mTooltipText(title) {}

Tooltip::Tooltip(QPointF point, const QString &title, int hotRadius)
    : mIsCircle(true),
      mHotRadius(hotRadius),
      mHotPoint(point),
      mBounds(point.x() - hotRadius, point.y() - hotRadius, 2.0 * hotRadius, 2.0 * hotRadius),
      mTooltipText(title) {}

void Tooltip::setXDir(int xDir, int yDir) {
  mXDir = std::clamp(xDir, -1, 1);
  mYDir = std::clamp(yDir, -1, 1);
}

QPointF Tooltip::tooltipPoint() const {
  const int distance = mHotRadius + mTooltipDisplacement;
  double dx = mXDir * distance;
  double dy = mYDir * distance;
  if (mXDir != 0 && mYDir != 0 && mIsCircle) {
    dx *= 0.70710677;
    dy *= 0.70710677;
  }
  return mHotPoint + QPointF(dx, dy);
}

bool Tooltip::checkPoint(QPointF point, const Tooltip &tooltip) {
  if (tooltip.mIsCircle) {
    const long dx = long(point.x() - tooltip.mHotPoint.x());
    const long dy = long(point.y() - tooltip.mHotPoint.y());
    const long r = tooltip.mHotRadius;
    return r * r > dx * dx + dy * dy;
  }
  return ScreenHelper::pointInRect(point, tooltip.mBounds);
}

void Tooltip::moveToPoint(QPointF point) {
  mHotPoint = point;
  mBounds.moveCenter(point);
}

}  // namespace vesk
