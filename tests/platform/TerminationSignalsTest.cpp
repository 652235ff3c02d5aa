#include "platform/TerminationSignals.h"
#include "support/SanitizerSkips.h"
#include "support/TableRows.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vesk;

namespace {

// The handler in force for `signalNumber`.
void (*handlerOf(int signalNumber))(int) {
  struct sigaction current {};
  ::sigaction(signalNumber, nullptr, &current);
  return current.sa_handler;
}

TEST(TerminationSignals, EachSignalArrivesOnTheEventLoopInsteadOfEndingTheProcess) {
  test::forEachRow({SIGTERM, SIGINT, SIGHUP}, [&](const int signalNumber) {
    const auto before = handlerOf(signalNumber);
    {
      TerminationSignals signals;
      ASSERT_TRUE(signals.install());
      QSignalSpy requested(&signals, &TerminationSignals::terminationRequested);
      ASSERT_EQ(::raise(signalNumber), 0);   // would end the test program without the handler
      test::waitUntil([&] { return !requested.isEmpty(); }, 10'000);
      ASSERT_EQ(requested.count(), 1);
      EXPECT_EQ(requested.first().at(0).toInt(), signalNumber);
      // Handled once: a second signal would take its default action and end a hung shut-down.
      EXPECT_EQ(handlerOf(signalNumber), SIG_DFL);
    }
    EXPECT_EQ(handlerOf(signalNumber), before);   // put back when the watcher goes
  });
}

// While the program starts nothing reads the signal pipe, and the start may be waiting on a read
// that never ends (a FIFO in a settings file's place): a signal then ends the process at once.
TEST(TerminationSignals, DuringTheStartASignalEndsTheProcessEvenInABlockedRead) {
  if (vesk::test::kThreadSanitizer) GTEST_SKIP() << vesk::test::kNoSignalInBlockedCall;
  QTemporaryDir dir;
  const QByteArray fifo = QFile::encodeName(dir.filePath("fifo"));
  ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TerminationSignals signals;
    if (!signals.install()) ::_exit(3);
    signals.setEndsAtOnce(true);
    const int fd = ::open(fifo.constData(), O_RDONLY);   // blocks: nobody writes
    ::_exit(fd < 0 ? 4 : 5);
  }
  // Into the open, the only place where the child sleeps; a signal before it ends the child all
  // the same.
  const auto asleep = [&] {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    const qsizetype name = line.lastIndexOf(')');  // the state follows the command's name
    return name >= 0 && line.mid(name + 2, 1) == "S";
  };
  EXPECT_TRUE(vesk::test::waitFor(asleep)) << "the child never blocked in the open";
  ASSERT_EQ(::kill(child, SIGTERM), 0);
  int status = 0;
  pid_t waited = 0;
  vesk::test::waitUntil([&] { return (waited = ::waitpid(child, &status, WNOHANG)) != 0; }, 20'000);
  if (waited == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    FAIL() << "the signal waited behind the blocked read";
  }
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

TEST(TerminationSignals, OnlyOneWatcherAtATime) {
  TerminationSignals first;
  ASSERT_TRUE(first.install());
  TerminationSignals second;
  EXPECT_FALSE(second.install());
}

}  // namespace
