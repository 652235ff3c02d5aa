#pragma once

#include <QPointF>
#include <QRectF>
#include <optional>

namespace vesk {

// Limits for geometry on its way to the window system. Windows are placed in int coordinates (16
// bits wide on X11); a NaN, an infinity or an absurd length there comes only from broken input and
// would otherwise be laid out at INT_MIN. Every helper answers a value that converts to int safely.
namespace SaneGeometry {

// Beyond any desktop: coordinates are kept within +-kMaxCoordinate, lengths within [0, kMaxLength].
inline constexpr double kMaxCoordinate = 1 << 20;
inline constexpr double kMaxLength = 1 << 20;

bool isFinite(QPointF point);
bool isFinite(const QRectF &rect);

// A window frame: refused (nullopt) when any component is not finite; otherwise the origin clamped
// to the coordinate range, a negative width or height made 0 and the size clamped to kMaxLength.
std::optional<QRectF> windowRect(const QRectF &rect);
// A point: refused when not finite, else clamped to the coordinate range.
std::optional<QPointF> windowPoint(QPointF point);
// A length: 0 when not finite or negative, at most kMaxLength.
double length(double value);
// A signed offset: 0 when not finite, within +-kMaxCoordinate.
double offset(double value);

}  // namespace SaneGeometry
}  // namespace vesk
