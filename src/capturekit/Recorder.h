#pragma once

#include "capturekit/AudioClockAligner.h"
#include "capturekit/AudioInput.h"
#include "capturekit/CaptureHandler.h"
#include "capturekit/ObjectRef.h"
#include "capturekit/RecordingClock.h"
#include "capturekit/RecordingError.h"
#include "capturekit/VideoInput.h"

#include <QString>

#include <expected>
#include <mutex>
#include <vector>

namespace vesk {

// One recording: a video input and an optional audio input feeding one capture handler, run by one
// movie clock. The driving thread (the GUI thread in the program) builds it, prepares, starts,
// pauses, resumes and stops it; the inputs deliver on their own threads. Sound is fitted to the
// clock on its way to the handler: what was captured before the start or during a pause is left
// out, and the track is kept within 40 ms of the clock.
class Recorder : public Object {
 public:
  enum class State { Building, Prepared, Recording, Paused, Stopped };

  explicit Recorder(ObjectRef<CaptureHandler> handler);
  ~Recorder() override;

  void addVideoInput(ObjectRef<VideoInput> input);
  void addAudioInput(ObjectRef<AudioInput> input);

  // Allocates buffers, opens the sound device and the movie; the error says what could not be set
  // up (the recorder stays unprepared).
  std::expected<void, RecordingError> prepareRecording();
  void startRecording();
  void pauseRecording();
  void unpauseRecording();
  // Stops the inputs and finishes the movie (Keep; cut short where writing failed) or removes it
  // (Discard). Safe in any state.
  std::expected<FinishedMovie, RecordingError> stopRecording(FinishMode mode = FinishMode::Keep);

  State state() const { return mState; }
  const RecordingClock &clock() const { return mClock; }
  std::int64_t missedFrames() const { return mVideo ? mVideo->missedFrames() : 0; }
  // Frames of silence put in and left out to keep the sound on the clock (for the benchmarks).
  std::uint64_t soundFramesPadded() const { return mPadded; }
  std::uint64_t soundFramesDropped() const { return mDropped; }

 private:
  void onSound(const std::int16_t *samples, std::size_t frames, RecordingClock::Clock::time_point capturedUntil);

  ObjectRef<CaptureHandler> mHandler;
  ObjectRef<VideoInput> mVideo;
  ObjectRef<AudioInput> mAudio;
  RecordingClock mClock;
  State mState = State::Building;

  // Audio thread only.
  AudioStreamFormat mSoundFormat;
  AudioClockAligner mAligner{0};
  std::vector<std::int16_t> mSilence;
  std::uint64_t mPadded = 0;
  std::uint64_t mDropped = 0;
};

}  // namespace vesk
