// The upload window on a real X server while a share runs: the share monitor reports from a share
// thread, the window appears beside the sun with the share's texts, lingers and hides, comes back
// when the real pointer nears the sun, and its cancel button stops the upload once the user has
// answered "Stop Upload" with the keyboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QScreen>
#include <functional>
#include <thread>

#include "core/NotificationNames.h"
#include "platform/ScreenGeometry.h"
#include "platform/NotificationCenter.h"
#include "sharing/ShareHandlerBase.h"
#include "sharing/ShareManagerObserver.h"
#include "sharing/ShareMonitor.h"
#include "support/ModalDialogs.h"
#include "sharing/ShareMonitorPresenter.h"
#include "destinations/file/FileProfile.h"
#include "launcher/LauncherTestSupport.h"
#include "launcher/UploadStatusView.h"
#include "widgets/BorderlessWindow.h"

// Last: Xlib defines macros (None, Status, ...) that clash with our own names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include "support/Wait.h"

namespace vesk {
namespace {

// The window's rectangle on the root window and whether it is mapped, as the X server has it.
struct XWindowState {
  QRect rect;
  bool viewable = false;
};

XWindowState stateOf(Display *display, Window window) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes)) return {};
  Window child = 0;
  int rootX = 0, rootY = 0;
  XTranslateCoordinates(display, window, attributes.root, 0, 0, &rootX, &rootY, &child);
  return {QRect(rootX, rootY, attributes.width, attributes.height), attributes.map_state == IsViewable};
}

using vesk::test::waitFor;

class LauncherUploadX11 : public ::testing::Test {
 protected:
  test::LauncherHome home;
  Display *display = XOpenDisplay(nullptr);   // the user's hands: pointer and keys through XTest
  test::RecordingController controller{home.defaults};
  test::QuietObserver observer;
  test::QuietPresenter presenter;
  CaptureInfo::Ptr capture = CaptureInfo::create();
  std::shared_ptr<FileProfile> profile = std::make_shared<FileProfile>();

  void TearDown() override {
    if (display) XCloseDisplay(display);
  }

  void movePointer(QPoint to) {
    XTestFakeMotionEvent(display, -1, to.x(), to.y(), CurrentTime);
    XSync(display, False);  // the pointer is there for whoever asks the server next
  }

  void click() {
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
  }

  // A progress report as a share thread makes it.
  void report(qint64 sent, qint64 total) {
    std::jthread share([&] {
      NotificationCenter::defaultCenter().post(QString::fromLatin1(SHShareUpdateProgress), nullptr,
                                               {{ShareHandlerBase::kCaptureInfo, QVariant::fromValue(capture)},
                                                {ShareHandlerBase::kProfile, QVariant::fromValue(Profile::Ptr(profile))},
                                                {ShareHandlerBase::kProgress, float(100.0 * sent / total)},
                                                {ShareHandlerBase::kBytesSent, sent},
                                                {ShareHandlerBase::kTotalSize, total}});
    });
  }
};

TEST_F(LauncherUploadX11, AShareShowsBesideTheSunComesBackOnHoverAndItsCancelAsksFirst) {
  ASSERT_NE(display, nullptr);
  home.defaults.setBool(true, "SkipSplashScreen");
  movePointer({10, 790});   // far from the sun in the top-right corner
  // The live screens and the live pointer; only the clock of the launcher is the real one too.
  SunLauncher launcher(controller, home.defaults, SunLauncher::HideUpdateMenuItem::Yes);
  ShareMonitor monitor(observer, presenter, &launcher);
  int cancels = 0;
  launcher.setUploadControlDelegate([&] {
    ++cancels;
    return std::optional<QString>();
  });
  capture->setTitle("shot");
  profile->setFilePath(home.home.path());

  // The first reports: the window appears, centred 220 and 60 pixels off the sun's corner.
  report(0, 1);
  report(1000000, 2000000);
  UploadStatusView *view = launcher.uploadStatusView();
  const Window window = Window(view->window()->winId());
  ASSERT_TRUE(waitFor([&] { return stateOf(display, window).viewable; }, 5000));
  const QPointF centre = ScreenGeometry::yUpToQt(launcher.screenLocationForProgress());
  const QRectF onScreen = stateOf(display, window).rect;
  EXPECT_NEAR(onScreen.center().x(), centre.x(), 1);
  EXPECT_NEAR(onScreen.center().y(), centre.y(), 1);
  EXPECT_EQ(view->model().titleLine(), "Uploading to " + profile->profileName());
  EXPECT_EQ(view->model().statusLine(false), "1.00 MB of 2.00 MB");
  QDir().mkpath("screenshots");
  const QRect shown = stateOf(display, window).rect.adjusted(-10, -10, 10, 10);
  // For a person to look at, once drawn: what shows has stopped changing (or a few seconds passed).
  const auto grab = [&] {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, shown.x(), shown.y(), shown.width(), shown.height())
        .toImage();
  };
  EXPECT_TRUE(test::steadyValue<QImage>(grab, 5000)
                  .value_or(grab())
                  .save("screenshots/UploadStatus-X11.png"));

  // A mid-upload report holds it four seconds, then it hides by itself.
  ASSERT_TRUE(waitFor([&] { return !stateOf(display, window).viewable; }, 6000));

  // The pointer nears the sun (65 pixels from its centre, not so close that resting there opens
  // it): the launcher's beat (once a second) brings the window back.
  int xOrientation = 0, yOrientation = 0;
  const QPointF sun = launcher.getLauncherScreenPos(xOrientation, yOrientation);
  movePointer((ScreenGeometry::yUpToQt(sun) + QPointF(-46, 46)).toPoint());
  ASSERT_TRUE(waitFor([&] { return stateOf(display, window).viewable; }, 3000));

  // The cancel button, clicked with the pointer; "Stop Upload" is answered with Return (its
  // default button stops the upload).
  const QPoint cancel = view->mapToGlobal(
      ScreenGeometry::flipInView(UploadStatusView::kCancelRect, view->height()).center().toPoint());
  movePointer(cancel);
  test::answerNextModal([&](QWidget *question) {
    // Return, as a user answers once the question has the keyboard.
    ASSERT_TRUE(test::waitUntilActive(*question)) << "the question never had the keyboard";
    const KeyCode returnKey = XKeysymToKeycode(display, XK_Return);
    XTestFakeKeyEvent(display, returnKey, True, CurrentTime);
    XTestFakeKeyEvent(display, returnKey, False, CurrentTime);
    XSync(display, False);
    const QPointer<QWidget> answered(question);
    EXPECT_TRUE(test::waitUntil([&] { return !answered || !answered->isVisible(); }));
  });
  click();
  ASSERT_TRUE(waitFor([&] { return cancels == 1; }, 5000));
  EXPECT_EQ(view->model().titleLine(), "Canceling upload...");
  EXPECT_TRUE(view->model().uploadCancelled());
}

}  // namespace
}  // namespace vesk
