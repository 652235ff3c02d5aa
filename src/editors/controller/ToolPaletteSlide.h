#pragma once

#include "widgets/ScreenHelper.h"

#include <QRectF>
#include <optional>
#include <span>

namespace vesk {

// How the tool palette slides out of the editor window's left edge (y-up global coordinates):
// its top 20 below the window's top, sliding left by its own width over 0.4 s. When the screen's
// visible left edge stops it early, it stops there, and the window moves right by the rest during
// what remains of the 0.4 s.
struct ToolPaletteSlide {
  static constexpr double kSeconds = 0.4;

  QRectF paletteStart;
  QRectF paletteEnd;
  double paletteSeconds = kSeconds;
  // The window's move, when the palette could not slide all the way.
  std::optional<QRectF> windowEnd;
  double windowDelaySeconds = 0;
  double windowSeconds = 0;

  static ToolPaletteSlide compute(std::span<const ScreenFrame> screens, const QRectF &windowFrame,
                                  QSizeF paletteSize);
};

}  // namespace vesk
