#include "history/BinResidueSweep.h"

#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "capturekit/PartialMovieFile.h"
#include "history/BinFileHelper.h"
#include "history/BinPaths.h"
#include "log/HVLog.h"
#include "platform/FileUtilities.h"

namespace vesk {

namespace {

struct ResidueDirCloser {
  void operator()(DIR *dir) const { ::closedir(dir); }
};
using DirPtr = std::unique_ptr<DIR, ResidueDirCloser>;

bool before(const timespec &a, const timespec &b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// The entry's own attributes (never following a link); false when it cannot be read.
bool entryStat(int folderFd, const char *name, struct stat &info) {
  return ::fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// Older than the start in both its data and its attributes (a rename changes the latter).
bool untouchedSince(const struct stat &info, const timespec &startedAt) {
  return before(info.st_mtim, startedAt) && before(info.st_ctim, startedAt);
}

std::vector<QByteArray> entryNames(int folderFd) {
  std::vector<QByteArray> names;
  const int dupFd = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
  DirPtr dir(dupFd >= 0 ? ::fdopendir(dupFd) : nullptr);
  if (!dir) {
    if (dupFd >= 0) {
      ::close(dupFd);
    }
    return names;
  }
  ::rewinddir(dir.get());
  while (const dirent *entry = ::readdir(dir.get())) {
    const QByteArray name(entry->d_name);
    if (name != "." && name != "..") {
      names.push_back(name);
    }
  }
  return names;
}

bool isMediaName(const QByteArray &name, const QByteArray &folderName) {
  for (const char *extension : {".png", ".swf", ".mp4", ".mov"}) {
    if (name == folderName + extension) {
      return true;
    }
  }
  return false;
}

// A finished movie of a recording (not a ".partial" file or one kept aside as ".corrupt").
void sweepItemFolder(const QString &binRootPath, int rootFd, const QByteArray &folderName,
                     const timespec &startedAt, BinResidueSweep::Result &result) {
  const FileDescriptor folder(
      ::openat(rootFd, folderName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder) {
    return;
  }
  const QString folderPath = binRootPath + u'/' + QFile::decodeName(folderName);
  // Taken first: removing a temporary below changes the folder's own times.
  struct stat folderInfo {};
  const bool oldFolder =
      ::fstat(folder.get(), &folderInfo) == 0 && untouchedSince(folderInfo, startedAt);
  bool hasMedia = false;
  bool onlyItemFiles = true;
  // The item's hidden files, and the temporaries written beside them (a staged copy is itself
  // written through a temporary: "..<item>.staged.png.XXXXXX").
  const QByteArray ownHidden = '.' + folderName + '.';
  const QByteArray besideOwnHidden = '.' + ownHidden;
  const auto isOwnHidden = [&](const QByteArray &name) {
    return name.startsWith(ownHidden) || name.startsWith(besideOwnHidden);
  };
  for (const QByteArray &name : entryNames(folder.get())) {
    struct stat info {};
    if (!entryStat(folder.get(), name.constData(), info)) {
      onlyItemFiles = false;
      continue;
    }
    if (isOwnHidden(name) && S_ISREG(info.st_mode) && untouchedSince(info, startedAt)) {
      // A temporary of an atomic write or a staged copy: the file it was for is whole elsewhere.
      if (::unlinkat(folder.get(), name.constData(), 0) == 0) {
        result.removed << folderPath + u'/' + QFile::decodeName(name);
      } else {
        onlyItemFiles = false;
      }
      continue;
    }
    if (S_ISREG(info.st_mode) && isMediaName(name, folderName)) {
      hasMedia = true;
    } else if (!S_ISREG(info.st_mode) ||
               (name != folderName + ".info2" && name != folderName + ".tmb" &&
                name != folderName + ".stm")) {
      onlyItemFiles = false;
    }
  }
  if (hasMedia) {
    return;
  }
  if (!onlyItemFiles || !oldFolder) {
    result.kept << folderPath;
    return;
  }
  // An add cut before its capture moved in: the capture is still where it was.
  if (auto removed = BinFileHelper::removeItemFolder(folderPath, binRootPath); removed) {
    result.removed << folderPath;
  } else {
    result.kept << folderPath;
  }
}

void sweepNewCaptures(const QString &capturesRootPath, const timespec &startedAt,
                      BinResidueSweep::Result &result) {
  const FileDescriptor folder(::open(QFile::encodeName(capturesRootPath).constData(),
                                     O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder) {
    return;
  }
  // Unfinished recordings first: they become captures of their own (renamed, so newer than the
  // start below).
  result.recordings = PartialMovieFile::keepAbandoned(capturesRootPath);
  for (const QByteArray &name : entryNames(folder.get())) {
    struct stat info {};
    if (!entryStat(folder.get(), name.constData(), info) || !S_ISREG(info.st_mode) ||
        !untouchedSince(info, startedAt)) {
      continue;
    }
    const bool temporary = name.startsWith('.');
    // An empty file only reserved a name; a hidden one is a temporary of an atomic write.
    if (temporary || info.st_size == 0) {
      if (::unlinkat(folder.get(), name.constData(), 0) == 0) {
        result.removed << capturesRootPath + u'/' + QFile::decodeName(name);
      }
      continue;
    }
    const QString path = capturesRootPath + u'/' + QFile::decodeName(name);
    const QString extension = BinPaths::extensionOf(path);
    if (BinPaths::isMovieExtension(extension)) {
      result.recordings << path;
    } else if (extension == u"png") {
      result.images << path;
    } else if (!name.endsWith(PartialMovieFile::kSuffix)) {
      ++result.othersLeft;
    }
  }
  result.images.sort();
}

}  // namespace

BinResidueSweep::Result BinResidueSweep::sweep(const QString &binRootPath,
                                               const QString &capturesRootPath,
                                               const timespec &startedAt, std::stop_token stop) {
  Result result;
  const FileDescriptor root(::open(QFile::encodeName(binRootPath).constData(),
                                   O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (root) {
    for (const QByteArray &name : entryNames(root.get())) {
      if (stop.stop_requested()) {
        return result;
      }
      struct stat info {};
      if (BinPaths::itemNumberFromFolderName(QFile::decodeName(name)) &&
          entryStat(root.get(), name.constData(), info) && S_ISDIR(info.st_mode)) {
        sweepItemFolder(binRootPath, root.get(), name, startedAt, result);
      }
    }
  }
  sweepNewCaptures(capturesRootPath, startedAt, result);
  for (const QString &path : std::as_const(result.removed)) {
    HVLogWithPrefix(LogCategory::Bin, "Removed what an interrupted add left: %s", qPrintable(path));
  }
  for (const QString &path : std::as_const(result.kept)) {
    HVLogWithPrefix(LogCategory::Bin, "Left as it is: %s holds no capture but files of its own",
                    qPrintable(path));
  }
  for (const QString &path : std::as_const(result.recordings)) {
    HVLogWithPrefix(LogCategory::Bin, "A recording of an earlier run waits in New Captures: %s",
                    qPrintable(path));
  }
  for (const QString &path : std::as_const(result.images)) {
    HVLogWithPrefix(LogCategory::Bin, "An image of an earlier run waits in New Captures: %s",
                    qPrintable(path));
  }
  if (result.othersLeft > 0) {
    HVLogWithPrefix(LogCategory::Bin, "%d other files are left in %s", result.othersLeft,
                    qPrintable(capturesRootPath));
  }
  return result;
}

}  // namespace vesk
