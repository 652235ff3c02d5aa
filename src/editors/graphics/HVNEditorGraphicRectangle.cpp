/*
 * Gives a two-point rectangle its outline path and its hit test. A filled box is hit anywhere in
 * its box grown by 3; a stroked one only near an edge.
 */
#include "editors/graphics/HVNEditorGraphicRectangle.h"

#include <cmath>

namespace vesk {

QPainterPath HVNEditorGraphicRectangle::makePath() const {
  QPainterPath path;
  if (points().size() >= 2) {
    path.addRect(bounds());
  }
  return path;
}

bool HVNEditorGraphicRectangle::insideGrownRect(QPointF point) const {
  if (points().size() < 2) {
    return false;
  }
  const QRectF grown = bounds().adjusted(-3, -3, 3, 3);
  return point.x() >= grown.left() && point.x() <= grown.right() && point.y() >= grown.top() &&
         point.y() <= grown.bottom();
}

bool HVNEditorGraphicRectangle::underPoint(QPointF point) const {
  if (!insideGrownRect(point)) {
    return false;
  }
  if (options().fillStroke != FillStroke::Stroke) {
    // Fill and fill-with-stroke are solid, so lying inside the grown box is enough.
    return true;
  }
  const QPointF p0 = points()[0];
  const QPointF p1 = points()[1];
  // Distances are cut to whole numbers before the comparison, so 3.9 away counts as near and 4.0
  // does not.
  const auto near = [](double a, double b) { return static_cast<long>(std::abs(a - b)) < 4; };
  return near(point.x(), p0.x()) || near(point.x(), p1.x()) || near(point.y(), p0.y()) ||
         near(point.y(), p1.y());
}

}  // namespace vesk
