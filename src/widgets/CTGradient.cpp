/*
 * Holds a gradient as colour stops sorted by position and colours any position by linear
 * interpolation between neighbouring stops. Fills turn a point into a position (a projection on an
 * axis, or a distance from the centre), sample the rect into a straight-alpha image and draw it.
 * The stop-editing methods return edited copies, with std::expected errors for a bad index or
 * position.
 */
#include "widgets/CTGradient.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace vesk {
namespace {

CTGradientElement elementFor(const QColor &color, float position) {
  const QColor rgb = color.toRgb();
  return {float(rgb.redF()), float(rgb.greenF()), float(rgb.blueF()), float(rgb.alphaF()), position};
}

CTGradient twoGreys(float first, float last) {
  CTGradient g;
  g.addElement({first, first, first, 1, 0});
  g.addElement({last, last, last, 1, 1});
  return g;
}

// The two stops at 0.5 make a hard step there: evaluate(0.5) returns b, while any position just
// above it interpolates from c.
CTGradient fourGreys(float a, float b, float c, float d) {
  CTGradient g;
  g.addElement({a, a, a, 1, 0});
  g.addElement({b, b, b, 1, 0.5f});
  g.addElement({c, c, c, 1, 0.5f});
  g.addElement({d, d, d, 1, 1});
  return g;
}

QRgb straightRgba(const CTGradientElement &e) {
  // Clamps to 0..1 and rounds half away from zero: 0.5 gives 127.5, which rounds to 128.
  auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return qRgba(byte(e.red), byte(e.green), byte(e.blue), byte(e.alpha));
}

// A NaN position marks that nothing was removed; callers test it with isnan, because NaN equals no
// stored position.
CTGradientElement notFound() {
  return {0, 0, 0, 0, std::numeric_limits<float>::quiet_NaN()};
}

// Which coordinates a sample's position depends on: an axis along x or y needs one row or column
// of samples, stretched over the rect.
enum class Varies { Both, XOnly, YOnly };

// Renders `rect` sample by sample at the painter's device resolution. Each sample's position along
// the gradient comes from `positionAt` (user-space point -> 0..1). A straight-alpha image keeps the
// interpolation in components; the painter premultiplies only when compositing.
template <typename PositionAt>
void paintSampled(QPainter &painter, const QRectF &rect, const CTGradient &gradient,
                  PositionAt positionAt, Varies varies = Varies::Both) {
  if (rect.width() <= 0 || rect.height() <= 0 || gradient.count() == 0) {
    return;  // an empty gradient fills with transparent black, which leaves the target unchanged
  }
  const QTransform &t = painter.deviceTransform();
  // The lengths of the transform's basis vectors, so rotation or shear does not lower the sample
  // count; the 1e-6 floor keeps them above zero.
  const double sx = std::max(std::hypot(t.m11(), t.m12()), 1e-6);
  const double sy = std::max(std::hypot(t.m21(), t.m22()), 1e-6);
  constexpr double kMaxSide = 8192;
  // The 1e-6 keeps an exact 200.0 from rounding up to 201. Example: a 100-point-wide rect at scale
  // 2 gives 200 columns; the clamp bounds each side to 1..8192.
  const int iw = varies == Varies::YOnly ? 1 : int(std::clamp(std::ceil(rect.width() * sx - 1e-6), 1.0, kMaxSide));
  const int ih = varies == Varies::XOnly ? 1 : int(std::clamp(std::ceil(rect.height() * sy - 1e-6), 1.0, kMaxSide));
  QImage image(iw, ih, QImage::Format_ARGB32);
  const double stepX = rect.width() / iw;
  const double stepY = rect.height() / ih;
  for (int j = 0; j < ih; ++j) {
    auto *line = reinterpret_cast<QRgb *>(image.scanLine(j));
    // Samples at cell centres: row j covers y + j*stepY to y + (j+1)*stepY.
    const double y = rect.y() + (j + 0.5) * stepY;
    for (int i = 0; i < iw; ++i) {
      const double x = rect.x() + (i + 0.5) * stepX;
      line[i] = straightRgba(gradient.evaluate(float(positionAt(x, y))));
    }
  }
  painter.save();
  // Nearest-neighbour scaling gives each sample its own cell, and a single row or column stretches
  // without blending. save()/restore() keep the caller's hint.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(rect, image);
  painter.restore();
}

}  // namespace

