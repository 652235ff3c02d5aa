/*
 * Replaces files whole. Each writer fills a temporary file created beside the target, then has it
 * placed over the target with Mode::Replace. write() either syncs before the rename or leaves the
 * flush to DiskFlusher's thread. writeFlushingLater() leaves the flush to the caller's later
 * flushToDisk(). writeCopyOf() streams from a source that is already open and keeps its permission
 * bits. removeStaleTemporaries() clears leftovers, and keepAside() renames unreadable files
 * without replacing anything.
 */
#include "platform/AtomicFile.h"

#include "platform/DiskFlusher.h"
#include "platform/FileUtilities.h"
#include "platform/GuardedFileRead.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk::AtomicFile {

namespace {

using FileUtilities::errnoText;

using FileUtilities::TemporaryFileBeside;

// A path without a file name, such as "dir/", is refused before any file is created; a failed
// create's error code becomes text naming `path`.
std::expected<TemporaryFileBeside, QString> temporaryBeside(const QString &path) {
  if (QFileInfo(path).fileName().isEmpty()) {
    return std::unexpected(QStringLiteral("no file name in %1").arg(path));
  }
  auto temp = TemporaryFileBeside::create(path);
  if (!temp) {
    return std::unexpected(errnoText(path, temp.error()));
  }
  return std::move(*temp);
}

// This is the common path of both write() modes: create, write all of `data`, then place with the
// given sync.
std::expected<void, QString> writeSynced(const QString &path, const QByteArray &data,
                                         unsigned permissions, TemporaryFileBeside::Sync sync) {
  auto temp = temporaryBeside(path);
  if (!temp) {
    return std::unexpected(temp.error());
  }
  if (!FileUtilities::writeAll(temp->fd(), data)) {
    // errno is read straight after writeAll fails, before another call can overwrite it.
    return std::unexpected(errnoText(path, errno));
  }
  // The error of place() is cast to the errno number that errnoText takes.
  if (auto placed = temp->place(permissions, TemporaryFileBeside::Mode::Replace, sync); !placed) {
    return std::unexpected(errnoText(path, static_cast<int>(placed.error())));
  }
  return {};
}

}  // namespace

std::expected<void, QString> write(const QString &path, const QByteArray &data,
                                   unsigned permissions, Flush flush) {
  // BeforeReturn pays for the sync inside the call; otherwise the file is placed unsynced and its
  // path is queued on DiskFlusher, which skips a path already queued.
  if (flush == Flush::BeforeReturn) {
    return writeSynced(path, data, permissions, TemporaryFileBeside::Sync::BeforeRename);
  }
  auto written = writeSynced(path, data, permissions, TemporaryFileBeside::Sync::Later);
  // Only a placed file is queued: after a failure there is nothing new at `path` to flush.
  if (written) DiskFlusher::shared().flushLater(path);
  return written;
}

std::expected<void, QString> writeFlushingLater(const QString &path, const QByteArray &data,
                                                unsigned permissions) {
  // This is the same as InBackground, except nothing is queued; the caller owns the later
  // flushToDisk().
  return writeSynced(path, data, permissions, TemporaryFileBeside::Sync::Later);
}

bool flushToDisk(const QString &path) {
  const FileDescriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
  if (!file || ::fsync(file.get()) != 0) {
    return false;
  }
  // The folder is synced so the rename that placed the file is durable; its outcome does not
  // affect the return value.
  FileUtilities::syncFolder(QFile::encodeName(QFileInfo(path).absolutePath()));
  return true;
}

std::expected<void, QString> writeCopyOf(const QString &path, const QString &source) {
  const auto in = GuardedFileRead::openRegular(source);
  if (!in) {
    return std::unexpected(in.error().text);
  }
  struct stat info {};
  // The fstat is on the descriptor actually read, so the mode copied is that of the file copied,
  // not of whatever is at `source` later.
  if (::fstat(in->get(), &info) != 0) {
    return std::unexpected(errnoText(source, errno));
  }
  auto temp = temporaryBeside(path);
  if (!temp) {
    return std::unexpected(temp.error());
  }
  if (auto copied = FileUtilities::copyAll(in->get(), temp->fd(), source, path); !copied) {
    return std::unexpected(copied.error().description);
  }
  // The mask st_mode & 07777 keeps the permission, setuid, setgid and sticky bits and drops the
  // type bits; for example, 0100644 becomes 0644.
  if (auto placed = temp->place(info.st_mode & 07777, TemporaryFileBeside::Mode::Replace);
      !placed) {
    return std::unexpected(errnoText(path, static_cast<int>(placed.error())));
  }
  return {};
}

QStringList removeStaleTemporaries(const QString &folder, std::chrono::seconds minimumAge) {
  // This matches names like ".settings.conf.a1B2c3": a leading dot, at least one character, a dot
  // and exactly six letters or digits.
  static const QRegularExpression ours(QStringLiteral("^\\..+\\.[A-Za-z0-9]{6}$"));
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  QStringList removed;
  const QDir dir(folder);
  for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    if (!ours.match(name).hasMatch()) {
      continue;
    }
    const QString path = dir.filePath(name);
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    // lstat judges a matching link as a link, so it is skipped rather than followed; with the
    // default 600 s, a file modified 599 s ago stays.
    if (::lstat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode) ||
        now - qint64(info.st_mtime) < minimumAge.count()) {
      continue;
    }
    // A failed unlink is skipped silently; only paths actually removed are returned.
    if (::unlink(native.constData()) == 0) {
      removed << path;
    }
  }
  return removed;
}

std::expected<QString, QString> keepAside(const QString &path) {
  // An earlier kept copy is never replaced: the next free "<path>.corrupt", "<path>.corrupt-1", ...
  for (int n = 0; n < 1000; ++n) {
    // n = 0 gives "<path>.corrupt", then n = 1 gives "<path>.corrupt-1", up to "-999".
    const QString aside = path + QStringLiteral(".corrupt") + (n ? QStringLiteral("-%1").arg(n) : QString());
    const auto renamed = FileUtilities::renameNoReplace(path, aside);
    if (renamed) {
      return aside;
    }
    // Any error other than file_exists ends the search at once instead of trying further names.
    if (renamed.error() != std::errc::file_exists) {
      return std::unexpected(errnoText(path, static_cast<int>(renamed.error())));
    }
  }
  // All 1000 names were already taken.
  return std::unexpected(QStringLiteral("%1: too many kept copies").arg(path));
}

}  // namespace vesk::AtomicFile
