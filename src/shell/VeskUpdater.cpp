/*
 * Runs the update cycle on the GUI thread. `startCheck` gathers the settings (feed, CA file,
 * signing key, newest installed version) and runs `UpdateCheck` on the `mCheck` jthread, which
 * hands its result back through `MainThread::run` to `checkEnded`. `checkEnded` either alerts the
 * user or keeps the downloaded update and calls `showNewUpdateWindow`. That window waits on the
 * single-shot postpone timer while the delegate reports capturing, editing or recording. "Install
 * Now" runs `UpdateInstaller` on the `mInstall` jthread and ends in `installEnded`, while
 * `installUpdateOnQuit` installs synchronously. The flags `mAlertShowing`, `mInstalling`,
 * `mUserWaiting` and `mCheckDone` gate re-entry between these paths.
 */
#include "shell/VeskUpdater.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

#include "core/Localization.h"
#include "core/VersionCompare.h"
#include "log/HVLog.h"
#include "net/ProxyLogins.h"
#include "platform/MainThread.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "sharing/RedirectManager.h"
#include "shell/UpdateResponseProtocol.h"
#include "shell/update/PackageSignature.h"
#include "shell/update/UpdateFeedLocation.h"
#include "shell/update/UpdateGrace.h"
#include "shell/update/UpdateInstaller.h"
#include "shell/update/UpdateRelaunch.h"
#include "widgets/LinkButton.h"

