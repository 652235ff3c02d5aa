#pragma once

#include <QRect>
#include <QSize>

namespace vesk {

// Where the record bar's controls sit (widget coordinates of its background strip, y down), with
// the webcam button shown or hidden. Every place comes from this one table, so showing and hiding
// the webcam button any number of times always lands the buttons on the same spots.
struct RecordBarLayout {
  enum class Webcam { Shown, Hidden };

  static constexpr int kButtonStep = 44;   // one button and its gap: the room the webcam takes
  static constexpr int kButtonWidth = 40;
  static constexpr int kButtonHeight = 30;
  static constexpr int kTimeWidth = 84;
  static constexpr int kMargin = 8;        // around the background strip in the window

  QRect stop, pause, webcam, mute, redo, cancel;
  QRect timeField;
  QRect progressView;   // the per-minute bar, also the tooltip line
  QSize background;     // the strip holding all of them
  QSize window;

  static RecordBarLayout forWebcam(Webcam webcam);
};

}  // namespace vesk
