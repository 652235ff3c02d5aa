#pragma once

#include <QString>
#include <expected>
#include <functional>
#include <optional>

#include "sharing/ShareHandlerBase.h"

namespace vesk {

class FileProfile;

// "Save": copies the capture into the profile's folder (or one the user picks for every share)
// under a unique name and leaves the copy's path, or an embed code, on the clipboard. A delete
// removes the copy.
class FileShareHandler2 : public ShareHandlerBase {
 public:
  // Key of the capture's profileSpecificInfo: the path of the copy.
  static inline const QString kSharedPath = QStringLiteral("sharedPath");
  // Detail of this destination's failures: the capture file's path.
  static inline const QString kFilePathDetail = QStringLiteral("filePath");

  // What the save panel is asked to propose.
  struct SaveLocationRequest {
    QString filePath;       // the capture file
    QString fileTitle;      // the proposed name, already valid
    QString fileExtension;  // the only extension allowed
    QString directory;      // where the panel starts
  };
  // The user's choice: the chosen folder and the name given there.
  struct SaveLocationChoice {
    QString destinationPath;
    QString fileName;
  };
  // Runs on the GUI thread; nothing when the user cancelled.
  using SaveLocationPrompt =
      std::function<std::optional<SaveLocationChoice>(const SaveLocationRequest &)>;

  // Without a prompt the handler shows the desktop's save dialog.
  explicit FileShareHandler2(SaveLocationPrompt prompt = {});

  // One safe, visible file name from a title: ":", "/" and control characters become "_", a
  // leading "." becomes "_", and a long title is cut so that a suffix and an extension still fit.
  QString validateAndCorrectFilename(const QString &name) const override;

  // The desktop's save dialog, run on the GUI thread while the share thread waits.
  static std::optional<SaveLocationChoice> displayPromptForFileLocation(
      const SaveLocationRequest &request);

 protected:
  void share(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) override;
  void deleteWithProfile(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) override;

 private:
  struct Placement {
    QString destination;  // the copy's path
    QString fileName;     // its name in the folder
  };
  // Chooses the folder and name (asking when the profile says so) and copies the capture there,
  // reporting the copy's progress and stopping between chunks when the share is cancelled (the
  // partial copy is removed); the failure when that fails.
  std::expected<Placement, ShareError> copyIntoFolder(const CaptureInfo::Ptr &capture,
                                                     const std::shared_ptr<FileProfile> &profile);
  // The file name the copy is given: the title made valid, else the capture file's own name.
  QString fileTitleFor(const CaptureInfo &capture) const;
  // A failure of this destination; its dictionary names the capture file under "filePath".
  ShareError failure(const CaptureInfo &capture, const char *reason, const char *message) const;
  QString resultFor(const FileProfile &profile, const CaptureInfo &capture, const QString &fileName,
                    const QString &destination) const;

  SaveLocationPrompt mPrompt;
};

}  // namespace vesk
