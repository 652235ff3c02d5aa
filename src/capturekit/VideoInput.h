#pragma once

#include "capturekit/CaptureHandler.h"
#include "capturekit/Object.h"
#include "capturekit/RecordingClock.h"

namespace vesk {

// A source of frame buffers for the recorder.
class VideoInput : public virtual Object {
 public:
  virtual VideoStreamFormat streamFormat() const = 0;
  // Allocates what the input needs (throws SetupException), before the recording starts.
  virtual void prepare() = 0;
  // Starts delivering buffers to `handler` on the input's own threads, paced by `clock`; called
  // before the clock starts, the input waits for it.
  virtual void start(const RecordingClock &clock, CaptureHandler &handler) = 0;
  // Stops and joins; every buffer taken before has been delivered when it returns.
  virtual void stop() = 0;
  // Frame slots missed because the writer was behind or a grab failed.
  virtual std::int64_t missedFrames() const = 0;
};

}  // namespace vesk
