#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QObject;

namespace vesk {

// A large top-level window's drawing memory (its backing store: 33 MB for a window filling a 4K
// display) made and written once by workers before the window is first shown. Fresh memory costs
// a page fault per 4 KiB at its first write (the X server's shared memory gets no huge pages), and
// in a virtual machine those faults cost more than the drawing: left to the first paint, which
// clears the whole window, they held the GUI thread for a large part of a second. The workers
// overlap what the GUI thread builds meanwhile and share the faults between cores. The X server
// pays the same again when it first reads the pages, at the first paint's flush: for a window of
// 16 MB and more, another worker has it read them beforehand, in strips it serves between other
// clients (X11SegmentPageIn).
//
// Made on the GUI thread. The workers write into memory the window's backing store owns, which a
// paint or a resize would use or free, so the window must stay hidden and keep its size until the
// warm-up has reported done (whenDone()) or has been ended. Both are checked (RuleCheck): a
// showing before then waits for the workers, a size changed by the report wasted the warm-up; and
// where the X server's reading cannot find the memory's segment though it is shared with the
// server (Qt made it otherwise than X11SegmentPageIn expects), that is reported as well.
class BackingStoreWarmUp {
 public:
  // Creates the native window and its backing store at the window's size and starts writing
  // it; does nothing for a small window, or one whose backing store is already that size (drawn
  // or readied before).
  explicit BackingStoreWarmUp(QWidget &window);
  // Ends the X server's reading early and waits for the workers.
  ~BackingStoreWarmUp();
  BackingStoreWarmUp(const BackingStoreWarmUp &) = delete;
  BackingStoreWarmUp &operator=(const BackingStoreWarmUp &) = delete;

  // Calls `done` on `context`'s thread once the workers are done, in a later turn of its event
  // loop, never from within a call of this warm-up: `done` may end the warm-up. At most once.
  // `context` must outlive this warm-up; once it is gone, a report queued to it is dropped.
  void whenDone(QObject &context, std::function<void()> done);

 private:
  class ShowingWatch;

  void workerDone();
  // Queues the report to the context. Under mMutex.
  void postReport();
  // The window shows before the report: waits for the workers first.
  void shownEarly();

  std::mutex mMutex;
  int mRunning = 0;                 // guarded by mMutex
  QObject *mContext = nullptr;      // guarded by mMutex
  std::function<void()> mDone;      // guarded by mMutex
  // Set on the context's thread as the report is delivered; the report outlives the warm-up.
  std::shared_ptr<std::atomic<bool>> mReported = std::make_shared<std::atomic<bool>>(false);
  QPointer<QWidget> mWindow;
  QSize mReadiedSize;
  std::unique_ptr<ShowingWatch> mShowingWatch;
  std::vector<std::jthread> mWorkers;   // last: joined before the rest goes
};

}  // namespace vesk
