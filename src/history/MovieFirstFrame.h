#pragma once

#include <QImage>
#include <QString>
#include <expected>

#include "history/BinError.h"

namespace vesk::MovieFirstFrame {

// The first picture of a movie file (MOV, MP4, SWF, ...) decoded with FFmpeg, as an RGB image of
// the movie's own size. Any thread; a file that is not a movie or has no video is Unreadable, one
// whose picture cannot be decoded gives NoPicture.
std::expected<QImage, BinError> read(const QString &moviePath);

}  // namespace vesk::MovieFirstFrame
