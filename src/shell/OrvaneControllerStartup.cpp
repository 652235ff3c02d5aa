// Start-up of the application controller: class initialisation, launch and the set-up order.
#include <QFile>
#include <QSysInfo>
#include <cstdlib>
#include <limits>
#include <random>

extern "C" {
#include <libavformat/version.h>
}

#include "capture/CaptureControl.h"
#include "core/ApplicationDefaults.h"
#include "core/DefaultsKeys.h"
#include "core/Localization.h"
#include "destinations/BuiltinDestinations.h"
#include "editors/share/ShareControlController.h"
#include "history/Bin.h"
#include "launcher/SunLauncher.h"
#include "log/HVLog.h"
#include "log/LogSetup.h"
#include "platform/AtomicFile.h"
#include "platform/GuardedFileRead.h"
#include "platform/Paths.h"
#include "platform/PlatformLog.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "sharing/ButtonConfigManager.h"
#include "sharing/ProfileLoader.h"
#include "sharing/ProfileManager.h"
#include "sharing/ShareHandlerRegistry.h"
#include "sharing/ShareMonitor.h"
#include "sharingsetup/SharingSetup.h"
#include "usagedata/UsageDataPermission.h"
#include "shell/LegacyPreferencesManager.h"
#include "shell/OrvaneController.h"
#include "shell/PlatformGates.h"
#include "shell/VeskAppConfiguration.h"
#include "shell/VeskUpdater.h"
#include "toasts/VeskToast.h"
#include "toasts/VeskToastManager.h"

