// The built program on a private X server: start-up, the capture hot key and a second start.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <csignal>
#include <functional>
#include <signal.h>
#include <sys/stat.h>

#include "platform/PropertyList.h"
#include "support/Wait.h"
#include "support/ProgramEnvironment.h"

namespace {

using vesk::test::scaledMs;
using vesk::test::waitFor;

int grabErrors = 0;
int countErrors(Display *, XErrorEvent *) {
  ++grabErrors;
  return 0;
}

class VeskProgram : public ::testing::Test {
 protected:
  QTemporaryDir home;
  Display *display = XOpenDisplay(nullptr);

  void TearDown() override {
    for (QProcess *p : {&first, &second}) {
      if (p->state() != QProcess::NotRunning) {
        p->terminate();
        if (!p->waitForFinished(scaledMs(5000))) {
          p->kill();
          p->waitForFinished();
        }
      }
    }
    if (display) {
      XCloseDisplay(display);
    }
  }

  QProcess first;
  QProcess second;
  qsizetype setUpsBefore = 0;

  // The program's files, its runtime folder (the single-instance socket) included, live in the
  // test's temporary home.
  // A start after the first: the first run's account window is FirstRunProgramTest's.
  void start(QProcess &process, QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels) {
    if (!QFile::exists(prefsFile())) {
      QDir(home.path()).mkpath("config/vesk");
      ASSERT_TRUE(vesk::PropertyList::writeFile(prefsFile(), QVariantMap{{"LaunchCount", 0}},
                                                vesk::PlistFormat::Xml));
    }
    QDir(home.path()).mkpath("run");
    QFile::setPermissions(home.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = vesk::test::programEnvironment(home);
    env.insert("XDG_RUNTIME_DIR", home.filePath("run"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(channels);
    setUpsBefore = readFile(mainLog()).count("Set-up finished");
    process.start(VESK_PROGRAM, {});
    ASSERT_TRUE(process.waitForStarted());
  }

  void stop(QProcess &process) {
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(scaledMs(10000)));
  }

  QString prefsFile() const { return home.filePath("config/vesk/com.holVane.vesk.plist"); }
  QString backupFile() const { return home.filePath("config/vesk/com.holVane.vesk_21backup.plist"); }
  QString mainLog() const { return home.filePath("state/vesk/logs/Vesk.log"); }
  // The single-instance socket: "vesk-<uid>-<display>" in the runtime folder.
  QString socketFile() const {
    const QStringList sockets = QDir(home.filePath("run")).entryList({"vesk-*"}, QDir::System);
    return sockets.isEmpty() ? QString() : home.filePath("run/" + sockets.first());
  }

  QVariantMap prefs() const {
    auto read = vesk::PropertyList::readFile(prefsFile());
    return read ? read->toMap() : QVariantMap();
  }

  // True when another client cannot grab Ctrl+Shift+1 because Vesk holds it.
  bool captureKeyIsGrabbedElsewhere() {
    const KeyCode one = XKeysymToKeycode(display, XK_1);
    grabErrors = 0;
    auto old = XSetErrorHandler(countErrors);
    XGrabKey(display, one, ControlMask | ShiftMask, DefaultRootWindow(display), True, GrabModeAsync,
             GrabModeAsync);
    XSync(display, False);
    XSetErrorHandler(old);
    if (grabErrors == 0) {
      XUngrabKey(display, one, ControlMask | ShiftMask, DefaultRootWindow(display));
      XSync(display, False);
      return false;
    }
    return true;
  }

  // Waits for the last start's set-up to finish, then checks the hot key once. Polling with a grab
  // of our own could hold Ctrl+Shift+1 at the moment the program grabs it and make its grab fail.
  bool setUpWithCaptureKey() {
    return waitFor([&] { return readFile(mainLog()).count("Set-up finished") > setUpsBefore; }, 60000) &&
           captureKeyIsGrabbedElsewhere();
  }

  void pressCaptureKey() {
    const KeyCode ctrl = XKeysymToKeycode(display, XK_Control_L);
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    const KeyCode one = XKeysymToKeycode(display, XK_1);
    for (KeyCode k : {ctrl, shift, one}) XTestFakeKeyEvent(display, k, True, CurrentTime);
    for (KeyCode k : {one, shift, ctrl}) XTestFakeKeyEvent(display, k, False, CurrentTime);
    XSync(display, False);
  }

  QByteArray readFile(const QString &path) const {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
};

TEST_F(VeskProgram, StartsGrabsTheCaptureKeyAndKeepsOnlyWrittenDefaults) {
  ASSERT_NE(display, nullptr);
  start(first);
  ASSERT_TRUE(setUpWithCaptureKey()) << "Ctrl+Shift+1 never grabbed";

  pressCaptureKey();
  EXPECT_TRUE(waitFor([&] { return readFile(mainLog()).contains("OrvaneController: selectionShouldShow"); }));

  const QVariantMap stored = prefs();
  EXPECT_EQ(stored.value("PrefFormat").toInt(), 1);
  EXPECT_FALSE(stored.contains("HotKeyCaptureFlags"));
  EXPECT_FALSE(stored.contains("FeedbackName"));
  EXPECT_EQ(stored.value("ProfileConfigVersion").toInt(), 2);
  // The first run installs the default share buttons and their profiles.
  const QDir profiles(home.filePath("data/Holvane/Vesk/Profiles"));
  EXPECT_TRUE(profiles.exists("ButtonConfig.plist"));
  EXPECT_EQ(profiles.entryList({"*.plist"}, QDir::Files).size(), 4);
  stop(first);
  EXPECT_FALSE(captureKeyIsGrabbedElsewhere());
}

TEST_F(VeskProgram, SecondStartReachesTheRunningProgramAndExits) {
  ASSERT_NE(display, nullptr);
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
    search.start("xdotool", {"search", "--name", "^AlreadyRunningSun$"});
    search.waitForFinished();
    return !search.readAllStandardOutput().trimmed().isEmpty();
  }));
}

// (The very first start has nothing to back up: FirstRunProgramTest.)
TEST_F(VeskProgram, PreferencesBackupIsMadeOnceAndNeverRefreshed) {
  ASSERT_NE(display, nullptr);
  start(first);
  ASSERT_TRUE(waitFor([&] { return QFile::exists(backupFile()); }));
  ASSERT_TRUE(setUpWithCaptureKey());
  const QByteArray backup = readFile(backupFile());
  stop(first);

  start(first);
  ASSERT_TRUE(setUpWithCaptureKey());
  stop(first);
  EXPECT_EQ(readFile(backupFile()), backup);
  EXPECT_NE(readFile(prefsFile()), backup);
}

TEST_F(VeskProgram, TerminationSignalsEndVeskThroughItsNormalShutDown) {
  ASSERT_NE(display, nullptr);
  for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    QFile::remove(mainLog());
    start(first);
    ASSERT_TRUE(setUpWithCaptureKey());
    ASSERT_FALSE(socketFile().isEmpty());
    ASSERT_EQ(::kill(first.processId(), signalNumber), 0);
    ASSERT_TRUE(first.waitForFinished(scaledMs(15000)));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_TRUE(readFile(mainLog()).contains("AC dealloc -- app quitting"));
    EXPECT_TRUE(socketFile().isEmpty()) << "the single-instance socket is left behind";
    EXPECT_FALSE(captureKeyIsGrabbedElsewhere());
  }
}

