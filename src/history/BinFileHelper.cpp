#include "history/BinFileHelper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "history/BinPaths.h"
#include "platform/PropertyList.h"

namespace vesk {

namespace {

QString errnoText(const QString &what, int error) {
  return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(error)));
}

struct DirCloser {
  void operator()(DIR *dir) const { ::closedir(dir); }
};

// Closes a descriptor when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd) : mFd(fd) {}
  ~Fd() {
    if (mFd >= 0) {
      ::close(mFd);
    }
  }
  Fd(const Fd &) = delete;
  Fd &operator=(const Fd &) = delete;
  int get() const { return mFd; }
  int release() {
    const int fd = mFd;
    mFd = -1;
    return fd;
  }

 private:
  int mFd = -1;
};

bool writeAll(int fd, const char *data, ssize_t size) {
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

// Removes a temporary file unless it was renamed into place.
class TempFileGuard {
 public:
  explicit TempFileGuard(QByteArray path) : mPath(std::move(path)) {}
  ~TempFileGuard() {
    if (!mPlaced) {
      ::unlink(mPath.constData());
    }
  }
  TempFileGuard(const TempFileGuard &) = delete;
  TempFileGuard &operator=(const TempFileGuard &) = delete;
  void markPlaced() { mPlaced = true; }

 private:
  QByteArray mPath;
  bool mPlaced = false;
};

void syncFolder(const QByteArray &folder) {
  const Fd fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) {
    ::fsync(fd.get());
  }
}

// Renames without replacing; file systems without that kind of rename get a hard link and an
// unlink, which also refuses an existing target.
int renameNoReplace(const QByteArray &from, const QByteArray &to) {
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    return -1;
  }
  if (::link(from.constData(), to.constData()) != 0) {
    return -1;
  }
  ::unlink(from.constData());
  return 0;
}

int removeEntry(const char *path, const struct stat *, int type, struct FTW *) {
  const int result = (type == FTW_DP) ? ::rmdir(path) : ::unlink(path);
  return result == 0 ? 0 : -1;
}

}  // namespace

QStringList BinFileHelper::binFilePathsOfType(const QString &extension) {
  return binFilePathsOfType(extension, BinPaths::binRootPath());
}

QStringList BinFileHelper::binFilePathsOfType(const QString &extension, const QString &rootPath) {
  QStringList paths;
  const QByteArray root = QFile::encodeName(rootPath);
  const std::unique_ptr<DIR, DirCloser> dir(::opendir(root.constData()));
  if (!dir) {
    return paths;
  }
  const QByteArray suffix = '.' + QFile::encodeName(extension);
  while (const dirent *entry = ::readdir(dir.get())) {
    const char *name = entry->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
      continue;
    }
    bool isFolder = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN) {
      // File systems that do not report the type: ask. A folder whose attributes cannot be read is
      // still tried, as the listing would.
      struct stat info {};
      isFolder = ::fstatat(::dirfd(dir.get()), name, &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(info.st_mode);
    }
    if (!isFolder) {
      continue;
    }
    const QByteArray relative = QByteArray(name) + '/' + name + suffix;
    struct stat info {};
    if (::fstatat(::dirfd(dir.get()), relative.constData(), &info, 0) == 0 && S_ISREG(info.st_mode)) {
      paths.append(rootPath + u'/' + QFile::decodeName(relative));
    }
  }
  return paths;
}

std::expected<QVariantMap, QString> BinFileHelper::infoDictionaryFromInfoFilePath(const QString &path) {
  auto value = PropertyList::readFile(path);
  if (!value) {
    return std::unexpected(value.error());
  }
  if (value->typeId() != QMetaType::QVariantMap) {
    return std::unexpected(QStringLiteral("%1: not a dictionary").arg(path));
  }
  return value->toMap();
}

std::expected<void, QString> BinFileHelper::writeInfoDictionary(const QVariantMap &dictionary,
                                                                const QString &path) {
  return PropertyList::writeFile(path, dictionary, PlistFormat::Binary);
}

