#pragma once

#include <QRectF>
#include <array>

namespace vesk {

// The five windows that mark a recording on screen, for a recorded rectangle R (y-up
// global coordinates): film strips 20 points wide left and right of R, 2 above and below; lines 2
// points high below and above R, 1 beyond each side; the countdown window over R itself.
namespace RecordingFrameGeometry {

enum Window { LeftStrip = 0, RightStrip = 1, BottomLine = 2, TopLine = 3, Countdown = 4 };
inline constexpr int kWindowCount = 5;
inline constexpr double kStripWidth = 20;
inline constexpr double kLineHeight = 2;

std::array<QRectF, kWindowCount> windowFrames(const QRectF &recordingRect);

// The film strips' next vertical offset: 2 points further every tick, back to -12 past 0, so the
// tiles step through -12, -10, ..., 0 in a cycle of seven ticks.
double nextFilmOffset(double offset);

}  // namespace RecordingFrameGeometry
}  // namespace vesk
