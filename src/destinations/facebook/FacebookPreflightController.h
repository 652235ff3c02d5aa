#pragma once

#include <QImage>
#include <memory>

#include "destinations/facebook/FacebookProfile.h"
#include "destinations/web/ComposeSheetController.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vesk {

// The post sheet: the capture goes up to the Hostora account at once (ComposeSheetController)
// while the user writes the post's message, title and description; the thumbnail fills in from the
// left as it goes. Share, once the upload is done, hands the post to the share. A failed upload, or
// a removal at Cancel that failed, is shown in the sheet. GUI thread.
class FacebookPreflightController : public ComposeSheetController {
 public:
  static constexpr int kMessageLimit = 420;
  static constexpr int kTitleLimit = 100;
  static constexpr int kDescriptionLimit = 420;
  static inline const QSize kThumbnailBounds{160, 120};

  explicit FacebookPreflightController(std::shared_ptr<FacebookProfile> profile);
  ~FacebookPreflightController() override;

  void shareClicked();

  bool wantsThumbnailURLAfterUpload() override { return true; }

  QString uploadError() const;
  // "View my image" for a capture's own date-and-time title ("2010-04-01_1530").
  static QString postTitleFor(const CaptureInfo &capture);
  // The source fitted into `bounds`, never larger than itself.
  static QSize fittedSize(QSize source, QSize bounds);
  // The picture with its left part (p x 0.9 + 0.1) drawn whole, the rest faint.
  static QImage progressPicture(const QImage &thumbnail, float fraction);

 protected:
  void captureArrived(const CaptureInfo &capture) override;
  void uploadProgressed(float percent) override;
  void uploadArrived(const QVariantMap &info) override;
  void uploadFailed(const HostoraOMaticError &error) override;
  void retractionFailed(const ShareError &error) override;

 private:
  static Account accountOf(const std::shared_ptr<FacebookProfile> &profile);
  void buildWindow();
  void setThumbnailWithProgress(float fraction);
  void showError(const QString &text);

  std::shared_ptr<FacebookProfile> mProfile;
  QLabel *mUserNameText = nullptr;
  QLabel *mThumbView = nullptr;
  QLineEdit *mMessageField = nullptr;
  QLineEdit *mTitleField = nullptr;
  QLineEdit *mDescriptionField = nullptr;
  QLabel *mErrorField = nullptr;
  QPushButton *mShareButton = nullptr;
  QImage mProgressImage;
};

}  // namespace vesk
