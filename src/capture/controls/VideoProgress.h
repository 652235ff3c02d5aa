#pragma once

#include <QColor>
#include <QRectF>
#include <vector>

namespace vesk {

// The record bar's progress toward the recording limit, without a widget: one segment per minute
// of the limit, each filling second by second, and the colour of the elapsed part, which pulses red
// from the warning limit on. A frame rate of 0 counts as 10 and a limit shorter than a minute is
// one segment spanning it, so nothing here divides by zero.
namespace VideoProgress {

inline constexpr int kDefaultFrameRate = 10;
inline constexpr double kSegmentY = 5;
inline constexpr double kSegmentHeight = 4;

struct Segment {
  QRectF filled;   // empty when nothing of it has elapsed
  QRectF grey;     // empty when it has fully elapsed
};

// The rate actually used (0 becomes 10).
int effectiveFrameRate(int frameRate);
// Whole minutes of the limit, at least 1.
int segmentCount(int frameLimit, int frameRate);
// The segments in a bar `barWidth` wide (y up from the bar's bottom: 4 points high at y = 5),
// placed every width + 1 points from x = 0.
std::vector<Segment> segments(int frameCount, int frameLimit, int frameRate, double barWidth);
// Amber until the warning limit; from it on red whose saturation swings between 1.0 and 0.6 over
// 2p frames, p being 10 in seconds 0-39 of each minute and 5 in seconds 40-59.
QColor progressColor(int frameCount, int warningLimit, int frameRate);

}  // namespace VideoProgress
}  // namespace vesk
