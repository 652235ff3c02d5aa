/*
 * Extends the real-time SWF writer: after each video buffer it adds the extra frame slots that
 * buffer covered to a counter and calls the frame notice, and each audio block passes through the
 * mute filter before it is written. The constructor sets the controller height once from the user
 * default.
 */
#include "capture/OrvaneSWFCaptureHandler.h"

#include "log/HVLog.h"

namespace vesk {

std::optional<int> OrvaneSWFCaptureHandler::controllerHeightFrom(const QVariant &value) {
  // Only a number counts; a string such as "40" is not one.
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return value.toInt();
    default: return std::nullopt;
  }
}

OrvaneSWFCaptureHandler::OrvaneSWFCaptureHandler(std::string outputPath, std::uint32_t width, std::uint32_t height,
                                                 long keyFrameRate, std::uint32_t pixelFormat,
                                                 FrameNotice frameNotice, const QVariant &controllerHeightDefault)
    : RealTimeSWFCapture(std::move(outputPath), width, height, keyFrameRate, pixelFormat),
      mFrameNotice(std::move(frameNotice)) {
  setSWFTag("Holvane Vesk", 700);
  if (const auto height = controllerHeightFrom(controllerHeightDefault)) {
    // With no numeric default the member stays 0, and setControllerHeight is still called with
    // that value.
    mControllerHeight = *height;
    HVLogWithPrefix(LogCategory::Normal, "Set SWF controller height to %d", mControllerHeight);
  }
  setControllerHeight(mControllerHeight);
}

void OrvaneSWFCaptureHandler::videoEvent(VideoInput *input, CaptureBuffer &buffer) {
  RealTimeSWFCapture::videoEvent(input, buffer);
  // A buffer standing for n frame slots adds n - 1 (3 slots add 2), because framesTaken already
  // counts the buffer itself.
  mRepeatedFrames.fetch_add(buffer.frameCount() - 1, std::memory_order_relaxed);
  if (mFrameNotice) mFrameNotice();
}

void OrvaneSWFCaptureHandler::audioEvent(AudioInput *input, const std::int16_t *samples, std::size_t frames) {
  // The filter is given the sample count across all channels, while the base still receives the
  // frame count; 512 stereo frames pass 1024 samples.
  const auto kept = mSubstitute.filter(samples, frames * std::size_t(streamChannels()));
  RealTimeSWFCapture::audioEvent(input, kept.data(), frames);
}

std::int64_t OrvaneSWFCaptureHandler::getVideoFrameCount(bool includeRepeated) const {
  return framesTaken() + (includeRepeated ? mRepeatedFrames.load(std::memory_order_relaxed) : 0);
}

}  // namespace vesk
