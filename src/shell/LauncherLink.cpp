// The application's link to its launcher: the sun or status-bar menu, the more ball and the
// requests they send.
#include "shell/LauncherLink.h"

#include "log/HVLog.h"
#include "core/DefaultsKeys.h"
#include "launcher/DebugSettings.h"
#include "launcher/MoreBall.h"
#include "launcher/SunLauncher.h"
#include "launcher/SystemTrayPresence.h"
#include "platform/UserDefaults.h"
#include "shell/AudioInputSelection.h"
#include "sharing/DestinationOffers.h"
#include "sharingsetup/SharingSetup.h"
#include "shell/VeskAppConfiguration.h"
#include "shell/VeskUpdater.h"
#include "toasts/VeskToastManager.h"

#include <QEventLoop>
#include <thread>

namespace vesk {

namespace {
// The rectangle the more ball grows out of: this far into the screen from the sun's centre.
constexpr double kNearSunDistance = 40;
constexpr double kNearSunSize = 40;

// "Hosting Account...": the account window and its service calls run on a worker while the GUI
// thread keeps its events going (the window itself is shown on the GUI thread); true when the user
// chose an account. When the program ends meanwhile, the application leaves this loop with the
// worker still running, and nothing serves a step it waits for from then on: the jthread, as it
// goes, stops the worker before it joins it, which ends its window steps and service calls at once.
bool changeDefaultHostingAccount(const std::function<bool(std::stop_token)> &change) {
  bool chosen = false;
  QEventLoop loop;
  std::jthread worker([&](std::stop_token stop) {
    chosen = change(stop);
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  return chosen;
}
}  // namespace

LauncherLink::LauncherLink(Environment environment) : mEnv(std::move(environment)) {}

LauncherLink::~LauncherLink() {
  mEnv.hotKeys.setPressHandler(nullptr);
  unregisterHotKey();
  mSunLauncher.reset();
  mMoreBall.reset();
  mTray.reset();
}

void LauncherLink::applicationDidFinishLaunching() {
  mCaptureHotKey.reset();
  mDebugSettings = std::make_unique<DebugSettings>(mEnv.defaults);
}

void LauncherLink::createMoreBall() {
  // No updater yet: the update button stays hidden. Windows built later install their hooks.
  MoreBall::Hooks hooks;
  hooks.selectAudioDevice = [this] {
    AudioInputSelection::run(mEnv.defaults, mMoreBall ? mMoreBall->window() : nullptr);
  };
  hooks.sharingSetup = [] { SharingSetup::sharedSetup().showSharingSetup(); };
  // The hosting destination's account, offered by its start-up hook.
  if (DestinationOffers::DefaultAccount account = DestinationOffers::defaultAccount(); account.change) {
    hooks.changeDefaultHostingAccount = [change = account.change] {
      return changeDefaultHostingAccount(change);
    };
    hooks.defaultEmailAddress = account.emailAddress;
  }
  hooks.usageReporting = mEnv.usageReporting;
  hooks.trayAvailable = [this] { return tray().available(); };
  mMoreBall = std::make_unique<MoreBall>(*this, mEnv.defaults, updatesShown() ? MoreBall::HideUpdateButton::No : MoreBall::HideUpdateButton::Yes,
                                         std::move(hooks));
}

void LauncherLink::createLauncher() {
  mDebugSettings->setSkipSplashScreenHandler(
      [](bool skip) { SunLauncher::setSkipSplashScreen(skip); });
  SunLauncher::Environment environment;
  environment.trayAvailable = [this] { return tray().available(); };
  mSunLauncher = std::make_unique<SunLauncher>(
      *this, mEnv.defaults,
      updatesShown() ? SunLauncher::HideUpdateMenuItem::No : SunLauncher::HideUpdateMenuItem::Yes,
      std::move(environment));
}

SystemTrayPresence &LauncherLink::tray() {
  if (!mTray) {
    mTray = std::make_unique<SystemTrayPresence>();
    connect(mTray.get(), &SystemTrayPresence::availabilityChanged, this, [this] {
      if (mMoreBall) mMoreBall->trayAvailabilityChanged();
      if (mSunLauncher) mSunLauncher->trayAvailabilityChanged();
    });
  }
  return *mTray;
}

bool LauncherLink::usingStatusMenu() const {
  return mSunLauncher ? mSunLauncher->usingStatusBarLauncher()
                      : mEnv.defaults.boolForKey(OvlUDUseStatusMenuLauncherKey);
}

const VeskToastAnchor *LauncherLink::toastAnchor() const { return mSunLauncher.get(); }

std::optional<QRectF> LauncherLink::launcherFrame() const {
  if (!mSunLauncher || mSunLauncher->usingStatusBarLauncher()) return std::nullopt;
  return mSunLauncher->sunFrame();
}

bool LauncherLink::updatesShown() const {
  return mEnv.updater && VeskUpdater::buildHasFeed() && VeskAppConfiguration::appUpdatesEnabled();
}

void LauncherLink::userCheckForUpdate() {
  HVLogWithPrefix(LogCategory::Normal, "OrvaneController: userCheckForUpdate");
  if (mEnv.updater) mEnv.updater->userCheckForUpdate();
}

void LauncherLink::selectionShouldShow() {
  HVLogWithPrefix(LogCategory::UI, "OrvaneController: selectionShouldShow");
  VeskToastManager::sharedManager().closeCurrentToast();
  // Out of the capture's pixels; the capture road shows it again when the capture ends.
  if (mSunLauncher) mSunLauncher->hide();
  Q_EMIT captureRequested();
}

void LauncherLink::captureEnded() {
  if (mSunLauncher) mSunLauncher->show();
}

void LauncherLink::binShouldShow() { Q_EMIT historyRequested(); }

void LauncherLink::moreballShouldShow() {
  HVLogWithPrefix(LogCategory::UI, "OrvaneController: moreballShouldShow");
  if (mMoreBall) {
    mMoreBall->showWindow();
  }
}

// The launch is counted when the launcher is first shown (the splash has ended).
void LauncherLink::splashHasFinished() { Q_EMIT launcherShown(); }

QRectF LauncherLink::animationDestFrameNearSun() {
  if (!mSunLauncher || mSunLauncher->usingStatusBarLauncher()) {
    return {};
  }
  int xOrientation = 0, yOrientation = 0;
  const QPointF sun = mSunLauncher->getLauncherScreenPos(xOrientation, yOrientation);
  const QPointF centre(sun.x() + kNearSunDistance * xOrientation,
                       sun.y() + kNearSunDistance * yOrientation);
  return QRectF(centre.x() - kNearSunSize / 2, centre.y() - kNearSunSize / 2, kNearSunSize,
                kNearSunSize);
}

void LauncherLink::menuBarSettingChanged() {
  if (!mSunLauncher) {
    return;
  }
  // The status-bar form needs no animation timer; the sun starts on the slow beat.
  mSunLauncher->disableLauncherTimer(mEnv.defaults.boolForKey(OvlUDUseStatusMenuLauncherKey));
}

}  // namespace vesk
