#include "platform/AtomicFile.h"

#include "platform/FileUtilities.h"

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

// Closes the descriptor and removes the temporary file unless it was handed over by rename.
class TempFile {
 public:
  TempFile(int fd, QByteArray path) : mFile(fd), mPath(std::move(path)) {}
  ~TempFile() {
    mFile.reset();
    if (!mRenamed) {
      ::unlink(mPath.constData());
    }
  }
  TempFile(const TempFile &) = delete;
  TempFile &operator=(const TempFile &) = delete;

  int fd() const { return mFile.get(); }
  const QByteArray &path() const { return mPath; }
  int close() { return mFile.close(); }
  void markRenamed() { mRenamed = true; }

 private:
  FileDescriptor mFile;
  QByteArray mPath;
  bool mRenamed = false;
};

// Makes the rename itself durable; a failure here leaves a complete file, so it is not reported.
void syncFolder(const QByteArray &folder) {
  const FileDescriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir) {
    ::fsync(dir.get());
  }
}

}  // namespace

std::expected<void, QString> write(const QString &path, const QByteArray &data, unsigned permissions) {
  const QFileInfo target(path);
  if (target.fileName().isEmpty()) {
    return std::unexpected(QStringLiteral("no file name in %1").arg(path));
  }
  const QByteArray folder = QFile::encodeName(target.absolutePath());
  QByteArray pattern = folder + "/." + QFile::encodeName(target.fileName()) + ".XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    return std::unexpected(errnoText(path, errno));
  }
  TempFile temp(fd, pattern);
  if (::fchmod(temp.fd(), permissions & 07777) != 0 || !FileUtilities::writeAll(temp.fd(), data) ||
      ::fsync(temp.fd()) != 0) {
    return std::unexpected(errnoText(path, errno));
  }
  if (temp.close() != 0) {
    return std::unexpected(errnoText(path, errno));
  }
  if (::rename(temp.path().constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
    return std::unexpected(errnoText(path, errno));
  }
  temp.markRenamed();
  syncFolder(folder);
  return {};
}

QStringList removeStaleTemporaries(const QString &folder, std::chrono::seconds minimumAge) {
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
    if (::lstat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode) ||
        now - qint64(info.st_mtime) < minimumAge.count()) {
      continue;
    }
    if (::unlink(native.constData()) == 0) {
      removed << path;
    }
  }
  return removed;
}

std::expected<QString, QString> keepAside(const QString &path) {
  // An earlier kept copy is never replaced: the next free "<path>.corrupt", "<path>.corrupt-1", ...
  for (int n = 0; n < 1000; ++n) {
    const QString aside = path + QStringLiteral(".corrupt") + (n ? QStringLiteral("-%1").arg(n) : QString());
    const auto renamed = FileUtilities::renameNoReplace(path, aside);
    if (renamed) {
      return aside;
    }
    if (renamed.error() != std::errc::file_exists) {
      return std::unexpected(errnoText(path, static_cast<int>(renamed.error())));
    }
  }
  return std::unexpected(QStringLiteral("%1: too many kept copies").arg(path));
}

}  // namespace vesk::AtomicFile
