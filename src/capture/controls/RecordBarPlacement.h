#pragma once

#include "widgets/ScreenHelper.h"

#include <QRectF>
#include <QSizeF>
#include <span>

namespace vesk {

// Where the record bar goes beside the rectangle being recorded, and how opaque it is. Pure: y-up global
// coordinates (points) over the given screens, primary first.
//
// With a screen holding the rectangle (wholly, else its bottom-left or top-left corner): below it,
// left edges aligned and pulled inside the right edge of the visible frame; else to its left, bottom
// edges aligned. Then (also when only the visible frame holding its top-right or bottom-right corner
// is known): above it, right edges aligned; else to its right, top edges aligned and kept under the
// visible frame's top. Failing all, where the other panels go (ButtonPanelPlacement). A frame that
// no visible frame holds whole is clamped into one. All comparisons are strict.
namespace RecordBarPlacement {

struct Placement {
  QRectF frame;
  double alpha = 1.0;   // 0.6 when the bar covers part of the recorded rectangle
};

Placement placementForCaptureRect(QSizeF barSize, const QRectF &captureRect, std::span<const ScreenFrame> screens);

}  // namespace RecordBarPlacement
}  // namespace vesk
