/*
 * Builds and drives the Facebook post sheet on top of ComposeSheetController. The constructor
 * gives the base the profile's Hostora account hooks and then builds the dialog; the base reports
 * the capture, upload progress, the finished upload and failures through the overridden callbacks.
 * Those fill the text fields, redraw the thumbnail as a progress picture and show errors in a red
 * label. Share stays disabled until uploadArrived, and shareClicked passes the message, title and
 * description on to confirm().
 */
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
#include "widgets/NamedImage.h"

namespace vesk {

namespace {

// A line edit whose accessible name and tooltip are the localized label and whose input stops at
// `limit` characters.
QLineEdit *field(const char *name, int limit, QWidget *parent) {
  auto *made = new QLineEdit(parent);
  made->setAccessibleName(localizableText(name));
  made->setToolTip(localizableText(name));
  made->setMaxLength(limit);
  return made;
}

}  // namespace

// Each hook captures the profile by shared pointer, so the profile stays alive as long as the base
// keeps the hooks.
ComposeSheetController::Account FacebookPreflightController::accountOf(
    const std::shared_ptr<FacebookProfile> &profile) {
  return {
      .email = [profile] { return profile->hostoraEmailAddress(); },
      .storedAuthCode =
          [profile] { return profile->keychainValueForKey(FacebookProfile::kHostoraAuth); },
      .changeTo =
          [profile](const QString &email) {
            // The secret moves with the account: the new item must hold it too.
            const QString secret = profile->keychainValueForKey(FacebookProfile::kFacebookInfo);
            // The keyring item is keyed by user ID and Hostora address, so the auth code is
            // cleared under the old address first; after the address changes, the secret read
            // beforehand is written again under the new one, from a cache that now holds an empty
            // auth code. An empty secret is not rewritten.
            profile->setKeychainValue(QString(), FacebookProfile::kHostoraAuth);
            profile->setHostoraEmailAddress(email);
            if (!secret.isEmpty())
              profile->setKeychainValue(secret, FacebookProfile::kFacebookInfo);
          },
      .storeAuthCode =
          [profile](const QString &code) {
            profile->setKeychainValue(code, FacebookProfile::kHostoraAuth);
          },
      .required = QStringLiteral("Vesk requires a Hostora account to share to Facebook."),
  };
}

// The base is built first, so accountOf still sees `profile` before it is moved into mProfile.
FacebookPreflightController::FacebookPreflightController(std::shared_ptr<FacebookProfile> profile)
    : ComposeSheetController("facebook", profile, accountOf(profile)),
      mProfile(std::move(profile)) {
  buildWindow();
}

// The base's finishSheet() is called here, while this class's members are still alive.
FacebookPreflightController::~FacebookPreflightController() { finishSheet(); }

// Lays out the thumbnail on the left and a form on the right (user name beside the message, then
// title and description), a hidden red error label below, and Cancel and Share at the bottom;
// every widget is parented to the base's sheet.
void FacebookPreflightController::buildWindow() {
  QDialog *const sheet = sheetWindow();
  sheet->setObjectName(QStringLiteral("FacebookPreflightWindow"));
  sheet->setWindowTitle(localizableText("Post to Facebook"));
  auto *layout = new QVBoxLayout(sheet);
  auto *top = new QHBoxLayout;
  mThumbView = new QLabel(sheet);
  mThumbView->setFixedSize(kThumbnailBounds);
  mThumbView->setAlignment(Qt::AlignCenter);
  mThumbView->setAccessibleName(localizableText("Thumbnail"));
  auto *form = new QFormLayout;
  auto *messageRow = new QHBoxLayout;
  // With a null mProfile the name label starts empty.
  mUserNameText = new QLabel(mProfile ? mProfile->facebookUserName() : QString(), sheet);
  QFont bold = mUserNameText->font();
  bold.setBold(true);
  mUserNameText->setFont(bold);
  mUserNameText->setAccessibleName(localizableText("Facebook Account"));
  mMessageField = field("Message", kMessageLimit, sheet);
  messageRow->addWidget(mUserNameText);
  messageRow->addWidget(mMessageField, 1);
  mTitleField = field("Title", kTitleLimit, sheet);
  mDescriptionField = field("Description", kDescriptionLimit, sheet);
  form->addRow(messageRow);
  form->addRow(localizableText("Title:"), mTitleField);
  form->addRow(localizableText("Description:"), mDescriptionField);
  top->addWidget(mThumbView, 0, Qt::AlignTop);
  top->addLayout(form, 1);
  layout->addLayout(top, 1);
  mErrorField = new QLabel(sheet);
  mErrorField->setObjectName(QStringLiteral("FacebookUploadError"));
  mErrorField->setAccessibleName(localizableText("Upload Error"));
  mErrorField->setWordWrap(true);
  mErrorField->setStyleSheet(QStringLiteral("color: #b00000"));
  mErrorField->hide();
  layout->addWidget(mErrorField);
  auto *buttons = new QHBoxLayout;
  auto *cancel = new QPushButton(localizableText("Cancel"), sheet);
  cancel->setAccessibleName(cancel->text());
  mShareButton = new QPushButton(localizableText("Share"), sheet);
  mShareButton->setAccessibleName(mShareButton->text());
  // Share stays off until uploadArrived turns it on.
  mShareButton->setEnabled(false);
  buttons->addStretch();
  buttons->addWidget(cancel);
  buttons->addWidget(mShareButton);
  layout->addLayout(buttons);
  sheet->resize(520, 210);
  // The sheet is the connections' context object, so they end when the sheet is destroyed.
  QObject::connect(cancel, &QPushButton::clicked, sheet, [this] { cancelClicked(); });
  QObject::connect(mShareButton, &QPushButton::clicked, sheet, [this] { shareClicked(); });
}

// Only a title of exactly four digits, dash, two, dash, two, underscore, four digits (as
// "2010-04-01_1530") is replaced by a localized generic phrase picked by capture kind; any other
// title, an empty one included, is returned unchanged.
QString FacebookPreflightController::postTitleFor(const CaptureInfo &capture) {
  static const QRegularExpression defaultTitle(
      QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{4}$"));
  const QString title = capture.title();
  if (!defaultTitle.match(title).hasMatch()) return title;
  return capture.isVideo() ? localizableText("Watch my video") : localizableText("View my image");
}

// Fits by height first, then by width, with truncating integer division. With bounds 160x120: a
// 400x300 source gives 160x120; a 1000x200 source first gets width 600, too wide, so width 160 and
// height 32; an 80x60 source would grow to 160x120, so it stays 80x60. An empty source gives the
// bounds.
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

// A null thumbnail gives a null picture. Otherwise the whole thumbnail is drawn faint at 25%
// opacity inside a faint frame inset by 2 pixels, then its left part is drawn again fully opaque.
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
  // Maps fraction 0..1 onto 0.1..1.0 of the width: 0 shows the left tenth opaque, 0.5 gives 0.55,
  // and 1 the whole picture; the clamp keeps any other fraction inside that range.
  const qreal part = std::clamp(fraction, 0.0f, 1.0f) * 0.9 + 0.1;
  painter.drawImage(QRectF(inner.left(), inner.top(), inner.width() * part, inner.height()),
                    thumbnail, QRectF(0, 0, thumbnail.width() * part, thumbnail.height()));
  return picture;
}

void FacebookPreflightController::setThumbnailWithProgress(float fraction) {
  mThumbView->setPixmap(QPixmap::fromImage(progressPicture(mProgressImage, fraction)));
}

// The message and title fields are filled from the capture, which overwrites anything already
// typed in them.
void FacebookPreflightController::captureArrived(const CaptureInfo &capture) {
  mMessageField->setText(capture.isVideo() ? localizableText("shared a video with Vesk")
                                           : localizableText("shared an image with Vesk"));
  mTitleField->setText(postTitleFor(capture));
  QImage source = capture.thumbNail();
  // When the capture has no thumbnail, the file itself is loaded only when its path ends in "png"
  // (any letter case); otherwise, or if that also fails, the named placeholder image is used.
  if (source.isNull()) {
    source = capture.filePath().endsWith(QLatin1String("png"), Qt::CaseInsensitive)
                 ? QImage(capture.filePath())
                 : QImage();
  }
  if (source.isNull()) source = NamedImage::load(QStringLiteral("BinNoThumb"));
  const QSize fitted = fittedSize(source.size(), kThumbnailBounds);
  // fittedSize already kept the aspect ratio, so scaling with IgnoreAspectRatio gives exactly the
  // fitted size; a null source leaves mProgressImage null and the thumbnail label empty.
  mProgressImage = source.isNull()
                       ? QImage()
                       : source.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  setThumbnailWithProgress(0);
}

void FacebookPreflightController::uploadProgressed(float percent) {
  // Percent runs 0 to 100; times 0.009 that gives 0 to 0.9, so 50 percent becomes 0.45 and an
  // opaque part of 0.505. The picture is only shown whole once uploadArrived sets 1.
  setThumbnailWithProgress(percent * 0.009f);
}

void FacebookPreflightController::uploadArrived(const QVariantMap &) {
  setThumbnailWithProgress(1);
  mShareButton->setEnabled(true);
}

void FacebookPreflightController::uploadFailed(const HostoraOMaticError &error) {
  // The description and the recovery suggestion are joined by one space in the error label.
  showError(error.localizedDescription + QLatin1Char(' ') + error.localizedRecoverySuggestion);
}

void FacebookPreflightController::retractionFailed(const ShareError &error) {
  // The sheet stays: Cancel tries the delete again, Share still posts the copy.
  showError(error.title + QLatin1Char(' ') + error.message);
}

void FacebookPreflightController::showError(const QString &text) {
  mErrorField->setText(text);
  mErrorField->show();
}

QString FacebookPreflightController::uploadError() const {
  // QWidget::isVisible is false while the label or the sheet is hidden, so the text counts as an
  // error only while it is actually on screen.
  return mErrorField->isVisible() ? mErrorField->text() : QString();
}

void FacebookPreflightController::shareClicked() {
  // Nothing is sent while mayConfirm() refuses.
  if (!mayConfirm()) return;
  const QString title = mTitleField->text();
  // An empty title falls back to the upload's URL taken from the capture's profile-specific
  // information.
  confirm({{FacebookRESTServer::kPublishMessage, mMessageField->text()},
           {FacebookRESTServer::kPublishTitle,
            title.isEmpty()
                ? capture()->profileSpecificInfo().value(HostoraOMatic::kUploadInfoURL).toString()
                : title},
           {FacebookRESTServer::kPublishDescription, mDescriptionField->text()}});
}

}  // namespace vesk
