#include "capturekit/Recorder.h"

#include "capturekit/HVNException.h"
#include "log/HVLog.h"

#include <cmath>

namespace vesk {

Recorder::Recorder(ObjectRef<CaptureHandler> handler) : mHandler(std::move(handler)) {}

Recorder::~Recorder() {
  if (mState != State::Stopped && mState != State::Building) stopRecording(FinishMode::Discard);
}

void Recorder::addVideoInput(ObjectRef<VideoInput> input) { mVideo = std::move(input); }

void Recorder::addAudioInput(ObjectRef<AudioInput> input) { mAudio = std::move(input); }

std::expected<void, RecordingError> Recorder::prepareRecording() {
  if (mState != State::Building)
    return recordingFailure(RecordingError::Kind::NotPrepared,
                            QStringLiteral("The recorder was already prepared."));
  if (!mVideo || !mHandler)
    return recordingFailure(RecordingError::Kind::NotPrepared,
                            QStringLiteral("The recorder has no video input."));
  // The inputs and handlers of the capture kit report set-up failures by SetupException.
  try {
    mVideo->prepare();
    std::optional<AudioStreamFormat> sound;
    if (mAudio) {
      mAudio->open();
      sound = mSoundFormat = mAudio->streamFormat();
      mAligner = AudioClockAligner(std::uint64_t(mSoundFormat.sampleRate) * 40 / 1000);
    }
    mHandler->prepare(mVideo->streamFormat(), sound);
  } catch (const HVNException &e) {
    // The code in what() is for the log; the user reads the message alone.
    HVLogWithPrefix(LogCategory::Error, "Recording set-up failed: %s", e.what());
    return recordingFailure(RecordingError::Kind::SetupFailed, QString::fromStdString(e.message()));
  }
  mState = State::Prepared;
  return {};
}

void Recorder::startRecording() {
  if (mState != State::Prepared) return;
  // Started right after the preparation (no countdown between), the sound may not flow yet.
  if (mAudio) mAudio->waitUntilFlowing();
  // The capture threads start first and wait for the clock: a thread that takes longer than a
  // frame to start under load would otherwise miss the first frame slot.
  mVideo->start(mClock, *mHandler);
  mClock.start();
  if (mAudio)
    mAudio->start([this](const std::int16_t *samples, std::size_t frames, RecordingClock::Clock::time_point until) {
      onSound(samples, frames, until);
    });
  mState = State::Recording;
}

void Recorder::pauseRecording() {
  if (mState != State::Recording) return;
  mClock.pause();
  mState = State::Paused;
}

void Recorder::unpauseRecording() {
  if (mState != State::Paused) return;
  mClock.resume();
  mState = State::Recording;
}

std::expected<FinishedMovie, RecordingError> Recorder::stopRecording(FinishMode mode) {
  if (mState == State::Stopped) return {};
  const bool started = mState != State::Building;
  mClock.stop();
  if (mVideo) mVideo->stop();
  if (mAudio) mAudio->stop();
  mState = State::Stopped;
  if (!started)
    return recordingFailure(RecordingError::Kind::NotPrepared,
                            QStringLiteral("The recording was never prepared"));
  return mHandler->finish(mode);
}

void Recorder::onSound(const std::int16_t *samples, std::size_t frames, RecordingClock::Clock::time_point until) {
  const int channels = mSoundFormat.channels;
  const double rate = mSoundFormat.sampleRate;
  const auto from = until - std::chrono::duration_cast<RecordingClock::Clock::duration>(
                                std::chrono::duration<double>(double(frames) / rate));
  // Only the part captured while the clock ran belongs in the movie: the end of the piece when the
  // recording started or resumed during it, its beginning when it was paused during it.
  auto live = std::size_t(std::llround(mClock.movieTimeBetween(from, until) * rate));
  live = std::min(live, frames);
  if (live == 0) return;
  if (live < frames && mClock.movieTimeAt(until) > mClock.movieTimeAt(until - std::chrono::milliseconds(1)))
    samples += (frames - live) * std::size_t(channels);
  frames = live;

  const auto target = std::uint64_t(std::llround(mClock.movieTimeAt(until) * rate));
  const AudioClockAligner::Plan plan = mAligner.plan(frames, target);
  if (plan.silenceBefore) {
    mSilence.assign(std::size_t(plan.silenceBefore) * std::size_t(channels), 0);
    mHandler->audioEvent(mAudio.get(), mSilence.data(), std::size_t(plan.silenceBefore));
    mAligner.wrote(plan.silenceBefore);
    mPadded += plan.silenceBefore;
  }
  samples += std::size_t(plan.dropFromStart) * std::size_t(channels);
  frames -= std::size_t(plan.dropFromStart);
  mDropped += plan.dropFromStart;
  if (frames == 0) return;
  mHandler->audioEvent(mAudio.get(), samples, frames);
  mAligner.wrote(frames);
}

}  // namespace vesk
