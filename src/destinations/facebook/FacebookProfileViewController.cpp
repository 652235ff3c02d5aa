#include "destinations/facebook/FacebookProfileViewController.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <chrono>

#include "core/Localization.h"
#include "destinations/PaneRelay.h"
#include "destinations/PaneRows.h"
#include "destinations/facebook/FacebookLoginListener.h"
#include "destinations/facebook/FacebookRESTServer.h"
#include "destinations/facebook/FacebookSession.h"
#include "destinations/hostoraaccount/HostoraAccountInfo.h"
#include "destinations/hostoraaccount/HostoraAccountRow.h"
#include "log/HVLog.h"
#include "net/HttpExchange.h"
#include "sharing/ReachabilityChecker.h"
#include "widgets/DesktopLinks.h"
#include "widgets/HyperlinkTextField.h"

namespace vesk {

namespace {

// The picture Users.getInfo names, 48 x 48; null when it cannot be had.
QImage loadPicture(const QString &address, const QString &caCertificates, std::stop_token stop) {
  const QUrl url(address);
  if (!url.isValid() ||
      (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
    return {};
  HttpExchange::Request request;
  request.url = url.toEncoded();
  request.timeOutSeconds = 30;
  request.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  request.caCertificatesFile = caCertificates;
  request.stop = std::move(stop);
  const auto result = HttpExchange::perform(request);
  if (result.outcome != HttpExchange::Outcome::Completed || result.httpStatus != 200) return {};
  const QImage image = QImage::fromData(result.reply);
  return image.isNull() ? image
                        : image.scaled(FacebookProfile::kIconSize, FacebookProfile::kIconSize,
                                       Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

class FacebookProfileViewController::Relay : public PaneRelay<FacebookProfileViewController> {
 public:
  using PaneRelay::PaneRelay;
};

FacebookProfileViewController::FacebookProfileViewController()
    : HostoraBackedPane(QStringLiteral("FacebookAlert")) {
  buildView();
  mRelay = std::make_shared<Relay>(this, mView.get());
  updateViewWithProfile(nullptr, ButtonModel());
}

FacebookProfileViewController::~FacebookProfileViewController() {
  mRelay.reset();
  stopCalls();
  delete mWaitingForFBWindow.data();
}

void FacebookProfileViewController::buildView() {
  mView = std::make_unique<QWidget>();
  mView->setObjectName(QStringLiteral("FacebookProfileView"));
  mView->setWindowTitle(localizableText("Facebook Button"));
  auto *layout = new QVBoxLayout(mView.get());
  auto *nameForm = new QFormLayout;
  layout->addLayout(nameForm);
  PaneRows::addButtonNameRow(*nameForm, mView.get(), *this);

  mLoginContainerBox = new QStackedWidget(mView.get());
  mNeedAuthView = new QWidget(mLoginContainerBox);
  auto *needAuth = new QVBoxLayout(mNeedAuthView);
  needAuth->addWidget(new QLabel(
      localizableText(
          "Allow Vesk to post to your Facebook wall. Facebook's login page opens in your browser."),
      mNeedAuthView));
  auto *login = button("Log In to Facebook", mNeedAuthView);
  needAuth->addWidget(login, 0, Qt::AlignLeft);
  mMustAuthWarningLabel =
      new QLabel(localizableText("You must log in to Facebook before you can create this button."),
                 mNeedAuthView);
  mMustAuthWarningLabel->setStyleSheet(QStringLiteral("color: #b00000"));
  mMustAuthWarningLabel->hide();
  needAuth->addWidget(mMustAuthWarningLabel);
  auto *needHelp = new HyperlinkTextField(localizableText("Need help?"), mNeedAuthView);
  needHelp->setAccessibleName(needHelp->text());
  needAuth->addWidget(needHelp, 0, Qt::AlignRight);
  mLoginContainerBox->addWidget(mNeedAuthView);

  mAccountsView = new QWidget(mLoginContainerBox);
  auto *accounts = new QVBoxLayout(mAccountsView);
  auto *facebookRow = new QHBoxLayout;
  mFacebookIcon = new QLabel(mAccountsView);
  mFacebookIcon->setFixedSize(FacebookProfile::kIconSize, FacebookProfile::kIconSize);
  mFacebookIcon->setAccessibleName(localizableText("Facebook Picture"));
  mFacebookAccountField = new QLabel(mAccountsView);
  mFacebookAccountField->setAccessibleName(localizableText("Facebook Account"));
  auto *change = button("Change User", mAccountsView);
  facebookRow->addWidget(mFacebookIcon);
  facebookRow->addWidget(mFacebookAccountField, 1);
  facebookRow->addWidget(change);
  accounts->addLayout(facebookRow);
  auto *accountsHelp = new HyperlinkTextField(localizableText("Need help?"), mAccountsView);
  accountsHelp->setAccessibleName(accountsHelp->text());
  accounts->addWidget(accountsHelp, 0, Qt::AlignRight);
  mLoginContainerBox->addWidget(mAccountsView);
  layout->addWidget(mLoginContainerBox);

  const PaneRows::HostoraAccountRow hostoraRow =
      PaneRows::addHostoraAccountRow(*layout, mView.get());
  mHostoraAccountField = hostoraRow.account;

  QObject::connect(login, &QPushButton::clicked, [this] { loginToFacebookAccount(); });
  QObject::connect(change, &QPushButton::clicked, [this] { loginToFacebookAccount(); });
  QObject::connect(hostoraRow.signIn, &QPushButton::clicked, [this] { changeHostoraAccount(); });
  linkToButtonHelp({needHelp, accountsHelp});

  mListener = new FacebookLoginListener(mView.get());
  QObject::connect(mListener, &FacebookLoginListener::nextReached, mView.get(),
                   [this](const QUrl &address) { processFBAuthorizationURL(address); });
  QObject::connect(mListener, &FacebookLoginListener::cancelReached, mView.get(), [this] {
    HVLogWithPrefix(LogCategory::Sharing, "facebook: the login page was cancelled");
    closeAuthorizationWindow();
  });

  mWaitingForFBWindow = new QDialog(mView.get());
  mWaitingForFBWindow->setWindowTitle(localizableText("Waiting for Facebook"));
  mWaitingForFBWindow->setObjectName(QStringLiteral("WaitingForFacebook"));
  auto *waiting = new QVBoxLayout(mWaitingForFBWindow);
  waiting->addWidget(
      new QLabel(localizableText("Log in to Facebook in your browser and allow Vesk to "
                                 "post.\nVesk waits for Facebook to send you back."),
                 mWaitingForFBWindow));
  auto *cancel = button("Cancel", mWaitingForFBWindow);
  waiting->addWidget(cancel, 0, Qt::AlignRight);
  QObject::connect(cancel, &QPushButton::clicked, [this] { cancelWaitingForFacebook(); });
  QObject::connect(mWaitingForFBWindow, &QDialog::rejected, mView.get(),
                   [this] { cancelWaitingForFacebook(); });
}

bool FacebookProfileViewController::showsAccounts() const {
  return mLoginContainerBox->currentWidget() == mAccountsView;
}

bool FacebookProfileViewController::isWaitingForFacebook() const {
  return mWaitingForFBWindow && mWaitingForFBWindow->isVisible();
}

void FacebookProfileViewController::updateFromProfile() {
  const QString name = mFacebookProfile->facebookUserName();
  mFacebookAccountField->setText(
      name.isEmpty() ? QString() : localizableText("Facebook account: %1").arg(name));
  mFacebookIcon->setPixmap(QPixmap::fromImage(mFacebookProfile->userIconForUI().scaled(
      FacebookProfile::kIconSize, FacebookProfile::kIconSize)));
  mHostoraAccountField->setText(HostoraAccountInfo::accountText(mHostoraAuthInfoDict));
}

void FacebookProfileViewController::updateViewWithProfile(const Profile::Ptr &profile,
                                                          const ButtonModel &button) {
  setButtonBeingEdited(button);
  reloadButtonModelInfo();
  auto facebook = std::dynamic_pointer_cast<FacebookProfile>(profile);
  mFacebookProfile = std::static_pointer_cast<FacebookProfile>(
      facebook ? facebook->copy() : FacebookProfile::defaultProfile());
  mLoginContainerBox->setCurrentWidget(facebook ? mAccountsView : mNeedAuthView);
  mSessionSecret.clear();
  loadHostoraAccount(mFacebookProfile->hostoraEmailAddress(), [this] {
    return mFacebookProfile->keychainValueForKey(FacebookProfile::kHostoraAuth);
  });
  updateFromProfile();
}

QString FacebookProfileViewController::loginPageAddress() const {
  const FacebookServiceSettings settings = FacebookServiceSettings::current();
  // "next" and "cancel_url" go in as they are, as the login page expects them.
  return QStringLiteral(
             "https://%1/login.php?version=1.0&fbconnect=true&connect_display=popup&api_key=%2"
             "&next=%3&cancel_url=%4&skipcookie=true&return_session=true"
             "&req_perms=publish_stream,offline_access")
      .arg(settings.loginHost, settings.apiKey, mListener->nextAddress(),
           mListener->cancelAddress());
}

void FacebookProfileViewController::loginToFacebookAccount() {
  if (isWaitingForFacebook()) {
    HVLogWithPrefix(LogCategory::Sharing, "facebook: already authorizing");
    mWaitingForFBWindow->raise();
    mWaitingForFBWindow->activateWindow();
    return;
  }
  if (!isConnected()) {
    HVLogWithPrefix(LogCategory::Sharing, "facebook: cannot reach facebook server");
    alert(localizableText("Cannot contact Facebook"),
          localizableText(
              "Vesk cannot connect to Facebook.  Please check your internet connection."));
    return;
  }
  mCancelingAuthorization = false;
  mSessionTaken = false;
  if (!mListener->isListening() && !mListener->listen()) {
    alert(localizableText("Cannot contact Facebook"),
          localizableText(
              "Vesk cannot connect to Facebook.  Please check your internet connection."));
    return;
  }
  // The page's address names the loopback path of this sign-in: not logged.
  DesktopLinks::openWebPage(QUrl(loginPageAddress(), QUrl::TolerantMode));
  mWaitingForFBWindow->show();
  mWaitingForFBWindow->raise();
}

void FacebookProfileViewController::cancelWaitingForFacebook() {
  HVLogWithPrefix(LogCategory::Sharing, "facebook: canceled trying to connect to facebook");
  mCancelingAuthorization = true;
  closeAuthorizationWindow();
}

void FacebookProfileViewController::closeAuthorizationWindow() {
  mListener->close();
  if (mWaitingForFBWindow) mWaitingForFBWindow->hide();
  if (mFacebookProfile->facebookUserID().isEmpty()) mMustAuthWarningLabel->show();
}

void FacebookProfileViewController::processFBAuthorizationURL(const QUrl &address) {
  if (mCancelingAuthorization || mSessionTaken) return;
  const std::optional<FacebookSession> session = FacebookSession::fromURL(address);
  if (!session) return;
  mSessionTaken = true;
  HVLogWithPrefix(LogCategory::Sharing, "facebook: session taken");
  mFacebookProfile->setFacebookUserID(session->uid);
  mFacebookProfile->setFacebookSessionkey(session->sessionKey);
  mSessionSecret = session->secret;
  mFacebookProfile->setKeychainValue(session->secret, FacebookProfile::kFacebookInfo);
  detach([relay = std::weak_ptr<Relay>(mRelay), uid = session->uid](std::stop_token stop) {
    FacebookRESTServer server;
    server.setStopToken(stop);
    const auto user = server.getUserInfoForUserID(uid);
    const QVariant name = user ? user->value(QStringLiteral("name")) : QVariant();
    const QVariant picture = user ? user->value(QStringLiteral("pic_square")) : QVariant();
    const QImage image =
        picture.typeId() == QMetaType::QString
            ? loadPicture(picture.toString(), FacebookServiceSettings::current().caCertificatesFile,
                          stop)
            : QImage();
    const QString shown =
        name.typeId() == QMetaType::QString ? name.toString() : QStringLiteral("unknown");
    if (auto target = relay.lock())
      target->post([shown, image](auto &pane) { pane.userInfoArrived(shown, image); });
  });
}

void FacebookProfileViewController::userInfoArrived(const QString &name, const QImage &picture) {
  mFacebookProfile->setFacebookUserName(name);
  if (!picture.isNull()) mFacebookProfile->setUserIcon(picture);
  mMustAuthWarningLabel->hide();
  closeAuthorizationWindow();
  mLoginContainerBox->setCurrentWidget(mAccountsView);
  updateFromProfile();
}

void FacebookProfileViewController::changeHostoraAccount() { signInToHostora(); }

void FacebookProfileViewController::hostoraLoginEnded(const std::optional<QVariantMap> &result) {
  if (result) mHostoraAuthInfoDict = result;
  updateFromProfile();
}

QString FacebookProfileViewController::missingAuthorization() const {
  if (!mFacebookProfile->facebookUserID().isEmpty()) return {};
  return localizableText(
      "You need to authorize Vesk to share to your Facebook account before creating this "
      "button.");
}

Profile::Ptr FacebookProfileViewController::resultProfile() {
  auto result = std::static_pointer_cast<FacebookProfile>(FacebookProfile::defaultProfile());
  result->setFacebookUserID(mFacebookProfile->facebookUserID());
  result->setFacebookUserName(mFacebookProfile->facebookUserName());
  result->setFacebookSessionkey(mFacebookProfile->facebookSessionkey());
  result->setUserIcon(mFacebookProfile->userIcon());
  if (mHostoraAuthInfoDict)
    result->setHostoraEmailAddress(mHostoraAuthInfoDict->value("emailAddress").toString());
  // The session's secret moves with the account, so a new Hostora account keeps the button posting.
  const QString secret = mSessionSecret.isEmpty()
                             ? mFacebookProfile->keychainValueForKey(FacebookProfile::kFacebookInfo)
                             : mSessionSecret;
  if (!secret.isEmpty()) result->setKeychainValue(secret, FacebookProfile::kFacebookInfo);
  const QString code = hostoraAuthCode();
  if (!code.isEmpty()) result->setKeychainValue(code, FacebookProfile::kHostoraAuth);
  return result;
}

}  // namespace vesk
