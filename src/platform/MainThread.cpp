#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <future>
#include <memory>
#include <mutex>

namespace vesk::MainThread {

namespace {

// Held by the posting thread while Qt takes the call, and taken (and let go at once) on the GUI
// thread before the call runs. Qt's event queue orders the two already, but inside QtCore, where
// ThreadSanitizer cannot see it; through this lock it sees that the call, and everything the
// worker wrote before handing it over, reach the GUI thread in order.
std::mutex gHandOver;

void receiveHandOver() { std::lock_guard handOver(gHandOver); }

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
  // The promise lives in the queued call: if Qt drops the call unrun (the application is going
  // away), destroying it breaks the promise and the waiter is released instead of hanging.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  {
    std::lock_guard handOver(gHandOver);
    QMetaObject::invokeMethod(
        app,
        [fn = std::move(fn), done = std::move(done)] {
          receiveHandOver();
          fn();
          done->set_value();
        },
        Qt::QueuedConnection);
  }
  finished.wait();
}

}  // namespace vesk::MainThread
