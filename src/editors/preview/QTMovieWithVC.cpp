/*
 * Answers pictures by time from one forward-only MovieDecoder. It keeps the last picture shown
 * plus one decoded picture ahead of it, and reopens the file when an earlier time is asked.
 */
#include "editors/preview/QTMovieWithVC.h"

namespace vesk {

std::expected<QTMovieWithVC, EditorError> QTMovieWithVC::initWithFile(const QString &path) {
  auto decoder = MovieDecoder::open(path, MovieDecoder::Stream::Video);
  if (!decoder) {
    return std::unexpected(decoder.error());
  }
  return QTMovieWithVC(path, std::move(*decoder));
}

std::expected<void, EditorError> QTMovieWithVC::restart() {
  auto decoder = MovieDecoder::open(mPath, MovieDecoder::Stream::Video);
  if (!decoder) {
    return std::unexpected(decoder.error());
  }
  mDecoder.emplace(std::move(*decoder));
  mPending.reset();
  mCurrent = {};
  // -1 together with a null picture marks that nothing is shown yet.
  mCurrentTime = -1;
  return {};
}

std::expected<QImage, EditorError> QTMovieWithVC::frameWithTimeStamp(double seconds) {
  // A time earlier than the current picture needs decoding again from the start.
  if (!mCurrent.isNull() && seconds < mCurrentTime) {
    if (auto restarted = restart(); !restarted) {
      return std::unexpected(restarted.error());
    }
  }
  for (;;) {
    if (!mPending) {
      auto next = mDecoder->next();
      if (!next) {
        return std::unexpected(next.error());
      }
      if (!*next) {
        break;  // the end: the last picture stays
      }
      mPending = std::move(**next);
    }
    // The first picture also answers a time before it.
    if (mPending->seconds > seconds && !mCurrent.isNull()) {
      break;
    }
    mCurrent = mPending->picture;
    mCurrentTime = mPending->seconds;
    mPending.reset();
  }
  if (mCurrent.isNull()) {
    return editorFailure(EditorError::Kind::NoStream,
                         QStringLiteral("%1 has no pictures").arg(mPath));
  }
  return mCurrent;
}

}  // namespace vesk
