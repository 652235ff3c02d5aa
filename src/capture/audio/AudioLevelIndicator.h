#pragma once

#include <QProgressBar>

#include <optional>

namespace vesk {

// Maps a level in decibels onto the 15 steps of a level meter: -36 dB is empty, 0 dB full, (d + 36)
// / 36 x 15 between (not clamped; the meter clamps). Nothing for a value that is not a number.
namespace DecibelToAudioLevelTransformer {
inline constexpr double kMaximumLevel = 15;
std::optional<double> transformedValue(std::optional<double> decibels);
}  // namespace DecibelToAudioLevelTransformer

// A level meter of 15 steps lit from the left (green, then yellow, then red). Its accessible value
// is the level in tenths of a step (0 to 150). In the muted display the steps show greyed over a
// crossed-out bar. A click on it goes to the row it sits in, so clicking a meter picks its device.
class AudioLevelIndicator : public QProgressBar {
  Q_OBJECT
 public:
  explicit AudioLevelIndicator(QWidget *parent = nullptr);

  // The level in steps (0 to 15), clamped.
  void setLevel(double steps);
  double level() const { return value() / 10.0; }
  bool mutedDisplay() const { return mMutedDisplay; }
  void setMutedDisplay(bool muted);

  // How many of the steps a level lights.
  static int litSteps(double steps);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;

 private:
  bool mMutedDisplay = false;
};

}  // namespace vesk
