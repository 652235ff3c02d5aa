/*
 * Adds a new piece to the frames written so far and compares the sum with the clock's target,
 * planning silence to insert or frames to drop beyond the tolerance.
 */
#include "capturekit/AudioClockAligner.h"

#include <algorithm>

namespace vesk {

AudioClockAligner::Plan AudioClockAligner::plan(std::uint64_t frames, std::uint64_t targetFrames) const {
  const std::uint64_t after = mWritten + frames;
  if (after + mTolerance < targetFrames) return {targetFrames - after, 0};
  if (after > targetFrames + mTolerance) return {0, std::min(frames, after - targetFrames)};
  return {};
}

}  // namespace vesk
