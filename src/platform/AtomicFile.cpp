#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk::AtomicFile {

namespace {

QString errnoText(const QString &what, int error) {
  return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(error)));
}

// Closes the descriptor and removes the temporary file unless it was handed over by rename.
class TempFile {
 public:
  TempFile(int fd, QByteArray path) : mFd(fd), mPath(std::move(path)) {}
  ~TempFile() {
    if (mFd >= 0) {
      ::close(mFd);
    }
    if (!mRenamed) {
      ::unlink(mPath.constData());
    }
  }
  TempFile(const TempFile &) = delete;
  TempFile &operator=(const TempFile &) = delete;

  int fd() const { return mFd; }
  const QByteArray &path() const { return mPath; }
  int close() {
    const int result = ::close(mFd);
    mFd = -1;
    return result;
  }
  void markRenamed() { mRenamed = true; }

 private:
  int mFd = -1;
  QByteArray mPath;
  bool mRenamed = false;
};

bool writeAll(int fd, const char *data, qsizetype size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

// Makes the rename itself durable; a failure here leaves a complete file, so it is not reported.
void syncFolder(const QByteArray &folder) {
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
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
  if (::fchmod(temp.fd(), permissions & 07777) != 0 || !writeAll(temp.fd(), data.constData(), data.size()) ||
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

std::expected<QString, QString> keepAside(const QString &path) {
  // An earlier kept copy is never replaced: the next free "<path>.corrupt", "<path>.corrupt-1", ...
  const QByteArray from = QFile::encodeName(path);
  for (int n = 0; n < 1000; ++n) {
    const QString aside = path + QStringLiteral(".corrupt") + (n ? QStringLiteral("-%1").arg(n) : QString());
    const QByteArray to = QFile::encodeName(aside);
    int result = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (result != 0 && errno == EINVAL) {
      // A file system without no-replace renames.
      if (QFileInfo::exists(aside)) {
        continue;
      }
      result = ::rename(from.constData(), to.constData());
    }
    if (result == 0) {
      return aside;
    }
    if (errno != EEXIST) {
      return std::unexpected(errnoText(path, errno));
    }
  }
  return std::unexpected(QStringLiteral("%1: too many kept copies").arg(path));
}

}  // namespace vesk::AtomicFile
