#include "capture/StillEncoder.h"

#include "log/HVLog.h"
#include "platform/PngWriter.h"

namespace vesk {

StillEncoder::Png StillEncoder::encode(const QRectF &rect, std::span<const FrozenScreen> screens) {
  auto image = FrozenScreens::crop(rect, screens);
  if (!image) {
    HVLogWithPrefix(LogCategory::Error, "CC could not crop the frozen displays: %s",
                    qPrintable(image.error().text));
    return std::unexpected(image.error());
  }
  // A fast level, as the editors write: a capture is large and a user waits for its file.
  auto png = PngWriter::encode(*image, {.compressionLevel = 3});
  if (!png) {
    HVLogWithPrefix(LogCategory::Error, "CC could not encode the capture: %s",
                    qPrintable(png.error()));
    return captureFailure(CaptureError::Kind::NotEncoded, png.error());
  }
  return *std::move(png);
}

void StillEncoder::start(const QRectF &rect, std::vector<FrozenScreen> screens) {
  cancel();
  mRect = rect;
  mWorker =
      std::jthread([this, rect, screens = std::move(screens)] { mPng = encode(rect, screens); });
}

std::optional<StillEncoder::Png> StillEncoder::take(const QRectF &rect) {
  if (!mRect || *mRect != rect) return std::nullopt;
  if (mWorker.joinable()) mWorker.join();
  mRect.reset();
  return std::exchange(mPng, captureFailure(CaptureError::Kind::NotEncoded, QString()));
}

void StillEncoder::cancel() {
  if (mWorker.joinable()) mWorker.join();
  mRect.reset();
  mPng = captureFailure(CaptureError::Kind::NotEncoded, QString());
}

}  // namespace vesk
