/*
 * Runs a compose sheet's upload from start to end. setCaptureInfoAndUpload records the capture and
 * its earlier destination information and lets the subclass fill its view; uploadFileToHostora
 * then finds an auth code on a worker and passes it back to the GUI thread to start SheetUpload.
 * Reports from the upload arrive on its own thread and go through onWindow, which drops them once
 * the window is gone. The sheet ends only once, through endSheet: from confirm after a finished
 * upload, or after Cancel's removal succeeds. mContinueHostoraUpload is read across threads;
 * clearing it stops the upload and silences late failures.
 */
#include "destinations/web/ComposeSheetController.h"

#include "core/Localization.h"
#include "destinations/hostoraaccount/HostoraAccountInfo.h"
#include "destinations/hostoraaccount/HostoraLoginHandler.h"
#include "destinations/web/ComposeSheetWindow.h"
#include "platform/MainThread.h"

namespace vesk {

ComposeSheetController::ComposeSheetController(const char *service, Profile::Ptr profile,
                                               Account account)
    : mProfile(std::move(profile)),
      mAccount(std::move(account)),
      mSignIn([](const QString &email) {
        return HostoraLoginHandler().loginWithEmailAddress(email, true);
      }),
      mWindow(new ComposeSheetWindow([this] { cancelClicked(); })),
      mUpload(std::make_unique<SheetUpload>(service)) {}

ComposeSheetController::~ComposeSheetController() {
  // The upload is finished first so that no report touches members during teardown. Clearing the
  // list then joins each stopped worker before the window is deleted.
  finishSheet();
  for (std::jthread &call : mCalls) call.request_stop();
  mCalls.clear();
  delete mWindow.data();
}

QWidget *ComposeSheetController::window() { return mWindow; }

QDialog *ComposeSheetController::sheetWindow() const { return mWindow; }

void ComposeSheetController::onWindow(std::function<void()> change) {
  // The QPointer is copied and checked when the change runs on the GUI thread, so a window deleted
  // in the meantime makes the change a no-op.
  MainThread::run([window = mWindow, change = std::move(change)] {
    if (window) change();
  });
}

void ComposeSheetController::detach(std::function<void(std::stop_token)> work) {
  // The list keeps each jthread in place as others are added. Because `work` takes a
  // std::stop_token first, the jthread passes it its own token.
  mCalls.emplace_back(std::move(work));
}

void ComposeSheetController::setCaptureInfoAndUpload(const CaptureInfo::Ptr &capture) {
  mCaptureInfo = capture;
  mInfoBeforeUpload = capture->profileSpecificInfo();
  captureArrived(*capture);
  uploadFileToHostora();
}

void ComposeSheetController::uploadFileToHostora() {
  mUpload->restart(this);
  mContinueHostoraUpload = true;
  // The code's check and a sign-in are service calls: on a worker, never the GUI thread.
  detach([this, window = mWindow, account = mAccount, signIn = mSignIn](std::stop_token stop) {
    HostoraOMatic::ThreadStopScope scope(stop);
    QString code = account.storedAuthCode();
    // A missing stored code and a code the service rejects lead to the same recovery. Clearing the
    // code keeps a rejected one from ever reaching the upload.
    if (code.isEmpty() || !HostoraOMatic().authCodeIsValid(code)) {
      code.clear();
      if (stop.stop_requested()) return;
      // The account's password kept in the keyring signs in without the user, as the hosting
      // button's share does; only without one that the service takes is the user asked.
      if (const std::optional<QString> fromKeyring =
              HostoraAccountInfo::authCodeFromStoredPassword(account.email(), stop);
          fromKeyring && !fromKeyring->isEmpty()) {
        code = *fromKeyring;
        account.storeAuthCode(code);
      } else if (stop.stop_requested()) {
        return;
      } else if (const std::optional<QVariantMap> login = signIn(account.email())) {
        const QString email = login->value(QStringLiteral("emailAddress")).toString();
        // Another e-mail means the user signed in to a different account; the profile switches to
        // it before the new code is stored.
        if (email != account.email()) account.changeTo(email);
        code = login->value(QStringLiteral("authCode")).toString();
        if (!code.isEmpty()) account.storeAuthCode(code);
      }
    }
    // An empty code here (no keyring password, and a sign-in that was refused or gave no code)
    // ends as an upload failure carrying the account's `required` text.
    MainThread::run([this, window, code, required = account.required] {
      if (!window) return;
      if (code.isEmpty()) {
        uploadFailedWithError(HostoraOMaticError{-1, localizableText("Error"), required});
      } else if (mCaptureInfo) {
        mUpload->upload(*mCaptureInfo, code, this, *mProfile);
      }
    });
  });
}

bool ComposeSheetController::updateProgress(float percent, qint64, qint64, const QVariant &) {
  onWindow([this, percent] { uploadProgressed(percent); });
  // Cancel clears the flag, so the upload's next progress report is answered with false and stops
  // it.
  return mContinueHostoraUpload;
}

QVariantMap ComposeSheetController::keptUploadInfo(const QVariantMap &uploadInfo) {
  return uploadInfo;
}

void ComposeSheetController::uploadSucceededWithUploadInfo(const QVariantMap &uploadInfo) {
  // SheetUpload learns the media set whether or not the window still exists, so a later removal or
  // finish knows what to take down.
  mUpload->uploaded(uploadInfo.value(HostoraOMatic::kUploadInfoMediaSetId).toString());
  const QVariantMap kept = keptUploadInfo(uploadInfo);
  if (mCaptureInfo) {
    QVariantMap info = mCaptureInfo->profileSpecificInfo();
    // Upload keys replace any same-named keys; the other keys of the capture's information stay.
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) info.insert(it.key(), it.value());
    mCaptureInfo->setProfileSpecificInfo(info);
  }
  onWindow([this, kept] {
    // The flag is set on the GUI thread, where mayConfirm reads it.
    mUploadCompleted = true;
    uploadArrived(kept);
  });
}

