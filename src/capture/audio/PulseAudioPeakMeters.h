#pragma once

#include "capture/audio/AudioSourceDirectory.h"

#include <atomic>
#include <map>
#include <memory>

struct pa_stream;

namespace vesk {

class PulseAudioLoop;

// Level meters over PulseAudio: one peak-detecting record stream per measured input, 25 peaks a
// second, each kept as the input's latest level. The streams record nothing else. GUI thread; the
// peaks arrive on the server connection's thread and cross as atomics.
class PulseAudioPeakMeters : public AudioLevelMeters {
 public:
  PulseAudioPeakMeters();
  ~PulseAudioPeakMeters() override;

  void setSources(const std::vector<QString> &uniqueIDs) override;
  float maxDecibels(const QString &uniqueID) const override;

  // A linear peak (1.0 full scale) in decibels; kNoLevel for silence or nothing.
  static float decibelsOfPeak(float peak);

 private:
  struct Meter {
    pa_stream *stream = nullptr;   // created and released under the loop's lock
    std::atomic<float> peak{-1.0f};   // negative: no reading yet
  };
  static void onRead(pa_stream *stream, std::size_t bytes, void *meter);
  void closeAll();

  std::unique_ptr<PulseAudioLoop> mLoop;
  bool mConnected = false;
  bool mTriedToConnect = false;
  std::map<QString, std::unique_ptr<Meter>> mMeters;
};

}  // namespace vesk
