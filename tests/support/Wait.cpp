#include "Wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <thread>

namespace vesk::test {
namespace {

void runEvents(int maxMs) {
  QCoreApplication::processEvents(QEventLoop::AllEvents, maxMs);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

bool waitUntil(const std::function<bool()> &done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > scaledMs(timeoutMs)) return false;
    runEvents(10);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool waitFor(const std::function<bool()> &condition, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > scaledMs(timeoutMs)) return false;
    runEvents(20);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

void runEventsFor(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < scaledMs(ms)) {
    runEvents(10);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace vesk::test
