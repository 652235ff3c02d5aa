#pragma once

#include "sharing/Profile.h"

namespace vesk {

// A YouTube share button's settings: the account's user name and whether its password lives in
// the keyring. Shares MPEG-4 videos only; its share handler is YoutubeShareHandler, beside it.
class YoutubeProfile : public Profile {
 public:
  static inline const QString kUserName = QStringLiteral("userName");
  static inline const QString kStorePasswordInKeychain = QStringLiteral("storePasswordInKeychain");
  // The keyring's share type: accounts are "YouTube::<user>".
  static inline const QString kShareType = QStringLiteral("YouTube");

  explicit YoutubeProfile(const QVariantMap &dictionary = {})
      : Profile(staticProfileClass(), dictionary) {}

  static const ProfileClass &staticProfileClass();
  // No user name yet, the password kept in the keyring.
  static Profile::Ptr defaultProfile();

  QString userName() const { return text(kUserName); }
  // Ignores a null name and one equal to the current one regardless of case.
  void setUserName(const QString &name);
  bool storePasswordInKeychain() const { return flag(kStorePasswordInKeychain); }
  void setStorePasswordInKeychain(bool store) { setValue(kStorePasswordInKeychain, store); }

  // The fixed metadata of every upload.
  static QString category() { return QStringLiteral("Howto"); }
  static QString tags() { return QStringLiteral("Holvane_Vesk"); }
  static QString devTag() { return QStringLiteral("Vesk"); }
};

}  // namespace vesk
