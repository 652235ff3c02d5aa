#pragma once

#include "capturekit/AudioInput.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

struct pa_stream;

namespace vesk {

class PulseAudioLoop;

// Sound from a PulseAudio source (PipeWire's pulse server works too), recorded in the format the
// movie needs: the server converts and resamples. The chosen source is used when it exists, the
// server's default source otherwise. Samples arrive on PulseAudio's own thread, stamped with the
// moment they were captured (now minus the reported latency). The device's own volume is never
// touched.
class PulseAudioInput : public AudioInput {
 public:
  // `sourceName` empty: the default source.
  PulseAudioInput(QString sourceName, AudioStreamFormat format);
  ~PulseAudioInput() override;

  AudioStreamFormat streamFormat() const override { return mFormat; }
  void open() override;
  void waitUntilFlowing() override;
  void start(Sink sink) override;
  void stop() override;

  // The source actually recorded from (after a fallback to the default), once open.
  QString sourceInUse() const;

 private:
  static void onRead(pa_stream *stream, std::size_t bytes, void *self);
  static void onStreamState(pa_stream *stream, void *self);
  bool connectStream(const QByteArray &device);
  void close();

  QString mSourceName;
  AudioStreamFormat mFormat;
  std::unique_ptr<PulseAudioLoop> mLoop;
  pa_stream *mStream = nullptr;   // created and used under the loop's lock
  bool mFlowing = false;          // under the loop's lock: the stream has sent sound

  std::mutex mSinkMutex;
  Sink mSink;                     // guarded by mSinkMutex; empty until started
  QString mSourceInUse;
};

}  // namespace vesk
