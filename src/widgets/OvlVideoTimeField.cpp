/*
 * Shows elapsed and maximum recording time, as text made from frame counts and a frame rate.
 */
#include "widgets/OvlVideoTimeField.h"

namespace vesk {

OvlVideoTimeField::OvlVideoTimeField(QWidget *parent) : QLabel(parent) {
  setObjectName(QStringLiteral("OvlVideoTimeField"));
}

QString OvlVideoTimeField::timeText(unsigned frames, unsigned frameRate) {
  const unsigned seconds = frameRate == 0 ? 0 : frames / frameRate;
  // Example: 3750 frames at 30 give 125 s, shown as 2:05; %.2u pads the seconds to two digits.
  return QString::asprintf("%u:%.2u", seconds / 60, seconds % 60);
}

void OvlVideoTimeField::setFrameCount(unsigned frameCount) {
  if (frameCount == mFrameCount) return;
  mFrameCount = frameCount;
  updateText();
}

void OvlVideoTimeField::setFrameLimit(unsigned frameLimit, unsigned frameRate) {
  // The rate is stored before updateText, so the elapsed part uses it too.
  mFrameRate = frameRate;
  mMaximumTimeText = timeText(frameLimit, frameRate);
  updateText();
}

void OvlVideoTimeField::updateText() {
  setText(QStringLiteral("%1 / %2").arg(timeText(mFrameCount, mFrameRate), mMaximumTimeText));
}

}  // namespace vesk
