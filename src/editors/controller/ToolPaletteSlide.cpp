#include "editors/controller/ToolPaletteSlide.h"

#include <algorithm>

namespace vesk {

ToolPaletteSlide ToolPaletteSlide::compute(std::span<const ScreenFrame> screens,
                                           const QRectF &windowFrame, QSizeF paletteSize) {
  ToolPaletteSlide slide;
  const double top = windowFrame.y() + windowFrame.height();
  slide.paletteStart = QRectF(QPointF(windowFrame.x(), top - (20 + paletteSize.height())), paletteSize);
  slide.paletteEnd = slide.paletteStart.translated(-paletteSize.width(), 0);
  const auto screen = ScreenHelper::screenContainingPoint(screens, slide.paletteStart.topLeft());
  if (!screen || paletteSize.width() <= 0) {
    return slide;
  }
  const double visibleLeft = screens[*screen].visibleFrame.x();
  if (visibleLeft <= slide.paletteEnd.x()) {
    return slide;
  }
  slide.paletteEnd.moveLeft(visibleLeft);
  // A window already reaching past the visible edge gives the palette no way to go: it appears at
  // the edge at once and the window takes the whole time to make room.
  const double travelled = std::clamp(windowFrame.x() - visibleLeft, 0.0, paletteSize.width());
  slide.paletteSeconds = kSeconds * travelled / paletteSize.width();
  QRectF moved = windowFrame;
  moved.moveLeft(visibleLeft + paletteSize.width());
  slide.windowEnd = moved;
  slide.windowDelaySeconds = slide.paletteSeconds;
  slide.windowSeconds = kSeconds - slide.paletteSeconds;
  return slide;
}

}  // namespace vesk
