#pragma once

#include <optional>

#include "destinations/photobucket/PBUser.h"
#include "sharing/PasswordKeeper.h"
#include "sharing/Profile.h"

namespace vesk {

// The settings of one Photobucket share button: the album uploads go into and the signed-in
// account. Its share handler is PhotoBucketShareHandler, beside it.
//
// The account's OAuth token and token secret are secrets: they live in memory and in the keyring
// ("PhotoBucket:oauth_token:<user name>", "PhotoBucket:oauth_token_secret:<user name>"), never in
// the profile files or a capture's copy of the profile, whose "user" holds the rest of the
// account. A file written by an earlier version that still holds them has them moved to the
// keyring when it is read.
class PhotoBucketProfile : public Profile {
 public:
  static inline const QString kAlbumName = QStringLiteral("albumName");
  static inline const QString kUser = QStringLiteral("user");
  // Memory-only: the user's token and its secret.
  static inline const QString kUserToken = QStringLiteral("userOauthToken");
  static inline const QString kUserTokenSecret = QStringLiteral("userOauthTokenSecret");

  explicit PhotoBucketProfile(const QVariantMap &dictionary = {})
      : Profile(staticProfileClass(), dictionary) {}

  static const ProfileClass &staticProfileClass();
  static Profile::Ptr defaultProfile();
  // A profile from its stored form; a token the form still holds moves to the keyring.
  static Profile::Ptr fromDictionary(const QVariantMap &dictionary);

  QString albumName() const { return text(kAlbumName); }
  void setAlbumName(const QString &name) { setValue(kAlbumName, name); }

  // The account with the secrets in memory (empty until set or read from the keyring).
  std::optional<PBUser> user() const;
  // Keeps the account, its secrets in memory and in the keyring, and tells the update handler.
  std::expected<void, KeychainError> setUser(const std::optional<PBUser> &user);
  // Reads the account's secrets from the keyring into memory when they are not there yet.
  std::expected<void, KeychainError> loadSecrets();
};

}  // namespace vesk
