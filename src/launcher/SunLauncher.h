#pragma once

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/CaptureInfo.h"
#include "sharing/ShareMonitorUploadDisplay.h"
#include "launcher/SunLauncherConfig.h"
#include "launcher/SunLauncherPlacement.h"
#include "launcher/ValidArea.h"
#include "toasts/VeskToastAnchor.h"
#include "widgets/ScreenHelper.h"

class QMenu;
class QAction;
class QSystemTrayIcon;
class QSequentialAnimationGroup;
class QVariantAnimation;

namespace vesk {

class BorderlessWindow;
class LauncherProtocol;
class SunView;
class SplashView;
class UploadStatusView;
class UserDefaults;

// The program's permanent entry point: the animated sun docked at an edge or corner of a screen,
// or, when "UseStatusMenuLauncher" is on and a system tray runs, an icon in it with a menu. It owns
// both forms, the sun's stored position ("LauncherLocation"), the splash at start-up, the launcher
// timer that drives the sun (1/60 s while something moves, 1 s otherwise, stopped while the sun is
// hidden for a capture), and the upload window beside it. Toasts and the more ball are placed
// from its position. GUI thread.
class SunLauncher : public QObject, public ShareMonitorUploadDisplay, public VeskToastAnchor {
  Q_OBJECT
 public:
  enum class HideUpdateMenuItem { No, Yes };

  // What the launcher takes from the desktop; tests give made-up screens and pointers.
  struct Environment {
    std::function<std::vector<ScreenFrame>()> screens;   // primary first; default: the live screens
    std::function<QPointF()> pointer;                    // y-up global coordinates
    std::function<bool()> confirmStopUpload;             // the "Stop Upload" question
    std::function<void(const QString &)> stopRefused;    // why the uploads go on after all
    std::function<double()> clock;                       // seconds, for the upload window
    std::function<bool()> trayAvailable;                 // whether a system tray is there now
  };

  static constexpr double kSunWindowSize = 200;
  static constexpr int kFastIntervalMs = 16;     // about 1/60 s
  static constexpr int kSlowIntervalMs = 1000;
  // Fast frames a click gets to open or close the sun (the pose eases 30 % a frame).
  static constexpr int kSettleFrames = 30;

  SunLauncher(LauncherProtocol &parent, UserDefaults &defaults, HideUpdateMenuItem hideUpdateMenuItem,
              Environment environment = {});
  ~SunLauncher() override;

  // The debug switch: show the sun at once instead of the splash.
  static void setSkipSplashScreen(bool skip);

  // Called by the controller: the launcher steps out of the way of a capture (the splash, when
  // still running, ends at once) and comes back when the capture ends.
  void hide();
  void show();
  bool isHidden() const { return mHidden; }
  bool usingStatusBarLauncher() const { return mUseStatusMenu; }
  // The sun's window, which it opens into (y-up global coordinates).
  QRectF sunFrame() const;
  void disableLauncherTimer(bool disable);
  // The sun's centre (y-up global coordinates) and the directions from it into the screen.
  QPointF getLauncherScreenPos(int &xOrientation, int &yOrientation) const;
  // For toasts: the sun's place, or in the status-bar form the tray's side of the top edge.
  std::optional<LauncherScreenPosition> getLauncherScreenPos() const override;

  // Stops the uploads; nothing when they stop, the reason when they cannot.
  using CancelUploads = std::function<std::optional<QString>()>;
  // The share monitor's calls, and the receiver of the cancel button.
  void setUploadControlDelegate(CancelUploads cancelUploads) { mCancelUploads = std::move(cancelUploads); }
  void showProgress(int percent) override;
  void registerUploadProgress(const CaptureInfo::Ptr &capture, const QString &destinationName) override;
  void showUploadProgress(qint64 bytes, qint64 total, const CaptureInfo::Ptr &capture) override;
  void showUploadProgressMessage(const QString &message, const CaptureInfo::Ptr &capture) override;
  void unRegisterUploadProgress(const CaptureInfo::Ptr &capture) override;
  void showProgressWindow(bool show);
  // The share of `capture` was started from the keyboard in a window that has gone (the editor):
  // its upload window takes the keys when it opens (at once when another upload runs), so its
  // cancel button is reached from them.
  void uploadWindowTakesTheKeysFor(const CaptureInfo::Ptr &capture);
  // The upload window's cancel button: asks "Stop Upload" and only then stops the uploads; an
  // upload that cannot stop says why ("Upload Not Stopped") and goes on.
  void cancelUploads();

