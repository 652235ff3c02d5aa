// The application controller's launcher and more ball: their creation at start-up and the requests
// they send.
#include "capturekit/HVLog.h"
#include "core/DefaultsKeys.h"
#include "platform/UserDefaults.h"
#include "shell/MoreBall.h"
#include "shell/OrvaneController.h"
#include "shell/SunLauncher.h"
#include "shell/VeskAppConfiguration.h"
#include "shell/VeskUpdater.h"

namespace vesk {

namespace {
// The rectangle the more ball grows out of: this far into the screen from the sun's centre.
constexpr double kNearSunDistance = 40;
constexpr double kNearSunSize = 40;
}  // namespace

void OrvaneController::createMoreBall() {
  mMoreBall = std::make_unique<MoreBall>(*this, mEnv.defaults,
                                         updatesShown() ? MoreBall::HideUpdateButton::No : MoreBall::HideUpdateButton::Yes);
}

void OrvaneController::createLauncher() {
  mDebugSettings->setSkipSplashScreenHandler([](bool skip) { SunLauncher::setSkipSplashScreen(skip); });
  mSunLauncher = std::make_unique<SunLauncher>(
      *this, mEnv.defaults, updatesShown() ? SunLauncher::HideUpdateMenuItem::No : SunLauncher::HideUpdateMenuItem::Yes);
}

bool OrvaneController::updatesShown() const {
  return mEnv.updater && VeskUpdater::buildHasFeed() && VeskAppConfiguration::appUpdatesEnabled();
}

void OrvaneController::userCheckForUpdate() {
  HVLogWithPrefix(LogCategory::Normal, "OrvaneController: userCheckForUpdate");
  if (mEnv.updater) {
    mEnv.updater->userCheckForUpdate();
  }
}

const VeskToastAnchor *OrvaneController::toastAnchor() const { return mSunLauncher.get(); }

void OrvaneController::moreballShouldShow() {
  HVLogWithPrefix(LogCategory::UI, "OrvaneController: moreballShouldShow");
  if (mMoreBall) {
    mMoreBall->showWindow();
  }
}

QRectF OrvaneController::animationDestFrameNearSun() {
  if (!mSunLauncher || mSunLauncher->usingStatusBarLauncher()) {
    return {};
  }
  int xOrientation = 0, yOrientation = 0;
  const QPointF sun = mSunLauncher->getLauncherScreenPos(xOrientation, yOrientation);
  const QPointF centre(sun.x() + kNearSunDistance * xOrientation, sun.y() + kNearSunDistance * yOrientation);
  return QRectF(centre.x() - kNearSunSize / 2, centre.y() - kNearSunSize / 2, kNearSunSize, kNearSunSize);
}

void OrvaneController::menuBarSettingChanged() {
  if (!mSunLauncher) {
    return;
  }
  // The status-bar form needs no animation timer; the sun starts on the slow beat.
  mSunLauncher->disableLauncherTimer(mEnv.defaults.boolForKey(OvlUDUseStatusMenuLauncherKey));
}

}  // namespace vesk