namespace vesk {

namespace {

// 24 × 60 × 60 = 86400 seconds: the repeating interval timer's period between automatic checks.
constexpr int kDefaultIntervalSeconds = 24 * 60 * 60;

}  // namespace

VeskUpdater::VeskUpdater(Environment environment)
    : mEnv(std::move(environment)), mGracePeriodHours(UpdateGrace::kDefaultGracePeriodHours) {
  // Empty directories in the environment fall back to the platform's defaults, so `checkSettings`
  // always has both directories to search for the feed location.
  if (mEnv.systemPreferencesDir.isEmpty())
    mEnv.systemPreferencesDir = Paths::systemPreferencesDir();
  if (mEnv.userPreferencesDir.isEmpty()) mEnv.userPreferencesDir = Paths::preferencesDir();
  // The stored last-check time is removed at every construction, so a value left from an earlier
  // run does not survive.
  mEnv.defaults.removeObjectForKey(kLastCheckTimeKey);
  // Single-shot, so each postponement waits one interval and `postponeUpdateUI` decides again
  // whether to restart it. The interval defaults to 30 seconds.
  mPostponeTimer.setSingleShot(true);
  mPostponeTimer.setInterval(mEnv.postponeInterval);
  connect(&mPostponeTimer, &QTimer::timeout, this, &VeskUpdater::postponeUpdateUI);
  // The interval timer repeats but is only started in `startupProcessHasFinished`. Its checks are
  // automatic ones, which never ask for a proxy login.
  connect(&mIntervalTimer, &QTimer::timeout, this, [this] { startCheck(false); });
  mIntervalTimer.setInterval(std::chrono::seconds(kDefaultIntervalSeconds));
}

VeskUpdater::~VeskUpdater() = default;  // the jthreads stop and join; their results are dropped

// Decided at compile time: with `VESK_PACKAGED` defined, `checkSettings` yields nothing and no
// automatic check starts.
bool VeskUpdater::buildHasFeed() {
#ifdef VESK_PACKAGED
  return false;
#else
  return true;
#endif
}

// `mCanCheckForUpdate` is read only here, so `disableUpdate` must be called before this to keep
// the timer from starting. The first check runs at once rather than after a full interval.
void VeskUpdater::startupProcessHasFinished() {
  mStartupFinished = true;
  if (!mCanCheckForUpdate || !buildHasFeed()) {
    HVLogWithPrefix(LogCategory::Normal, "Updater: automatic checks are off");
    return;
  }
  mIntervalTimer.start();
  startCheck(false);
}

void VeskUpdater::userCheckForUpdate() {
  HVLogWithPrefix(LogCategory::Normal, "Updater: user check for update");
  // With an alert up or an installation running, the request is dropped, and `mUserWaiting` stays
  // as it was.
  if (mAlertShowing || mInstalling) {
    return;
  }
  // The feed is read again even with an update put off: it may have been withdrawn or followed
  // by a later one. A package downloaded before that the feed still names is not fetched again.
  mUserWaiting = true;
  // `mUserWaiting` is set first so that, when a check is already running and `startCheck` returns
  // early, that running check's `checkEnded` still shows its outcome to the user.
  startCheck(true);
}

// Returns nothing for a packaged build, for no feed location, or for a key that will not decode. A
// key left empty in the defaults falls back to `kBuiltInPublicKey`. The CA-certificate path may be
// empty.
std::optional<UpdateCheckSettings> VeskUpdater::checkSettings() const {
  if (!buildHasFeed()) {
    return std::nullopt;
  }
  const auto feed = UpdateFeedLocation::feedURL(mEnv.defaults, mEnv.systemPreferencesDir,
                                                mEnv.userPreferencesDir);
  if (!feed) {
    return std::nullopt;
  }
  const QString keyText = mEnv.defaults.stringForKey(kPublicKeyKey);
  const auto key =
      PackageSignature::publicKeyFromBase64(keyText.isEmpty() ? kBuiltInPublicKey : keyText);
  if (!key) {
    HVLogWithPrefix(LogCategory::Error, "Updater: %s", qPrintable(key.error().text));
    return std::nullopt;
  }
  return UpdateCheckSettings{*feed, mEnv.defaults.stringForKey(kCACertificatesKey), *key,
                             newestInstalledVersion()};
}

QString VeskUpdater::newestInstalledVersion() const {
  // A copy run by hand may be older than the version updates installed for this user.
  const auto installed = UpdateInstaller::installedVersion();
  // For example, running "3.1" with "3.2" installed for this user yields "3.2", so a feed offering
  // "3.2" counts as no update.
  return installed &&
                 HVNVersionCompareCategory::versionIsGreaterThan(*installed, mEnv.runningVersion)
             ? *installed
             : mEnv.runningVersion;
}

void VeskUpdater::startCheck(bool userInitiated) {
  // Only one check at a time: the `mCheck` jthread is not replaced while its worker has not yet
  // set `mCheckDone`.
  if (checkIsRunning() || mInstalling || mAlertShowing) {
    return;  // a running check reports to a waiting user too
  }
  const auto settings = checkSettings();
  // Without settings, `checkEnded` runs synchronously with a result that carries only the failure
  // text, so a user who asked still gets an alert.
  if (!settings) {
    UpdateCheckResult result;
    result.failure = QStringLiteral("no usable feed");
    checkEnded(std::move(result), userInitiated, false);
    return;
  }
  // Cleared before the thread starts so `checkIsRunning` is true at once. Assigning to `mCheck`
  // requests stop on the previous worker and joins it, which by now has already set `mCheckDone`.
  mCheckDone = false;
  QPointer<VeskUpdater> self(this);
  // The worker gets copies of the settings and of `mDownloaded`, so `UpdateCheck` can reuse a
  // package already fetched. `self` is a `QPointer` because the updater may be gone by the time
  // the posted callback runs.
  mCheck = std::jthread([this, self, settings = *settings, kept = mDownloaded,
                         userInitiated](std::stop_token stop) {
    // A check the user did not ask for asks nobody for a proxy's login: it goes with one the user
    // already gave, else it fails.
    std::optional<UnaskedProxyLogins> unasked;
    // The object's lifetime spans just the `UpdateCheck::run` call, since it is reset before the
    // result is handed on.
    if (!userInitiated) unasked.emplace();
    UpdateCheckResult result = UpdateCheck::run(settings, kept, stop);
    const bool proxyWantedALogin = unasked && !unasked->proxiesWantingALogin().isEmpty();
    unasked.reset();
    // Set on the worker before posting, so `checkIsRunning` is already false when `checkEnded`
    // runs. Without this, the retry at the user's request inside `checkEnded` would return without
    // checking.
    mCheckDone = true;
    // A stop is requested only when `mCheck` is reassigned or destroyed; the result is then
    // dropped without any callback.
    if (stop.stop_requested()) {
      return;
    }
    MainThread::run([self, result = std::move(result), userInitiated, proxyWantedALogin]() mutable {
      if (self) self->checkEnded(std::move(result), userInitiated, proxyWantedALogin);
    });
  });
}

void VeskUpdater::checkEnded(UpdateCheckResult result, bool userInitiated, bool proxyWantedALogin) {
  using Outcome = UpdateCheckResult::Outcome;
  // Example: an automatic check fails with a proxy wanting a login while `mUserWaiting` is true.
  // The result is discarded and a user-initiated check starts, which may ask for the login and
  // reports to the user.
  if (!userInitiated && mUserWaiting && proxyWantedALogin && result.outcome == Outcome::Failed) {
    // The user asked while an automatic check ran, which failed for want of a proxy's login that
    // nobody was asked for: the user's own check asks.
    mUserWaiting = false;
    startCheck(true);
    return;
  }
  // The user's wait ends with any check's end, their own included: a later automatic check tells
  // nobody.
  const bool userAsked = std::exchange(mUserWaiting, false) || userInitiated;
  switch (result.outcome) {
    case Outcome::NoUpdate:
      HVLogWithPrefix(LogCategory::Error, "updater did not find update: %s",
                      qPrintable(mEnv.defaults.stringForKey(UpdateFeedLocation::kFeedURLKey)));
      // No update pending, so the grace period of the next update announced starts from its own
      // first notice.
      mEnv.defaults.removeObjectForKey(kNoticeDateKey);
      mEnv.defaults.synchronize();
      mDownloaded.reset();  // an update put off that the feed no longer offers is not installed
      if (userAsked) {
        showAlert(veskText("You're up to date!"),
                  veskText("Vesk %1 is currently the newest version available.")
                      .arg(newestInstalledVersion()));
      }
      break;
    case Outcome::Failed:
      HVLogWithPrefix(LogCategory::Error, "appcast failed to load: %s", qPrintable(result.failure));
      if (userAsked) {
        showAlert(veskText("Vesk could not check for updates."),
                  veskText("Please try again later."));
      }
      break;
    case Outcome::BadPackage:
      HVLogWithPrefix(LogCategory::Error, "Updater: package refused: %s",
                      qPrintable(result.failure));
      if (userAsked) {
        showAlert(veskText("The update could not be installed."),
                  veskText("Its signature could not be verified. Vesk was not changed."));
      }
      break;
    // A feed item without grace hours leaves `mGracePeriodHours` at its previous value (initially
    // `UpdateGrace`'s default).
    case Outcome::Found: {
      const UpdateFeedItem &item = result.update->item;
      HVLogWithPrefix(LogCategory::Normal, "updater did find valid update: %s %s",
                      qPrintable(item.version), qPrintable(item.url.toString()));
      if (item.gracePeriodHours) {
        mGracePeriodHours = *item.gracePeriodHours;
      }
      mDownloaded = std::move(result.update);
      // This may block in a modal alert and may start an installation, so `checkFinished` below is
      // emitted only after the user answered.
      showNewUpdateWindow();
      break;
    }
  }
  Q_EMIT checkFinished(result.outcome);
}

bool VeskUpdater::shouldPostponeUpdateUI() const {
  // With no delegate set, the alert is never postponed.
  return mDelegate && (mDelegate->regionSelectorShowing() || mDelegate->editorsAreOpen() ||
                       mDelegate->currentlyRecording());
}

// Reached from the postpone timer's timeout and from `showNewUpdateWindow`. While still busy it
// only makes sure the timer runs; once free it stops the timer and tries to show.
void VeskUpdater::postponeUpdateUI() {
  if (shouldPostponeUpdateUI()) {
    // One timer, whoever asks: a second prompt while waiting adds nothing.
    if (!mPostponeTimer.isActive()) {
      mPostponeTimer.start();
    }
    return;
  }
  mPostponeTimer.stop();
  showNewUpdateWindow();
}

QString VeskUpdater::composeGracePeriodMessage() {
  // The first call with no stored notice date records now and persists it, so the countdown starts
  // at the first showing and survives restarts.
  QDateTime start = mEnv.defaults.objectForKey(kNoticeDateKey).toDateTime();
  if (!start.isValid()) {
    start = mEnv.now();
    mEnv.defaults.setObject(start, kNoticeDateKey);
    mEnv.defaults.synchronize();
  }
  const auto message = UpdateGrace::messageForHoursRemaining(
      UpdateGrace::hoursRemaining(start, mEnv.now(), mGracePeriodHours));
  // `mNeedsUpdate` is only ever set here, never cleared in this class.
  if (message.needsUpdate) {
    mNeedsUpdate = true;  // until a restart with the update installed
  }
  return message.text;
}

void VeskUpdater::showNewUpdateWindow() {
  // Nothing to offer, or already showing or installing: the request is dropped, including one from
  // the postpone timer.
  if (!mDownloaded || mAlertShowing || mInstalling) {
    return;
  }
  if (shouldPostponeUpdateUI()) {
    postponeUpdateUI();
    return;
  }
  mPostponeTimer.stop();  // shown now: a postponed showing would be a second alert
  // Computed before the alert is built because it may set `mNeedsUpdate`, which turns the reject
  // button into "Disable Sharing".
  const QString grace = composeGracePeriodMessage();
  // Held true across the modal `exec`, which blocks new checks and a second update window from the
  // postpone timer or `userCheckForUpdate` meanwhile.
  mAlertShowing = true;
  const Choice choice = runNewVersionAlert(grace);
  mAlertShowing = false;
  if (choice == Choice::InstallNow) {
    installNow();
  } else {
    HVLogWithPrefix(LogCategory::Normal, "Updater: installation of %s put off",
                    qPrintable(mDownloaded->item.version));
  }
}

// Closing the box, choosing the reject button, or `askUser` not running `exec` all leave
// `clickedButton` other than `install`, which yields `Later`.
VeskUpdater::Choice VeskUpdater::runNewVersionAlert(const QString &graceMessage) {
  QMessageBox box;
  box.setObjectName(QStringLiteral("VeskUpdateAlert"));
  box.setWindowTitle(veskText("Software Update"));
  box.setIcon(QMessageBox::Information);
  box.setText(veskText("A new version of Vesk is ready to install."));
  box.setInformativeText(graceMessage);
  QPushButton *install = box.addButton(veskText("Install Now"), QMessageBox::AcceptRole);
  box.addButton(mNeedsUpdate ? veskText("Disable Sharing") : veskText("Install Later"),
                QMessageBox::RejectRole);
  box.setDefaultButton(install);
  auto *link = new LinkButton(veskText("See what's new!"));
  link->setAccessibleName(link->text());
  // At least 90 by 16 pixels, or the link's own size hint when larger.
  link->setFixedSize(std::max(90, link->sizeHint().width()),
                     std::max(16, link->sizeHint().height()));
  connect(link, &QAbstractButton::clicked,
          [] { RedirectManager::launchRedirectTag(QStringLiteral("seewhatsnew")); });
  // The link goes into a new last row, column 1, only when the box's layout is a grid; otherwise
  // it is not shown.
  if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
    grid->addWidget(link, grid->rowCount(), 1, Qt::AlignLeft);
  }
  // Unanswered once the program is ending: put off, as with "Install Later".
  MainThread::askUser([&] { box.exec(); });
  return box.clickedButton() == install ? Choice::InstallNow : Choice::Later;
}

