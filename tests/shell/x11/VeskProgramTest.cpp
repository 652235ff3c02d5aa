// The built program on a private X server: start-up, the capture hot key and a second start.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <csignal>
#include <dlfcn.h>
#include <functional>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "capturekit/FFmpegLibrary.h"
#include "platform/FileUtilities.h"
#include "platform/PropertyList.h"
#include "support/TableRows.h"
#include "support/Wait.h"
#include "support/program/VeskDriver.h"

namespace {

using vesk::test::scaledMs;
using vesk::test::waitFor;

class VeskProgram : public vesk::test::VeskDriver {
 protected:
  void TearDown() override {
    stop(second);
    VeskDriver::TearDown();
  }

  QProcess &first = vesk;
  QProcess second;
  qsizetype setUpsBefore = 0;

  // A start after the first: the first run's account window is FirstRunProgramTest's. The
  // program's files, its runtime folder (the single-instance socket) included, live in the test's
  // temporary home.
  void start(QProcess &process, QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels) {
    if (!QFile::exists(prefsFile())) writePrefs({{"LaunchCount", 0}});
    ASSERT_FALSE(HasFatalFailure());
    setUpsBefore = log().count("Set-up finished");
    launch(process, channels);
  }

  void stopOrFail(QProcess &process) {
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(scaledMs(10000)));
  }

  QString backupFile() const { return home.filePath("config/vesk/com.holVane.vesk_21backup.plist"); }
  // The single-instance socket: "vesk-<uid>-<display>" in the runtime folder.
  QString socketFile() const {
    const QStringList sockets = QDir(home.filePath("run")).entryList({"vesk-*"}, QDir::System);
    return sockets.isEmpty() ? QString() : home.filePath("run/" + sockets.first());
  }

  // True when another client cannot grab Ctrl+Shift+1 because Vesk holds it.
  bool captureKeyIsGrabbedElsewhere() { return keyIsGrabbedElsewhere(XK_1, ControlMask | ShiftMask); }

  // Waits for the last start's set-up to finish, then checks the hot key once. Polling with a grab
  // of our own could hold Ctrl+Shift+1 at the moment the program grabs it and make its grab fail.
  bool setUpWithCaptureKey() {
    return waitFor([&] { return log().count("Set-up finished") > setUpsBefore; }, 60000) &&
           captureKeyIsGrabbedElsewhere();
  }

