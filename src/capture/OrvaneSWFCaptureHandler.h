#pragma once

#include "capture/SubstituteSamples.h"
#include "capturekit/RealTimeSWFCapture.h"

#include <QVariant>

#include <atomic>
#include <functional>
#include <optional>

namespace vesk {

// The SWF writer of a recording, counting frames for the recording driver: after each frame buffer
// it calls `frameNotice` (on the video thread; the driver passes it on to the GUI thread without
// waiting). Muting replaces the microphone's samples; the sound device is never touched.
class OrvaneSWFCaptureHandler : public RealTimeSWFCapture {
 public:
  using FrameNotice = std::function<void()>;

  // `controllerHeightDefault`: the "SWFControllerHeight" user default (a number, else ignored).
  OrvaneSWFCaptureHandler(std::string outputPath, std::uint32_t width, std::uint32_t height, long keyFrameRate,
                          std::uint32_t pixelFormat, FrameNotice frameNotice, const QVariant &controllerHeightDefault);

  void videoEvent(VideoInput *input, CaptureBuffer &buffer) override;
  void audioEvent(AudioInput *input, const std::int16_t *samples, std::size_t frames) override;

  // Frame buffers taken, plus (with `includeRepeated`) the slots they stood for besides their own.
  std::int64_t getVideoFrameCount(bool includeRepeated) const;
  void setMute(bool muted) { mSubstitute.setMute(muted); }
  int controllerHeight() const { return mControllerHeight; }

  static std::optional<int> controllerHeightFrom(const QVariant &value);

 private:
  FrameNotice mFrameNotice;
  std::atomic<std::int64_t> mRepeatedFrames{0};
  SubstituteSamples mSubstitute{SubstituteSamples::SilentStart::Keep};
  int mControllerHeight = 0;
};

}  // namespace vesk