  // What the sun view reads and calls.
  const std::vector<SunLauncherConfig::State> &states() const { return mConfig.states; }
  const SunLauncherConfig::Configuration &configuration() const { return mConfig; }
  const SunLauncherConfig::State *currentState() const { return mConfig.currentState(); }
  int clicks() const { return mClicks; }
  int xDir() const { return mXDir; }
  int yDir() const { return mYDir; }
  QPointF origin() const { return QPointF(mOriginX, mOriginY); }
  void setXDir(int xDir) { mXDir = xDir; }
  void setYDir(int yDir) { mYDir = yDir; }
  void setOrigin(QPointF origin);
  void handleClick(const QString &stateName);
  void resetClicks() { mClicks = 0; }
  void makeTimerFast(bool fast);
  void prepareForMoving();
  void finishMoving();
  std::optional<ValidArea::Placement> sunPlaceForMouse(QPointF point) const;
  // The pointer (y-up global coordinates); during a timer tick the one reading of that tick.
  QPointF pointer() const { return mTickPointer ? *mTickPointer : mEnv.pointer(); }

  // Windows, for the controller's animations and for tests.
  BorderlessWindow *sunWindow() const { return mSunWindow.get(); }
  SunView *sunView() const { return mSunView; }
  UploadStatusView *uploadStatusView() const { return mUploadStatusView.get(); }
  QMenu *statusMenu() const { return mStatusMenu.get(); }
  const QSystemTrayIcon *statusItem() const { return mStatusItem.get(); }
  bool splashHasFinished() const { return mSplashHasFinished; }
  bool isTimerFast() const { return mRefreshTimer.isActive() && mRefreshTimer.interval() == kFastIntervalMs; }
  bool isTimerRunning() const { return mRefreshTimer.isActive(); }
  int refreshTicks() const { return mRefreshTicks; }

  // One launcher-timer tick.
  void refreshTimer();
  // The screens changed: place the sun again from the stored position (never storing first: the
  // window may sit on a screen that has just gone).
  void screenChanged();
  // A system tray came or went: with the status menu chosen, the sun stands in while no tray runs
  // and the status menu comes back with one.
  void trayAvailabilityChanged();
  // The stored position, or the default when there is none or it does not place the sun well.
  void setInitialSunLocation();
  // Where the upload window is centred.
  QPointF screenLocationForProgress() const;

 private:
  void loadConfigData();
  void createSunWindow();
  void createStatusMenu();
  void determineAcceptableAreas();
  void restoreScreenLocation(const SunLocation &location);
  void saveSunLocation();
  void determineWhichLauncherToUse();
  void useStatusBarLauncher(bool use);
  // The sun in the status menu's place while there is no tray; nothing when the sun shows.
  void standInWithTheSun();
  void animateSplashIn();
  void showSunAtStartup();
  QPointF launcherAnchor(int &xOrientation, int &yOrientation) const;
  std::vector<ScreenFrame> screens() const { return mEnv.screens(); }

  LauncherProtocol &mParent;
  UserDefaults &mDefaults;
  Environment mEnv;
  HideUpdateMenuItem mHideUpdateMenuItem;
  CancelUploads mCancelUploads;
  SunLauncherConfig::Configuration mConfig;
  ValidAreas mAreas;

  std::unique_ptr<BorderlessWindow> mSunWindow;
  SunView *mSunView = nullptr;   // owned by the sun window
  std::unique_ptr<BorderlessWindow> mSplashWindow;
  SplashView *mSplashView = nullptr;   // owned by the splash window
  std::unique_ptr<UploadStatusView> mUploadStatusView;
  std::weak_ptr<CaptureInfo> mUploadTakingTheKeys;   // whose upload window opens with the keys
  std::unique_ptr<QMenu> mStatusMenu;
  QAction *mUpdateMenuItem = nullptr;
  std::unique_ptr<QSystemTrayIcon> mStatusItem;
  std::unique_ptr<QSequentialAnimationGroup> mSplashAnimations;
  QVariantAnimation *mFinalAnim = nullptr;   // owned by the group

  QTimer mRefreshTimer;
  int mRefreshTicks = 0;
  int mSettleFramesLeft = 0;
  // Reading the pointer is a round trip to the X server: once per tick is enough.
  std::optional<QPointF> mTickPointer;
  int mClicks = 0;
  int mCurrentProgress = 0;
  double mOriginX = 0;
  double mOriginY = 0;
  int mXDir = -1;
  int mYDir = 1;
  QRectF mSplashRectStart;
  QRectF mSplashRectEnd;
  bool mUseStatusMenu = false;
  bool mAllowProgressHover = true;
  bool mSplashHasFinished = false;
  bool mHidden = false;  // hidden by the controller while a capture runs
};

}  // namespace vesk
