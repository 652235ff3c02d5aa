#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace vesk::MainThread {

namespace {

// Held by the posting thread while Qt takes the call, and taken (and let go at once) on the GUI
// thread before the call runs. Qt's event queue orders the two already, but inside QtCore, where
// ThreadSanitizer cannot see it; through this lock it sees that the call, and everything the
// worker wrote before handing it over, reach the GUI thread in order.
std::mutex gHandOver;

void receiveHandOver() { std::lock_guard handOver(gHandOver); }

// What a waiting worker and the GUI thread share for one call. A mutex and a condition variable
// rather than a std::promise, whose wait ThreadSanitizer cannot follow into the C++ library.
class Completion {
 public:
  void finish() {
    {
      std::lock_guard lock(mMutex);
      mFinished = true;
    }
    mChanged.notify_all();
  }
  void wait() {
    std::unique_lock lock(mMutex);
    mChanged.wait(lock, [this] { return mFinished; });
  }

 private:
  std::mutex mMutex;
  std::condition_variable mChanged;
  bool mFinished = false;
};

// Lives in the queued call and finishes the completion when the call has run, or when it is
// destroyed unrun (Qt drops queued calls when the application goes away), so the waiter is always
// released instead of hanging.
class FinishWhenGone {
 public:
  explicit FinishWhenGone(std::shared_ptr<Completion> completion) : mCompletion(std::move(completion)) {}
  FinishWhenGone(FinishWhenGone &&) noexcept = default;
  FinishWhenGone &operator=(FinishWhenGone &&) noexcept = default;
  ~FinishWhenGone() { finish(); }
  void finish() const {
    if (mCompletion) mCompletion->finish();
  }

 private:
  std::shared_ptr<Completion> mCompletion;
};

// One step of runUnlessStopped: whoever comes first, the GUI thread taking it or the stop, decides
// under the mutex whether it runs.
class StoppableStep {
 public:
  enum class State { Queued, Running, Done, Dropped };

  // GUI thread: true when the step may run (it is marked running).
  bool begin() {
    std::lock_guard lock(mMutex);
    if (mState != State::Queued) return false;
    mState = State::Running;
    return true;
  }
  void finish() { settle(State::Done); }
  // Any thread: a step not begun yet never will be.
  void drop() { settle(State::Dropped); }
  // True when the step ran.
  bool wait() {
    std::unique_lock lock(mMutex);
    mChanged.wait(lock, [this] { return mState == State::Done || mState == State::Dropped; });
    return mState == State::Done;
  }

 private:
  void settle(State end) {
    {
      std::lock_guard lock(mMutex);
      if (mState == State::Done || mState == State::Dropped) return;
      if (end == State::Dropped && mState == State::Running) return;
      mState = end;
    }
    mChanged.notify_all();
  }

  std::mutex mMutex;
  std::condition_variable mChanged;
  State mState = State::Queued;
};

// Lives in the queued call: a call Qt destroys unrun still frees its waiter.
class DropWhenGone {
 public:
  explicit DropWhenGone(std::shared_ptr<StoppableStep> step) : mStep(std::move(step)) {}
  DropWhenGone(DropWhenGone &&) noexcept = default;
  DropWhenGone &operator=(DropWhenGone &&) noexcept = default;
  ~DropWhenGone() {
    if (mStep) mStep->drop();
  }

 private:
  std::shared_ptr<StoppableStep> mStep;
};

// Requested by beginEnding(), never reset.
std::stop_source gEnding;

// Hands `fn` over as runUnlessStopped() does, dropped also at the ending when it asks the user.
bool handOverUnlessStopped(std::function<void()> fn, std::stop_token stop, bool asksUser) {
  if (!fn || stop.stop_requested() || (asksUser && gEnding.stop_requested())) return false;
  QCoreApplication *app = QCoreApplication::instance();
  if (app == nullptr) {
    qWarning("MainThread: a step handed over without an application object is dropped");
    return false;
  }
  if (isMainThread()) {
    fn();
    return true;
  }
  auto step = std::make_shared<StoppableStep>();
  // Run on the thread that requests the stop (or the ending), which may be the GUI thread about to
  // join this one; at once when it came before.
  const auto drop = [step] { step->drop(); };
  const std::stop_callback dropAtStop(stop, drop);
  const std::stop_callback dropAtEnding(asksUser ? gEnding.get_token() : std::stop_token(), drop);
  {
    std::lock_guard handOver(gHandOver);
    QMetaObject::invokeMethod(
        app,
        [fn = std::move(fn), step, gone = DropWhenGone(step)] {
          receiveHandOver();
          if (!step->begin()) return;
          fn();
          step->finish();
        },
        Qt::QueuedConnection);
  }
  return step->wait();
}

}  // namespace

bool isMainThread() {
  const QCoreApplication *app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

void run(std::function<void()> fn, Wait wait) {
  if (!fn) {
    return;
  }
  QCoreApplication *app = QCoreApplication::instance();
  if (app == nullptr) {
    qWarning("MainThread::run without an application object; the call is dropped");
    return;
  }
  if (isMainThread()) {
    fn();
    return;
  }
  if (wait == Wait::No) {
    std::lock_guard handOver(gHandOver);
    QMetaObject::invokeMethod(
        app,
        [fn = std::move(fn)] {
          receiveHandOver();
          fn();
        },
        Qt::QueuedConnection);
    return;
  }
  auto completion = std::make_shared<Completion>();
  {
    std::lock_guard handOver(gHandOver);
    QMetaObject::invokeMethod(
        app,
        [fn = std::move(fn), done = FinishWhenGone(completion)] {
          receiveHandOver();
          fn();
          done.finish();
        },
        Qt::QueuedConnection);
  }
  completion->wait();
}

bool runUnlessStopped(std::function<void()> fn, std::stop_token stop) {
  return handOverUnlessStopped(std::move(fn), std::move(stop), false);
}

void beginEnding() { gEnding.request_stop(); }

bool endingHasBegun() { return gEnding.stop_requested(); }

bool askUser(std::function<void()> fn, std::stop_token stop) {
  return handOverUnlessStopped(std::move(fn), std::move(stop), true);
}

void waitServing(const std::function<bool()> &done) {
  const bool serve = isMainThread();
  while (!done()) {
    if (serve) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace vesk::MainThread
