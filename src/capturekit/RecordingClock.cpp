/*
 * Keeps an ordered list of run segments, each with a steady-clock begin, an optional end and the
 * movie seconds recorded before it. start opens the first segment, pause closes the last one, and
 * resume opens a new one whose offset adds the closed segment's length. stop pauses and then
 * blocks any later start or resume. Every change notifies the condition variable so waiters in
 * waitUntilMovieTime look again.
 */
#include "capturekit/RecordingClock.h"

namespace vesk {

using Seconds = std::chrono::duration<double>;

void RecordingClock::start(Clock::time_point now) {
  {
    std::lock_guard lock(mMutex);
    // Only the first start counts: a second call, or one after stop, leaves the segments as they
    // are, so the first begin stays movie time 0.
    if (!mSegments.empty() || mStopped) return;
    mSegments.push_back({now, std::nullopt, 0.0});
  }
  mChanged.notify_all();
}

void RecordingClock::pause(Clock::time_point now) {
  {
    std::lock_guard lock(mMutex);
    if (mSegments.empty() || mSegments.back().end) return;
    // Clamped to the begin so a pause stamped before the start gives an empty segment, not
    // negative time.
    mSegments.back().end = std::max(now, mSegments.back().begin);
  }
  mChanged.notify_all();
}

void RecordingClock::resume(Clock::time_point now) {
  {
    std::lock_guard lock(mMutex);
    if (mStopped || mSegments.empty() || !mSegments.back().end) return;
    const Segment &last = mSegments.back();
    // Example: a segment with offset 2 s that ran from 10 s to 13 s gives the new segment an
    // offset of 5 s.
    const double offset = last.movieOffset + Seconds(*last.end - last.begin).count();
    mSegments.push_back({std::max(now, *last.end), std::nullopt, offset});
  }
  mChanged.notify_all();
}

void RecordingClock::stop(Clock::time_point now) {
  // Pausing first ends the running segment at `now`; mStopped then blocks resume and start.
  pause(now);
  {
    std::lock_guard lock(mMutex);
    mStopped = true;
  }
  mChanged.notify_all();
}

bool RecordingClock::isRunning() const {
  std::lock_guard lock(mMutex);
  return !mSegments.empty() && !mSegments.back().end;
}

bool RecordingClock::isStopped() const {
  std::lock_guard lock(mMutex);
  return mStopped;
}

double RecordingClock::movieTimeAtLocked(Clock::time_point t) const {
  double movie = 0;
  for (const Segment &segment : mSegments) {
    if (t < segment.begin) break;
    const Clock::time_point until = segment.end ? std::min(t, *segment.end) : t;
    // Each segment that began by `t` overwrites the result, so the latest one wins, and `min`
    // freezes time in a pause gap. Example: segments [10 s, 13 s) offset 0 and [20 s, …) offset 3:
    // t = 15 s gives 3, t = 22 s gives 5.
    movie = segment.movieOffset + Seconds(until - segment.begin).count();
  }
  return movie;
}

double RecordingClock::movieTimeAt(Clock::time_point t) const {
  std::lock_guard lock(mMutex);
  return movieTimeAtLocked(t);
}

bool RecordingClock::waitUntilMovieTime(double movieSeconds, std::stop_token stop) const {
  std::unique_lock lock(mMutex);
  while (!stop.stop_requested() && !mStopped) {
    const bool running = !mSegments.empty() && !mSegments.back().end;
    if (!running) {
      mChanged.wait(lock, stop, [&] { return mStopped || (!mSegments.empty() && !mSegments.back().end); });
      continue;
    }
    const Segment &current = mSegments.back();
    // For a movie time already passed in an earlier segment, `max` makes `due` the segment's
    // begin, so the call returns at once.
    const auto due = current.begin + std::chrono::duration_cast<Clock::duration>(
                                         Seconds(std::max(0.0, movieSeconds - current.movieOffset)));
    if (Clock::now() >= due) return true;
    // Woken early by a pause or stop, the loop looks again.
    const std::size_t segments = mSegments.size();
    mChanged.wait_until(lock, stop, due, [&] {
      return mStopped || mSegments.size() != segments || mSegments.back().end.has_value();
    });
  }
  // Reached only through the stop token or the clock's stop.
  return false;
}

}  // namespace vesk
