#include "capture/SubstituteSamples.h"

#include <algorithm>

namespace vesk {

SubstituteSamples::SubstituteSamples(SilentStart silentStart) : mSilentStart(silentStart) {
  // One second of noise of at most +-2 (about -84 dBFS), repeated; a fixed seed keeps it the same
  // in every movie.
  mPattern.resize(22050);
  std::uint32_t state = 0x2545F491u;
  for (auto &sample : mPattern) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    sample = std::int16_t(int(state % 5) - 2);
  }
}

std::span<const std::int16_t> SubstituteSamples::substitute(std::size_t count) {
  mOut.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    mOut[i] = mPattern[mPhase];
    mPhase = (mPhase + 1) % mPattern.size();
  }
  return mOut;
}

std::span<const std::int16_t> SubstituteSamples::filter(const std::int16_t *samples, std::size_t count) {
  if (isMuted()) return substitute(count);
  if (mSilentStart == SilentStart::Replace && mSoundBuffers < kSoundBuffersBeforeSilencePasses) {
    // Only the first half is looked at, as a cheap test; a buffer of one sample counts as silent.
    const std::size_t half = count / 2;
    const bool silent = std::all_of(samples, samples + half, [](std::int16_t s) { return s == 0; });
    if (silent) return substitute(count);
    ++mSoundBuffers;
  }
  return {samples, count};
}

}  // namespace vesk
