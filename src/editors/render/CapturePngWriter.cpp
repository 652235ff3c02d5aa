#include "editors/render/CapturePngWriter.h"

#include "platform/PngWriter.h"

namespace vesk::CapturePngWriter {

std::expected<void, EditorError> write(const QImage &image, const QString &path) {
  if (image.isNull()) {
    return editorFailure(EditorError::Kind::NoImage, QStringLiteral("there is no image to save"));
  }
  // A fast level: captures are large and written on every share; the strips deflate in parallel.
  PngWriter::Options options;
  options.compressionLevel = 3;
  if (auto written = PngWriter::writeFile(path, image, 0644, options); !written)
    return editorFailure(EditorError::Kind::NotWritten, written.error());
  return {};
}

}  // namespace vesk::CapturePngWriter
