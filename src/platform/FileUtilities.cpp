/*
 * Provides the shared file plumbing. FileDescriptor owns a descriptor. TemporaryFileBeside creates
 * a hidden file next to a target; the caller writes through fd(), and place() moves it into
 * position. copyNoReplace() joins GuardedFileRead::openRegular(), TemporaryFileBeside, copyAll()
 * and a place() that never replaces. renameNoReplace(), errnoText() and currentUmask() are the
 * smaller helpers these and other callers rely on.
 */
#include "platform/FileUtilities.h"

#include "platform/GuardedFileRead.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vesk {

// Returns 0 for an empty descriptor, so closing twice (as place() then the destructor do) is
// harmless.
int FileDescriptor::close() {
  if (mFd < 0) {
    return 0;
  }
  // Linux releases the descriptor even when close fails (EINTR included), so it is never retried.
  const int result = ::close(mFd);
  mFd = -1;
  return result;
}

// Unlike close(), this ignores the result of closing the old descriptor.
void FileDescriptor::reset(int fd) {
  if (mFd >= 0) {
    const int saved = errno;   // a guard closing on an error path keeps that path's errno
    ::close(mFd);
    errno = saved;
  }
  mFd = fd;
}

namespace FileUtilities {

namespace {

// The buffer is allocated once per copyAll() call and reused for every chunk.
constexpr std::size_t kCopyChunkBytes = 1 << 20;

}  // namespace

// A folder that cannot be opened is silently skipped.
void syncFolder(const QByteArray &folder) {
  const FileDescriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir) {
    ::fsync(dir.get());
  }
}

TemporaryFileBeside::TemporaryFileBeside(FileDescriptor file, QByteArray path, QString target)
    : mFile(std::move(file)), mPath(std::move(path)), mTarget(std::move(target)) {}

// The source is marked placed so its destructor will not unlink the path this object now owns.
TemporaryFileBeside::TemporaryFileBeside(TemporaryFileBeside &&other) noexcept
    : mFile(std::move(other.mFile)),
      mPath(std::move(other.mPath)),
      mTarget(std::move(other.mTarget)),
      mPlaced(std::exchange(other.mPlaced, true)) {}

// Closes first, then removes the file if it was never placed, which covers every failed or
// cancelled write before place().
TemporaryFileBeside::~TemporaryFileBeside() {
  mFile.reset();
  if (!mPlaced) {
    ::unlink(mPath.constData());
  }
}

// A target with no file name, such as "dir/", gives EISDIR. For "/home/u/a.conf", the pattern is
// "/home/u/.a.conf.XXXXXX", and mkostemp() overwrites the X's in place, so the pattern becomes the
// real path kept in mPath.
std::expected<TemporaryFileBeside, int> TemporaryFileBeside::create(const QString &target) {
  const QFileInfo info(target);
  if (info.fileName().isEmpty()) {
    return std::unexpected(EISDIR);
  }
  QByteArray pattern = QFile::encodeName(info.absolutePath()) + "/." +
                       QFile::encodeName(info.fileName()) + ".XXXXXX";
  FileDescriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
  if (!fd) {
    return std::unexpected(errno);
  }
  return TemporaryFileBeside(std::move(fd), std::move(pattern), info.absoluteFilePath());
}

// Permissions are set, the file is optionally fsynced, and then it is closed, with close() checked
// since it can report a failed write. Only after all that is it renamed. Any early return leaves
// mPlaced false, so the destructor unlinks the temporary file. Sync::Later skips both the file and
// folder fsyncs.
std::expected<void, std::errc> TemporaryFileBeside::place(mode_t permissions, Mode mode,
                                                          Sync sync) {
  if (::fchmod(mFile.get(), permissions & 07777) != 0 ||
      (sync == Sync::BeforeRename && ::fsync(mFile.get()) != 0) || mFile.close() != 0) {
    return std::unexpected(static_cast<std::errc>(errno));
  }
  if (mode == Mode::NoReplace) {
    if (auto renamed = renameNoReplace(QFile::decodeName(mPath), mTarget); !renamed) {
      return renamed;
    }
  } else if (::rename(mPath.constData(), QFile::encodeName(mTarget).constData()) != 0) {
    return std::unexpected(static_cast<std::errc>(errno));
  }
  mPlaced = true;
  if (sync == Sync::BeforeRename) syncFolder(QFile::encodeName(QFileInfo(mTarget).absolutePath()));
  return {};
}

