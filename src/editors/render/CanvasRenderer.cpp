/*
 * Composes the image editor's canvas. render clips to the target's area, lays down white and the
 * capture, then draws each graphic in model order, skipping any outside the clip. Painted graphics
 * go through a sprite kept in the graphic's own GraphicSprite, which spriteFor rebuilds only on a
 * content-version change or a fractional move. Blended highlights end the painter and write into
 * the target directly, and flatten runs the same path over the whole capture.
 */
#include "editors/render/CanvasRenderer.h"

#include "editors/graphics/HVNEditorGraphicHilite.h"
#include "editors/model/ImageEditorModel.h"
#include "widgets/ShadowHelper.h"

#include <QColorSpace>
#include <QPainter>
#include <cmath>
#include <span>

namespace vesk {

namespace {

void beginPainting(QPainter &painter, QImage &target, QPoint targetOrigin, const QRect &clip) {
  painter.begin(&target);
  // After the translation the painter works in canvas coordinates, the same coordinates as the
  // clip.
  painter.translate(-targetOrigin);
  painter.setClipRect(clip);
}

QImage makeSprite(const HVNEditorGraphic &graphic, QPoint *origin) {
  const QRect extent = graphic.drawingExtent().toAlignedRect();
  *origin = extent.topLeft();
  // An empty extent still gives a 1×1 sprite, so the sprite is never null.
  QImage sprite(extent.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
  sprite.fill(Qt::transparent);
  const auto paint = [&](QImage &image, auto &&draw) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(-extent.topLeft());
    draw(painter);
  };
  // The shape is drawn on its own first so that its silhouette can be blurred. The shadow goes
  // down first, the shape over it, and drawOverShape last, with no shadow.
  if (graphic.castsShadow()) {
    const ShadowStyle shadow = *graphic.options().shadow;
    QImage shape(sprite.size(), QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    paint(shape, [&](QPainter &p) { graphic.drawShape(p); });
    const QImage silhouette = ShadowHelper::blurredSilhouette(shape, shadow.blurRadius, shadow.color);
    const int margin = ShadowHelper::margin(shadow.blurRadius);
    QPainter painter(&sprite);
    // The shadow's offset is y up; the canvas is y down.
    painter.drawImage(QPointF(shadow.offset.x() - margin, -shadow.offset.y() - margin), silhouette);
    painter.drawImage(0, 0, shape);
  } else {
    paint(sprite, [&](QPainter &p) { graphic.drawShape(p); });
  }
  paint(sprite, [&](QPainter &p) { graphic.drawOverShape(p); });
  return sprite;
}

}  // namespace

const QImage &CanvasRenderer::spriteFor(const HVNEditorGraphic &graphic, QPoint *origin) {
  GraphicSprite &sprite = graphic.sprite();
  const QPointF moved = graphic.location() - sprite.firstPoint;
  // A whole-pixel move can reuse the sprite by shifting its origin. A fractional move would land
  // between pixels, so it forces a rebuild.
  const bool wholePixels = moved.x() == std::round(moved.x()) && moved.y() == std::round(moved.y());
  if (sprite.version != graphic.contentVersion() || !wholePixels || sprite.image.isNull()) {
    sprite.image = makeSprite(graphic, &sprite.origin);
    sprite.firstPoint = graphic.location();
    sprite.version = graphic.contentVersion();
    *origin = sprite.origin;
  } else {
    *origin = sprite.origin + moved.toPoint();
  }
  return sprite.image;
}

void CanvasRenderer::drawPainted(QPainter &painter, const HVNEditorGraphic &graphic) {
  QPoint origin;
  const QImage &sprite = spriteFor(graphic, &origin);
  painter.drawImage(origin, sprite);
}

void CanvasRenderer::drawCapture(QPainter &painter, const QImage &base, const QRect &clip) {
  const QRect baseArea = clip.intersected(base.rect());
  // White where the capture leaves the canvas clear: none of it under an opaque capture.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  // Source mode overwrites whatever the target held. A capture with an alpha channel gets white
  // under the whole clip, so its transparent parts read white; an opaque capture gets white only
  // where the clip lies beyond it.
  for (const QRect &clear : base.hasAlphaChannel() ? QRegion(clip) : QRegion(clip).subtracted(baseArea))
    painter.fillRect(clear, Qt::white);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (!baseArea.isEmpty()) {
    painter.drawImage(baseArea.topLeft(), base, baseArea);
  }
}

void CanvasRenderer::renderCapture(QImage &target, const QImage &base) {
  QPainter painter(&target);
  drawCapture(painter, base, target.rect());
}

void CanvasRenderer::render(QImage &target, QPoint targetOrigin, const QRect &area,
                            const ImageEditorModel &model) {
  const QImage &base = model.baseImage();
  const QRect clip = area.intersected(QRect(targetOrigin, target.size()));
  // An empty clip leaves the target untouched.
  if (clip.isEmpty()) {
    return;
  }
  QPainter painter;
  beginPainting(painter, target, targetOrigin, clip);
  drawCapture(painter, base, clip);
  const auto &graphics = model.graphics();
  const std::span<const HVNEditorGraphic::Ptr> list(graphics.data(), graphics.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    const HVNEditorGraphic &graphic = *list[i];
    if (!graphic.drawingExtent().intersects(clip)) {
      continue;
    }
    const auto *hilite = dynamic_cast<const HVNEditorGraphicHilite *>(&graphic);
    if (hilite && graphic.drawMode() == HVNEditorGraphic::DrawMode::Blended) {
      // blendInto writes the target's pixels itself, so the painter is ended first and begun again
      // afterwards with the same translation and clip. blendInto is also passed the graphics that
      // lie above this one.
      painter.end();
      hilite->blendInto(target, targetOrigin, clip, list.subspan(i + 1));
      beginPainting(painter, target, targetOrigin, clip);
    } else {
      drawPainted(painter, graphic);
    }
  }
}

QImage CanvasRenderer::flatten(const ImageEditorModel &model) {
  const QImage &base = model.baseImage();
  QImage image(base.size(), QImage::Format_ARGB32_Premultiplied);
  // A capture of zero size gives a null image, which is returned as is.
  if (image.isNull()) {
    return image;
  }
  // No fill is needed first, because drawCapture writes every pixel of the clip.
  render(image, QPoint(0, 0), image.rect(), model);
  image.setColorSpace(QColorSpace::SRgb);
  return image;
}

}  // namespace vesk
