// The share road of the application controller: an editor hands its capture over, the capture goes
// into the history, then to the share manager; a completed share updates the history, is reported
// for the usage statistics and ends with the success toast.
#include <QFileInfo>

#include "core/DefaultsKeys.h"
#include "core/Localization.h"
#include "editors/frame/ClippingEditorController.h"
#include "history/Bin.h"
#include "log/HVLog.h"
#include "platform/MainThread.h"
#include "platform/UserDefaults.h"
#include "sharing/ProfileManager.h"
#include "sharing/ShareManager2.h"
#include "sharing/ShareMonitorPresenter.h"
#include "shell/MoreBall.h"
#include "shell/OrvaneController.h"
#include "shell/ShareSuccessToast.h"
#include "shell/VeskToast.h"
#include "shell/VeskToastManager.h"

namespace vesk {

// False when no needsUpdate callback is set, so an empty function is never called.
bool OrvaneController::needsUpdate() const { return mEnv.needsUpdate && mEnv.needsUpdate(); }

// A null capture is ignored. Only a dirty capture is given its profile's dictionary and added to
// the history here; a clean one goes straight to releasing the editor and sharing.
void OrvaneController::shareCapture(const CaptureInfo::Ptr &capture, const QString &profileGUID, bool isDirty,
                                    ClippingEditorController *sender) {
  if (!capture) return;
  const QSizeF size = capture->size();
  HVLogWithPrefix(LogCategory::UI, "OrvaneController: shareClippingTo:\"%s\" (%s) thumb:%x (%2.1f,%2.1f)",
                  qPrintable(capture->filePath()), isDirty ? "dirty" : "unchanged",
                  unsigned(capture->thumbNail().cacheKey()), size.width(), size.height());
  const CaptureInfo::Ptr record = capture;   // kept alive for this call
  record->setIsDirty(isDirty);

  // A new or changed capture is shared only once it is safely in the history: when it cannot be
  // added the user is told, and the editor stays open with its file.
  if (isDirty) {
    // An unknown GUID leaves the capture's profile dictionary as it was.
    if (const Profile::Ptr profile = mProfileManager->profileForGUID(profileGUID)) {
      record->setProfileDictionary(ProfileManager::dictionaryFromProfile(*profile));
    }
    if (!addCaptureToHistory(record)) {
      return;
    }
  }
  releaseEditor(sender);
  share(record);
}

// Both failures, the history being unavailable and the add itself failing, end up in one expected,
// so a single log line and alert cover them. The path is read before the add, so the log names it
// as it was when handed over.
bool OrvaneController::addCaptureToHistory(const CaptureInfo::Ptr &capture) {
  const QString before = capture->filePath();
  // Starts as an error; each branch below assigns it before it is read.
  std::expected<QString, QString> added = std::unexpected(QString());
  if (auto available = mBin->historyIsAvailable(); !available) {
    added = std::unexpected(available.error());
  } else {
    added = mBin->addItemWithCaptureInfo(capture);
  }
  if (added) {
    return true;
  }
  HVLogWithPrefix(LogCategory::Error, "OrvaneController: %s was not added to the history: %s", qPrintable(before),
                  qPrintable(added.error()));
  // The alert text is the localized explanation, a blank line, then the history's own error text.
  presenter().showAlertMessage(
      localizedString("Your capture could not be added to your History, so it was not shared. It is still open in "
                      "the editor.",
                      "Vesk") +
          QStringLiteral("\n\n") + added.error(),
      localizedString("Capture Not Shared", "Vesk"));
  return false;
}

void OrvaneController::share(const CaptureInfo::Ptr &capture) {
  // Any toast still shown is closed first, even when the share then stops for a required update.
  VeskToastManager::sharedManager().closeCurrentToast();
  // With an update required nothing reaches the share manager; the user only gets the alert.
  if (needsUpdate()) {
    showMessageAndTitle({{QStringLiteral("title"), localizedString("Update Required", "Vesk")},
                         {QStringLiteral("message"),
                          localizedString("An update to Vesk is available.  Vesk needs this update in order to "
                                          "share.  Your capture is in your history.",
                                          "Vesk")}});
    return;
  }
  shareManager().share(capture);
}

// Built on first use from the profile manager and share handlers, which must exist by then; its
// alerts go through the presenter.
ShareManager2 &OrvaneController::shareManager() {
  if (!mShareManager) {
    mShareManager = std::make_unique<ShareManager2>(
        *mProfileManager, *mShareHandlers,
        [this](const QString &message, const QString &title) { presenter().showAlertMessage(message, title); });
  }
  return *mShareManager;
}

void OrvaneController::showMessageAndTitle(const QVariantMap &messageAndTitle) {
  presenter().showAlertMessage(messageAndTitle.value(QStringLiteral("message")).toString(),
                               messageAndTitle.value(QStringLiteral("title")).toString());
}

void OrvaneController::shareCompletedMainThread(const CaptureInfo::Ptr &capture) {
  // The calling thread is held until shareCompleted has run on the main thread.
  MainThread::run([this, capture] { shareCompleted(capture); }, MainThread::Wait::Yes);
}

void OrvaneController::shareCompleted(const CaptureInfo::Ptr &capture) {
  if (capture) shareCompletedOfFilePath(capture);
}

// A failure to record the share in the history is only logged; usage data and the toast still
// follow.
void OrvaneController::shareCompletedOfFilePath(const CaptureInfo::Ptr &capture) {
  HVLogWithPrefix(LogCategory::Verbose, "share completed : url = %s mediaSetId= %s", qPrintable(capture->url()),
                  qPrintable(capture->filePath()));
  // The history item takes the link and the shared flags.
  if (!mBin->historyIsAvailable() || !mBin->updateBinInfoAfterShare(capture->filePath())) {
    HVLogWithPrefix(LogCategory::Error, "OrvaneController: the history did not record the share of %s",
                    qPrintable(capture->filePath()));
  }
  // The profile is null when the GUID is unknown: usage data is then sent with a null profile, the
  // beta log line is skipped and the toast gets empty profile fields.
  const Profile::Ptr profile = mProfileManager->profileForGUID(capture->profileGUID());
  if (mEnv.sendUsageData) {
    mEnv.sendUsageData(capture, profile);
  }
  if (profile) {
    const QSizeF size = capture->size();
    HVLogWithPrefix(LogCategory::Beta, "Shared to:%s kind:%s type:%s size:%2.3f,%2.3f",
                    qPrintable(profile->profileName()), qPrintable(QFileInfo(capture->filePath()).suffix()),
                    profile->isEmbed() ? "Embed" : "URL", size.width(), size.height());
  }
  displaySuccessToast(capture, profile);
}

// The more ball steps aside while a share runs, and comes back after.
bool OrvaneController::hideMoreBallIfOut() { return mMoreBall && mMoreBall->hideIfShowing(); }

void OrvaneController::reshowMoreBall() {
  if (mMoreBall) mMoreBall->unhide();
}

void OrvaneController::displaySuccessToast(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {
  // Marks that a share has happened; start-up reads this key to choose the first value of
  // OvlUDAutoHideToasts.
  mEnv.defaults.setInteger(1, OvlUDNotFirstShare);
  // Without a profile the toast gets an empty name, isEmbed false and ResultTypeKind::None.
  const ShareSuccessToast toast = ShareSuccessToast::forShare({
      .profileName = profile ? profile->profileName() : QString(),
      .shareLocation = capture->shareLocation(),
      .isEmbed = profile && profile->isEmbed(),
      .resultType = profile ? profile->resultType() : ResultTypeKind::None,
      .url = capture->url(),
  });
  VeskToast::displayToastWithTitle(toast.title, toast.description, toast.linkText, toast.linkTarget,
                                   VeskToast::AutoHideControl::Shown, toastAnchor());
}

}  // namespace vesk
