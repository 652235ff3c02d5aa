/*
 * Draws a laid-over picture at its location, unscaled, over whatever lies beneath.
 */
#include "editors/graphics/HVNEditorGraphicImage.h"

#include <QPainter>

namespace vesk {

void HVNEditorGraphicImage::drawShape(QPainter &painter) const {
  if (points().isEmpty() || mImage.isNull()) {
    return;
  }
  // Source-over keeps the picture's transparency over what is beneath.
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.drawImage(location(), mImage);
}

}  // namespace vesk
