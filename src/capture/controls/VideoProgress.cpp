/*
 * Pure helpers for the progress bar: the effective frame rate, the number of one-minute segments,
 * each segment's filled and grey rectangles, and the progress colour.
 */
#include "capture/controls/VideoProgress.h"

#include <algorithm>
#include <cmath>

namespace vesk::VideoProgress {
namespace {
constexpr int kSecondsPerSegment = 60;
}

int effectiveFrameRate(int frameRate) { return frameRate > 0 ? frameRate : kDefaultFrameRate; }

int segmentCount(int frameLimit, int frameRate) {
  // 18000 frames at 10 fps are 1800 seconds, giving 30 segments; any limit under two minutes gives
  // one.
  const int limitSeconds = std::max(0, frameLimit) / effectiveFrameRate(frameRate);
  return std::max(1, limitSeconds / kSecondsPerSegment);
}

std::vector<Segment> segments(int frameCount, int frameLimit, int frameRate, double barWidth) {
  const int rate = effectiveFrameRate(frameRate);
  const int limitSeconds = std::max(0, frameLimit) / rate;
  const int count = segmentCount(frameLimit, rate);
  // Segments share the bar evenly with a 1-point gap; the integer division drops the remainder, so
  // 352 points over 30 segments are 11 each at a 12-point stride.
  const int width = std::max(0, int(barWidth) / count);
  const int elapsed = std::max(0, frameCount) / rate;
  std::vector<Segment> result;
  result.reserve(std::size_t(count));
  for (int i = 0; i < count; ++i) {
    // A limit under a minute is one segment spanning the whole limit.
    const int span = count == 1 && limitSeconds > 0 && limitSeconds < kSecondsPerSegment ? limitSeconds
                                                                                          : kSecondsPerSegment;
    // 75 seconds elapsed leave segment 0 full and segment 1 at 15 of 60 seconds, filled 15 × 11 /
    // 60 = 2 points after integer division.
    const int into = std::clamp(elapsed - i * kSecondsPerSegment, 0, span);
    const int filledWidth = into * width / span;
    const double x = i * (width + 1);
    Segment segment;
    if (filledWidth > 0) segment.filled = QRectF(x, kSegmentY, filledWidth, kSegmentHeight);
    if (filledWidth < width) segment.grey = QRectF(x + filledWidth, kSegmentY, width - filledWidth, kSegmentHeight);
    result.push_back(segment);
  }
  return result;
}

QColor progressColor(int frameCount, int warningLimit, int frameRate) {
  const int rate = effectiveFrameRate(frameRate);
  // Below the warning limit the colour is a fixed amber, whatever the rate.
  if (frameCount < warningLimit) return QColor::fromRgbF(1.0f, 0.812f, 0.043f, 1.0f);
  const int secondInMinute = (std::max(0, frameCount) / rate) % 60;
  // The pulse period is 10 frames in the first 40 seconds of each minute and 5 frames in the last
  // 20, so it pulses faster as the minute ends.
  const double p = secondInMinute < 40 ? 10 : 5;
  const double phase = std::fmod(double(frameCount), 2 * p);
  // Triangle wave from 0 to p and back: p 10 and frame 13 give phase 13, t 7 and saturation 1 −
  // 0.4 × 0.7 = 0.72, so the red ranges from full to 0.6.
  const double t = phase < p ? phase : 2 * p - phase;
  return QColor::fromHsvF(0.0f, float(1.0 - 0.4 * t / p), 1.0f, 1.0f);
}

}  // namespace vesk::VideoProgress
