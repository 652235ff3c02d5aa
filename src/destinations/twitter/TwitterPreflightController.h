#pragma once

#include <QImage>
#include <QPointer>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <thread>

#include "destinations/twitter/TwitterProfile.h"
#include "destinations/twitter/TwitterServerProxy.h"
#include "destinations/web/SheetUpload.h"
#include "hosting/HostoraOMatic.h"
#include "sharing/ProgressObserver.h"
#include "sharing/SharePreflightProtocol.h"

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace vesk {

class TwitterShade;
class TwitterTextView;

// The tweet sheet: while the user writes, the capture goes up to the Hostora account (through a
// facade the sheet owns), the Twitter credentials are checked and the account's picture fetched;
// the link, shortened through bit.ly, takes the place of the "Uploading..." marker. Tweet stores
// the text in the capture ("tweet") and lets the share go on; Cancel (also Escape and the window's
// close) stops the upload and removes what it put on Hostora before the sheet ends, and says so
// when that fails. Errors of either side show on an overlay with Retry. GUI thread; the upload's
// reports come on its thread and the Twitter calls on the sheet's own threads, and each reaches
// the window only while it exists.
class TwitterPreflightController : public SharePreflightProtocol,
                                   public HostoraOMaticDelegate,
                                   public ProgressObserver {
 public:
  static inline const QString kPlaceholder = QStringLiteral("[Type your tweet here]");
  // The sign-in asked for when the profile has no valid Hostora code: a login result
  // ("emailAddress", "authCode") or nothing. Runs on a worker; the default shows the account
  // window.
  using HostoraSignIn = std::function<std::optional<QVariantMap>(const QString &email)>;

  explicit TwitterPreflightController(std::shared_ptr<TwitterProfile> profile);
  ~TwitterPreflightController() override;

  QWidget *window() override;
  void setCaptureInfoAndUpload(const CaptureInfo::Ptr &capture) override;
  void setSheetDidEnd(std::function<void(int returnCode)> didEnd) override {
    mDidEnd = std::move(didEnd);
  }
  void setHostoraSignIn(HostoraSignIn signIn) { mSignIn = std::move(signIn); }

  // The actions.
  void tweetClicked();
  void cancelClicked();
  void reinsertTweetClicked();
  void retryErrorClicked();

  // HostoraOMaticDelegate and ProgressObserver: the upload's thread.
  void uploadSucceededWithUploadInfo(const QVariantMap &uploadInfo) override;
  void uploadFailedWithError(const std::optional<HostoraOMaticError> &error) override;
  bool updateProgress(float percent, qint64 bytesSent, qint64 totalSize, const QVariant &) override;

  // What the window binds to.
  int charactersRemaining() const { return mCharactersRemaining; }
  bool charactersUnderLimit() const { return mCharactersUnderLimit; }
  bool uploadCompleted() const { return mUploadCompleted; }
  QImage userIcon() const { return mUserIcon; }
  bool showsError() const;
  TwitterTextView *textView() const { return mTextView; }

  // 48 x 48, the picture scaled to fill it at 65% opacity; null for null.
  static QImage makeGhostImage(const QImage &picture);

 private:
  class Relay;
  friend class Relay;

  void buildWindow();
  void uploadFileToHostora();
  void startUpload(const QString &authCode);
  void startCredentialCheck();
  void detach(std::function<void(std::stop_token)> work);
  void recalculateCharactersRemaining();
  void textChanged();
  void displayError(const HostoraOMaticError &error);
  void displayError(const TwitterError &error);
  void hostoraErrorArrived(const HostoraOMaticError &error);
  void twitterErrorArrived(const TwitterError &error);
  void uploadCompletedWithLink(const QString &link);
  void iconArrived(const QImage &image);
  void endSheet(int code);
  void retractionEnded(const SheetUpload::Removal &removed);
  // Runs `change` on the GUI thread while the window exists.
  void onWindow(std::function<void(TwitterPreflightController &)> change);

  std::shared_ptr<TwitterProfile> mProfile;
  CaptureInfo::Ptr mCaptureInfo;
  QVariantMap mInfoBeforeUpload;  // the capture's destination information, put back by Cancel
  std::function<void(int)> mDidEnd;
  HostoraSignIn mSignIn;

  QPointer<QDialog> mWindow;
  TwitterTextView *mTextView = nullptr;
  QLabel *mIcon = nullptr;
  QLabel *mCount = nullptr;
  QStackedWidget *mProgressOrButtonBox = nullptr;
  QProgressBar *mProgressIndicator = nullptr;
  QPushButton *mTweetButton = nullptr;
  TwitterShade *mAlertOverlay = nullptr;

  bool mTwitterError = false;
  bool mHostoraError = false;
  bool mRetractionError = false;  // the overlay says the upload could not be removed
  std::optional<HostoraOMaticError> mPendingHostoraError;
  std::optional<TwitterError> mPendingTwitterError;
  std::atomic<bool> mContinueHostoraUpload = true;
  int mCharactersRemaining = 0;
  bool mCharactersUnderLimit = false;
  bool mUploadCompleted = false;
  QString mUploadURLString;
  QImage mUserIcon;
  bool mEnded = false;

  std::shared_ptr<Relay> mRelay;
  std::list<std::jthread> mCalls;
  // Finished first in the destructor: no upload report runs after that.
  std::unique_ptr<SheetUpload> mUpload = std::make_unique<SheetUpload>("twitter");
};

}  // namespace vesk
