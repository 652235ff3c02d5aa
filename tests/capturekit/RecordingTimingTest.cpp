#include "capturekit/AudioClockAligner.h"
#include "capturekit/RecordingClock.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <thread>

namespace vesk {
namespace {

using namespace std::chrono_literals;
using Clock = RecordingClock::Clock;

TEST(RecordingClock, PausesLeaveNoGapAndPastMomentsMapBack) {
  RecordingClock clock;
  const Clock::time_point t0{};   // any origin: the clock only compares moments
  clock.start(t0 + 10s);
  clock.pause(t0 + 15s);
  clock.resume(t0 + 18s);
  clock.stop(t0 + 23s);
  EXPECT_DOUBLE_EQ(clock.movieTimeAt(t0 + 5s), 0.0);     // before the start
  EXPECT_DOUBLE_EQ(clock.movieTimeAt(t0 + 12s), 2.0);
  EXPECT_DOUBLE_EQ(clock.movieTimeAt(t0 + 16s), 5.0);    // paused: standing still
  EXPECT_DOUBLE_EQ(clock.movieTimeAt(t0 + 20s), 7.0);
  EXPECT_DOUBLE_EQ(clock.movieTimeAt(t0 + 60s), 10.0);   // after the stop
  EXPECT_DOUBLE_EQ(clock.movieTimeBetween(t0 + 14s, t0 + 19s), 2.0);
  EXPECT_TRUE(clock.isStopped());
  EXPECT_FALSE(clock.isRunning());
}

TEST(RecordingClock, WaitingReturnsAtTheMovieTimeAndEndsOnStop) {
  RecordingClock clock;
  clock.start();
  const auto before = Clock::now();
  EXPECT_TRUE(clock.waitUntilMovieTime(0.05, {}));
  EXPECT_GE(Clock::now() - before, 45ms);

  clock.pause();
  std::jthread stopper([&] {
    test::takeTime(30ms);  // the stop comes while the wait below is under way
    clock.stop();
  });
  EXPECT_FALSE(clock.waitUntilMovieTime(10.0, {}));   // paused, then stopped: never reached
}

struct AlignCase {
  std::uint64_t written;
  std::uint64_t frames;
  std::uint64_t target;
  std::uint64_t silence;
  std::uint64_t drop;
};

class AudioAlignment : public ::testing::TestWithParam<AlignCase> {};

TEST_P(AudioAlignment, PadsOrDropsOnlyBeyondTheTolerance) {
  const AlignCase c = GetParam();
  AudioClockAligner aligner(882);   // 40 ms at 22050 Hz
  aligner.wrote(c.written);
  const auto plan = aligner.plan(c.frames, c.target);
  EXPECT_EQ(plan.silenceBefore, c.silence);
  EXPECT_EQ(plan.dropFromStart, c.drop);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AudioAlignment,
    ::testing::Values(AlignCase{0, 441, 441, 0, 0},            // on time
                      AlignCase{22050, 441, 23000, 0, 0},      // 109 frames behind: within tolerance
                      AlignCase{22050, 441, 24000, 1509, 0},   // device dropped 68 ms: silence first
                      AlignCase{24000, 441, 22050, 0, 441},    // far ahead: the whole piece goes
                      AlignCase{22050, 2000, 22100, 0, 1950},  // ahead by part of the piece
                      // Counts beyond 16 bits are kept whole (a five-minute track at 22 kHz).
                      AlignCase{6615000, 441, 6700000, 84559, 0}));

}  // namespace
}  // namespace vesk
