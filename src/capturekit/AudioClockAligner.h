#pragma once

#include <cstdint>

namespace vesk {

// Keeps the sound track as long as the movie clock says it should be: before a piece of sound is
// written it is compared with the clock, and when the track would run ahead or fall behind by more
// than the tolerance (the device dropped samples, or its crystal drifts from the monotonic clock)
// silence is put in or samples are left out, so the sound never drifts from the picture.
class AudioClockAligner {
 public:
  explicit AudioClockAligner(std::uint64_t toleranceFrames) : mTolerance(toleranceFrames) {}

  struct Plan {
    std::uint64_t silenceBefore = 0;   // frames of silence to write first
    std::uint64_t dropFromStart = 0;   // frames of the piece to leave out
  };
  // For a piece of `frames` frames after which the track should hold `targetFrames`.
  Plan plan(std::uint64_t frames, std::uint64_t targetFrames) const;
  // Records what was written.
  void wrote(std::uint64_t frames) { mWritten += frames; }
  std::uint64_t written() const { return mWritten; }

 private:
  std::uint64_t mTolerance;
  std::uint64_t mWritten = 0;
};

}  // namespace vesk
