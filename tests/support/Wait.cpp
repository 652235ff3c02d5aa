/*
 * Polling waits for tests. Each loop checks its condition and gives up once the scaled timeout has
 * passed; otherwise it runs pending events and deferred deletions, then sleeps briefly. The
 * queued-call and window-state waits are built on waitUntil, pauseFor runs events for a fixed
 * unscaled time, and takeTime only sleeps.
 */
#include "Wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <memory>
#include <thread>

namespace vesk::test {
namespace {

void runEvents(int maxMs) {
  QCoreApplication::processEvents(QEventLoop::AllEvents, maxMs);
  // processEvents does not run deleteLater() deletions from here, so they are sent explicitly and
  // a waited-for destruction can be seen.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The state the native window of `widget` reports (it may be made anew, as on a level change).
bool waitForWindowState(const QWidget &widget, bool (QWindow::*state)() const, int timeoutMs) {
  return waitUntil(
      [&] {
        const QWindow *window = widget.window()->windowHandle();
        return window != nullptr && (window->*state)();
      },
      timeoutMs);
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
    // waitFor sleeps 50 ms between checks instead of 1 ms, so its condition is checked less often.
    if (timer.elapsed() > scaledMs(timeoutMs)) return false;
    runEvents(20);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

bool waitForQueuedCalls(int timeoutMs) {
  // Shared so that the lambda writes to live memory even if it runs after this wait has timed out
  // and returned.
  auto ran = std::make_shared<bool>(false);
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [ran] { *ran = true; }, Qt::QueuedConnection);
  return waitUntil([&] { return *ran; }, timeoutMs);
}

bool waitUntilExposed(const QWidget &widget, int timeoutMs) {
  return waitForWindowState(widget, &QWindow::isExposed, timeoutMs);
}

bool waitUntilActive(const QWidget &widget, int timeoutMs) {
  return waitForWindowState(widget, &QWindow::isActive, timeoutMs);
}

void runEventsFor(int ms) { pauseFor(scaledMs(ms)); }

void pauseFor(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    runEvents(10);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void takeTime(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

}  // namespace vesk::test