bool BinFileHelper::isCompletePng(const QString &path) {
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  static constexpr unsigned char kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
  const Fd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_size < off_t(sizeof kSignature + sizeof kEnd)) {
    return false;
  }
  unsigned char head[sizeof kSignature];
  unsigned char tail[sizeof kEnd];
  return ::pread(fd.get(), head, sizeof head, 0) == ssize_t(sizeof head) &&
         ::pread(fd.get(), tail, sizeof tail, info.st_size - off_t(sizeof tail)) == ssize_t(sizeof tail) &&
         std::memcmp(head, kSignature, sizeof head) == 0 && std::memcmp(tail, kEnd, sizeof tail) == 0;
}

std::expected<void, BinFileHelper::CreateFolderError> BinFileHelper::createFolderExclusively(const QString &path) {
  if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0) {
    return std::unexpected(errno == EEXIST ? CreateFolderError::AlreadyExists : CreateFolderError::Failed);
  }
  return {};
}

std::expected<void, QString> BinFileHelper::removeItemFolder(const QString &folderPath, const QString &rootPath) {
  const QString folder = QDir::cleanPath(folderPath);
  const QFileInfo folderInfo(folder);
  if (QDir::cleanPath(folderInfo.path()) != QDir::cleanPath(rootPath) ||
      !BinPaths::itemNumberFromFolderName(folderInfo.fileName())) {
    return std::unexpected(QStringLiteral("%1 is not an item folder of %2").arg(folder, rootPath));
  }
  const QByteArray native = QFile::encodeName(folder);
  struct stat info {};
  if (::lstat(native.constData(), &info) != 0) {
    return std::unexpected(errnoText(folder, errno));
  }
  if (!S_ISDIR(info.st_mode)) {
    return std::unexpected(QStringLiteral("%1 is not a folder").arg(folder));
  }
  // Depth first, never following a link: a link inside the item is removed, not what it points to.
  if (::nftw(native.constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT) != 0) {
    return std::unexpected(errnoText(folder, errno));
  }
  return {};
}

std::expected<void, QString> BinFileHelper::copyFileExclusively(const QString &source, const QString &target) {
  const Fd in(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) {
    return std::unexpected(errnoText(source, errno));
  }
  const QFileInfo targetInfo(target);
  const QByteArray folder = QFile::encodeName(targetInfo.absolutePath());
  QByteArray temp = folder + "/." + QFile::encodeName(targetInfo.fileName()) + ".XXXXXX";
  Fd out(::mkostemp(temp.data(), O_CLOEXEC));
  if (out.get() < 0) {
    return std::unexpected(errnoText(target, errno));
  }
  TempFileGuard guard(temp);
  std::string buffer(1 << 20, '\0');
  for (;;) {
    const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return std::unexpected(errnoText(source, errno));
    }
    if (got == 0) {
      break;
    }
    if (!writeAll(out.get(), buffer.data(), got)) {
      return std::unexpected(errnoText(target, errno));
    }
  }
  if (::fchmod(out.get(), 0600) != 0 || ::fsync(out.get()) != 0 || ::close(out.release()) != 0) {
    return std::unexpected(errnoText(target, errno));
  }
  if (renameNoReplace(temp, QFile::encodeName(target)) != 0) {
    return std::unexpected(errnoText(target, errno));
  }
  guard.markPlaced();
  syncFolder(folder);
  return {};
}

std::expected<void, QString> BinFileHelper::moveFileExclusively(const QString &source, const QString &target) {
  const QByteArray from = QFile::encodeName(source);
  const QByteArray to = QFile::encodeName(target);
  if (renameNoReplace(from, to) == 0) {
    syncFolder(QFile::encodeName(QFileInfo(target).absolutePath()));
    return {};
  }
  if (errno != EXDEV) {
    return std::unexpected(errnoText(target, errno));
  }
  if (auto copied = copyFileExclusively(source, target); !copied) {
    return copied;
  }
  ::unlink(from.constData());
  return {};
}

}  // namespace vesk
