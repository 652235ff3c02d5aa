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

void waitServing(const std::function<bool()> &done) {
  const bool serve = isMainThread();
  while (!done()) {
    if (serve) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace vesk::MainThread
