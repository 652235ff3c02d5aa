/*
 * Computes the frames of the marking windows around a recorded rectangle, and the film strips'
 * scrolling offset.
 */
#include "capture/frame/RecordingFrameGeometry.h"

namespace vesk::RecordingFrameGeometry {

std::array<QRectF, kWindowCount> windowFrames(const QRectF &r) {
  const double maxX = r.x() + r.width();
  const double maxY = r.y() + r.height();
  return {
      QRectF(r.x() - kStripWidth, r.y() - kLineHeight, kStripWidth, r.height() + 2 * kLineHeight),
      QRectF(maxX, r.y() - kLineHeight, kStripWidth, r.height() + 2 * kLineHeight),
      QRectF(r.x() - 1, r.y() - kLineHeight, r.width() + 2, kLineHeight),
      QRectF(r.x() - 1, maxY, r.width() + 2, kLineHeight),
      r,
  };
}

double nextFilmOffset(double offset) {
  const double next = offset + 2;
  // From -2 the next value is 0 and is kept; from 0 the next value would be 2, which is above 0,
  // so it wraps to -12.
  return next > 0 ? -12 : next;
}

}  // namespace vesk::RecordingFrameGeometry