// Precondition: `mDownloaded` holds an update, since this is reached only from
// `showNewUpdateWindow` after that check. `mInstalling` blocks checks, alerts and
// `installUpdateOnQuit` until `installEnded`.
void VeskUpdater::installNow() {
  HVLogWithPrefix(LogCategory::Normal, "updater will install update: %s",
                  qPrintable(mDownloaded->item.version));
  mInstalling = true;
  QPointer<VeskUpdater> self(this);
  // The update is copied into the worker; `mDownloaded` stays set until `installEnded` clears it.
  mInstall = std::jthread([self, update = *mDownloaded] {
    auto installed = UpdateInstaller::install(update.packagePath, update.item.version);
    MainThread::run([self, installed = std::move(installed)]() mutable {
      if (self) self->installEnded(std::move(installed));
    });
  });
}

// Back on the GUI thread. Either way, `mDownloaded` is cleared so the same package is neither
// offered nor installed at quit again.
void VeskUpdater::installEnded(std::expected<QString, UpdateError> installed) {
  mInstalling = false;
  if (!installed) {
    HVLogWithPrefix(LogCategory::Error, "Updater: installation failed: %s",
                    qPrintable(installed.error().text));
    mDownloaded.reset();  // a package that does not install is not offered again
    showAlert(veskText("The update could not be installed."), veskText("Vesk was not changed."));
    Q_EMIT installFinished(false);
    return;
  }
  mDownloaded.reset();
  if (mEnv.relaunch) {
    // The relaunch is armed with the value `install` returned, before `quit` runs the normal quit
    // path.
    mEnv.relaunch->arm(*installed);
  }
  Q_EMIT installFinished(true);
  if (mEnv.quit) {
    mEnv.quit();
  }
}

