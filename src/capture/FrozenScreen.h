#pragma once

#include "capture/CaptureError.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <expected>
#include <optional>
#include <span>

namespace vesk {

class WorkerPool;

// One display as it was frozen when a capture started. Every display keeps its slot, in the order
// of the selector's views, even when its picture could not be taken (`image` empty), so pictures
// and views are never paired by a shortened list.
struct FrozenScreen {
  QRectF frame;                 // global coordinates (points, y up)
  double backingScale = 1.0;    // device pixels per point
  std::optional<QImage> image;  // the display's pixels, top row first
};

namespace FrozenScreens {

// The part of the frozen displays inside `rect` (global coordinates), at the largest backing scale
// of the displays it meets (never below 1): (int)(scale * width) x (int)(scale * height) pixels.
// Opaque (RGB32) when the displays cover the whole rectangle; parts on no display, or on a display
// without a picture, are left transparent (ARGB32 premultiplied).
std::expected<QImage, CaptureError> crop(const QRectF &rect, std::span<const FrozenScreen> screens);

// The darkened greyscale picture the selector shows around the selection: the display's grey
// levels at half brightness, as RGB32.
QImage darkenedGrey(const QImage &picture);
// The same for the pixels of `source`, a rectangle of the RGB32 `picture`, written opaque into
// `target` (RGB32 or ARGB32) with the rectangle's top-left corner at `at`, clipped to both images.
// The selector paints its background this way straight into its window's drawing memory, so no
// grey copy of each display is made or kept. With `workers`, bands of rows are darkened at once.
void darkenGreyInto(const QImage &picture, const QRect &source, QImage &target, QPoint at,
                    WorkerPool *workers = nullptr);

}  // namespace FrozenScreens
}  // namespace vesk
