#include "destinations/file/FileProfile.h"

#include <QDir>

#include "destinations/file/FileDestinationHooks.h"

namespace vesk {

const ProfileClass &FileProfile::staticProfileClass() {
  using enum SettingChange;
  using enum SettingStorage;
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
      QVariantMap{{kPromptForSaveLocation, true}, {kFilePath, QStringLiteral("~/Desktop")}});
}

QString FileProfile::expandedFilePath() const {
  const QString path = filePath();
  if (path == QLatin1String("~")) return QDir::homePath();
  if (path.startsWith(QLatin1String("~/"))) return QDir::homePath() + path.mid(1);
  return path;
}

}  // namespace vesk
