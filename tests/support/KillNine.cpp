/*
 * Forks and runs the callable in the child. A close-on-exec pipe tells the parent that the kill
 * point was reached: the kill point writes one byte and then pauses forever. The parent waits for
 * that byte under a scaled timeout, then SIGKILLs and reaps the child whatever happened, and
 * reports one of three outcomes.
 */
#include "support/KillNine.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/FileUtilities.h"
#include "support/Wait.h"

namespace vesk::test {

::testing::AssertionResult forkAndKillNine(
    const std::function<void(const KillPoint &killHere)> &child, int timeoutMs) {
  int ready[2];
  // With O_CLOEXEC, a program the child executes does not inherit the pipe and hold it open.
  if (::pipe2(ready, O_CLOEXEC) != 0) {
    return ::testing::AssertionFailure() << FileUtilities::errnoText(QStringLiteral("pipe"), errno).toStdString();
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    const int error = errno;
    ::close(ready[0]);
    ::close(ready[1]);
    return ::testing::AssertionFailure() << FileUtilities::errnoText(QStringLiteral("fork"), error).toStdString();
  }
  if (pid == 0) {
    ::close(ready[0]);
    const int readyEnd = ready[1];
    // _exit skips the forked copy's atexit handlers and stdio flushing. Exit code 2 means an
    // exception, 1 means the callable returned.
    try {
      child([readyEnd] {
        (void)::write(readyEnd, "x", 1);
        for (;;) ::pause();
      });
    } catch (...) {
      ::_exit(2);
    }
    ::_exit(1);  // returned without reaching its kill point
  }
  // Only the child holds the write end now: its early end reads as end of file, not a hang.
  ::close(ready[1]);
  pollfd readable{ready[0], POLLIN, 0};
  int polled = 0;
  // Retried when a signal interrupts the wait. A result of 0 means the time ran out.
  while ((polled = ::poll(&readable, 1, scaledMs(timeoutMs))) < 0 && errno == EINTR) {
  }
  char byte = 0;
  // When the child ends early, the pipe reads as end of file: polled is 1 but read returns 0, so
  // reached is false and the message says it ended early.
  const bool reached = polled == 1 && ::read(ready[0], &byte, 1) == 1;
  ::close(ready[0]);
  ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!reached) {
    return ::testing::AssertionFailure()
           << (polled == 0 ? "the child did not reach its kill point in time"
                           : "the child ended before its kill point");
  }
  if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
    return ::testing::AssertionFailure()
           << "the child was not ended by SIGKILL (status " << status << ")";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace vesk::test
