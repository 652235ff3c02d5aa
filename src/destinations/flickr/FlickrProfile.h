#pragma once

#include "sharing/PasswordKeeper.h"
#include "sharing/Profile.h"

namespace vesk {

// The settings of one Flickr share button: the account, the photo set uploads are filed into and
// who may see them. Its share handler is FlickrShareHandler2, beside it.
//
// The account's token is a secret: it lives in memory and in the keyring ("Flickr:token:<account
// name>"), never in the profile files or a capture's copy of the profile. A token found in a file
// written by an earlier version is moved to the keyring when the file is read.
class FlickrProfile : public Profile {
 public:
  static inline const QString kAccountName = QStringLiteral("accountName");
  static inline const QString kToken = QStringLiteral("token");
  static inline const QString kSetName = QStringLiteral("setName");
  static inline const QString kIsFamily = QStringLiteral("isFamily");
  static inline const QString kIsPublic = QStringLiteral("isPublic");
  static inline const QString kIsFriends = QStringLiteral("isFriends");
  // The keyring entry's "host" part: "Flickr:token:<account name>".
  static inline const QString kKeyringHost = QStringLiteral("token");

  explicit FlickrProfile(const QVariantMap &dictionary = {})
      : Profile(staticProfileClass(), dictionary) {}

  static const ProfileClass &staticProfileClass();
  // Public photos, a link on the clipboard.
  static Profile::Ptr defaultProfile();
  // A profile from its stored form; a token the form still holds moves to the keyring.
  static Profile::Ptr fromDictionary(const QVariantMap &dictionary);

  QString accountName() const { return text(kAccountName); }
  void setAccountName(const QString &name) { setValue(kAccountName, name); }
  // The token in memory (set by a sign-in, or read from the keyring by the share handler).
  QString token() const { return text(kToken); }
  void setToken(const QString &token) { setValue(kToken, token); }
  QString setName() const { return text(kSetName); }
  void setSetName(const QString &name) { setValue(kSetName, name); }
  bool isFamily() const { return flag(kIsFamily); }
  void setIsFamily(bool on) { setValue(kIsFamily, on); }
  bool isPublic() const { return flag(kIsPublic); }
  void setIsPublic(bool on) { setValue(kIsPublic, on); }
  bool isFriends() const { return flag(kIsFriends); }
  void setIsFriends(bool on) { setValue(kIsFriends, on); }

  // The token of the profile's account in the keyring; empty when none is stored.
  PasswordKeeper::Lookup storedToken() const;
  // Keeps `token` in memory and in the keyring under the account name.
  std::expected<void, KeychainError> storeToken(const QString &token);
};

}  // namespace vesk
