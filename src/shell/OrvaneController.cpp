#include "shell/OrvaneController.h"

#include <QApplication>
#include <QWidget>

#include "capture/CaptureControl.h"
#include "capturekit/HVLog.h"
#include "core/DefaultsKeys.h"
#include "history/Bin.h"
#include "platform/UserDefaults.h"
#include "sharing/ProfileLoader.h"
#include "sharing/ProfileManager.h"
#include "sharing/ShareHandlerRegistry.h"
#include "shell/AlreadyRunningWindow.h"
#include "shell/MoreBall.h"
#include "shell/SunLauncher.h"
#include "shell/VeskToastManager.h"

namespace vesk {

OrvaneController::OrvaneController(Environment environment)
    : mEnv(std::move(environment)), mProxyCredentials(mEnv.proxyPrompt) {}

OrvaneController::~OrvaneController() {
  HVLogWithPrefix(LogCategory::Beta, "AC dealloc -- app quitting");
  if (&VeskToastManager::sharedManager().defaults() == &mEnv.defaults) {
    VeskToastManager::sharedManager().setDefaults(nullptr);
  }
  mEnv.hotKeys.setPressHandler(nullptr);
  unregisterHotKey();
  mSunLauncher.reset();
  mMoreBall.reset();
  delete mAlreadyRunningWindow.data();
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
  Q_EMIT captureRequested();
}

void OrvaneController::binShouldShow() {
  HVLogWithPrefix(LogCategory::UI, "OrvaneController: binShouldShow");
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
