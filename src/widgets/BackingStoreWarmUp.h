#pragma once

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class QObject;
class QWidget;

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
// Made on the GUI thread. Until the workers are done (whenDone() calls back) the window must
// stay hidden and keep its size: the workers write into memory its backing store owns, which a
// paint or a resize would use or free.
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
  void workerDone();
  // Queues the report to the context. Under mMutex.
  void postReport();

  std::mutex mMutex;
  int mRunning = 0;                 // guarded by mMutex
  QObject *mContext = nullptr;      // guarded by mMutex
  std::function<void()> mDone;      // guarded by mMutex
  std::vector<std::jthread> mWorkers;
};

}  // namespace vesk
