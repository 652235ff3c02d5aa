#pragma once

#include <QImage>
#include <memory>
#include <optional>

#include "destinations/twitter/TwitterProfile.h"
#include "destinations/twitter/TwitterServerProxy.h"
#include "destinations/web/ComposeSheetController.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace vesk {

class TwitterShade;
class TwitterTextView;

// The tweet sheet: while the user writes, the capture goes up to the Hostora account
// (ComposeSheetController), the Twitter credentials are checked and the account's picture fetched;
// the link, shortened through bit.ly, takes the place of the "Uploading..." marker. Tweet stores
// the text in the capture ("tweet") and lets the share go on; a removal at Cancel that fails says
// so. Errors of either side show on an overlay with Retry. GUI thread; the Twitter calls run on the
// sheet's own threads, and each reaches the window only while it exists.
class TwitterPreflightController : public ComposeSheetController {
 public:
  static inline const QString kPlaceholder = QStringLiteral("[Type your tweet here]");

  explicit TwitterPreflightController(std::shared_ptr<TwitterProfile> profile);
  ~TwitterPreflightController() override;

  // The actions (and cancelClicked()).
  void tweetClicked();
  void reinsertTweetClicked();
  void retryErrorClicked();

  // What the window binds to.
  int charactersRemaining() const { return mCharactersRemaining; }
  bool charactersUnderLimit() const { return mCharactersUnderLimit; }
  QImage userIcon() const { return mUserIcon; }
  bool showsError() const;
  TwitterTextView *textView() const { return mTextView; }

  // 48 x 48, the picture scaled to fill it at 65% opacity; null for null.
  static QImage makeGhostImage(const QImage &picture);

 protected:
  void captureArrived(const CaptureInfo &capture) override;
  // The upload's keys and the shortened link (kBitlyUrl).
  QVariantMap keptUploadInfo(const QVariantMap &uploadInfo) override;
  void uploadProgressed(float percent) override;
  void uploadArrived(const QVariantMap &info) override;
  void uploadFailed(const HostoraOMaticError &error) override;
  void retractionFailed(const ShareError &error) override;

 private:
  class Relay;
  friend class Relay;

  static Account accountOf(const std::shared_ptr<TwitterProfile> &profile);
  void buildWindow();
  void startCredentialCheck();
  void recalculateCharactersRemaining();
  void textChanged();
  void displayError(const HostoraOMaticError &error);
  void displayError(const TwitterError &error);
  void hostoraErrorArrived(const HostoraOMaticError &error);
  void twitterErrorArrived(const TwitterError &error);
  void uploadCompletedWithLink(const QString &link);
  void iconArrived(const QImage &image);

  std::shared_ptr<TwitterProfile> mProfile;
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
  int mCharactersRemaining = 0;
  bool mCharactersUnderLimit = false;
  QString mUploadURLString;
  QImage mUserIcon;

  std::shared_ptr<Relay> mRelay;
};

}  // namespace vesk
