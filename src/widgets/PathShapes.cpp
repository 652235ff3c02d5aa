/*
 * Builds QPainterPath outlines in y-up terms: rounded rectangles, a rounded body with a tab on
 * top, a plate with half-circle ends, triangles, and rectangles with separate top and bottom
 * radii. Corners come from two helpers. arcThroughCorner cuts a corner with a tangent arc, and arc
 * splits a circular arc into cubic pieces of at most a quarter turn. Each shape has an appending
 * form and a form that returns a new path.
 */
#include "widgets/PathShapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vesk::PathShapes {
namespace {

constexpr double kPi = std::numbers::pi;

QPointF unit(QPointF v) {
  const double len = std::hypot(v.x(), v.y());
  return len > 0 ? v / len : QPointF();
}

// PostScript's arct.
void arcThroughCorner(QPainterPath &path, QPointF corner, QPointF next, double radius) {
  const QPointF from = path.currentPosition();
  const QPointF u1 = unit(from - corner);
  const QPointF u2 = unit(next - corner);
  const double cosAngle = std::clamp(QPointF::dotProduct(u1, u2), -1.0, 1.0);
  const double angle = std::acos(cosAngle);  // inner angle at the corner
  // Straight or folded-back corners, or a zero radius, have no tangent arc, so the corner is kept
  // sharp.
  if (radius <= 0 || angle < 1e-9 || kPi - angle < 1e-9) {
    path.lineTo(corner);
    return;
  }
  // Distance from the corner to each tangent point; example: a right angle with radius 10 gives 10
  // / tan(45°) = 10.
  const double toTangent = radius / std::tan(angle / 2);
  const QPointF t1 = corner + u1 * toTangent;
  const QPointF t2 = corner + u2 * toTangent;
  const double sweep = kPi - angle;
  // Cubic handle length for a circular arc of this sweep; a quarter turn gives about 0.552 times
  // the radius.
  const double handle = 4.0 / 3.0 * std::tan(sweep / 4) * radius;
  path.lineTo(t1);
  path.cubicTo(t1 - u1 * handle, t2 - u2 * handle, t2);
}

// Circular arc in the path's own (y-up) sense: angles counter-clockwise from +x in user space,
// whatever the painter later does with y. Draws a line to the arc's start first.
void arc(QPainterPath &path, QPointF centre, double radius, double fromDeg, double toDeg) {
  const double from = fromDeg * kPi / 180;
  const double to = toDeg * kPi / 180;
  auto at = [&](double a) { return centre + QPointF(std::cos(a), std::sin(a)) * radius; };
  path.lineTo(at(from));
  const double total = to - from;
  // Splits the arc into pieces of at most 90°. Example: 180° makes two pieces; the epsilon keeps
  // exactly 90° from becoming two.
  const int pieces = std::max(1, int(std::ceil(std::abs(total) / (kPi / 2) - 1e-9)));
  const double step = total / pieces;
  const double k = 4.0 / 3.0 * std::tan(step / 4) * radius;
  for (int i = 0; i < pieces; ++i) {
    const double a0 = from + step * i;
    const double a1 = a0 + step;
    const QPointF p0 = at(a0);
    const QPointF p1 = at(a1);
    // The tangent at angle a is (-sin a, cos a). A negative step makes k negative, so the handles
    // turn round for clockwise arcs.
    const QPointF d0(-std::sin(a0), std::cos(a0));
    const QPointF d1(-std::sin(a1), std::cos(a1));
    path.cubicTo(p0 + d0 * k, p1 - d1 * k, p1);
  }
}

bool isEmpty(const QRectF &r) { return r.width() <= 0 || r.height() <= 0; }

}  // namespace

void appendArcThroughCorner(QPainterPath &path, QPointF corner, QPointF next, double radius) {
  arcThroughCorner(path, corner, next, radius);
}

double clampedCornerRadius(const QRectF &rect, double cornerRadius) {
  return std::max(0.0, std::min(cornerRadius, std::min(rect.width(), rect.height()) / 2));
}

void appendBezierPathWithRoundedRect(QPainterPath &path, const QRectF &rect, double cornerRadius) {
  if (isEmpty(rect)) {
    return;
  }
  if (cornerRadius <= 0) {
    path.addRect(rect);
    return;
  }
  const double r = clampedCornerRadius(rect, cornerRadius);
  const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
  // Starts at the middle of the largest-y edge and goes round all four corners, so the last corner
  // gets its arc too.
  const QPointF start(x + w / 2, y + h);
  path.moveTo(start);
  arcThroughCorner(path, {x, y + h}, {x, y}, r);
  arcThroughCorner(path, {x, y}, {x + w, y}, r);
  arcThroughCorner(path, {x + w, y}, {x + w, y + h}, r);
  arcThroughCorner(path, {x + w, y + h}, start, r);
  path.closeSubpath();
}

