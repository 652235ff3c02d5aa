/*
 * Reads or opens files while refusing anything but a regular file. openAt() checks the name with
 * fstatat() (following links) before opening it non-blocking. readOpened() then checks the open
 * descriptor again and reads at most maxBytes. openRegular() makes the descriptor blocking for
 * stream use, and open() hands it to a QFile.
 */
#include "platform/GuardedFileRead.h"

#include "platform/FileUtilities.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk::GuardedFileRead {

namespace {

// Checks the descriptor again with fstat(), since the name may have been swapped after openAt()'s
// check.
std::expected<QByteArray, Error> readOpened(const FileDescriptor &file, const QString &what,
                                            qint64 maxBytes) {
  const auto unreadable = [&what](int error) {
    return std::unexpected(Error{Error::Kind::Unreadable, FileUtilities::errnoText(what, error)});
  };
  if (!file) {
    return unreadable(errno);
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) {
    return unreadable(errno);
  }
  if (!S_ISREG(info.st_mode)) {
    return std::unexpected(
        Error{Error::Kind::Unreadable, QStringLiteral("%1: not a regular file").arg(what)});
  }
  const auto tooLarge = [&what, maxBytes] {
    return std::unexpected(Error{
        Error::Kind::TooLarge, QStringLiteral("%1: larger than %2 bytes").arg(what).arg(maxBytes)});
  };
  if (info.st_size > maxBytes) {
    return tooLarge();
  }
  // Read up to one byte past the limit, so a file that grows meanwhile is still caught.
  QByteArray data(qsizetype(info.st_size) + 1, Qt::Uninitialized);
  qsizetype filled = 0;
  for (;;) {
    if (filled == data.size()) {
      if (filled > maxBytes) {
        return tooLarge();
      }
      data.resize(std::min<qsizetype>(data.size() * 2, maxBytes + 1));
    }
    const ssize_t got = ::read(file.get(), data.data() + filled, size_t(data.size() - filled));
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return unreadable(errno);
    }
    if (got == 0) {
      break;
    }
    filled += got;
  }
  // Drops the unused tail, including the extra byte when the file ended at its stated size.
  data.truncate(filled);
  return data;
}

// O_NOCTTY keeps a terminal swapped in from becoming the process's controlling terminal.
constexpr int kOpenFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

// Opened only when it is a regular file: checked before the open as well, since opening some
// devices has effects of its own; the non-blocking open keeps a FIFO swapped in meanwhile from
// holding the caller.
std::expected<FileDescriptor, Error> openAt(int folderFd, const QByteArray &name) {
  if (!isRegularFileAt(folderFd, name)) {
    // errno is saved from the failed check. A second fstatat() then decides between that error's
    // text and "not a regular file".
    const int error = errno;
    struct stat info {};
    return std::unexpected(
        Error{Error::Kind::Unreadable,
              ::fstatat(folderFd, name.constData(), &info, 0) != 0
                  ? FileUtilities::errnoText(QFile::decodeName(name), error)
                  : QStringLiteral("%1: not a regular file").arg(QFile::decodeName(name))});
  }
  FileDescriptor file(::openat(folderFd, name.constData(), kOpenFlags));
  if (!file) {
    return std::unexpected(
        Error{Error::Kind::Unreadable, FileUtilities::errnoText(QFile::decodeName(name), errno)});
  }
  return file;
}

}  // namespace

// AT_FDCWD makes a relative path resolve against the working directory.
std::expected<QByteArray, Error> read(const QString &path, qint64 maxBytes) {
  return readAt(AT_FDCWD, QFile::encodeName(path), maxBytes);
}

std::expected<QByteArray, Error> readAt(int folderFd, const QByteArray &name, qint64 maxBytes) {
  auto file = openAt(folderFd, name);
  if (!file) {
    return std::unexpected(file.error());
  }
  return readOpened(*file, QFile::decodeName(name), maxBytes);
}

std::expected<FileDescriptor, Error> openRegular(const QString &path) {
  auto file = openAt(AT_FDCWD, QFile::encodeName(path));
  if (!file) {
    return file;
  }
  struct stat info {};
  // Checked again on the descriptor itself, because the name could change between openAt()'s check
  // and the open.
  if (::fstat(file->get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return std::unexpected(
        Error{Error::Kind::Unreadable, QStringLiteral("%1: not a regular file").arg(path)});
  }
  // Clears O_NONBLOCK so later reads block as usual.
  const int flags = ::fcntl(file->get(), F_GETFL);
  if (flags < 0 || ::fcntl(file->get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return std::unexpected(Error{Error::Kind::Unreadable, FileUtilities::errnoText(path, errno)});
  }
  return file;
}

std::expected<void, Error> open(QFile &file) {
  auto opened = openRegular(file.fileName());
  if (!opened) {
    return std::unexpected(opened.error());
  }
  const int fd = opened->get();
  // If QFile refuses the descriptor, opened still owns it and closes it on return.
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    return std::unexpected(
        Error{Error::Kind::Unreadable,
              QStringLiteral("%1: %2").arg(file.fileName(), file.errorString())});
  }
  // On success QFile closes the descriptor (AutoCloseHandle), so ownership is given up here.
  opened->release();
  return {};
}

// Flags 0 makes fstatat() follow links, so the link's target is what gets tested.
bool isRegularFileAt(int folderFd, const QByteArray &name) {
  struct stat info {};
  return ::fstatat(folderFd, name.constData(), &info, 0) == 0 && S_ISREG(info.st_mode);
}

}  // namespace vesk::GuardedFileRead
