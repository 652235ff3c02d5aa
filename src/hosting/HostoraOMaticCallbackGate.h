#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

namespace vesk {

class HostoraOMaticDelegate;

// Lets upload threads call the facade's delegate and observers only while the facade wants them
// called. Closing the gate, or changing the delegate, waits until no call is running; on the GUI
// thread the wait keeps serving the GUI thread (a callback may be waiting for it). A callback that
// changes the delegate itself does not wait for its own call.
class HostoraOMaticCallbackGate {
 public:
  void setDelegate(HostoraOMaticDelegate *delegate);
  bool hasDelegate() const;
  // Calls `fn` with the delegate while the gate is open and a delegate is set; false otherwise.
  bool withDelegate(const std::function<void(HostoraOMaticDelegate &)> &fn);
  // Calls `fn` while the gate is open; false otherwise.
  bool run(const std::function<void()> &fn);
  // No call starts after this; returns once the running ones have ended.
  void close();
  void reopen();

 private:
  // Ends a call when it leaves scope, also by an exception.
  struct CallScope {
    HostoraOMaticCallbackGate *gate;
    ~CallScope() { gate->leave(); }
  };
  bool enter();
  void leave();
  void waitForCalls(std::unique_lock<std::mutex> &lock);

  mutable std::mutex mMutex;
  std::condition_variable mCallEnded;
  HostoraOMaticDelegate *mDelegate = nullptr;
  int mCallsRunning = 0;
  bool mOpen = true;
};

}  // namespace vesk
