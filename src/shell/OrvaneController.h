#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "capture/CaptureControlProtocol.h"
#include "editors/frame/ClippingEditorDelegate.h"
#include "history/BinProtocol.h"
#include "sharing/Profile.h"
#include "sharing/ShareManagerObserver.h"
#include "shell/DebugSettings.h"
#include "shell/HotKeyService.h"
#include "shell/LauncherProtocol.h"
#include "shell/MoreBallProtocol.h"
#include "shell/ProxyCredentials.h"
#include "shell/UpdateResponseProtocol.h"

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
class ShareManager2;
class ShareMonitor;
class ShareMonitorPresenter;
class SunLauncher;
class UserDefaults;
class VeskToastAnchor;
class VeskUpdater;

// The application delegate and the hub of the program. Start-up in its fixed order, the global
// capture and debug hot keys, the reopen answer and proxy logins (OrvaneController.cpp,
// OrvaneControllerStartup.cpp, OrvaneControllerHotKeys.cpp); the capture road from the hot key to
// an editor (OrvaneControllerCaptureRoad.cpp); the share road from an editor through the history
// to the share manager and the success toast (OrvaneControllerShareRoad.cpp); the history road:
// reopening, sharing again and deleting history captures, and the update gate
// (OrvaneControllerHistoryRoad.cpp).
//
// GUI thread, except the two "MainThread" operations, which share and delete threads call and which
// wait for the GUI thread.
class OrvaneController : public QObject,
                         public CaptureControlProtocol,
                         public ClippingEditorDelegate,
                         public BinProtocol,
                         public ShareManagerObserver,
                         public UpdateResponseProtocol ,
                         public LauncherProtocol,
                         public MoreBallProtocol {
  Q_OBJECT
 public:
  // Reports a completed share for the usage statistics.
  using UsageDataReporter = std::function<void(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile)>;

  struct Environment {
    UserDefaults &defaults;
    HotKeyService &hotKeys;
    ProxyLoginPrompt &proxyPrompt;
    // True while an alert or other modal window is up (the capture hot key is ignored then).
    std::function<bool()> hasModalWindow;
    // Ends the application (the debug key "2").
    std::function<void()> terminate;
    // The update gate: true once an announced update is overdue, which holds back sharing and
    // removing deleted captures from the history. The updater answers it; without one, never.
    std::function<bool()> needsUpdate = {};
    // Hands each completed share to the usage-data sender, which reports it when the user allows;
    // without a sender nothing is reported.
    UsageDataReporter sendUsageData = {};
    // How failures, alerts and the delete-batch alert are shown: the program's toasts and alerts
    // unless set (tests record them).
    ShareMonitorPresenter *presenter = nullptr;
    // The updater: set up in finishSetup, started when the splash ends, asked by the update button
    // and menu item. Without one those stay hidden.
    VeskUpdater *updater = nullptr;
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
  void userCheckForUpdate() override;
  bool hasCaptureHotKey() const { return mCaptureHotKey.has_value(); }

  // The launcher and the more ball, from the set-up on (null before).
  SunLauncher *sunLauncher() const { return mSunLauncher.get(); }
  MoreBall *moreBall() const { return mMoreBall.get(); }

  // The capture history, from the set-up on (null before).
  Bin *bin() { return mBin.get(); }
  ShareMonitor *shareMonitor() const { return mShareMonitor.get(); }
  // The share handler classes the share manager makes its handlers from.
  const ShareHandlerRegistry &shareHandlers() const { return *mShareHandlers; }

  // The capture road (OrvaneControllerCaptureRoad.cpp).
  void createCaptureControl();
  CaptureControl *captureControl() const { return mCaptureControl.get(); }
  void captureRegionSelected(const QRectF &rect) override;
  void captureImageWithRect(const QRectF &rect) override;
  void captureVideoWithRect(const QRectF &rect) override;
  void videoCaptureFinishedWithRect(const QRectF &rect, const QString &path, bool truncated, bool success) override;
  void userCanceledSelection() override;
  // A new image capture in a new image editor; `origin` is where it was on screen (y-up
  // global coordinates).
  void openImageInEditor(const QString &path, QSizeF size, QPointF origin);
  // A finished recording in the video preview editor.
  void openVideoInEditor(const QString &path, bool truncated, QSizeF size, QPointF origin, const QImage &thumbnail);
  // The open editors, in opening order.
  const std::vector<std::unique_ptr<ClippingEditorController>> &clippingEditors() const { return mClippingEditors; }

  // Editors (ClippingEditorDelegate).
  void shareCapture(const CaptureInfo::Ptr &capture, const QString &profileGUID, bool isDirty,
                    ClippingEditorController *sender) override;
  void editorDoneWithFilePath(const QString &filePath, ClippingEditorController *sender) override;
  ProfileManager &profileManager() override { return *mProfileManager; }
  void displayToastWithTitle(const QString &title, const QString &description) override;
  bool needsUpdate() const override;
  bool framixIsInstalled() const override;
  bool openCaptureInFramix(const CaptureInfo::Ptr &capture, ClippingEditorController *sender) override;

  // The share road (OrvaneControllerShareRoad.cpp).
  // Shares the capture unless an overdue update holds sharing back.
  void share(const CaptureInfo::Ptr &capture);
  // Made on first use.
  ShareManager2 &shareManager();
  // An alert with the dictionary's "message" and "title".
  void showMessageAndTitle(const QVariantMap &messageAndTitle);
  void displaySuccessToast(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile);
  void shareCompletedOfFilePath(const CaptureInfo::Ptr &capture);

  // ShareManagerObserver.
  void shareCompleted(const CaptureInfo::Ptr &capture) override;
  void shareCompletedMainThread(const CaptureInfo::Ptr &capture) override;
  void deleteItemWithCapture(const CaptureInfo::Ptr &capture) override;
  void deleteItemWithCaptureInfoMainThread(const CaptureInfo::Ptr &capture) override;
  bool hideMoreBallIfOut() override;
  void reshowMoreBall() override;
  QVariantMap proxyCredentials() override;

  // The history road (OrvaneControllerHistoryRoad.cpp): BinProtocol.
  void openBinImageInEditor(const CaptureInfo::Ptr &capture) override;
  void openBinVideoInEditor(const CaptureInfo::Ptr &capture) override;
  void shareFromBin(const CaptureInfo::Ptr &capture) override;
  void deleteSharedItems(const QList<BinItem::Ptr> &items) override;
  // animationDestFrameNearSun() is the more ball's, above.

  // UpdateResponseProtocol.
  bool regionSelectorShowing() const override;
  bool editorsAreOpen() const override { return !mClippingEditors.empty(); }
  bool currentlyRecording() const override;

  // Hot-key dispatch by the id each key was registered under (OrvaneControllerHotKeys.cpp): the
  // capture key or one of the four debug keys.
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
  // Whether a capture removed at its destination is also removed from the history.
  enum class DeletedAtDestination { No, Yes };

  void registerDebugHotKeys();
  void countLaunch();
  void createMoreBall();
  void createLauncher();
  // The update button and menu item: with an updater, in a build that updates, when the site
  // configuration allows.
  bool updatesShown() const;
  void showAlreadyRunningWindow();
  void createShareMonitor();
  ShareMonitorPresenter &presenter();
  // Where toasts go: beside the launcher, or the screen's corner while there is none.
  const VeskToastAnchor *toastAnchor() const;
  // Takes the editor out of the list and lets it go once its own call has returned.
  void releaseEditor(ClippingEditorController *editor);
  void addEditor(std::unique_ptr<ClippingEditorController> editor);
  // Adds a new or changed capture to the history; false (the user told why) when it is not safely
  // there.
  bool addCaptureToHistory(const CaptureInfo::Ptr &capture);
  void removeDeletedCapture(const CaptureInfo::Ptr &capture, DeletedAtDestination deleted);

  Environment mEnv;
  std::unique_ptr<ShareMonitorPresenter> mOwnPresenter;   // when the environment gives none
  std::unique_ptr<DebugSettings> mDebugSettings;
  // The destinations, registered before anything reads a profile or a button.
  std::unique_ptr<ProfileLoader> mProfileLoader;
  std::unique_ptr<ShareHandlerRegistry> mShareHandlers;
  std::unique_ptr<ProfileManager> mProfileManager;
  std::unique_ptr<MoreBall> mMoreBall;
  std::unique_ptr<SunLauncher> mSunLauncher;
  std::unique_ptr<Bin> mBin;
  std::unique_ptr<CaptureControl> mCaptureControl;
  std::unique_ptr<ShareMonitor> mShareMonitor;
  std::unique_ptr<ShareManager2> mShareManager;
  std::vector<std::unique_ptr<ClippingEditorController>> mClippingEditors;
  std::optional<KeyCombo> mCaptureHotKey;   // the capture key while it is grabbed
  bool mHotKeyHandlerInstalled = false;   // once installed, kept for the life of the controller
  ProxyCredentialStore mProxyCredentials;
  // The first run's sign-in, from the introduction until the account window has closed.
  std::shared_ptr<HostoraLoginHandler> mStartupAccountHandler;
  bool mIsSetUp = false;
  QPointer<QWidget> mAlreadyRunningWindow;
};

}  // namespace vesk
