#include "destinations/flickr/FlickrProfile.h"

#include <QCoreApplication>

#include "destinations/flickr/FlickrDestinationSetup.h"
#include "log/HVLog.h"

namespace vesk {

void rewriteStoredProfileLater(const std::shared_ptr<Profile> &profile) {
  QCoreApplication *application = QCoreApplication::instance();
  if (application == nullptr) return;
  // Once the store that is reading the file has made the profile its own: it then rewrites the
  // file from the profile, which no longer holds the secret.
  QMetaObject::invokeMethod(
      application,
      [weak = std::weak_ptr<Profile>(profile)] {
        if (const auto kept = weak.lock()) kept->profileUpdated();
      },
      Qt::QueuedConnection);
}

const ProfileClass &FlickrProfile::staticProfileClass() {
  using enum SettingChange;
  using enum SettingStorage;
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
  return std::make_shared<FlickrProfile>(QVariantMap{{kIsPublic, true}, {kIsEmbed, false}});
}

Profile::Ptr FlickrProfile::fromDictionary(const QVariantMap &dictionary) {
  auto profile = std::make_shared<FlickrProfile>(dictionary);
  const QString token = dictionary.value(kToken).toString();
  if (!token.isEmpty()) {
    if (profile->storeToken(token)) {
      rewriteStoredProfileLater(profile);
    } else {
      HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing,
                      "Flickr: the stored token could not be moved to the keyring");
    }
  }
  return profile;
}

PasswordKeeper::Lookup FlickrProfile::storedToken() const {
  const QString account = accountName();
  if (account.isEmpty()) return std::optional<QString>();
  return PasswordKeeper::passwordForHost(kKeyringHost, account, profileName());
}

std::expected<void, KeychainError> FlickrProfile::storeToken(const QString &token) {
  setToken(token);
  const QString account = accountName();
  if (account.isEmpty() || token.isEmpty()) return {};
  return PasswordKeeper::savePasswordToKeychain(token, kKeyringHost, account, profileName());
}

}  // namespace vesk
