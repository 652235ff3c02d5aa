/*
 * Builds YoutubeProfile's class record: its keys and names, MPEG-4 input, a clipboard-string
 * result, two stored settings, its factories and the hooks from YoutubeDestinationHooks. The
 * record is a function-local static made on the first call, which C++ makes safe across threads,
 * and every later call returns the same object.
 */
#include "destinations/youtube/YoutubeProfile.h"

#include "destinations/youtube/YoutubeDestinationHooks.h"

namespace vesk {

const ProfileClass &YoutubeProfile::staticProfileClass() {
  using enum SettingChange;
  using enum SettingStorage;
  static const ProfileClass profileClass{
      .className = QStringLiteral("YoutubeProfile"),
      .serializationKey = QStringLiteral("ytProfile"),
      .profileName = QStringLiteral("YouTube"),
      .shareHandlerName = QStringLiteral("YoutubeShareHandler"),
      .defaultIconPath = QStringLiteral("YouTubeShareHandlerIcon"),
      .defaultButtonIconPath = QStringLiteral("bYouTube"),
      .supportsFileTypes = FileTypes::MPEG4,
      .resultType = ResultTypeKind::ClipboardString,
      .requiresInternetAccess = true,
      .settings =
          {
              {kUserName, QString(), Announced, Stored},
              {kStorePasswordInKeychain, false, Announced, Stored},
          },
      .make =
          [](const QVariantMap &dictionary) {
            return std::make_shared<YoutubeProfile>(dictionary);
          },
      .makeDefault = &YoutubeProfile::defaultProfile,
      .makeSetupPane = &makeYoutubeSetupPane,
      .successToast = youtubeSuccessToast(),
      .loginWindow = youtubeLoginWindow(),
  };
  return profileClass;
}

Profile::Ptr YoutubeProfile::defaultProfile() {
  // A default profile keeps the password in the keychain, while the setting's own declared default
  // is false.
  return std::make_shared<YoutubeProfile>(QVariantMap{{kStorePasswordInKeychain, true}});
}

void YoutubeProfile::setUserName(const QString &name) {
  // A null name is ignored.
  if (name.isNull()) return;
  // The predicate is true only when the stored name equals the new one ignoring case: "UserOne"
  // against "userone" gives true, and a null stored name gives false.
  setValue(kUserName, name, [&](const QVariant &current) {
    const QString text = current.toString();
    return !text.isNull() && text.compare(name, Qt::CaseInsensitive) == 0;
  });
}

}  // namespace vesk
