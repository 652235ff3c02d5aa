#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <thread>

#include "destinations/photobucket/PBUser.h"
#include "sharing/ProfileViewControllerBase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vesk {

// The Photobucket pane of the button editor: the album and the signed-in account (authorised on
// the service's web site). GUI thread; the sign-in's network calls run on a thread of the pane's
// own while its window is up.
class PhotoBucketProfileViewController : public ProfileViewControllerBase {
 public:
  static constexpr int kTagLink = 50;
  static constexpr int kTagEmbed = 51;

  PhotoBucketProfileViewController();
  ~PhotoBucketProfileViewController() override;

  const ProfileClass &profileClass() const override;
  QWidget *view() override;
  void updateViewWithProfile(const Profile::Ptr &profile, const ButtonModel &button) override;
  void reloadButtonModelInfo() override;
  std::expected<void, QStringList> verify() override;
  Profile::Ptr resultProfile() override;

  bool authorized() const { return mAuthorized; }
  const std::optional<PBUser> &authorizedUser() const { return mAuthorizedUser; }
  // The outcome of a sign-in.
  void authorizationFinished(const std::optional<PBUser> &user);

 private:
  void buildView();
  void authorizeClicked();

  std::unique_ptr<QWidget> mView;
  QLineEdit *mButtonNameField = nullptr;
  QLabel *mPreview = nullptr;
  QLineEdit *mAlbumName = nullptr;
  QLabel *mUserName = nullptr;
  QPushButton *mAuthorizeButton = nullptr;
  QComboBox *mClipboardContentsPop = nullptr;
  std::optional<PBUser> mAuthorizedUser;
  bool mAuthorized = false;
  std::jthread mAuthorization;
};

}  // namespace vesk
