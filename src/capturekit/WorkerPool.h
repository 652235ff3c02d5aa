#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vesk {

// A fixed set of worker threads that run one batch of independent tasks at a time, the calling
// thread taking part. Each task is told which worker runs it, so per-worker state (a compressor, a
// scratch row) is made once and reused, never shared. `run` is called from one thread at a time
// (the recording's encoding thread); the workers are joined on destruction.
class WorkerPool {
 public:
  // `workers` threads besides the caller; 0 runs every task on the caller.
  explicit WorkerPool(unsigned workers);
  ~WorkerPool();
  WorkerPool(const WorkerPool &) = delete;
  WorkerPool &operator=(const WorkerPool &) = delete;

  // Number of distinct worker indices a task may see: the threads plus the caller.
  unsigned workerCount() const { return unsigned(mThreads.size()) + 1; }

  using Job = std::function<void(std::size_t task, unsigned worker)>;
  // Runs job(task, worker) for every task in [0, taskCount) and returns when all have finished.
  void run(std::size_t taskCount, const Job &job);

  // Worker threads for this machine: one per core beyond the caller's, at most `limit`.
  static unsigned defaultWorkers(unsigned limit = 15);

 private:
  void workerLoop(unsigned worker, std::stop_token stop);
  void drain(unsigned worker);

  std::mutex mMutex;
  std::condition_variable_any mWake;
  std::condition_variable mDone;
  // Set under mMutex before a batch's workers wake; a batch ends only when every worker that woke
  // for it has left, so none of them ever sees the next batch's fields.
  const Job *mJob = nullptr;
  std::size_t mTaskCount = 0;
  unsigned mBusyWorkers = 0;        // guarded by mMutex
  std::atomic<std::size_t> mNextTask{0};
  std::size_t mFinishedTasks = 0;   // guarded by mMutex
  unsigned long mGeneration = 0;    // guarded by mMutex; a new batch wakes the workers
  std::vector<std::jthread> mThreads;
};

}  // namespace vesk
