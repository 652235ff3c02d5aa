#pragma once

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace vesk {

// Flushes files already placed (AtomicFile::Flush::InBackground) and their folders to the disk on
// a thread of its own, so a settings write on the GUI thread costs a rename, not the wait for the
// disk (milliseconds an fsync, far more while other programs write). A crash of the program
// cannot lose such a file, as it is whole in place before the flush; only a power cut in the
// moment before its flush can. Files are flushed in the order queued, a file queued again before
// its flush once. The destructor flushes whatever is still queued.
// flushLater() and waitUntilFlushed() from any thread; the flushes run on the flusher's thread.
class DiskFlusher {
 public:
  // The program's flusher, whose thread starts on first use; it lives as long as the process.
  static DiskFlusher &shared();

  DiskFlusher();
  ~DiskFlusher();
  DiskFlusher(const DiskFlusher &) = delete;
  DiskFlusher &operator=(const DiskFlusher &) = delete;

  void flushLater(const QString &path);
  // Returns once every file queued before the call is on the disk (or its flush failed, which is
  // reported to PlatformLog). For the end of the program.
  void waitUntilFlushed();

 private:
  void run(std::stop_token stop);

  std::mutex mMutex;
  std::condition_variable_any mChanged;
  QStringList mQueued;     // guarded by mMutex
  bool mFlushing = false;  // guarded by mMutex: a file taken from the queue is being flushed
  std::jthread mThread;    // last: starts once the members above exist
};

}  // namespace vesk
