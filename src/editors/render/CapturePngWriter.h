#pragma once

#include "editors/EditorError.h"

#include <QImage>
#include <QString>
#include <expected>

namespace vesk::CapturePngWriter {

// Writes the flattened capture as a PNG file, atomically (a crash or a full disk leaves the old
// file or the new one, never half of one). The one place the editors encode PNG. Any thread.
std::expected<void, EditorError> write(const QImage &image, const QString &path);

}  // namespace vesk::CapturePngWriter
