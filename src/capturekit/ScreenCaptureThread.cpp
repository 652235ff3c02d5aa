/*
 * Runs the screen capture on two threads. The grabber waits on the movie clock for each frame
 * slot, grabs into a free pool buffer, draws the pointer, and stamps the buffer with its slot and
 * the number of slots it covers before queueing it. The deliverer passes queued buffers to the
 * handler in order. A buffer is reused once only the pool holds it, so the pool size bounds how
 * far writing may lag. stop ends the grabber first, then lets the deliverer drain the queue.
 */
#include "capturekit/ScreenCaptureThread.h"

#include "log/HVLog.h"

#include <cmath>

namespace vesk {

ScreenCaptureThread::ScreenCaptureThread(ObjectRef<ScreenCapture> screen, ObjectRef<CursorCapture> cursor,
                                         double frameRate, int bufferCount)
    : mScreen(std::move(screen)), mCursor(std::move(cursor)), mFrameRate(frameRate), mBufferCount(bufferCount) {
  if (mBufferCount <= 0) {
    const tagHVNImageFormat format = mScreen->format();
    // Example: 1920 × 1080 × 4 bytes is about 8.3 MB; at 10 fps, lround(2.5) is 3, raised to 4,
    // then capped by what kPoolBudgetBytes affords.
    const double frameBytes = std::max(1.0, double(format.width) * format.height * format.bytesPerPixel);
    const int affordable = int(kPoolBudgetBytes / frameBytes);
    mBufferCount = std::min(std::max(4, int(std::lround(frameRate / 4))), affordable);
  }
  // Three buffers at the least, even past the budget.
  mBufferCount = std::max(mBufferCount, 3);
}

ScreenCaptureThread::~ScreenCaptureThread() { stop(); }

VideoStreamFormat ScreenCaptureThread::streamFormat() const { return {mScreen->format(), mFrameRate}; }

void ScreenCaptureThread::prepare() {
  mScreen->prepare();
  if (mCursor) mCursor->prepare();
  mPool.clear();
  for (int i = 0; i < mBufferCount; ++i) mPool.push_back(mScreen->makeBuffer());
}

void ScreenCaptureThread::start(const RecordingClock &clock, CaptureHandler &handler) {
  if (mGrabber.joinable()) return;
  mClock = &clock;
  mHandler = &handler;
  mGrabberDone = false;
  mDeliverer = std::jthread([this](std::stop_token stop) { deliverLoop(stop); });
  mGrabber = std::jthread([this](std::stop_token stop) { grabLoop(stop); });
}

void ScreenCaptureThread::stop() {
  if (mGrabber.joinable()) {
    mGrabber.request_stop();
    // Wakes the grabber if it is waiting on the clock.
    mClock->wakeAll();
    mGrabber.join();
  }
  {
    std::lock_guard lock(mQueueMutex);
    // Set under the lock so the deliverer's wait predicate cannot miss it.
    mGrabberDone = true;
  }
  mQueueChanged.notify_all();
  if (mDeliverer.joinable()) mDeliverer.join();
}

ObjectRef<CaptureBuffer> ScreenCaptureThread::freeBuffer() {
  // A buffer that only the pool holds is free: the queue and the writer have let go of it.
  for (auto &buffer : mPool)
    if (buffer->retainCount() == 1) return buffer;
  return {};
}

void ScreenCaptureThread::grabLoop(std::stop_token stop) {
  std::int64_t nextSlot = 0;
  std::int64_t lastSlot = -1;
  while (mClock->waitUntilMovieTime(double(nextSlot) / mFrameRate, stop)) {
    // A grabber that fell behind jumps to the slot the clock shows now. Example: at 10 fps, with
    // the clock at 1.27 s and nextSlot 10, the slot is 12.
    const std::int64_t slot =
        std::max(nextSlot, std::int64_t(std::floor(mClock->movieTimeAt(RecordingClock::Clock::now()) * mFrameRate)));
    nextSlot = slot + 1;
    ObjectRef<CaptureBuffer> buffer = freeBuffer();
    QPoint origin;
    // A slot without a free buffer or a good grab is counted when the next frame covers it.
    if (!buffer || !mScreen->captureFrame(*buffer, origin)) continue;
    if (mCursor) mCursor->drawCursor(*buffer, origin);
    // Example: slot 12 after lastSlot 9 covers 3 slots and adds 2 missed.
    buffer->setFrameSlot(slot, std::int32_t(slot - lastSlot));
    mMissed.fetch_add(slot - lastSlot - 1, std::memory_order_relaxed);
    lastSlot = slot;
    {
      std::lock_guard lock(mQueueMutex);
      mQueue.push_back(std::move(buffer));
    }
    mQueueChanged.notify_all();
  }
}

void ScreenCaptureThread::deliverLoop(std::stop_token) {
  // Runs until the grabber is done and every grabbed frame has reached the writer; a stop never
  // drops a frame that was taken.
  while (true) {
    ObjectRef<CaptureBuffer> buffer;
    {
      std::unique_lock lock(mQueueMutex);
      mQueueChanged.wait(lock, [&] { return !mQueue.empty() || mGrabberDone; });
      // Empty here means the grabber is done, so the loop ends.
      if (mQueue.empty()) return;
      buffer = std::move(mQueue.front());
      mQueue.pop_front();
    }
    // Called without the queue lock, so the grabber keeps queueing while the handler writes.
    mHandler->videoEvent(this, *buffer);
  }
}

}  // namespace vesk
