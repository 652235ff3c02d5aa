#pragma once

#include "capturekit/CaptureHandler.h"
#include "capturekit/Object.h"

#include <chrono>
#include <functional>

namespace vesk {

// A source of sound for the recorder: delivers interleaved signed 16-bit samples with the moment
// the last of them was captured, on its own thread.
class AudioInput : public virtual Object {
 public:
  using Sink = std::function<void(const std::int16_t *samples, std::size_t frames,
                                  std::chrono::steady_clock::time_point capturedUntil)>;

  virtual AudioStreamFormat streamFormat() const = 0;
  // Opens the device (throws SetupException), so the recording starts without a device delay.
  virtual void open() = 0;
  // Returns once the device delivers sound (or after a short limit): a stream is ready well before
  // its source sends the first sound (0.6 s on a busy sound server), and a recording started in
  // between would begin with silence. At once when it is already flowing.
  virtual void waitUntilFlowing() {}
  // Starts delivering to `sink`; sound before this call is dropped.
  virtual void start(Sink sink) = 0;
  // Stops; no call to the sink follows its return.
  virtual void stop() = 0;
};

}  // namespace vesk
