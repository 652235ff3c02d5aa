/*
 * Defines the Photobucket profile class and keeps the account's OAuth token and secret out of the
 * stored "user" map. Those two values live in the memory-only settings kUserToken and
 * kUserTokenSecret and in the keyring, keyed by the user name. fromDictionary strips the secrets
 * from a stored form and hands them to setUser. setUser splits an account between the stored map
 * and the memory-only texts, user() joins the two back together, and loadSecrets fills the
 * memory-only texts from the keyring when no token is in memory yet.
 */
#include "destinations/photobucket/PhotoBucketProfile.h"

#include "destinations/photobucket/PhotoBucketDestinationHooks.h"
#include "destinations/web/StoredProfileSecrets.h"

namespace vesk {

namespace {

const QString kShareType = QStringLiteral("PhotoBucket");

}  // namespace

const ProfileClass &PhotoBucketProfile::staticProfileClass() {
  using enum SettingChange;
  using enum SettingStorage;
  // The class is built once, on first use, as a function-local static. The token settings are
  // Silent and MemoryOnly, so they are never written to files, while the album and the user map
  // are announced and stored.
  static const ProfileClass profileClass{
      .className = QStringLiteral("PhotoBucketProfile"),
      .serializationKey = QStringLiteral("hvnPhotobucketProfile"),
      .profileName = kShareType,
      .shareHandlerName = QStringLiteral("PhotoBucketShareHandler"),
      .defaultIconPath = QStringLiteral("PhotoBucketShareHandlerIcon"),
      .defaultButtonIconPath = QStringLiteral("bPhotoBucket"),
      .supportsFileTypes = FileTypes::Image,
      .resultType = ResultTypeKind::ClipboardString,
      .requiresInternetAccess = true,
      .settings =
          {
              {kAlbumName, QString(), Announced, Stored},
              {kUser, QVariantMap(), Announced, Stored},
              {kUserToken, QString(), Silent, MemoryOnly},
              {kUserTokenSecret, QString(), Silent, MemoryOnly},
          },
      .make = &PhotoBucketProfile::fromDictionary,
      .makeDefault = &PhotoBucketProfile::defaultProfile,
      .makeSetupPane = &makePhotoBucketSetupPane,
      .setupPaneNeedsMoreSharing = true,
      .successToast = photoBucketSuccessToast(),
  };
  return profileClass;
}

Profile::Ptr PhotoBucketProfile::defaultProfile() { return std::make_shared<PhotoBucketProfile>(); }

Profile::Ptr PhotoBucketProfile::fromDictionary(const QVariantMap &dictionary) {
  // Before the profile is built, the stored copy's "user" is rewritten without the token and
  // secret, so they never enter its stored settings. A missing or empty user map becomes an empty
  // map.
  QVariantMap stored = dictionary;
  const QVariantMap userDictionary = dictionary.value(kUser).toMap();
  stored.insert(kUser, PBUser::fromDictionary(userDictionary)
                           .transform([](const PBUser &user) {
                             return user.serializeToDictionary(/*withSecrets=*/false);
                           })
                           .value_or(QVariantMap()));
  auto profile = std::make_shared<PhotoBucketProfile>(stored);
  // The account is read again from the original map, secrets included, so that setUser can put
  // them in memory and in the keyring. The rewrite is only done when the stored form actually held
  // a token or a secret.
  const std::optional<PBUser> old = PBUser::fromDictionary(userDictionary);
  if (old && (!old->oauthToken.isEmpty() || !old->oauthTokenSecret.isEmpty()))
    rewriteStoredProfileWithoutSecrets(profile, profile->setUser(old), "Photobucket");
  return profile;
}

std::optional<PBUser> PhotoBucketProfile::user() const {
  // Gives nothing when the stored user map is empty. Otherwise the memory-only texts take the
  // place of the map's token fields, which setUser and fromDictionary always leave empty.
  std::optional<PBUser> user = PBUser::fromDictionary(dictionary(kUser));
  if (!user) return std::nullopt;
  user->oauthToken = text(kUserToken);
  user->oauthTokenSecret = text(kUserTokenSecret);
  return user;
}

std::expected<void, KeychainError> PhotoBucketProfile::setUser(const std::optional<PBUser> &user) {
  // The memory-only texts are set before kUser, so the token is already in place when the
  // announced kUser setting changes.
  setValue(kUserToken, user ? user->oauthToken : QString());
  setValue(kUserTokenSecret, user ? user->oauthTokenSecret : QString());
  const bool changed =
      setValue(kUser, user ? user->serializeToDictionary(/*withSecrets=*/false) : QVariantMap());
  // A new token for the same account changes nothing stored, but the handler still hears of it.
  if (!changed) profileUpdated();
  // Without secrets (an account read from a file) the keyring keeps the ones it has.
  if (!user || user->userName.isEmpty() || user->oauthToken.isEmpty()) return {};
  // The token is saved first. If saving it fails, the secret is not attempted and the token's
  // failure is returned.
  if (auto saved = PasswordKeeper::savePasswordToKeychain(user->oauthToken, PBUser::kOauthToken,
                                                          user->userName, kShareType);
      !saved)
    return saved;
  return PasswordKeeper::savePasswordToKeychain(user->oauthTokenSecret, PBUser::kOauthTokenSecret,
                                                user->userName, kShareType);
}

std::expected<void, KeychainError> PhotoBucketProfile::loadSecrets() {
  const std::optional<PBUser> account = user();
  // Nothing is read without an account, without a user name (which is the keyring key), or when a
  // token is already in memory, so a token in memory is never overwritten.
  if (!account || account->userName.isEmpty() || !account->oauthToken.isEmpty()) return {};
  const PasswordKeeper::Lookup token =
      PasswordKeeper::passwordForHost(PBUser::kOauthToken, account->userName, kShareType);
  if (!token) return std::unexpected(token.error());
  const PasswordKeeper::Lookup secret =
      PasswordKeeper::passwordForHost(PBUser::kOauthTokenSecret, account->userName, kShareType);
  if (!secret) return std::unexpected(secret.error());
  // A lookup that succeeds but finds nothing sets an empty text, so the account stays without a
  // token and loadSecrets will try the keyring again next time.
  setValue(kUserToken, token->value_or(QString()));
  setValue(kUserTokenSecret, secret->value_or(QString()));
  return {};
}

}  // namespace vesk