// A FIFO in the button file's place once hung the start for ever (and SIGTERM with it), a link to
// /dev/zero had it read gigabytes: the start reads neither, leaves both as they are and ends
// normally on a signal.
TEST_F(VeskProgram, AFifoOrADeviceInPlaceOfTheButtonFileNeverHoldsUpTheStart) {
  ASSERT_NE(display, nullptr);
  const QString buttons = home.filePath("data/Holvane/Vesk/Profiles/ButtonConfig.plist");
  // Settings of this version: no upgrade installs default buttons before the file is read.
  QDir(home.path()).mkpath("config/vesk");
  ASSERT_TRUE(vesk::PropertyList::writeFile(
      prefsFile(), QVariantMap{{"LaunchCount", 1}, {"ProfileConfigVersion", 2}, {"ButtonConfigVersion", 1}},
      vesk::PlistFormat::Xml));
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a link to /dev/zero");
    QDir().mkpath(QFileInfo(buttons).path());
    QFile::remove(buttons);
    if (fifo) {
      ASSERT_EQ(::mkfifo(QFile::encodeName(buttons).constData(), 0600), 0);
    } else {
      ASSERT_TRUE(QFile::link("/dev/zero", buttons));
    }
    start(first);
    ASSERT_TRUE(setUpWithCaptureKey());
    stop(first);
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    const QFileInfo left(buttons);
    EXPECT_TRUE(fifo ? !left.isFile() && left.exists() : left.isSymLink());
  }
}

TEST_F(VeskProgram, ASecondStartNeverRunsBesideACopyThatDoesNotAnswer) {
  ASSERT_NE(display, nullptr);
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

}  // namespace
