/*
 * Draws the text's rounded label: the box grown 4 at the sides and 3 above and below, with corner
 * radius 8, filled in the box colour and outlined 5 wide in the text colour.
 */
#include "editors/graphics/HVNEditorGraphicSimpleOutlinedText.h"

#include <QPainter>
#include <QPainterPath>

namespace vesk {

void HVNEditorGraphicSimpleOutlinedText::drawBackground(QPainter &painter, const QRectF &rect) const {
  const auto background = backgroundColor();
  if (!background) {
    return;
  }
  QPainterPath label;
  label.addRoundedRect(rect.adjusted(-4, -3, 4, 3), 8, 8);
  painter.fillPath(label, *background);
  painter.strokePath(label, QPen(textColor(), 5));
}

}  // namespace vesk
