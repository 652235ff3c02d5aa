#pragma once

#include <QString>

#include <functional>
#include <limits>
#include <vector>

class QObject;

namespace vesk {

// One sound input as the sound server lists it.
struct AudioSource {
  QString uniqueID;      // the server's name for it; what `audioDeviceID` stores
  QString displayName;   // its description, shown to the user
  bool operator==(const AudioSource &) const = default;
};

// The sound inputs the system has, read from the sound server's own list: nothing is opened to
// learn whether an input exists. GUI thread.
class AudioSourceDirectory {
 public:
  virtual ~AudioSourceDirectory() = default;
  // Every input, in the server's order; empty without a sound server.
  virtual std::vector<AudioSource> sources() = 0;
  // The system's default input; empty when there is none.
  virtual QString defaultSourceID() = 0;
  // From now on `changed` runs on the GUI thread (through `receiver`, and never once `receiver`
  // is gone) whenever an input comes or goes.
  virtual void watch(QObject *receiver, std::function<void()> changed) = 0;
};

// Live levels of sound inputs, for level meters. GUI thread.
class AudioLevelMeters {
 public:
  // What maxDecibels() gives for an input with nothing to measure.
  static constexpr float kNoLevel = std::numeric_limits<float>::lowest();

  virtual ~AudioLevelMeters() = default;
  // Measures exactly these inputs from now on (empty: none).
  virtual void setSources(const std::vector<QString> &uniqueIDs) = 0;
  // The loudest recent level of the input in decibels (0 is full scale), or kNoLevel.
  virtual float maxDecibels(const QString &uniqueID) const = 0;
};

}  // namespace vesk
