/*
 * Turns clock readings into countdown steps. The first tick() only records the start time. Later
 * ticks map the elapsed seconds to a number through numberFor and pair it with the microphone text
 * for the MuteAudio value read at that tick.
 */
#include "capture/frame/RecordingCountdown.h"

#include "core/Localization.h"

namespace vesk {
namespace {
constexpr double kCountdownSeconds = 2.9;
}

RecordingCountdown::RecordingCountdown(Clock clock, MuteAudioReader muteAudio)
    : mClock(std::move(clock)), mMuteAudio(std::move(muteAudio)) {}

QString RecordingCountdown::numberFor(double elapsed) {
  // Each boundary belongs to the higher number: exactly 1.0 s still shows "3", and exactly 2.0 s
  // still shows "2".
  if (elapsed <= 1.0) return QStringLiteral("3");
  if (elapsed <= 2.0) return QStringLiteral("2");
  return QStringLiteral("1");
}

QString RecordingCountdown::microphoneText(long long muteAudio) {
  switch (muteAudio) {
    case 0: return localizedString("Mic on", "Vesk");
    case 1: return localizedString("Muted", "Vesk");
    case 2: return localizedString("No Mic detected", "Vesk");
    default: return {};
  }
}

long long RecordingCountdown::shownMuteAudio(long long muteAudio, bool haveSoundInput) {
  return muteAudio == 0 && !haveSoundInput ? 2 : muteAudio;
}

std::optional<RecordingCountdown::Step> RecordingCountdown::tick() {
  if (mFinished) return std::nullopt;
  const double now = mClock();
  if (!mStart) {
    mStart = now;
    return std::nullopt;
  }
  const double elapsed = now - *mStart;
  // The test is strictly greater than, so an elapsed time of exactly 2.9 s still returns a "1"
  // step.
  if (elapsed > kCountdownSeconds) {
    mFinished = true;
    return std::nullopt;
  }
  // Without a reader the value is 0, which shows "Mic on".
  const long long muteAudio = mMuteAudio ? mMuteAudio() : 0;
  return Step{numberFor(elapsed), microphoneText(muteAudio), muteAudio};
}

}  // namespace vesk
