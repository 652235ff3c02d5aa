/*
 * Resolves where a capture handed to Framix goes and performs the hand-over in a fixed order:
 * check that the source file exists, create the destination folder, copy the file under a unique
 * name, then launch the desktop entry on the copy. Each failing step returns an OpenWithError and
 * skips the later ones. Only the launch step has a copy to undo, and it removes it.
 */
#include "shell/FramixHandOver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "history/BinFileHelper.h"
#include "platform/FileManagerCategory.h"
#include "platform/PathUtilities.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"
#include "shell/DesktopEntryLauncher.h"

namespace vesk {

QString FramixHandOver::destinationFolder() {
  if (const auto stored = PropertyList::readFile(Paths::framixPreferencesFile())) {
    QString autosave = stored->toMap().value(kAutosaveFolderKey).toString();
    // A leading tilde becomes the home folder, so "~/Shots/Autosave" turns into the home path
    // followed by "/Shots/Autosave".
    if (autosave.startsWith(u'~')) {
      autosave = QDir::homePath() + autosave.mid(1);
    }
    if (QDir::isAbsolutePath(autosave)) {
      // cleanPath drops a trailing slash so absolutePath yields the real parent: "/a/b/Autosave/"
      // gives "/a/b". An autosave folder directly under the root gives "/", which is refused. That
      // case, and any relative path, falls through to Pictures.
      const QString parent = QFileInfo(QDir::cleanPath(autosave)).absolutePath();
      if (parent != u"/") {
        return parent;
      }
    }
  }
  return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

std::expected<QString, OpenWithError> FramixHandOver::openCapture(const CaptureInfo &capture,
                                                                  const QString &desktopEntryPath) {
  const QString source = capture.filePath();
  if (source.isEmpty() || !QFileInfo(source).isFile()) {
    return std::unexpected(
        OpenWithError{OpenWithError::Kind::MissingFile,
                      QStringLiteral("The capture file %1 is missing").arg(source)});
  }
  const QString folder = destinationFolder();
  if (auto made = FileManagerCategory::createDirectoryAndParentsAtPath(folder); !made) {
    return std::unexpected(OpenWithError{OpenWithError::Kind::FileSystem, made.error()});
  }
  const QFileInfo sourceInfo(source);
  // A blank or whitespace-only title falls back to the source's base name, and the source's suffix
  // is kept, so the copy keeps its extension.
  const QString title = capture.title().trimmed();
  const QString name = PathUtilities::generateUniqueNameInFolder(
      folder, title.isEmpty() ? sourceInfo.completeBaseName() : title, sourceInfo.suffix());
  const QString target = QDir(folder).filePath(name);
  if (auto copied = BinFileHelper::copyFileExclusively(source, target); !copied) {
    return std::unexpected(OpenWithError{OpenWithError::Kind::FileSystem, copied.error().text});
  }
  if (auto opened = DesktopEntryLauncher::openFile(desktopEntryPath, target); !opened) {
    // The launch failed, so the copy is deleted before the error is returned.
    QFile::remove(target);
    return std::unexpected(opened.error());
  }
  return target;
}

}  // namespace vesk