// Runs `install` on the calling thread and blocks. It is skipped while a worker installation is
// under way.
void VeskUpdater::installUpdateOnQuit() {
  if (!mDownloaded || mInstalling) {
    return;
  }
  HVLogWithPrefix(LogCategory::Normal, "updating application during quit");
  if (auto installed =
          UpdateInstaller::install(mDownloaded->packagePath, mDownloaded->item.version);
      !installed) {
    HVLogWithPrefix(LogCategory::Error, "Updater: installation during quit failed: %s",
                    qPrintable(installed.error().text));
  } else {
    HVLogWithPrefix(LogCategory::Normal, "update on quit is finished");
  }
  // Cleared whether or not the installation worked.
  mDownloaded.reset();
}

void VeskUpdater::showAlert(const QString &message, const QString &informative) {
  QMessageBox box;
  box.setObjectName(QStringLiteral("VeskUpdateAlert"));
  box.setWindowTitle(veskText("Software Update"));
  box.setText(message);
  box.setInformativeText(informative);
  box.addButton(veskText("OK"), QMessageBox::AcceptRole);
  // Marks an alert as showing for its whole modal run, so `startCheck` and `showNewUpdateWindow`
  // hold off meanwhile.
  mAlertShowing = true;
  // Nobody reads it once the program is ending.
  MainThread::askUser([&] { box.exec(); });
  mAlertShowing = false;
}

}  // namespace vesk
