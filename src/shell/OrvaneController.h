#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "launcher/HotKeyService.h"
#include "sharing/ProfileClass.h"
#include "shell/CaptureRoad.h"
#include "shell/EditorHost.h"
#include "shell/HistoryRoad.h"
#include "shell/LauncherLink.h"
#include "shell/ProxyCredentials.h"
#include "shell/RoadServices.h"
#include "shell/ShareRoad.h"
#include "shell/UpdateResponseProtocol.h"

class QWidget;

namespace vesk {

class Bin;
class HVNRESTProxyCredentialDelegate;
class BinWindow;
class ProfileLoader;
class ProfileManager;
class ShareHandlerRegistry;
class ShareMonitorPresenter;
class UsageDataPermission;
class UserDefaults;
class VeskUpdater;

// The application delegate and the composition root of the program: start-up in its fixed order
// (OrvaneControllerStartup.cpp, OrvaneControllerFirstRun.cpp), the reopen answer and proxy logins,
// and the roads it wires together:
// - LauncherLink: the sun or status-bar menu, the more ball, the capture and debug hot keys;
// - CaptureRoad: the capture control and its files, up to a new capture's editor;
// - EditorHost: the open editors and how each ends;
// - ShareRoad: a capture into the history and on to the share manager, the success toast;
// - HistoryRoad: history captures reopened, shared again and deleted.
// A new road is a member made here and wired in the set-up, not methods on this class.
//
// GUI thread.
class OrvaneController : public QObject, public UpdateResponseProtocol {
  Q_OBJECT
 public:
  using UsageDataReporter = ShareRoad::UsageDataReporter;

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
    // The usage-statistics consent and reports: asked at the set-up while unanswered, shown from
    // the more ball, and given every completed share unless sendUsageData is set. Without it
    // nothing is asked or reported.
    UsageDataPermission *usageData = nullptr;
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
  // First run (no "LaunchCount"): the destinations' first-start steps come first (the hosting
  // destination's introduction and account window); the set-up follows when the last has gone on.
  // Started from the event loop, so that quitting from the account window works.
  void beginFirstRun();
  bool isSetUp() const { return mIsSetUp; }
  void finishSetup();
  void logStartupInfo();

  // Opening the program again while it runs: brings the already-running window to the front.
  // Always answers false (no further handling).
  bool applicationShouldHandleReopen();

  // The roads.
  LauncherLink &launcher() { return mLauncher; }
  CaptureRoad &capture() { return mCapture; }
  EditorHost &editors() { return mEditors; }
  const EditorHost &editors() const { return mEditors; }
  ShareRoad &share() { return mShare; }
  HistoryRoad &history() { return mHistory; }

  // The capture history, from the set-up on (null before).
  Bin *bin() { return mBin.get(); }
  // The history window, once the start-up scan is ready: made on first use, then shown.
  void binShouldShow();
  // The share handler classes the share manager makes its handlers from.
  const ShareHandlerRegistry &shareHandlers() const { return *mShareHandlers; }
  // The share buttons' profiles, from the launch on.
  ProfileManager &profileManager() { return *mProfileManager; }

  // UpdateResponseProtocol.
  bool regionSelectorShowing() const override { return mCapture.regionSelectorShowing(); }
  bool editorsAreOpen() const override { return mEditors.editorsAreOpen(); }
  bool currentlyRecording() const override { return mCapture.currentlyRecording(); }

 Q_SIGNALS:
  // The capture road starts here; the capture control listens once it exists.
  void captureRequested();

 private:
  // Set-up step: the consent asked while unanswered, the sender's configuration made otherwise.
  void setUpUsageData();
  void countLaunch();
  void nextFirstRunStep();
  void showAlreadyRunningWindow();
  ShareMonitorPresenter &presenter();

  Environment mEnv;
  std::unique_ptr<ShareMonitorPresenter> mOwnPresenter;  // when the environment gives none
  // The destinations, registered before anything reads a profile or a button.
  std::unique_ptr<ProfileLoader> mProfileLoader;
  std::unique_ptr<ShareHandlerRegistry> mShareHandlers;
  std::unique_ptr<ProfileManager> mProfileManager;
  RoadServices mServices;
  // The roads, in the order they go at the end (last first): editors, then the share threads,
  // which may still hand completions to the history; the capture control; the history; the
  // launcher and the hot keys last. A road is only called on a user's action, so each may hold
  // the roads made after it.
  LauncherLink mLauncher;
  HistoryRoad mHistory;
  std::unique_ptr<Bin> mBin;
  std::unique_ptr<BinWindow> mBinWindow;   // made when the history is first shown; goes before mBin
  CaptureRoad mCapture;
  ShareRoad mShare;
  EditorHost mEditors;
  // The proxy logins every HTTP exchange asks (installed while the controller lives).
  std::shared_ptr<HVNRESTProxyCredentialDelegate> mProxyLogins;
  // The first run's steps still to come, and the one running.
  std::vector<std::function<std::unique_ptr<FirstRunStep>(std::function<void(bool)>)>>
      mFirstRunSteps;
  std::unique_ptr<FirstRunStep> mFirstRun;
  bool mIsSetUp = false;
  QPointer<QWidget> mAlreadyRunningWindow;
};

}  // namespace vesk
