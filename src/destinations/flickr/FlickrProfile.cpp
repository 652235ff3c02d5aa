/*
 * Describes Flickr profiles to the sharing layer and keeps the account's token in the keyring. The
 * profile class lists each setting with its default and how it is announced and stored; the token
 * is Silent and MemoryOnly, so it stays out of any file. fromDictionary moves a token found in a
 * stored form into the keyring, and storedToken reads it back under the account name.
 */
#include "destinations/flickr/FlickrProfile.h"

#include "destinations/flickr/FlickrDestinationHooks.h"
#include "destinations/web/StoredProfileSecrets.h"

namespace vesk {

const ProfileClass &FlickrProfile::staticProfileClass() {
  using enum SettingChange;
  using enum SettingStorage;
  // A function-local static, built on the first call and returned by reference on every later one.
  static const ProfileClass profileClass{
      .className = QStringLiteral("FlickrProfile"),
      .serializationKey = QStringLiteral("flickrProfile"),
      .profileName = QStringLiteral("Flickr"),
      .shareHandlerName = QStringLiteral("FlickrShareHandler2"),
      .defaultIconPath = QStringLiteral("FlickrShareHandlerIcon"),
      .defaultButtonIconPath = QStringLiteral("bFlickr"),
      .supportsFileTypes = FileTypes::Image,
      .resultType = ResultTypeKind::ClipboardString,
      .requiresInternetAccess = true,
      .settings =
          {
              {kAccountName, QString(), Announced, Stored},
              {kToken, QString(), Silent, MemoryOnly},
              {kSetName, QString(), Announced, Stored},
              {kIsFamily, false, Announced, Stored},
              {kIsPublic, false, Announced, Stored},
              {kIsFriends, false, Announced, Stored},
          },
      .make = &FlickrProfile::fromDictionary,
      .makeDefault = &FlickrProfile::defaultProfile,
      .makeSetupPane = &makeFlickrSetupPane,
      .successToast = flickrSuccessToast(),
  };
  return profileClass;
}

Profile::Ptr FlickrProfile::defaultProfile() {
  // Public photos with a link on the clipboard; every other setting is left to the class defaults.
  return std::make_shared<FlickrProfile>(QVariantMap{{kIsPublic, true}, {kIsEmbed, false}});
}

Profile::Ptr FlickrProfile::fromDictionary(const QVariantMap &dictionary) {
  auto profile = std::make_shared<FlickrProfile>(dictionary);
  const QString token = dictionary.value(kToken).toString();
  // storeToken runs first, as an argument, so the token is already in memory and filed in the
  // keyring when the stored form is rewritten; an empty token skips all of this.
  if (!token.isEmpty())
    rewriteStoredProfileWithoutSecrets(profile, profile->storeToken(token), "Flickr");
  return profile;
}

PasswordKeeper::Lookup FlickrProfile::storedToken() const {
  const QString account = accountName();
  // With no account name there is no keyring entry to look up, so the answer is an empty lookup,
  // not a failure.
  if (account.isEmpty()) return std::optional<QString>();
  return PasswordKeeper::passwordForHost(kKeyringHost, account, profileName());
}

std::expected<void, KeychainError> FlickrProfile::storeToken(const QString &token) {
  setToken(token);
  const QString account = accountName();
  // The token stays in memory either way; with no account name or an empty token nothing goes to
  // the keyring and the call reports success.
  if (account.isEmpty() || token.isEmpty()) return {};
  return PasswordKeeper::savePasswordToKeychain(token, kKeyringHost, account, profileName());
}

}  // namespace vesk
