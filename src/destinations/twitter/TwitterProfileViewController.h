#pragma once

#include <QImage>
#include <QPointer>
#include <QVariantMap>
#include <list>
#include <memory>
#include <optional>
#include <thread>

#include "destinations/twitter/TwitterProfile.h"
#include "destinations/twitter/TwitterTokens.h"
#include "hosting/HostoraOMaticError.h"
#include "sharing/ProfileViewControllerBase.h"

class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QStackedWidget;
class QWidget;

namespace vesk {

class HostoraLoginHandler;

// The Twitter setup pane of the button editor: the PIN authorisation of the Twitter account (Get
// Twitter PIN opens the service's page in the browser; the PIN typed back gives the access token,
// kept in the keyring item) and the sign-in to the Hostora account that holds the uploads. GUI
// thread; every service call runs on a thread of the pane's own, whose reports come back to the
// GUI thread only while the pane lives.
class TwitterProfileViewController : public ProfileViewControllerBase {
 public:
  TwitterProfileViewController();
  ~TwitterProfileViewController() override;

  const ProfileClass &profileClass() const override { return TwitterProfile::staticProfileClass(); }
  QWidget *view() override;
  void updateViewWithProfile(const Profile::Ptr &profile, const ButtonModel &button) override;
  void reloadButtonModelInfo() override;
  std::expected<void, QStringList> verify() override;
  Profile::Ptr resultProfile() override;

  // The actions of the pane's buttons.
  void obtainTwitterKeyClicked();
  void authorizeKeyClicked();
  void changeUserClicked();
  void loginToHostoraClicked();
  // The Hostora sign-in's login result (nothing: cancelled), on the GUI thread.
  void hostoraLoginEnded(const std::optional<QVariantMap> &result);

  // For the tests: the profile being edited, the Hostora login result, whether a call runs.
  std::shared_ptr<TwitterProfile> twitterProfile() const { return mTwitterProfile; }
  const std::optional<QVariantMap> &hostoraAuthInfo() const { return mHostoraAuthInfoDict; }
  bool isWorking() const;
  bool showsAuthenticationInfo() const;

 private:
  class Relay;
  friend class Relay;

  void buildView();
  void showAuthenticationInfo(bool shown);
  void setWorking(bool working);
  void alert(const QString &title, const QString &text);
  void alertOffline();
  // Runs `work` on a thread of the pane's; its stop token ends a call in progress.
  void detach(std::function<void(std::stop_token)> work);
  void updateFromProfile();

  // Reports, on the GUI thread.
  void requestTokenReceived(const std::optional<TwitterRequestToken> &token);
  void updateUIWithAccessToken(const std::optional<TwitterAccessToken> &token);
  void iconReceived(const QImage &image);

  std::unique_ptr<QWidget> mView;
  QLineEdit *mNameField = nullptr;
  QStackedWidget *mContainer = nullptr;
  QWidget *mLoginView = nullptr;
  QWidget *mAuthenticationInfoView = nullptr;
  QLineEdit *mPinField = nullptr;
  QLabel *mUserIcon = nullptr;
  QLabel *mUserName = nullptr;
  QLabel *mHostoraAccount = nullptr;
  QWidget *mProgressView = nullptr;
  QPointer<QMessageBox> mAlert;
  bool mWorking = false;

  std::optional<TwitterRequestToken> mTwitterRequestToken;
  std::shared_ptr<TwitterProfile> mTwitterProfile;
  std::optional<QVariantMap> mHostoraAuthInfoDict;
  std::shared_ptr<Relay> mRelay;
  std::list<std::jthread> mCalls;
};

}  // namespace vesk
