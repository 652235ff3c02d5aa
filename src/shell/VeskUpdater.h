#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "shell/update/UpdateCheck.h"
#include "shell/update/UpdateError.h"

namespace vesk {

class UpdateRelaunch;
class UpdateResponseProtocol;
class UserDefaults;

// The application's updater. Checks the feed (after the splash, then once per interval, or when
// the user asks), downloads and verifies a newer version on a worker, and shows the "new version"
// alert when the user is not capturing, editing or recording (else it asks again every 30 seconds,
// with one timer). It counts down the grace period of the announced update; once that has run out,
// `needsUpdate()` holds sharing and deleting back until Vesk is restarted with the update. "Install
// Now" installs the package (UpdateInstaller) and quits through the normal quit path so the new
// version starts; a deferred update is installed when Vesk quits. Only a check the user asked for
// may ask for a proxy's login; once the program is ending no alert shows. How packages are
// fetched, checked and installed is described in docs/updater.md.
//
// GUI thread; the check and the installation run on worker threads of its own.
class VeskUpdater : public QObject {
  Q_OBJECT
 public:
  static inline const QString kNoticeDateKey = QStringLiteral("UpdateNoticeDate");
  static inline const QString kLastCheckTimeKey = QStringLiteral("SULastCheckTime");
  // A PEM file of the authorities trusted for the feed and packages instead of the system's.
  static inline const QString kCACertificatesKey = QStringLiteral("UpdateCACertificates");
  // Base64 of the raw Ed25519 key that signs packages.
  static inline const QString kPublicKeyKey = QStringLiteral("UpdatePublicKey");
  static inline const QString kBuiltInPublicKey =
      QStringLiteral("w3e3gk5iLL/yWS9faKlE/4aw293KMaUMgjxZIH4uGgE=");

  struct Environment {
    UserDefaults &defaults;
    // Ends the application through its normal quit path.
    std::function<void()> quit;
    // Starts the installed version once this one is gone; none: no relaunch.
    UpdateRelaunch *relaunch = nullptr;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    QString runningVersion = QStringLiteral(VESK_VERSION);
    QString systemPreferencesDir = {};  // empty: /etc/vesk
    QString userPreferencesDir = {};    // empty: $XDG_CONFIG_HOME/vesk
    std::chrono::milliseconds postponeInterval = std::chrono::seconds(30);
  };

  enum class Choice { InstallNow, Later };

  explicit VeskUpdater(Environment environment);
  ~VeskUpdater() override;

  // Whether this build updates itself at all: distribution packages (VESK_PACKAGED) do not.
  static bool buildHasFeed();

  void disableUpdate(bool disable) { mCanCheckForUpdate = !disable; }
  void setDelegate(UpdateResponseProtocol *delegate) { mDelegate = delegate; }
  // The splash has ended: automatic checks start now and repeat once per interval.
  void startupProcessHasFinished();
  // A check the user asked for: its outcome is always shown.
  void userCheckForUpdate();
  bool needsUpdate() const { return mNeedsUpdate; }

  // At quit: installs an update the user put off (no relaunch). Blocks.
  void installUpdateOnQuit();

  // The grace-period sentence; starts the period when it has not started (this may refuse sharing).
  QString composeGracePeriodMessage();
  int gracePeriodHours() const { return mGracePeriodHours; }
  bool checkIsRunning() const { return mCheck.joinable() && !mCheckDone; }
  bool hasDownloadedUpdate() const { return mDownloaded.has_value(); }

 Q_SIGNALS:
  // A check ended (after any alert it brought up was answered).
  void checkFinished(UpdateCheckResult::Outcome outcome);
  // An installation ended; `ok` false keeps the running version.
  void installFinished(bool ok);

 private:
  void startCheck(bool userInitiated);
  // `proxyWantedALogin`: an automatic check failed at a proxy that wanted a login nobody gave.
  void checkEnded(UpdateCheckResult result, bool userInitiated, bool proxyWantedALogin);
  bool shouldPostponeUpdateUI() const;
  void postponeUpdateUI();
  // The alert; true when the user chose to install now.
  void showNewUpdateWindow();
  Choice runNewVersionAlert(const QString &graceMessage);
  void installNow();
  void installEnded(std::expected<QString, UpdateError> installed);
  void showAlert(const QString &message, const QString &informative);
  std::optional<UpdateCheckSettings> checkSettings() const;
  // The running version, or the one installed for this user when that is later.
  QString newestInstalledVersion() const;

  Environment mEnv;
  UpdateResponseProtocol *mDelegate = nullptr;
  bool mNeedsUpdate = false;
  bool mCanCheckForUpdate = true;
  bool mStartupFinished = false;
  bool mAlertShowing = false;
  bool mInstalling = false;
  bool mUserWaiting = false;  // a user check is under way
  int mGracePeriodHours;
  std::optional<DownloadedUpdate> mDownloaded;
  QTimer mIntervalTimer;
  QTimer mPostponeTimer;  // the one postponement timer
  std::atomic<bool> mCheckDone = true;
  std::jthread mCheck;
  std::jthread mInstall;
};

}  // namespace vesk
