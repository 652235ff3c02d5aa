#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <expected>
#include <optional>

#include "editors/preview/MovieDecoder.h"

namespace vesk {

// A movie that answers the picture showing at a given time, for views that draw frames themselves
// (there is no OpenGL texture context here: the frame is a QImage). Decodes forward from the last
// frame asked for and starts again from the beginning for an earlier time. Used on one thread.
class QTMovieWithVC {
 public:
  static std::expected<QTMovieWithVC, EditorError> initWithFile(const QString &path);

  // The last picture whose time is not after `seconds` (the first picture for a time before it).
  // Error: the movie cannot be decoded up to there.
  std::expected<QImage, EditorError> frameWithTimeStamp(double seconds);

  QSize naturalSize() const { return mDecoder->pictureSize(); }
  double duration() const { return mDecoder->durationSeconds(); }

 private:
  explicit QTMovieWithVC(QString path, MovieDecoder decoder)
      : mPath(std::move(path)), mDecoder(std::move(decoder)) {}
  std::expected<void, EditorError> restart();

  QString mPath;
  std::optional<MovieDecoder> mDecoder;
  std::optional<MovieDecoder::Piece> mPending;  // decoded, not yet shown
  QImage mCurrent;
  double mCurrentTime = -1;
};

}  // namespace vesk
