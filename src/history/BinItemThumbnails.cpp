// The thumbnail and date operations of history items; any thread.
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>

#include "history/BinItem.h"
#include "history/BinPaths.h"
#include "history/MovieFirstFrame.h"
#include "log/HVLog.h"
#include "platform/AtomicFile.h"
#include "platform/GuardedFileRead.h"

// Q_INIT_RESOURCE cannot be used inside a namespace, so the resource is registered from this free
// function.
static void initHistoryArt() { Q_INIT_RESOURCE(history); }

namespace vesk {

namespace {

// Encodes the image as PNG into memory. A null image or a failed encode is reported as NoPicture.
std::expected<QByteArray, BinError> pngData(const QImage &image) {
  if (image.isNull()) {
    return std::unexpected(BinError{BinError::Kind::NoPicture, QStringLiteral("no image")});
  }
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(image)) {
    return std::unexpected(BinError{BinError::Kind::NoPicture, writer.errorString()});
  }
  return data;
}

std::expected<void, BinError> writePng(const QImage &image, const QString &path) {
  auto data = pngData(image);
  if (!data) {
    return std::unexpected(data.error());
  }
  // Writes through AtomicFile with mode 0600 (owner read and write only), and reports a failure as
  // a FileSystem error.
  if (auto written = AtomicFile::write(path, *data, 0600); !written) {
    return std::unexpected(BinError{BinError::Kind::FileSystem, written.error()});
  }
  return {};
}

QDateTime fromTimestamp(const struct statx_timestamp &stamp) {
  // The nanoseconds are truncated to whole milliseconds, and the result is in UTC.
  return QDateTime::fromMSecsSinceEpoch(qint64(stamp.tv_sec) * 1000 + stamp.tv_nsec / 1000000, Qt::UTC);
}

}  // namespace

QImage BinItem::noThumbnailImage() {
  // Rendered once from our artwork; QSvgRenderer on a private QImage is safe on any thread.
  static std::once_flag once;
  static QImage image;
  std::call_once(once, [] {
    initHistoryArt();
    QSvgRenderer renderer(QStringLiteral(":/history/BinNoThumb.svg"));
    const QSize size = renderer.defaultSize();
    // If the artwork is invalid the lambda still completes, so call_once does not retry and every
    // call returns a null image.
    if (!renderer.isValid() || size.isEmpty()) {
      return;
    }
    QImage art(size, QImage::Format_ARGB32_Premultiplied);
    // The transparent fill keeps the area outside the drawing clear instead of holding
    // uninitialised pixels.
    art.fill(Qt::transparent);
    QPainter painter(&art);
    renderer.render(&painter);
    painter.end();
    image = art;
  });
  return image;
}

QImage BinItem::thumbnailFromData(const QByteArray &data) {
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // Orientation metadata is ignored, so pixels come out as stored; an unreadable buffer yields a
  // null image.
  reader.setAutoTransform(false);
  return reader.read();
}

QImage BinItem::readThumbnailFile(const QString &path) {
  // The read is capped at kMaxThumbnailFileBytes, and a failed or refused read gives a null image.
  const auto data = GuardedFileRead::read(path, kMaxThumbnailFileBytes);
  return data ? thumbnailFromData(*data) : QImage();
}

QImage BinItem::thumbnailForMediaAtPath(const QString &mediaPath) {
  // An empty path gives a null image rather than the no-thumbnail art.
  if (mediaPath.isEmpty()) {
    return {};
  }
  // Tries the saved .tmb beside the media first, then a movie's first frame, then the shared art.
  if (QImage thumbnail = readThumbnailFile(BinPaths::replacingExtension(mediaPath, QStringLiteral("tmb")));
      !thumbnail.isNull()) {
    return thumbnail;
  }
  if (auto frame = MovieFirstFrame::read(mediaPath)) {
    return *frame;
  }
  return noThumbnailImage();
}

