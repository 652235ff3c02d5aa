#pragma once

#include "sharing/Profile.h"

#include <functional>
#include <optional>

namespace vesk {

// The hosting service's share settings: account, destination folder and comment options. The
// share handler comes with the hosting client; the class lives here so that the default share
// button and its profile exist from the first run.
class HostoraProfile : public Profile {
 public:
  static inline const QString kUserEmailAddress = QStringLiteral("userEmailAddress");
  static inline const QString kDestinationFolder = QStringLiteral("destinationFolder");
  static inline const QString kUserName = QStringLiteral("userName");
  static inline const QString kStorePasswordInKeychain = QStringLiteral("storePasswordInKeychain");
  static inline const QString kAllowCommenting = QStringLiteral("allowCommenting");
  static inline const QString kEmailCommentingNotifications =
      QStringLiteral("emailCommentingNotifications");
  static inline const QString kFolderAbleToEmbed = QStringLiteral("folderAbleToEmbed");
  // User default holding the default account's e-mail address.
  static inline const QString kMasterHRAccount = QStringLiteral("MasterHRAccount");

  // Texts absent: null; flags absent: false, except folderAbleToEmbed (absent: true).
  explicit HostoraProfile(const QVariantMap &dictionary = {});

  // The default account's login result ("emailAddress", "authCode", "userName",
  // "storePasswordInKeychain"); installed by the hosting client at start-up.
  using DefaultAccountInfoProvider = std::function<std::optional<QVariantMap>()>;
  static void setDefaultAccountInfoProvider(DefaultAccountInfoProvider provider);

  static const ProfileClass &staticProfileClass();
  // The default account's e-mail, folder "Vesk", password in the keychain, folder able to embed.
  static Profile::Ptr defaultProfile();
  // The profile of the default hosting button: the default profile signed in with the default
  // account's login result, when there is one.
  static Profile::Ptr defaultButtonProfile();

  const ProfileClass &profileClass() const override { return staticProfileClass(); }
  QVariantMap serializeToDictionary() const override;
  // Without the auth code, which lives in memory only.
  Profile::Ptr copy() const override;
  bool isEqual(const Profile &other) const override;

  QString userEmailAddress() const;
  // Ignores a null address and one equal to the current one regardless of case; otherwise stores
  // it and tells the update handler.
  void setUserEmailAddress(const QString &address);
  QString destinationFolder() const;
  void setDestinationFolder(const QString &folder);
  QString userName() const;
  // As setUserEmailAddress().
  void setUserName(const QString &name);
  // A secret: never serialised, copied or logged.
  QString authCode() const;
  void setAuthCode(const QString &code);
  bool storePasswordInKeychain() const;
  // Tells the update handler when the value changes.
  void setStorePasswordInKeychain(bool store);
  bool allowCommenting() const;
  void setAllowCommenting(bool allow);
  bool emailCommentingNotifications() const;
  void setEmailCommentingNotifications(bool notify);
  bool folderAbleToEmbed() const;
  void setFolderAbleToEmbed(bool able);

 private:
  void setTextIgnoringCase(QString HostoraProfile::*field, const QString &value);

  QString mUserEmailAddress;
  QString mDestinationFolder;
  QString mUserName;
  QString mAuthCode;
  bool mStorePasswordInKeychain = false;
  bool mAllowCommenting = false;
  bool mEmailCommentingNotifications = false;
  bool mFolderAbleToEmbed = true;
};

}  // namespace vesk
