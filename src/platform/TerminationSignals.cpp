/*
 * Installs one-shot handlers for three termination signals; each handler writes the signal number
 * into a non-blocking pipe, and what a QSocketNotifier reads from that pipe becomes
 * terminationRequested(). Globals carry the write end, the replaced actions and the ends-at-once
 * switch, because a handler reaches nothing else. The destructor restores the saved actions and
 * clears both globals.
 */
#include "platform/TerminationSignals.h"

#include <QSocketNotifier>
#include <QString>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace vesk {

namespace {

constexpr std::array kSignals = {SIGTERM, SIGINT, SIGHUP};

// The pipe's write end for the handler; -1 when no instance is installed.
std::atomic<int> gWriteFd = -1;
std::array<struct sigaction, kSignals.size()> gPrevious{};
// The handler reads this, so it is atomic like gWriteFd.
std::atomic<bool> gEndsAtOnce = false;

void onSignal(int signalNumber) {
  if (gEndsAtOnce.load()) {
    // The handler was installed for one delivery, so the action is the default again: raised now,
    // the signal is delivered as the handler returns and ends the process.
    ::raise(signalNumber);
    return;
  }
  // write() may change errno, which the interrupted code could be about to read.
  const int saved = errno;
  const int fd = gWriteFd.load();
  if (fd >= 0) {
    // Every signal in kSignals fits in one byte, so one byte per delivery is enough.
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    // Non-blocking: when the pipe is full a request is pending already.
    [[maybe_unused]] const ssize_t ignored = ::write(fd, &number, 1);
  }
  errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent) {}

TerminationSignals::~TerminationSignals() {
  if (mInstalled) {
    for (size_t i = 0; i < kSignals.size(); ++i) {
      ::sigaction(kSignals[i], &gPrevious[i], nullptr);
    }
    gWriteFd = -1;
    gEndsAtOnce = false;
  }
  mNotifier.reset();
}

std::expected<void, QString> TerminationSignals::install() {
  if (mInstalled) {
    return {};
  }
  // gWriteFd is the process-wide marker that some instance already holds the handlers.
  if (gWriteFd.load() >= 0) {
    return std::unexpected(QStringLiteral("termination signals are already taken"));
  }
  int fds[2] = {-1, -1};
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    return std::unexpected(FileUtilities::errnoText(QStringLiteral("signal pipe"), errno));
  }
  mReadEnd.reset(fds[0]);
  mWriteEnd.reset(fds[1]);
  // Set before any handler is installed, so the first delivery already finds the pipe.
  gWriteFd = mWriteEnd.get();
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESETHAND restores the default action after one delivery; SA_RESTART keeps interrupted
  // system calls from failing with EINTR.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (size_t i = 0; i < kSignals.size(); ++i) {
    if (::sigaction(kSignals[i], &action, &gPrevious[i]) != 0) {
      const int error = errno;
      // Handlers already swapped in are put back, so a failed install leaves them as they were.
      for (size_t j = 0; j < i; ++j) {
        ::sigaction(kSignals[j], &gPrevious[j], nullptr);
      }
      gWriteFd = -1;
      return std::unexpected(FileUtilities::errnoText(QStringLiteral("signal handler"), error));
    }
  }
  mInstalled = true;
  mNotifier = std::make_unique<QSocketNotifier>(mReadEnd.get(), QSocketNotifier::Read);
  connect(mNotifier.get(), &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
  return {};
}

void TerminationSignals::setEndsAtOnce(bool endsAtOnce) { gEndsAtOnce = endsAtOnce; }

void TerminationSignals::readPipe() {
  unsigned char numbers[16];
  for (;;) {
    // The read end is non-blocking, so the loop drains every queued number and stops once the pipe
    // is empty.
    const ssize_t got = ::read(mReadEnd.get(), numbers, sizeof numbers);
    if (got <= 0) {
      if (got < 0 && errno == EINTR) {
        continue;
      }
      return;
    }
    for (ssize_t i = 0; i < got; ++i) {
      Q_EMIT terminationRequested(numbers[i]);
    }
  }
}

}  // namespace vesk
