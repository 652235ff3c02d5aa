/*
 * Thin wrappers over POSIX calls for deleting paths, making fresh temporary files, changing
 * permissions and creating folder chains. Failures come back as readable text inside
 * std::expected, built with errnoText(), and the warnings are also written to PlatformLog.
 * generateFileNameInTempFolder() only resolves the program's temporary folder and hands it to
 * generateFileNameInsideFolder(). The functions share no state with one another.
 */
#include "platform/FileManagerCategory.h"

#include "platform/FileUtilities.h"
#include "platform/Paths.h"
#include "platform/PlatformLog.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk::FileManagerCategory {
namespace {

using FileUtilities::errnoText;

// Either form of extension gives one dot: "png" and ".png" both turn "temp_5" into "temp_5.png",
// and an empty extension leaves the name as it is.
QString withExtension(const QString &name, const QString &extension) {
  if (extension.isEmpty()) return name;
  return extension.startsWith(u'.') ? name + extension : name + u'.' + extension;
}

}  // namespace

// Stops at the first failing path; a folder fails too, since isFile() is false for it.
bool filePathsAreReadable(const QStringList &paths) {
  for (const QString &path : paths) {
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) return false;
  }
  return true;
}

// isDir() follows links, so the isSymLink() test sends a link to a folder to unlink(), which
// removes only the link.
bool deleteFiles(const QStringList &paths) {
  bool all = true;
  for (const QString &path : paths) {
    const QFileInfo info(path);
    bool removed = false;
    if (info.isDir() && !info.isSymLink()) {
      removed = QDir(path).removeRecursively();
    } else {
      removed = ::unlink(QFile::encodeName(path).constData()) == 0;
    }
    if (!removed) {
      PlatformLog::report(PlatformLog::Topic::Error,
                          QStringLiteral("*** WARNING: could not delete file %1").arg(path));
      all = false;
    }
  }
  return all;
}

// lstat() is used so a link at the folder's name counts as present and is not replaced by mkdir().
std::expected<QString, QString> generateFileNameInsideFolder(const QString &folder,
                                                             const QString &extension) {
  const QByteArray folderBytes = QFile::encodeName(folder);
  struct stat st {};
  if (::lstat(folderBytes.constData(), &st) != 0) {
    // EEXIST is accepted because the folder may have been made between the lstat() and the
    // mkdir().
    if (::mkdir(folderBytes.constData(), 0700) != 0 && errno != EEXIST) {
      return std::unexpected(QStringLiteral("Could not create the folder %1: %2").arg(folder, errnoText(errno)));
    }
  }
  // Random start, then count up past names that are taken: O_EXCL makes the name ours, so nobody
  // can plant a file or a link under it between our choice and our write.
  quint32 counter = QRandomGenerator::system()->bounded(quint32(1) << 30);
  // Each taken name moves on by one: if temp_41 exists, temp_42 is tried next. The start is below
  // 2^30, so 10000 steps cannot overflow the counter.
  for (int attempt = 0; attempt < 10000; ++attempt, ++counter) {
    const QString path = QDir(folder).filePath(withExtension(QStringLiteral("temp_%1").arg(counter), extension));
    const FileDescriptor file(::open(QFile::encodeName(path).constData(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    // The descriptor closes on return, leaving an empty file at the returned path.
    if (file) {
      return path;
    }
    // Only a taken name is retried; any other error, such as EACCES, ends the search at once.
    if (errno != EEXIST) {
      return std::unexpected(QStringLiteral("Could not create a file in %1: %2").arg(folder, errnoText(errno)));
    }
  }
  return std::unexpected(QStringLiteral("No free file name in %1").arg(folder));
}

std::expected<QString, QString> generateFileNameInTempFolder(const QString &extension) {
  const auto dir = Paths::ensureTemporaryDir();
  if (!dir) return std::unexpected(dir.error());
  return generateFileNameInsideFolder(*dir, extension);
}

// The errno text is captured before the log call, so the returned reason is the reason chmod
// failed.
std::expected<void, QString> setPermissionsForFile(const QString &path, mode_t permissions) {
  if (::chmod(QFile::encodeName(path).constData(), permissions) != 0) {
    const QString error = errnoText(errno);
    PlatformLog::report(PlatformLog::Topic::Error,
                        QStringLiteral("*** WARNING: Could not set permissions of file %1").arg(path));
    return std::unexpected(QStringLiteral("Could not set permissions of file %1: %2").arg(path, error));
  }
  return {};
}

// Builds the path one part at a time: "/a/b" splits into "", "a" and "b", and partial grows "/" →
// "/a" → "/a/b". A relative "a/b" grows "a" → "a/b". stat() follows links, so a link to a folder
// counts as a folder.
std::expected<void, QString> createDirectoryAndParentsAtPath(const QString &path, mode_t mode) {
  const QString clean = QDir::cleanPath(path);
  if (clean.isEmpty()) return std::unexpected(QStringLiteral("Empty folder path"));
  const QStringList parts = clean.split(u'/');
  QString partial = clean.startsWith(u'/') ? QStringLiteral("/") : QString();
  for (const QString &part : parts) {
    if (part.isEmpty()) continue;
    partial = partial.isEmpty() || partial == u"/" ? partial + part : partial + u'/' + part;
    const QByteArray bytes = QFile::encodeName(partial);
    struct stat st {};
    if (::stat(bytes.constData(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) {
        return std::unexpected(QStringLiteral("%1 exists and is not a folder").arg(partial));
      }
      continue;
    }
    // EEXIST is accepted in case another process created the folder after the stat().
    if (::mkdir(bytes.constData(), mode) != 0 && errno != EEXIST) {
      return std::unexpected(QStringLiteral("Could not create the folder %1: %2").arg(partial, errnoText(errno)));
    }
  }
  return {};
}

}  // namespace vesk::FileManagerCategory
