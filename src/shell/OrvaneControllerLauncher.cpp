// The application controller's launcher and more ball: their creation at start-up and the requests
// they send.
#include "capturekit/HVLog.h"
#include "core/DefaultsKeys.h"
#include "platform/UserDefaults.h"
#include "shell/AudioInputSelection.h"
#include "widgets/BorderlessWindow.h"
#include "shell/MoreBall.h"
#include "shell/OrvaneController.h"
#include "shell/SunLauncher.h"

namespace vesk {

namespace {
// The rectangle the more ball grows out of: this far into the screen from the sun's centre.
constexpr double kNearSunDistance = 40;
constexpr double kNearSunSize = 40;
}  // namespace

void OrvaneController::createMoreBall() {
  // No updater yet: the update button stays hidden. Windows built later install their hooks.
  MoreBall::Hooks hooks;
  hooks.selectAudioDevice = [this] { AudioInputSelection::run(mEnv.defaults, mMoreBall ? mMoreBall->window() : nullptr); };
  mMoreBall = std::make_unique<MoreBall>(*this, mEnv.defaults, MoreBall::HideUpdateButton::Yes, std::move(hooks));
}

void OrvaneController::createLauncher() {
  mDebugSettings->setSkipSplashScreenHandler([](bool skip) { SunLauncher::setSkipSplashScreen(skip); });
  mSunLauncher = std::make_unique<SunLauncher>(*this, mEnv.defaults, SunLauncher::HideUpdateMenuItem::Yes);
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
