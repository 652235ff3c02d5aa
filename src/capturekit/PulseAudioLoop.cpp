/*
 * Owns a PulseAudio threaded main loop and its context. connect() loads the library, creates both,
 * starts the loop's thread, and waits under the loop's lock until the context is ready or has
 * failed; the context's state callback wakes that wait. Lock holds the loop's lock for a scope and
 * holds nothing for a loop whose main loop was never created. The destructor disconnects the
 * context under the lock, then stops the thread and frees the loop, and copes with a connect()
 * that failed part-way.
 */
#include "capturekit/PulseAudioLoop.h"

#include "capturekit/PulseAudioLibrary.h"

namespace vesk {
namespace {

// Runs on the loop's thread at each context state change and wakes connect()'s wait.
void signalLoop(pa_context *, void *mainloop) {
  pulseAudio().pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(mainloop), 0);
}

}  // namespace

PulseAudioLoop::PulseAudioLoop() = default;

PulseAudioLoop::~PulseAudioLoop() {
  if (mContext) {
    pulseAudio().pa_threaded_mainloop_lock(mMainloop);
    pulseAudio().pa_context_set_state_callback(mContext, nullptr, nullptr);
    pulseAudio().pa_context_disconnect(mContext);
    pulseAudio().pa_context_unref(mContext);
    pulseAudio().pa_threaded_mainloop_unlock(mMainloop);
  }
  // The thread is stopped only after the lock is released, because pa_threaded_mainloop_stop must
  // not be called with it held.
  if (mRunning) pulseAudio().pa_threaded_mainloop_stop(mMainloop);
  if (mMainloop) pulseAudio().pa_threaded_mainloop_free(mMainloop);
}

std::expected<void, RecordingError> PulseAudioLoop::connect(const char *applicationName) {
  if (const auto loaded = PulseAudioLibrary::load(); !loaded)
    return recordingFailure(RecordingError::Kind::SoundServer, loaded.error().text);
  if (!mMainloop) mMainloop = pulseAudio().pa_threaded_mainloop_new();
  if (!mMainloop)
    return recordingFailure(RecordingError::Kind::OutOfMemory, QStringLiteral("Out of memory"));
  mContext = pulseAudio().pa_context_new(pulseAudio().pa_threaded_mainloop_get_api(mMainloop),
                                         applicationName);
  if (!mContext)
    return recordingFailure(RecordingError::Kind::OutOfMemory, QStringLiteral("Out of memory"));
  pulseAudio().pa_context_set_state_callback(mContext, &signalLoop, mMainloop);
  // PA_CONTEXT_NOAUTOSPAWN starts no server when none is running, so connecting fails instead.
  if (pulseAudio().pa_context_connect(mContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
    return recordingFailure(
        RecordingError::Kind::SoundServer,
        QString::fromUtf8(pulseAudio().pa_strerror(pulseAudio().pa_context_errno(mContext))));
  // The lock is taken before the thread starts, so no state change can be signalled before the
  // wait below begins.
  pulseAudio().pa_threaded_mainloop_lock(mMainloop);
  if (pulseAudio().pa_threaded_mainloop_start(mMainloop) < 0) {
    pulseAudio().pa_threaded_mainloop_unlock(mMainloop);
    return recordingFailure(RecordingError::Kind::SoundServer,
                            QStringLiteral("Cannot start the sound thread"));
  }
  mRunning = true;
  while (true) {
    const pa_context_state_t state = pulseAudio().pa_context_get_state(mContext);
    if (state == PA_CONTEXT_READY) break;
    if (!PA_CONTEXT_IS_GOOD(state)) {
      RecordingError error{
          RecordingError::Kind::SoundServer,
          QString::fromUtf8(pulseAudio().pa_strerror(pulseAudio().pa_context_errno(mContext)))};
      pulseAudio().pa_threaded_mainloop_unlock(mMainloop);
      return std::unexpected(error);
    }
    pulseAudio().pa_threaded_mainloop_wait(mMainloop);
  }
  pulseAudio().pa_threaded_mainloop_unlock(mMainloop);
  return {};
}

// On a loop without a main loop the Lock holds nothing, and unlock() does nothing.
PulseAudioLoop::Lock::Lock(PulseAudioLoop &loop) : mLoop(loop.mMainloop ? &loop : nullptr) {
  if (mLoop) pulseAudio().pa_threaded_mainloop_lock(mLoop->mMainloop);
}

PulseAudioLoop::Lock::~Lock() { unlock(); }

void PulseAudioLoop::Lock::unlock() {
  // std::exchange makes unlock() run once only, so an explicit unlock() followed by the destructor
  // unlocks a single time.
  if (mLoop) pulseAudio().pa_threaded_mainloop_unlock(std::exchange(mLoop, nullptr)->mMainloop);
}

}  // namespace vesk
