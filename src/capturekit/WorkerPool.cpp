/*
 * Runs batches on a fixed set of threads. run publishes the job under mMutex and bumps
 * mGeneration. The caller (index 0) and each woken thread (indices from 1) then claim task numbers
 * from the atomic counter in drain until it passes the count. run waits on mDone until every task
 * is counted and no thread is busy.
 */
#include "capturekit/WorkerPool.h"

#include "platform/UsableCores.h"

#include <algorithm>

namespace vesk {

WorkerPool::WorkerPool(unsigned workers) {
  mThreads.reserve(workers);
  for (unsigned i = 0; i < workers; ++i)
    mThreads.emplace_back([this, i](std::stop_token stop) { workerLoop(i + 1, stop); });
}

WorkerPool::~WorkerPool() {
  for (auto &thread : mThreads) thread.request_stop();
  mWake.notify_all();
  // Clearing the jthreads joins them; the stop request ends their waits.
  mThreads.clear();   // joins
}

unsigned WorkerPool::defaultWorkers(unsigned limit) { return std::min(limit, usableCores() - 1); }

void WorkerPool::drain(unsigned worker) {
  std::size_t done = 0;
  for (std::size_t task; (task = mNextTask.fetch_add(1, std::memory_order_relaxed)) < mTaskCount;) {
    (*mJob)(task, worker);
    ++done;
  }
  std::lock_guard lock(mMutex);
  mFinishedTasks += done;
  // The caller never counted itself busy, so only threads decrement.
  if (worker != 0) --mBusyWorkers;
  if (mBusyWorkers == 0) mDone.notify_all();
}

void WorkerPool::workerLoop(unsigned worker, std::stop_token stop) {
  unsigned long seen = 0;
  while (true) {
    {
      std::unique_lock lock(mMutex);
      if (!mWake.wait(lock, stop, [&] { return mGeneration != seen; })) return;
      seen = mGeneration;
      ++mBusyWorkers;
    }
    drain(worker);
  }
}

void WorkerPool::run(std::size_t taskCount, const Job &job) {
  if (taskCount == 0) return;
  {
    std::unique_lock lock(mMutex);
    // A worker that woke late for the previous batch is still on its way out.
    mDone.wait(lock, [&] { return mBusyWorkers == 0; });
    mJob = &job;
    mTaskCount = taskCount;
    mFinishedTasks = 0;
    mNextTask.store(0, std::memory_order_relaxed);
    ++mGeneration;
  }
  mWake.notify_all();
  drain(0);
  std::unique_lock lock(mMutex);
  mDone.wait(lock, [&] { return mFinishedTasks == taskCount && mBusyWorkers == 0; });
}

}  // namespace vesk
