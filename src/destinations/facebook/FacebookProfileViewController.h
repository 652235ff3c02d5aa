#pragma once

#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <list>
#include <memory>
#include <optional>
#include <thread>

#include "destinations/facebook/FacebookProfile.h"
#include "sharing/ProfileViewControllerBase.h"

class QDialog;
class QLabel;
class QLineEdit;
class QMessageBox;
class QStackedWidget;

namespace vesk {

class FacebookLoginListener;

// The Facebook setup pane of the button editor: the sign-in through Facebook's own login page in
// the user's browser (which comes back to a loopback address of this sign-in only, carrying the
// session), the user's name and picture, and the Hostora account that holds the uploads. GUI
// thread; the service calls run on threads of the pane's own and report back while it lives.
class FacebookProfileViewController : public ProfileViewControllerBase {
 public:
  FacebookProfileViewController();
  ~FacebookProfileViewController() override;

  const ProfileClass &profileClass() const override {
    return FacebookProfile::staticProfileClass();
  }
  QWidget *view() override;
  void updateViewWithProfile(const Profile::Ptr &profile, const ButtonModel &button) override;
  void reloadButtonModelInfo() override;
  std::expected<void, QStringList> verify() override;
  Profile::Ptr resultProfile() override;

  // The actions.
  void loginToFacebookAccount();
  void changeHostoraAccount();
  void cancelWaitingForFacebook();
  // The "next" address the browser reached.
  void processFBAuthorizationURL(const QUrl &address);
  // The Hostora sign-in's login result (nothing: cancelled), on the GUI thread.
  void hostoraLoginEnded(const std::optional<QVariantMap> &result);

  std::shared_ptr<FacebookProfile> facebookProfile() const { return mFacebookProfile; }
  const std::optional<QVariantMap> &hostoraAuthInfo() const { return mHostoraAuthInfoDict; }
  bool showsAccounts() const;
  bool isWaitingForFacebook() const;
  QString loginPageAddress() const;

 private:
  class Relay;
  void buildView();
  void detach(std::function<void(std::stop_token)> work);
  void alert(const QString &title, const QString &text);
  void updateFromProfile();
  void userInfoArrived(const QString &name, const QImage &picture);
  void closeAuthorizationWindow();

  std::unique_ptr<QWidget> mView;
  QLineEdit *mNameField = nullptr;
  QStackedWidget *mLoginContainerBox = nullptr;
  QWidget *mNeedAuthView = nullptr;
  QWidget *mAccountsView = nullptr;
  QLabel *mMustAuthWarningLabel = nullptr;
  QLabel *mFacebookAccountField = nullptr;
  QLabel *mFacebookIcon = nullptr;
  QLabel *mHostoraAccountField = nullptr;
  QPointer<QDialog> mWaitingForFBWindow;
  QPointer<QMessageBox> mAlert;
  FacebookLoginListener *mListener = nullptr;

  bool mCancelingAuthorization = false;
  bool mSessionTaken = false;
  QString mSessionSecret;  // the session taken in this pane, until it is stored
  std::shared_ptr<FacebookProfile> mFacebookProfile;
  std::optional<QVariantMap> mHostoraAuthInfoDict;
  std::shared_ptr<Relay> mRelay;
  std::list<std::jthread> mCalls;
};

}  // namespace vesk
