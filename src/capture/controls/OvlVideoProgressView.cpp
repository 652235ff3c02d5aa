/*
 * Paints the record bar's per-minute progress from a stored frame count, frame limit, warning
 * limit and frame rate. VideoProgress computes the segment rectangles and the colour, and this
 * view only fills them. The limits should be set before frame counts arrive, since
 * updateWithCurrentFrame uses the stored warning limit and rate.
 */
#include "capture/controls/OvlVideoProgressView.h"

#include "capture/controls/VideoProgress.h"
#include "platform/ScreenGeometry.h"

#include <QPainter>

namespace vesk {

OvlVideoProgressView::OvlVideoProgressView(QWidget *parent) : TooltipBarView(parent) {
  setObjectName(QStringLiteral("OvlVideoProgressView"));
}

void OvlVideoProgressView::setVideoRecordingFrameLimit(int frameLimit, int warningLimit, int frameRate) {
  mVideoRecordingFrameLimit = frameLimit;
  mVideoRecordingWarningLimit = warningLimit;
  mVideoRecordingFrameRate = frameRate;
  update();
}

void OvlVideoProgressView::updateWithCurrentFrame(int frameCount) {
  mCurrentFrameCount = frameCount;
  // Storing the effective rate turns an unknown rate of 0 into the default for this and every
  // later paint.
  mVideoRecordingFrameRate = VideoProgress::effectiveFrameRate(mVideoRecordingFrameRate);
  mProgressColor = VideoProgress::progressColor(frameCount, mVideoRecordingWarningLimit, mVideoRecordingFrameRate);
  update();
}

void OvlVideoProgressView::paintEvent(QPaintEvent *event) {
  // While a tooltip text is set, the base class paints it in place of the segments; clearing the
  // text brings the segments back.
  if (!text().isEmpty()) {
    TooltipBarView::paintEvent(event);
    return;
  }
  QPainter painter(this);
  for (const VideoProgress::Segment &segment :
       VideoProgress::segments(mCurrentFrameCount, mVideoRecordingFrameLimit, mVideoRecordingFrameRate, width())) {
    if (!segment.filled.isEmpty())
      painter.fillRect(ScreenGeometry::flipInView(segment.filled, height()), mProgressColor);
    if (!segment.grey.isEmpty()) painter.fillRect(ScreenGeometry::flipInView(segment.grey, height()), Qt::gray);
  }
}

}  // namespace vesk
