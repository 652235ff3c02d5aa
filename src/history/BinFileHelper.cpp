/*
 * Implements the history's file access with POSIX calls, using Qt only to encode and decode paths.
 * Folder listings go through opendir, readdir and fstatat relative to the open folder. Property
 * lists are read either by path through PropertyList or by a bounded read relative to a folder
 * descriptor. Removal walks the tree with nftw. Each failure comes back as a BinError whose kind
 * tells the caller how to act, and no state is kept between calls.
 */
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
#include "platform/FileUtilities.h"
#include "platform/GuardedFileRead.h"
#include "platform/PropertyList.h"

namespace vesk {

namespace {

using FileUtilities::errnoText;
using FileUtilities::syncFolder;

// Closes the DIR handle from opendir on every return path of the listing.
struct DirCloser {
  void operator()(DIR *dir) const { ::closedir(dir); }
};

// The nftw callback. With FTW_DEPTH a folder is reported as FTW_DP after its contents, so rmdir
// finds it empty; files and links (FTW_PHYS) are unlinked. Returning -1 stops the walk at the
// first failure.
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
  // A root that is missing or cannot be opened gives an empty list, not an error.
  if (!dir) {
    return paths;
  }
  const QByteArray suffix = '.' + QFile::encodeName(extension);
  while (const dirent *entry = ::readdir(dir.get())) {
    const char *name = entry->d_name;
    // Skips "." and "..".
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
      continue;
    }
    bool isFolder = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN) {
      // File systems that do not report the type: ask. A folder whose attributes cannot be read is
      // still tried, as the listing would.
      struct stat info {};
      // AT_SYMLINK_NOFOLLOW makes a link to a folder report as a link, so it is skipped. A failed
      // fstatat counts as a folder.
      isFolder = ::fstatat(::dirfd(dir.get()), name, &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(info.st_mode);
    }
    if (!isFolder) {
      continue;
    }
    // The file is named after its folder: entry "12" with extension "info2" gives "12/12.info2".
    // Flag 0 follows links, so a link to a regular file here is still listed.
    const QByteArray relative = QByteArray(name) + '/' + name + suffix;
    struct stat info {};
    if (::fstatat(::dirfd(dir.get()), relative.constData(), &info, 0) == 0 && S_ISREG(info.st_mode)) {
      paths.append(rootPath + u'/' + QFile::decodeName(relative));
    }
  }
  return paths;
}

std::expected<QVariantMap, BinError> BinFileHelper::infoDictionaryFromInfoFilePath(
    const QString &path) {
  // Every failure of PropertyList::readFile maps to Unreadable here, whereas infoDictionaryAt
  // tells NotRead apart.
  auto value = PropertyList::readFile(path);
  if (!value) {
    return std::unexpected(BinError{BinError::Kind::Unreadable, value.error()});
  }
  // A list whose top level is an array or a scalar is refused.
  if (value->typeId() != QMetaType::QVariantMap) {
    return std::unexpected(
        BinError{BinError::Kind::Unreadable, QStringLiteral("%1: not a dictionary").arg(path)});
  }
  return value->toMap();
}

std::expected<void, BinError> BinFileHelper::writeInfoDictionary(const QVariantMap &dictionary,
                                                                 const QString &path) {
  // Any write failure maps to FileSystem, with PropertyList's text.
  if (auto written = PropertyList::writeFile(path, dictionary, PlistFormat::Binary); !written) {
    return std::unexpected(BinError{BinError::Kind::FileSystem, written.error()});
  }
  return {};
}

bool BinFileHelper::isCompletePng(const QString &path) {
  // With AT_FDCWD, openat takes a relative path from the working directory and an absolute path as
  // given.
  return isCompletePngAt(AT_FDCWD, QFile::encodeName(path));
}

std::expected<QVariantMap, BinError> BinFileHelper::infoDictionaryAt(int folderFd,
                                                                     const QByteArray &name) {
  // Never blocking on a FIFO in its place, never more than a list file may be.
  const auto data = GuardedFileRead::readAt(folderFd, name, PropertyList::kMaxFileBytes);
  // Only TooLarge counts as Unreadable. Any other read failure is NotRead, which marks a file the
  // caller is to leave in place.
  if (!data) {
    return std::unexpected(
        BinError{data.error().kind == GuardedFileRead::Error::Kind::TooLarge ? BinError::Kind::Unreadable
                                                                            : BinError::Kind::NotRead,
                 data.error().text});
  }
  auto value = PropertyList::fromFileData(*data);
  if (!value) {
    return std::unexpected(
        BinError{BinError::Kind::Unreadable,
                 QStringLiteral("%1: %2").arg(QFile::decodeName(name), value.error())});
  }
  if (value->typeId() != QMetaType::QVariantMap) {
    return std::unexpected(
        BinError{BinError::Kind::Unreadable,
                 QStringLiteral("%1: not a dictionary").arg(QFile::decodeName(name))});
  }
  return value->toMap();
}

