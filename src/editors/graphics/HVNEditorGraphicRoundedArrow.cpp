/*
 * Builds and draws the filled arrow outline. arrowPath places every point from the unit axis u and
 * its normal n, so the arrow's widths stay fixed and only its length and direction follow the two
 * points. appendArcFromPoint rounds the two corners of the tail end. drawShape fills the path, and
 * drawOverShape strokes the same path in a darker colour over it.
 */
#include "editors/graphics/HVNEditorGraphicRoundedArrow.h"

#include <QPainter>
#include <cmath>
#include <numbers>

namespace vesk {

namespace {

QPointF normalized(QPointF v) {
  const double length = std::hypot(v.x(), v.y());
  // A zero vector stays zero rather than being divided by zero.
  return length > 0 ? v / length : QPointF();
}

// Qt's arc angles: degrees, counter-clockwise as seen on screen (y down).
double screenAngle(QPointF v) { return std::atan2(-v.y(), v.x()) * 180.0 / std::numbers::pi; }

// A corner of `radius` rounding the turn from the current point through `corner` towards
// `towards`: a line to the first tangent point, then the arc to the second.
void appendArcFromPoint(QPainterPath &path, QPointF corner, QPointF towards, double radius) {
  // d1 points back along the incoming edge and d2 along the outgoing one; theta is the angle
  // between them at the corner.
  const QPointF d1 = normalized(path.currentPosition() - corner);
  const QPointF d2 = normalized(towards - corner);
  const double cosine = std::clamp(d1.x() * d2.x() + d1.y() * d2.y(), -1.0, 1.0);
  const double theta = std::acos(cosine);
  // A straight or folded-back turn has no circle that touches both edges, so the corner stays
  // sharp.
  if (radius <= 0 || theta < 1e-6 || std::numbers::pi - theta < 1e-6) {
    path.lineTo(corner);
    return;
  }
  // The tangent points lie radius / tan(theta/2) from the corner; for a right angle that is the
  // radius itself, 4.5.
  const double tangentDistance = radius / std::tan(theta / 2);
  const QPointF t1 = corner + d1 * tangentDistance;
  const QPointF t2 = corner + d2 * tangentDistance;
  // The centre lies on the bisector, radius / sin(theta/2) from the corner.
  const QPointF centre = corner + normalized(d1 + d2) * (radius / std::sin(theta / 2));
  path.lineTo(t1);
  // Wrapping the difference into -180 to 180 makes the arc take the shorter way round, through the
  // inside of the corner.
  double sweep = screenAngle(t2 - centre) - screenAngle(t1 - centre);
  while (sweep > 180) sweep -= 360;
  while (sweep < -180) sweep += 360;
  path.arcTo(QRectF(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius)),
             screenAngle(t1 - centre), sweep);
}

}  // namespace

QPainterPath HVNEditorGraphicRoundedArrow::arrowPath(QPointF tail, QPointF tip) {
  QPainterPath path;
  const QPointF d = tip - tail;
  const double length = std::hypot(d.x(), d.y());
  if (length <= 0) {
    return path;
  }
  const QPointF u = d / length;
  const QPointF n(-u.y(), u.x());
  // T is 4.5 behind the tail on the axis and is where the rounded end peaks. A and B are the
  // shaft's sides, 3 off the axis and 13.5 before the tip.
  const QPointF T = tail - 4.5 * u;
  const QPointF A = tip - 13.5 * u + 3.0 * n;
  const QPointF B = tip - 13.5 * u - 3.0 * n;
  const QPointF R = tip - 18.0 * u;
  // H1 and H2 pull the head's sides out to 12 on either side of R, which is 18 before the tip. C1
  // and C2 blunt the tip to 0.75 on either side.
  const QPointF H1 = R + 12.0 * n;
  const QPointF H2 = R - 12.0 * n;
  const QPointF C1 = tip - 0.375 * u + 0.75 * n;
  const QPointF C2 = tip - 0.375 * u - 0.75 * n;
  // An arrow 13.5 long or shorter has no room for a shaft, so only the head from A to B is closed.
  const bool hasTail = length > 13.5;
  if (hasTail) {
    path.moveTo(T);
    // The turn at T + 4.5n makes a quarter circle of radius 4.5 centred on the tail, from T to the
    // shaft's side 4.5 off the axis.
    appendArcFromPoint(path, T + 4.5 * n, tail + 4.5 * n, 4.5);
    // The shaft side runs from 4.5 off the axis at the tail to 3 off it at A, tapering the shaft
    // from 9 wide to 6.
    path.cubicTo(tail + 4.5 * n + 15.0 * u, A - 15.0 * u, A);
  } else {
    path.moveTo(A);
  }
  path.cubicTo(H1, H1, C1);
  path.lineTo(tip);
  path.lineTo(C2);
  path.cubicTo(H2, H2, B);
  if (hasTail) {
    // The other side mirrors the first back to the tail, and the second quarter circle returns the
    // path to T.
    path.cubicTo(B - 15.0 * u, tail - 4.5 * n + 15.0 * u, tail - 4.5 * n);
    appendArcFromPoint(path, T - 4.5 * n, T, 4.5);
    path.lineTo(T);
  } else {
    path.lineTo(A);
  }
  return path;
}

void HVNEditorGraphicRoundedArrow::drawShape(QPainter &painter) const {
  if (points().size() < 2) {
    return;
  }
  painter.fillPath(arrowPath(points()[0], points()[1]), strokeColor());
}

void HVNEditorGraphicRoundedArrow::drawOverShape(QPainter &painter) const {
  if (points().size() < 2) {
    return;
  }
  const QColor c = strokeColor();
  // Each colour channel is scaled by 0.7, a 30 % darkening, while alpha stays the same.
  const QColor outline = QColor::fromRgbF(c.redF() * 0.7f, c.greenF() * 0.7f, c.blueF() * 0.7f, c.alphaF());
  painter.strokePath(arrowPath(points()[0], points()[1]),
                     QPen(outline, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
}

QRectF HVNEditorGraphicRoundedArrow::boundingBox() const {
  // The box is grown by 14 around the points, which covers the head's reach of 12 and leaves room
  // for the 1.5 outline.
  return HVNEditorGraphicLine::boundingBox().united(bounds().adjusted(-14, -14, 14, 14));
}

}  // namespace vesk
