#pragma once

// A large history on disk for the history benchmarks, made as the program leaves it after sharing.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <malloc.h>
#include <map>
#include <memory>

#include "history/BinInfoDictionary.h"
#include "history/BinItem.h"
#include "history/BinPaths.h"
#include "platform/PropertyList.h"

namespace vesk::bench {

// Bytes the program holds on the heap right now (not what the allocator keeps for reuse).
inline long heapBytesInUse() {
  const struct mallinfo2 info = mallinfo2();
  return long(info.uordblks + info.hblkhd);
}

inline void writeFile(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

// A history of `count` items as the program leaves them after sharing: a 1440 x 900 capture, its
// metadata with a profile snapshot and the destination's details, and both thumbnails. Made once
// per size; the files of the first item are copied for speed.
class History {
 public:
  explicit History(int count, bool thumbnails = true) : mThumbnails(thumbnails) {
    qputenv("XDG_DATA_HOME", QFile::encodeName(mDir.filePath("data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(mDir.filePath("cache")));
    const QString root = BinPaths::binRootPath();
    QDir().mkpath(root + "/00000001");
    QImage capture(1440, 900, QImage::Format_RGB32);
    capture.fill(qRgb(40, 90, 160));
    const QString firstMedia = root + "/00000001/00000001.png";
    capture.save(firstMedia);
    auto record = CaptureInfo::create();
    record->setFilePath(firstMedia);
    record->setSize(QSizeF(1440, 900));
    record->setTitle("Screenshot of the build page");
    record->setUrl("https://hostora.example/v/abcdef123456");
    record->setShareLocation("Hostora");
    record->setProfileGUID("6B1D2F4A-0000-4000-8000-000000000001");
    record->setProfileSpecificInfo({{"mediaSetId", "1234567"}});
    record->setProfileDictionary({{"serializationKey", "hostoraProfile"},
                                  {"profileName", "Hostora"},
                                  {"userName", "someone@example.com"},
                                  {"folderName", "Vesk"},
                                  {"isEmbed", false}});
    record->setIsAlreadyShared(true);
    record->setIsSharedToInternet(true);
    const BinItem::MediaDates dates = BinItem::getMediaDates(firstMedia);
    record->setCreateDate(dates.created);
    record->setLastModified(dates.modified);
    BinItem::binItemWithCaptureInfo(record);
    const QByteArray media = readAll(firstMedia);
    const QByteArray thumbnail = readAll(BinPaths::replacingExtension(firstMedia, "tmb"));
    const QByteArray small = readAll(BinPaths::replacingExtension(firstMedia, "stm"));
    for (int n = 2; n <= count; ++n) {
      const QString name = BinPaths::itemFolderName(n);
      const QString base = root + "/" + name + "/" + name;
      QDir().mkdir(root + "/" + name);
      writeFile(base + ".png", media);
      if (thumbnails) {
        writeFile(base + ".tmb", thumbnail);
        writeFile(base + ".stm", small);
      }
      record->setTitle(QString("Capture %1").arg(n));
      writeFile(base + ".info2", *PropertyList::toData(BinInfoDictionary::fromCaptureInfo(*record), PlistFormat::Binary));
    }
  }
  void activate() const {
    qputenv("XDG_DATA_HOME", QFile::encodeName(mDir.filePath("data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(mDir.filePath("cache")));
    if (!mThumbnails) {
      // Those the previous run made in the background are gone again.
      const QString root = BinPaths::binRootPath();
      for (const QString &name : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile::remove(root + "/" + name + "/" + name + ".tmb");
        QFile::remove(root + "/" + name + "/" + name + ".stm");
      }
    }
  }

 private:
  static QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QTemporaryDir mDir;
  bool mThumbnails = true;
};

// Made once per size and kind, kept for every benchmark of the run.
inline const History &historyOf(int count, bool thumbnails = true) {
  static std::map<std::pair<int, bool>, std::unique_ptr<History>> histories;
  auto &history = histories[{count, thumbnails}];
  if (!history) history = std::make_unique<History>(count, thumbnails);
  return *history;
}

}  // namespace vesk::bench
