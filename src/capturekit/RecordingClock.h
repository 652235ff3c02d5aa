#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

namespace vesk {

// The movie clock of one recording: seconds of movie time, which run on the monotonic clock while
// recording and stand still while paused (and after the stop), so a pause leaves no gap in the
// movie. It maps any moment, past ones included, to movie time: the audio thread asks when the
// sound it just received was captured. Thread-safe.
class RecordingClock {
 public:
  using Clock = std::chrono::steady_clock;

  void start(Clock::time_point now = Clock::now());
  void pause(Clock::time_point now = Clock::now());
  void resume(Clock::time_point now = Clock::now());
  void stop(Clock::time_point now = Clock::now());

  bool isRunning() const;
  bool isStopped() const;
  // Movie seconds at moment `t`: 0 before the start, frozen during pauses and after the stop.
  double movieTimeAt(Clock::time_point t) const;
  // Movie seconds recorded between two moments.
  double movieTimeBetween(Clock::time_point from, Clock::time_point to) const {
    return movieTimeAt(to) - movieTimeAt(from);
  }
  // Blocks until the clock shows `movieSeconds` (true), or until it is stopped or `stop` is
  // requested (false). Waits through pauses.
  bool waitUntilMovieTime(double movieSeconds, std::stop_token stop) const;
  // Wakes waiters (used when their stop token was triggered).
  void wakeAll() const { mChanged.notify_all(); }

 private:
  struct Segment {
    Clock::time_point begin;
    std::optional<Clock::time_point> end;   // none: still running
    double movieOffset = 0;                 // movie seconds at `begin`
  };
  double movieTimeAtLocked(Clock::time_point t) const;

  mutable std::mutex mMutex;
  mutable std::condition_variable_any mChanged;
  std::vector<Segment> mSegments;
  bool mStopped = false;
};

}  // namespace vesk
