#pragma once

#include "editors/graphics/HVNEditorGraphicRectangle.h"

#include <QImage>
#include <QRegion>
#include <span>

namespace vesk {

// A highlighter box: it darkens what lies beneath it ("plus darker" at 80 %) instead of covering
// it, casts no shadow, and where a highlight of the same colour lies above it, only the upper one
// paints the overlap, which is therefore not darkened twice. Hit anywhere inside.
class HVNEditorGraphicHilite : public HVNEditorGraphicRectangle {
 public:
  static constexpr double kBlendFraction = 0.8;

  HVNEditorGraphicHilite(ImageEditorModel *model, GraphicOptions options)
      : HVNEditorGraphicRectangle(model, std::move(options)) {}

  bool isHilite() const override { return true; }
  const char *colorSetting() const override { return "hiliteColor"; }
  bool underPoint(QPointF point) const override { return insideGrownRect(point); }
  DrawMode drawMode() const override { return DrawMode::Blended; }
  bool castsShadow() const override { return false; }
  // No line around it.
  QRectF boundingBox() const override { return bounds(); }

  // The canvas pixels it paints: its box without the boxes of same-coloured highlights in
  // `graphicsAbove` (the graphics after it in the model's list).
  QRegion paintedRegion(std::span<const HVNEditorGraphic::Ptr> graphicsAbove) const;

  // Blends into `target`, whose pixel (0, 0) is canvas point `targetOrigin`, within `clip`
  // (canvas pixels).
  void blendInto(QImage &target, QPoint targetOrigin, const QRect &clip,
                 std::span<const HVNEditorGraphic::Ptr> graphicsAbove) const;
};

}  // namespace vesk
