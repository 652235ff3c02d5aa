#pragma once

#include "editors/graphics/HVNEditorGraphic.h"

#include <QPainterPath>

namespace vesk {

// A closed shape over the rectangle of its two points, with eight handles (the four side handles
// only where the box is at least 11 across them). Painted by the "fillStroke" option.
class HVNEditorGraphicShape : public HVNEditorGraphic {
 public:
  HVNEditorGraphicShape(ImageEditorModel *model, GraphicOptions options)
      : HVNEditorGraphic(model, std::move(options)) {}

  std::vector<ControlPoint> controlPoints() const override;
  void drawShape(QPainter &painter) const override;
  void drawOverShape(QPainter &painter) const override;

  QColor fillColor() const { return options().fillColor.value_or(strokeColor()); }

 protected:
  // The outline; none for the bare shape.
  virtual QPainterPath makePath() const { return {}; }
};

}  // namespace vesk
