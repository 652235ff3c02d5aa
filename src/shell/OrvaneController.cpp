#include "shell/OrvaneController.h"

#include <QApplication>
#include <QWidget>

#include "log/HVLog.h"
#include "history/Bin.h"
#include "history/BinWindow.h"
#include "shell/VeskUpdater.h"
#include "platform/UserDefaults.h"
#include "sharing/ProfileLoader.h"
#include "sharing/ProfileManager.h"
#include "sharing/ShareHandlerRegistry.h"
#include "shell/AlreadyRunningWindow.h"
#include "toasts/VeskToastManager.h"
#include "toasts/VeskToastSharePresenter.h"

namespace vesk {

OrvaneController::OrvaneController(Environment environment)
    : mEnv(std::move(environment)),
      mServices{
          .defaults = mEnv.defaults,
          .needsUpdate = [this] { return mEnv.needsUpdate && mEnv.needsUpdate(); },
          .presenter = [this]() -> ShareMonitorPresenter & { return presenter(); },
          .toastAnchor = [this] { return mLauncher.toastAnchor(); },
      },
      mLauncher({mEnv.defaults, mEnv.hotKeys, mEnv.hasModalWindow, mEnv.terminate, mEnv.updater}),
      mHistory(mServices, mEditors, mShare, mLauncher),
      mCapture(mServices, mEditors, mLauncher),
      mShare(mServices, mHistory, mLauncher, mEnv.sendUsageData),
      mEditors(mServices, mShare),
      mProxyCredentials(mEnv.proxyPrompt) {
  connect(&mLauncher, &LauncherLink::captureRequested, this, &OrvaneController::captureRequested);
  // The launch is counted, and the updater starts, when the launcher is first shown (the splash
  // has ended).
  connect(&mLauncher, &LauncherLink::launcherShown, this, [this] {
    countLaunch();
    if (mEnv.updater) mEnv.updater->startupProcessHasFinished();
  });
  connect(&mLauncher, &LauncherLink::historyRequested, this, &OrvaneController::binShouldShow);
}

OrvaneController::~OrvaneController() {
  HVLogWithPrefix(LogCategory::Beta, "AC dealloc -- app quitting");
  // The roads go in the reverse order of their members: editors first (they call back into the
  // roads), then the share threads, the monitor, the capture control, the history, the launcher.
  if (&VeskToastManager::sharedManager().defaults() == &mEnv.defaults) {
    VeskToastManager::sharedManager().setDefaults(nullptr);
  }
  delete mAlreadyRunningWindow.data();
}

ShareMonitorPresenter &OrvaneController::presenter() {
  if (mEnv.presenter) {
    return *mEnv.presenter;
  }
  if (!mOwnPresenter) {
    mOwnPresenter = std::make_unique<VeskToastSharePresenter>(mLauncher.toastAnchor());
  }
  return *mOwnPresenter;
}

bool OrvaneController::applicationShouldHandleReopen() {
  showAlreadyRunningWindow();
  return false;
}

void OrvaneController::showAlreadyRunningWindow() {
  const auto kind = mLauncher.usingStatusMenu() ? AlreadyRunningWindow::Kind::StatusMenu
                                                : AlreadyRunningWindow::Kind::Sun;
  if (!mAlreadyRunningWindow ||
      static_cast<AlreadyRunningWindow *>(mAlreadyRunningWindow.data())->kind() != kind) {
    delete mAlreadyRunningWindow.data();
    mAlreadyRunningWindow = new AlreadyRunningWindow(kind);
  }
  mAlreadyRunningWindow->show();
  mAlreadyRunningWindow->raise();
  mAlreadyRunningWindow->activateWindow();
}

void OrvaneController::binShouldShow() {
  HVLogWithPrefix(LogCategory::UI, "OrvaneController: binShouldShow");
  // Waits for the start-up scan; a history that cannot be made has nothing to show.
  if (!mBin || !mBin->historyIsAvailable()) return;
  if (!mBinWindow) mBinWindow = std::make_unique<BinWindow>(*mBin, &mHistory);
  mBinWindow->display();
}

std::optional<ProxyCredentials> OrvaneController::getCredentialsForProxy(const QString &proxyName,
                                                                         bool needsDomain) {
  return mProxyCredentials.getCredentialsForProxy(proxyName, needsDomain);
}

void OrvaneController::clearCredentialsForProxy(const QString &proxyName) {
  mProxyCredentials.clearCredentialsForProxy(proxyName);
}

std::optional<ProxyCredentials> OrvaneController::proxyCredentials(const QString &proxyName) const {
  return mProxyCredentials.proxyCredentials(proxyName);
}

}  // namespace vesk
