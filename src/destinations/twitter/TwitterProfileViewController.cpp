/*
 * Builds and drives the Twitter setup pane: a stacked login page (Get Twitter PIN, the PIN field,
 * Authorize) and account page, the Hostora account row and a progress overlay. Each service call
 * runs detached with a TwitterServerProxy whose delegate is the Relay, held only weakly by the
 * call; the Relay posts every report to the GUI thread. There requestTokenReceived,
 * updateUIWithAccessToken and iconReceived change mTwitterProfile, a copy of the profile being
 * edited. The PIN flow has a fixed order: Get Twitter PIN stores a request token, Authorize sends
 * the PIN with it, and a good access token stores the account and token in the keyring and then
 * fetches the picture.
 */
#include "destinations/twitter/TwitterProfileViewController.h"

#include <QHBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/Localization.h"
#include "destinations/PaneRelay.h"
#include "destinations/PaneRows.h"
#include "destinations/hostoraaccount/HostoraAccountInfo.h"
#include "destinations/hostoraaccount/HostoraAccountRow.h"
#include "destinations/twitter/TwitterServerProxy.h"
#include "log/HVLog.h"
#include "sharing/ReachabilityChecker.h"
#include "widgets/HyperlinkTextField.h"
#include "widgets/NamedImage.h"

