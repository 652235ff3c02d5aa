#pragma once

#include <QString>

namespace vesk::test {

// A null sink loaded into the test session's PulseAudio while this lives: its monitor is one more
// sound input, listed as "Monitor of <description>" with the unique ID "<name>.monitor". The
// module is unloaded on destruction, whatever the test did. GUI thread of the test.
class PulseNullSink {
 public:
  PulseNullSink(const QString &name, const QString &description);
  ~PulseNullSink();
  PulseNullSink(const PulseNullSink &) = delete;
  PulseNullSink &operator=(const PulseNullSink &) = delete;

  // False when the sound server refused it (or none runs).
  bool loaded() const { return !mModule.isEmpty(); }

 private:
  QString mModule;   // the module's index, as pactl printed it
};

}  // namespace vesk::test
