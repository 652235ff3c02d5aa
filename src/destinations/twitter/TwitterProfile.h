#pragma once

#include <QImage>
#include <memory>
#include <mutex>

#include "destinations/twitter/TwitterKeychainManager.h"
#include "sharing/Profile.h"

namespace vesk {

// The settings of one Twitter button: the Twitter account (id, screen name, picture) and the
// Hostora account that holds the uploads. The OAuth token and the Hostora auth code are never in
// the profile: they live in the keyring item of TwitterKeychainManager, named by the user id and
// the e-mail. Its share handler is TwitterShareHandler; its compose sheet the tweet sheet.
class TwitterProfile : public Profile, public std::enable_shared_from_this<TwitterProfile> {
 public:
  static inline const QString kUserId = QStringLiteral("userId");
  static inline const QString kScreenName = QStringLiteral("screenName");
  static inline const QString kHostoraEmailAddress = QStringLiteral("hostoraEmailAddress");
  // The picture's TIFF data.
  static inline const QString kUserIcon = QStringLiteral("userIcon");
  static constexpr int kIconSize = 48;

  explicit TwitterProfile(const QVariantMap &dictionary = {})
      : Profile(staticProfileClass(), dictionary) {}

  static const ProfileClass &staticProfileClass();
  // A profile for the default Hostora account.
  static Profile::Ptr defaultProfile();

  QString userId() const { return text(kUserId); }
  // Renames the keyring item's account first.
  void setUserId(const QString &userId);
  QString screenName() const { return text(kScreenName); }
  void setScreenName(const QString &name) { setValue(kScreenName, name); }
  QString hostoraEmailAddress() const { return text(kHostoraEmailAddress); }
  // Ignores a null address and one equal to the current one regardless of case.
  void setHostoraEmailAddress(const QString &address);
  // 48 x 48; null when there is none.
  QImage userIcon() const;
  void setUserIcon(const QImage &icon);

  // The same class, embed flag, user id and Hostora e-mail (the picture and name do not count).
  bool isEqual(const Profile &other) const override;
  // The tweet sheet for this profile (which it changes: the picture, a new Hostora account).
  std::unique_ptr<SharePreflightProtocol> preflightController() const override;
  // A record that still names its hosted copy (a failed post could not remove it).
  bool holdsCopyOnline(const CaptureInfo &capture) const override;

  // The keyring values (blocking D-Bus calls: not on the GUI thread in a share). Without a user
  // id and an e-mail there is no item: nothing, or false.
  bool persistAccessTokenToKeychain(const std::optional<TwitterAccessToken> &token);
  std::optional<TwitterAccessToken> accessTokenFromKeychain();
  bool persistHostoraAuthCodeToKeychain(const QString &authCode);
  QString hostoraAuthCodeFromKeychain();

 private:
  // Made once the profile has both a user id and an e-mail. Called with mKeychainMutex held.
  TwitterKeychainManager *keychainManager();

  std::mutex mKeychainMutex;
  std::unique_ptr<TwitterKeychainManager> mKeychainManager;  // guarded by mKeychainMutex
};

}  // namespace vesk
