#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

class QPainter;

namespace vesk {

class HVNEditorGraphic;
class ImageEditorModel;

// The one drawing path of the image editor: the screen's back buffer and the flattened PNG both
// come from render(). A painted graphic is drawn from a cached sprite (its pixels with the shadow),
// made again only when its content changes, so a pure move costs one image copy; a highlight
// blends into the pixels already drawn beneath it. GUI thread (sprites are kept in the graphics),
// but for renderCapture.
class CanvasRenderer {
 public:
  // Draws the capture and the graphics over `area` (canvas pixels) into `target`
  // (Format_ARGB32_Premultiplied), whose pixel (0, 0) is canvas pixel `targetOrigin`.
  static void render(QImage &target, QPoint targetOrigin, const QRect &area,
                     const ImageEditorModel &model);

  // The capture alone, as render() draws it with no graphic, from canvas pixel (0, 0) into
  // `target`; any thread (it reads only `base`).
  static void renderCapture(QImage &target, const QImage &base);

  // The whole canvas at the capture's pixel size, tagged sRGB.
  static QImage flatten(const ImageEditorModel &model);

  // The graphic's sprite, made again when its content changed; the canvas pixel where its
  // top-left goes.
  static const QImage &spriteFor(const HVNEditorGraphic &graphic, QPoint *origin);

 private:
  static void drawPainted(QPainter &painter, const HVNEditorGraphic &graphic);
  static void drawCapture(QPainter &painter, const QImage &base, const QRect &clip);
};

}  // namespace vesk
