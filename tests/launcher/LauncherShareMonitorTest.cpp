// The share monitor drives the launcher's upload window as shares report from their threads.
#include <gtest/gtest.h>

#include <QTest>
#include <atomic>
#include <thread>

#include "LauncherTestSupport.h"
#include "support/Wait.h"
#include "core/NotificationNames.h"
#include "destinations/file/FileProfile.h"
#include "platform/NotificationCenter.h"
#include "sharing/ShareHandlerBase.h"
#include "sharing/ShareManagerObserver.h"
#include "sharing/ShareMonitor.h"
#include "sharing/ShareMonitorPresenter.h"
#include "destinations/file/FileProfile.h"
#include "launcher/UploadStatusView.h"
#include "widgets/BorderlessWindow.h"

namespace vesk {
namespace {

TEST(LauncherShareMonitorTest, ProgressFromAShareThreadReachesTheUploadWindow) {
  test::LauncherHome home;
  home.defaults.setBool(true, "SkipSplashScreen");
  test::RecordingController controller{home.defaults};
  int cancels = 0;
  std::vector<ScreenFrame> screens{{QRectF(0, 0, 1280, 800), QRectF(0, 0, 1280, 800), 0}};
  // The launcher gets one 1280 by 800 screen and a fixed pointer, and stopping an upload is always
  // confirmed, so cancelUploads goes through without asking.
  SunLauncher launcher(controller, home.defaults, SunLauncher::HideUpdateMenuItem::Yes,
                       {.screens = [&] { return screens; },
                        .pointer = [] { return QPointF(600, 300); },
                        .confirmStopUpload = [] { return true; },
                        .stopRefused = {},
                        .clock = {},
                        .trayAvailable = {}});
  test::QuietObserver observer;
  test::QuietPresenter presenter;
  ShareMonitor monitor(observer, presenter, &launcher);
  // Counts the requests the launcher passes on when uploads are cancelled.
  launcher.setUploadControlDelegate([&] {
    ++cancels;
    return std::optional<QString>();
  });

  auto capture = CaptureInfo::create();
  capture->setTitle("shot");
  auto profile = std::make_shared<FileProfile>();
  profile->setFilePath(home.home.path());
  // Posts one progress report from a separate thread, as a share does, and waits for that thread.
  // It then lets the queued delivery run on this thread before anything is checked.
  const auto post = [&](qint64 sent, qint64 total) {
    std::atomic<bool> done = false;
    std::jthread share([&] {
      // Progress is a percentage: 1500 of 2000000 bytes gives 0.075.
      NotificationCenter::defaultCenter().post(QString::fromLatin1(SHShareUpdateProgress), nullptr,
                                               {{ShareHandlerBase::kCaptureInfo, QVariant::fromValue(capture)},
                                                {ShareHandlerBase::kProfile, QVariant::fromValue(Profile::Ptr(profile))},
                                                {ShareHandlerBase::kProgress, float(100.0 * sent / total)},
                                                {ShareHandlerBase::kBytesSent, sent},
                                                {ShareHandlerBase::kTotalSize, total}});
      done = true;
    });
    share.join();
    // Without this wait, the view would be checked before the monitor's queued call had run.
    ASSERT_TRUE(test::waitForQueuedCalls());   // the monitor takes the report on the GUI thread
  };
  // 1500 and 2000000 bytes show as 1.50 KB and 2.00 MB, counting in units of 1000.
  post(1500, 2000000);
  UploadStatusView *view = launcher.uploadStatusView();
  EXPECT_TRUE(view->window()->isVisible());
  EXPECT_TRUE(view->model().titleLine().startsWith("Uploading to "));
  EXPECT_EQ(view->model().statusLine(false), "1.50 KB of 2.00 MB");
  // Cancelling reaches the delegate once and switches the title line at once, with no further
  // report needed.
  launcher.cancelUploads();
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(view->model().titleLine(), "Canceling upload...");
}

}  // namespace
}  // namespace vesk
