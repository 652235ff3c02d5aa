#include "platform/X11Access.h"
#include "platform/X11ConnectionLoss.h"
#include "platform/X11ScreenGrabber.h"

#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QWidget>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>

#include <unistd.h>

namespace vesk {
namespace {

enum class Meets { Worker, GuiThread };

void PrintTo(Meets meets, std::ostream *os) {
  *os << (meets == Meets::Worker ? "a worker" : "the GUI thread");
}

// Runs in the death test's child: a connection of our own to a server of its own, which it kills;
// then `meets` grabs the screen through that connection and the event loop runs.
[[noreturn]] void loseTheServer(Meets meets) {
  ::alarm(60);   // a hang ends the child by a signal, which fails the test
  QProcess server;
  server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "320x200x24", "-nolisten", "tcp"});
  if (!server.waitForStarted() || !server.waitForReadyRead(30000)) std::_Exit(3);
  const QByteArray name = ":" + server.readLine().trimmed();
  X11ConnectionLoss::install();
  int finishing = 0;
  X11ConnectionLoss::setFinishing([&] { std::fprintf(stderr, "finishing %d\n", ++finishing); });
  auto display = X11Access::openDisplay(name);
  if (!display) std::_Exit(4);
  auto grabber = std::make_unique<X11ScreenGrabber>(display->get());
  server.kill();
  server.waitForFinished();
  const auto grab = [&] {
    const bool grabbed = grabber->grab({0, 0, 64, 64}).has_value();
    std::fprintf(stderr, "the grab %s\n", grabbed ? "worked" : "failed");
  };
  if (meets == Meets::Worker) {
    std::jthread(grab).join();
  } else {
    grab();
  }
  std::fprintf(stderr, "loss seen: %s\n", X11ConnectionLoss::happened() ? "yes" : "no");
  // libxcb writes to the server's socket with plain writes: one after the server has gone raises
  // SIGPIPE, which must not end the process (a pipe whose reader has gone stands in for it).
  int ends[2];
  if (::pipe(ends) != 0) std::_Exit(6);
  ::close(ends[0]);
  const bool failed = ::write(ends[1], "x", 1) < 0 && errno == EPIPE;
  std::fprintf(stderr, "a write to a closed socket %s\n", failed ? "fails" : "does something else");
  // The thread that met the loss is gone; another one detaches the shared memory and closes the
  // connection, as a finished recording does.
  std::jthread([&] {
    grabber.reset();
    display->reset();
  }).join();
  QEventLoop().exec();
  std::_Exit(5);  // the loop never returns: the end exits from inside it
}

// The thread that meets a lost X server first, a worker or the GUI thread, has its call fail
// instead of ending the process (Xlib's default calls exit() on that thread); the GUI thread then
// ends the program once, from its event loop, after the finishing step, with the lost display's
// exit status.
class X11ConnectionLossDeathTest : public ::testing::TestWithParam<Meets> {};

TEST_P(X11ConnectionLossDeathTest, TheCallFailsAndTheProgramEndsOnceAfterItsFinishingStep) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      loseTheServer(GetParam()), testing::ExitedWithCode(X11ConnectionLoss::kExitStatus),
      "the grab failed\nloss seen: yes\na write to a closed socket fails\n"
      ".*connection to the X server was lost.*\nfinishing 1\n"
      ".*Vesk ended after losing the connection");
}

INSTANTIATE_TEST_SUITE_P(Threads, X11ConnectionLossDeathTest,
                         testing::Values(Meets::Worker, Meets::GuiThread),
                         [](const testing::TestParamInfo<Meets> &info) {
                           return std::string(info.param == Meets::Worker ? "Worker" : "GuiThread");
                         });

// Runs in the death test's child, whose application is on the parent's server `serverPid`: kills
// the server, then shows a window as a stopped recording shows its editor. Qt's calls on its
// Xlib display never expect the null request Xlib hands out after the loss, so the GUI thread
// that meets the loss on that display ends the program there (it crashed in XChangeProperty).
[[noreturn]] void loseQtsServerWhileAWindowIsMade(qint64 serverPid) {
  ::alarm(60);
  X11ConnectionLoss::install();
  X11ConnectionLoss::setFinishing([] { std::fprintf(stderr, "finishing\n"); });
  ::kill(pid_t(serverPid), SIGKILL);
  while (::kill(pid_t(serverPid), 0) == 0) {
    // A zombie until the parent reaps it: the socket is gone once it no longer runs.
    QFile status(QStringLiteral("/proc/%1/stat").arg(serverPid));
    if (!status.open(QIODevice::ReadOnly) || status.readAll().contains(") Z ")) break;
    ::usleep(10000);
  }
  QWidget editor;
  editor.setWindowTitle(QStringLiteral("Video Preview"));
  editor.show();
  std::fprintf(stderr, "the window was made\n");
  QEventLoop().exec();
  std::_Exit(5);
}

TEST(X11ConnectionLossDeathTest, AWindowMadeOnQtsLostConnectionEndsTheProgramInOrder) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The death test runs the program again up to the statement: its application is then on the
  // server this run starts, named by the environment handed down.
  constexpr const char *kServerPid = "VESK_TEST_LOST_SERVER_PID";
  QProcess server;
  const QByteArray display = qgetenv("DISPLAY");
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  const bool child = qEnvironmentVariableIsSet(kServerPid);
  if (!child) {
    server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "320x200x24", "-nolisten", "tcp"});
    ASSERT_TRUE(server.waitForStarted() && server.waitForReadyRead(30000));
    qputenv("DISPLAY", ":" + server.readLine().trimmed());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv(kServerPid, QByteArray::number(server.processId()));
  }
  EXPECT_EXIT(loseQtsServerWhileAWindowIsMade(qEnvironmentVariableIntValue(kServerPid)),
              testing::ExitedWithCode(X11ConnectionLoss::kExitStatus),
              ".*connection to the X server was lost.*\nfinishing\n"
              ".*Vesk ended after losing the connection");
  if (child) return;
  qunsetenv(kServerPid);
  qputenv("DISPLAY", display);
  qputenv("QT_QPA_PLATFORM", platform);
  server.kill();
  server.waitForFinished();
}

}  // namespace
}  // namespace vesk