CTGradient CTGradient::gradientWithBeginningColor(const QColor &begin, const QColor &end) {
  CTGradient g;
  g.addElement(elementFor(begin, 0));
  g.addElement(elementFor(end, 1));
  return g;
}

CTGradient CTGradient::aquaSelectedGradient() {
  CTGradient g;
  g.addElement({0.58f, 0.86f, 0.98f, 1, 0});
  g.addElement({0.42f, 0.68f, 0.90f, 1, 0.5f});
  // Like fourGreys, the doubled 0.5 stop gives a hard step at the middle.
  g.addElement({0.64f, 0.80f, 0.94f, 1, 0.5f});
  g.addElement({0.56f, 0.70f, 0.90f, 1, 1});
  return g;
}
CTGradient CTGradient::aquaNormalGradient() { return fourGreys(0.95f, 0.83f, 0.95f, 0.92f); }
CTGradient CTGradient::unifiedDarkGradient() { return twoGreys(0.68f, 0.83f); }
CTGradient CTGradient::blueButtonBarGradient() {
  CTGradient g;
  g.addElement({0.65f, 0.65f, 0.85f, 1, 0});
  g.addElement({0.75f, 0.75f, 0.95f, 1, 1});
  return g;
}
CTGradient CTGradient::grayButtonBarGradient() { return twoGreys(0.75f, 0.95f); }

// The new stop goes after any existing stop at the same position.
CTGradient CTGradient::addColorStop(const QColor &color, float position) const {
  CTGradient copy = *this;
  copy.addElement(elementFor(color, position));
  return copy;
}

std::expected<CTGradient, CTGradient::StopError> CTGradient::removeColorStopAtIndex(
    unsigned index) const {
  if (index >= mElements.size()) {
    return std::unexpected(
        StopError{StopError::Kind::IndexOutOfRange,
                  QStringLiteral("-[CTGradient removeColorStopAtIndex:]: index (%1) beyond bounds")
                      .arg(index)});
  }
  CTGradient copy = *this;
  copy.removeElementAtIndex(index);
  return copy;
}

std::expected<CTGradient, CTGradient::StopError> CTGradient::removeColorStopAtPosition(
    float position) const {
  CTGradient copy = *this;
  // Removes only the first stop whose position is exactly equal as a float.
  if (std::isnan(copy.removeElementAtPosition(position).position)) {
    return std::unexpected(StopError{
        StopError::Kind::NoStopAtPosition,
        QStringLiteral(
            "-[CTGradient removeColorStopAtPosition:]: no such colorStop at position (%1)")
            .arg(double(position), 0, 'f', 6)});
  }
  return copy;
}

std::expected<QColor, CTGradient::StopError> CTGradient::colorStopAtIndex(unsigned index) const {
  if (index >= mElements.size()) {
    return std::unexpected(StopError{
        StopError::Kind::IndexOutOfRange,
        QStringLiteral("-[CTGradient colorStopAtIndex:]: index (%1) beyond bounds").arg(index)});
  }
  const CTGradientElement &e = mElements[index];
  // The stored components as they are, with no interpolation.
  return QColor::fromRgbF(e.red, e.green, e.blue, e.alpha);
}

QColor CTGradient::colorAtPosition(float position) const {
  const CTGradientElement e = evaluate(position);
  return QColor::fromRgbF(e.red, e.green, e.blue, e.alpha);
}

CTGradient CTGradient::gradientWithAlphaComponent(float alpha) const {
  CTGradient copy = *this;
  // Sets every stop's alpha to the given value rather than scaling it.
  for (CTGradientElement &e : copy.mElements) {
    e.alpha = alpha;
  }
  return copy;
}

void CTGradient::addElement(const CTGradientElement &element) {
  // After every stop at the same position, so equal positions keep their insertion order.
  const auto at = std::upper_bound(
      mElements.begin(), mElements.end(), element.position,
      [](float p, const CTGradientElement &e) { return p < e.position; });
  // Keeps mElements sorted by position, which evaluate() relies on.
  mElements.insert(at, element);
}

const CTGradientElement *CTGradient::elementAtIndex(unsigned index) const {
  return index < mElements.size() ? &mElements[index] : nullptr;
}

