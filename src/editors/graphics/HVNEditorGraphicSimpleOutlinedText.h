#pragma once

#include "editors/graphics/HVNEditorGraphicText.h"

namespace vesk {

// The text tool's text: its box is a rounded label, filled with the box colour and outlined 5 wide
// in the text colour, and the whole box casts the shadow (never the letters alone). Without a box
// colour only the letters are drawn.
class HVNEditorGraphicSimpleOutlinedText : public HVNEditorGraphicText {
 public:
  HVNEditorGraphicSimpleOutlinedText(ImageEditorModel *model, GraphicOptions options)
      : HVNEditorGraphicText(model, std::move(options)) {}

  // The label reaches 4 beyond the text at the sides and 3 above and below, plus half its outline.
  QRectF boundingBox() const override { return bounds().adjusted(-7, -6, 7, 6); }
  bool castsShadow() const override {
    return backgroundColor().has_value() && options().shadow.has_value();
  }

 protected:
  void drawBackground(QPainter &painter, const QRectF &rect) const override;
};

}  // namespace vesk
