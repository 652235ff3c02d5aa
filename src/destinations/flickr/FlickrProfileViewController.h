#pragma once

#include <QString>

#include "destinations/web/WebAccountPane.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace vesk {

// The Flickr pane of the button editor: the account (authorised through the service's web site),
// the photo set uploads are filed into, who may see them and whether the clipboard gets the link
// or the embed code. GUI thread; the authorisation's network calls run on a thread of the pane's
// own while its window is up.
class FlickrProfileViewController : public WebAccountPane {
 public:
  static constexpr int kPhotoSetMaxLength = 255;

  FlickrProfileViewController();
  ~FlickrProfileViewController() override;

  const ProfileClass &profileClass() const override;
  void updateViewWithProfile(const Profile::Ptr &profile, const ButtonModel &button) override;
  std::expected<void, QStringList> verify() override;
  Profile::Ptr resultProfile() override;

  QString accountName() const { return mAccountName; }
  // The outcome of an authorisation ({"flickrToken", "flickrAccount"} or nothing).
  void authorizationFinished(const std::optional<QVariantMap> &result);

 private:
  void buildView() override;
  void authorizedClicked();
  void shareWithToggledToOnlyYou(bool onlyYou);
  void showAccount();

  QLabel *mAccountLabel = nullptr;
  QLineEdit *mPhotoSetTxt = nullptr;
  QRadioButton *mShareToOnlyYouRdo = nullptr;
  QRadioButton *mShareToAnyoneRdo = nullptr;
  QCheckBox *mShareToYourFriendsChk = nullptr;
  QCheckBox *mShareToYourFamilyChk = nullptr;
  QString mToken;
  QString mAccountName;
};

}  // namespace vesk
