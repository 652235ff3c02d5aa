// The share road: an editor hands its capture over, the capture goes into the history, then to
// the share manager; a completed share updates the history, is reported for the usage statistics
// and ends with the success toast.
#include "shell/ShareRoad.h"

#include <QFileInfo>

#include "log/HVLog.h"
#include "core/DefaultsKeys.h"
#include "core/Localization.h"
#include "history/Bin.h"
#include "launcher/SunLauncher.h"
#include "platform/MainThread.h"
#include "platform/UserDefaults.h"
#include "sharing/ProfileLoader.h"
#include "sharing/ProfileManager.h"
#include "sharing/ShareManager2.h"
#include "sharing/ShareMonitor.h"
#include "sharing/ShareMonitorPresenter.h"
#include "shell/HistoryRoad.h"
#include "shell/LauncherLink.h"
#include "shell/RoadServices.h"
#include "toasts/ShareSuccessToast.h"
#include "toasts/VeskToast.h"
#include "toasts/VeskToastManager.h"

namespace vesk {

// Keeps references only: the presenter, toast anchor and update gate are functions called when
// needed, so pieces the controller fills in later are still seen. An empty reporter is allowed;
// shareCompleted checks it.
ShareRoad::ShareRoad(RoadServices &services, HistoryRoad &history, LauncherLink &launcher,
                     UsageDataReporter sendUsageData)
    : mServices(services),
      mHistory(history),
      mLauncher(launcher),
      mSendUsageData(std::move(sendUsageData)) {}

ShareRoad::~ShareRoad() {
  // The share threads first, which may still hand completions to the monitor; the monitor last.
  mShareManager.reset();
  mShareMonitor.reset();
}

void ShareRoad::createShareMonitor(ShareMonitorUploadDisplay *uploadDisplay) {
  // Only the first call makes a monitor. Later calls keep the first monitor and its upload
  // display. The presenter is resolved here, so it must exist by the set-up.
  if (!mShareMonitor) {
    mShareMonitor = std::make_unique<ShareMonitor>(*this, mServices.presenter(), uploadDisplay);
  }
}

ShareManager2 &ShareRoad::shareManager() {
  // The alert callback calls presenter() at each alert rather than holding a presenter now. The
  // profile manager and share handlers are dereferenced, so they must be set before the first use.
  if (!mShareManager) {
    mShareManager =
        std::make_unique<ShareManager2>(*mServices.profileManager, *mServices.shareHandlers,
                                        [this](const QString &message, const QString &title) {
                                          mServices.presenter().showAlertMessage(message, title);
                                        });
  }
  return *mShareManager;
}

bool ShareRoad::addCaptureToHistory(const CaptureInfo::Ptr &capture, const QString &profileGUID) {
  // The profile's settings are copied onto the capture only when the GUID names a known profile.
  // An unknown GUID leaves the capture's own settings.
  if (const Profile::Ptr profile = mServices.profileManager->profileForGUID(profileGUID)) {
    capture->setProfileDictionary(ProfileManager::dictionaryFromProfile(*profile));
  }
  Bin &bin = *mServices.bin;
  const QString before = capture->filePath();
  // Starts as an error so every branch sets it. An unavailable history passes its own error on and
  // no add is tried.
  std::expected<QString, BinError> added = std::unexpected(BinError{});
  if (auto available = bin.historyIsAvailable(); !available) {
    added = std::unexpected(available.error());
  } else {
    added = bin.addItemWithCaptureInfo(capture);
  }
  if (added) {
    return true;
  }
  HVLogWithPrefix(LogCategory::Error, "OrvaneController: %s was not added to the history: %s",
                  qPrintable(before), qPrintable(added.error().text));
  // The user sees the fixed message, then a blank line and the history's error text.
  mServices.presenter().showAlertMessage(
      localizedString("Your capture could not be added to your History, so it was not shared. It "
                      "is still open in "
                      "the editor.",
                      "Vesk") +
          QStringLiteral("\n\n") + added.error().text,
      localizedString("Capture Not Shared", "Vesk"));
  return false;
}

void ShareRoad::share(const CaptureInfo::Ptr &capture, KeysFollow keysFollow) {
  // Any toast on screen is closed first, even when the update gate then stops the share.
  VeskToastManager::sharedManager().closeCurrentToast();
  if (mServices.needsUpdate()) {
    mServices.presenter().showAlertMessage(
        localizedString("An update to Vesk is available.  Vesk needs this update in order to "
                        "share.  Your capture "
                        "is in your history.",
                        "Vesk"),
        localizedString("Update Required", "Vesk"));
    return;
  }
  // The upload window takes the keys only when a launcher exists and the keys follow. Otherwise
  // the share goes on without it.
  if (SunLauncher *launcher = mLauncher.sunLauncher(); launcher && keysFollow == KeysFollow::Yes)
    launcher->uploadWindowTakesTheKeysFor(capture);
  // The manager gets the history records as they stand at this moment.
  shareManager().share(capture, historyRecords());
}

std::vector<CaptureInfo::Ptr> ShareRoad::historyRecords() const {
  ShareManager2::HistoryRecords records;
  // No bin gives an empty list. Otherwise there is one record per bin item, in the bin's order.
  if (const Bin *bin = mServices.bin)
    for (const BinItem::Ptr &item : bin->binItems()) records.push_back(item->captureInfo());
  return records;
}

void ShareRoad::settleSharesInFlightOnceHistoryIsRead() {
  Bin *bin = mServices.bin;
  if (!bin) return;
  // The records are passed as a function, so the manager reads them each time it needs them, not
  // as a copy taken now.
  const auto settle = [this] {
    shareManager().settleSharesInFlight([this] { return historyRecords(); });
  };
  // Any state but Loading settles at once. While loading, the single-shot connection runs on the
  // first historyStateChanged, whichever state it reports, and goes with the bin.
  if (bin->state() != Bin::State::Loading) {
    settle();
    return;
  }
  QObject::connect(bin, &Bin::historyStateChanged, bin, settle, Qt::SingleShotConnection);
}

void ShareRoad::shareCompletedMainThread(const CaptureInfo::Ptr &capture) {
  // Share threads call this. Wait::Yes blocks the calling thread until shareCompleted has run on
  // the GUI thread.
  MainThread::run([this, capture] { shareCompleted(capture); }, MainThread::Wait::Yes);
}

void ShareRoad::shareCompleted(const CaptureInfo::Ptr &capture) {
  if (!capture) return;
  HVLogWithPrefix(LogCategory::Verbose, "share completed : url = %s mediaSetId= %s",
                  qPrintable(capture->url()), qPrintable(capture->filePath()));
  // The history item takes the link and the shared flags.
  Bin &bin = *mServices.bin;
  // The update is not tried when the history is unavailable. A failure is only logged: the usage
  // report and the toast still follow.
  if (!bin.historyIsAvailable() || !bin.updateBinInfoAfterShare(capture->filePath())) {
    HVLogWithPrefix(LogCategory::Error,
                    "OrvaneController: the history did not record the share of %s",
                    qPrintable(capture->filePath()));
  }
  // Null when the profile is gone. The reporter then gets null, the beta log is skipped, and the
  // toast falls back to the share location.
  const Profile::Ptr profile = mServices.profileManager->profileForGUID(capture->profileGUID());
  if (mSendUsageData) {
    mSendUsageData(capture, profile);
  }
  if (profile) {
    const QSizeF size = capture->size();
    HVLogWithPrefix(LogCategory::Beta, "Shared to:%s kind:%s type:%s size:%2.3f,%2.3f",
                    qPrintable(profile->profileName()),
                    qPrintable(QFileInfo(capture->filePath()).suffix()),
                    profile->isEmbed() ? "Embed" : "URL", size.width(), size.height());
  }
  displaySuccessToast(capture, profile);
}

void ShareRoad::shareFailed(const CaptureInfo::Ptr &capture) {
  Bin &bin = *mServices.bin;
  // A failed share goes through the same history update as a completed one, but with no report and
  // no toast.
  if (!bin.historyIsAvailable() || !bin.updateBinInfoAfterShare(capture->filePath())) {
    HVLogWithPrefix(LogCategory::Error,
                    "OrvaneController: the history did not record the failed share of %s",
                    qPrintable(capture->filePath()));
  }
}

void ShareRoad::displaySuccessToast(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {
  // Records at every success toast that a share has succeeded at least once.
  mServices.defaults.setInteger(1, OvlUDNotFirstShare);
  // A share whose profile has gone is named by its button, and takes the texts of the destination
  // of that name.
  const QString name = profile ? profile->profileName() : capture->shareLocation();
  // Looked up only when the profile is missing. For example, a removed profile whose button was
  // "Hostora" takes the texts of the class named "Hostora". A name no class has gives empty texts,
  // no embed and ResultTypeKind::None.
  const std::optional<ProfileClass> named =
      profile ? std::nullopt : mServices.profileLoader->profileClassNamed(name);
  const ShareSuccessToast toast = ShareSuccessToast::forShare({
      .destinationName = name,
      .texts = profile ? profile->profileClass().successToast
               : named ? named->successToast
                       : SuccessToastTexts{},
      .isEmbed = profile && profile->isEmbed(),
      .resultType = profile ? profile->resultType() : ResultTypeKind::None,
      .url = capture->url(),
  });
  VeskToast::displayToastWithTitle(toast.title, toast.description, toast.linkText, toast.linkTarget,
                                   VeskToast::AutoHideControl::Shown, mServices.toastAnchor());
}

void ShareRoad::deleteItemWithCaptureInfoMainThread(const CaptureInfo::Ptr &capture) {
  // Delete threads call this and wait until the GUI thread has removed the capture, which is
  // marked as deleted at the destination.
  MainThread::run(
      [this, capture] {
        mHistory.removeDeletedCapture(capture, HistoryRoad::DeletedAtDestination::Yes);
      },
      MainThread::Wait::Yes);
}

// Runs directly on the caller's GUI thread and passes DeletedAtDestination::No, unlike the
// main-thread variant.
void ShareRoad::deleteItemWithCapture(const CaptureInfo::Ptr &capture) {
  // The user chose to remove a capture whose destination delete failed.
  mHistory.removeDeletedCapture(capture, HistoryRoad::DeletedAtDestination::No);
}

}  // namespace vesk
