#pragma once

#include <QImage>
#include <QString>
#include <expected>

namespace vesk::MovieFirstFrame {

// The first picture of a movie file (MOV, MP4, SWF, ...) decoded with FFmpeg, as an RGB image of the
// movie's own size. Any thread; a file that is not a movie, has no video or cannot be decoded gives
// an error.
std::expected<QImage, QString> read(const QString &moviePath);

}  // namespace vesk::MovieFirstFrame
