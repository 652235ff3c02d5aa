/*
 * Mixes two colours component by component, without premultiplying, and fills a path with a
 * vertical gradient built from those mixes. lerp does the mixing for both evaluations. Each fill
 * turns its evaluation's break points into CTGradient stops, and fillVertically paints that
 * gradient over the path's bounds, clipped to the path. The linear fill needs two stops. The
 * bilinear fill needs a third at 0.5, where its mix turns back.
 */
#include "widgets/AMShading.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "widgets/CTGradient.h"

namespace vesk::AMShading {
namespace {

ShadedColor lerp(double s, const QColor &first, const QColor &second) {
  const QColor a = first.toRgb();
  const QColor b = second.toRgb();
  // s is not clamped, so values outside 0..1 extrapolate. For example, s = 0.25 between 0.2 and
  // 0.6 gives 0.3.
  auto mix = [s](double x, double y) { return float(x + s * (y - x)); };
  return {mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
          mix(a.alphaF(), b.alphaF())};
}

// Shades by sampling the evaluation into a gradient over the path's bounds; the two evaluations
// are piecewise linear, so their break points as stops reproduce them exactly.
void fillVertically(QPainter &painter, const QPainterPath &path, const CTGradient &gradient) {
  const QRectF bounds = path.boundingRect();
  // A path with empty bounds, such as one of zero height, draws nothing.
  if (bounds.isEmpty()) {
    return;
  }
  // The save and restore keep the clip from staying on the caller's painter.
  painter.save();
  painter.setClipPath(path, Qt::IntersectClip);
  gradient.fillRect(painter, bounds, 90);
  painter.restore();
}

CTGradientElement stop(const ShadedColor &c, float position) {
  return {c.red, c.green, c.blue, c.alpha, position};
}

}  // namespace

ShadedColor linearShadedColor(double t, const QColor &first, const QColor &second) {
  return lerp(t, first, second);
}

ShadedColor bilinearShadedColor(double t, const QColor &first, const QColor &second) {
  // s = 0.5 at t = 0.25 and again at t = 0.75, and s = 1 at t = 0.5.
  const double s = t <= 0.5 ? 2 * t : 2 - 2 * t;
  return lerp(s, first, second);
}

void linearGradientFill(QPainter &painter, const QPainterPath &path, const QColor &startColor,
                        const QColor &endColor) {
  CTGradient g;
  g.addElement(stop(linearShadedColor(0, startColor, endColor), 0));
  g.addElement(stop(linearShadedColor(1, startColor, endColor), 1));
  fillVertically(painter, path, g);
}

void bilinearGradientFill(QPainter &painter, const QPainterPath &path, const QColor &outerColor,
                          const QColor &innerColor) {
  CTGradient g;
  // Inner is passed as `first`, so the ends get inner and the middle stop gets outer.
  g.addElement(stop(bilinearShadedColor(0, innerColor, outerColor), 0));
  g.addElement(stop(bilinearShadedColor(0.5, innerColor, outerColor), 0.5f));
  g.addElement(stop(bilinearShadedColor(1, innerColor, outerColor), 1));
  fillVertically(painter, path, g);
}

}  // namespace vesk::AMShading