QPainterPath bezierPathWithRoundedRect(const QRectF &rect, double cornerRadius) {
  QPainterPath path;
  appendBezierPathWithRoundedRect(path, rect, cornerRadius);
  return path;
}

void appendBezierPathWithRoundedRect(QPainterPath &path, const QRectF &rect, double cornerRadius,
                                     const QRectF &toolRect) {
  if (isEmpty(rect)) {
    return;
  }
  if (cornerRadius <= 0) {
    path.addRect(rect);
    return;
  }
  const double r = clampedCornerRadius(rect, cornerRadius);
  const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
  const double top = y + h;
  const double tw = toolRect.width(), th = toolRect.height();
  // Starts on the bottom edge and climbs the left side to the tab's top. The tab is tw by th and
  // stands on the left of the body's top edge.
  const QPointF start(x + w / 2, y);
  path.moveTo(start);
  arcThroughCorner(path, {x, y}, {x, top + th}, r);
  arcThroughCorner(path, {x, top + th}, {x + tw, top + th}, r);
  arcThroughCorner(path, {x + tw, top + th}, {x + tw, top}, r);
  arcThroughCorner(path, {x + tw, top}, {x + w, top}, r);
  // The body's far top corner is kept square (radius 0).
  arcThroughCorner(path, {x + w, top}, {x + w, y}, 0);
  arcThroughCorner(path, {x + w, y}, start, r);
  path.closeSubpath();
}

QPainterPath bezierPathWithRoundedRect(const QRectF &rect, double cornerRadius, const QRectF &toolRect) {
  QPainterPath path;
  appendBezierPathWithRoundedRect(path, rect, cornerRadius, toolRect);
  return path;
}

void appendBezierPathWithPlateInRect(QPainterPath &path, const QRectF &rect) {
  if (rect.height() <= 0) {
    return;
  }
  const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
  // The end caps are half-circles of radius h/2. Example: a 100×20 rect gets caps centred at x+10
  // and x+90.
  const double r = h / 2;
  path.moveTo(x + r, y + h);
  arc(path, {x + r, y + r}, r, 90, 270);
  arc(path, {x + w - r, y + r}, r, 270, 450);
  path.closeSubpath();
}

QPainterPath bezierPathWithPlateInRect(const QRectF &rect) {
  QPainterPath path;
  appendBezierPathWithPlateInRect(path, rect);
  return path;
}

void appendBezierPathWithTriangleInRect(QPainterPath &path, const QRectF &rect, int orientation) {
  const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
  QPointF a, b, c;
  switch (orientation) {
    // Orientation 0 puts the apex at larger y, 1 at smaller y, 2 at smaller x, and any other value
    // at larger x.
    case 0: a = {x, y}; b = {x + w / 2, y + h}; c = {x + w, y}; break;
    case 1: a = {x, y + h}; b = {x + w / 2, y}; c = {x + w, y + h}; break;
    case 2: a = {x + w, y + h}; b = {x + w, y}; c = {x, y + h / 2}; break;
    default: a = {x, y}; b = {x, y + h}; c = {x + w, y + h / 2}; break;
  }
  path.moveTo(a);
  path.lineTo(b);
  path.lineTo(c);
  path.closeSubpath();
}

QPainterPath bezierPathWithTriangleInRect(const QRectF &rect, int orientation) {
  QPainterPath path;
  appendBezierPathWithTriangleInRect(path, rect, orientation);
  return path;
}

QPainterPath CDbezierPathWithRoundedRect(const QRectF &rect, double topRadius, double bottomRadius) {
  QPainterPath path;
  if (isEmpty(rect)) {
    return path;
  }
  const double w = rect.width(), h = rect.height();
  const double m = std::min(w, h) / 2;
  // Each radius is clamped to half the shorter side; example: a 40×20 rect limits both to 10.
  const double t = std::clamp(topRadius, 0.0, m);
  const double b = std::clamp(bottomRadius, 0.0, m);
  // Drawn from the origin and moved to the rect's corner at the end. The arcs run with decreasing
  // angles, from the left side over the top.
  path.moveTo(0, b);
  path.lineTo(0, h - t);
  arc(path, {t, h - t}, t, 180, 90);
  path.lineTo(w - t, h);
  arc(path, {w - t, h - t}, t, 90, 0);
  path.lineTo(w, b);
  arc(path, {w - b, b}, b, 0, -90);
  path.lineTo(b, 0);
  arc(path, {b, b}, b, -90, -180);
  path.closeSubpath();
  path.translate(rect.topLeft());
  return path;
}

QPainterPath CDbezierPathWithRoundedRect(const QRectF &rect, double cornerRadius) {
  return CDbezierPathWithRoundedRect(rect, cornerRadius, cornerRadius);
}

}  // namespace vesk::PathShapes