CTGradientElement CTGradient::removeElementAtIndex(unsigned index) {
  if (index >= mElements.size()) {
    return notFound();
  }
  const CTGradientElement removed = mElements[index];
  mElements.erase(mElements.begin() + index);
  return removed;
}

CTGradientElement CTGradient::removeElementAtPosition(float position) {
  const auto it = std::find_if(mElements.begin(), mElements.end(),
                               [position](const CTGradientElement &e) { return e.position == position; });
  if (it == mElements.end()) {
    return notFound();
  }
  const CTGradientElement removed = *it;
  mElements.erase(it);
  return removed;
}

// Walks until stop f is the first one at or beyond p, with e just before it. Example: stops black
// at 0 and white at 1, p = 0.25: the loop stops at f = 1, and t = 0.25 gives a 0.25 grey.
// Positions below the first stop take its colour.
CTGradientElement CTGradient::evaluate(float p) const {
  if (mElements.empty()) {
    return {0, 0, 0, 0, p};
  }
  std::size_t e = 0;
  std::size_t f = 1;
  while (f < mElements.size() && p > mElements[f].position) {
    e = f;
    ++f;
  }
  // When p is past every stop, f runs off the end; f = e then makes the last stop the colour.
  if (f >= mElements.size()) {
    f = e;
  }
  const CTGradientElement &E = mElements[e];
  const CTGradientElement &F = mElements[f];
  if (p <= E.position) {
    return {E.red, E.green, E.blue, E.alpha, p};
  }
  if (p >= F.position) {
    return {F.red, F.green, F.blue, F.alpha, p};
  }
  // Reached only when E.position < p < F.position, so the divisor is positive.
  const float t = (p - E.position) / (F.position - E.position);
  return {E.red + (F.red - E.red) * t, E.green + (F.green - E.green) * t,
          E.blue + (F.blue - E.blue) * t, E.alpha + (F.alpha - E.alpha) * t, p};
}

// The axis runs through the centre. Example: a 100x50 rect at 0 degrees gives c = 1 and s = 0, a
// length of 100, and an axis across the middle from edge to edge. At 45 degrees the length is 150
// * 0.707, about 106.
QLineF CTGradient::axisForRect(const QRectF &rect, double angleDegrees) {
  const double a = angleDegrees * std::numbers::pi / 180.0;
  double c = std::cos(a);
  double s = std::sin(a);
  // Whole multiples of 90 degrees land exactly on the axes, so the end stops meet the edges.
  if (std::abs(c) < 1e-12) c = 0;
  if (std::abs(s) < 1e-12) s = 0;
  // The projection of the rect on the direction: no tangent, so 90 degrees needs no special case.
  const double length = rect.width() * std::abs(c) + rect.height() * std::abs(s);
  const QPointF centre = rect.center();
  const QPointF half(c * length / 2, s * length / 2);
  return QLineF(centre - half, centre + half);
}

void CTGradient::fillRect(QPainter &painter, const QRectF &rect, double angleDegrees) const {
  const QLineF axis = axisForRect(rect, angleDegrees);
  const double dx = axis.dx();
  const double dy = axis.dy();
  const double lengthSquared = dx * dx + dy * dy;
  if (lengthSquared <= 0) {
    return;
  }
  const QPointF start = axis.p1();
  // A horizontal axis makes the position depend on x alone, so one row of samples suffices; a
  // vertical one needs one column.
  const Varies varies = dy == 0 ? Varies::XOnly : dx == 0 ? Varies::YOnly : Varies::Both;
  paintSampled(
      painter, rect, *this,
      [&](double x, double y) { return ((x - start.x()) * dx + (y - start.y()) * dy) / lengthSquared; },
      varies);
}

void CTGradient::radialFillRect(QPainter &painter, const QRectF &rect) const {
  // Half the longer side, so corners lie beyond position 1 and take the last stop's colour (in a
  // square, at about 1.41).
  const double radius = std::max(rect.width(), rect.height()) / 2;
  if (radius <= 0) {
    return;
  }
  const QPointF centre = rect.center();
  paintSampled(painter, rect, *this, [&](double x, double y) {
    return std::hypot(x - centre.x(), y - centre.y()) / radius;
  });
}

void CTGradient::drawSwatchInRect(QPainter &painter, const QRectF &rect) const {
  // A diagonal axis from corner to corner.
  fillRect(painter, rect, 45);
}

}  // namespace vesk
