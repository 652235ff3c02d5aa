#pragma once

#include "sharing/Profile.h"

namespace vesk {

// "Save": copies the capture into a folder and puts the copy's path (or an embed code made from a
// template) on the clipboard.
class FileProfile : public Profile {
 public:
  // Keys of the profile dictionary.
  static inline const QString kFilePath = QStringLiteral("filePath");
  static inline const QString kImageEmbedCode = QStringLiteral("imageEmbedCode");
  static inline const QString kVideoEmbedCode = QStringLiteral("videoEmbedCode");
  static inline const QString kPromptForSaveLocation = QStringLiteral("promptForSaveLocation");

  // Reads the base keys, then the four above (texts absent: null; the flag absent: false).
  explicit FileProfile(const QVariantMap &dictionary = {});

  static const ProfileClass &staticProfileClass();
  // Prompt for the location, no embed code, folder "~/Desktop", no templates.
  static Profile::Ptr defaultProfile();

  const ProfileClass &profileClass() const override { return staticProfileClass(); }
  QVariantMap serializeToDictionary() const override;
  Profile::Ptr copy() const override;
  bool isEqual(const Profile &other) const override;

  // Destination folder; may start with "~". Null when not set.
  QString filePath() const;
  void setFilePath(const QString &path);
  // Result templates with the placeholders "[filename]", "[width]" and "[height]".
  QString imageEmbedCode() const;
  void setImageEmbedCode(const QString &code);
  QString videoEmbedCode() const;
  void setVideoEmbedCode(const QString &code);
  bool promptForSaveLocation() const;
  void setPromptForSaveLocation(bool prompt);

  // filePath() with a leading "~" replaced by the home folder.
  QString expandedFilePath() const;

 private:
  QString mFilePath;
  QString mImageEmbedCode;
  QString mVideoEmbedCode;
  bool mPromptForSaveLocation = false;
};

}  // namespace vesk
