#include "editors/render/CapturePngWriter.h"

#include "platform/PngWriter.h"

namespace vesk::CapturePngWriter {

std::expected<void, QString> write(const QImage &image, const QString &path) {
  if (image.isNull()) {
    return std::unexpected(QStringLiteral("there is no image to save"));
  }
  // A fast level: captures are large and written on every share; the strips deflate in parallel.
  PngWriter::Options options;
  options.compressionLevel = 3;
  return PngWriter::writeFile(path, image, 0644, options);
}

}  // namespace vesk::CapturePngWriter