bool BinFileHelper::isCompletePngAt(int folderFd, const QByteArray &name) {
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  static constexpr unsigned char kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
  // The type first, and a non-blocking open: a FIFO in a thumbnail's place must not hang the scan.
  if (!GuardedFileRead::isRegularFileAt(folderFd, name)) {
    return false;
  }
  // The descriptor is checked again with fstat, since the name may have changed between the type
  // check and the open.
  const FileDescriptor fd(::openat(folderFd, name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat info {};
  // A file shorter than both blocks together cannot be whole, and this check also keeps the tail
  // offset from going negative.
  if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_size < off_t(sizeof kSignature + sizeof kEnd)) {
    return false;
  }
  unsigned char head[sizeof kSignature];
  unsigned char tail[sizeof kEnd];
  // pread uses fixed offsets and no shared file position. A short read of either block counts as
  // incomplete.
  return ::pread(fd.get(), head, sizeof head, 0) == ssize_t(sizeof head) &&
         ::pread(fd.get(), tail, sizeof tail, info.st_size - off_t(sizeof tail)) == ssize_t(sizeof tail) &&
         std::memcmp(head, kSignature, sizeof head) == 0 && std::memcmp(tail, kEnd, sizeof tail) == 0;
}

std::expected<void, BinFileHelper::CreateFolderError> BinFileHelper::createFolderExclusively(const QString &path) {
  // mkdir reports EEXIST for any existing entry of that name, so nothing existing is reused. Every
  // other errno is Failed.
  if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0) {
    return std::unexpected(errno == EEXIST ? CreateFolderError::AlreadyExists : CreateFolderError::Failed);
  }
  return {};
}

std::expected<void, BinError> BinFileHelper::removeItemFolder(const QString &folderPath,
                                                              const QString &rootPath) {
  // cleanPath drops a trailing slash and resolves "..", so the name and parent compared below are
  // the folder's own. For example, "/h/12/" gives name "12" and parent "/h".
  const QString folder = QDir::cleanPath(folderPath);
  const QFileInfo folderInfo(folder);
  const QString name = folderInfo.fileName();
  // An item folder as the scan takes it: named by its number, or holding its own record.
  struct stat record {};
  // lstat on the record means a link in its place does not make the folder an item.
  const bool itemFolder =
      BinPaths::itemNumberFromFolderName(name) ||
      (::lstat(QFile::encodeName(folder + u'/' + name + QStringLiteral(".info2")).constData(), &record) == 0 &&
       S_ISREG(record.st_mode));
  // The comparison is between cleaned texts, so "/h/" matches "/h"; neither path is resolved
  // through links.
  if (QDir::cleanPath(folderInfo.path()) != QDir::cleanPath(rootPath) || !itemFolder) {
    return std::unexpected(
        BinError{BinError::Kind::NotAnItem,
                 QStringLiteral("%1 is not an item folder of %2").arg(folder, rootPath)});
  }
  const QByteArray native = QFile::encodeName(folder);
  struct stat info {};
  // lstat means a link named like an item folder fails the S_ISDIR check below and is refused
  // rather than followed.
  if (::lstat(native.constData(), &info) != 0) {
    return std::unexpected(BinError{BinError::Kind::FileSystem, errnoText(folder, errno)});
  }
  if (!S_ISDIR(info.st_mode)) {
    return std::unexpected(
        BinError{BinError::Kind::NotAnItem, QStringLiteral("%1 is not a folder").arg(folder)});
  }
  // Depth first, never following a link: a link inside the item is removed, not what it points to.
  if (::nftw(native.constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT) != 0) {
    return std::unexpected(BinError{BinError::Kind::FileSystem, errnoText(folder, errno)});
  }
  return {};
}

std::expected<void, BinError> BinFileHelper::copyFileExclusively(const QString &source,
                                                                 const QString &target) {
  // TargetExists keeps its own kind so callers can tell a name clash from other failures.
  if (auto copied = FileUtilities::copyNoReplace(source, target); !copied) {
    const bool exists = copied.error().kind == FileUtilities::CopyError::Kind::TargetExists;
    return std::unexpected(
        BinError{exists ? BinError::Kind::TargetExists : BinError::Kind::FileSystem,
                 copied.error().description});
  }
  return {};
}

std::expected<void, BinError> BinFileHelper::moveFileExclusively(const QString &source,
                                                                 const QString &target) {
  const auto renamed = FileUtilities::renameNoReplace(source, target);
  if (renamed) {
    syncFolder(QFile::encodeName(QFileInfo(target).absolutePath()));
    return {};
  }
  // Only a cross-device error falls through to copying. file_exists maps to TargetExists and every
  // other error to FileSystem, with the errno text.
  if (renamed.error() != std::errc::cross_device_link) {
    const bool exists = renamed.error() == std::errc::file_exists;
    return std::unexpected(
        BinError{exists ? BinError::Kind::TargetExists : BinError::Kind::FileSystem,
                 errnoText(target, static_cast<int>(renamed.error()))});
  }
  if (auto copied = copyFileExclusively(source, target); !copied) {
    return copied;
  }
  ::unlink(QFile::encodeName(source).constData());
  return {};
}

}  // namespace vesk
