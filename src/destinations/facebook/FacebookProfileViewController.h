#pragma once

#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "destinations/facebook/FacebookProfile.h"
#include "destinations/hostoraaccount/HostoraBackedPane.h"

class QDialog;
class QLabel;
class QStackedWidget;

namespace vesk {

class FacebookLoginListener;

// The Facebook setup pane of the button editor: the sign-in through Facebook's own login page in
// the user's browser (which comes back to a loopback address of this sign-in only, carrying the
// session), the user's name and picture, and the Hostora account that holds the uploads. GUI
// thread; the service calls run on threads of the pane's own and report back while it lives.
class FacebookProfileViewController : public HostoraBackedPane {
 public:
  FacebookProfileViewController();
  ~FacebookProfileViewController() override;

  const ProfileClass &profileClass() const override {
    return FacebookProfile::staticProfileClass();
  }
  void updateViewWithProfile(const Profile::Ptr &profile, const ButtonModel &button) override;
  Profile::Ptr resultProfile() override;

  // The actions.
  void loginToFacebookAccount();
  void changeHostoraAccount();
  void cancelWaitingForFacebook();
  // The "next" address the browser reached.
  void processFBAuthorizationURL(const QUrl &address);
  void hostoraLoginEnded(const std::optional<QVariantMap> &result) override;

  std::shared_ptr<FacebookProfile> facebookProfile() const { return mFacebookProfile; }
  bool showsAccounts() const;
  bool isWaitingForFacebook() const;
  QString loginPageAddress() const;

 private:
  class Relay;
  void buildView();
  QString missingAuthorization() const override;
  void updateFromProfile();
  void userInfoArrived(const QString &name, const QImage &picture);
  void closeAuthorizationWindow();

  QStackedWidget *mLoginContainerBox = nullptr;
  QWidget *mNeedAuthView = nullptr;
  QWidget *mAccountsView = nullptr;
  QLabel *mMustAuthWarningLabel = nullptr;
  QLabel *mFacebookAccountField = nullptr;
  QLabel *mFacebookIcon = nullptr;
  QLabel *mHostoraAccountField = nullptr;
  QPointer<QDialog> mWaitingForFBWindow;
  FacebookLoginListener *mListener = nullptr;

  bool mCancelingAuthorization = false;
  bool mSessionTaken = false;
  QString mSessionSecret;  // the session taken in this pane, until it is stored
  std::shared_ptr<FacebookProfile> mFacebookProfile;
  std::shared_ptr<Relay> mRelay;
};

}  // namespace vesk
