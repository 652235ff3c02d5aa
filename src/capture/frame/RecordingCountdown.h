#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace vesk {

// The "3", "2", "1" before a recording, counted on a clock the owner gives (seconds, any origin):
// the first tick only notes the start; after that "3" up to 1 s, "2" up to 2 s, "1" until 2.9 s,
// then it is finished (about three seconds from the first tick). Each shown number carries the
// microphone's state, read from the MuteAudio setting at that tick. No widgets; tests drive it with
// their own clock.
class RecordingCountdown {
 public:
  using Clock = std::function<double()>;
  using MuteAudioReader = std::function<long long()>;

  struct Step {
    QString number;           // "3", "2" or "1"
    QString additionalText;   // "Mic on", "Muted", "No Mic detected" or empty
    long long muteAudio = 0;  // the MuteAudio value the text stands for (its colour)
  };

  RecordingCountdown(Clock clock, MuteAudioReader muteAudio);

  // One tick of the countdown timer: what to show now, or nothing (the first tick, and once
  // finished).
  std::optional<Step> tick();
  bool isFinished() const { return mFinished; }

  static QString numberFor(double elapsedSeconds);
  // The text under the number for a MuteAudio value (0 on, 1 muted, 2 no microphone).
  static QString microphoneText(long long muteAudio);
  // The MuteAudio value to show: an unmuted setting with no sound input at all (no sound server,
  // or one without inputs) is "No Mic detected", never "Mic on".
  static long long shownMuteAudio(long long muteAudio, bool haveSoundInput);

 private:
  Clock mClock;
  MuteAudioReader mMuteAudio;
  std::optional<double> mStart;
  bool mFinished = false;
};

}  // namespace vesk