  QByteArray readFile(const QString &path) const {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
};

TEST_F(VeskProgram, StartsGrabsTheCaptureKeyAndKeepsOnlyWrittenDefaults) {
  ASSERT_TRUE(openDisplay());
  start(first);
  ASSERT_TRUE(setUpWithCaptureKey()) << "Ctrl+Shift+1 never grabbed";

  pressCaptureKey();
  EXPECT_TRUE(waitFor([&] { return log().contains("OrvaneController: selectionShouldShow"); }));

  const QVariantMap stored = prefs();
  EXPECT_EQ(stored.value("PrefFormat").toInt(), 1);
  EXPECT_FALSE(stored.contains("HotKeyCaptureFlags"));
  EXPECT_FALSE(stored.contains("FeedbackName"));
  EXPECT_EQ(stored.value("ProfileConfigVersion").toInt(), 2);
  // The first run installs the default share buttons and their profiles.
  const QDir profiles(home.filePath("data/Holvane/Vesk/Profiles"));
  EXPECT_TRUE(profiles.exists("ButtonConfig.plist"));
  EXPECT_EQ(profiles.entryList({"*.plist"}, QDir::Files).size(), 4);
  stopOrFail(first);
  EXPECT_FALSE(captureKeyIsGrabbedElsewhere());
}

// Libraries that only sharing, sound and the keyring use are opened on first use, never by the
// start: once the capture key is grabbed none of them is mapped.
TEST_F(VeskProgram, StartMapsNoLibraryThatOnlyLaterRoadsUse) {
  ASSERT_TRUE(openDisplay());
  start(first);
  ASSERT_TRUE(setUpWithCaptureKey());
  const QByteArray maps = readFile(QStringLiteral("/proc/%1/maps").arg(first.processId()));
  ASSERT_FALSE(maps.isEmpty());
  for (const char *library :
       {"/libcurl", "/libgnutls.", "/libssh2.", "/libpulse", "/libsndfile.", "/libsecret-1."})
    EXPECT_FALSE(maps.contains(library)) << library << " is mapped at start";
  stopOrFail(first);
}

TEST_F(VeskProgram, SecondStartReachesTheRunningProgramAndExits) {
  ASSERT_TRUE(openDisplay());
  start(first);
  ASSERT_TRUE(setUpWithCaptureKey());
  start(second);
  ASSERT_TRUE(second.waitForFinished(scaledMs(15000)));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(first.state(), QProcess::Running);
  // The running program answers with its already-running window.
  EXPECT_TRUE(waitFor([&] {
    QProcess search;
    search.start("xdotool", {"search", "--name", "^Vesk Is Already Running$"});
    search.waitForFinished();
    return !search.readAllStandardOutput().trimmed().isEmpty();
  }));
}

// (The very first start has nothing to back up: FirstRunProgramTest.)
TEST_F(VeskProgram, PreferencesBackupIsMadeOnceAndNeverRefreshed) {
  ASSERT_TRUE(openDisplay());
  start(first);
  ASSERT_TRUE(waitFor([&] { return QFile::exists(backupFile()); }));
  ASSERT_TRUE(setUpWithCaptureKey());
  const QByteArray backup = readFile(backupFile());
  stopOrFail(first);

  start(first);
  ASSERT_TRUE(setUpWithCaptureKey());
  stopOrFail(first);
  EXPECT_EQ(readFile(backupFile()), backup);
  EXPECT_NE(readFile(prefsFile()), backup);
}

TEST_F(VeskProgram, TerminationSignalsEndVeskThroughItsNormalShutDown) {
  ASSERT_TRUE(openDisplay());
  vesk::test::forEachRow({SIGTERM, SIGINT, SIGHUP}, [&](const int signalNumber) {
    QFile::remove(logFile());
    start(first);
    ASSERT_TRUE(setUpWithCaptureKey());
    ASSERT_FALSE(socketFile().isEmpty());
    ASSERT_EQ(::kill(first.processId(), signalNumber), 0);
    ASSERT_TRUE(first.waitForFinished(scaledMs(15000)));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_TRUE(log().contains("AC dealloc -- app quitting"));
    EXPECT_TRUE(socketFile().isEmpty()) << "the single-instance socket is left behind";
    EXPECT_FALSE(captureKeyIsGrabbedElsewhere());
  });
}

// A copy that ends on a fault of its own fails the test that drove it, saying how it ended: its
// log just stops, and what the test waited for would otherwise be all it reports.
TEST_F(VeskProgram, AnEndOnAFaultFailsTheTestAndNamesTheSignal) {
  ASSERT_TRUE(openDisplay());
  start(first);
  ASSERT_TRUE(setUpWithCaptureKey());
  EXPECT_NONFATAL_FAILURE(
      {
        ::kill(pid_t(first.processId()), SIGSEGV);
        waitFor([&] { return first.state() == QProcess::NotRunning; });
      },
      "the program ended with signal 11 (Segmentation fault)");
}

// A window that goes while the driver looks for another (xdotool walks the window tree and ends on
// the X error) must not make the one it looks for seem gone: the program's windows come and go as
// tests look for theirs.
TEST_F(VeskProgram, WindowsGoingMeanwhileDoNotHideTheWindowLookedFor) {
  ASSERT_TRUE(openDisplay());
  const QRect frame(40, 50, 300, 200);
  const Window steady = XCreateSimpleWindow(display, DefaultRootWindow(display), frame.x(), frame.y(),
                                            frame.width(), frame.height(), 0, 0, 0);
  XStoreName(display, steady, "Steady Window");
  XMapWindow(display, steady);
  XSync(display, False);

  std::jthread churn([name = displayName](std::stop_token stop) {
    Display *own = XOpenDisplay(name.constData());
    if (own == nullptr) return;
    while (!stop.stop_requested()) {
      std::vector<Window> windows;
      for (int i = 0; i < 50; ++i) {
        windows.push_back(XCreateSimpleWindow(own, DefaultRootWindow(own), 0, 0, 10, 10, 0, 0, 0));
        XMapWindow(own, windows.back());
      }
      XSync(own, False);
      for (const Window window : windows) XDestroyWindow(own, window);
      XSync(own, False);
    }
    XCloseDisplay(own);
  });
  for (int look = 0; look < 10; ++look) {
    EXPECT_TRUE(windowShowing("Steady Window")) << "look " << look;
    EXPECT_EQ(windowFrame("Steady Window"), frame) << "look " << look;
  }
}

TEST_F(VeskProgram, ASecondStartNeverRunsBesideACopyThatDoesNotAnswer) {
  ASSERT_TRUE(openDisplay());
  start(first);
  ASSERT_TRUE(setUpWithCaptureKey());
  ASSERT_EQ(::kill(first.processId(), SIGSTOP), 0);   // stopped: it cannot answer
  start(second, QProcess::SeparateChannels);
  const bool ended = second.waitForFinished(scaledMs(20000));
  ::kill(first.processId(), SIGCONT);
  ASSERT_TRUE(ended) << "the second start went on running";
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 2);
  EXPECT_TRUE(second.readAllStandardError().contains("already running but did not answer"));
  EXPECT_EQ(first.state(), QProcess::Running);
}

