#include "destinations/file/FileProfile.h"

#include <QDir>

namespace vesk {

FileProfile::FileProfile(const QVariantMap &dictionary)
    : Profile(dictionary),
      mFilePath(dictionary.value(kFilePath).toString()),
      mImageEmbedCode(dictionary.value(kImageEmbedCode).toString()),
      mVideoEmbedCode(dictionary.value(kVideoEmbedCode).toString()),
      mPromptForSaveLocation(dictionary.value(kPromptForSaveLocation).toBool()) {}

const ProfileClass &FileProfile::staticProfileClass() {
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
  };
  return profileClass;
}

Profile::Ptr FileProfile::defaultProfile() {
  auto profile = std::make_shared<FileProfile>();
  profile->mPromptForSaveLocation = true;
  profile->mFilePath = QStringLiteral("~/Desktop");
  return profile;
}

QVariantMap FileProfile::serializeToDictionary() const {
  QVariantMap dictionary = Profile::serializeToDictionary();
  std::lock_guard lock(mMutex);
  if (!mFilePath.isNull()) dictionary.insert(kFilePath, mFilePath);
  if (!mImageEmbedCode.isNull()) dictionary.insert(kImageEmbedCode, mImageEmbedCode);
  if (!mVideoEmbedCode.isNull()) dictionary.insert(kVideoEmbedCode, mVideoEmbedCode);
  dictionary.insert(kPromptForSaveLocation, mPromptForSaveLocation);
  return dictionary;
}

Profile::Ptr FileProfile::copy() const {
  return std::make_shared<FileProfile>(serializeToDictionary());
}

bool FileProfile::isEqual(const Profile &other) const {
  if (this == &other) return true;
  if (!Profile::isEqual(other)) return false;
  const auto &file = static_cast<const FileProfile &>(other);
  // QString treats null and empty as equal, so two absent texts compare equal.
  return filePath() == file.filePath() && imageEmbedCode() == file.imageEmbedCode() &&
         videoEmbedCode() == file.videoEmbedCode() &&
         promptForSaveLocation() == file.promptForSaveLocation();
}

QString FileProfile::filePath() const {
  std::lock_guard lock(mMutex);
  return mFilePath;
}

void FileProfile::setFilePath(const QString &path) {
  {
    std::lock_guard lock(mMutex);
    mFilePath = path;
  }
  profileUpdated();
}

QString FileProfile::imageEmbedCode() const {
  std::lock_guard lock(mMutex);
  return mImageEmbedCode;
}

void FileProfile::setImageEmbedCode(const QString &code) {
  {
    std::lock_guard lock(mMutex);
    mImageEmbedCode = code;
  }
  profileUpdated();
}

QString FileProfile::videoEmbedCode() const {
  std::lock_guard lock(mMutex);
  return mVideoEmbedCode;
}

void FileProfile::setVideoEmbedCode(const QString &code) {
  {
    std::lock_guard lock(mMutex);
    mVideoEmbedCode = code;
  }
  profileUpdated();
}

bool FileProfile::promptForSaveLocation() const {
  std::lock_guard lock(mMutex);
  return mPromptForSaveLocation;
}

void FileProfile::setPromptForSaveLocation(bool prompt) {
  {
    std::lock_guard lock(mMutex);
    mPromptForSaveLocation = prompt;
  }
  profileUpdated();
}

QString FileProfile::expandedFilePath() const {
  const QString path = filePath();
  if (path == QLatin1String("~")) return QDir::homePath();
  if (path.startsWith(QLatin1String("~/"))) return QDir::homePath() + path.mid(1);
  return path;
}

}  // namespace vesk
