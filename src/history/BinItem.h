#pragma once

#include <QDateTime>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QVariantMap>
#include <atomic>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>

#include "core/CaptureInfo.h"
#include "history/BinError.h"

namespace vesk {

// One capture in the history: its record and the files of its numbered folder (the media file,
// "<number>.info2", the thumbnail "<number>.tmb" and the small thumbnail "<number>.stm").
//
// Threads: made on the scan thread or the GUI thread; afterwards used on the GUI thread, except the
// small thumbnail, which the preloader also loads on its own thread (it is guarded), and the class
// operations, which any thread may call. The record guards its own fields.
class BinItem {
 public:
  using Ptr = std::shared_ptr<BinItem>;

  // Bounds of the thumbnail and of the small thumbnail the history window shows.
  static constexpr float kThumbnailWidth = 500;
  static constexpr float kThumbnailHeight = 375;
  static constexpr float kSmallThumbnailWidth = 250;
  static constexpr float kSmallThumbnailHeight = 187;

  // Whether an item's thumbnail files are whole, when the caller has already looked.
  struct ThumbnailFiles {
    bool thumbnailComplete = false;
    bool smallThumbnailComplete = false;
  };

  // When an item found on disk makes the thumbnails it lacks: at once, or when
  // makeMissingThumbnails() is called (the history's start-up scan leaves them to a thread of their
  // own once the history is ready, so a large history without thumbnails is ready as soon).
  enum class ThumbnailRepair { Now, Later };

  // An item found on disk: the record from the stored dictionary, missing dates and title filled
  // from the media file, the info file written again when the dictionary asks for it, and any
  // thumbnail that is missing or cut short made again (now or later).
  static Ptr binItemWithMedia(const QString &mediaPath, const QVariantMap &info,
                              std::optional<ThumbnailFiles> checked = std::nullopt,
                              ThumbnailRepair repair = ThumbnailRepair::Now);
  // A new item for a record whose file path names its place in its item folder: the thumbnails
  // (from the record's thumbnail bitmap for a video, else from the media file) and the info file
  // are written at once. `mediaSource` is where the media file still lies when it is moved into
  // place afterwards (empty: at the record's path). Failures to write thumbnails are logged; the
  // info file's failure is returned.
  static std::expected<Ptr, BinError> binItemWithCaptureInfo(const CaptureInfo::Ptr &capture,
                                                             const QString &mediaSource = {});

  explicit BinItem(CaptureInfo::Ptr capture) : mCaptureInfo(std::move(capture)) {}

  // Writes "<folder>/<folder name>.info2" atomically from the record and clears its dirty flag.
  std::expected<void, BinError> saveInfoToFile();
  QString infoFilePath() const;

  bool sameItem(const QString &mediaPath) const { return this->mediaPath() == mediaPath; }

  const CaptureInfo::Ptr &captureInfo() const { return mCaptureInfo; }
  QString mediaPath() const { return mCaptureInfo->filePath(); }
  // The last-modified date, or 1970-01-01 UTC when there is none.
  QDateTime mediaDate() const;
  QDateTime lastModDate() const { return mCaptureInfo->lastModified(); }
  QSizeF mediaSize() const { return mCaptureInfo->size(); }
  QString mediaName() const;        // the title, or ""
  QString shareLocation() const;    // the share location, or "Unknown"
  void setShareLocation(const QString &location) { mCaptureInfo->setShareLocation(location); }
  QString extension() const;
  bool isVideo() const { return mCaptureInfo->isVideo(); }
  bool isMP4() const { return mCaptureInfo->isMP4(); }
  CaptureInfo::ItemType itemType() const { return mCaptureInfo->itemType(); }
  bool isOnline() const { return mCaptureInfo->isAlreadyShared(); }
  bool requiresInternetAccess() const { return mCaptureInfo->isSharedToInternet(); }

  // The media file's size in bytes, read once and cached; 0 when it cannot be read.
  qint64 mediaByteCount();

