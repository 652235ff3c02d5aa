#include "history/BinScanner.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include "capturekit/HVLog.h"
#include "history/BinFileHelper.h"
#include "history/BinPaths.h"
#include "platform/AtomicFile.h"

namespace vesk {

namespace {

bool isRegularFile(const QString &path) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// The item's stored dictionary. An unreadable file is kept aside and the item rebuilt from its
// media file; the dirty mark has the new file written at once.
QVariantMap readInfo(const QString &infoPath) {
  auto info = BinFileHelper::infoDictionaryFromInfoFilePath(infoPath);
  if (info) {
    return *info;
  }
  HVLogWithPrefix(LogCategory::Bin | LogCategory::Error, "Unreadable history info %s: %s", qPrintable(infoPath),
                  qPrintable(info.error()));
  if (auto aside = AtomicFile::keepAside(infoPath); !aside) {
    HVLogWithPrefix(LogCategory::Error, "Could not keep %s aside: %s", qPrintable(infoPath), qPrintable(aside.error()));
  }
  return {{QStringLiteral("isDirty"), true}};
}

}  // namespace

QString BinScanner::mediaPathInItemFolder(const QString &folderPath) {
  const QString base = folderPath + u'/' + QFileInfo(folderPath).fileName() + u'.';
  for (const char *extension : {"png", "swf", "mp4", "mov"}) {
    const QString path = base + QLatin1String(extension);
    if (isRegularFile(path)) {
      return path;
    }
  }
  return {};
}

BinScanner::Result BinScanner::scan(const QString &binRootPath, const QSet<QString> &heldMediaPaths,
                                    std::stop_token stop, std::atomic<int> *itemsRead) {
  Result result;
  const QFileInfo root(binRootPath);
  if (root.exists() && !root.isDir()) {
    result.rootIsNotAFolder = true;
    return result;
  }
  for (const QString &infoPath : BinFileHelper::binFilePathsOfType(QStringLiteral("info2"), binRootPath)) {
    if (stop.stop_requested()) {
      result.stopped = true;
      return result;
    }
    const QString folder = QFileInfo(infoPath).path();
    const auto number = BinPaths::itemNumberFromFolderName(QFileInfo(folder).fileName());
    if (!number) {
      continue;   // items live only in numbered folders
    }
    result.highestItemNumber = std::max(result.highestItemNumber, *number);
    const QString media = mediaPathInItemFolder(folder);
    if (media.isEmpty()) {
      continue;
    }
    if (heldMediaPaths.contains(media)) {
      result.seenHeldMediaPaths.insert(media);
      continue;
    }
    result.newItems.push_back(BinItem::binItemWithMedia(media, readInfo(infoPath)));
    if (itemsRead) {
      itemsRead->fetch_add(1, std::memory_order_relaxed);
    }
  }
  return result;
}

}  // namespace vesk
