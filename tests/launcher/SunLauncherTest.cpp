// The docked sun under Qt's offscreen platform: where it docks, clicks on the sun and its balls,
// drags to another edge, the upload window beside it, the timer's pace and the status-bar form.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

#include "LauncherTestSupport.h"
#include "support/Wait.h"
#include "core/DefaultsKeys.h"
#include "platform/PropertyList.h"
#include "launcher/SunAnimation.h"
#include "launcher/SunView.h"
#include "launcher/UploadStatusView.h"
#include "support/ModalDialogs.h"
#include "support/Screenshots.h"
#include "widgets/BorderlessWindow.h"

namespace vesk {
namespace {

class SunLauncherTest : public ::testing::Test {
 protected:
  test::LauncherHome home;
  UserDefaults &defaults = home.defaults;
  test::RecordingController controller{defaults};
  std::vector<ScreenFrame> screens{{QRectF(0, 0, 1280, 800), QRectF(0, 0, 1280, 800), 0}};
  QPointF pointer{640, 400};
  int pointerReads = 0;   // each is a round trip to the X server in the program
  double now = 0;
  bool confirm = false;
  bool tray = false;
  int cancels = 0;
  std::optional<QString> refusal;  // what the uploads answer a Stop
  QStringList refusalsShown;
  bool ownRefusalWindow = false;  // the refusal is shown in the program's own window
  std::unique_ptr<SunLauncher> launcher;

  void start() {
    defaults.setBool(true, OvlUDSkipSplashScreen);
    launcher = std::make_unique<SunLauncher>(
        controller, defaults, SunLauncher::HideUpdateMenuItem::Yes,
        SunLauncher::Environment{.screens = [this] { return screens; },
                                 .pointer = [this] { ++pointerReads; return pointer; },
                                 .confirmStopUpload = [this] { return confirm; },
                                 .stopRefused =
                                     ownRefusalWindow
                                         ? std::function<void(const QString &)>()
                                         : [this](const QString &why) { refusalsShown << why; },
                                 .clock = [this] { return now; },
                                 .trayAvailable = [this] { return tray; }});
    launcher->setUploadControlDelegate([this] {
      ++cancels;
      return refusal;
    });
    if (launcher->sunWindow()->isVisible()) {
      EXPECT_TRUE(test::waitUntilExposed(*launcher->sunWindow()));
    }
  }

  QPointF centre() const {
    int x = 0, y = 0;
    return launcher->getLauncherScreenPos(x, y);
  }

  // The widget point of the hot spot of the named state.
  QPoint hotSpot(const char *name) const {
    for (const auto &state : launcher->states()) {
      if (state.stateName == QLatin1String(name)) {
        const QPointF m = SunGeometry::circleCenterForState(state, launcher->origin(), launcher->xDir(), launcher->yDir());
        return QPoint(int(SunLauncher::kSunWindowSize - m.x()), int(m.y()));
      }
    }
    return {};
  }