// Started with no display to reach, the program says that it needs one and ends with a status of
// its own: no abort, no core, no advice to reinstall it.
TEST_F(VeskProgram, WithoutADisplayItSaysItNeedsOneAndEnds) {
  ASSERT_TRUE(openDisplay());
  // Where no X server answers: the display of a loopback port the test holds without listening
  // (a stopped server's number could be taken by another server at once), so a connection is
  // refused there.
  const vesk::FileDescriptor held(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  ASSERT_TRUE(held);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(held.get(), reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
  ASSERT_EQ(::getsockname(held.get(), reinterpret_cast<sockaddr *>(&address), &length), 0);
  const int port = ntohs(address.sin_port);
  ASSERT_GT(port, 6000);
  const QString nobody = QStringLiteral("127.0.0.1:%1").arg(port - 6000);
  const struct {
    const char *why;
    std::function<void(QProcessEnvironment &)> environment;
  } starts[] = {
      {"DISPLAY unset", [](QProcessEnvironment &env) { env.remove("DISPLAY"); }},
      {"no server at DISPLAY",
       [&nobody](QProcessEnvironment &env) { env.insert("DISPLAY", nobody); }},
  };
  vesk::test::forEachRow(starts, [&](const auto &noDisplay) {
    SCOPED_TRACE(noDisplay.why);
    adjustProgramEnvironment = noDisplay.environment;
    QProcess started;
    start(started, QProcess::SeparateChannels);
    ASSERT_TRUE(started.waitForFinished(scaledMs(15000))) << "it went on running";
    EXPECT_EQ(started.exitStatus(), QProcess::NormalExit) << "ended by a signal";
    EXPECT_EQ(started.exitCode(), 1);
    const QByteArray said = started.readAllStandardError();
    EXPECT_TRUE(said.contains("vesk: Vesk needs an X11 display")) << said.constData();
    EXPECT_FALSE(said.contains("Reinstalling")) << said.constData();
  });
}

}  // namespace

// FFmpeg is opened only after start-up; when it cannot be used the program still says so and ends,
// as it did when it was linked. A copy of Xlib under libavutil's name stands for a broken install:
// it opens, but holds none of FFmpeg's functions.
TEST_F(VeskProgram, UnusableMovieLibrariesEndTheProgramWithAnAlert) {
  ASSERT_TRUE(openDisplay());
  QTemporaryDir libraries;
  Dl_info xlib{};
  ASSERT_NE(dladdr(reinterpret_cast<void *>(&XOpenDisplay), &xlib), 0);
  const QString fake = libraries.filePath(
      QString::fromLatin1(vesk::FFmpegLibrary::sonames()[vesk::FFmpegLibrary::LibAVUtil]));
  ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(xlib.dli_fname), fake));
  const QByteArray searchPath = qgetenv("LD_LIBRARY_PATH");
  qputenv("LD_LIBRARY_PATH", libraries.path().toLocal8Bit());
  start(first);
  qputenv("LD_LIBRARY_PATH", searchPath);
  ASSERT_TRUE(setUpWithCaptureKey()) << "the start must not wait for FFmpeg";

  ASSERT_TRUE(waitFor([&] { return windowShowing("FFmpeg Version 5.1 is required"); }));
  keepScreenshot(windowFrame("FFmpeg Version 5.1 is required"), "movie-library-gate.png");
  ASSERT_EQ(atspi({"press", "OK"}), 0);
  ASSERT_TRUE(first.waitForFinished(scaledMs(15000)));
  EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(first.exitCode(), 0);
}
