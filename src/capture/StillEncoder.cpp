/*
 * Cuts the selected rectangle from the frozen displays and encodes it as PNG, either on the
 * calling thread (encode) or on a worker that start() launches. The worker stores its result under
 * the mutex and, if whenDone registered a callback before it finished, posts that callback to the
 * context's thread. take() joins the worker and hands the result out once. cancel() joins and
 * resets every field, and start() calls it first, so one encode runs at a time.
 */
#include "capture/StillEncoder.h"

#include "log/HVLog.h"
#include "platform/PngWriter.h"

namespace vesk {

StillEncoder::Result StillEncoder::encode(const QRectF &rect, std::span<const FrozenScreen> screens) {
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
  return Still{.image = *std::move(image), .png = *std::move(png)};
}

void StillEncoder::start(const QRectF &rect, std::vector<FrozenScreen> screens) {
  cancel();
  mRect = rect;
  // The screens are moved into the lambda, so the worker reads its own copies; it also captures
  // this, so the encoder must not go before the worker is joined.
  mWorker = std::jthread([this, rect, screens = std::move(screens)] {
    Result result = encode(rect, screens);
    std::lock_guard lock(mMutex);
    mResult = std::move(result);
    mFinished = true;
    if (mDone) QMetaObject::invokeMethod(mDone->context, std::move(mDone->call), Qt::QueuedConnection);
    mDone.reset();
  });
}

bool StillEncoder::whenDone(const QRectF &rect, QObject *context, std::function<void()> done) {
  std::lock_guard lock(mMutex);
  // Refused once the worker has finished, because its end has already passed the point where a
  // callback is posted; the caller reads take() at once instead.
  if (!mRect || *mRect != rect || mFinished) return false;
  mDone = Done{context, std::move(done)};
  return true;
}

std::optional<StillEncoder::Result> StillEncoder::take(const QRectF &rect) {
  if (!mRect || *mRect != rect) return std::nullopt;
  if (mWorker.joinable()) mWorker.join();
  mRect.reset();
  mFinished = false;
  return std::exchange(mResult, captureFailure(CaptureError::Kind::NotEncoded, QString()));
}

void StillEncoder::cancel() {
  if (mWorker.joinable()) mWorker.join();
  mRect.reset();
  mFinished = false;
  mDone.reset();
  mResult = captureFailure(CaptureError::Kind::NotEncoded, QString());
}

}  // namespace vesk
