#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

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
  QMetaObject::invokeMethod(app, std::move(fn),
                            wait == Wait::Yes ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

}  // namespace vesk::MainThread
