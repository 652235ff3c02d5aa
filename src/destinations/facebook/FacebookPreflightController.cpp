#include "destinations/facebook/FacebookPreflightController.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "core/Localization.h"
#include "destinations/facebook/FacebookRESTServer.h"
#include "destinations/hostoraaccount/HostoraLoginHandler.h"
#include "destinations/web/ComposeSheetWindow.h"
#include "platform/MainThread.h"
#include "widgets/NamedImage.h"

namespace vesk {

namespace {

QLineEdit *field(const char *name, int limit, QWidget *parent) {
  auto *made = new QLineEdit(parent);
  made->setAccessibleName(localizableText(name));
  made->setToolTip(localizableText(name));
  made->setMaxLength(limit);
  return made;
}

}  // namespace

FacebookPreflightController::FacebookPreflightController(std::shared_ptr<FacebookProfile> profile)
    : mProfile(std::move(profile)), mSignIn([](const QString &email) {
        return HostoraLoginHandler().loginWithEmailAddress(email, true);
      }) {
  buildWindow();
}

FacebookPreflightController::~FacebookPreflightController() {
  mUpload->finish();  // stops the upload and removes what is not kept; no report of it follows
  for (std::jthread &call : mCalls) call.request_stop();
  mCalls.clear();
  delete mWindow.data();
}

QWidget *FacebookPreflightController::window() { return mWindow; }

void FacebookPreflightController::buildWindow() {
  mWindow = new ComposeSheetWindow([this] { cancelClicked(); });
  mWindow->setObjectName(QStringLiteral("FacebookPreflightWindow"));
  mWindow->setWindowTitle(localizableText("Post to Facebook"));
  auto *layout = new QVBoxLayout(mWindow);
  auto *top = new QHBoxLayout;
  mThumbView = new QLabel(mWindow);
  mThumbView->setFixedSize(kThumbnailBounds);
  mThumbView->setAlignment(Qt::AlignCenter);
  mThumbView->setAccessibleName(localizableText("Thumbnail"));
  auto *form = new QFormLayout;
  auto *messageRow = new QHBoxLayout;
  mUserNameText = new QLabel(mProfile ? mProfile->facebookUserName() : QString(), mWindow);
  QFont bold = mUserNameText->font();
  bold.setBold(true);
  mUserNameText->setFont(bold);
  mUserNameText->setAccessibleName(localizableText("Facebook Account"));
  mMessageField = field("Message", kMessageLimit, mWindow);
  messageRow->addWidget(mUserNameText);
  messageRow->addWidget(mMessageField, 1);
  mTitleField = field("Title", kTitleLimit, mWindow);
  mDescriptionField = field("Description", kDescriptionLimit, mWindow);
  form->addRow(messageRow);
  form->addRow(localizableText("Title:"), mTitleField);
  form->addRow(localizableText("Description:"), mDescriptionField);
  top->addWidget(mThumbView, 0, Qt::AlignTop);
  top->addLayout(form, 1);
  layout->addLayout(top, 1);
  mErrorField = new QLabel(mWindow);
  mErrorField->setObjectName(QStringLiteral("FacebookUploadError"));
  mErrorField->setAccessibleName(localizableText("Upload Error"));
  mErrorField->setWordWrap(true);
  mErrorField->setStyleSheet(QStringLiteral("color: #b00000"));
  mErrorField->hide();
  layout->addWidget(mErrorField);
  auto *buttons = new QHBoxLayout;
  auto *cancel = new QPushButton(localizableText("Cancel"), mWindow);
  cancel->setAccessibleName(cancel->text());
  mShareButton = new QPushButton(localizableText("Share"), mWindow);
  mShareButton->setAccessibleName(mShareButton->text());
  mShareButton->setEnabled(false);
  buttons->addStretch();
  buttons->addWidget(cancel);
  buttons->addWidget(mShareButton);
  layout->addLayout(buttons);
  mWindow->resize(520, 210);
  QObject::connect(cancel, &QPushButton::clicked, mWindow, [this] { cancelClicked(); });
  QObject::connect(mShareButton, &QPushButton::clicked, mWindow, [this] { shareClicked(); });
}

void FacebookPreflightController::onWindow(
    std::function<void(FacebookPreflightController &)> change) {
  MainThread::run([this, window = mWindow, change = std::move(change)] {
    if (window) change(*this);
  });
}

QString FacebookPreflightController::postTitleFor(const CaptureInfo &capture) {
  static const QRegularExpression defaultTitle(
      QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{4}$"));
  const QString title = capture.title();
  if (!defaultTitle.match(title).hasMatch()) return title;
  return capture.isVideo() ? localizableText("Watch my video") : localizableText("View my image");
}

QSize FacebookPreflightController::fittedSize(QSize source, QSize bounds) {
  if (source.isEmpty()) return bounds;
  int height = bounds.height();
  int width = height * source.width() / source.height();
  if (width > bounds.width()) {
    width = bounds.width();
    height = width * source.height() / source.width();
  }
  if (width > source.width() && height > source.height()) return source;
  return {width, height};
}

QImage FacebookPreflightController::progressPicture(const QImage &thumbnail, float fraction) {
  if (thumbnail.isNull()) return {};
  QImage picture(thumbnail.size(), QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF inner = QRectF(picture.rect()).adjusted(2, 2, -2, -2);
  painter.setPen(QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.2f));
  painter.drawRect(inner);
  painter.setOpacity(0.25);
  painter.drawImage(inner, thumbnail);
  painter.setOpacity(1);
  const qreal part = std::clamp(fraction, 0.0f, 1.0f) * 0.9 + 0.1;
  painter.drawImage(QRectF(inner.left(), inner.top(), inner.width() * part, inner.height()),
                    thumbnail, QRectF(0, 0, thumbnail.width() * part, thumbnail.height()));
  return picture;
}

void FacebookPreflightController::setThumbnailWithProgress(float fraction) {
  mThumbView->setPixmap(QPixmap::fromImage(progressPicture(mProgressImage, fraction)));
}

void FacebookPreflightController::setCaptureInfoAndUpload(const CaptureInfo::Ptr &capture) {
  mCaptureInfo = capture;
  mInfoBeforeUpload = capture->profileSpecificInfo();
  mMessageField->setText(capture->isVideo() ? localizableText("shared a video with Vesk")
                                            : localizableText("shared an image with Vesk"));
  mTitleField->setText(postTitleFor(*capture));
  QImage source = capture->thumbNail();
  if (source.isNull()) {
    source = capture->filePath().endsWith(QLatin1String("png"), Qt::CaseInsensitive)
                 ? QImage(capture->filePath())
                 : QImage();
  }
  if (source.isNull()) source = NamedImage::load(QStringLiteral("BinNoThumb"));
  const QSize fitted = fittedSize(source.size(), kThumbnailBounds);
  mProgressImage = source.isNull()
                       ? QImage()
                       : source.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  setThumbnailWithProgress(0);
  uploadFileToHostora();
}

void FacebookPreflightController::uploadFileToHostora() {
  mUpload->restart(this);
  mContinueHostoraUpload = true;
  // The code's check and a sign-in are service calls: on a worker, never the GUI thread.
  mCalls.emplace_back(
      [this, window = mWindow, profile = mProfile, signIn = mSignIn](std::stop_token stop) {
        HostoraOMatic::ThreadStopScope scope(stop);
        QString code = profile->keychainValueForKey(FacebookProfile::kHostoraAuth);
        if (code.isEmpty() || !HostoraOMatic().authCodeIsValid(code)) {
          code.clear();
          if (stop.stop_requested()) return;
          if (const std::optional<QVariantMap> login = signIn(profile->hostoraEmailAddress())) {
            const QString email = login->value(QStringLiteral("emailAddress")).toString();
            if (email != profile->hostoraEmailAddress()) {
              // The secret moves with the account: the new item must hold it too.
              const QString secret = profile->keychainValueForKey(FacebookProfile::kFacebookInfo);
              profile->setKeychainValue(QString(), FacebookProfile::kHostoraAuth);
              profile->setHostoraEmailAddress(email);
              if (!secret.isEmpty())
                profile->setKeychainValue(secret, FacebookProfile::kFacebookInfo);
            }
            code = login->value(QStringLiteral("authCode")).toString();
            if (!code.isEmpty()) profile->setKeychainValue(code, FacebookProfile::kHostoraAuth);
          }
        }
        MainThread::run([this, window, code] {
          if (!window) return;
          if (code.isEmpty()) {
            uploadFailedWithError(HostoraOMaticError{
                -1, localizableText("Error"),
                QStringLiteral("Vesk requires a Hostora account to share to Facebook.")});
            return;
          }
          if (mCaptureInfo) mUpload->upload(*mCaptureInfo, code, this, *mProfile);
        });
      });
}

bool FacebookPreflightController::updateProgress(float percent, qint64, qint64, const QVariant &) {
  onWindow([percent](auto &sheet) { sheet.setThumbnailWithProgress(percent * 0.009f); });
  return mContinueHostoraUpload;
}

void FacebookPreflightController::uploadSucceededWithUploadInfo(const QVariantMap &uploadInfo) {
  mUpload->uploaded(uploadInfo.value(HostoraOMatic::kUploadInfoMediaSetId).toString());
  if (mCaptureInfo) {
    QVariantMap info = mCaptureInfo->profileSpecificInfo();
    for (auto it = uploadInfo.cbegin(); it != uploadInfo.cend(); ++it)
      info.insert(it.key(), it.value());
    mCaptureInfo->setProfileSpecificInfo(info);
  }
  onWindow([](auto &sheet) {
    sheet.setThumbnailWithProgress(1);
    sheet.mUploadCompleted = true;
    sheet.mShareButton->setEnabled(true);
  });
}

void FacebookPreflightController::uploadFailedWithError(
    const std::optional<HostoraOMaticError> &error) {
  if (!mContinueHostoraUpload) return;  // stopped by Cancel
  const HostoraOMaticError shown = error.value_or(HostoraOMaticError::errorForErrorCode(0));
  onWindow([shown](auto &sheet) {
    sheet.showError(shown.localizedDescription + QLatin1Char(' ') +
                    shown.localizedRecoverySuggestion);
  });
}

void FacebookPreflightController::showError(const QString &text) {
  mErrorField->setText(text);
  mErrorField->show();
}

QString FacebookPreflightController::uploadError() const {
  return mErrorField->isVisible() ? mErrorField->text() : QString();
}

void FacebookPreflightController::endSheet(int code) {
  if (mEnded) return;
  mEnded = true;
  if (mDidEnd) mDidEnd(code);
}

void FacebookPreflightController::shareClicked() {
  if (!mUploadCompleted || !mCaptureInfo || mUpload->retracting()) return;
  mUpload->keep();
  QVariantMap info = mCaptureInfo->profileSpecificInfo();
  const QString title = mTitleField->text();
  info.insert(FacebookRESTServer::kPublishMessage, mMessageField->text());
  info.insert(FacebookRESTServer::kPublishTitle,
              title.isEmpty() ? info.value(HostoraOMatic::kUploadInfoURL).toString() : title);
  info.insert(FacebookRESTServer::kPublishDescription, mDescriptionField->text());
  mCaptureInfo->setProfileSpecificInfo(info);
  endSheet(kConfirmed);
}

void FacebookPreflightController::cancelClicked() {
  if (mEnded || mUpload->retracting()) return;
  mContinueHostoraUpload = false;
  // Nothing can be changed or shared while what went up is being removed.
  mWindow->setEnabled(false);
  mUpload->retract([this](const SheetUpload::Removal &removed) { retractionEnded(removed); });
}

void FacebookPreflightController::retractionEnded(const SheetUpload::Removal &removed) {
  mWindow->setEnabled(true);
  if (!removed) {
    // The sheet stays: Cancel tries the delete again, Share still posts the copy.
    showError(removed.error().title + QLatin1Char(' ') + removed.error().message);
    return;
  }
  if (mCaptureInfo) mCaptureInfo->setProfileSpecificInfo(mInfoBeforeUpload);
  endSheet(kCancelled);
}

}  // namespace vesk
