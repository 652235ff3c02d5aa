#pragma once

#include "editors/graphics/HVNEditorGraphicShape.h"

namespace vesk {

// The rectangle tool's box. Stroked ("fillStroke" = stroke), it is hit near its four edges;
// otherwise anywhere inside. Either way within 3 points outside.
class HVNEditorGraphicRectangle : public HVNEditorGraphicShape {
 public:
  HVNEditorGraphicRectangle(ImageEditorModel *model, GraphicOptions options)
      : HVNEditorGraphicShape(model, std::move(options)) {}

  bool underPoint(QPointF point) const override;

 protected:
  QPainterPath makePath() const override;
  // Inside the rectangle of the points grown by 3 (edges included).
  bool insideGrownRect(QPointF point) const;
};

}  // namespace vesk
