#include "capturekit/PulseAudioLoop.h"

#include <pulse/pulseaudio.h>

namespace vesk {
namespace {

void signalLoop(pa_context *, void *mainloop) {
  pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(mainloop), 0);
}

}  // namespace

PulseAudioLoop::PulseAudioLoop() : mMainloop(pa_threaded_mainloop_new()) {}

PulseAudioLoop::~PulseAudioLoop() {
  if (mContext) {
    pa_threaded_mainloop_lock(mMainloop);
    pa_context_set_state_callback(mContext, nullptr, nullptr);
    pa_context_disconnect(mContext);
    pa_context_unref(mContext);
    pa_threaded_mainloop_unlock(mMainloop);
  }
  if (mRunning) pa_threaded_mainloop_stop(mMainloop);
  if (mMainloop) pa_threaded_mainloop_free(mMainloop);
}

std::expected<void, RecordingError> PulseAudioLoop::connect(const char *applicationName) {
  if (!mMainloop)
    return recordingFailure(RecordingError::Kind::OutOfMemory, QStringLiteral("Out of memory"));
  mContext = pa_context_new(pa_threaded_mainloop_get_api(mMainloop), applicationName);
  if (!mContext)
    return recordingFailure(RecordingError::Kind::OutOfMemory, QStringLiteral("Out of memory"));
  pa_context_set_state_callback(mContext, &signalLoop, mMainloop);
  if (pa_context_connect(mContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
    return recordingFailure(RecordingError::Kind::SoundServer,
                            QString::fromUtf8(pa_strerror(pa_context_errno(mContext))));
  pa_threaded_mainloop_lock(mMainloop);
  if (pa_threaded_mainloop_start(mMainloop) < 0) {
    pa_threaded_mainloop_unlock(mMainloop);
    return recordingFailure(RecordingError::Kind::SoundServer,
                            QStringLiteral("Cannot start the sound thread"));
  }
  mRunning = true;
  while (true) {
    const pa_context_state_t state = pa_context_get_state(mContext);
    if (state == PA_CONTEXT_READY) break;
    if (!PA_CONTEXT_IS_GOOD(state)) {
      RecordingError error{RecordingError::Kind::SoundServer,
                           QString::fromUtf8(pa_strerror(pa_context_errno(mContext)))};
      pa_threaded_mainloop_unlock(mMainloop);
      return std::unexpected(error);
    }
    pa_threaded_mainloop_wait(mMainloop);
  }
  pa_threaded_mainloop_unlock(mMainloop);
  return {};
}

PulseAudioLoop::Lock::Lock(PulseAudioLoop &loop) : mLoop(&loop) { pa_threaded_mainloop_lock(loop.mMainloop); }

PulseAudioLoop::Lock::~Lock() { unlock(); }

void PulseAudioLoop::Lock::unlock() {
  if (mLoop) pa_threaded_mainloop_unlock(std::exchange(mLoop, nullptr)->mMainloop);
}

}  // namespace vesk
