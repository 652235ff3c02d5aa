/*
 * Builds and drives the tweet sheet on the GUI thread. The ComposeSheetController base runs the
 * Hostora upload and calls back here with progress, the upload info to keep, the result and
 * failures; the sheet then puts the shortened link where the marker was. Tweet is enabled only
 * once the upload is done and the count is in range. The credential check and the picture fetch
 * run on detached workers that hold the Relay only weakly, and the Relay passes their results to
 * the window through onWindow. Twitter and Hostora errors share one overlay: one shows, and an
 * error of the other side waits until Retry.
 */
#include "destinations/twitter/TwitterPreflightController.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/Localization.h"
#include "destinations/twitter/TweetText.h"
#include "destinations/twitter/TwitterServerProxy.h"
#include "destinations/twitter/TwitterShade.h"
#include "destinations/twitter/TwitterShareHandler.h"
#include "destinations/twitter/TwitterTextView.h"
#include "destinations/twitter/VeskBitlyProvider.h"
#include "widgets/NamedImage.h"

namespace vesk {

// Hears the credential check and the picture on the sheet's threads; hands them to the GUI thread
// while the window exists.
class TwitterPreflightController::Relay : public TwitterServerProxyDelegate {
 public:
  explicit Relay(TwitterPreflightController *sheet) : mSheet(sheet) {}
  void iconCallSucceededWithImage(const QImage &image) override {
    // The image is captured by value because the lambda runs later, on the GUI thread.
    mSheet->onWindow([sheet = mSheet, image] { sheet->iconArrived(image); });
  }
  void verifyCredentialsCallReturnedValidCredentials(
      bool valid, const std::optional<TwitterError> &error) override {
    // Only a failure reaches the sheet; a valid check changes nothing.
    if (valid) return;
    const TwitterError shown =
        error.value_or(TwitterServerProxy::errorForUnexpectedServerResponse());
    mSheet->onWindow([sheet = mSheet, shown] { sheet->twitterErrorArrived(shown); });
  }

