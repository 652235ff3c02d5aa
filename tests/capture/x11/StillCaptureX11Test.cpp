// The still capture on a real X server: the grabber's shared memory belongs to the application's
// life, not to the process's, and a display change in the middle of a selection cancels it and
// leaves one rebuilt window and one frozen picture per new display.
#include "capture/CaptureControl.h"
#include "capture/StaticScreenCapture.h"
#include "support/TempHome.h"
#include "support/Wait.h"
#include "widgets/BorderlessWindow.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <unistd.h>

namespace vesk {
namespace {

// Shared-memory segments this process created that are of `bytes` and still attached somewhere
// (by us or by the X server), from the kernel's list.
int attachedSegments(qint64 bytes) {
  QFile list(QStringLiteral("/proc/sysvipc/shm"));
  if (!list.open(QIODevice::ReadOnly)) return -1;
  list.readLine();   // the column names
  int count = 0;
  while (!list.atEnd()) {
    // key shmid perms size cpid lpid nattch ...
    const QList<QByteArray> fields = list.readLine().simplified().split(' ');
    if (fields.size() < 7) continue;
    if (fields[3].toLongLong() == bytes && fields[4].toLongLong() == getpid() && fields[6].toInt() > 0) ++count;
  }
  return count;
}

TEST(StillCaptureGrabber, SharedMemoryGoesWhenTheEventLoopEndsAndComesBackForTheNextGrab) {
  const QRectF rect(10, 10, 123, 45);   // a size no window of ours has
  const qint64 bytes = 123 * 45 * 4;
  const auto before = StaticScreenCapture::captureScreenBitmapRepWithRect(rect);
  ASSERT_TRUE(before);
  EXPECT_EQ(before->size(), QSize(123, 45));
  ASSERT_EQ(attachedSegments(bytes), 1) << "the grab goes through shared memory, kept between grabs";

  // The program's quit: the event loop ends (aboutToQuit) while Qt's X connection is still open.
  QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  qApp->exec();
  EXPECT_EQ(attachedSegments(bytes), 0) << "detached at the end of the event loop, not at process exit";

  const auto after = StaticScreenCapture::captureScreenBitmapRepWithRect(rect);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->size(), QSize(123, 45));
  EXPECT_EQ(attachedSegments(bytes), 1);
}

struct NullController : CaptureControlProtocol, CaptureFileNamer {
  int cancels = 0;
  void captureFinished(const CaptureResult &result) override {
    if (result.kind == CaptureResult::Kind::Cancelled) ++cancels;
  }
  std::expected<QString, CaptureError> imageFilePath() override {
    return captureFailure(CaptureError::Kind::NoFile, QStringLiteral("no files here"));
  }
  std::expected<QString, CaptureError> videoFilePath(const QString &) override {
    return captureFailure(CaptureError::Kind::NoFile, QStringLiteral("no files here"));
  }
};

bool xrandr(const QStringList &arguments) {
  QProcess process;
  process.start(QStringLiteral("xrandr"), arguments);
  return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

TEST(StillCaptureScreens, ADisplayChangeDuringASelectionCancelsItAndRebuildsOneWindowPerDisplay) {
  test::TempHome home;
  NullController parent;
  CaptureControl control(parent, parent);
  control.doCapture();
  ASSERT_TRUE(control.regionSelectorShowing());
  ASSERT_EQ(control.regionSelector().windows().size(), 1u);

  // The one 1280x800 root becomes two displays side by side.
  ASSERT_TRUE(xrandr({"--setmonitor", "Left", "640/150x800/200+0+0", "screen"}));
  ASSERT_TRUE(xrandr({"--setmonitor", "Right", "640/150x800/200+640+0", "none"}));
  ASSERT_TRUE(vesk::test::waitUntil([] { return QGuiApplication::screens().size() == 2; }, 10000))
      << "Qt did not see the new displays";
  EXPECT_EQ(parent.cancels, 1);
  EXPECT_FALSE(control.regionSelectorShowing());
  ASSERT_TRUE(vesk::test::waitUntil([&] { return control.regionSelector().windows().size() == 2; }, 5000));

  const std::vector<BorderlessWindow *> windows = control.regionSelector().windows();
  for (BorderlessWindow *window : windows) {
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(640, 800));
  }
  EXPECT_NE(windows[0]->geometry().topLeft(), windows[1]->geometry().topLeft());

  // The next capture freezes both displays, each into its own slot.
  control.doCapture();
  ASSERT_TRUE(control.regionSelectorShowing());
  const auto &slots = control.regionSelector().arrayScreenImages();
  ASSERT_EQ(slots.size(), 2u);
  for (const FrozenScreen &slot : slots) {
    ASSERT_TRUE(slot.image);
    EXPECT_EQ(slot.image->size(), QSize(640, 800));
  }
  control.captureSelectorCancel();
}

}  // namespace
}  // namespace vesk
