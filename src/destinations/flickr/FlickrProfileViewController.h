#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <thread>

#include "sharing/ProfileViewControllerBase.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vesk {

// The Flickr pane of the button editor: the account (authorised through the service's web site),
// the photo set uploads are filed into, who may see them and whether the clipboard gets the link
// or the embed code. GUI thread; the authorisation's network calls run on a thread of the pane's
// own while its window is up.
class FlickrProfileViewController : public ProfileViewControllerBase {
 public:
  // The clipboard pop-up's item tags.
  static constexpr int kTagLink = 50;
  static constexpr int kTagEmbed = 51;
  static constexpr int kPhotoSetMaxLength = 255;

  FlickrProfileViewController();
  ~FlickrProfileViewController() override;

  const ProfileClass &profileClass() const override;
  QWidget *view() override;
  void updateViewWithProfile(const Profile::Ptr &profile, const ButtonModel &button) override;
  void reloadButtonModelInfo() override;
  std::expected<void, QStringList> verify() override;
  Profile::Ptr resultProfile() override;

  bool authorized() const { return mAuthorized; }
  QString accountName() const { return mAccountName; }
  // The outcome of an authorisation ({"flickrToken", "flickrAccount"} or nothing).
  void authorizationFinished(const std::optional<QVariantMap> &result);

 private:
  void buildView();
  void authorizedClicked();
  void shareWithToggledToOnlyYou(bool onlyYou);
  void showAccount();

  std::unique_ptr<QWidget> mView;
  QLineEdit *mButtonNameField = nullptr;
  QLabel *mPreview = nullptr;
  QLabel *mAccountLabel = nullptr;
  QPushButton *mAuthorizeButton = nullptr;
  QLineEdit *mPhotoSetTxt = nullptr;
  QRadioButton *mShareToOnlyYouRdo = nullptr;
  QRadioButton *mShareToAnyoneRdo = nullptr;
  QCheckBox *mShareToYourFriendsChk = nullptr;
  QCheckBox *mShareToYourFamilyChk = nullptr;
  QComboBox *mClipboardContentsPop = nullptr;
  QString mToken;
  QString mAccountName;
  bool mAuthorized = false;
  std::jthread mAuthorization;
};

}  // namespace vesk
