/*
 * Clamps window geometry for the window system. The optional variants refuse non-finite input,
 * while the scalar helpers turn it into zero.
 */
#include "widgets/SaneGeometry.h"

#include <algorithm>
#include <cmath>

namespace vesk::SaneGeometry {

bool isFinite(QPointF point) { return std::isfinite(point.x()) && std::isfinite(point.y()); }

bool isFinite(const QRectF &rect) {
  return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
         std::isfinite(rect.height());
}

std::optional<QRectF> windowRect(const QRectF &rect) {
  if (!isFinite(rect)) return std::nullopt;
  // Each component is clamped on its own, so a rect's far edge can still lie beyond
  // kMaxCoordinate.
  return QRectF(offset(rect.x()), offset(rect.y()), length(rect.width()), length(rect.height()));
}

std::optional<QPointF> windowPoint(QPointF point) {
  if (!isFinite(point)) return std::nullopt;
  return QPointF(offset(point.x()), offset(point.y()));
}

// For example, -5 gives 0, 3e6 gives 1048576 and NaN gives 0.
double length(double value) { return std::isfinite(value) ? std::clamp(value, 0.0, kMaxLength) : 0.0; }

double offset(double value) {
  return std::isfinite(value) ? std::clamp(value, -kMaxCoordinate, kMaxCoordinate) : 0.0;
}

}  // namespace vesk::SaneGeometry
