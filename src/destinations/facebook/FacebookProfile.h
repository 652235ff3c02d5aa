#pragma once

#include <QImage>
#include <mutex>

#include "sharing/Profile.h"

namespace vesk {

// The settings of one Facebook button: the Facebook account (id, name, session key, picture) and
// the Hostora account that holds the uploads. The session's secret and the Hostora auth code live
// in one keyring item (host the Facebook API host, user "<user id>|<e-mail>", share type
// "Facebook", password "<auth code>&<secret>"), never in the profile. Its handler is
// FacebookShareHandler; its compose sheet the post sheet.
class FacebookProfile : public Profile, public std::enable_shared_from_this<FacebookProfile> {
 public:
  static inline const QString kFacebookUserID = QStringLiteral("facebookUserID");
  static inline const QString kFacebookUserName = QStringLiteral("facebookUserName");
  static inline const QString kFacebookSessionKey = QStringLiteral("facebookSessionKey");
  static inline const QString kHostoraEmailAddress = QStringLiteral("hostoraEmailAddress");
  static inline const QString kFacebookUserIcon = QStringLiteral("facebookUserIcon");
  // The keyring values.
  static inline const QString kHostoraAuth = QStringLiteral("hostoraAuth");
  static inline const QString kFacebookInfo = QStringLiteral("facebookInfo");
  static inline const QString kShareType = QStringLiteral("Facebook");
  static constexpr int kIconSize = 48;

  explicit FacebookProfile(const QVariantMap &dictionary = {})
      : Profile(staticProfileClass(), dictionary) {}

  static const ProfileClass &staticProfileClass();
  static Profile::Ptr defaultProfile();

  QString facebookUserID() const { return text(kFacebookUserID); }
  void setFacebookUserID(const QString &id) { setValue(kFacebookUserID, id); }
  // "" when there is none.
  QString facebookUserName() const;
  void setFacebookUserName(const QString &name) { setValue(kFacebookUserName, name); }
  QString facebookSessionkey() const { return text(kFacebookSessionKey); }
  void setFacebookSessionkey(const QString &key) { setValue(kFacebookSessionKey, key); }
  QString hostoraEmailAddress() const { return text(kHostoraEmailAddress); }
  // Ignores a null address and one equal to the current one regardless of case.
  void setHostoraEmailAddress(const QString &address);
  QImage userIcon() const;
  void setUserIcon(const QImage &icon);
  // The icon, or the unknown user's picture.
  QImage userIconForUI() const;

  bool isEqual(const Profile &other) const override;
  // The post sheet for this profile.
  std::unique_ptr<SharePreflightProtocol> preflightController() const override;
  // A record that still names its hosted copy (a failed post could not remove it).
  bool holdsCopyOnline(const CaptureInfo &capture) const override;

  // "<user id>|<e-mail>", empty when either is missing.
  QString passwordKeeperUser() const;
  // kHostoraAuth or kFacebookInfo; empty when none. Blocking keyring calls.
  QString keychainValueForKey(const QString &key);
  // False when no item can be named or the keyring write failed.
  bool setKeychainValue(const QString &value, const QString &key);

 private:
  void readFacebookKeychainValues();

  std::mutex mKeychainMutex;
  QVariantMap mKeychainValues;  // guarded by mKeychainMutex
};

}  // namespace vesk
