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
#include "destinations/web/ComposeSheetWindow.h"
#include "destinations/web/HostoraLoginHandler.h"
#include "platform/MainThread.h"
#include "widgets/NamedImage.h"

namespace vesk {

namespace {

// A sheet's destination-information write: a copy of what is there with `more` added.
void addToProfileSpecificInfo(CaptureInfo &capture, const QVariantMap &more) {
  QVariantMap info = capture.profileSpecificInfo();
  for (auto it = more.cbegin(); it != more.cend(); ++it) info.insert(it.key(), it.value());
  capture.setProfileSpecificInfo(info);
}

}  // namespace

// Hears the credential check and the picture on the sheet's threads; hands them to the GUI thread
// while the window exists.
class TwitterPreflightController::Relay : public TwitterServerProxyDelegate {
 public:
  explicit Relay(TwitterPreflightController *sheet) : mSheet(sheet) {}
  void iconCallSucceededWithImage(const QImage &image) override {
    mSheet->onWindow([image](auto &sheet) { sheet.iconArrived(image); });
  }
  void verifyCredentialsCallReturnedValidCredentials(
      bool valid, const std::optional<TwitterError> &error) override {
    if (valid) return;
    const TwitterError shown =
        error.value_or(TwitterServerProxy::errorForUnexpectedServerResponse());
    mSheet->onWindow([shown](auto &sheet) { sheet.twitterErrorArrived(shown); });
  }

