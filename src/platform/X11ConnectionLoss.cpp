#include "platform/X11ConnectionLoss.h"

#include "platform/DiskFlusher.h"
#include "platform/MainThread.h"
#include "platform/PlatformLog.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QString>

#include <X11/Xlib.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace vesk::X11ConnectionLoss {
namespace {

// Qt's words when its connection breaks, just before it calls exit() on the GUI thread.
constexpr const char *kQtLossWarning = "The X11 connection broke";
// A worker stopped at the loss on a connection of another library waits this long for the GUI
// thread's end; should the GUI thread be stuck, the process ends from there.
constexpr auto kWorkerWait = std::chrono::seconds(30);

std::atomic<bool> gLost{false};
std::atomic<bool> gEndRequested{false};
std::atomic<bool> gEnding{false};
std::mutex gMutex;  // the finishing step and the watched connections
std::function<void()> gFinishing;
std::unordered_set<Display *> gWatched;
QtMessageHandler gQtHandler = nullptr;
std::once_flag gInstalled;

[[noreturn]] void endProgram() {
  if (gEnding.exchange(true)) {
    // Qt met the loss again inside the finishing step: returning would reach Qt's exit().
    std::_Exit(kExitStatus);
  }
  gLost = true;
  PlatformLog::report(
      PlatformLog::Topic::Error,
      QStringLiteral("The connection to the X server was lost: Vesk finishes its work and ends"));
  std::function<void()> finishing;
  {
    std::lock_guard lock(gMutex);
    finishing = gFinishing;
  }
  if (finishing) finishing();
  DiskFlusher::shared().waitUntilFlushed();
  PlatformLog::report(PlatformLog::Topic::Error,
                      QStringLiteral("Vesk ended after losing the connection to the X server"));
  // Not exit(): static destructors would run under workers that may still be at work.
  std::_Exit(kExitStatus);
}

// Asks the GUI thread to end the program, once, from its event loop.
void requestEnd() {
  gLost = true;
  if (gEndRequested.exchange(true)) return;
  if (QCoreApplication *app = QCoreApplication::instance())
    QMetaObject::invokeMethod(
        app, [] { endProgram(); }, Qt::QueuedConnection);
}

bool isWatched(Display *display) {
  std::lock_guard lock(gMutex);
  return gWatched.contains(display);
}

bool isQtsDisplay(Display *display) {
  const auto qts = X11Access::display();
  return qts && *qts == display;
}

// Xlib's I/O error handler, on the thread whose call met the loss. Xlib ends the process when it
// returns, unless the connection has our exit handler.
int onIOError(Display *display) {
  requestEnd();
  if (isWatched(display)) {
    // Xlib takes the display's user lock for the exit it expects and never gives it back: any
    // other thread's call on the display (the GUI thread closing a recorder's connection, once the
    // grab thread that met the loss is gone) would wait for ever.
    XUnlockDisplay(display);
    // After the loss Xlib refuses every request, and Qt, whose calls never expect that, would
    // write through the null request it gets back (a window being made as a recording stops):
    // on Qt's connection the GUI thread ends the program here.
    if (!MainThread::isMainThread() || !isQtsDisplay(display)) return 0;
  }
  if (MainThread::isMainThread()) endProgram();
  std::this_thread::sleep_for(kWorkerWait);
  std::_Exit(kExitStatus);
}

// Returning makes the call that met the loss fail instead of ending the process.
void onIOErrorExit(Display *, void *) {}

// A write to the socket of a server that has gone raises SIGPIPE, whose default action ends the
// process on the spot. Caught (and not ignored, which programs started from here would inherit),
// the write fails instead and the loss takes the road above.
void onBrokenPipe(int) {}

void onQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message) {
  if (gQtHandler) gQtHandler(type, context, message);
  if (type == QtWarningMsg && message.startsWith(QLatin1String(kQtLossWarning)) &&
      MainThread::isMainThread())
    endProgram();
}

}  // namespace

void install() {
  std::call_once(gInstalled, [] {
    struct sigaction action {};
    action.sa_handler = onBrokenPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGPIPE, &action, nullptr);
    XSetIOErrorHandler(&onIOError);
    if (auto display = X11Access::display()) watch(*display);
    gQtHandler = qInstallMessageHandler(&onQtMessage);
  });
}

void setFinishing(std::function<void()> finishing) {
  std::lock_guard lock(gMutex);
  gFinishing = std::move(finishing);
}

void watch(Display *display) {
  if (display == nullptr) return;
  std::lock_guard lock(gMutex);
  gWatched.insert(display);
  XSetIOErrorExitHandler(display, &onIOErrorExit, nullptr);
}

void forget(Display *display) {
  std::lock_guard lock(gMutex);
  gWatched.erase(display);
}

bool happened() { return gLost.load(); }

}  // namespace vesk::X11ConnectionLoss
