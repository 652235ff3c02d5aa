#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <functional>
#include <memory>
#include <optional>

#include "capture/CaptureControlProtocol.h"
#include "shell/DebugSettings.h"
#include "shell/HotKeyService.h"
#include "shell/LauncherProtocol.h"
#include "shell/MoreBallProtocol.h"
#include "shell/ProxyCredentials.h"

class QWidget;

namespace vesk {

class Bin;
class CaptureControl;
class HostoraAccountWindowDriver;
class HostoraLoginHandler;
class MoreBall;
class ProfileLoader;
class ProfileManager;
class ShareHandlerRegistry;
class SunLauncher;
class UserDefaults;

// The application delegate and the hub of the program: start-up in its fixed order, the global
// capture and debug hot keys, the reopen answer, proxy logins for network code and shut-down.
class OrvaneController : public QObject,
                         public CaptureControlProtocol,
                         public LauncherProtocol,
                         public MoreBallProtocol {
  Q_OBJECT
 public:
  struct Environment {
    UserDefaults &defaults;
    HotKeyService &hotKeys;
    ProxyLoginPrompt &proxyPrompt;
    // True while an alert or other modal window is up (the capture hot key is ignored then).
    std::function<bool()> hasModalWindow;
    // Ends the application (the debug key "2").
    std::function<void()> terminate;
  };

  // Class initialisation, before any controller exists: platform gates, preferences backup,
  // registered defaults, log set-up, category mask, random seed. False when a gate failed and the
  // application must quit.
  static bool initialize(UserDefaults &defaults, bool showGateAlerts = true);
  // The preferences backup, made once and never refreshed; a failure is reported to the log.
  static void backupPreferencesOnce();
  // Removes what interrupted atomic writes left in the preferences and profiles folders.
  static void removeStaleTemporaryFiles();
  static void registerDefaults(UserDefaults &defaults);

  explicit OrvaneController(Environment environment);
  ~OrvaneController() override;

  // Launch, in order; the set-up runs at once unless a first-run step takes it over.
  void applicationDidFinishLaunching();
  // First run (no "LaunchCount"): the introduction and the account window come first; the set-up
  // follows when the account window has given the default account (or the user skipped it).
  // Started from the event loop, so that quitting from the account window works.
  void beginFirstRun();
  // The introduction ended: the account window, the default account, then the set-up.
  void introTutorialDone(HostoraAccountWindowDriver &window);
  bool isSetUp() const { return mIsSetUp; }
  void finishSetup();
  void logStartupInfo();
  void splashHasFinished() override;

  // Opening the program again while it runs: brings the already-running window to the front.
  // Always answers false (no further handling).
  bool applicationShouldHandleReopen();

  // Launcher protocol.
  void selectionShouldShow() override;
  void binShouldShow() override;
  void moreballShouldShow() override;

  // More-ball protocol.
  DebugSettings &debugSettings() override { return *mDebugSettings; }
  void registerHotKey(KeyCombo combo) override;
  void unregisterHotKey() override;
  QRectF animationDestFrameNearSun() override;
  void menuBarSettingChanged() override;
  bool hasCaptureHotKey() const { return mHotKeyRegistered; }

  // The launcher and the more ball, from the set-up on (null before).
  SunLauncher *sunLauncher() const { return mSunLauncher.get(); }
  MoreBall *moreBall() const { return mMoreBall.get(); }

  ProfileManager &profileManager() { return *mProfileManager; }
  // Every destination's share handler class (for the share manager).
  const ShareHandlerRegistry &shareHandlers() const { return *mShareHandlers; }
  // The capture history, from the set-up on (null before).
  Bin *bin() { return mBin.get(); }

  // The capture road (OrvaneControllerCaptureRoad.cpp).
  void createCaptureControl();
  CaptureControl *captureControl() const { return mCaptureControl.get(); }
  bool regionSelectorShowing() const;
  void captureRegionSelected(const QRectF &rect) override;
  void captureImageWithRect(const QRectF &rect) override;
  void captureVideoWithRect(const QRectF &rect) override;
  void videoCaptureFinishedWithRect(const QRectF &rect, const QString &path, bool truncated, bool success) override;
  void userCanceledSelection() override;

  // Hot-key dispatch: 1 is the capture key, 11-14 the debug keys.
  void hotKeyPressed(std::uint32_t id);
  void doDebugHotkey(std::uint32_t id);

  // Proxy logins for network code (any thread).
  std::optional<ProxyCredentials> getCredentialsForProxy(const QString &proxyName, bool needsDomain);
  void clearCredentialsForProxy(const QString &proxyName);
  std::optional<ProxyCredentials> proxyCredentials(const QString &proxyName) const;

 Q_SIGNALS:
  // The capture road starts here; the capture control listens once it exists.
  void captureRequested();

 private:
  void registerDebugHotKeys();
  void countLaunch();
  void createMoreBall();
  void createLauncher();
  void showAlreadyRunningWindow();

  Environment mEnv;
  std::unique_ptr<DebugSettings> mDebugSettings;
  // The destinations, registered before anything reads a profile or a button.
  std::unique_ptr<ProfileLoader> mProfileLoader;
  std::unique_ptr<ShareHandlerRegistry> mShareHandlers;
  std::unique_ptr<ProfileManager> mProfileManager;
  std::unique_ptr<MoreBall> mMoreBall;
  std::unique_ptr<SunLauncher> mSunLauncher;
  std::unique_ptr<Bin> mBin;
  std::unique_ptr<CaptureControl> mCaptureControl;
  bool mHotKeyRegistered = false;
  bool mHotKeyHandlerInstalled = false;   // once installed, kept for the life of the controller
  ProxyCredentialStore mProxyCredentials;
  // The first run's sign-in, from the introduction until the account window has closed.
  std::shared_ptr<HostoraLoginHandler> mStartupAccountHandler;
  bool mIsSetUp = false;
  QPointer<QWidget> mAlreadyRunningWindow;
};

}  // namespace vesk
