#pragma once

#include "capturekit/RecordingError.h"

#include <expected>

struct pa_threaded_mainloop;
struct pa_context;

namespace vesk {

// A PulseAudio connection on its own thread (a threaded main loop and a ready context). Calls into
// the context are made holding `Lock`; callbacks run on the loop's thread. The destructor
// disconnects and joins the thread. PulseAudio itself is loaded by the first connect(); a `Lock`
// of a loop that never connected holds nothing.
class PulseAudioLoop {
 public:
  PulseAudioLoop();
  ~PulseAudioLoop();
  PulseAudioLoop(const PulseAudioLoop &) = delete;
  PulseAudioLoop &operator=(const PulseAudioLoop &) = delete;

  // Starts the thread and connects to the user's sound server; waits until ready or failed.
  std::expected<void, RecordingError> connect(const char *applicationName);

  pa_threaded_mainloop *mainloop() const { return mMainloop; }
  pa_context *context() const { return mContext; }

  class Lock {
   public:
    explicit Lock(PulseAudioLoop &loop);
    ~Lock();
    void unlock();

   private:
    PulseAudioLoop *mLoop;
  };

 private:
  pa_threaded_mainloop *mMainloop = nullptr;
  pa_context *mContext = nullptr;
  bool mRunning = false;
};

}  // namespace vesk
