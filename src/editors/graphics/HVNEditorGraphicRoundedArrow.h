#pragma once

#include "editors/graphics/HVNEditorGraphicArrow.h"

#include <QPainterPath>

namespace vesk {

// The arrow tool's arrow: a tapered shaft, 9 wide with a rounded end at the tail and 6 wide 13.5
// before the tip, and a head whose sides curve towards points 12 to either side of the axis 18
// before a slightly blunted tip. Its size does not depend on the line width. Filled in the stroke
// colour (with the shadow), then outlined 1.5 wide in that colour darkened by 30 % (without).
class HVNEditorGraphicRoundedArrow : public HVNEditorGraphicArrow {
 public:
  HVNEditorGraphicRoundedArrow(ImageEditorModel *model, GraphicOptions options)
      : HVNEditorGraphicArrow(model, std::move(options)) {}

  // The outline from `tail` to `tip`; an arrow no longer than 13.5 is only its head.
  static QPainterPath arrowPath(QPointF tail, QPointF tip);

  void drawShape(QPainter &painter) const override;
  void drawOverShape(QPainter &painter) const override;

  // The head reaches 12 to either side of the axis, past the line width the box allows for.
  QRectF boundingBox() const override;
};

}  // namespace vesk
