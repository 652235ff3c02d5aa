/*
 * Draws the plain arrow: a shaft from point 0 that stops where the head begins, and a filled
 * triangle closing it at point 1.
 */
#include "editors/graphics/HVNEditorGraphicArrow.h"

#include <QPainter>
#include <QPainterPath>

namespace vesk {

void HVNEditorGraphicArrow::drawShape(QPainter &painter) const {
  const auto a = axis();
  if (!a) {
    return;
  }
  const QPointF tip = points()[1];
  // The base lies 20 back from the tip along the axis, and the head's corners lie 10 to either
  // side of it.
  const QPointF base = tip - 20.0 * a->u;
  painter.setPen(QPen(strokeColor(), options().lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  painter.drawLine(points()[0], base);
  QPainterPath head;
  head.moveTo(tip);
  head.lineTo(base - 10.0 * a->n);
  head.lineTo(base + 10.0 * a->n);
  head.closeSubpath();
  painter.fillPath(head, strokeColor());
}

}  // namespace vesk