namespace vesk {

// Makes the backup only once: when the backup file is already there, or there are no preferences
// to copy, nothing is read or written, so a later run never overwrites the first copy.
void OrvaneController::backupPreferencesOnce() {
  const QString backup = Paths::preferencesDir() + "/com.holVane.vesk_21backup.plist";
  const QString prefs = Paths::preferencesFile();
  if (QFile::exists(backup) || !QFile::exists(prefs)) {
    return;
  }
  // A failed backup does not stop start-up; it is reported (the log takes it once it is set up).
  // Read as the defaults read it: a FIFO or a device in its place is neither waited on nor read
  // without end, a file larger than a list file may be is not read at all.
  const auto contents = GuardedFileRead::read(prefs, PropertyList::kMaxFileBytes);
  if (!contents) {
    PlatformLog::report(PlatformLog::Topic::Preferences,
                        QStringLiteral("Preferences backup failed: %1").arg(contents.error().text));
    return;
  }
  // The copy is written through AtomicFile with mode 0600, readable and writable by the owner
  // only, and flushed in the background.
  if (auto written = AtomicFile::write(backup, *contents, 0600, AtomicFile::Flush::InBackground);
      !written) {
    PlatformLog::report(PlatformLog::Topic::Preferences,
                        QStringLiteral("Preferences backup failed: %1").arg(written.error()));
  }
}

// Clears leftover temporaries in the preferences and profiles folders, reporting each path
// removed.
void OrvaneController::removeStaleTemporaryFiles() {
  for (const QString &folder : {Paths::preferencesDir(), Paths::profilesDir()}) {
    for (const QString &path : AtomicFile::removeStaleTemporaries(folder)) {
      PlatformLog::report(PlatformLog::Topic::Preferences,
                          QStringLiteral("Removed %1, left by an interrupted write").arg(path));
    }
  }
}

void OrvaneController::registerDefaults(UserDefaults &defaults) {
  defaults.registerDefaults(registeredApplicationDefaults());
  defaults.synchronize();
}

// A failed gate returns false before anything on disk is touched. With showGateAlerts false the
// gate is checked without showing an alert. Logging is configured after registerDefaults because
// its three flags are read from the defaults.
bool OrvaneController::initialize(UserDefaults &defaults, bool showGateAlerts) {
  if (showGateAlerts ? !passPlatformGates() : platformGateAlert(runningPlatformVersions()).has_value()) {
    return false;
  }
  removeStaleTemporaryFiles();
  backupPreferencesOnce();
  registerDefaults(defaults);
  LogSetup::configure({.bin = defaults.boolForKey(OvlUDLogBin),
                       .ui = defaults.boolForKey(OvlUDLogUI),
                       .verbose = defaults.boolForKey(OvlUDLogVerbose)});
  // Seeds random() from the system's random device on each start.
  srandom(std::random_device{}());
  return true;
}

// Destinations are registered into the loader and the handler registry before the start-up hooks
// run and before ProfileManager is built over the loader; a failed registration is logged and
// start-up goes on. mServices keeps non-owning pointers to these objects.
void OrvaneController::applicationDidFinishLaunching() {
  mLauncher.applicationDidFinishLaunching();
  logStartupInfo();
  mProfileLoader = std::make_unique<ProfileLoader>();
  mShareHandlers = std::make_unique<ShareHandlerRegistry>();
  if (auto registered = registerBuiltinDestinations(*mProfileLoader, *mShareHandlers); !registered) {
    HVLogWithPrefix(LogCategory::Error, "Destinations: %s",
                    qPrintable(registered.error().describe()));
  }
  mProfileLoader->runStartUpHooks(mEnv.defaults);
  mProfileManager = std::make_unique<ProfileManager>(*mProfileLoader);
  mServices.profileLoader = mProfileLoader.get();
  mServices.shareHandlers = mShareHandlers.get();
  mServices.profileManager = mProfileManager.get();
  // The sharing setup window, opened from the more ball and the editors' customise button.
  SharingSetup::sharedSetup().setUserDefaults(&mEnv.defaults);
  SharingSetup::sharedSetup().setProfileManager(mProfileManager.get());
  ShareControlController::setShowSharingSetup(
      [] { SharingSetup::sharedSetup().showSharingSetup(); });
  VeskToastManager::sharedManager().setDefaults(&mEnv.defaults);

  // Given a value only while it holds none: true for a user who has already shared, false for one
  // who has not.
  if (!mEnv.defaults.persistentObjectForKey(OvlUDAutoHideToasts).isValid()) {
    mEnv.defaults.setBool(mEnv.defaults.integerForKey(OvlUDNotFirstShare) != 0, OvlUDAutoHideToasts);
    mEnv.defaults.synchronize();
  }
  // No launch count means a first run: beginFirstRun is queued onto the event loop and finishSetup
  // is not called from here.
  if (!mEnv.defaults.objectForKey(OvlUDLaunchCount).isValid()) {
    QMetaObject::invokeMethod(this, &OrvaneController::beginFirstRun, Qt::QueuedConnection);
    return;
  }
  finishSetup();
}

void OrvaneController::logStartupInfo() {
  // Nothing is logged unless the Beta category is on; the first line is a separator of 72 dashes.
  if (!(gLogFlags & LogCategory::Beta)) {
    return;
  }
  HVLogWithPrefix(LogCategory::Beta, "%s", QByteArray(72, '-').constData());
  HVLogWithPrefix(LogCategory::Beta, "Started Vesk %s on %s %s", VESK_VERSION,
                  qPrintable(QSysInfo::prettyProductName()), qPrintable(QSysInfo::kernelVersion()));
  // FFmpeg is loaded on first use, which logs the version it finds.
  HVLogWithPrefix(LogCategory::Beta,
                  "Qt version %s, built with FFmpeg libavformat version %d.%d.%d", qVersion(),
                  LIBAVFORMAT_VERSION_MAJOR, LIBAVFORMAT_VERSION_MINOR, LIBAVFORMAT_VERSION_MICRO);
}

// The order matters where a step uses an earlier one: legacy settings are upgraded before the
// button configuration reads the preferences, the bin exists before in-flight shares are settled
// against the history, the capture control exists before captureRequested is connected to it, and
// the launcher is created before the share monitor and the upload cancel delegate, which both take
// it.
void OrvaneController::finishSetup() {
  mIsSetUp = true;
  // An invalid site configuration is only reported; set-up goes on with its defaults.
  if (!VeskAppConfiguration::isValid()) {
    VeskToast::showAlertMessage(
        localizedString("Vesk has not been configured correctly.\nPlease contact your IT department.", "Vesk"),
        localizedString("Vesk Configuration Error", "Vesk"));
  }

  // The more ball's shortcut recorder has the capture hot key registered from the stored
  // combination.
  mLauncher.createMoreBall();

  if (mEnv.updater) {
    mEnv.updater->disableUpdate(!VeskAppConfiguration::appUpdatesEnabled());
    mEnv.updater->setDelegate(this);
  }

  LegacyPreferencesManager(*mProfileManager, mEnv.defaults, ButtonConfigManager::sharedButtonConfigManager())
      .upgradeVeskToLatestSettings();
  ButtonConfigManager::sharedButtonConfigManager().readPreferences(*mProfileManager);

  // The history starts reading its items on a thread of its own.
  mBin = std::make_unique<Bin>(&mHistory);
  mServices.bin = mBin.get();
  connect(mBin.get(), &Bin::keptCapturesAdded, this, [this](const QStringList &mediaPaths) {
    mHistory.capturesOfAnEarlierRunAdded(mediaPaths);
  });
  mShare.settleSharesInFlightOnceHistoryIsRead();
  setUpUsageData();

  // A stored format that maps to Unset is replaced by SWF and saved at once.
  if (videoFormatFromStored(mEnv.defaults.integerForKey(OvlUDPrefFormat)) == VideoFormat::Unset) {
    mEnv.defaults.setInteger(storedVideoFormat(VideoFormat::SWF), OvlUDPrefFormat);
    mEnv.defaults.synchronize();
  }

  mCapture.createCaptureControl();
  connect(this, &OrvaneController::captureRequested, mCapture.captureControl(), &CaptureControl::doCapture);
  mLauncher.createLauncher();
  // Uploads show their progress around the launcher, whose cancel button stops them.
  mShare.createShareMonitor(mLauncher.sunLauncher());
  // The launcher's cancel button calls the share manager's cancelShares and returns its result.
  mLauncher.sunLauncher()->setUploadControlDelegate(
      [this] { return mShare.shareManager().cancelShares(); });

  const QVariant debugKeys = mEnv.defaults.objectForKey(OvlUDDebugKeys);
  // Debug keys are registered only for a stored bool or number that converts to true; a string
  // such as "1" does not count.
  const bool isNumber = debugKeys.typeId() == QMetaType::Bool || PropertyList::isNumber(debugKeys);
  if (isNumber && debugKeys.toBool()) {
    mLauncher.registerDebugHotKeys();
  }
  HVLogWithPrefix(LogCategory::Beta, "Set-up finished%s", mLauncher.hasCaptureHotKey() ? ", capture hot key ready" : "");
}

// Without a usage data service nothing happens. A user who has not answered sees the usage data
// window; one whose answer is 0 gets the stat sender configuration written.
void OrvaneController::setUpUsageData() {
  if (!mEnv.usageData) return;
  if (!mEnv.usageData->hasAnswered()) {
    mEnv.usageData->showUsageDataWindow();
  } else if (mEnv.usageData->userAllowsSendingStats() == 0) {
    mEnv.usageData->writeStatSenderConfig();
  }
}

void OrvaneController::countLaunch() {
  // Raises the stored count by one and saves it; once the key holds a value,
  // applicationDidFinishLaunching no longer begins a first run.
  mEnv.defaults.setInteger(mEnv.defaults.integerForKey(OvlUDLaunchCount) + 1, OvlUDLaunchCount);
  mEnv.defaults.synchronize();
}

}  // namespace vesk
