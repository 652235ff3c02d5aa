/*
 * Computes every rectangle of the record bar from fixed constants in one pass, so a layout depends
 * only on whether the webcam button is shown.
 */
#include "capture/controls/RecordBarLayout.h"

namespace vesk {

RecordBarLayout RecordBarLayout::forWebcam(Webcam webcam) {
  RecordBarLayout layout;
  int slot = 0;
  // Each call takes the next slot 44 points further right: stop at x 4, pause at 48, then the
  // webcam at 92 when shown, else mute at 92.
  const auto next = [&slot] { return QRect(4 + kButtonStep * slot++, 4, kButtonWidth, kButtonHeight); };
  layout.stop = next();
  layout.pause = next();
  if (webcam == Webcam::Shown) layout.webcam = next();
  layout.mute = next();
  layout.redo = next();
  layout.cancel = next();
  // With the webcam shown six slots are used, so the buttons end at 4 + 44 × 6 = 268; with it
  // hidden they end at 224.
  const int buttonsEnd = 4 + kButtonStep * slot;
  layout.timeField = QRect(buttonsEnd + 2, 4, kTimeWidth, kButtonHeight);
  // Shown: the time field spans 270 to 353, so the strip is 353 + 1 + 6 = 360 wide and the window
  // 376 by 62.
  layout.background = QSize(layout.timeField.right() + 1 + 6, 50);
  layout.progressView = QRect(4, 36, layout.background.width() - 8, 14);
  layout.window = QSize(layout.background.width() + 2 * kMargin, layout.background.height() + 12);
  return layout;
}

}  // namespace vesk
