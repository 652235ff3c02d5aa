#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <future>
#include <memory>

namespace vesk::MainThread {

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
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
    return;
  }
  // The promise lives in the queued call: if Qt drops the call unrun (the application is going
  // away), destroying it breaks the promise and the waiter is released instead of hanging.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  QMetaObject::invokeMethod(
      app,
      [fn = std::move(fn), done = std::move(done)] {
        fn();
        done->set_value();
      },
      Qt::QueuedConnection);
  finished.wait();
}

}  // namespace vesk::MainThread
