#pragma once

#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>

#include "core/CaptureInfo.h"
#include "destinations/web/SheetUpload.h"
#include "hosting/HostoraOMatic.h"
#include "sharing/Profile.h"
#include "sharing/ProgressObserver.h"
#include "sharing/SharePreflightProtocol.h"

class QDialog;

namespace vesk {

// What a compose sheet (Twitter's tweet, Facebook's wall post) does around the capture it puts on
// the user's Hostora account while the user writes: signs in to the account when the profile keeps
// no valid code (on a worker, never the GUI thread), uploads through a facade the sheet owns
// (SheetUpload), and ends once: confirmed with what the post needs (the share then takes the hosted
// copy over), or at Cancel (also Escape and the window's close), which stops the upload and removes
// what it put on Hostora before the sheet ends, putting back the capture's destination information.
// GUI thread; the upload's reports come on its thread and reach the sheet (its hooks) only while the
// window exists.
//
// A sheet's destructor calls finishSheet() first, while what the upload's reports touch is there.
class ComposeSheetController : public SharePreflightProtocol,
                               public HostoraOMaticDelegate,
                               public ProgressObserver {
 public:
  // The sign-in asked for when the profile has no valid Hostora code and the account's password
  // in the keyring gives none: a login result ("emailAddress", "authCode") or nothing. Runs on a
  // worker; the default shows the account window.
  using HostoraSignIn = std::function<std::optional<QVariantMap>(const QString &email)>;

  ~ComposeSheetController() override;

  QWidget *window() override;
  void setCaptureInfoAndUpload(const CaptureInfo::Ptr &capture) override;
  void setSheetDidEnd(std::function<void(int returnCode)> didEnd) override {
    mDidEnd = std::move(didEnd);
  }
  void setHostoraSignIn(HostoraSignIn signIn) { mSignIn = std::move(signIn); }

  void cancelClicked();
  bool uploadCompleted() const { return mUploadCompleted; }

  // HostoraOMaticDelegate and ProgressObserver: the upload's thread.
  void uploadSucceededWithUploadInfo(const QVariantMap &uploadInfo) override;
  void uploadFailedWithError(const std::optional<HostoraOMaticError> &error) override;
  bool updateProgress(float percent, qint64 bytesSent, qint64 totalSize, const QVariant &) override;

 protected:
  // The sheet's Hostora account, kept by its destination's profile. Each runs on a worker.
  struct Account {
    std::function<QString()> email;
    std::function<QString()> storedAuthCode;
    // The user signed in to another account: the profile takes its e-mail, without the old code.
    std::function<void(const QString &email)> changeTo;
    std::function<void(const QString &authCode)> storeAuthCode;
    // Shown when the user gives no account.
    QString required;
  };

  // `service` names the destination in the log; `profile` is the sheet's button's.
  ComposeSheetController(const char *service, Profile::Ptr profile, Account account);

  // The window (a ComposeSheetWindow whose Escape and close are Cancel), for the sheet to fill.
  QDialog *sheetWindow() const;
  const CaptureInfo::Ptr &capture() const { return mCaptureInfo; }
  // Runs `change` on the GUI thread while the window exists (any thread).
  void onWindow(std::function<void()> change);
  // Runs `work` on a thread of the sheet's own, stopped and joined when the sheet goes.
  void detach(std::function<void(std::stop_token)> work);
  // Signs in as needed and starts the upload (again, after a failure).
  void uploadFileToHostora();
  // True while the post may be confirmed: the upload is done and nothing is being removed.
  bool mayConfirm() const;
  // Ends the sheet confirmed: the share takes the hosted copy over, and `more` joins the capture's
  // destination information.
  void confirm(const QVariantMap &more);
  // Stops and removes what is not kept and waits for that; no hook is called afterwards.
  void finishSheet() { mUpload->finish(); }

  // The capture arrived: the sheet fills in what it shows; the upload starts next.
  virtual void captureArrived(const CaptureInfo &capture) = 0;
  // What the capture's destination information takes of the upload's `uploadInfo` (the upload's
  // thread); the default takes it all.
  virtual QVariantMap keptUploadInfo(const QVariantMap &uploadInfo);
  // GUI thread, while the window exists: the upload's progress (percent), its end (what the
  // capture took of it), a failure to upload (or to sign in), and a removal at Cancel that failed
  // (the sheet stays: Cancel tries again).
  virtual void uploadProgressed(float percent) = 0;
  virtual void uploadArrived(const QVariantMap &info) = 0;
  virtual void uploadFailed(const HostoraOMaticError &error) = 0;
  virtual void retractionFailed(const ShareError &error) = 0;

 private:
  void endSheet(int code);
  void retractionEnded(const SheetUpload::Removal &removed);

  Profile::Ptr mProfile;
  Account mAccount;
  CaptureInfo::Ptr mCaptureInfo;
  QVariantMap mInfoBeforeUpload;  // the capture's destination information, put back by Cancel
  std::function<void(int)> mDidEnd;
  HostoraSignIn mSignIn;
  QPointer<QDialog> mWindow;
  bool mUploadCompleted = false;
  bool mEnded = false;
  std::atomic<bool> mContinueHostoraUpload = true;
  std::list<std::jthread> mCalls;
  // Finished first in the destructor: no upload report runs after that.
  std::unique_ptr<SheetUpload> mUpload;
};

}  // namespace vesk
