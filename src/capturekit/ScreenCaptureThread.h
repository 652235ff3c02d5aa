#pragma once

#include "capturekit/ObjectRef.h"
#include "capturekit/ScreenCapture.h"
#include "capturekit/VideoInput.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace vesk {

// The video input of a recording: one thread grabs a frame at every frame slot of the movie clock
// (and draws the pointer into it), another hands the frames to the writer, so a slow frame to
// encode never delays the next grab. Frames travel in a small pool of buffers allocated once; when
// the writer holds them all, the slot is missed and the next frame stands for it too (it carries
// the count), so the movie's timing stays exact.
class ScreenCaptureThread : public VideoInput {
 public:
  static constexpr double kPoolBudgetBytes = 24.0 * 1024 * 1024;

  // `bufferCount` at least 3: one being grabbed, one being written, one the writer compares with;
  // 0 chooses a quarter of a second of frames (at least 4), so a slow key frame is ridden out,
  // within kPoolBudgetBytes (three 1080p frames, as larger screens get). Frames beyond that would
  // only hold the memory of a writer that cannot keep up: the QuickTime writer converts each frame
  // as it arrives and lets it go, and its encoder keeps frames of its own.
  ScreenCaptureThread(ObjectRef<ScreenCapture> screen, ObjectRef<CursorCapture> cursor, double frameRate,
                      int bufferCount = 0);
  ~ScreenCaptureThread() override;

  VideoStreamFormat streamFormat() const override;
  void prepare() override;
  void start(const RecordingClock &clock, CaptureHandler &handler) override;
  void stop() override;
  std::int64_t missedFrames() const override { return mMissed.load(std::memory_order_relaxed); }

 private:
  void grabLoop(std::stop_token stop);
  void deliverLoop(std::stop_token stop);
  ObjectRef<CaptureBuffer> freeBuffer();

  ObjectRef<ScreenCapture> mScreen;
  ObjectRef<CursorCapture> mCursor;
  double mFrameRate;
  int mBufferCount;
  std::vector<ObjectRef<CaptureBuffer>> mPool;
  const RecordingClock *mClock = nullptr;
  CaptureHandler *mHandler = nullptr;

  std::mutex mQueueMutex;
  std::condition_variable_any mQueueChanged;
  std::deque<ObjectRef<CaptureBuffer>> mQueue;   // grabbed, not yet delivered
  bool mGrabberDone = false;                     // guarded by mQueueMutex

  std::atomic<std::int64_t> mMissed{0};
  std::jthread mDeliverer;
  std::jthread mGrabber;
};

}  // namespace vesk
