/*
 * Registers the Twitter button's profile class (its stored settings, factories and setup pane) and
 * implements the profile's accessors. The user id, screen name, Hostora e-mail and picture are
 * ordinary profile values written through setValue. The access token and Hostora auth code go only
 * through a TwitterKeychainManager, which keychainManager makes on first need once both the user
 * id and the e-mail are non-empty, and then keeps. Every use of that manager holds mKeychainMutex.
 * The id and e-mail setters update an existing manager before storing the new value, and the
 * keyring methods give false or nothing while no manager can be made.
 */
#include "destinations/twitter/TwitterProfile.h"

#include "destinations/ProfileIconData.h"
#include "destinations/twitter/TwitterDestinationHooks.h"
#include "destinations/twitter/TwitterPreflightController.h"
#include "destinations/twitter/TwitterServiceSettings.h"
#include "destinations/web/HostedCopy.h"
#include "hosting/MasterHostoraInfo.h"
#include "sharing/NSStringComparison.h"

namespace vesk {

const ProfileClass &TwitterProfile::staticProfileClass() {
  using enum SettingChange;
  using enum SettingStorage;
  // A function-local static is built once, on the first call, and returned by reference, so
  // isEqual can tell classes apart by comparing addresses.
  static const ProfileClass profileClass{
      .className = QStringLiteral("TwitterProfile"),
      .serializationKey = QStringLiteral("twtProfile"),
      .profileName = QStringLiteral("Twitter"),
      .shareHandlerName = QStringLiteral("TwitterShareHandler"),
      .defaultIconPath = QStringLiteral("TwitterShareHandlerIcon"),
      .defaultButtonIconPath = QStringLiteral("bTwitter"),
      .supportsFileTypes = FileTypes::All,
      .resultType = ResultTypeKind::None,
      .requiresInternetAccess = true,
      .settings =
          {
              {kUserId, QString(), Silent, Stored},
              {kScreenName, QString(), Silent, Stored},
              {kHostoraEmailAddress, QString(), Announced, Stored},
              {kUserIcon, QByteArray(), Announced, Stored},
          },
      .make =
          [](const QVariantMap &dictionary) {
            // Rebuilds a profile from its serialized dictionary.
            return std::make_shared<TwitterProfile>(dictionary);
          },
      .makeDefault = &TwitterProfile::defaultProfile,
      .makeSetupPane = &makeTwitterSetupPane,
      .successToast = twitterSuccessToast(),
  };
  return profileClass;
}

// Only the e-mail is filled in, and only when the shared Hostora info has a non-empty default;
// with no user id, no keyring item exists until the PIN flow sets one.
Profile::Ptr TwitterProfile::defaultProfile() {
  QVariantMap settings;
  const QString address = MasterHostoraInfo::sharedMasterInfo().defaultEmailAddress();
  if (!address.isEmpty()) settings.insert(kHostoraEmailAddress, address);
  return std::make_shared<TwitterProfile>(settings);
}

void TwitterProfile::setUserId(const QString &userId) {
  {
    // The manager is updated under the lock before the stored value changes; when no manager
    // exists yet, only the profile value changes.
    std::lock_guard lock(mKeychainMutex);
    if (mKeychainManager) mKeychainManager->setTwitterUserId(userId);
  }
  setValue(kUserId, userId);
}

void TwitterProfile::setHostoraEmailAddress(const QString &address) {
  if (address.isNull()) return;
  const QString current = hostoraEmailAddress();
  if (!current.isNull() && current.compare(address, Qt::CaseInsensitive) == 0) return;
  {
    std::lock_guard lock(mKeychainMutex);
    if (mKeychainManager) mKeychainManager->setHostoraEmailAddress(address);
  }
  setValue(kHostoraEmailAddress, address);
}

QImage TwitterProfile::userIcon() const {
  // Decodes the stored bytes at kIconSize (48) square.
  return ProfileIconData::image(data(kUserIcon), kIconSize);
}

void TwitterProfile::setUserIcon(const QImage &icon) {
  setValue(kUserIcon, ProfileIconData::imageData(icon));
}

bool TwitterProfile::isEqual(const Profile &other) const {
  // The cast is checked first, so twitter is non-null before its userId and e-mail are read; the
  // screen name and picture take no part.
  const auto *twitter = dynamic_cast<const TwitterProfile *>(&other);
  return twitter != nullptr && &other.profileClass() == &profileClass() &&
         isEmbed() == other.isEmbed() &&
         NSStringComparison::stringIsEqualToString(userId(), twitter->userId()) &&
         NSStringComparison::stringIsEqualToString(hostoraEmailAddress(),
                                                   twitter->hostoraEmailAddress());
}

std::unique_ptr<SharePreflightProtocol> TwitterProfile::preflightController() const {
  // weak_from_this only locks when the profile is owned by a shared_ptr; otherwise no controller
  // is made and null is returned.
  auto self = std::const_pointer_cast<TwitterProfile>(weak_from_this().lock());
  if (!self) return nullptr;
  return std::make_unique<TwitterPreflightController>(std::move(self));
}

bool TwitterProfile::holdsCopyOnline(const CaptureInfo &capture) const {
  // Decided by the capture record alone; the profile's own values are not consulted.
  return HostedCopy::isRecordedIn(capture);
}

TwitterKeychainManager *TwitterProfile::keychainManager() {
  if (!mKeychainManager) {
    const QString user = userId();
    const QString address = hostoraEmailAddress();
    // Either value empty means no manager: every keyring method then fails or returns nothing.
    // Once made, the manager stays even if the id is later cleared.
    if (user.isEmpty() || address.isEmpty()) return nullptr;
    // The API host is read from the service settings current when the manager is made.
    mKeychainManager = std::make_unique<TwitterKeychainManager>(
        user, address, TwitterServiceSettings::current().apiHost);
  }
  return mKeychainManager.get();
}

bool TwitterProfile::persistAccessTokenToKeychain(const std::optional<TwitterAccessToken> &token) {
  std::lock_guard lock(mKeychainMutex);
  TwitterKeychainManager *manager = keychainManager();
  if (manager == nullptr) return false;
  // Brings the manager's user id in line with the stored one when they differ, so the token is
  // written under the profile's current id.
  if (manager->twitterUserId() != userId()) manager->setTwitterUserId(userId());
  return manager->setAccessToken(token);
}

std::optional<TwitterAccessToken> TwitterProfile::accessTokenFromKeychain() {
  std::lock_guard lock(mKeychainMutex);
  TwitterKeychainManager *manager = keychainManager();
  // nullopt when no manager can be made.
  return manager ? manager->accessToken() : std::nullopt;
}

bool TwitterProfile::persistHostoraAuthCodeToKeychain(const QString &authCode) {
  std::lock_guard lock(mKeychainMutex);
  TwitterKeychainManager *manager = keychainManager();
  // False both when no manager can be made and when the manager fails to store the code.
  return manager != nullptr && manager->setHostoraAuthCode(authCode);
}

QString TwitterProfile::hostoraAuthCodeFromKeychain() {
  std::lock_guard lock(mKeychainMutex);
  TwitterKeychainManager *manager = keychainManager();
  // A null QString when no manager can be made.
  return manager ? manager->hostoraAuthCode() : QString();
}

}  // namespace vesk
