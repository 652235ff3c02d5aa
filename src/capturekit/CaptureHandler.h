#pragma once

#include "capturekit/CaptureBuffer.h"
#include "capturekit/Object.h"
#include "capturekit/RecordingError.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>

namespace vesk {

class VideoInput;
class AudioInput;

// What the recorder tells a handler about its streams before the first event.
struct VideoStreamFormat {
  tagHVNImageFormat image;     // every frame buffer has this format
  double frameRate = 10.0;     // frame slots per second of movie time
};

struct AudioStreamFormat {
  int sampleRate = 22050;      // Hz
  int channels = 1;            // samples are signed 16-bit, interleaved
};

enum class FinishMode { Keep, Discard };

// What a finished recording left. `cutShort` is set when writing failed during the recording (a
// full disk, a quota, an I/O error): the movie then holds what was written whole before the
// failure, and the error says why it ends there.
// `unnamed` is set when the movie could not take its name at the end (the disk refused the
// rename): nothing is at the output path, the movie stays under its ".partial" name for the next
// start to name, and the error says why.
struct FinishedMovie {
  std::optional<RecordingError> cutShort;
  std::optional<RecordingError> unnamed;
};

// The writer side of the recorder: receives every frame buffer and every sound buffer and writes
// the movie. Subclasses (the SWF and QuickTime writers, and the program's handlers on top of
// them) are told about frames on the recorder's video thread and about sound on its audio thread,
// possibly at the same time, and are prepared and finished on the thread that drives the recorder.
class CaptureHandler : public virtual Object {
 public:
  // Opens the movie; throws SetupException when it cannot be written.
  virtual void prepare(const VideoStreamFormat &video, const std::optional<AudioStreamFormat> &audio) = 0;
  // One frame buffer (video thread). The buffer is only borrowed for the call, except that a writer
  // may keep a reference to the last one to compare the next frame with.
  virtual void videoEvent(VideoInput *input, CaptureBuffer &buffer) = 0;
  // `frames` sample frames of interleaved signed 16-bit sound (audio thread).
  virtual void audioEvent(AudioInput *input, const std::int16_t *samples, std::size_t frames) = 0;
  // After the inputs have stopped: completes the movie at its output path (Keep), or removes what
  // was written (Discard). A movie whose writing failed is kept as far as it plays, cut short; an
  // error names what failed when nothing playable was written, and nothing is left at the output
  // path then.
  virtual std::expected<FinishedMovie, RecordingError> finish(FinishMode mode) = 0;
};

}  // namespace vesk
