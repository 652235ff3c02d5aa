#include "capturekit/PartialMovieFile.h"

#include "log/HVLog.h"
#include "platform/FileUtilities.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace vesk {
namespace {

// "<what> <path>: <the system's text for errno>".
QString failure(const char *what, const QString &path) {
  return FileUtilities::errnoText(QStringLiteral("%1 %2").arg(QString::fromUtf8(what), path), errno);
}

}  // namespace

PartialMovieFile::PartialMovieFile(int fd, QString partialPath, QString finalPath)
    : mFd(fd), mPartialPath(std::move(partialPath)), mFinalPath(std::move(finalPath)) {}

PartialMovieFile::PartialMovieFile(PartialMovieFile &&other) noexcept
    : mFd(std::exchange(other.mFd, -1)),
      mPartialPath(std::move(other.mPartialPath)),
      mFinalPath(std::move(other.mFinalPath)) {}

PartialMovieFile &PartialMovieFile::operator=(PartialMovieFile &&other) noexcept {
  if (this != &other) {
    discard();
    mFd = std::exchange(other.mFd, -1);
    mPartialPath = std::move(other.mPartialPath);
    mFinalPath = std::move(other.mFinalPath);
  }
  return *this;
}

PartialMovieFile::~PartialMovieFile() { discard(); }

std::expected<PartialMovieFile, QString> PartialMovieFile::create(const QString &finalPath) {
  const QByteArray finalName = QFile::encodeName(finalPath);
  if (::access(finalName.constData(), F_OK) == 0)
    return std::unexpected(QStringLiteral("%1 already exists").arg(finalPath));
  const QString partial = finalPath + QLatin1String(kSuffix);
  const int fd = ::open(QFile::encodeName(partial).constData(),
                        O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(failure("Cannot create", partial));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const QString error = failure("Cannot lock", partial);
    ::close(fd);
    ::unlink(QFile::encodeName(partial).constData());
    return std::unexpected(error);
  }
  return PartialMovieFile(fd, partial, finalPath);
}

void PartialMovieFile::removeAbandoned(const QString &folder) {
  const QStringList names =
      QDir(folder).entryList({QStringLiteral("*") + QLatin1String(kSuffix)}, QDir::Files | QDir::Hidden);
  for (const QString &name : names) {
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(name));
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    // A lock we can take belongs to nobody: the recording that wrote the file is gone.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlink(path.constData());
      HVLogWithPrefix(vesk::LogCategory::Normal, "Removed abandoned recording %s", path.constData());
    }
    ::close(fd);
  }
}

void PartialMovieFile::close() {
  if (mFd >= 0) ::close(std::exchange(mFd, -1));
}

std::expected<void, QString> PartialMovieFile::commit() {
  if (mFd < 0) return std::unexpected(QStringLiteral("The recording file is already closed"));
  if (::fsync(mFd) != 0) return std::unexpected(failure("Cannot write", mPartialPath));
  // Never replace a file that appeared at the final name meanwhile, on any file system.
  if (const auto renamed = FileUtilities::renameNoReplace(mPartialPath, mFinalPath); !renamed) {
    errno = static_cast<int>(renamed.error());
    return std::unexpected(failure("Cannot create", mFinalPath));
  }
  close();
  return {};
}

void PartialMovieFile::discard() {
  if (mFd < 0) return;
  ::unlink(QFile::encodeName(mPartialPath).constData());
  close();
}

}  // namespace vesk
