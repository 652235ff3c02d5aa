#pragma once

#include "editors/graphics/HVNEditorGraphic.h"

#include <QImage>

namespace vesk {

// An image laid over the capture at point 0 (no tool makes one; kept for pasted pictures). It has
// no handles, is never hit and casts no shadow.
class HVNEditorGraphicImage : public HVNEditorGraphic {
 public:
  HVNEditorGraphicImage(ImageEditorModel *model, GraphicOptions options, QImage image)
      : HVNEditorGraphic(model, std::move(options)), mImage(std::move(image)) {}

  const QImage &image() const { return mImage; }
  QRectF boundingBox() const override { return QRectF(location(), QSizeF(mImage.size())); }
  bool castsShadow() const override { return false; }
  void drawShape(QPainter &painter) const override;

 private:
  QImage mImage;
};

}  // namespace vesk