namespace vesk {

// Hears the proxy on the pane's threads and hands each report to the GUI thread, where it reaches
// the pane only while its view (owned by the pane) still exists.
class TwitterProfileViewController::Relay : public PaneRelay<TwitterProfileViewController>,
                                            public TwitterServerProxyDelegate {
 public:
  using PaneRelay::PaneRelay;

  void requestTokenCallSucceededWithRequestToken(const TwitterRequestToken &token) override {
    // The token is copied into the posted function, since the proxy and its thread may be gone
    // when the GUI thread runs it.
    post([token](auto &pane) { pane.requestTokenReceived(token); });
  }
  void requestTokenCallFailedWithError(const TwitterError &) override {
    // The error's detail is dropped: the pane only learns that no token came, and shows the
    // connection alert.
    post([](auto &pane) { pane.requestTokenReceived(std::nullopt); });
  }
  void accessTokenCallSucceededWithAccessToken(const TwitterAccessToken &token) override {
    post([token](auto &pane) { pane.updateUIWithAccessToken(token); });
  }
  void accessTokenCallFailedWithError(const TwitterError &) override {
    // Likewise a failure reaches the pane as nullopt, which it shows as a PIN that was not
    // accepted.
    post([](auto &pane) { pane.updateUIWithAccessToken(std::nullopt); });
  }
  void iconCallSucceededWithImage(const QImage &image) override {
    // A picture that failed to load still arrives here, as a null image, which iconReceived drops.
    post([image](auto &pane) { pane.iconReceived(image); });
  }
};

// The view must exist before the Relay, which is given mView to check that the view still lives
// before passing a report on.
TwitterProfileViewController::TwitterProfileViewController()
    : HostoraBackedPane(QStringLiteral("TwitterAlert")) {
  buildView();
  mRelay = std::make_shared<Relay>(this, mView.get());
  // Loading a null profile installs the default profile, so mTwitterProfile is never null after
  // construction.
  updateViewWithProfile(nullptr, ButtonModel());
}

TwitterProfileViewController::~TwitterProfileViewController() {
  // No report reaches the pane from here on; running calls are stopped and joined.
  mRelay.reset();
  // Running calls hold the relay only weakly, so once it is reset their proxies find no delegate
  // to report to.
  stopCalls();
}

void TwitterProfileViewController::buildView() {
  // Only mView is owned directly; every other widget is owned through its Qt parent chain rooted
  // at mView.
  mView = std::make_unique<QWidget>();
  mView->setObjectName(QStringLiteral("TwitterProfileView"));
  mView->setWindowTitle(localizableText("Twitter Button"));
  auto *layout = new QVBoxLayout(mView.get());

  auto *nameForm = new QFormLayout;
  layout->addLayout(nameForm);
  PaneRows::addButtonNameRow(*nameForm, mView.get(), *this);

  // Two pages: the login page, added first, and the account page; showAuthenticationInfo switches
  // between them.
  mContainer = new QStackedWidget(mView.get());
  mLoginView = new QWidget(mContainer);
  auto *login = new QVBoxLayout(mLoginView);
  login->addWidget(new QLabel(
      localizableText(
          "1. Click \"Get Twitter PIN\" and allow Vesk to post to your Twitter account."),
      mLoginView));
  auto *getPin = button("Get Twitter PIN", mLoginView);
  login->addWidget(getPin, 0, Qt::AlignLeft);
  login->addWidget(new QLabel(
      localizableText("2. Enter the PIN that Twitter shows you and click \"Authorize\"."),
      mLoginView));
  auto *pinRow = new QHBoxLayout;
  mPinField = new QLineEdit(mLoginView);
  mPinField->setAccessibleName(localizableText("PIN"));
  mPinField->setToolTip(localizableText("PIN"));
  auto *authorize = button("Authorize", mLoginView);
  pinRow->addWidget(mPinField, 1);
  pinRow->addWidget(authorize);
  login->addLayout(pinRow);
  auto *needHelp = new HyperlinkTextField(localizableText("Need help?"), mLoginView);
  needHelp->setAccessibleName(localizableText("Need help?"));
  login->addWidget(needHelp, 0, Qt::AlignRight);
  mContainer->addWidget(mLoginView);

  mAuthenticationInfoView = new QWidget(mContainer);
  auto *info = new QHBoxLayout(mAuthenticationInfoView);
  mUserIcon = new QLabel(mAuthenticationInfoView);
  // Fixed at the profile's icon size so the row does not move while the placeholder or the fetched
  // picture is shown.
  mUserIcon->setFixedSize(TwitterProfile::kIconSize, TwitterProfile::kIconSize);
  mUserIcon->setAccessibleName(localizableText("Twitter Picture"));
  mUserName = new QLabel(mAuthenticationInfoView);
  mUserName->setAccessibleName(localizableText("Twitter Account"));
  auto *changeUser = button("Change User", mAuthenticationInfoView);
  info->addWidget(mUserIcon);
  info->addWidget(mUserName, 1);
  info->addWidget(changeUser);
  mContainer->addWidget(mAuthenticationInfoView);
  layout->addWidget(mContainer);

  const PaneRows::HostoraAccountRow hostoraRow =
      PaneRows::addHostoraAccountRow(*layout, mView.get());
  mHostoraAccount = hostoraRow.account;
  auto *accountsHelp =
      new HyperlinkTextField(localizableText("Why do I need a Hostora account?"), mView.get());
  accountsHelp->setAccessibleName(accountsHelp->text());
  layout->addWidget(accountsHelp, 0, Qt::AlignRight);

  // The overlay is a child of mView but is put into no layout, so setWorking positions it by hand
  // over the whole view.
  mProgressView = new QWidget(mView.get());
  mProgressView->setObjectName(QStringLiteral("TwitterProgressView"));
  mProgressView->setAutoFillBackground(true);
  auto *progress = new QVBoxLayout(mProgressView);
  auto *bar = new QProgressBar(mProgressView);
  // A range of 0 to 0 makes the bar an endless busy indicator instead of a percentage.
  bar->setRange(0, 0);
  bar->setAccessibleName(localizableText("Contacting Twitter"));
  progress->addStretch();
  progress->addWidget(new QLabel(localizableText("Contacting Twitter..."), mProgressView), 0,
                      Qt::AlignCenter);
  progress->addWidget(bar);
  progress->addStretch();
  mProgressView->hide();

  // The lambdas capture this; the buttons belong to mView, which the pane owns, so they cannot
  // fire after the pane is gone.
  QObject::connect(getPin, &QPushButton::clicked, [this] { obtainTwitterKeyClicked(); });
  QObject::connect(authorize, &QPushButton::clicked, [this] { authorizeKeyClicked(); });
  QObject::connect(changeUser, &QPushButton::clicked, [this] { changeUserClicked(); });
  QObject::connect(hostoraRow.signIn, &QPushButton::clicked, [this] { loginToHostoraClicked(); });
  linkToButtonHelp({needHelp, accountsHelp});
}

bool TwitterProfileViewController::isWorking() const { return mWorking; }

bool TwitterProfileViewController::showsAuthenticationInfo() const {
  return mContainer->currentWidget() == mAuthenticationInfoView;
}

// The overlay's geometry is set on every show, because the view may have been resized since the
// last one; raise keeps it above its siblings.
void TwitterProfileViewController::setWorking(bool working) {
  mWorking = working;
  if (working) {
    mProgressView->setGeometry(mView->rect());
    mProgressView->raise();
  }
  mProgressView->setVisible(working);
}

void TwitterProfileViewController::alertOffline() {
  alert(localizableText("Connection Problem"),
        localizableText("Vesk cannot connect to Twitter. Try checking your Internet connection."));
}

void TwitterProfileViewController::showAuthenticationInfo(bool shown) {
  mContainer->setCurrentWidget(shown ? mAuthenticationInfoView : mLoginView);
}

// An empty screen name shows nothing rather than a lone "@"; a missing picture falls back to the
// placeholder, scaled to 48 x 48 in case its size differs.
void TwitterProfileViewController::updateFromProfile() {
  const QString screenName = mTwitterProfile->screenName();
  mUserName->setText(screenName.isEmpty() ? QString() : QStringLiteral("@") + screenName);
  QImage icon = mTwitterProfile->userIcon();
  if (icon.isNull()) icon = NamedImage::load(QStringLiteral("twitterUnknownUser"));
  mUserIcon->setPixmap(
      QPixmap::fromImage(icon.scaled(TwitterProfile::kIconSize, TwitterProfile::kIconSize)));
  // The Hostora text comes from the last sign-in result, which may be empty.
  mHostoraAccount->setText(HostoraAccountInfo::accountText(mHostoraAuthInfoDict));
}

void TwitterProfileViewController::updateViewWithProfile(const Profile::Ptr &profile,
                                                         const ButtonModel &button) {
  setButtonBeingEdited(button);
  reloadButtonModelInfo();
  auto twitter = std::dynamic_pointer_cast<TwitterProfile>(profile);
  if (twitter) {
    // Editing a copy leaves the caller's profile unchanged until resultProfile builds the new one.
    mTwitterProfile = std::static_pointer_cast<TwitterProfile>(twitter->copy());
  } else {
    mTwitterProfile = std::static_pointer_cast<TwitterProfile>(TwitterProfile::defaultProfile());
  }
  // The account page is shown only for a Twitter profile that already has a user id; a null or
  // non-Twitter profile starts on the login page.
  showAuthenticationInfo(twitter != nullptr && !mTwitterProfile->userId().isEmpty());
  loadHostoraAccount(mTwitterProfile->hostoraEmailAddress(),
                     [this] { return mTwitterProfile->hostoraAuthCodeFromKeychain(); });
  mPinField->clear();
  // A request token left over from an earlier button must not be paired with a PIN typed for this
  // one.
  mTwitterRequestToken.reset();
  updateFromProfile();
}

void TwitterProfileViewController::obtainTwitterKeyClicked() {
  // Checked before anything starts, so no overlay is shown when there is no connection.
  if (!isConnected()) {
    alertOffline();
    return;
  }
  setWorking(true);
  // The relay is captured weakly, and the stop token lets stopCalls end the proxy's HTTP exchange.
  detach([relay = std::weak_ptr<Relay>(mRelay)](std::stop_token stop) {
    TwitterServerProxy proxy(relay);
    proxy.setStopToken(stop);
    proxy.requestRequestTokenAndDirectUserToLoginPage();
  });
}

void TwitterProfileViewController::requestTokenReceived(
    const std::optional<TwitterRequestToken> &token) {
  // The overlay is cleared for failure and success alike.
  setWorking(false);
  if (!token) {
    HVLogWithPrefix(LogCategory::Sharing, "Request token request failed");
    alertOffline();
    return;
  }
  // Kept for authorizeKeyClicked, which refuses to send a PIN without it.
  mTwitterRequestToken = token;
}

void TwitterProfileViewController::authorizeKeyClicked() {
  if (!isConnected()) {
    alertOffline();
    return;
  }
  // The checks run in order: connection, then request token, then PIN. Example: a PIN of " 123 "
  // is sent as "123"; a field holding only spaces trims to empty and gets the Missing PIN alert.
  if (!mTwitterRequestToken) {
    alert(localizableText("Twitter Error"),
          localizableText("Click the \"Get Twitter PIN\" button and enter your PIN before clicking "
                          "this button."));
    return;
  }
  const QString pin = mPinField->text().trimmed();
  if (pin.isEmpty()) {
    alert(localizableText("Missing PIN"), localizableText("Please enter your Twitter PIN."));
    return;
  }
  setWorking(true);
  detach([relay = std::weak_ptr<Relay>(mRelay), pin,
          token = *mTwitterRequestToken](std::stop_token stop) {
    TwitterServerProxy proxy(relay);
    proxy.setStopToken(stop);
    proxy.verifyPin(pin, token);
  });
}

void TwitterProfileViewController::updateUIWithAccessToken(
    const std::optional<TwitterAccessToken> &token) {
  setWorking(false);
  mPinField->clear();
  // Cleared on success and on failure: each request token serves one PIN, so another try starts
  // again with Get Twitter PIN.
  mTwitterRequestToken.reset();
  if (!token) {
    HVLogWithPrefix(LogCategory::Sharing, "Access token request failed");
    alert(localizableText("PIN not Accepted"),
          localizableText("Please re-obtain your PIN and try again."));
    return;
  }
  // The user id must be set before persisting, because keychainManager needs both it and the
  // e-mail to make the keyring item.
  mTwitterProfile->setUserId(token->userId());
  mTwitterProfile->setScreenName(token->screenName());
  if (!mTwitterProfile->persistAccessTokenToKeychain(*token)) {
    // Clearing the id makes missingAuthorization block the button again when the token could not
    // be stored.
    mTwitterProfile->setUserId(QString());
    alert(
        QStringLiteral("Keychain Error"),
        QStringLiteral("Vesk requires that you save your Twitter authorization to your Keychain."));
    return;
  }
  // The placeholder is stored before the fetch starts, so the account page has a picture until
  // iconReceived replaces it.
  mTwitterProfile->setUserIcon(NamedImage::load(QStringLiteral("twitterUnknownUser")));
  detach([relay = std::weak_ptr<Relay>(mRelay), token = *token](std::stop_token stop) {
    TwitterServerProxy proxy(relay);
    proxy.setStopToken(stop);
    proxy.requestIconForLoggedInUserWithAccessToken(token);
  });
  showAuthenticationInfo(true);
  updateFromProfile();
}

void TwitterProfileViewController::iconReceived(const QImage &image) {
  // A null image leaves the placeholder or the earlier picture in place.
  if (image.isNull()) return;
  mTwitterProfile->setUserIcon(image);
  updateFromProfile();
}

void TwitterProfileViewController::changeUserClicked() {
  // Only the edited copy is cleared; keyring items are left as they are.
  mTwitterProfile->setUserId(QString());
  mTwitterProfile->setScreenName(QString());
  showAuthenticationInfo(false);
  updateFromProfile();
}

void TwitterProfileViewController::loginToHostoraClicked() {
  // The overlay stays up until hostoraLoginEnded.
  setWorking(true);
  signInToHostora();
}

void TwitterProfileViewController::hostoraLoginEnded(const std::optional<QVariantMap> &result) {
  setWorking(false);
  // The result replaces any earlier one, including with nullopt.
  mHostoraAuthInfoDict = result;
  updateFromProfile();
}

QString TwitterProfileViewController::missingAuthorization() const {
  // An empty string means nothing is missing.
  if (!mTwitterProfile->userId().isEmpty()) return {};
  return localizableText("You need to authorize Twitter before creating this button.");
}

Profile::Ptr TwitterProfileViewController::resultProfile() {
  auto result = std::static_pointer_cast<TwitterProfile>(TwitterProfile::defaultProfile());
  if (mHostoraAuthInfoDict) {
    result->setHostoraEmailAddress(mHostoraAuthInfoDict->value("emailAddress").toString());
  }
  // The user id is set before the keyring writes below, since the result's item needs both the id
  // and the e-mail.
  result->setUserId(mTwitterProfile->userId());
  result->setScreenName(mTwitterProfile->screenName());
  result->setUserIcon(mTwitterProfile->userIcon());
  // The token moves with the account: the new item (maybe under another Hostora e-mail) holds it
  // beside the code, so the button keeps tweeting after an account change.
  if (const auto token = mTwitterProfile->accessTokenFromKeychain()) {
    result->persistAccessTokenToKeychain(*token);
  }
  const QString code = hostoraAuthCode();
  // An empty code is not written, so the result then has no auth code in its item.
  if (!code.isEmpty()) result->persistHostoraAuthCodeToKeychain(code);
  return result;
}

}  // namespace vesk
