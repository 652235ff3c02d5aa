#pragma once

#include <QImage>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "destinations/hostoraaccount/HostoraBackedPane.h"
#include "destinations/twitter/TwitterProfile.h"
#include "destinations/twitter/TwitterTokens.h"

class QLabel;
class QLineEdit;
class QStackedWidget;
class QWidget;

namespace vesk {

// The Twitter setup pane of the button editor: the PIN authorisation of the Twitter account (Get
// Twitter PIN opens the service's page in the browser; the PIN typed back gives the access token,
// kept in the keyring item) and the sign-in to the Hostora account that holds the uploads. GUI
// thread; every service call runs on a thread of the pane's own, whose reports come back to the
// GUI thread only while the pane lives.
class TwitterProfileViewController : public HostoraBackedPane {
 public:
  TwitterProfileViewController();
  ~TwitterProfileViewController() override;

  const ProfileClass &profileClass() const override { return TwitterProfile::staticProfileClass(); }
  void updateViewWithProfile(const Profile::Ptr &profile, const ButtonModel &button) override;
  Profile::Ptr resultProfile() override;

  // The actions of the pane's buttons.
  void obtainTwitterKeyClicked();
  void authorizeKeyClicked();
  void changeUserClicked();
  void loginToHostoraClicked();
  void hostoraLoginEnded(const std::optional<QVariantMap> &result) override;

  // For the tests: the profile being edited, whether a call runs.
  std::shared_ptr<TwitterProfile> twitterProfile() const { return mTwitterProfile; }
  bool isWorking() const;
  bool showsAuthenticationInfo() const;

 private:
  class Relay;
  friend class Relay;

  void buildView();
  void showAuthenticationInfo(bool shown);
  void setWorking(bool working);
  void alertOffline();
  QString missingAuthorization() const override;
  void updateFromProfile();

  // Reports, on the GUI thread.
  void requestTokenReceived(const std::optional<TwitterRequestToken> &token);
  void updateUIWithAccessToken(const std::optional<TwitterAccessToken> &token);
  void iconReceived(const QImage &image);

  QStackedWidget *mContainer = nullptr;
  QWidget *mLoginView = nullptr;
  QWidget *mAuthenticationInfoView = nullptr;
  QLineEdit *mPinField = nullptr;
  QLabel *mUserIcon = nullptr;
  QLabel *mUserName = nullptr;
  QLabel *mHostoraAccount = nullptr;
  QWidget *mProgressView = nullptr;
  bool mWorking = false;

  std::optional<TwitterRequestToken> mTwitterRequestToken;
  std::shared_ptr<TwitterProfile> mTwitterProfile;
  std::shared_ptr<Relay> mRelay;
};

}  // namespace vesk
