/*
 * Builds history items from disk or from a new capture, and keeps each item's files in order: the
 * info file, the thumbnail and the small thumbnail. binItemWithMedia reads a stored dictionary
 * into a record and fills gaps from the media file. It then repairs thumbnails at once, or records
 * in mThumbnailsToMake which ones makeMissingThumbnails must make later. binItemWithCaptureInfo
 * writes every file for a new item. The small thumbnail is cached in mSmallThumbnail under
 * mThumbnailMutex and the byte count in an atomic; deleteFiles removes the folder only after
 * checking that the media file carries its name.
 */
#include "history/BinItem.h"

#include <QFileInfo>

#include <sys/stat.h>

#include "history/BinFileHelper.h"
#include "history/BinInfoDictionary.h"
#include "history/BinPaths.h"
#include "log/HVLog.h"

namespace vesk {

BinItem::Ptr BinItem::binItemWithMedia(const QString &mediaPath, const QVariantMap &info,
                                       std::optional<ThumbnailFiles> checked, ThumbnailRepair repair) {
  auto capture = CaptureInfo::create();
  BinInfoDictionary::applyToCaptureInfo(info, *capture);
  capture->setFilePath(mediaPath);
  // The media dates are read once when either date is missing, and used only for the missing ones.
  if (!capture->lastModified().isValid() || !capture->createDate().isValid()) {
    const MediaDates dates = getMediaDates(mediaPath);
    if (!capture->lastModified().isValid()) {
      capture->setLastModified(dates.modified);
      capture->setIsDirty(true);
    }
    if (!capture->createDate().isValid()) {
      capture->setCreateDate(dates.created);
      capture->setIsDirty(true);
    }
  }
  // Only a null title is replaced; an empty stored title is kept.
  if (capture->title().isNull()) {
    capture->setTitle(QStringLiteral("Untitled"));
    capture->setIsDirty(true);
  }
  auto item = std::make_shared<BinItem>(std::move(capture));
  // Only the stored "isDirty" key triggers a write here; a record made dirty by the dates or title
  // filled above stays dirty and is not saved. A failed write is logged, and the item is still
  // returned.
  if (info.contains(QStringLiteral("isDirty"))) {
    if (auto saved = item->saveInfoToFile(); !saved) {
      HVLogWithPrefix(LogCategory::Bin | LogCategory::Error,
                      "Could not save info for:%s   info: %s  error:%s", qPrintable(mediaPath), "",
                      qPrintable(saved.error().text));
    }
  }
  if (repair == ThumbnailRepair::Now) {
    item->repairThumbnails(checked);
    return item;
  }
  if (!checked) {
    // The files are checked now, so the bits below record their state at scan time.
    checked = item->thumbnailFiles();
  }
  if (!checked->thumbnailComplete || !checked->smallThumbnailComplete) {
    // Example: a whole thumbnail and a broken small thumbnail give 1 | 2 = 3; with both whole the
    // value stays 0 and nothing is left for later.
    item->mThumbnailsToMake = kMakeLater | (checked->thumbnailComplete ? kThumbnailWhole : 0) |
                              (checked->smallThumbnailComplete ? kSmallWhole : 0);
  }
  return item;
}

void BinItem::makeMissingThumbnails() {
  int left = mThumbnailsToMake.load();
  if (left != 0) {
    // For 3 this passes {true, false}, so only the small thumbnail is made.
    repairThumbnails(ThumbnailFiles{(left & kThumbnailWhole) != 0, (left & kSmallWhole) != 0});
    // Cleared once they are written, so needsThumbnails() is false only then.
    mThumbnailsToMake.compare_exchange_strong(left, 0);
  }
}

BinItem::ThumbnailFiles BinItem::thumbnailFiles() const {
  // The thumbnail lies beside the media file, with the extension "tmb".
  return {BinFileHelper::isCompletePng(BinPaths::replacingExtension(mediaPath(), QStringLiteral("tmb"))),
          BinFileHelper::isCompletePng(smallThumbnailPath())};
}

std::expected<BinItem::Ptr, BinError> BinItem::binItemWithCaptureInfo(
    const CaptureInfo::Ptr &capture, const QString &mediaSource) {
  auto item = std::make_shared<BinItem>(capture);
  const QString mediaPath = capture->filePath();
  QImage source;
  if (const QImage bitmap = capture->thumbNail(); !bitmap.isNull()) {
    // A video's first picture, kept as it is.
    if (auto written = saveThumbnailOf(bitmap, mediaPath); !written) {
      HVLogWithPrefix(LogCategory::Error, "Could not create thumbnail at path:%s",
                      qPrintable(BinPaths::replacingExtension(mediaPath, QStringLiteral("tmb"))));
    }
    source = bitmap;
  } else {
    // Without a bitmap the thumbnail is made from the media file, read from mediaSource when that
    // is given.
    source = makeThumbnail(mediaPath, mediaSource);
  }
  if (auto written = makeAndSaveSmallThumbnail(source, item->smallThumbnailPath()); !written) {
    HVLogWithPrefix(LogCategory::Error, "Could not create thumbnail at path:%s", qPrintable(item->smallThumbnailPath()));
  }
  // Only this failure is returned, after both thumbnails were already attempted; thumbnail
  // failures are only logged.
  if (auto saved = item->saveInfoToFile(); !saved) {
    return std::unexpected(saved.error());
  }
  return item;
}

void BinItem::repairThumbnails(std::optional<ThumbnailFiles> checked) {
  const QString mediaPath = this->mediaPath();
  if (!checked) {
    checked = thumbnailFiles();
  }
  QImage thumbnail;
  if (!checked->thumbnailComplete) {
    // The new thumbnail is passed on, so the small one is scaled from it rather than from the file
    // read back; when the thumbnail was whole, this stays null and the file is read.
    thumbnail = makeThumbnail(mediaPath);
  }
  if (!checked->smallThumbnailComplete) {
    remakeSmallThumbnail(thumbnail);
  }
}

QImage BinItem::remakeSmallThumbnail(QImage source) {
  const QString mediaPath = this->mediaPath();
  if (source.isNull()) {
    // A null source falls back to the thumbnail file and then to a new thumbnail made from the
    // media file.
    source = readThumbnailFile(BinPaths::replacingExtension(mediaPath, QStringLiteral("tmb")));
  }
  if (source.isNull()) {
    source = makeThumbnail(mediaPath);
  }
  if (auto written = makeAndSaveSmallThumbnail(source, smallThumbnailPath()); !written) {
    HVLogWithPrefix(LogCategory::Error, "Error3 initializing item %s info:%s",
                    qPrintable(mediaPath), qPrintable(written.error().text));
  }
  // Returns the scaled source rather than the written file read back, so an image is returned even
  // when the write failed.
  return memoryThumbnailFor(source);
}

QString BinItem::infoFilePath() const {
  const QFileInfo media(mediaPath());
  const QString folder = media.path();
  // Example: "/bin/12/12.png" gives "/bin/12/12.info2".
  return folder + u'/' + QFileInfo(folder).fileName() + QStringLiteral(".info2");
}

std::expected<void, BinError> BinItem::saveInfoToFile() {
  QVariantMap info = BinInfoDictionary::fromCaptureInfo(*mCaptureInfo);
  // Keeps the marker key out of the file, so reading the file back does not mark the record dirty
  // again.
  info.remove(QStringLiteral("isDirty"));
  if (auto written = BinFileHelper::writeInfoDictionary(info, infoFilePath()); !written) {
    HVLogWithPrefix(LogCategory::Bin | LogCategory::Error,
                    "Could not save info for:%s   info: %s  error:%s", qPrintable(mediaPath()),
                    qPrintable(mCaptureInfo->title()), qPrintable(written.error().text));
    return written;
  }
  // The dirty flag is cleared only after a successful write.
  mCaptureInfo->setIsDirty(false);
  return {};
}

QDateTime BinItem::mediaDate() const {
  const QDateTime date = mCaptureInfo->lastModified();
  return date.isValid() ? date : QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
}

QString BinItem::mediaName() const {
  const QString title = mCaptureInfo->title();
  return title.isNull() ? QStringLiteral("") : title;
}

QString BinItem::shareLocation() const {
  const QString location = mCaptureInfo->shareLocation();
  return location.isNull() ? QStringLiteral("Unknown") : location;
}

QString BinItem::extension() const { return BinPaths::extensionOf(mediaPath()); }

qint64 BinItem::mediaByteCount() {
  qint64 count = mMediaByteCount.load();
  // A value of -1 means not read yet; a failed stat is cached as 0 and never retried.
  if (count < 0) {
    struct stat info {};
    count = ::stat(QFile::encodeName(mediaPath()).constData(), &info) == 0 ? qint64(info.st_size) : 0;
    mMediaByteCount.store(count);
  }
  return count;
}

QImage BinItem::smallThumbnail() {
  {
    std::lock_guard lock(mThumbnailMutex);
    if (!mSmallThumbnail.isNull()) {
      return mSmallThumbnail;
    }
  }
  // Read outside the lock: the GUI thread may ask for the loaded one meanwhile. A file that is
  // missing or cannot be decoded is made again.
  QImage image = readThumbnailFile(smallThumbnailPath());
  // The file read or the remake may run on two threads at once for the same item.
  if (image.isNull()) {
    image = remakeSmallThumbnail({});
  }
  std::lock_guard lock(mThumbnailMutex);
  // Another thread may have stored an image meanwhile; that one is kept, so every caller gets the
  // same image.
  if (mSmallThumbnail.isNull()) {
    mSmallThumbnail = image;
  }
  return mSmallThumbnail;
}

QImage BinItem::smallThumbnailIfLoaded() const {
  std::lock_guard lock(mThumbnailMutex);
  return mSmallThumbnail;
}

void BinItem::unloadSmallThumbnail() {
  std::lock_guard lock(mThumbnailMutex);
  // After this, the next smallThumbnail() call reads the file again.
  mSmallThumbnail = QImage();
}

std::expected<void, BinError> BinItem::deleteFiles(const QString &binRootPath) const {
  const QString folder = QFileInfo(mediaPath()).path();
  HVLogWithPrefix(LogCategory::Bin, "Deleting folder at path:%s", qPrintable(folder));
  // Only the item's own folder: the media file must carry the folder's name.
  if (QFileInfo(mediaPath()).completeBaseName() != QFileInfo(folder).fileName()) {
    // Example: "/bin/12/12.png" passes, while "/bin/12/photo.png" is refused with NotAnItem before
    // anything is removed.
    return std::unexpected(
        BinError{BinError::Kind::NotAnItem,
                 QStringLiteral("%1 is not the media file of %2").arg(mediaPath(), folder)});
  }
  // The folder and the root go to BinFileHelper::removeItemFolder, which does the removal.
  return BinFileHelper::removeItemFolder(folder, binRootPath);
}

}  // namespace vesk
