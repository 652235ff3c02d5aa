#pragma once

#include "capture/CaptureError.h"
#include "capture/FrozenScreen.h"

#include <QByteArray>
#include <QRectF>

#include <expected>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace vesk {

// Encodes the still of a released selection from the frozen displays on a worker thread, so the
// PNG is ready, or nearly, when "Capture an Image" is clicked: the encode runs while the panel
// shows and the user moves to it. The worker holds implicitly shared copies of the frozen pictures
// and only reads them. Owned and called on the GUI thread.
class StillEncoder {
 public:
  using Png = std::expected<QByteArray, CaptureError>;

  ~StillEncoder() { cancel(); }

  // Encodes the part of `screens` in `rect` (global coordinates), after any earlier encode.
  void start(const QRectF &rect, std::vector<FrozenScreen> screens);
  // The PNG of `rect` once the worker has finished it; nothing when no encode of that rectangle
  // was started. Each encode is taken once.
  std::optional<Png> take(const QRectF &rect);
  // Waits for the worker and drops its PNG (the selection changed or ended; the frozen pictures
  // are wiped next).
  void cancel();

  // The still of `rect` cut from `screens` and encoded as PNG, on the calling thread.
  static Png encode(const QRectF &rect, std::span<const FrozenScreen> screens);

 private:
  std::jthread mWorker;
  std::optional<QRectF> mRect;
  Png mPng;  // the worker's; read only after it has been joined
};

}  // namespace vesk
