#pragma once

#include "capture/SubstituteSamples.h"
#include "capturekit/RealTimeQTCapture.h"

#include <atomic>
#include <functional>

namespace vesk {

// The QuickTime writer of a recording that becomes an MPEG-4 movie, counting frames for the
// recording driver (`frameNotice` after each frame buffer, on the video thread). The microphone's
// samples are replaced while muted and while it delivers digital silence at the start.
class VeskMPEG4CaptureHandler : public RealTimeQTCapture {
 public:
  using FrameNotice = std::function<void()>;

  VeskMPEG4CaptureHandler(std::string outputPath, std::uint32_t width, std::uint32_t height, std::uint32_t codecType,
                          std::uint32_t codecQuality, long keyFrameRate, std::uint32_t pixelFormat,
                          FrameNotice frameNotice);

  void videoEvent(VideoInput *input, CaptureBuffer &buffer) override;
  void audioEvent(AudioInput *input, const std::int16_t *samples, std::size_t frames) override;

  // Frame buffers seen, plus (with `includeRepeated`) the slots they stood for besides their own.
  std::int64_t getVideoFrameCount(bool includeRepeated) const;
  void setMute(bool muted) { mSubstitute.setMute(muted); }
  int soundBuffersSeen() const { return mSubstitute.soundBuffersSeen(); }

 private:
  FrameNotice mFrameNotice;
  std::atomic<std::int64_t> mRepeatedFrames{0};
  std::atomic<std::int64_t> mFramesSeen{0};
  SubstituteSamples mSubstitute{SubstituteSamples::SilentStart::Replace};
};

}  // namespace vesk
