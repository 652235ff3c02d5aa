/*
 * Converts account pictures to and from stored bytes. Encoding uses TIFF when a TIFF writer is
 * present, and PNG otherwise. Decoding accepts any format Qt can read and stretches the picture to
 * a square without keeping its aspect ratio.
 */
#include "destinations/ProfileIconData.h"

#include <QBuffer>
#include <QImageWriter>

namespace vesk::ProfileIconData {

QByteArray imageData(const QImage &image) {
  if (image.isNull()) return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  const bool tiff = QImageWriter::supportedImageFormats().contains("tiff");
  if (!image.save(&buffer, tiff ? "TIFF" : "PNG")) return {};
  return bytes;
}

QImage image(const QByteArray &data, int size) {
  if (data.isEmpty()) return {};
  const QImage read = QImage::fromData(data);
  if (read.isNull()) return {};
  return read.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace vesk::ProfileIconData
