#include "shell/OrvaneController.h"

#include <QApplication>
#include <QWidget>

#include "capture/CaptureControl.h"
#include "capturekit/HVLog.h"
#include "core/DefaultsKeys.h"
#include "editors/frame/ClippingEditorController.h"
#include "history/Bin.h"
#include "history/BinWindow.h"
#include "platform/UserDefaults.h"
#include "sharing/ProfileLoader.h"
#include "sharing/ProfileManager.h"
#include "sharing/ShareHandlerRegistry.h"
#include "sharing/ShareManager2.h"
#include "sharing/ShareMonitor.h"
#include "shell/AlreadyRunningWindow.h"
#include "shell/MoreBall.h"
#include "shell/SunLauncher.h"
#include "shell/VeskToastManager.h"
#include "shell/VeskToastSharePresenter.h"

namespace vesk {

OrvaneController::OrvaneController(Environment environment)
    : mEnv(std::move(environment)), mProxyCredentials(mEnv.proxyPrompt) {}

OrvaneController::~OrvaneController() {
  HVLogWithPrefix(LogCategory::Beta, "AC dealloc -- app quitting");
  // Editors first (they call back into the controller), then the share threads, which may still
  // hand completions to the monitor and the history; the monitor and the history last.
  mClippingEditors.clear();
  mShareManager.reset();
  mShareMonitor.reset();
  mCaptureControl.reset();
  mBinWindow.reset();
  mBin.reset();
  if (&VeskToastManager::sharedManager().defaults() == &mEnv.defaults) {
    VeskToastManager::sharedManager().setDefaults(nullptr);
  }
  mEnv.hotKeys.setPressHandler(nullptr);
  unregisterHotKey();
  mSunLauncher.reset();
  mMoreBall.reset();
  delete mAlreadyRunningWindow.data();
}

ShareMonitorPresenter &OrvaneController::presenter() {
  if (mEnv.presenter) {
    return *mEnv.presenter;
  }
  if (!mOwnPresenter) {
    mOwnPresenter = std::make_unique<VeskToastSharePresenter>(toastAnchor());
  }
  return *mOwnPresenter;
}

bool OrvaneController::applicationShouldHandleReopen() {
  showAlreadyRunningWindow();
  return false;
}

void OrvaneController::showAlreadyRunningWindow() {
  const bool statusMenu = mSunLauncher ? mSunLauncher->usingStatusBarLauncher()
                                        : mEnv.defaults.boolForKey(OvlUDUseStatusMenuLauncherKey);
  const auto kind = statusMenu
                        ? AlreadyRunningWindow::Kind::StatusMenu
                        : AlreadyRunningWindow::Kind::Sun;
  if (!mAlreadyRunningWindow || static_cast<AlreadyRunningWindow *>(mAlreadyRunningWindow.data())->kind() != kind) {
    delete mAlreadyRunningWindow.data();
    mAlreadyRunningWindow = new AlreadyRunningWindow(kind);
  }
  mAlreadyRunningWindow->show();
  mAlreadyRunningWindow->raise();
  mAlreadyRunningWindow->activateWindow();
}

void OrvaneController::selectionShouldShow() {
  HVLogWithPrefix(LogCategory::UI, "OrvaneController: selectionShouldShow");
  VeskToastManager::sharedManager().closeCurrentToast();
  Q_EMIT captureRequested();
}

void OrvaneController::binShouldShow() {
  HVLogWithPrefix(LogCategory::UI, "OrvaneController: binShouldShow");
  // Waits for the start-up scan; a history that cannot be made has nothing to show.
  if (!mBin || !mBin->historyIsAvailable()) return;
  if (!mBinWindow) mBinWindow = std::make_unique<BinWindow>(*mBin, this);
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

QVariantMap OrvaneController::proxyCredentials() {
  // Logins are kept per proxy and given only to the proxy they were entered for; a caller that
  // does not name its proxy gets none.
  return {};
}

}  // namespace vesk
