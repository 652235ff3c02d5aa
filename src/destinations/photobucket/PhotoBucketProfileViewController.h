#pragma once

#include <optional>

#include "destinations/photobucket/PBUser.h"
#include "destinations/web/WebAccountPane.h"

class QLabel;
class QLineEdit;

namespace vesk {

// The Photobucket pane of the button editor: the album and the signed-in account (authorised on
// the service's web site). GUI thread; the sign-in's network calls run on a thread of the pane's
// own while its window is up.
class PhotoBucketProfileViewController : public WebAccountPane {
 public:
  PhotoBucketProfileViewController();
  ~PhotoBucketProfileViewController() override;

  const ProfileClass &profileClass() const override;
  void updateViewWithProfile(const Profile::Ptr &profile, const ButtonModel &button) override;
  std::expected<void, QStringList> verify() override;
  Profile::Ptr resultProfile() override;

  // The outcome of a sign-in.
  void authorizationFinished(const std::optional<PBUser> &user);

 private:
  void buildView() override;
  void authorizeClicked();

  QLineEdit *mAlbumName = nullptr;
  QLabel *mUserName = nullptr;
  std::optional<PBUser> mAuthorizedUser;
};

}  // namespace vesk
