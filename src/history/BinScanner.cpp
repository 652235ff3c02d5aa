#include "history/BinScanner.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

#include "history/BinFileHelper.h"
#include "history/BinPaths.h"
#include "log/HVLog.h"
#include "platform/AtomicFile.h"
#include "platform/FileUtilities.h"
#include "platform/UsableCores.h"

namespace vesk {

namespace {

// A history is read by at most this many threads, each taking at least this many items.
constexpr std::size_t kMaxScanThreads = 4;
constexpr std::size_t kItemsPerThread = 256;

bool isRegularFileAt(int folderFd, const QByteArray &name) {
  struct stat info {};
  return ::fstatat(folderFd, name.constData(), &info, 0) == 0 && S_ISREG(info.st_mode);
}

// The media file's name in an open item folder: "<name>.png", else ".swf", ".mp4", ".mov".
QByteArray mediaNameAt(int folderFd, const QByteArray &folderName) {
  for (const char *extension : {".png", ".swf", ".mp4", ".mov"}) {
    const QByteArray name = folderName + extension;
    if (isRegularFileAt(folderFd, name)) {
      return name;
    }
  }
  return {};
}

// The item's stored dictionary. An unreadable file is kept aside and the item rebuilt from its
// media file; the dirty mark has the new file written at once.
QVariantMap readInfo(const QString &infoPath, const std::expected<QVariantMap, BinError> &info) {
  if (info) {
    return *info;
  }
  HVLogWithPrefix(LogCategory::Bin | LogCategory::Error, "Unreadable history info %s: %s",
                  qPrintable(infoPath), qPrintable(info.error().text));
  if (auto aside = AtomicFile::keepAside(infoPath); !aside) {
    HVLogWithPrefix(LogCategory::Error, "Could not keep %s aside: %s", qPrintable(infoPath), qPrintable(aside.error()));
  }
  return {{QStringLiteral("isDirty"), true}};
}

}  // namespace

BinScanner::Result BinScanner::scan(const QString &binRootPath, const QSet<QString> &heldMediaPaths,
                                    std::stop_token stop, std::atomic<int> *itemsRead) {
  Result result;
  const QFileInfo root(binRootPath);
  if (root.exists() && !root.isDir()) {
    result.rootIsNotAFolder = true;
    return result;
  }
  struct Found {
    QString media;
    QString infoPath;
    bool held = false;
  };
  std::vector<Found> found;
  for (const QString &infoPath : BinFileHelper::binFilePathsOfType(QStringLiteral("info2"), binRootPath)) {
    // Every folder that holds its own record is an item, whatever its name, once its media file is
    // found below.
    found.push_back({QString(), infoPath});
  }

  // Reading an item is independent of every other (its own files only), so large histories are
  // read by a few threads, each taking a stretch of the listing; the order of the listing is kept.
  std::vector<BinItem::Ptr> items(found.size());
  const std::size_t workers =
      std::clamp<std::size_t>(usableCores(), 1, kMaxScanThreads);
  const std::size_t stretch = std::max<std::size_t>(kItemsPerThread, (found.size() + workers - 1) / workers);
  const FileDescriptor rootFd(::open(QFile::encodeName(binRootPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const auto readStretch = [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end && rootFd && !stop.stop_requested(); ++i) {
      Found &entry = found[i];
      const QString folderPath = QFileInfo(entry.infoPath).path();
      const QByteArray folderName = QFile::encodeName(QFileInfo(folderPath).fileName());
      const FileDescriptor folder(
          ::openat(rootFd.get(), folderName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      const QByteArray mediaName = folder ? mediaNameAt(folder.get(), folderName) : QByteArray();
      if (mediaName.isEmpty()) {
        continue;
      }
      entry.media = folderPath + u'/' + QFile::decodeName(mediaName);
      if (heldMediaPaths.contains(entry.media)) {
        entry.held = true;
        continue;
      }
      const auto stored = BinFileHelper::infoDictionaryAt(folder.get(), folderName + ".info2");
      if (!stored && stored.error().kind == BinError::Kind::NotRead) {
        // Perhaps a passing permission or disk problem: the record may be fine, and one rebuilt
        // from the capture would lose where it was shared. Neither kept aside nor written over, the
        // item waits for a start that can read it.
        HVLogWithPrefix(LogCategory::Bin | LogCategory::Error, "History info %s left as it is: %s",
                        qPrintable(entry.infoPath), qPrintable(stored.error().text));
        continue;
      }
      const QVariantMap info = readInfo(entry.infoPath, stored);
      const BinItem::ThumbnailFiles thumbnails{BinFileHelper::isCompletePngAt(folder.get(), folderName + ".tmb"),
                                               BinFileHelper::isCompletePngAt(folder.get(), folderName + ".stm")};
      // Missing thumbnails are made once the history is ready (Bin), never while users wait.
      items[i] = BinItem::binItemWithMedia(entry.media, info, thumbnails, BinItem::ThumbnailRepair::Later);
      if (itemsRead) {
        itemsRead->fetch_add(1, std::memory_order_relaxed);
      }
    }
  };
  {
    std::vector<std::jthread> threads;
    for (std::size_t begin = stretch; begin < found.size(); begin += stretch) {
      threads.emplace_back(readStretch, begin, std::min(found.size(), begin + stretch));
    }
    readStretch(0, std::min(found.size(), stretch));
  }   // joined
  if (stop.stop_requested()) {
    result.stopped = true;
    return result;
  }
  for (std::size_t i = 0; i < found.size(); ++i) {
    // New items number on from the highest item folder name read as a number. A folder holding a
    // record without its capture (an add cut short, which the residue sweep clears) is no item and
    // raises nothing.
    if (!found[i].media.isEmpty()) {
      const QString folder = QFileInfo(found[i].infoPath).path();
      result.highestItemNumber =
          std::max(result.highestItemNumber,
                   BinPaths::numberReadFromFolderName(QFileInfo(folder).fileName()));
    }
    if (found[i].held) {
      result.seenHeldMediaPaths.insert(found[i].media);
    } else if (items[i]) {
      result.newItems.push_back(std::move(items[i]));
    }
  }
  return result;
}

}  // namespace vesk
