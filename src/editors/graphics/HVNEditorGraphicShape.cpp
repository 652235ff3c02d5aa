/*
 * Gives closed two-point shapes their resize handles and paints them according to the fillStroke
 * option. The corners always get handles; the sides get handles only when there is room.
 * Subclasses supply the outline through makePath. drawShape paints either the fill or, for a
 * stroke-only shape, the outline. drawOverShape adds the outline on top only for fill-with-stroke,
 * so that outline comes after the fill and gets no shadow of its own.
 */
#include "editors/graphics/HVNEditorGraphicShape.h"

#include <QPainter>
#include <cmath>

namespace vesk {

std::vector<ControlPoint> HVNEditorGraphicShape::controlPoints() const {
  if (points().size() < 2) {
    return {};
  }
  const QPointF p0 = points()[0];
  const QPointF p1 = points()[1];
  const QPointF mid = (p0 + p1) / 2;
  // Each handle names the coordinates it moves; the two mixed corners take x from one point and y
  // from the other.
  std::vector<ControlPoint> handles = {
      {GraphicHandle::MoveFirstPoint, p0},
      {GraphicHandle::MoveFirstXSecondYPoint, QPointF(p0.x(), p1.y())},
      {GraphicHandle::MoveSecondPoint, p1},
      {GraphicHandle::MoveSecondXFirstYPoint, QPointF(p1.x(), p0.y())},
  };
  // Side handles only where there is room between the corners (sizes cut to whole numbers).
  const auto width = static_cast<long>(std::abs(p1.x() - p0.x()));
  // A height of 10.9 is cut to 10, so a box just under 11 high gets no left and right handles.
  const auto height = static_cast<long>(std::abs(p1.y() - p0.y()));
  if (height >= 11) {
    // The left and right handles sit at mid-height, each on the edge of one point.
    handles.push_back({GraphicHandle::MoveFirstPointHorizontally, QPointF(p0.x(), mid.y())});
    handles.push_back({GraphicHandle::MoveSecondPointHorizontally, QPointF(p1.x(), mid.y())});
  }
  if (width >= 11) {
    // The top and bottom handles sit at mid-width, each on the edge of one point.
    handles.push_back({GraphicHandle::MoveSecondPointVertically, QPointF(mid.x(), p1.y())});
    handles.push_back({GraphicHandle::MoveFirstPointVertically, QPointF(mid.x(), p0.y())});
  }
  return handles;
}

void HVNEditorGraphicShape::drawShape(QPainter &painter) const {
  const QPainterPath path = makePath();
  // A shape without an outline, such as the bare base class, draws nothing.
  if (path.isEmpty()) {
    return;
  }
  switch (options().fillStroke) {
    case FillStroke::Fill:
    case FillStroke::FillStroke:
      // Both fill modes fill here; the outline of fill-with-stroke is drawn later in
      // drawOverShape.
      painter.fillPath(path, fillColor());
      break;
    case FillStroke::Stroke:
      // A stroke-only shape has no fill, so its outline is drawn in this pass and gets the shadow.
      painter.strokePath(path, QPen(strokeColor(), options().lineWidth, Qt::SolidLine, Qt::FlatCap,
                                    Qt::MiterJoin));
      break;
  }
}

void HVNEditorGraphicShape::drawOverShape(QPainter &painter) const {
  // "fillStroke": the outline goes over the fill without a shadow of its own.
  if (options().fillStroke != FillStroke::FillStroke) {
    return;
  }
  const QPainterPath path = makePath();
  if (!path.isEmpty()) {
    painter.strokePath(path, QPen(strokeColor(), options().lineWidth, Qt::SolidLine, Qt::FlatCap,
                                  Qt::MiterJoin));
  }
}

}  // namespace vesk
