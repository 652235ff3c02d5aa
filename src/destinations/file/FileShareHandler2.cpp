/*
 * Saves a capture by copying its file into the profile's folder, or to a place picked in a save
 * panel. The result is the copy's path or a filled embed template. share reuses an earlier copy
 * when it is still at the path recorded under kSharedPath. Otherwise copyIntoFolder checks the
 * folder, takes a generated or prompted name, refuses or replaces an existing file, and copies
 * with progress and cancellation. deleteWithProfile later removes the file at the recorded path.
 */
#include "destinations/file/FileShareHandler2.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/Localization.h"
#include "destinations/file/FileProfile.h"
#include "log/HVLog.h"
#include "platform/FileUtilities.h"
#include "platform/MainThread.h"
#include "platform/PathUtilities.h"
#include "sharing/CodeTemplate.h"
#include "sharing/ShareFailureMessageFactory.h"
#include "widgets/WindowTitles.h"

namespace vesk {

namespace {

// Room left in a 255-byte file name for "-<n>" and an extension.
constexpr qsizetype kMaxTitleBytes = 200;

// A dangling symbolic link counts as present: exists() follows links and would miss it, yet the
// link still holds the name.
bool existsAt(const QString &path) {
  const QFileInfo info(path);
  return info.exists() || info.isSymLink();
}

// True when both names lead to one file (a final link is not followed), so that removing `a` could
// take `b` with it.
bool isSameFile(const QString &a, const QString &b) {
  // Any lstat failure, such as a missing name, gives false.
  struct stat first {};
  struct stat second {};
  return ::lstat(QFile::encodeName(a).constData(), &first) == 0 &&
         ::lstat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// "%2.0f" rounds to a whole number; 2 is only a minimum width, so 7.0 gives " 7" and 1280.4 gives
// "1280".
QString formatDimension(qreal value) { return QString::asprintf("%2.0f", value); }

}  // namespace

// A null prompt falls back to the Qt save panel; tests can pass their own.
FileShareHandler2::FileShareHandler2(SaveLocationPrompt prompt)
    : mPrompt(prompt ? std::move(prompt) : SaveLocationPrompt(&displayPromptForFileLocation)) {}

// Colons, slashes, control characters and a leading dot become '_', so "a/b:c" gives "a_b_c". The
// name is then cut one UTF-16 unit at a time until its UTF-8 form fits in 200 bytes.
QString FileShareHandler2::validateAndCorrectFilename(const QString &name) const {
  QString valid;
  valid.reserve(name.size());
  for (const QChar c : name)
    valid.append(c == u':' || c == u'/' || c.category() == QChar::Other_Control ? QChar(u'_') : c);
  // A name starting with a dot is hidden in every file manager: the copy would seem lost.
  if (valid.startsWith(u'.')) valid[0] = u'_';
  while (valid.toUtf8().size() > kMaxTitleBytes) valid.chop(1);
  // A cut through a surrogate pair would leave half a character at the end.
  if (!valid.isEmpty() && valid.back().isHighSurrogate()) valid.chop(1);
  return valid;
}

QString FileShareHandler2::fileTitleFor(const CaptureInfo &capture) const {
  // An empty title would leave only the extension, a hidden ".png": the capture file's own name
  // is what the history shows for it.
  for (const QString &candidate : {capture.title(), QFileInfo(capture.filePath()).completeBaseName()}) {
    const QString valid = validateAndCorrectFilename(candidate);
    if (!valid.trimmed().isEmpty()) return valid;
  }
  // Used only when both the title and the capture file's base name clean to blank text.
  return localizedString("Capture", "Vesk");
}

ShareError FileShareHandler2::failure(const CaptureInfo &capture, const char *reason,
                                      const char *message) const {
  // Every such failure carries the capture file's path under kFilePathDetail; the message is
  // looked up in the "Vesk" table.
  return ShareError::destination(QString::fromLatin1(reason),
                                 localizedString("Error", "Notifications"),
                                 localizedString(message, "Vesk"),
                                 {{kFilePathDetail, capture.filePath()}});
}

QString FileShareHandler2::resultFor(const FileProfile &profile, const CaptureInfo &capture,
                                     const QString &fileName, const QString &destination) const {
  if (!profile.isEmbed()) return destination;
  const QString codeTemplate =
      capture.isVideo() ? profile.videoEmbedCode() : profile.imageEmbedCode();
  // [filename] is the copy's name without its folder; [width] and [height] are rounded by
  // formatDimension.
  return CodeTemplate::fill(
      codeTemplate, {{QStringLiteral("[filename]"), fileName},
                     {QStringLiteral("[width]"), formatDimension(capture.size().width())},
                     {QStringLiteral("[height]"), formatDimension(capture.size().height())}});
}

// The panel opens in the requested folder with the title preselected, plus a filter and default
// suffix when the source has an extension. The answer is split into folder and file name. Nothing
// comes back on cancel, on an empty selection, or when askUser does not run the panel.
std::optional<FileShareHandler2::SaveLocationChoice>
FileShareHandler2::displayPromptForFileLocation(const SaveLocationRequest &request) {
  std::optional<SaveLocationChoice> choice;
  // Not asked once the program is ending: the share ends as the panel's Cancel ends it.
  MainThread::askUser([&] {
        QFileDialog dialog(nullptr, QString(), request.directory);
        WindowTitles::name(dialog, QStringLiteral("FileShareSavePanel"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!request.fileExtension.isEmpty()) {
          dialog.setNameFilter(QStringLiteral("*.%1").arg(request.fileExtension));
          dialog.setDefaultSuffix(request.fileExtension);
        }
        dialog.selectFile(request.fileTitle);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
        const QFileInfo chosen(dialog.selectedFiles().constFirst());
        choice = SaveLocationChoice{chosen.absolutePath(), chosen.fileName()};
      });
  return choice;
}

std::expected<FileShareHandler2::Placement, ShareError> FileShareHandler2::copyIntoFolder(
    const CaptureInfo::Ptr &record, const std::shared_ptr<FileProfile> &fileProfile) {
  const CaptureInfo &capture = *record;
  const FileProfile &profile = *fileProfile;
  const QString sourcePath = capture.filePath();
  const QString validTitle = fileTitleFor(capture);
  const QString extension = QFileInfo(sourcePath).suffix();
  const bool prompt = profile.promptForSaveLocation();

  // In the prompt case this only seeds the panel's starting folder.
  QString folder = profile.expandedFilePath();
  QString fileName;
  if (prompt) {
    const auto choice = mPrompt(SaveLocationRequest{sourcePath, validTitle, extension, folder});
    if (!choice) {
      return std::unexpected(ShareError::destination(
          QStringLiteral("savePanelCancelled"), localizedString("Error", "Notifications"),
          localizedString("Your capture was not shared but is in your History.", "Vesk")));
    }
    folder = choice->destinationPath;
    fileName = choice->fileName;
  }

  const QFileInfo folderInfo(folder);
  // Also checked after the prompt, so the panel's answer is verified the same way.
  if (folder.isEmpty() || !folderInfo.exists()) {
    return std::unexpected(failure(capture, "folderNotFound",
                                   "The specified directory could not be found. The "
                                   "capture is in your History."));
  }
  if (!folderInfo.isDir()) {
    return std::unexpected(failure(capture, "notAFolder",
                                   "The specified location is not a folder.  Your "
                                   "capture was not shared but is in your History."));
  }
  // A prompted name is used as the panel gave it, without validateAndCorrectFilename; otherwise a
  // name unique in the folder is generated from the title and extension.
  if (fileName.isEmpty())
    fileName = PathUtilities::generateUniqueNameInFolder(folder, validTitle, extension);
  const QString destination = QDir(folder).filePath(fileName);
  // The last cancellation check before anything on disk changes.
  if (shareShouldCancel())
    return std::unexpected(ShareFailureMessageFactory::uploadCanceledMessage());
  if (existsAt(destination)) {
    // The save panel has asked the user about replacing it; a fixed folder never replaces.
    if (!prompt) {
      return std::unexpected(failure(capture, "fileExists",
                                     "There was already a file with that name at that "
                                     "location.  Your capture was not shared but is in "
                                     "your History."));
    }
    // The chosen file may be the capture itself: replacing it would delete the only copy.
    if (isSameFile(destination, sourcePath) || !QFile::remove(destination)) {
      return std::unexpected(failure(capture, "cannotReplace",
                                     "Vesk could not replace the file at that location.  "
                                     "Your capture was not shared but is in your "
                                     "History."));
    }
  }
  // Called after each chunk; returning false stops the copy, which then reports Cancelled. For
  // example, 512 of 2048 KiB gives 25 percent. The new file's mode is 0666 without the umask bits,
  // 0644 for umask 022.
  const auto afterChunk = [&](qint64 bytesCopied, qint64 totalBytes) {
    shareUpdateProgress(record, fileProfile, float(bytesCopied * 100.0 / totalBytes), bytesCopied,
                        totalBytes);
    return !shareShouldCancel();
  };
  // A new file gets the permissions the user's umask gives new files.
  if (auto copied = FileUtilities::copyNoReplace(sourcePath, destination, afterChunk,
                                                 0666 & ~FileUtilities::currentUmask());
      !copied) {
    // A cancel during the copy gets the same message as one before it; any other error is logged
    // and shown as a generic copy failure.
    if (copied.error().kind == FileUtilities::CopyError::Kind::Cancelled)
      return std::unexpected(ShareFailureMessageFactory::uploadCanceledMessage());
    HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing, "Save: %s",
                    qPrintable(copied.error().description));
    return std::unexpected(failure(capture, "copyFailed",
                                   "Vesk could not copy your capture to that location.  "
                                   "Your capture was not shared but is in your "
                                   "History."));
  }
  return Placement{destination, fileName};
}

void FileShareHandler2::share(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {
  // A profile of another class fails with the unknown-error message.
  const auto fileProfile = std::dynamic_pointer_cast<FileProfile>(profile);
  if (!fileProfile) {
    shareFailed(capture, profile, ShareFailureMessageFactory::unknownErrorMessage());
    return;
  }
  const QString sharedPath = capture->profileSpecificInfo().value(kSharedPath).toString();
  Placement placement;
  // Reuse needs all three: the capture marked shared, a recorded path, and a regular file still
  // there; otherwise a new copy is made.
  if (capture->isAlreadyShared() && !sharedPath.isEmpty() && QFileInfo(sharedPath).isFile()) {
    // Shared here before and the copy is still there: it is the result again.
    placement = {sharedPath, QFileInfo(sharedPath).fileName()};
  } else {
    auto placed = copyIntoFolder(capture, fileProfile);
    if (!placed) {
      shareFailed(capture, profile, placed.error());
      return;
    }
    placement = *placed;
  }

  const QString result =
      resultFor(*fileProfile, *capture, placement.fileName, placement.destination);
  shareUpdateProgress(capture, profile, 100.0f, 0, 0);
  // The recorded path is what a later reuse or deleteWithProfile relies on.
  capture->setProfileSpecificInfo({{kSharedPath, placement.destination}});
  capture->setUrl(result);
  shareCompletedSuccessfully(capture, profile);
}

void FileShareHandler2::deleteWithProfile(const CaptureInfo::Ptr &capture,
                                          const Profile::Ptr &profile) {
  const QString sharedPath = capture->profileSpecificInfo().value(kSharedPath).toString();
  if (sharedPath.isEmpty()) {
    // Nothing says where the copy went; the failure carries the title and the capture only.
    deleteFailed(capture, profile,
                 ShareError::destination(QStringLiteral("noCopyToDelete"), QStringLiteral("Error"),
                                         QString(), {{kFilePathDetail, capture->filePath()}}));
    return;
  }
  // A copy already gone counts as deleted; only a failing remove of an existing file is an error.
  if (!existsAt(sharedPath) || QFile::remove(sharedPath)) {
    deleteCompletedSuccessfully(capture, profile);
    return;
  }
  deleteFailed(capture, profile,
               failure(*capture, "deleteFailed", "The capture could not be deleted"));
}

}  // namespace vesk
