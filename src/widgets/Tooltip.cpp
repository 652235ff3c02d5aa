#include "widgets/Tooltip.h"

#include "widgets/SaneGeometry.h"
#include "widgets/ScreenHelper.h"

#include <algorithm>
#include <cmath>

namespace vesk {

Tooltip Tooltip::tooltip(const QString &text, const QRectF &rect, float) { return Tooltip(rect, text); }

Tooltip Tooltip::tooltip(const QString &text, int centerX, int centerY, int hotRadius) {
  return Tooltip(QPointF(centerX, centerY), text, hotRadius);
}

namespace {

// A hot rectangle that is not finite is no hot area at all; a negative size is an empty one.
QRectF hotRect(const QRectF &frame) { return SaneGeometry::windowRect(frame).value_or(QRectF()); }

}  // namespace

Tooltip::Tooltip(const QRectF &frame, const QString &title)
    : mHotRadius(int(hotRect(frame).width() / 2)),
      mHotPoint(hotRect(frame).center()),
      mBounds(hotRect(frame)),
      mTooltipText(title) {}

Tooltip::Tooltip(QPointF point, const QString &title, int hotRadius)
    : mIsCircle(true),
      // A centre that is not finite gets no hot area (radius 0 holds no point).
      mHotRadius(SaneGeometry::isFinite(point) ? int(SaneGeometry::length(hotRadius)) : 0),
      mHotPoint(SaneGeometry::windowPoint(point).value_or(QPointF())),
      mBounds(mHotPoint.x() - mHotRadius, mHotPoint.y() - mHotRadius, 2.0 * mHotRadius, 2.0 * mHotRadius),
      mTooltipText(title) {}

void Tooltip::setTooltipDisplacement(int displacement) {
  mTooltipDisplacement = int(SaneGeometry::offset(displacement));
}

void Tooltip::setXDir(int xDir, int yDir) {
  mXDir = std::clamp(xDir, -1, 1);
  mYDir = std::clamp(yDir, -1, 1);
}

QPointF Tooltip::tooltipPoint() const {
  const double distance = double(mHotRadius) + mTooltipDisplacement;
  double dx = mXDir * distance;
  double dy = mYDir * distance;
  if (mXDir != 0 && mYDir != 0 && mIsCircle) {
    dx *= 0.70710677;
    dy *= 0.70710677;
  }
  return mHotPoint + QPointF(dx, dy);
}

bool Tooltip::checkPoint(QPointF point, const Tooltip &tooltip) {
  if (!SaneGeometry::isFinite(point)) return false;
  if (tooltip.mIsCircle) {
    // Offsets truncated to whole points, compared in doubles: no integer overflow far away.
    const double dx = std::trunc(point.x() - tooltip.mHotPoint.x());
    const double dy = std::trunc(point.y() - tooltip.mHotPoint.y());
    const double r = tooltip.mHotRadius;
    return r * r > dx * dx + dy * dy;
  }
  return ScreenHelper::pointInRect(point, tooltip.mBounds);
}

void Tooltip::moveToPoint(QPointF point) {
  const std::optional<QPointF> sane = SaneGeometry::windowPoint(point);
  if (!sane) return;
  mHotPoint = *sane;
  mBounds.moveCenter(*sane);
}

}  // namespace vesk
