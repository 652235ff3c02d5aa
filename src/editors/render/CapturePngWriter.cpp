#include "editors/render/CapturePngWriter.h"

#include "platform/AtomicFile.h"

#include <QBuffer>
#include <QImageWriter>

namespace vesk::CapturePngWriter {

std::expected<void, QString> write(const QImage &image, const QString &path) {
  if (image.isNull()) {
    return std::unexpected(QStringLiteral("there is no image to save"));
  }
  QByteArray data;
  {
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Quality 80 is zlib level 1: captures are large and saved on every share.
    writer.setQuality(80);
    if (!writer.write(image)) {
      return std::unexpected(writer.errorString());
    }
  }
  return AtomicFile::write(path, data, 0644);
}

}  // namespace vesk::CapturePngWriter