void ComposeSheetController::uploadFailedWithError(
    const std::optional<HostoraOMaticError> &error) {
  if (!mContinueHostoraUpload) return;  // stopped by Cancel
  // With no error given, the error for code 0 is shown.
  const HostoraOMaticError shown = error.value_or(HostoraOMaticError::errorForErrorCode(0));
  onWindow([this, shown] { uploadFailed(shown); });
}

bool ComposeSheetController::mayConfirm() const {
  return mUploadCompleted && mCaptureInfo && !mUpload->retracting();
}

void ComposeSheetController::confirm(const QVariantMap &more) {
  if (!mayConfirm()) return;
  // The upload is marked kept before the sheet ends, so a later finishSheet does not remove it.
  mUpload->keep();
  QVariantMap info = mCaptureInfo->profileSpecificInfo();
  for (auto it = more.cbegin(); it != more.cend(); ++it) info.insert(it.key(), it.value());
  mCaptureInfo->setProfileSpecificInfo(info);
  endSheet(kConfirmed);
}

void ComposeSheetController::endSheet(int code) {
  // Whichever of confirm and retraction comes first ends the sheet; a second call does nothing.
  if (mEnded) return;
  mEnded = true;
  if (mDidEnd) mDidEnd(code);
}

void ComposeSheetController::cancelClicked() {
  // Repeated Escape or close during a removal, or after the end, starts nothing new.
  if (mEnded || mUpload->retracting()) return;
  mContinueHostoraUpload = false;
  // Nothing can be written or posted while what went up is being removed.
  mWindow->setEnabled(false);
  mUpload->retract([this](const SheetUpload::Removal &removed) { retractionEnded(removed); });
}

void ComposeSheetController::retractionEnded(const SheetUpload::Removal &removed) {
  mWindow->setEnabled(true);
  // After a failed removal the sheet stays open with the capture's information unchanged, and
  // Cancel may try again.
  if (!removed) {
    retractionFailed(removed.error());
    return;
  }
  // The destination information from before the upload is put back, dropping the keys the upload
  // added.
  if (mCaptureInfo) mCaptureInfo->setProfileSpecificInfo(mInfoBeforeUpload);
  endSheet(kCancelled);
}

}  // namespace vesk
