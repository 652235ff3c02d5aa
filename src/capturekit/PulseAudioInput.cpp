/*
 * Records 16-bit little-endian sound from a PulseAudio source through a threaded main loop and
 * hands each piece to a sink with the steady-clock time its last sample was captured. open()
 * connects the loop and a record stream, falling back to the server's default source when the
 * named one cannot be connected; waitUntilFlowing() then blocks for at most 1.5 s until the first
 * piece arrives; start() installs the sink, and stop() removes it before close() tears down the
 * stream and the loop. mStream and mFlowing are touched only under the loop's lock, and the sink
 * only under mSinkMutex, because onRead runs on the loop's own thread.
 */
#include "capturekit/PulseAudioInput.h"

#include "capturekit/PulseAudioLibrary.h"
#include "capturekit/PulseAudioLoop.h"
#include "capturekit/SetupException.h"
#include "log/HVLog.h"

#include <utility>
#include <vector>

namespace vesk {
namespace {

// How long a start waits for the stream's first sound.
constexpr pa_usec_t kFlowWaitUsec = 1500 * PA_USEC_PER_MSEC;

}  // namespace

PulseAudioInput::PulseAudioInput(QString sourceName, AudioStreamFormat format)
    : mSourceName(std::move(sourceName)), mFormat(format) {}

PulseAudioInput::~PulseAudioInput() { close(); }

QString PulseAudioInput::sourceInUse() const { return mSourceInUse; }

// Runs on the loop's thread at each stream state change and wakes whichever thread waits in
// connectStream() or waitUntilFlowing(), so that thread rechecks the state.
void PulseAudioInput::onStreamState(pa_stream *, void *self) {
  pulseAudio().pa_threaded_mainloop_signal(static_cast<PulseAudioInput *>(self)->mLoop->mainloop(),
                                           0);
}

void PulseAudioInput::onRead(pa_stream *stream, std::size_t, void *opaque) {
  auto *self = static_cast<PulseAudioInput *>(opaque);
  const void *data = nullptr;
  std::size_t bytes = 0;
  // Drains every piece ready now, since one callback can cover several; each peeked piece must be
  // dropped before the next peek, and a zero-byte peek ends the loop.
  while (pulseAudio().pa_stream_readable_size(stream) > 0 &&
         pulseAudio().pa_stream_peek(stream, &data, &bytes) == 0 && bytes > 0) {
    pa_usec_t latency = 0;
    int negative = 0;
    if (pulseAudio().pa_stream_get_latency(stream, &latency, &negative) != 0 || negative)
      latency = 0;
    // The latency is that of the piece's first sample (the read index moves on only at
    // pa_stream_drop); its last sample was captured one piece later.
    const pa_usec_t piece =
        pulseAudio().pa_bytes_to_usec(bytes, pulseAudio().pa_stream_get_sample_spec(stream));
    // For example, with a 30 ms latency and a 20 ms piece (3840 bytes at 48 kHz stereo), the piece
    // ends at now minus 10 ms.
    const auto capturedUntil =
        std::chrono::steady_clock::now() - std::chrono::microseconds(latency) + std::chrono::microseconds(piece);
    // S16 samples take 2 bytes, so a stereo frame is 4 bytes, and bytes / frameBytes is the frame
    // count passed to the sink.
    const std::size_t frameBytes = 2 * std::size_t(self->mFormat.channels);
    {
      std::lock_guard lock(self->mSinkMutex);
      if (self->mSink) {
        // A hole (data == nullptr) is silence the server could not deliver: it keeps its length.
        if (data) {
          self->mSink(static_cast<const std::int16_t *>(data), bytes / frameBytes, capturedUntil);
        } else {
          // bytes / 2 zero samples give the same number of frames as the hole.
          std::vector<std::int16_t> silence(bytes / 2, 0);
          self->mSink(silence.data(), bytes / frameBytes, capturedUntil);
        }
      }
    }
    pulseAudio().pa_stream_drop(stream);
    // Only the first piece signals, which wakes waitUntilFlowing(); the callback runs with the
    // loop's lock held, so mFlowing is read and written under that lock.
    if (!std::exchange(self->mFlowing, true))
      pulseAudio().pa_threaded_mainloop_signal(self->mLoop->mainloop(), 0);
  }
}

// Called with the loop's lock held; the wait releases it while blocked. On failure mStream is left
// null.
bool PulseAudioInput::connectStream(const QByteArray &device) {
  const pa_sample_spec spec{PA_SAMPLE_S16LE, std::uint32_t(mFormat.sampleRate), std::uint8_t(mFormat.channels)};
  mStream = pulseAudio().pa_stream_new(mLoop->context(), "Vesk recording", &spec, nullptr);
  if (!mStream) return false;
  pulseAudio().pa_stream_set_state_callback(mStream, &PulseAudioInput::onStreamState, this);
  pulseAudio().pa_stream_set_read_callback(mStream, &PulseAudioInput::onRead, this);
  // 20 ms pieces keep the delay short and the clock comparison fine-grained.
  pa_buffer_attr attr{};
  // A value of (uint32_t)-1 lets the server choose the buffer's maximum length.
  attr.maxlength = std::uint32_t(-1);
  // 20 ms in bytes: at 48000 Hz stereo S16 this is 3840.
  attr.fragsize = std::uint32_t(pulseAudio().pa_usec_to_bytes(20000, &spec));
  const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE |
                                       PA_STREAM_INTERPOLATE_TIMING);
  // An empty device name passes nullptr, which records from the server's default source.
  if (pulseAudio().pa_stream_connect_record(
          mStream, device.isEmpty() ? nullptr : device.constData(), &attr, flags) == 0) {
    while (true) {
      const pa_stream_state_t state = pulseAudio().pa_stream_get_state(mStream);
      if (state == PA_STREAM_READY) {
        mSourceInUse = QString::fromUtf8(pulseAudio().pa_stream_get_device_name(mStream));
        return true;
      }
      // A failed or terminated stream ends the wait; any other state waits for onStreamState's
      // signal.
      if (!PA_STREAM_IS_GOOD(state)) break;
      pulseAudio().pa_threaded_mainloop_wait(mLoop->mainloop());
    }
  }
  // The callbacks are cleared before the stream is released, so the loop's thread does not call
  // back into this object for a stream that is being dropped.
  pulseAudio().pa_stream_set_state_callback(mStream, nullptr, nullptr);
  pulseAudio().pa_stream_set_read_callback(mStream, nullptr, nullptr);
  pulseAudio().pa_stream_unref(mStream);
  mStream = nullptr;
  return false;
}