 private:
  TwitterPreflightController *mSheet;
};

TwitterPreflightController::TwitterPreflightController(std::shared_ptr<TwitterProfile> profile)
    : mProfile(std::move(profile)),
      mSignIn([](const QString &email) {
        return HostoraLoginHandler().loginWithEmailAddress(email, true);
      }),
      mRelay(std::make_shared<Relay>(this)) {
  QImage icon = mProfile ? mProfile->userIcon() : QImage();
  if (icon.isNull()) icon = NamedImage::load(QStringLiteral("twitterUnknownUser"));
  mUserIcon = makeGhostImage(icon);
  buildWindow();
}

TwitterPreflightController::~TwitterPreflightController() {
  mUpload->finish();  // stops the upload and removes what is not kept; no report of it follows
  mRelay.reset();
  for (std::jthread &call : mCalls) call.request_stop();
  mCalls.clear();
  delete mWindow.data();
}

QWidget *TwitterPreflightController::window() { return mWindow; }

QImage TwitterPreflightController::makeGhostImage(const QImage &picture) {
  if (picture.isNull()) return {};
  QImage ghost(TwitterProfile::kIconSize, TwitterProfile::kIconSize,
               QImage::Format_ARGB32_Premultiplied);
  ghost.fill(Qt::transparent);
  QPainter painter(&ghost);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setOpacity(0.65);
  painter.drawImage(ghost.rect(), picture);
  return ghost;
}

void TwitterPreflightController::buildWindow() {
  mWindow = new ComposeSheetWindow([this] { cancelClicked(); });
  mWindow->setObjectName(QStringLiteral("TwitterPreflightView"));
  mWindow->setWindowTitle(localizableText("Tweet"));
  mWindow->resize(440, 230);
  auto *layout = new QVBoxLayout(mWindow);
  auto *top = new QHBoxLayout;
  mIcon = new QLabel(mWindow);
  mIcon->setFixedSize(TwitterProfile::kIconSize, TwitterProfile::kIconSize);
  mIcon->setAccessibleName(localizableText("Twitter Picture"));
  mIcon->setPixmap(QPixmap::fromImage(mUserIcon));
  mTextView = new TwitterTextView(mWindow);
  mTextView->setAccessibleName(localizableText("Tweet Text"));
  mTextView->setToolTip(localizableText("Tweet Text"));
  top->addWidget(mIcon, 0, Qt::AlignTop);
  top->addWidget(mTextView, 1);
  layout->addLayout(top, 1);

  auto *bottom = new QHBoxLayout;
  mProgressOrButtonBox = new QStackedWidget(mWindow);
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
  mCount = new QLabel(mWindow);
  mCount->setAccessibleName(localizableText("Characters Left"));
  mCount->setMinimumWidth(36);
  mCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto *cancel = new QPushButton(localizableText("Cancel"), mWindow);
  cancel->setAccessibleName(cancel->text());
  mTweetButton = new QPushButton(localizableText("Tweet"), mWindow);
  mTweetButton->setAccessibleName(mTweetButton->text());
  bottom->addWidget(mProgressOrButtonBox, 1);
  bottom->addWidget(mCount);
  bottom->addWidget(cancel);
  bottom->addWidget(mTweetButton);
  layout->addLayout(bottom);
  mAlertOverlay = new TwitterShade(mWindow);

  // The text: the placeholder, a blank and the marker, the placeholder selected.
  mTextView->setPlainText(QStringLiteral(" "));
  mTextView->appendMarker();
  mTextView->setSelectedPrefix(localizableText(kPlaceholder.toUtf8().constData()));
  recalculateCharactersRemaining();

  QObject::connect(mTextView, &QTextEdit::textChanged, mWindow, [this] { textChanged(); });
  QObject::connect(mTextView, &TwitterTextView::returnPressed, mWindow, [this] {
    // Posts only what the Tweet button would.
    if (mTweetButton->isEnabled()) tweetClicked();
  });
  QObject::connect(reinsert, &QPushButton::clicked, mWindow, [this] { reinsertTweetClicked(); });
  QObject::connect(cancel, &QPushButton::clicked, mWindow, [this] { cancelClicked(); });
  QObject::connect(mTweetButton, &QPushButton::clicked, mWindow, [this] { tweetClicked(); });
  QObject::connect(mAlertOverlay, &TwitterShade::retryClicked, mWindow,
                   [this] { retryErrorClicked(); });
}

void TwitterPreflightController::onWindow(
    std::function<void(TwitterPreflightController &)> change) {
  MainThread::run([this, window = mWindow, change = std::move(change)] {
    if (window) change(*this);
  });
}

void TwitterPreflightController::detach(std::function<void(std::stop_token)> work) {
  mCalls.emplace_back(std::move(work));
}

bool TwitterPreflightController::showsError() const { return mAlertOverlay->isVisible(); }

void TwitterPreflightController::setCaptureInfoAndUpload(const CaptureInfo::Ptr &capture) {
  mCaptureInfo = capture;
  mInfoBeforeUpload = capture->profileSpecificInfo();
  startCredentialCheck();
  detach([relay = std::weak_ptr<Relay>(mRelay), profile = mProfile](std::stop_token stop) {
    const auto token = profile->accessTokenFromKeychain();
    if (!token || stop.stop_requested()) return;
    TwitterServerProxy proxy(relay);
    proxy.setStopToken(stop);
    proxy.requestIconForLoggedInUserWithAccessToken(*token);
  });
  uploadFileToHostora();
}

void TwitterPreflightController::startCredentialCheck() {
  detach([relay = std::weak_ptr<Relay>(mRelay), profile = mProfile](std::stop_token stop) {
    const auto token = profile->accessTokenFromKeychain();
    TwitterServerProxy proxy(relay);
    proxy.setStopToken(stop);
    if (token) {
      proxy.verifyCredentials(*token);
    } else if (auto target = relay.lock()) {
      target->verifyCredentialsCallReturnedValidCredentials(
          false, TwitterServerProxy::twitterErrorForHTTPResponseCode(
                     {HttpExchange::Outcome::Completed, TwitterServerProxy::kUnauthorized}));
    }
  });
}

void TwitterPreflightController::uploadFileToHostora() {
  mUpload->restart(this);
  mContinueHostoraUpload = true;
  // The code's check and a sign-in are service calls: on a worker, never the GUI thread.
  detach([this, window = mWindow, profile = mProfile, signIn = mSignIn](std::stop_token stop) {
    HostoraOMatic::ThreadStopScope scope(stop);
    QString code = profile->hostoraAuthCodeFromKeychain();
    if (code.isEmpty() || !HostoraOMatic().authCodeIsValid(code)) {
      code.clear();
      if (stop.stop_requested()) return;
      const std::optional<QVariantMap> login = signIn(profile->hostoraEmailAddress());
      if (login) {
        const QString email = login->value(QStringLiteral("emailAddress")).toString();
        if (email != profile->hostoraEmailAddress()) {
          profile->persistHostoraAuthCodeToKeychain(QString());
          profile->setHostoraEmailAddress(email);
        }
        code = login->value(QStringLiteral("authCode")).toString();
        if (!code.isEmpty()) profile->persistHostoraAuthCodeToKeychain(code);
      }
    }
    MainThread::run([this, window, code] {
      if (!window) return;
      if (code.isEmpty()) {
        hostoraErrorArrived({-1, localizableText("Error"),
                             QStringLiteral("Vesk requires a Hostora account to tweet.")});
      } else {
        startUpload(code);
      }
    });
  });
}

void TwitterPreflightController::startUpload(const QString &authCode) {
  if (mCaptureInfo) mUpload->upload(*mCaptureInfo, authCode, this, *mProfile);
}

bool TwitterPreflightController::updateProgress(float percent, qint64, qint64, const QVariant &) {
  onWindow([percent](auto &sheet) {
    sheet.mTextView->cell()->setUploadProgress(percent / 100.0f);
    sheet.mProgressIndicator->setValue(static_cast<int>(percent));
  });
  return mContinueHostoraUpload;
}

void TwitterPreflightController::uploadSucceededWithUploadInfo(const QVariantMap &uploadInfo) {
  mUpload->uploaded(uploadInfo.value(HostoraOMatic::kUploadInfoMediaSetId).toString());
  QString link = uploadInfo.value(HostoraOMatic::kUploadInfoURL).toString();
  if (const auto shortLink = VeskBitlyProvider().shortenURL(QUrl(link)))
    link = shortLink->toString();
  if (mCaptureInfo) {
    QVariantMap info = uploadInfo;
    info.insert(TwitterShareHandler::kBitlyUrl, link);
    addToProfileSpecificInfo(*mCaptureInfo, info);
  }
  onWindow([link](auto &sheet) { sheet.uploadCompletedWithLink(link); });
}

void TwitterPreflightController::uploadFailedWithError(
    const std::optional<HostoraOMaticError> &error) {
  if (!mContinueHostoraUpload) return;  // stopped by Cancel
  const HostoraOMaticError shown = error.value_or(HostoraOMaticError::errorForErrorCode(0));
  onWindow([shown](auto &sheet) { sheet.hostoraErrorArrived(shown); });
}

void TwitterPreflightController::uploadCompletedWithLink(const QString &link) {
  mUploadCompleted = true;
  mUploadURLString = link;
  mProgressOrButtonBox->setCurrentIndex(1);
  const QString text = mTextView->toPlainText();
  const qsizetype marker = text.indexOf(TweetText::kMarker);
  if (marker >= 0) {
    const bool followed = marker + 1 < text.size();
    mTextView->replaceMarker(followed ? link + QLatin1Char(' ') : link);
  } else {
    reinsertTweetClicked();
  }
  recalculateCharactersRemaining();
}

void TwitterPreflightController::iconArrived(const QImage &image) {
  if (image.isNull()) return;
  mUserIcon = makeGhostImage(image);
  mIcon->setPixmap(QPixmap::fromImage(mUserIcon));
  mProfile->setUserIcon(image);
}

void TwitterPreflightController::recalculateCharactersRemaining() {
  mCharactersRemaining = TweetText::charactersRemaining(mTextView->toPlainText());
  mCharactersUnderLimit = TweetText::charactersUnderLimit(mCharactersRemaining);
  mCount->setText(QString::number(mCharactersRemaining));
  // The label's name is "Characters Left": the number reaches assistive tools as its description.
  mCount->setAccessibleDescription(mCount->text());
  QPalette palette = mCount->palette();
  palette.setColor(QPalette::WindowText, mCharactersRemaining < 0
                                             ? Qt::red
                                             : mWindow->palette().color(QPalette::WindowText));
  mCount->setPalette(palette);
  mTweetButton->setEnabled(mUploadCompleted && mCharactersUnderLimit);
}

void TwitterPreflightController::textChanged() {
  recalculateCharactersRemaining();
  if (!mUploadCompleted && !mTextView->hasMarker()) mProgressOrButtonBox->setCurrentIndex(0);
}

void TwitterPreflightController::reinsertTweetClicked() {
  const QTextCursor kept = mTextView->textCursor();
  if (mUploadCompleted) {
    QTextCursor end(mTextView->document());
    end.movePosition(QTextCursor::End);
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
  if (mRetractionError) {
    mRetractionError = false;
    cancelClicked();
  } else if (mTwitterError) {
    mTwitterError = false;
    startCredentialCheck();
    if (mPendingHostoraError) {
      mHostoraError = true;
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

void TwitterPreflightController::endSheet(int code) {
  if (mEnded) return;
  mEnded = true;
  if (mDidEnd) mDidEnd(code);
}

void TwitterPreflightController::tweetClicked() {
  if (!mUploadCompleted || !mCharactersUnderLimit || !mCaptureInfo || mUpload->retracting()) return;
  mUpload->keep();
  addToProfileSpecificInfo(*mCaptureInfo, {{TwitterShareHandler::kTweet,
                                            TweetText::tweetString(mTextView->toPlainText())}});
  endSheet(kConfirmed);
}

void TwitterPreflightController::cancelClicked() {
  if (mEnded || mUpload->retracting()) return;
  mContinueHostoraUpload = false;
  // Nothing can be typed or tweeted while what went up is being removed.
  mWindow->setEnabled(false);
  mUpload->retract([this](const SheetUpload::Removal &removed) { retractionEnded(removed); });
}

void TwitterPreflightController::retractionEnded(const SheetUpload::Removal &removed) {
  mWindow->setEnabled(true);
  if (!removed) {
    // The sheet stays: its Retry (or Cancel again) tries the delete again.
    mRetractionError = true;
    mAlertOverlay->showError(removed.error().title, removed.error().message);
    return;
  }
  if (mCaptureInfo) mCaptureInfo->setProfileSpecificInfo(mInfoBeforeUpload);
  endSheet(kCancelled);
}

}  // namespace vesk