BinItem::MediaDates BinItem::getMediaDates(const QString &path) {
  MediaDates dates;
  struct statx info {};
  if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, STATX_BTIME | STATX_MTIME, &info) == 0) {
    if (info.stx_mask & STATX_BTIME) {
      dates.created = fromTimestamp(info.stx_btime);
    }
    if (info.stx_mask & STATX_MTIME) {
      dates.modified = fromTimestamp(info.stx_mtime);
    }
  }
  // Each missing date is filled from the other. If statx fails or reports neither date, both
  // become the current time, so both are always valid.
  if (!dates.created.isValid()) {
    dates.created = dates.modified;
  }
  if (!dates.modified.isValid()) {
    dates.modified = dates.created;
  }
  if (!dates.created.isValid()) {
    dates.created = dates.modified = QDateTime::currentDateTimeUtc();
  }
  return dates;
}

QImage BinItem::makeThumbnail(const QString &mediaPath, const QString &mediaSource) {
  if (mediaPath.isEmpty()) {
    return {};
  }
  const QString readFrom = mediaSource.isEmpty() ? mediaPath : mediaSource;
  // The type comes from mediaPath even when the pixels are read from mediaSource. The comparisons
  // are exact, so only lowercase extensions match.
  const QString extension = BinPaths::extensionOf(mediaPath);
  if (extension == u"png") {
    QFile file(readFrom);
    QImageReader reader(&file);
    reader.setAutoTransform(false);
    const QImage image = GuardedFileRead::open(file) ? reader.read() : QImage();
    if (!image.isNull()) {
      // Returned also when it could not be written, so the small thumbnail can still be made.
      const QImage thumbnail = shrinkBitmap(image, kThumbnailWidth, kThumbnailHeight);
      // The save result is ignored here; saveThumbnailOf logs any failure.
      saveThumbnailOf(thumbnail, mediaPath);
      return thumbnail;
    }
  } else if (BinPaths::isMovieExtension(extension)) {
    // A movie's thumbnail is its first picture at its own size, as when it was recorded.
    if (auto frame = MovieFirstFrame::read(readFrom)) {
      saveThumbnailOf(*frame, mediaPath);
      return *frame;
    }
  }
  return noThumbnailImage();
}

std::expected<QString, BinError> BinItem::saveThumbnailOf(const QImage &bitmap,
                                                          const QString &mediaPath) {
  // The thumbnail is a PNG stored beside the media with the extension replaced by tmb.
  const QString path = BinPaths::replacingExtension(mediaPath, QStringLiteral("tmb"));
  if (auto written = writePng(bitmap, path); !written) {
    HVLogWithPrefix(LogCategory::Error, "Could not create thumbnail at path:%s", qPrintable(path));
    return std::unexpected(written.error());
  }
  HVLogWithPrefix(LogCategory::Bin, "Created thumbnail:%s", qPrintable(path));
  return path;
}

QImage BinItem::shrinkBitmap(const QImage &bitmap, float maxWidth, float maxHeight) {
  if (bitmap.isNull()) {
    return {};
  }
  const float width = float(bitmap.width());
  const float height = float(bitmap.height());
  // Fits the height first and, if that is too wide, the width. For example, 1000 x 500 into 200 x
  // 150 is 300 wide at full height, so it becomes 200 x 100.
  float targetWidth = width / height * maxHeight;
  float targetHeight = maxHeight;
  if (targetWidth > maxWidth) {
    targetWidth = maxWidth;
    targetHeight = height / width * maxWidth;
  }
  if (targetWidth > width && targetHeight > height) {
    return bitmap;   // never enlarged
  }
  // Truncates to whole pixels but never below 1, and returns the bitmap itself when the size would
  // not change.
  const QSize size(std::max(1, int(targetWidth)), std::max(1, int(targetHeight)));
  if (size == bitmap.size()) {
    return bitmap;
  }
  return bitmap.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QString BinItem::smallThumbnailPathForMediaPath(const QString &mediaPath) {
  return BinPaths::replacingExtension(mediaPath, QStringLiteral("stm"));
}

QImage BinItem::memoryThumbnailFor(const QImage &image) {
  return shrinkBitmap(image, kSmallThumbnailWidth, kSmallThumbnailHeight);
}

std::expected<void, BinError> BinItem::makeAndSaveSmallThumbnail(const QImage &image,
                                                                 const QString &path) {
  // The small thumbnail is written at the given path with the same atomic, owner-only PNG write.
  return writePng(memoryThumbnailFor(image), path);
}

}  // namespace vesk