  std::optional<SunLocation> stored() const {
    return SunLocation::fromDictionary(defaults.objectForKey(OvlUDSunLocationKey));
  }
};

TEST_F(SunLauncherTest, DocksWhereLauncherLocationSays) {
  defaults.setObject(SunLocation{0, 0.5, 1, 0}.toDictionary(), OvlUDSunLocationKey);
  start();
  EXPECT_EQ(centre(), QPointF(0, 400));   // middle of the left edge
  int x = 0, y = 0;
  launcher->getLauncherScreenPos(x, y);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(controller.calls, std::vector<std::string>{"splashHasFinished"});
  EXPECT_TRUE(launcher->sunWindow()->isVisible());
  EXPECT_EQ(launcher->sunWindow()->objectName(), "SunLauncher");
}

TEST_F(SunLauncherTest, AStoredScreenThatIsGoneFallsBackToTheTopRightCornerWithoutStoring) {
  const SunLocation gone{3, 0.5, 1, 0};
  defaults.setObject(gone.toDictionary(), OvlUDSunLocationKey);
  start();
  EXPECT_EQ(centre(), QPointF(1280, 800));
  // A screen change does not overwrite the stored place with the fallback.
  screens.push_back({QRectF(1280, 0, 1024, 768), QRectF(1280, 0, 1024, 768), 0});
  launcher->screenChanged();
  EXPECT_EQ(stored(), gone);
}

TEST_F(SunLauncherTest, AScreenChangeReplacesTheSunFromTheStoredPlace) {
  screens.push_back({QRectF(1280, 0, 1000, 800), QRectF(1280, 0, 1000, 800), 0});
  defaults.setObject(SunLocation{1, 0.25, -1, 0}.toDictionary(), OvlUDSunLocationKey);
  start();
  EXPECT_EQ(centre(), QPointF(2280, 200));
  screens.pop_back();   // the second screen goes: the default place, nothing stored
  launcher->screenChanged();
  EXPECT_EQ(centre(), QPointF(1280, 800));
  EXPECT_EQ(stored()->screenNumber, 1);
  screens.push_back({QRectF(1280, 0, 1000, 800), QRectF(1280, 0, 1000, 800), 0});
  launcher->screenChanged();   // and it comes back where the user left it
  EXPECT_EQ(centre(), QPointF(2280, 200));
}

TEST_F(SunLauncherTest, AClickOpensTheSunAndTheBallsReachTheController) {
  start();
  SunView *view = launcher->sunView();
  EXPECT_EQ(launcher->clicks(), 0);
  // A click on the sun's rays (not its centre, which drags) opens it.
  QTest::mouseClick(view, Qt::LeftButton, {}, (view->sunCenter() + QPointF(-25, 20)).toPoint());
  EXPECT_EQ(launcher->clicks(), 1);
  launcher->refreshTimer();
  QTest::mouseClick(view, Qt::LeftButton, {}, hotSpot("near 22"));
  EXPECT_EQ(controller.calls.back(), "selectionShouldShow");
  EXPECT_EQ(launcher->clicks(), 0);
  QTest::mouseClick(view, Qt::LeftButton, {}, (view->sunCenter() + QPointF(-25, 20)).toPoint());
  QTest::mouseClick(view, Qt::LeftButton, {}, hotSpot("near 45"));
  EXPECT_EQ(controller.calls.back(), "binShouldShow");
  QTest::mouseClick(view, Qt::LeftButton, {}, (view->sunCenter() + QPointF(-25, 20)).toPoint());
  QTest::mouseClick(view, Qt::LeftButton, {}, hotSpot("near 67"));
  EXPECT_EQ(controller.calls.back(), "moreballShouldShow");
}

TEST_F(SunLauncherTest, TheSunAndItsBallsArePressableByName) {
  start();
  const auto button = [&](const QString &name) {
    for (auto *b : launcher->sunView()->findChildren<QAbstractButton *>()) {
      if (b->accessibleName() == name) return b;
    }
    return static_cast<QAbstractButton *>(nullptr);
  };
  ASSERT_NE(button("Vesk Launcher"), nullptr);
  launcher->refreshTimer();
  launcher->sunView()->repaint();
  EXPECT_FALSE(button("Capture")->isVisible());
  button("Vesk Launcher")->click();
  launcher->refreshTimer();
  launcher->sunView()->repaint();
  EXPECT_TRUE(button("Capture")->isVisible());
  EXPECT_TRUE(button("History")->isVisible());
  EXPECT_TRUE(button("More")->isVisible());
  button("Capture")->click();
  EXPECT_EQ(controller.calls.back(), "selectionShouldShow");
  button("Vesk Launcher")->click();
  button("Vesk Launcher")->click();   // and closes it again
  EXPECT_EQ(launcher->clicks(), 0);
}

TEST_F(SunLauncherTest, DraggingToTheBottomEdgeDocksThereAndStoresThePlace) {
  start();
  SunView *view = launcher->sunView();
  const QPoint grip = view->sunCenter().toPoint();
  QTest::mousePress(view, Qt::LeftButton, {}, grip);
  EXPECT_TRUE(view->isMoving());
  EXPECT_TRUE(launcher->isTimerFast());
  pointer = QPointF(500, 30);
  launcher->refreshTimer();
  EXPECT_EQ(launcher->sunWindow()->frame().topLeft(), QPointF(400, -70));   // following the pointer
  QTest::mouseRelease(view, Qt::LeftButton, {}, grip);
  EXPECT_FALSE(view->isMoving());
  EXPECT_EQ(centre(), QPointF(500, 0));
  ASSERT_TRUE(stored());
  EXPECT_EQ(*stored(), (SunLocation{0, 500.0 / 1280, 0, 1}));
  // The stored place survives a restart.
  launcher.reset();
  start();
  EXPECT_EQ(centre(), QPointF(500, 0));
}

TEST_F(SunLauncherTest, ADropFarFromEveryEdgePutsTheSunBackWithoutStoring) {
  start();
  const QPointF before = centre();
  SunView *view = launcher->sunView();
  QTest::mousePress(view, Qt::LeftButton, {}, view->sunCenter().toPoint());
  pointer = QPointF(640, 400);
  launcher->refreshTimer();
  QTest::mouseRelease(view, Qt::LeftButton, {}, view->sunCenter().toPoint());
  EXPECT_EQ(centre(), before);
  EXPECT_FALSE(stored());
}

TEST_F(SunLauncherTest, ShiftAlwaysDragsAndAPressAwayFromTheCentreClicks) {
  start();
  SunView *view = launcher->sunView();
  QTest::mousePress(view, Qt::LeftButton, {}, (view->sunCenter() + QPointF(-17, 0)).toPoint());
  EXPECT_TRUE(view->isMoving());
  QTest::mouseRelease(view, Qt::LeftButton, {}, (view->sunCenter() + QPointF(-17, 0)).toPoint());
  QTest::mousePress(view, Qt::LeftButton, {}, (view->sunCenter() + QPointF(-18, 0)).toPoint());
  EXPECT_FALSE(view->isMoving());
  QTest::mouseRelease(view, Qt::LeftButton, {}, (view->sunCenter() + QPointF(-18, 0)).toPoint());
  QTest::mousePress(view, Qt::LeftButton, Qt::ShiftModifier, (view->sunCenter() + QPointF(-60, 40)).toPoint());
  EXPECT_TRUE(view->isMoving());
}

TEST_F(SunLauncherTest, IdleTheTimerBeatsOnceASecondAndHoveringMakesItFast) {
  start();
  EXPECT_TRUE(launcher->isTimerRunning());
  EXPECT_FALSE(launcher->isTimerFast());
  // An idle beat reads the pointer once.
  pointerReads = 0;
  launcher->refreshTimer();
  EXPECT_EQ(pointerReads, 1);
  // A click (or a press from an assistive tool) animates at full rate until the sun settles.
  launcher->handleClick("before click");
  EXPECT_TRUE(launcher->isTimerFast());
  for (int i = 0; i < 80 && launcher->isTimerFast(); ++i) launcher->refreshTimer();
  EXPECT_FALSE(launcher->isTimerFast());
  EXPECT_EQ(launcher->clicks(), 1);
  // While an upload sweeps the rays the pose never rests, yet a click still opens at full rate.
  launcher->showProgress(40);
  launcher->handleClick("before click");
  int fastTicks = 0;
  for (; fastTicks < 80 && launcher->isTimerFast(); ++fastTicks) launcher->refreshTimer();
  EXPECT_EQ(fastTicks, SunLauncher::kSettleFrames);
  EXPECT_EQ(launcher->clicks(), 0);
  launcher->showProgress(0);
  QEnterEvent enter(QPointF(150, 50), QPointF(150, 50), QPointF(150, 50));
  QApplication::sendEvent(launcher->sunView(), &enter);
  EXPECT_TRUE(launcher->isTimerFast());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(launcher->sunView(), &leave);
  EXPECT_FALSE(launcher->isTimerFast());
  // Hidden for a capture, the sun does not beat at all, whatever its window's leaving says; it
  // beats slowly again once shown.
  QApplication::sendEvent(launcher->sunView(), &enter);
  launcher->hide();
  QApplication::sendEvent(launcher->sunView(), &leave);
  EXPECT_FALSE(launcher->isTimerRunning());
  launcher->show();
  EXPECT_TRUE(launcher->isTimerRunning());
  EXPECT_FALSE(launcher->isTimerFast());
  launcher->disableLauncherTimer(true);
  EXPECT_FALSE(launcher->isTimerRunning());
}

TEST_F(SunLauncherTest, UploadWindowShowsBesideTheSunWithTheSharesTexts) {
  start();
  auto capture = std::make_shared<CaptureInfo>();
  capture->setUploadId(5);
  launcher->registerUploadProgress(capture, "Hostora");
  launcher->showUploadProgress(0, 1, capture);
  UploadStatusView *view = launcher->uploadStatusView();
  EXPECT_TRUE(view->window()->isVisible());
  EXPECT_EQ(view->model().titleLine(), "Uploading to Hostora");
  EXPECT_EQ(view->model().statusLine(false), "Preparing upload...");
  // Centred 220 and 60 points off a sun in the top-right corner.
  EXPECT_EQ(view->window()->frame().center(), QPointF(1280 - 220, 800 - 60));
  launcher->showUploadProgress(1500, 2000000, capture);
  EXPECT_EQ(view->model().statusLine(false), "1.50 KB of 2.00 MB");
  launcher->showProgress(40);
  EXPECT_EQ(launcher->sunView()->progress(), 40);
  launcher->showProgress(100);
  EXPECT_EQ(launcher->sunView()->progress(), 0);
  // Half way, the bar (what differs from no progress) lies inside the window's rounded border,
  // clear of it.
  launcher->showUploadProgress(0, 2000000, capture);
  const QImage empty = view->grab().toImage();
  launcher->showUploadProgress(1000000, 2000000, capture);
  const QImage half = view->grab().toImage();
  const QRect inside = QRect(QPoint(0, 0), view->size()).adjusted(6, 6, -6, -6);
  int bar = 0;
  for (int y = 0; y < half.height(); ++y)
    for (int x = 0; x < half.width(); ++x) {
      if (half.pixel(x, y) == empty.pixel(x, y)) continue;
      ++bar;
      EXPECT_TRUE(inside.contains(QPoint(x, y))) << x << "," << y;
    }
  EXPECT_GT(bar, 200) << "no progress bar";
  test::saveOnBackdrop(*view->window(), "UploadStatus");
  launcher->unRegisterUploadProgress(capture);
  view->updateProgressView();
  EXPECT_FALSE(view->window()->isVisible());
}

TEST_F(SunLauncherTest, StopUploadAsksFirstAndOnlyStopsWhenConfirmed) {
  start();
  auto capture = std::make_shared<CaptureInfo>();
  capture->setUploadId(1);
  launcher->registerUploadProgress(capture, "FTP");
  launcher->showUploadProgress(10, 100, capture);
  confirm = false;
  launcher->cancelUploads();
  EXPECT_EQ(cancels, 0);
  EXPECT_FALSE(launcher->uploadStatusView()->model().uploadCancelled());
  confirm = true;
  launcher->cancelUploads();
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(launcher->uploadStatusView()->model().titleLine(), "Canceling upload...");
  EXPECT_TRUE(refusalsShown.isEmpty());
}

// An upload that cannot stop any more says why; the window never claims it is being cancelled.
TEST_F(SunLauncherTest, AStopTheUploadsRefuseIsToldAndTheUploadGoesOn) {
  start();
  auto capture = std::make_shared<CaptureInfo>();
  capture->setUploadId(3);
  launcher->registerUploadProgress(capture, "Flickr");
  launcher->showUploadProgress(100, 100, capture);
  confirm = true;
  refusal = QStringLiteral("The upload has finished; it can no longer be stopped.");
  launcher->cancelUploads();
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(refusalsShown, QStringList{*refusal});
  EXPECT_FALSE(launcher->uploadStatusView()->model().uploadCancelled());
  EXPECT_NE(launcher->uploadStatusView()->model().titleLine(), "Canceling upload...");
}

// The program's own "Upload Not Stopped" window: a title a person reads, the reason, one OK.
TEST_F(SunLauncherTest, TheRefusalOfAStopIsAWindowThatSaysWhy) {
  ownRefusalWindow = true;
  start();
  auto capture = std::make_shared<CaptureInfo>();
  capture->setUploadId(4);
  launcher->registerUploadProgress(capture, "Twitter");
  launcher->showUploadProgress(100, 100, capture);
  confirm = true;
  refusal = QStringLiteral("The tweet is being posted and cannot be taken back.");
  QString title;
  QString reason;
  test::answerNextModal([&](QWidget *window) {
    auto *box = qobject_cast<QMessageBox *>(window);
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    reason = box->informativeText();
    test::saveScreenshot(*box, "UploadNotStopped");
    box->button(QMessageBox::Ok)->click();
  });
  launcher->cancelUploads();
  EXPECT_EQ(title, "Upload Not Stopped");
  EXPECT_EQ(reason, *refusal);
  EXPECT_FALSE(launcher->uploadStatusView()->model().uploadCancelled());
}

TEST_F(SunLauncherTest, HoverReopensTheUploadWindowOnlyAfterThePointerWasAway) {
  start();
  auto capture = std::make_shared<CaptureInfo>();
  capture->setUploadId(2);
  launcher->registerUploadProgress(capture, "FTP");
  launcher->showUploadProgress(10, 100, capture);
  UploadStatusView *view = launcher->uploadStatusView();
  launcher->handleClick("unknown");   // a click hides the window and stops the hover
  EXPECT_FALSE(view->window()->isVisible());
  pointer = centre() + QPointF(-30, -30);
  launcher->refreshTimer();
  EXPECT_FALSE(view->window()->isVisible());
  pointer = centre() + QPointF(-200, -200);
  launcher->refreshTimer();
  pointer = centre() + QPointF(-30, -30);
  launcher->refreshTimer();
  EXPECT_TRUE(view->window()->isVisible());
}

TEST_F(SunLauncherTest, StatusBarFormHasTheMenuAndKeepsTheSunWithoutATray) {
  defaults.setBool(true, OvlUDUseStatusMenuLauncherKey);
  tray = false;
  start();
  EXPECT_FALSE(launcher->usingStatusBarLauncher());   // nowhere to put the icon: the sun stays
  launcher.reset();
  controller.calls.clear();
  tray = true;
  start();
  EXPECT_TRUE(launcher->usingStatusBarLauncher());
  EXPECT_EQ(controller.calls, std::vector<std::string>{"splashHasFinished"});
  EXPECT_FALSE(launcher->sunWindow()->isVisible());
  QStringList titles;
  for (QAction *action : launcher->statusMenu()->actions()) {
    if (!action->isSeparator()) titles << action->text();
  }
  EXPECT_EQ(titles, (QStringList{"Capture", "History", "More...", "Quit Vesk"}));   // no update item
  launcher->statusMenu()->actions().at(1)->trigger();
  EXPECT_EQ(controller.calls.back(), "binShouldShow");
  // The tray goes and comes back: the sun stands in meanwhile, and the icon is kept, for the
  // toolkit docks it again by itself (one made anew would be docked twice, and a click between
  // the two lost).
  const QSystemTrayIcon *icon = launcher->statusItem();
  ASSERT_NE(icon, nullptr);
  for (const bool trayRuns : {false, true}) {
    tray = trayRuns;
    launcher->trayAvailabilityChanged();
    EXPECT_EQ(launcher->usingStatusBarLauncher(), trayRuns);
    EXPECT_EQ(launcher->sunWindow()->isVisible(), !trayRuns);
    EXPECT_EQ(launcher->statusItem(), icon);
  }
  // Turning the default off brings the sun back.
  defaults.setBool(false, OvlUDUseStatusMenuLauncherKey);
  EXPECT_FALSE(launcher->usingStatusBarLauncher());
  EXPECT_TRUE(launcher->sunWindow()->isVisible());
  EXPECT_EQ(launcher->statusItem(), nullptr);
  // Turned off while the tray is gone, it leaves no icon to come back with the tray.
  defaults.setBool(true, OvlUDUseStatusMenuLauncherKey);
  tray = false;
  launcher->trayAvailabilityChanged();
  defaults.setBool(false, OvlUDUseStatusMenuLauncherKey);
  tray = true;
  launcher->trayAvailabilityChanged();
  EXPECT_FALSE(launcher->usingStatusBarLauncher());
  EXPECT_EQ(launcher->statusItem(), nullptr);
  EXPECT_TRUE(launcher->sunWindow()->isVisible());
  // A value that is not a number is ignored.
  defaults.setString("maybe", OvlUDUseStatusMenuLauncherKey);
  EXPECT_FALSE(launcher->usingStatusBarLauncher());
}

TEST_F(SunLauncherTest, RendersTheSunInItsStates) {
  start();
  SunView *view = launcher->sunView();
  BorderlessWindow *window = launcher->sunWindow();
  const auto render = [&](const QString &name) {
    for (int i = 0; i < 40; ++i) launcher->refreshTimer();   // let the pose settle
    view->repaint();
    return test::saveOnBackdrop(*window, name);
  };
  const QImage closed = render("Sun-Closed");
  // The body is drawn at the top-right corner: yellow there, the backdrop far from it.
  const QColor body = closed.pixelColor(195, 5);
  EXPECT_GT(body.red(), 200);
  EXPECT_GT(body.green(), 120);
  EXPECT_LT(body.blue(), 120);
  launcher->handleClick("before click");
  render("Sun-Open");
  pointer = window->frame().topLeft() + QPointF(hotSpot("near 22").x(), 200 - hotSpot("near 22").y());
  render("Sun-OverCapture");
  pointer = QPointF(640, 400);
  launcher->resetClicks();
  launcher->showProgress(50);
  render("Sun-Progress");
  launcher->showProgress(100);
  defaults.setObject(SunLocation{0, 0.5, 0, 1}.toDictionary(), OvlUDSunLocationKey);
  launcher->setInitialSunLocation();
  launcher->handleClick("before click");
  render("Sun-OpenOnBottomEdge");
  EXPECT_LE(view->cachedRayImages(), SunView::kMaxCachedRays);
}

}  // namespace
}  // namespace vesk