  // The small thumbnail, loaded from its file on first use (made again when the file is missing
  // or unreadable); null when none can be had. smallThumbnailIfLoaded() never touches the disk.
  QImage smallThumbnail();
  QImage smallThumbnailIfLoaded() const;
  void unloadSmallThumbnail();
  QString smallThumbnailPath() const { return smallThumbnailPathForMediaPath(mediaPath()); }

  // True while thumbnails left for later are still to be made.
  bool needsThumbnails() const { return mThumbnailsToMake.load() != 0; }
  // Makes the thumbnails left for later (any thread; once they are made, a call does nothing).
  void makeMissingThumbnails();

  // Removes the item's folder with everything in it, but only when it is the item's own numbered
  // folder directly inside `binRootPath`.
  std::expected<void, BinError> deleteFiles(const QString &binRootPath) const;

  // Class operations (any thread).
  // A movie's thumbnail: its ".tmb" file when readable, else its first picture, else the
  // no-thumbnail artwork. Installed as the capture record's thumbnail provider.
  static QImage thumbnailForMediaAtPath(const QString &mediaPath);
  struct MediaDates {
    QDateTime created;
    QDateTime modified;
  };
  // The file's creation and modification dates; one stands in for the other when missing, and the
  // current date for both when the file has neither.
  static MediaDates getMediaDates(const QString &path);
  // Makes and writes the ".tmb" of a media file (an image scaled to fit 500 x 375; a movie's first
  // picture) and returns it; the no-thumbnail artwork, written nowhere, when none can be made. The
  // media is read from `mediaSource` when given (a file not yet in place).
  static QImage makeThumbnail(const QString &mediaPath, const QString &mediaSource = {});
  // Writes the image as PNG to the media path with the extension "tmb"; the path written.
  static std::expected<QString, BinError> saveThumbnailOf(const QImage &bitmap,
                                                          const QString &mediaPath);
  // The image scaled to fit the bounds with its aspect kept, never enlarged (single precision,
  // whole pixels truncated).
  static QImage shrinkBitmap(const QImage &bitmap, float maxWidth, float maxHeight);
  static QString smallThumbnailPathForMediaPath(const QString &mediaPath);
  // The image scaled to fit 250 x 187, written as PNG to `path`.
  static std::expected<void, BinError> makeAndSaveSmallThumbnail(const QImage &image,
                                                                 const QString &path);
  // The image scaled to fit 250 x 187, in memory.
  static QImage memoryThumbnailFor(const QImage &image);
  // The artwork shown for a capture without a thumbnail.
  static QImage noThumbnailImage();
  // A thumbnail file's picture; null when it is not a regular file, larger than a thumbnail may
  // be or not a picture. Never blocks on a FIFO in its place.
  static QImage readThumbnailFile(const QString &path);
  // The picture in a thumbnail file's bytes; null when there is none.
  static QImage thumbnailFromData(const QByteArray &data);
  // Thumbnail files larger than this are not ours.
  static constexpr qint64 kMaxThumbnailFileBytes = 16 << 20;

 private:
  // Which thumbnail files are whole now.
  ThumbnailFiles thumbnailFiles() const;
  // Makes the thumbnails that are missing or cut short.
  void repairThumbnails(std::optional<ThumbnailFiles> checked = std::nullopt);
  // Writes the small thumbnail again from `source`, else from the thumbnail file, else from a new
  // thumbnail, and returns it.
  QImage remakeSmallThumbnail(QImage source);

  CaptureInfo::Ptr mCaptureInfo;
  std::atomic<qint64> mMediaByteCount = -1;
  // Thumbnails left for later: kMakeLater, with kThumbnailWhole and kSmallWhole for the files
  // found whole; 0 when none are left.
  static constexpr int kMakeLater = 1, kThumbnailWhole = 2, kSmallWhole = 4;
  std::atomic<int> mThumbnailsToMake = 0;
  mutable std::mutex mThumbnailMutex;
  QImage mSmallThumbnail;   // guarded by mThumbnailMutex
};

}  // namespace vesk
