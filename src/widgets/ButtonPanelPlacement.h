#pragma once

#include "widgets/ScreenHelper.h"

#include <QRectF>
#include <QSizeF>
#include <span>

namespace vesk {

// Where a floating button panel goes beside a capture rectangle: below it with the left edges
// aligned when its display has room, else inside it at the bottom-left; pushed left to stay 1 point
// inside the right edge of the display holding the rectangle; then inside at the top, then at the
// top-right, and as the last resort at the bottom-left of the primary screen's visible frame. Pure:
// y-up global coordinates (points, y up) over the given screens, primary first.
namespace ButtonPanelPlacement {

QRectF frameForCaptureRect(QSizeF panelSize, const QRectF &captureRect,
                           std::span<const ScreenFrame> screens);

}  // namespace ButtonPanelPlacement
}  // namespace vesk
