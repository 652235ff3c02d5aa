#pragma once

#include "editors/graphics/HVNEditorGraphicLine.h"

namespace vesk {

// A line with a filled triangular head 20 long and 20 wide at point 1.
class HVNEditorGraphicArrow : public HVNEditorGraphicLine {
 public:
  HVNEditorGraphicArrow(ImageEditorModel *model, GraphicOptions options)
      : HVNEditorGraphicLine(model, std::move(options)) {}

  void drawShape(QPainter &painter) const override;
};

}  // namespace vesk
