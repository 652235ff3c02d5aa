#pragma once

#include "capture/CaptureError.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <expected>
#include <optional>

namespace vesk {

// What the screen shows inside a rectangle, grabbed from the X server: the frozen displays of the
// region selector, the still image, the video thumbnail and the monitor selector's thumbnails.
// Rectangles are in global coordinates (points, y up from the bottom of the primary screen).
// GUI thread only (it uses Qt's X connection).
namespace StaticScreenCapture {

// The pixels of the rectangle at the backing scale of the display that holds its centre (device
// pixels), or nothing without a usable primary screen or X display.
std::optional<QImage> captureScreenBitmapRepWithRect(const QRectF &rect);
// The same into `memory` when it is an RGB32 image of the grab's size (memory kept from one
// capture to the next, written in place when nobody else shares it), else into a new image.
std::optional<QImage> captureScreenBitmapRepWithRect(const QRectF &rect, QImage &memory);
// The size in device pixels of the grab of `rect`.
QSize pixelSizeOfRect(const QRectF &rect);
// The same image, sized in points (its device-pixel ratio set to the display's scale).
std::optional<QImage> captureScreenImageWithRect(const QRectF &rect);
// The image of captureScreenImageWithRect; with a path, also written there as PNG (atomically),
// logged as "Captured image to temp file <path>". The pointer is never drawn into it.
std::expected<QImage, CaptureError> captureImageWithRect(const QRectF &rect,
                                                         const QString &path = {});
// Readies the grabber for the displays' sizes, so the first capture is as quick as the next ones.
void prepare();

}  // namespace StaticScreenCapture
}  // namespace vesk
