#include "shell/OrvaneController.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "log/HVLog.h"
#include "history/Bin.h"
#include "history/BinWindow.h"
#include "shell/VeskUpdater.h"
#include "net/ProxyLogins.h"
#include "platform/UserDefaults.h"
#include "sharing/ProfileLoader.h"
#include "sharing/ProfileManager.h"
#include "sharingsetup/SharingSetup.h"
#include "editors/share/ShareControlController.h"
#include "sharing/ShareHandlerRegistry.h"
#include "usagedata/UsageDataPermission.h"
#include "shell/AfterStartup.h"
#include "shell/AlreadyRunningWindow.h"
#include "toasts/VeskToastManager.h"
#include "toasts/VeskToastSharePresenter.h"

namespace vesk {

namespace {

// The program's proxy logins, in the network layer's terms: asked on the GUI thread, kept for this
// run. It owns what it needs, so an exchange that still holds it after the controller went is safe.
class ProgramProxyLogins : public HVNRESTProxyCredentialDelegate {
 public:
  explicit ProgramProxyLogins(ProxyLoginPrompt &prompt) : mStore(prompt) {}
  std::optional<RESTProxyCredentials> getCredentialsForProxy(const QString &proxyHost,
                                                             bool needsDomain) override {
    const auto login = mStore.getCredentialsForProxy(proxyHost, needsDomain);
    if (!login) return std::nullopt;
    return RESTProxyCredentials{login->username, login->password, {}};
  }
  void clearCredentialsForProxy(const QString &proxyHost) override {
    mStore.clearCredentialsForProxy(proxyHost);
  }
  std::optional<RESTProxyCredentials> knownCredentialsForProxy(const QString &proxyHost) override {
    const auto login = mStore.proxyCredentials(proxyHost);
    if (!login) return std::nullopt;
    return RESTProxyCredentials{login->username, login->password, {}};
  }

 private:
  ProxyCredentialStore mStore;
};

}  // namespace

OrvaneController::OrvaneController(Environment environment)
    : mEnv(std::move(environment)),
      mServices{
          .defaults = mEnv.defaults,
          .needsUpdate = [this] { return mEnv.needsUpdate && mEnv.needsUpdate(); },
          .presenter = [this]() -> ShareMonitorPresenter & { return presenter(); },
          .toastAnchor = [this] { return mLauncher.toastAnchor(); },
          .launcherFrame = [this] { return mLauncher.launcherFrame(); },
      },
      mLauncher({mEnv.defaults, mEnv.hotKeys, mEnv.hasModalWindow, mEnv.terminate, mEnv.updater,
                 mEnv.usageData ? std::function<void()>(
                                      [usage = mEnv.usageData] { usage->showUsageDataWindow(); })
                                : std::function<void()>()}),
      mHistory(mServices, mEditors, mShare, mLauncher),
      mCapture(mServices, mEditors, mLauncher),
      mShare(mServices, mHistory, mLauncher,
             mEnv.sendUsageData || !mEnv.usageData
                 ? mEnv.sendUsageData
                 : UsageDataReporter([usage = mEnv.usageData](const CaptureInfo::Ptr &capture,
                                                              const Profile::Ptr &profile) {
                     if (capture && profile) usage->sendUsageDataForCaptureInfo(*capture, *profile);
                   })),
      mEditors(mServices, mShare),
      mProxyLogins(std::make_shared<ProgramProxyLogins>(mEnv.proxyPrompt)) {
  // Every HTTP exchange of the program asks the user through it when a proxy wants a login.
  installProxyLogins(mProxyLogins);
  connect(&mLauncher, &LauncherLink::captureRequested, this, &OrvaneController::captureRequested);
  // The launch is counted when the launcher is first shown (the splash has ended), and the updater
  // starts a moment later: with the splash skipped the launcher shows during the start.
  connect(&mLauncher, &LauncherLink::launcherShown, this, [this] {
    countLaunch();
    if (mEnv.updater)
      QTimer::singleShot(kAfterStartupDelay, this,
                         [this] { mEnv.updater->startupProcessHasFinished(); });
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
  // The sharing setup window goes with the profile store it edits.
  SharingSetup::sharedSetup().closeSharingSetup();
  SharingSetup::sharedSetup().setProfileManager(nullptr);
  ShareControlController::setShowSharingSetup({});
  if (installedProxyLogins() == mProxyLogins) installProxyLogins(nullptr);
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

}  // namespace vesk