 private:
  TwitterPreflightController *mSheet;
};

ComposeSheetController::Account TwitterPreflightController::accountOf(
    const std::shared_ptr<TwitterProfile> &profile) {
  return {
      .email = [profile] { return profile->hostoraEmailAddress(); },
      .storedAuthCode = [profile] { return profile->hostoraAuthCodeFromKeychain(); },
      .changeTo =
          [profile](const QString &email) {
            // The stored code is cleared while the old address is still current, and only then
            // does the address change.
            profile->persistHostoraAuthCodeToKeychain(QString());
            profile->setHostoraEmailAddress(email);
          },
      .storeAuthCode =
          [profile](const QString &code) { profile->persistHostoraAuthCodeToKeychain(code); },
      .required = QStringLiteral("Vesk requires a Hostora account to tweet."),
  };
}

TwitterPreflightController::TwitterPreflightController(std::shared_ptr<TwitterProfile> profile)
    : ComposeSheetController("twitter", profile, accountOf(profile)),
      mProfile(std::move(profile)),
      mRelay(std::make_shared<Relay>(this)) {
  QImage icon = mProfile ? mProfile->userIcon() : QImage();
  // With no profile, or no cached picture, the named placeholder picture is used and ghosted like
  // a real one.
  if (icon.isNull()) icon = NamedImage::load(QStringLiteral("twitterUnknownUser"));
  mUserIcon = makeGhostImage(icon);
  // Must come after mUserIcon is set, because buildWindow puts that image on the icon label.
  buildWindow();
}

TwitterPreflightController::~TwitterPreflightController() {
  finishSheet();
  // The relay is dropped after finishSheet; workers that lock their weak pointer after this get
  // nothing, so their results are not passed on.
  mRelay.reset();
}

QImage TwitterPreflightController::makeGhostImage(const QImage &picture) {
  if (picture.isNull()) return {};
  // Always kIconSize square: drawImage stretches the picture to fill the rect, so a 96 x 64
  // picture becomes 48 x 48 without keeping its proportions.
  QImage ghost(TwitterProfile::kIconSize, TwitterProfile::kIconSize,
               QImage::Format_ARGB32_Premultiplied);
  ghost.fill(Qt::transparent);
  QPainter painter(&ghost);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The transparent fill and the 0.65 opacity let the background show through the picture.
  painter.setOpacity(0.65);
  painter.drawImage(ghost.rect(), picture);
  return ghost;
}

void TwitterPreflightController::buildWindow() {
  // Every widget below has the sheet or one of its children as parent, so Qt deletes them all with
  // the sheet.
  QDialog *const sheet = sheetWindow();
  sheet->setObjectName(QStringLiteral("TwitterPreflightView"));
  sheet->setWindowTitle(localizableText("Tweet"));
  sheet->resize(440, 230);
  auto *layout = new QVBoxLayout(sheet);
  auto *top = new QHBoxLayout;
  mIcon = new QLabel(sheet);
  mIcon->setFixedSize(TwitterProfile::kIconSize, TwitterProfile::kIconSize);
  mIcon->setAccessibleName(localizableText("Twitter Picture"));
  mIcon->setPixmap(QPixmap::fromImage(mUserIcon));
  mTextView = new TwitterTextView(sheet);
  mTextView->setAccessibleName(localizableText("Tweet Text"));
  mTextView->setToolTip(localizableText("Tweet Text"));
  top->addWidget(mIcon, 0, Qt::AlignTop);
  top->addWidget(mTextView, 1);
  layout->addLayout(top, 1);

  auto *bottom = new QHBoxLayout;
  // Page 0 of the stack is the progress bar and page 1 is the Reinsert button;
  // uploadCompletedWithLink and textChanged switch between them by these indices.
  mProgressOrButtonBox = new QStackedWidget(sheet);
  mProgressIndicator = new QProgressBar(mProgressOrButtonBox);
  mProgressIndicator->setRange(0, 100);
  mProgressIndicator->setAccessibleName(localizableText("Upload Progress"));
  mProgressOrButtonBox->addWidget(mProgressIndicator);
  auto *buttonView = new QWidget(mProgressOrButtonBox);
  auto *buttons = new QHBoxLayout(buttonView);
  buttons->setContentsMargins(0, 0, 0, 0);
  auto *reinsert = new QPushButton(localizableText("Reinsert"), buttonView);
  reinsert->setAccessibleName(reinsert->text());
  reinsert->setToolTip(localizableText("Reinsert the link to your capture"));
  buttons->addWidget(reinsert);
  buttons->addStretch();
  mProgressOrButtonBox->addWidget(buttonView);
  mCount = new QLabel(sheet);
  mCount->setAccessibleName(localizableText("Characters Left"));
  mCount->setMinimumWidth(36);
  mCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto *cancel = new QPushButton(localizableText("Cancel"), sheet);
  cancel->setAccessibleName(cancel->text());
  mTweetButton = new QPushButton(localizableText("Tweet"), sheet);
  mTweetButton->setAccessibleName(mTweetButton->text());
  bottom->addWidget(mProgressOrButtonBox, 1);
  bottom->addWidget(mCount);
  bottom->addWidget(cancel);
  bottom->addWidget(mTweetButton);
  layout->addLayout(bottom);
  mAlertOverlay = new TwitterShade(sheet);

  // The text: the placeholder, a blank and the marker, the placeholder selected.
  mTextView->setPlainText(QStringLiteral(" "));
  mTextView->appendMarker();
  // The placeholder goes to localizableText as UTF-8 so that it is looked up as text to translate.
  mTextView->setSelectedPrefix(localizableText(kPlaceholder.toUtf8().constData()));
  // This sets the count and the Tweet button for the starting text before any signal is connected.
  recalculateCharactersRemaining();

  // Connected only after the starting text is in place, so setting that text does not run
  // textChanged.
  QObject::connect(mTextView, &QTextEdit::textChanged, sheet, [this] { textChanged(); });
  QObject::connect(mTextView, &TwitterTextView::returnPressed, sheet, [this] {
    // Posts only what the Tweet button would.
    if (mTweetButton->isEnabled()) tweetClicked();
  });
  QObject::connect(reinsert, &QPushButton::clicked, sheet, [this] { reinsertTweetClicked(); });
  QObject::connect(cancel, &QPushButton::clicked, sheet, [this] { cancelClicked(); });
  QObject::connect(mTweetButton, &QPushButton::clicked, sheet, [this] { tweetClicked(); });
  QObject::connect(mAlertOverlay, &TwitterShade::retryClicked, sheet,
                   [this] { retryErrorClicked(); });
}

bool TwitterPreflightController::showsError() const { return mAlertOverlay->isVisible(); }

void TwitterPreflightController::captureArrived(const CaptureInfo &) {
  // The credential check starts as soon as the capture is there; a second worker fetches the
  // account's picture.
  startCredentialCheck();
  detach([relay = std::weak_ptr<Relay>(mRelay), profile = mProfile](std::stop_token stop) {
    const auto token = profile->accessTokenFromKeychain();
    // Without a token, no picture is fetched; the credential check reports the missing token on
    // its own.
    if (!token || stop.stop_requested()) return;
    TwitterServerProxy proxy(relay);
    proxy.setStopToken(stop);
    proxy.requestIconForLoggedInUserWithAccessToken(*token);
  });
}

void TwitterPreflightController::startCredentialCheck() {
  detach([relay = std::weak_ptr<Relay>(mRelay), profile = mProfile](std::stop_token stop) {
    const auto token = profile->accessTokenFromKeychain();
    TwitterServerProxy proxy(relay);
    proxy.setStopToken(stop);
    if (token) {
      proxy.verifyCredentials(*token);
    } else if (auto target = relay.lock()) {
      // With no stored token, the failure is built from an unauthorized HTTP code, so the sheet
      // shows the same error it would for a rejected token.
      target->verifyCredentialsCallReturnedValidCredentials(
          false, TwitterServerProxy::twitterErrorForHTTPResponseCode(
                     {HttpExchange::Outcome::Completed, TwitterServerProxy::kUnauthorized}));
    }
  });
}

void TwitterPreflightController::uploadProgressed(float percent) {
  // The cell takes a fraction and the bar takes whole percent: 42.7 gives 0.427 and 42.
  mTextView->cell()->setUploadProgress(percent / 100.0f);
  mProgressIndicator->setValue(static_cast<int>(percent));
}

QVariantMap TwitterPreflightController::keptUploadInfo(const QVariantMap &uploadInfo) {
  QString link = uploadInfo.value(HostoraOMatic::kUploadInfoURL).toString();
  // If shortening fails, the full upload URL is kept.
  if (const auto shortLink = VeskBitlyProvider().shortenURL(QUrl(link)))
    link = shortLink->toString();
  QVariantMap info = uploadInfo;
  // The link is stored under kBitlyUrl whether or not it was shortened; uploadArrived reads it
  // back from there.
  info.insert(TwitterShareHandler::kBitlyUrl, link);
  return info;
}

void TwitterPreflightController::uploadArrived(const QVariantMap &info) {
  uploadCompletedWithLink(info.value(TwitterShareHandler::kBitlyUrl).toString());
}

void TwitterPreflightController::uploadFailed(const HostoraOMaticError &error) {
  hostoraErrorArrived(error);
}

void TwitterPreflightController::uploadCompletedWithLink(const QString &link) {
  mUploadURLString = link;
  mProgressOrButtonBox->setCurrentIndex(1);
  const QString text = mTextView->toPlainText();
  const qsizetype marker = text.indexOf(TweetText::kMarker);
  if (marker >= 0) {
    // A space is added only when text follows the marker: "a<marker>b" becomes "a<link> b", while
    // a marker at the very end becomes just the link.
    const bool followed = marker + 1 < text.size();
    mTextView->replaceMarker(followed ? link + QLatin1Char(' ') : link);
  } else {
    // If the user deleted the marker, the reinsert path puts the link back instead.
    reinsertTweetClicked();
  }
  recalculateCharactersRemaining();
}

void TwitterPreflightController::iconArrived(const QImage &image) {
  if (image.isNull()) return;
  mUserIcon = makeGhostImage(image);
  mIcon->setPixmap(QPixmap::fromImage(mUserIcon));
  // The profile keeps the original picture, not the ghosted one.
  mProfile->setUserIcon(image);
}

void TwitterPreflightController::recalculateCharactersRemaining() {
  // For example, 130 UTF-16 units after trimming leave 10, which is in range; 141 leave -1, which
  // turns the count red and disables Tweet; empty text leaves 140, which is also out of range.
  mCharactersRemaining = TweetText::charactersRemaining(mTextView->toPlainText());
  mCharactersUnderLimit = TweetText::charactersUnderLimit(mCharactersRemaining);
  mCount->setText(QString::number(mCharactersRemaining));
  // The label's name is "Characters Left": the number reaches assistive tools as its description.
  mCount->setAccessibleDescription(mCount->text());
  QPalette palette = mCount->palette();
  palette.setColor(QPalette::WindowText, mCharactersRemaining < 0
                                             ? Qt::red
                                             : sheetWindow()->palette().color(QPalette::WindowText));
  mCount->setPalette(palette);
  // Tweet needs both a finished upload and 1 to 140 characters.
  mTweetButton->setEnabled(uploadCompleted() && mCharactersUnderLimit);
}

void TwitterPreflightController::textChanged() {
  recalculateCharactersRemaining();
  // Before the upload finishes, removing the marker switches the stack back to page 0, the
  // progress bar.
  if (!uploadCompleted() && !mTextView->hasMarker()) mProgressOrButtonBox->setCurrentIndex(0);
}

void TwitterPreflightController::reinsertTweetClicked() {
  // The user's cursor is saved and restored, so inserting text does not move the caret.
  const QTextCursor kept = mTextView->textCursor();
  if (uploadCompleted()) {
    QTextCursor end(mTextView->document());
    end.movePosition(QTextCursor::End);
    // The link is appended at the end with a leading space and plain formatting; before the
    // upload, a marker is appended only if none is left.
    end.insertText(QLatin1Char(' ') + mUploadURLString, QTextCharFormat());
  } else if (!mTextView->hasMarker()) {
    mTextView->appendMarker();
  }
  mTextView->setTextCursor(kept);
  recalculateCharactersRemaining();
}

void TwitterPreflightController::displayError(const HostoraOMaticError &error) {
  mAlertOverlay->showError(error.localizedDescription, error.localizedRecoverySuggestion);
}

void TwitterPreflightController::displayError(const TwitterError &error) {
  mAlertOverlay->showError(error.localizedDescription, error.localizedRecoverySuggestion);
}

void TwitterPreflightController::hostoraErrorArrived(const HostoraOMaticError &error) {
  // Only one error shows at a time. A Hostora error that arrives while a Twitter error is shown is
  // kept for later, and replaces any Hostora error already waiting.
  if (mTwitterError) {
    mPendingHostoraError = error;
    return;
  }
  mHostoraError = true;
  displayError(error);
}

void TwitterPreflightController::twitterErrorArrived(const TwitterError &error) {
  if (mHostoraError) {
    mPendingTwitterError = error;
    return;
  }
  mTwitterError = true;
  displayError(error);
}

void TwitterPreflightController::retryErrorClicked() {
  mAlertOverlay->hide();
  mTextView->setFocus();
  // Retry handles the retraction error first, then Twitter, then Hostora. Once one side is
  // cleared, an error the other side left waiting is shown.
  if (mRetractionError) {
    mRetractionError = false;
    cancelClicked();
  } else if (mTwitterError) {
    mTwitterError = false;
    // Retrying a Twitter error runs the credential check again; the picture is not fetched again.
    startCredentialCheck();
    if (mPendingHostoraError) {
      mHostoraError = true;
      // std::exchange empties the waiting slot while it shows the error.
      displayError(*std::exchange(mPendingHostoraError, std::nullopt));
    }
  } else if (mHostoraError) {
    mHostoraError = false;
    uploadFileToHostora();
    if (mPendingTwitterError) {
      mTwitterError = true;
      displayError(*std::exchange(mPendingTwitterError, std::nullopt));
    }
  }
}

void TwitterPreflightController::tweetClicked() {
  // Checked again here because Return and the public method can reach this without the button.
  if (!mCharactersUnderLimit || !mayConfirm()) return;
  // The text is stored trimmed of trailing white space, matching the text that was counted.
  confirm({{TwitterShareHandler::kTweet, TweetText::tweetString(mTextView->toPlainText())}});
}

void TwitterPreflightController::retractionFailed(const ShareError &error) {
  // The sheet stays: its Retry (or Cancel again) tries the delete again.
  mRetractionError = true;
  mAlertOverlay->showError(error.title, error.message);
}

}  // namespace vesk
