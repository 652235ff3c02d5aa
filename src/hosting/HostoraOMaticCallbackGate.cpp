/*
 * Lets delegate calls run only while the gate is open, and makes setDelegate and close wait until
 * calls already running on other threads end. A mutex guards the open flag, the delegate and the
 * running-call count, and a condition variable is signalled at each call's end. A thread-local
 * count lets a callback that closes or re-points its own gate skip waiting for itself.
 */
#include "hosting/HostoraOMaticCallbackGate.h"

#include "platform/MainThread.h"

namespace vesk {

namespace {
// Gate calls running on this thread (a callback that closes or re-points its own gate).
thread_local int tCallsOnThisThread = 0;
}  // namespace

bool HostoraOMaticCallbackGate::enter() {
  std::lock_guard lock(mMutex);
  if (!mOpen) return false;
  ++mCallsRunning;
  ++tCallsOnThisThread;
  return true;
}

void HostoraOMaticCallbackGate::leave() {
  {
    std::lock_guard lock(mMutex);
    --mCallsRunning;
    --tCallsOnThisThread;
  }
  mCallEnded.notify_all();
}

void HostoraOMaticCallbackGate::waitForCalls(std::unique_lock<std::mutex> &lock) {
  // Without subtracting this thread's calls, a wait from inside a callback would wait for itself
  // forever.
  const auto othersRunning = [this] { return mCallsRunning > tCallsOnThisThread; };
  if (!MainThread::isMainThread()) {
    mCallEnded.wait(lock, [&] { return !othersRunning(); });
    return;
  }
  // On the main thread the lock is dropped and waitServing keeps serving it while it checks, so a
  // callback waiting for the GUI thread can finish.
  while (othersRunning()) {
    lock.unlock();
    MainThread::waitServing([&] {
      std::lock_guard check(mMutex);
      return !othersRunning();
    });
    lock.lock();
  }
}

void HostoraOMaticCallbackGate::setDelegate(HostoraOMaticDelegate *delegate) {
  std::unique_lock lock(mMutex);
  if (mDelegate == delegate) return;
  mDelegate = delegate;
  // Waits after the switch, so calls that start from now on already get the new delegate.
  waitForCalls(lock);
}

bool HostoraOMaticCallbackGate::hasDelegate() const {
  std::lock_guard lock(mMutex);
  return mOpen && mDelegate != nullptr;
}

bool HostoraOMaticCallbackGate::withDelegate(const std::function<void(HostoraOMaticDelegate &)> &fn) {
  HostoraOMaticDelegate *delegate = nullptr;
  {
    std::lock_guard lock(mMutex);
    // The pointer is read and the call counted under one lock, so setDelegate cannot return
    // between the two.
    if (!mOpen || mDelegate == nullptr) return false;
    delegate = mDelegate;
    ++mCallsRunning;
    ++tCallsOnThisThread;
  }
  const CallScope scope{this};
  fn(*delegate);
  return true;
}

bool HostoraOMaticCallbackGate::run(const std::function<void()> &fn) {
  if (!enter()) return false;
  const CallScope scope{this};
  fn();
  return true;
}

void HostoraOMaticCallbackGate::reopen() {
  std::lock_guard lock(mMutex);
  mOpen = true;
}

void HostoraOMaticCallbackGate::close() {
  std::unique_lock lock(mMutex);
  // Closing first turns new calls away; then the wait covers the calls already inside.
  mOpen = false;
  waitForCalls(lock);
}

}  // namespace vesk
