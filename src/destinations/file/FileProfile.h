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
  // The folder as stored for the pane's "Desktop": the user's desktop folder, whatever its name.
  static inline const QString kDesktopPath = QStringLiteral("~/Desktop");

  explicit FileProfile(const QVariantMap &dictionary = {})
      : Profile(staticProfileClass(), dictionary) {}

  // Its settings: the folder and the two templates (absent: none) and whether to ask for the
  // location at every share (absent: no); every change is announced.
  static const ProfileClass &staticProfileClass();
  // Prompt for the location, no embed code, folder "~/Desktop", no templates.
  static Profile::Ptr defaultProfile();

  // Destination folder; may start with "~". Null when not set.
  QString filePath() const { return text(kFilePath); }
  void setFilePath(const QString &path) { setValue(kFilePath, path); }
  // Result templates with the placeholders "[filename]", "[width]" and "[height]".
  QString imageEmbedCode() const { return text(kImageEmbedCode); }
  void setImageEmbedCode(const QString &code) { setValue(kImageEmbedCode, code); }
  QString videoEmbedCode() const { return text(kVideoEmbedCode); }
  void setVideoEmbedCode(const QString &code) { setValue(kVideoEmbedCode, code); }
  bool promptForSaveLocation() const { return flag(kPromptForSaveLocation); }
  void setPromptForSaveLocation(bool prompt) { setValue(kPromptForSaveLocation, prompt); }

  // The folder filePath() names: kDesktopPath the desktop folder (Paths::desktopSaveDir()), a
  // leading "~" the home folder.
  QString expandedFilePath() const;
};

}  // namespace vesk
