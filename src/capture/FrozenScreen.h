#pragma once

#include "capture/CaptureError.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <expected>
#include <optional>
#include <span>

namespace vesk {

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
// levels at half brightness, as RGB32 so each redraw is a plain copy.
QImage darkenedGrey(const QImage &picture);
// The same into `grey` when it is an RGB32 image of the picture's size (memory kept from one
// capture to the next), else into a new image.
QImage darkenedGrey(const QImage &picture, QImage grey);

}  // namespace FrozenScreens
}  // namespace vesk