void PulseAudioInput::open() {
  // Once the loop exists, a second open() does nothing.
  if (mLoop) return;
  if (mFormat.channels < 1 || mFormat.channels > 2 || mFormat.sampleRate <= 0)
    throw SetupException("Unsupported sound format", mFormat.sampleRate);
  mLoop = std::make_unique<PulseAudioLoop>();
  if (auto connected = mLoop->connect("Vesk"); !connected) {
    mLoop.reset();
    throw SetupException("No sound server: " + connected.error().text.toStdString(), 0);
  }
  PulseAudioLoop::Lock lock(*mLoop);
  bool ready = connectStream(mSourceName.toUtf8());
  if (!ready && !mSourceName.isEmpty()) {
    HVLogWithPrefix(LogCategory::Verbose, "Using default device because preferred device no longer available");
    ready = connectStream({});
  }
  if (!ready) {
    // The error is read before the loop is destroyed, because the context goes with it.
    const int error = pulseAudio().pa_context_errno(mLoop->context());
    // Unlocks before mLoop.reset(); otherwise the Lock's destructor would unlock a main loop that
    // has already been freed.
    lock.unlock();
    mLoop.reset();
    throw SetupException(std::string("Cannot record sound: ") + pulseAudio().pa_strerror(error),
                         error);
  }
}

void PulseAudioInput::waitUntilFlowing() {
  if (!mLoop) return;
  PulseAudioLoop::Lock lock(*mLoop);
  if (mFlowing || !mStream) return;
  // Timeout lives on this stack, and the timer is freed before return so its callback never
  // outlives it.
  struct Timeout {
    pa_threaded_mainloop *loop;
    bool expired = false;
  } timeout{mLoop->mainloop()};
  pa_time_event *timer = pulseAudio().pa_context_rttime_new(
      mLoop->context(), pulseAudio().pa_rtclock_now() + kFlowWaitUsec,
      [](pa_mainloop_api *, pa_time_event *, const struct timeval *, void *opaque) {
        auto *t = static_cast<Timeout *>(opaque);
        t->expired = true;
        pulseAudio().pa_threaded_mainloop_signal(t->loop, 0);
      },
      &timeout);
  // Each wait ends on a signal from onRead, the timer or onStreamState; the loop stops at the
  // first sound, at the time-out, or when the stream fails.
  while (!mFlowing && !timeout.expired &&
         PA_STREAM_IS_GOOD(pulseAudio().pa_stream_get_state(mStream)))
    pulseAudio().pa_threaded_mainloop_wait(mLoop->mainloop());
  if (timer) pulseAudio().pa_threaded_mainloop_get_api(mLoop->mainloop())->time_free(timer);
  if (!mFlowing) HVLogWithPrefix(LogCategory::Verbose, "The sound source has sent nothing yet; recording goes on");
}

void PulseAudioInput::start(Sink sink) {
  // The sink is swapped under the mutex, so onRead never calls a sink while it is being replaced.
  std::lock_guard lock(mSinkMutex);
  mSink = std::move(sink);
}

void PulseAudioInput::stop() {
  {
    std::lock_guard lock(mSinkMutex);
    // Clearing the sink first means that once the mutex is released, onRead passes no more pieces
    // on.
    mSink = nullptr;
  }
  close();
}

// Also run by the destructor; it does nothing when the input was never opened or is already
// closed.
void PulseAudioInput::close() {
  if (!mLoop) return;
  {
    PulseAudioLoop::Lock lock(*mLoop);
    if (mStream) {
      pulseAudio().pa_stream_set_state_callback(mStream, nullptr, nullptr);
      pulseAudio().pa_stream_set_read_callback(mStream, nullptr, nullptr);
      pulseAudio().pa_stream_disconnect(mStream);
      pulseAudio().pa_stream_unref(mStream);
      mStream = nullptr;
    }
  }
  mLoop.reset();   // disconnects and joins the loop's thread
}

}  // namespace vesk
