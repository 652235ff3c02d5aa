/*
 * Passes each video and audio event on to RealTimeQTCapture. Frame buffers, and the repeated slots
 * they stand for, are counted in atomics, so getVideoFrameCount can read them from another thread.
 * Microphone samples go through SubstituteSamples first.
 */
#include "capture/VeskMPEG4CaptureHandler.h"

namespace vesk {

VeskMPEG4CaptureHandler::VeskMPEG4CaptureHandler(std::string outputPath, std::uint32_t width, std::uint32_t height,
                                                 std::uint32_t codecType, std::uint32_t codecQuality,
                                                 long keyFrameRate, std::uint32_t pixelFormat,
                                                 FrameNotice frameNotice)
    : RealTimeQTCapture(std::move(outputPath), width, height, codecType, codecQuality, keyFrameRate, pixelFormat),
      mFrameNotice(std::move(frameNotice)) {}

void VeskMPEG4CaptureHandler::videoEvent(VideoInput *input, CaptureBuffer &buffer) {
  RealTimeQTCapture::videoEvent(input, buffer);
  // A buffer that stands for three frame slots adds 2 here: its slots besides its own.
  mRepeatedFrames.fetch_add(buffer.frameCount() - 1, std::memory_order_relaxed);
  mFramesSeen.fetch_add(1, std::memory_order_relaxed);
  if (mFrameNotice) mFrameNotice();
}

void VeskMPEG4CaptureHandler::audioEvent(AudioInput *input, const std::int16_t *samples, std::size_t frames) {
  // The filter counts samples, not frames (512 stereo frames are 1024 samples), while the base
  // class still gets the frame count.
  const auto kept = mSubstitute.filter(samples, frames * std::size_t(streamChannels()));
  RealTimeQTCapture::audioEvent(input, kept.data(), frames);
}

std::int64_t VeskMPEG4CaptureHandler::getVideoFrameCount(bool includeRepeated) const {
  return mFramesSeen.load(std::memory_order_relaxed) +
         (includeRepeated ? mRepeatedFrames.load(std::memory_order_relaxed) : 0);
}

}  // namespace vesk
