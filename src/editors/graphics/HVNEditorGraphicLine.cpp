/*
 * Gives a two-point line its handles at both ends, a hit test measured along and across the line,
 * and a plain stroked draw. axis() supplies the unit direction, its normal and the length; the hit
 * test uses them here, and arrow subclasses reuse them to place their heads.
 */
#include "editors/graphics/HVNEditorGraphicLine.h"

#include <QPainter>
#include <cmath>

namespace vesk {

QRectF HVNEditorGraphicLine::boundingBox() const {
  const QRectF box = HVNEditorGraphic::boundingBox();
  const double width = options().lineWidth;
  return box.adjusted(0, 0, width, width);
}

std::vector<ControlPoint> HVNEditorGraphicLine::controlPoints() const {
  if (points().size() < 2) {
    return {};
  }
  return {{GraphicHandle::MoveFirstPoint, points()[0]}, {GraphicHandle::MoveSecondPoint, points()[1]}};
}

std::optional<HVNEditorGraphicLine::Axis> HVNEditorGraphicLine::axis() const {
  if (points().size() < 2) {
    return std::nullopt;
  }
  const QPointF d = points()[1] - points()[0];
  const double length = std::hypot(d.x(), d.y());
  if (length <= 0) {
    return std::nullopt;
  }
  const QPointF u = d / length;
  // n is u turned a quarter. For points (0, 0) and (3, 4), the length is 5, u is (0.6, 0.8) and n
  // is (-0.8, 0.6).
  return Axis{u, QPointF(-u.y(), u.x()), length};
}

bool HVNEditorGraphicLine::underPoint(QPointF point) const {
  const auto a = axis();
  if (!a) {
    return false;
  }
  const QPointF v = point - points()[0];
  // These are projections onto the axis: along measures from point 0 towards point 1, and across
  // is the signed distance from the line.
  const double along = v.x() * a->u.x() + v.y() * a->u.y();
  const double across = v.x() * a->n.x() + v.y() * a->n.y();
  // A point 5 past the tip on the line's extension fails the along test, so only the segment
  // between the ends is hit.
  return std::abs(across) < 4.0 && along >= 0.0 && along <= a->length;
}

void HVNEditorGraphicLine::drawShape(QPainter &painter) const {
  if (points().size() < 2) {
    return;
  }
  painter.setPen(QPen(strokeColor(), options().lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  painter.drawLine(points()[0], points()[1]);
}

}  // namespace vesk
