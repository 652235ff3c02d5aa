/*
 * Works out which canvas pixels a highlight box paints and blends its colour into an image there.
 * paintedRegion removes the boxes of same-coloured highlights stacked above it, and blendInto uses
 * that region, so each overlap is darkened once, by the upper highlight.
 */
#include "editors/graphics/HVNEditorGraphicHilite.h"

#include "editors/render/HighlightBlend.h"

#include <cmath>

namespace vesk {

namespace {

// The pixels whose centres a rectangle covers.
QRect pixelRect(const QRectF &r) {
  // Rounding the edges picks the pixels whose centres lie inside: left 2.4 and right 5.6 round to
  // 2 and 6, which gives pixels 2 to 5.
  const int left = static_cast<int>(std::lround(r.left()));
  const int top = static_cast<int>(std::lround(r.top()));
  const int right = static_cast<int>(std::lround(r.right()));
  const int bottom = static_cast<int>(std::lround(r.bottom()));
  // QRect's corner form includes its bottom-right pixel, hence the minus one.
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

}  // namespace

QRegion HVNEditorGraphicHilite::paintedRegion(
    std::span<const HVNEditorGraphic::Ptr> graphicsAbove) const {
  const QRectF r = bounds();
  if (points().size() < 2 || r.width() <= 0 || r.height() <= 0) {
    return {};
  }
  QRegion region(pixelRect(r));
  for (const HVNEditorGraphic::Ptr &other : graphicsAbove) {
    if (other && other->isHilite() && other->strokeColor() == strokeColor() &&
        other->bounds().intersects(r)) {
      // The overlap is left to the upper highlight's own blend.
      region -= QRegion(pixelRect(other->bounds()));
    }
  }
  return region;
}

void HVNEditorGraphicHilite::blendInto(QImage &target, QPoint targetOrigin, const QRect &clip,
                                       std::span<const HVNEditorGraphic::Ptr> graphicsAbove) const {
  QRegion region = paintedRegion(graphicsAbove).intersected(clip);
  if (region.isEmpty()) {
    return;
  }
  // The region is in canvas pixels; shifting it by the origin turns it into target pixels.
  region.translate(-targetOrigin);
  HighlightBlend::plusDarker(target, region, strokeColor(), kBlendFraction);
}

}  // namespace vesk
