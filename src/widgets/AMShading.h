#pragma once

#include <QColor>

class QPainter;
class QPainterPath;

namespace vesk {

// Vertical two-colour shading of a path, bottom (smallest y) to top (largest y) of its bounds in
// the painter's user space. Components interpolate straight, not premultiplied.
namespace AMShading {

struct ShadedColor {
  float red = 0, green = 0, blue = 0, alpha = 0;
  friend bool operator==(const ShadedColor &, const ShadedColor &) = default;
};

// first + t * (second - first).
ShadedColor linearShadedColor(double t, const QColor &first, const QColor &second);
// first + s * (second - first) with s rising 0..1 over the first half and falling back over the
// second: `first` at both ends, `second` in the middle.
ShadedColor bilinearShadedColor(double t, const QColor &first, const QColor &second);

// Start colour at the bottom of the path, end colour at the top.
void linearGradientFill(QPainter &painter, const QPainterPath &path, const QColor &startColor,
                        const QColor &endColor);
// Inner colour at the bottom and the top of the path, outer colour along its vertical middle.
void bilinearGradientFill(QPainter &painter, const QPainterPath &path, const QColor &outerColor,
                          const QColor &innerColor);

}  // namespace AMShading
}  // namespace vesk
