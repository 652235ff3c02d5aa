#include "platform/FileUtilities.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk {

int FileDescriptor::close() {
  if (mFd < 0) {
    return 0;
  }
  // Linux releases the descriptor even when close fails (EINTR included), so it is never retried.
  const int result = ::close(mFd);
  mFd = -1;
  return result;
}

void FileDescriptor::reset(int fd) {
  if (mFd >= 0) {
    const int saved = errno;   // a guard closing on an error path keeps that path's errno
    ::close(mFd);
    errno = saved;
  }
  mFd = fd;
}

namespace FileUtilities {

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

QString errnoText(int error) {
  char buffer[256] = {};
  // The GNU strerror_r returns the text (possibly a static one) instead of filling the buffer.
  return QString::fromLocal8Bit(::strerror_r(error, buffer, sizeof buffer));
}

QString errnoText(const QString &what, int error) {
  return QStringLiteral("%1: %2").arg(what, errnoText(error));
}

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
        const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
        if (ok) {
          return static_cast<mode_t>(mask & 0777);
        }
      }
    }
  }
  return 022;
}

}  // namespace FileUtilities
}  // namespace vesk
