/*
 * Describes the Save profile class once, in a function-local static: its keys, serialization key,
 * handler name, icons, four announced and stored settings, and factory hooks. It also turns the
 * stored folder into a real path.
 */
#include "destinations/file/FileProfile.h"

#include "destinations/file/FileDestinationHooks.h"
#include "platform/Paths.h"

namespace vesk {

const ProfileClass &FileProfile::staticProfileClass() {
  using enum SettingChange;
  using enum SettingStorage;
  // Initialized once, on the first call, even with concurrent callers; every later call returns
  // the same object.
  static const ProfileClass profileClass{
      .className = QStringLiteral("FileProfile"),
      .serializationKey = QStringLiteral("fpProfile"),
      .profileName = QStringLiteral("Save"),
      .shareHandlerName = QStringLiteral("FileShareHandler2"),
      .defaultIconPath = QStringLiteral("FileShareHandlerIcon"),
      .defaultButtonIconPath = QStringLiteral("bSave"),
      .supportsFileTypes = FileTypes::All,
      .resultType = ResultTypeKind::ClipboardString,
      .requiresInternetAccess = false,
      .settings =
          {
              {kFilePath, QString(), Announced, Stored},
              {kImageEmbedCode, QString(), Announced, Stored},
              {kVideoEmbedCode, QString(), Announced, Stored},
              {kPromptForSaveLocation, false, Announced, Stored},
          },
      .make = [](const QVariantMap &dictionary) { return std::make_shared<FileProfile>(dictionary); },
      .makeDefault = &FileProfile::defaultProfile,
      .makeSetupPane = &makeFileSetupPane,
      .successToast = fileSuccessToast(),
  };
  return profileClass;
}

Profile::Ptr FileProfile::defaultProfile() {
  return std::make_shared<FileProfile>(
      QVariantMap{{kPromptForSaveLocation, true}, {kFilePath, kDesktopPath}});
}

QString FileProfile::expandedFilePath() const {
  const QString path = filePath();
  // Matched exactly before the "~" cases, so "~/Desktop" maps to the platform's desktop folder
  // rather than to a folder literally named Desktop in home.
  if (path == kDesktopPath) return Paths::desktopSaveDir();
  if (path == QLatin1String("~")) return Paths::homeDir();
  // mid(1) keeps the slash: "~/Pictures" gives home plus "/Pictures". A form such as "~user/x" is
  // returned unchanged.
  if (path.startsWith(QLatin1String("~/"))) return Paths::homeDir() + path.mid(1);
  return path;
}

}  // namespace vesk
