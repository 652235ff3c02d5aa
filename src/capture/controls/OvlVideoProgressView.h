#pragma once

#include "widgets/TooltipBarView.h"

#include <QColor>

namespace vesk {

// The record bar's progress toward the recording limit: one segment per minute, filled second by
// second in amber, pulsing red from the warning limit on. It is also the bar's tooltip line: while
// it has a tooltip text it shows that instead.
class OvlVideoProgressView : public TooltipBarView {
  Q_OBJECT
 public:
  explicit OvlVideoProgressView(QWidget *parent = nullptr);

  void setVideoRecordingFrameLimit(int frameLimit, int warningLimit, int frameRate);
  // Stores the count, recomputes the colour and redisplays.
  void updateWithCurrentFrame(int frameCount);

  int videoRecordingFrameLimit() const { return mVideoRecordingFrameLimit; }
  QColor progressColor() const { return mProgressColor; }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  QColor mProgressColor;
  int mCurrentFrameCount = 0;
  int mVideoRecordingFrameLimit = 0;
  int mVideoRecordingWarningLimit = 0;
  int mVideoRecordingFrameRate = 10;
};

}  // namespace vesk
