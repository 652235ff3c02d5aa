#pragma once

#include "sharing/Profile.h"

namespace vesk {

// The hosting service's share settings: account, destination folder and comment options. Its share
// handler is HostoraShareHandler2, beside it.
class HostoraProfile : public Profile {
 public:
  static inline const QString kUserEmailAddress = QStringLiteral("userEmailAddress");
  static inline const QString kDestinationFolder = QStringLiteral("destinationFolder");
  static inline const QString kUserName = QStringLiteral("userName");
  static inline const QString kAuthCode = QStringLiteral("authCode");
  static inline const QString kStorePasswordInKeychain = QStringLiteral("storePasswordInKeychain");
  static inline const QString kAllowCommenting = QStringLiteral("allowCommenting");
  static inline const QString kEmailCommentingNotifications =
      QStringLiteral("emailCommentingNotifications");
  static inline const QString kFolderAbleToEmbed = QStringLiteral("folderAbleToEmbed");

  explicit HostoraProfile(const QVariantMap &dictionary = {})
      : Profile(staticProfileClass(), dictionary) {}

  // Its settings: texts absent are none, flags absent are off except folderAbleToEmbed (absent:
  // on). Only the account (address, user name, keychain flag) announces its changes; the auth code
  // lives in memory only.
  static const ProfileClass &staticProfileClass();
  // The default account's e-mail, folder "Vesk", password in the keychain, folder able to embed.
  static Profile::Ptr defaultProfile();
  // The profile of the default hosting button: the default profile signed in with the default
  // account's login result (MasterHostoraInfo: "emailAddress", "authCode", "userName",
  // "storePasswordInKeychain"), when there is one.
  static Profile::Ptr defaultButtonProfile();

  QString userEmailAddress() const { return text(kUserEmailAddress); }
  // Ignores a null address and one equal to the current one regardless of case; otherwise stores
  // it and tells the update handler.
  void setUserEmailAddress(const QString &address);
  QString destinationFolder() const { return text(kDestinationFolder); }
  void setDestinationFolder(const QString &folder) { setValue(kDestinationFolder, folder); }
  QString userName() const { return text(kUserName); }
  // As setUserEmailAddress().
  void setUserName(const QString &name);
  // A secret: never serialised, copied or logged.
  QString authCode() const { return text(kAuthCode); }
  void setAuthCode(const QString &code) { setValue(kAuthCode, code); }
  bool storePasswordInKeychain() const { return flag(kStorePasswordInKeychain); }
  void setStorePasswordInKeychain(bool store) { setValue(kStorePasswordInKeychain, store); }
  bool allowCommenting() const { return flag(kAllowCommenting); }
  void setAllowCommenting(bool allow) { setValue(kAllowCommenting, allow); }
  bool emailCommentingNotifications() const { return flag(kEmailCommentingNotifications); }
  void setEmailCommentingNotifications(bool notify) {
    setValue(kEmailCommentingNotifications, notify);
  }
  bool folderAbleToEmbed() const { return flag(kFolderAbleToEmbed); }
  void setFolderAbleToEmbed(bool able) { setValue(kFolderAbleToEmbed, able); }

};

}  // namespace vesk
