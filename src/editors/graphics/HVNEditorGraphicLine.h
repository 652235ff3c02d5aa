#pragma once

#include "editors/graphics/HVNEditorGraphic.h"

namespace vesk {

// A straight line from point 0 to point 1; the base of the arrows.
class HVNEditorGraphicLine : public HVNEditorGraphic {
 public:
  HVNEditorGraphicLine(ImageEditorModel *model, GraphicOptions options)
      : HVNEditorGraphic(model, std::move(options)) {}

  // The points grown by the line width, then widened and heightened by it once more.
  QRectF boundingBox() const override;
  // Both ends.
  std::vector<ControlPoint> controlPoints() const override;
  // Closer than 4 to the line, between the two ends.
  bool underPoint(QPointF point) const override;
  void drawShape(QPainter &painter) const override;

 protected:
  // The unit vector from point 0 to point 1 and the distance; none for fewer than two points or
  // two equal ones.
  struct Axis {
    QPointF u;      // along, tail to tip
    QPointF n;      // across: (-u.y, u.x)
    double length = 0;
  };
  std::optional<Axis> axis() const;
};

}  // namespace vesk