std::expected<void, CopyError> copyAll(int from, int to, const QString &sourceName,
                                       const QString &targetName, const CopyProgress &onChunk) {
  struct stat info {};
  // If fstat fails the total is 0; the std::max below then reports the bytes copied as the total.
  const qint64 totalBytes = ::fstat(from, &info) == 0 ? qint64(info.st_size) : 0;
  std::vector<char> buffer(kCopyChunkBytes);
  qint64 bytesCopied = 0;
  for (;;) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return std::unexpected(CopyError{CopyError::Kind::Failed, errnoText(sourceName, errno)});
    }
    if (got == 0) {
      return {};
    }
    if (!writeAll(to, QByteArrayView(buffer.data(), got))) {
      return std::unexpected(CopyError{CopyError::Kind::Failed, errnoText(targetName, errno)});
    }
    bytesCopied += got;
    // The total never drops below the count: a file stated at 2 MiB that grows to 3 MiB reports 3
    // MiB of 3 MiB.
    if (onChunk && !onChunk(bytesCopied, std::max(totalBytes, bytesCopied))) {
      return std::unexpected(CopyError{CopyError::Kind::Cancelled, QStringLiteral("cancelled")});
    }
  }
}

std::expected<void, CopyError> copyNoReplace(const QString &source, const QString &target,
                                             const CopyProgress &onChunk, mode_t permissions) {
  const auto in = GuardedFileRead::openRegular(source);
  if (!in) {
    return std::unexpected(CopyError{CopyError::Kind::Failed, in.error().text});
  }
  auto temp = TemporaryFileBeside::create(target);
  if (!temp) {
    return std::unexpected(CopyError{CopyError::Kind::Failed, errnoText(target, temp.error())});
  }
  // An early return destroys temp, which removes the partial copy.
  if (auto copied = copyAll(in->get(), temp->fd(), source, target, onChunk); !copied) {
    return copied;
  }
  if (auto placed = temp->place(permissions, TemporaryFileBeside::Mode::NoReplace); !placed) {
    // Only an existing target becomes TargetExists, so the caller can tell it apart from other
    // failures.
    const auto kind = placed.error() == std::errc::file_exists ? CopyError::Kind::TargetExists
                                                               : CopyError::Kind::Failed;
    return std::unexpected(CopyError{kind, errnoText(target, static_cast<int>(placed.error()))});
  }
  return {};
}

// Each partial write moves the pointer and shrinks the count until nothing is left.
bool writeAll(int fd, QByteArrayView bytes) {
  const char *data = bytes.data();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    data += written;
    left -= written;
  }
  return true;
}

// The returned pointer may be the buffer or a static string; either is converted before buffer
// goes out of scope.
QString errnoText(int error) {
  char buffer[256] = {};
  // The GNU strerror_r returns the text (possibly a static one) instead of filling the buffer.
  return QString::fromLocal8Bit(::strerror_r(error, buffer, sizeof buffer));
}

QString errnoText(const QString &what, int error) {
  return QStringLiteral("%1: %2").arg(what, errnoText(error));
}

// Failures other than EINVAL and ENOSYS (no support for the flag) are returned as they are; for
// example, EEXIST becomes std::errc::file_exists.
std::expected<void, std::errc> renameNoReplace(const QString &from, const QString &to) {
  const QByteArray source = QFile::encodeName(from);
  const QByteArray target = QFile::encodeName(to);
  if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) {
    return {};
  }
  if (errno != EINVAL && errno != ENOSYS) {
    return std::unexpected(static_cast<std::errc>(errno));
  }
  // A file system without no-replace renames: link() never replaces either, and the old name is
  // dropped only once the new one holds the file.
  if (::link(source.constData(), target.constData()) != 0) {
    return std::unexpected(static_cast<std::errc>(errno));
  }
  ::unlink(source.constData());
  return {};
}

// A mask of 022 gives the probe mode 0755, and ~0755 & 0777 gives back 022.
mode_t currentUmask() {
  // An unnamed file made with every permission gets those the mask lets through; nothing is left
  // behind and the mask is never touched.
  const FileDescriptor probe(::open("/tmp", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0777));
  struct stat info {};
  if (probe && ::fstat(probe.get(), &info) == 0) {
    return static_cast<mode_t>(~info.st_mode & 0777);
  }
  // Kernels since 4.7 also state it here.
  // (Read whole: a /proc file reports size 0, so QFile::atEnd() is true before the first line.)
  QFile status(QStringLiteral("/proc/self/status"));
  if (status.open(QIODevice::ReadOnly)) {
    for (const QByteArray &line : status.readAll().split('\n')) {
      if (line.startsWith("Umask:")) {
        bool ok = false;
        // The line reads "Umask:\t0022": mid(6) drops the label, trimmed() drops the tab, and base
        // 8 parses 022.
        const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
        if (ok) {
          return static_cast<mode_t>(mask & 0777);
        }
      }
    }
  }
  // The usual default mask, used when neither source answers.
  return 022;
}

}  // namespace FileUtilities
}  // namespace vesk
