#pragma once

#include <QImage>
#include <QPointer>
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <thread>

#include "destinations/facebook/FacebookProfile.h"
#include "destinations/web/SheetUpload.h"
#include "hosting/HostoraOMatic.h"
#include "sharing/ProgressObserver.h"
#include "sharing/SharePreflightProtocol.h"

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vesk {

// The post sheet: the capture goes up to the Hostora account at once (through a facade the sheet
// owns) while the user writes the post's message, title and description; the thumbnail fills in
// from the left as it goes. Share, once the upload is done, hands the post to the share; Cancel
// (also Escape and the window's close) stops the upload and removes what it put on Hostora before
// the sheet ends. A failed upload, or a removal that failed, is shown in the sheet. GUI thread;
// the upload's reports come on its thread and reach the window only while it exists.
class FacebookPreflightController : public SharePreflightProtocol,
                                    public HostoraOMaticDelegate,
                                    public ProgressObserver {
 public:
  static constexpr int kMessageLimit = 420;
  static constexpr int kTitleLimit = 100;
  static constexpr int kDescriptionLimit = 420;
  static inline const QSize kThumbnailBounds{160, 120};
  using HostoraSignIn = std::function<std::optional<QVariantMap>(const QString &email)>;

  explicit FacebookPreflightController(std::shared_ptr<FacebookProfile> profile);
  ~FacebookPreflightController() override;

  QWidget *window() override;
  void setCaptureInfoAndUpload(const CaptureInfo::Ptr &capture) override;
  void setSheetDidEnd(std::function<void(int returnCode)> didEnd) override {
    mDidEnd = std::move(didEnd);
  }
  void setHostoraSignIn(HostoraSignIn signIn) { mSignIn = std::move(signIn); }

  void shareClicked();
  void cancelClicked();

  void uploadSucceededWithUploadInfo(const QVariantMap &uploadInfo) override;
  void uploadFailedWithError(const std::optional<HostoraOMaticError> &error) override;
  bool wantsThumbnailURLAfterUpload() override { return true; }
  bool updateProgress(float percent, qint64 bytesSent, qint64 totalSize, const QVariant &) override;

  bool uploadCompleted() const { return mUploadCompleted; }
  QString uploadError() const;
  // "View my image" for a capture's own date-and-time title ("2010-04-01_1530").
  static QString postTitleFor(const CaptureInfo &capture);
  // The source fitted into `bounds`, never larger than itself.
  static QSize fittedSize(QSize source, QSize bounds);
  // The picture with its left part (p x 0.9 + 0.1) drawn whole, the rest faint.
  static QImage progressPicture(const QImage &thumbnail, float fraction);

 private:
  void buildWindow();
  void uploadFileToHostora();
  void setThumbnailWithProgress(float fraction);
  void endSheet(int code);
  void retractionEnded(const SheetUpload::Removal &removed);
  void showError(const QString &text);
  void onWindow(std::function<void(FacebookPreflightController &)> change);

  std::shared_ptr<FacebookProfile> mProfile;
  CaptureInfo::Ptr mCaptureInfo;
  QVariantMap mInfoBeforeUpload;  // the capture's destination information, put back by Cancel
  std::function<void(int)> mDidEnd;
  HostoraSignIn mSignIn;
  QPointer<QDialog> mWindow;
  QLabel *mUserNameText = nullptr;
  QLabel *mThumbView = nullptr;
  QLineEdit *mMessageField = nullptr;
  QLineEdit *mTitleField = nullptr;
  QLineEdit *mDescriptionField = nullptr;
  QLabel *mErrorField = nullptr;
  QPushButton *mShareButton = nullptr;
  QImage mProgressImage;
  bool mUploadCompleted = false;
  bool mEnded = false;
  std::atomic<bool> mContinueHostoraUpload = true;
  std::list<std::jthread> mCalls;
  // Finished first in the destructor: no upload report runs after that.
  std::unique_ptr<SheetUpload> mUpload = std::make_unique<SheetUpload>("facebook");
};

}  // namespace vesk
