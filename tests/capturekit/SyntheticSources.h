#pragma once

#include "SyntheticFrames.h"
#include "capturekit/AudioInput.h"
#include "capturekit/ScreenCapture.h"
#include "support/Wait.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace vesk::test {

// A screen that shows the moving scene, one step per grab, optionally slow to grab.
class SyntheticScreen : public ScreenCapture {
 public:
  SyntheticScreen(std::uint32_t width, std::uint32_t height, std::chrono::milliseconds grabTime = {})
      : mWidth(width), mHeight(height), mGrabTime(grabTime) {}
  tagHVNImageFormat format() const override { return {mWidth, mHeight, HVNPixelFormat::BGRA, 4}; }
  bool captureFrame(CaptureBuffer &buffer, QPoint &origin) override {
    if (mGrabTime.count()) takeTime(mGrabTime);  // a slow screen's own pace
    auto scene = movingScene(mWidth, mHeight, mGrabs++);
    (void)scene->blitOnto(buffer);
    origin = {};
    return true;
  }
  int grabs() const { return mGrabs; }

 private:
  std::uint32_t mWidth, mHeight;
  std::chrono::milliseconds mGrabTime;
  std::atomic<int> mGrabs{0};
};

// A 440 Hz tone delivered in 20 ms pieces on its own thread, stamped like a sound server would.
class ToneInput : public AudioInput {
 public:
  AudioStreamFormat streamFormat() const override { return {22050, 1}; }
  void open() override {}
  void start(Sink sink) override {
    mThread = std::jthread([this, sink = std::move(sink)](std::stop_token stop) {
      std::vector<std::int16_t> piece(441);
      auto next = std::chrono::steady_clock::now();
      std::uint64_t sample = 0;
      while (!stop.stop_requested()) {
        next += std::chrono::milliseconds(20);
        std::this_thread::sleep_until(next);  // a sound source's real-time pace
        for (auto &s : piece) s = std::int16_t(8000 * std::sin(2 * M_PI * 440 * double(sample++) / 22050));
        sink(piece.data(), piece.size(), std::chrono::steady_clock::now());
      }
    });
  }
  void stop() override { mThread = {}; }

 private:
  std::jthread mThread;
};

}  // namespace vesk::test
