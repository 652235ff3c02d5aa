/*
 * Defines the Facebook profile: its profile class record with five stored settings and factory
 * hooks, accessors over those settings, equality and a cache of keyring values. The Hostora auth
 * code and the Facebook secret share one keyring item whose account joins the user ID and the
 * Hostora address; both are read lazily under mKeychainMutex and written back together on every
 * change. The profile also hands out its own post sheet and reports a capture as held online when
 * a hosted copy is recorded in it.
 */
#include "destinations/facebook/FacebookProfile.h"

#include "destinations/ProfileIconData.h"
#include "destinations/facebook/FacebookDestinationHooks.h"
#include "destinations/facebook/FacebookPreflightController.h"
#include "destinations/facebook/FacebookServiceSettings.h"
#include "destinations/web/HostedCopy.h"
#include "destinations/web/KeyringFields.h"
#include "hosting/MasterHostoraInfo.h"
#include "log/HVLog.h"
#include "sharing/NSStringComparison.h"
#include "widgets/NamedImage.h"

namespace vesk {

namespace {
// Marker in mKeychainValues that the keyring item was read; the rewrite in setKeychainValue leaves
// it out, so the next keychainValueForKey reads the item again.
const QString kParsed = QStringLiteral("valuesAreParsedFromKeychain");
}

// A function-local static: built once, on the first call, and shared for the rest of the program.
const ProfileClass &FacebookProfile::staticProfileClass() {
  using enum SettingChange;
  using enum SettingStorage;
  static const ProfileClass profileClass{
      .className = QStringLiteral("FacebookProfile"),
      .serializationKey = QStringLiteral("fbProfile"),
      .profileName = QStringLiteral("Facebook"),
      .shareHandlerName = QStringLiteral("FacebookShareHandler"),
      .defaultIconPath = QStringLiteral("FacebookShareHandlerIcon"),
      .defaultButtonIconPath = QStringLiteral("bFacebook"),
      .supportsFileTypes = FileTypes::All,
      .resultType = ResultTypeKind::None,
      .requiresInternetAccess = true,
      .settings =
          {
              {kFacebookUserID, QString(), Silent, Stored},
              {kFacebookUserName, QString(), Silent, Stored},
              {kFacebookSessionKey, QString(), Silent, Stored},
              {kHostoraEmailAddress, QString(), Announced, Stored},
              {kFacebookUserIcon, QByteArray(), Announced, Stored},
          },
      .make =
          [](const QVariantMap &dictionary) {
            return std::make_shared<FacebookProfile>(dictionary);
          },
      .makeDefault = &FacebookProfile::defaultProfile,
      .makeSetupPane = &makeFacebookSetupPane,
      .successToast = facebookSuccessToast(),
  };
  return profileClass;
}

// The Hostora address is prefilled from the master info's default address, only when that is not
// empty.
Profile::Ptr FacebookProfile::defaultProfile() {
  QVariantMap settings;
  const QString address = MasterHostoraInfo::sharedMasterInfo().defaultEmailAddress();
  if (!address.isEmpty()) settings.insert(kHostoraEmailAddress, address);
  return std::make_shared<FacebookProfile>(settings);
}

QString FacebookProfile::facebookUserName() const {
  const QString name = text(kFacebookUserName);
  // A missing setting gives an empty, non-null string.
  return name.isNull() ? QStringLiteral("") : name;
}

void FacebookProfile::setHostoraEmailAddress(const QString &address) {
  if (address.isNull()) return;
  // The comparison given to setValue counts the stored address as the same when it differs only in
  // letter case; a null stored value never counts as the same.
  setValue(kHostoraEmailAddress, address, [&](const QVariant &current) {
    const QString text = current.toString();
    return !text.isNull() && text.compare(address, Qt::CaseInsensitive) == 0;
  });
}

QImage FacebookProfile::userIcon() const {
  return ProfileIconData::image(data(kFacebookUserIcon), kIconSize);
}

void FacebookProfile::setUserIcon(const QImage &icon) {
  setValue(kFacebookUserIcon, ProfileIconData::imageData(icon));
}

QImage FacebookProfile::userIconForUI() const {
  const QImage icon = userIcon();
  // When userIcon() gives a null image, a named placeholder image is shown instead.
  return icon.isNull() ? NamedImage::load(QStringLiteral("twitterUnknownUser")) : icon;
}

bool FacebookProfile::isEqual(const Profile &other) const {
  if (&other == this) return true;
  const auto *facebook = dynamic_cast<const FacebookProfile *>(&other);
  using NSStringComparison::stringIsEqualToString;
  // Equal when the other profile is also Facebook, has the same embed flag, and the same user ID,
  // session key and Hostora address under stringIsEqualToString; user name and icon are not
  // compared.
  return facebook != nullptr && isEmbed() == other.isEmbed() &&
         stringIsEqualToString(facebookUserID(), facebook->facebookUserID()) &&
         stringIsEqualToString(facebookSessionkey(), facebook->facebookSessionkey()) &&
         stringIsEqualToString(hostoraEmailAddress(), facebook->hostoraEmailAddress());
}

// The keyring account is "<user ID>|<Hostora address>"; when either part is empty the result is
// empty, which stops both reading and saving.
QString FacebookProfile::passwordKeeperUser() const {
  const QString id = facebookUserID();
  const QString email = hostoraEmailAddress();
  if (id.isEmpty() || email.isEmpty()) return {};
  return id + QLatin1Char('|') + email;
}

// The caller holds mKeychainMutex. When there is no account or the read fails, the cache stays as
// it was, still without the marker, so the next lookup tries again.
void FacebookProfile::readFacebookKeychainValues() {
  const QString user = passwordKeeperUser();
  if (user.isEmpty()) return;
  const std::optional<QStringList> fields =
      KeyringFields::read(FacebookServiceSettings::current().apiHost, user, kShareType, 2);
  if (!fields) return;
  // Field 0 is the auth code and field 1 the secret, the same order setKeychainValue writes them
  // in.
  mKeychainValues = {{kHostoraAuth, (*fields)[0]}, {kFacebookInfo, (*fields)[1]}, {kParsed, true}};
  HVLogWithPrefix(LogCategory::Sharing, "facebook: read keychain values");
}

// Loads the cache at most once per rewrite, under the mutex; an unknown key or an unread item
// gives an empty string.
QString FacebookProfile::keychainValueForKey(const QString &key) {
  std::lock_guard lock(mKeychainMutex);
  if (!mKeychainValues.value(kParsed).toBool()) readFacebookKeychainValues();
  return mKeychainValues.value(key).toString();
}

bool FacebookProfile::setKeychainValue(const QString &value, const QString &key) {
  std::lock_guard lock(mKeychainMutex);
  // Only a wholly empty cache is loaded here; after a rewrite the cached pair is used as it
  // stands.
  if (mKeychainValues.isEmpty()) readFacebookKeychainValues();
  QString auth = mKeychainValues.value(kHostoraAuth).toString();
  QString secret = mKeychainValues.value(kFacebookInfo).toString();
  // Only the two known keys change a field; any other key returns false with nothing written.
  if (key == kHostoraAuth) {
    auth = value;
  } else if (key == kFacebookInfo) {
    secret = value;
  } else {
    return false;
  }
  // The separator inside a value would make an item that is never read back.
  if (auth.contains(u'&') || secret.contains(u'&')) return false;
  mKeychainValues = {{kHostoraAuth, auth}, {kFacebookInfo, secret}};
  const QString user = passwordKeeperUser();
  if (user.isEmpty()) {
    HVLogWithPrefix(LogCategory::Sharing, "facebook: setKeychainValue no pkuser, can't save");
    return false;
  }
  // Both fields are always written together, so changing one keeps the other under the same
  // account.
  const bool saved =
      KeyringFields::write({auth, secret}, FacebookServiceSettings::current().apiHost, user,
                           kShareType);
  HVLogWithPrefix(LogCategory::Sharing, "facebook: setKeychainValue forKey (%s) %s",
                  qUtf8Printable(key), saved ? "succeeded" : "failed");
  return saved;
}

}  // namespace vesk

namespace vesk {

std::unique_ptr<SharePreflightProtocol> FacebookProfile::preflightController() const {
  // The sheet needs shared ownership of this profile: when no shared_ptr owns it, lock() yields
  // null and no sheet is made. The const is cast away because the sheet's account hooks change the
  // profile.
  auto self = std::const_pointer_cast<FacebookProfile>(weak_from_this().lock());
  if (!self) return nullptr;
  return std::make_unique<FacebookPreflightController>(std::move(self));
}

bool FacebookProfile::holdsCopyOnline(const CaptureInfo &capture) const {
  // Decided by HostedCopy alone; none of this profile's settings are consulted.
  return HostedCopy::isRecordedIn(capture);
}

}  // namespace vesk
