#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vesk {

// Replaces the microphone's samples when the sound is muted and, for QuickTime recordings, while
// the microphone still delivers digital silence at the start, so the movie's sound track is never
// empty (some players and hosts drop an all-zero track). The replacement is a faint noise with
// exactly as many samples as the buffer it replaces, so the track keeps its length and never
// drifts from the picture. The audio thread filters; `setMute` may come from any thread.
class SubstituteSamples {
 public:
  enum class SilentStart { Keep, Replace };
  // Buffers with sound that must pass before silence is no longer replaced.
  static constexpr int kSoundBuffersBeforeSilencePasses = 36;

  explicit SubstituteSamples(SilentStart silentStart);

  void setMute(bool muted) { mMuted.store(muted, std::memory_order_relaxed); }
  bool isMuted() const { return mMuted.load(std::memory_order_relaxed); }

  // The samples to record for a buffer of `count` samples: the buffer itself or the substitute.
  std::span<const std::int16_t> filter(const std::int16_t *samples, std::size_t count);
  int soundBuffersSeen() const { return mSoundBuffers; }

 private:
  std::span<const std::int16_t> substitute(std::size_t count);

  SilentStart mSilentStart;
  std::atomic<bool> mMuted{false};
  int mSoundBuffers = 0;
  std::vector<std::int16_t> mPattern;
  std::vector<std::int16_t> mOut;
  std::size_t mPhase = 0;
};

}  // namespace vesk
