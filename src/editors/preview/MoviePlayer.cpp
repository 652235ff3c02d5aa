/*
 * Plays a movie on two std::jthreads, each opening its own MovieDecoder. The video worker sleeps
 * until each picture's time, counted from its own start, and posts the picture to the GUI thread.
 * The audio worker writes samples to a blocking PulseAudio stream. A generation number ties each
 * worker's completion report to one playback, and mWorkersRunning counts down to a single
 * finished() signal, which stop() sends itself when it ends playback. Posted callbacks hold a
 * QPointer, so they skip a player that has been destroyed.
 */
#include "editors/preview/MoviePlayer.h"

#include "capturekit/PulseAudioLibrary.h"
#include "editors/preview/MovieDecoder.h"
#include "log/HVLog.h"
#include "platform/MainThread.h"

#include <QPointer>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace vesk {
namespace {

// Deleter that lets a unique_ptr free the PulseAudio stream.
struct SimpleFree {
  void operator()(pa_simple *s) const { pulseAudio().pa_simple_free(s); }
};

// Sleeps until `until`, waking early when a stop is requested; false when stopped.
bool sleepUntil(std::chrono::steady_clock::time_point until, std::stop_token stop) {
  // The predicate is never true, so the wait ends only at `until` or when a stop is requested,
  // because the stop token's callback wakes the condition variable.
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  wake.wait_until(lock, stop, until, [] { return false; });
  return !stop.stop_requested();
}

}  // namespace

MoviePlayer::MoviePlayer(QString path, QObject *parent) : QObject(parent), mPath(std::move(path)) {}

MoviePlayer::~MoviePlayer() { stop(); }

void MoviePlayer::play() {
  // Joins any earlier workers first, which may emit finished() for that playback.
  stop();
  mPlaying = true;
  mWorkersRunning = 2;
  // Reports still queued from earlier workers carry the old number and are ignored.
  ++mGeneration;
  mVideo = std::jthread([this](std::stop_token stop) { videoLoop(stop); });
  mAudio = std::jthread([this](std::stop_token stop) { audioLoop(stop); });
}

void MoviePlayer::stop() {
  if (!mVideo.joinable() && !mAudio.joinable()) return;
  mVideo = {};   // requests the stop and joins
  mAudio = {};
  // The joined workers' reports are still queued; a zero count keeps them from emitting finished()
  // a second time.
  mWorkersRunning = 0;
  if (mPlaying) {
    mPlaying = false;
    Q_EMIT finished();
  }
}

void MoviePlayer::workerDone(int generation) {
  if (generation != mGeneration) return;   // a worker of an earlier playback
  if (mWorkersRunning > 0 && --mWorkersRunning == 0 && mPlaying) {
    mPlaying = false;
    Q_EMIT finished();
  }
}

void MoviePlayer::videoLoop(std::stop_token stop) {
  QPointer<MoviePlayer> self(this);
  const int generation = mGeneration;
  const auto done = [self, generation] {
    MainThread::run([self, generation] {
      if (self) self->workerDone(generation);
    });
  };
  auto decoder = MovieDecoder::open(mPath, MovieDecoder::Stream::Video);
  if (!decoder) {
    HVLogWithPrefix(LogCategory::Error, "Preview: cannot play %s: %s", qPrintable(mPath),
                    qPrintable(decoder.error().text));
    const QString message = decoder.error().text;
    MainThread::run([self, message] {
      if (self) Q_EMIT self->failed(message);
    });
    done();
    return;
  }
  // Pictures are not skipped when decoding falls behind: a due time already past makes sleepUntil
  // return at once.
  const auto start = std::chrono::steady_clock::now();
  while (!stop.stop_requested()) {
    auto piece = decoder->next();
    if (!piece) {
      HVLogWithPrefix(LogCategory::Error, "Preview: %s", qPrintable(piece.error().text));
      break;
    }
    if (!*piece) break;
    const auto due = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>((*piece)->seconds));
    if (!sleepUntil(due, stop)) break;
    MainThread::run([self, generation, picture = std::move((*piece)->picture)] {
      // A picture queued before stop() or before a new play() is dropped.
      if (!self || !self->mPlaying || self->mGeneration != generation) return;
      ++self->mFramesShown;
      Q_EMIT self->frameReady(picture);
    });
  }
  done();
}

void MoviePlayer::audioLoop(std::stop_token stop) {
  QPointer<MoviePlayer> self(this);
  const int generation = mGeneration;
  const auto done = [self, generation] {
    MainThread::run([self, generation] {
      if (self) self->workerDone(generation);
    });
  };
  auto decoder = MovieDecoder::open(mPath, MovieDecoder::Stream::Audio);
  if (!decoder) {   // a movie without sound plays silently
    done();
    return;
  }
  if (const auto loaded = PulseAudioLibrary::load(); !loaded) {  // the movie plays silently
    HVLogWithPrefix(LogCategory::Error, "Preview: no sound output: %s",
                    qPrintable(loaded.error().text));
    done();
    return;
  }
  const pa_sample_spec spec{PA_SAMPLE_S16LE, MovieDecoder::kSampleRate, MovieDecoder::kChannels};
  // Small buffers, so a stop is heard at once.
  pa_buffer_attr buffer{};
  buffer.maxlength = uint32_t(-1);
  // 100 ms of 44.1 kHz stereo 16-bit sound is 17640 bytes; the -1 fields leave those sizes to the
  // server.
  buffer.tlength = uint32_t(pulseAudio().pa_usec_to_bytes(100'000, &spec));
  buffer.prebuf = uint32_t(-1);
  buffer.minreq = uint32_t(-1);
  int error = 0;
  std::unique_ptr<pa_simple, SimpleFree> sound(
      pulseAudio().pa_simple_new(nullptr, "Vesk", PA_STREAM_PLAYBACK, nullptr, "Movie preview",
                                 &spec, nullptr, &buffer, &error));
  if (!sound) {
    HVLogWithPrefix(LogCategory::Error, "Preview: no sound output: %s",
                    pulseAudio().pa_strerror(error));
    done();
    return;
  }
  bool ended = false;
  while (!stop.stop_requested()) {
    auto piece = decoder->next();
    // A decoding error ends the sound the same way the end of the stream does.
    if (!piece || !*piece) {
      ended = true;
      break;
    }
    const QByteArray &samples = (*piece)->sound;
    if (pulseAudio().pa_simple_write(sound.get(), samples.constData(), size_t(samples.size()),
                                     &error) < 0) {
      HVLogWithPrefix(LogCategory::Error, "Preview: sound output failed: %s",
                      pulseAudio().pa_strerror(error));
      break;
    }
  }
  // At the end the buffered sound is played out; after a stop or a write failure it is discarded
  // so that silence comes at once.
  if (ended)
    pulseAudio().pa_simple_drain(sound.get(), &error);
  else
    pulseAudio().pa_simple_flush(sound.get(), &error);
  done();
}

}  // namespace vesk
