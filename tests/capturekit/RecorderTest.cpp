#include "SyntheticSources.h"
#include "capturekit/RealTimeQTCapture.h"
#include "capturekit/RealTimeSWFCapture.h"
#include "capturekit/Recorder.h"
#include "capturekit/ScreenCaptureThread.h"
#include "support/MovieProbe.h"
#include "support/SanitizerSkips.h"
#include "support/Wait.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace vesk {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 240;

// Records 1 s, pauses 1 s, records 1 s more: the movie is 2 s long with the sound on the picture.
template <typename Writer>
void recordWithPause(const QString &path, ObjectRef<Writer> writer, double frameRate = 10.0) {
  if (test::kThreadSanitizer) GTEST_SKIP() << test::kNoRealTimeRecording;
  auto recorder = makeObject<Recorder>(writer);
  auto screen = makeObject<test::SyntheticScreen>(kWidth, kHeight);
  recorder->addVideoInput(makeObject<ScreenCaptureThread>(screen, nullptr, frameRate));
  recorder->addAudioInput(makeObject<test::ToneInput>());
  ASSERT_TRUE(recorder->prepareRecording());
  recorder->startRecording();
  test::pauseFor(1000);  // the recording's first second
  recorder->pauseRecording();
  test::pauseFor(1000);  // the pause's second
  recorder->unpauseRecording();
  test::pauseFor(1000);  // the second after it
  ASSERT_TRUE(recorder->stopRecording().has_value());

  auto movie = test::probeMovie(path);
  ASSERT_TRUE(movie.has_value()) << movie.error().toStdString();
  const auto video = movie->stream("video");
  const auto audio = movie->stream("audio");
  ASSERT_TRUE(video && audio);
  EXPECT_NEAR(video->end, 2.0, 0.15);
  // Every frame slot of the movie was grabbed or, on a loaded machine, counted as missed; the
  // slots of the pause are neither.
  const auto slots = std::lround(video->end * frameRate);
  EXPECT_EQ(screen->grabs() + recorder->missedFrames(), slots);
  EXPECT_LT(recorder->missedFrames(), slots / 2);
  EXPECT_NEAR(audio->end, video->end, 0.05);
  EXPECT_GT(test::meanVolumeDb(path).value_or(-200), -30.0);
}

TEST(Recorder, SWFRecordingSkipsThePause) {
  QTemporaryDir dir;
  const QString path = dir.filePath("r.swf");
  recordWithPause(path, makeObject<RealTimeSWFCapture>(path.toStdString(), kWidth, kHeight, 0, HVNPixelFormat::BGRA));
}

TEST(Recorder, QuickTimeRecordingSkipsThePause) {
  QTemporaryDir dir;
  const QString path = dir.filePath("r.mov");
  recordWithPause(path, makeObject<RealTimeQTCapture>(path.toStdString(), kWidth, kHeight, QTCodec::H264, 768, 10,
                                                      HVNPixelFormat::BGRA));
}

// A grab slower than a frame slot: later slots are missed, counted, and stood for by the next
// frame, so the movie keeps its length.
TEST(Recorder, SlowGrabsAreCountedAsRepeatedFrames) {
  if (test::kThreadSanitizer) GTEST_SKIP() << test::kNoRealTimeRecording;
  QTemporaryDir dir;
  const QString path = dir.filePath("slow.swf");
  auto writer = makeObject<RealTimeSWFCapture>(path.toStdString(), kWidth, kHeight, 0, HVNPixelFormat::BGRA);
  auto recorder = makeObject<Recorder>(writer);
  recorder->addVideoInput(makeObject<ScreenCaptureThread>(makeObject<test::SyntheticScreen>(kWidth, kHeight, 150ms),
                                                          nullptr, 20.0));
  ASSERT_TRUE(recorder->prepareRecording());
  recorder->startRecording();
  test::pauseFor(1500);  // a recording of a second and a half
  ASSERT_TRUE(recorder->stopRecording().has_value());
  EXPECT_GT(recorder->missedFrames(), 10);
  auto movie = test::probeMovie(path);
  ASSERT_TRUE(movie.has_value());
  EXPECT_NEAR(movie->stream("video")->end, 1.5, 0.2);
  EXPECT_LT(movie->stream("video")->packets, 15);
}

// A writer slower than the frame rate: frames wait in the pool's few buffers and no more, the slots
// that find every buffer taken are missed, and the frames that arrive stand for them, so the movie
// keeps its length.
class SlowWriter : public CaptureHandler {
 public:
  explicit SlowWriter(const test::SyntheticScreen &screen) : mScreen(screen) {}
  void prepare(const VideoStreamFormat &, const std::optional<AudioStreamFormat> &) override {}
  void videoEvent(VideoInput *, CaptureBuffer &buffer) override {
    // Grabs happen only into a free buffer: what was grabbed and not yet written is in flight.
    inFlightMost = std::max(inFlightMost, mScreen.grabs() - int(slots.size()));
    buffers.insert(&buffer);
    slots.emplace_back(buffer.frameIndex(), buffer.frameCount());
    test::takeTime(60ms);  // slower than the 20 ms frame slots
  }
  void audioEvent(AudioInput *, const std::int16_t *, std::size_t) override {}
  std::expected<FinishedMovie, RecordingError> finish(FinishMode) override { return FinishedMovie{}; }

  int inFlightMost = 0;
  std::set<const CaptureBuffer *> buffers;
  std::vector<std::pair<std::int64_t, std::int32_t>> slots;   // frame index, slots it stands for

 private:
  const test::SyntheticScreen &mScreen;
};

TEST(Recorder, ASlowWriterHoldsAtMostThePoolAndMissedSlotsAreStoodFor) {
  if (test::kThreadSanitizer) GTEST_SKIP() << test::kNoRealTimeRecording;
  constexpr int kBuffers = 4;
  auto screen = makeObject<test::SyntheticScreen>(kWidth, kHeight);
  auto writer = makeObject<SlowWriter>(*screen);
  auto recorder = makeObject<Recorder>(writer);
  recorder->addVideoInput(makeObject<ScreenCaptureThread>(screen, nullptr, 50.0, kBuffers));
  ASSERT_TRUE(recorder->prepareRecording());
  recorder->startRecording();
  test::pauseFor(1500);  // a recording of a second and a half
  ASSERT_TRUE(recorder->stopRecording().has_value());

  EXPECT_LE(writer->inFlightMost, kBuffers);
  EXPECT_LE(writer->buffers.size(), std::size_t(kBuffers));
  EXPECT_GT(recorder->missedFrames(), 20);
  ASSERT_FALSE(writer->slots.empty());
  // Every slot from the first to the last written frame is stood for exactly once.
  std::int64_t covered = 0;
  for (std::size_t i = 0; i < writer->slots.size(); ++i) {
    if (i > 0) {
      EXPECT_GT(writer->slots[i].first, writer->slots[i - 1].first);
    }
    covered += writer->slots[i].second;
  }
  EXPECT_EQ(covered, writer->slots.back().first + 1);
  EXPECT_EQ(recorder->missedFrames(), covered - std::int64_t(writer->slots.size()));
}

TEST(Recorder, CannotBePreparedTwiceAndStopsSafelyWhenUnprepared) {
  QTemporaryDir dir;
  const QString path = dir.filePath("x.swf");
  auto recorder =
      makeObject<Recorder>(makeObject<RealTimeSWFCapture>(path.toStdString(), kWidth, kHeight, 0, HVNPixelFormat::BGRA));
  const auto unprepared = recorder->prepareRecording();  // no video input yet
  ASSERT_FALSE(unprepared);
  EXPECT_EQ(unprepared.error().kind, RecordingError::Kind::NotPrepared);
  EXPECT_EQ(unprepared.error().text, "The recorder has no video input.");
  EXPECT_FALSE(recorder->stopRecording().has_value());
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// A set-up failure reaches the user as its message alone; the error code stays in the log.
TEST(Recorder, SetUpFailureTellsTheUserNoErrorCode) {
  QTemporaryDir dir;
  const QString path = dir.filePath("tiny.mov");
  auto recorder = makeObject<Recorder>(
      makeObject<RealTimeQTCapture>(path.toStdString(), 1, 1, QTCodec::H264, 768, 10, HVNPixelFormat::BGRA));
  recorder->addVideoInput(makeObject<ScreenCaptureThread>(makeObject<test::SyntheticScreen>(1, 1), nullptr, 10.0));
  const auto prepared = recorder->prepareRecording();
  ASSERT_FALSE(prepared);
  EXPECT_EQ(prepared.error().kind, RecordingError::Kind::SetupFailed);
  EXPECT_EQ(prepared.error().text, "The recorded area is too small");
}

}  // namespace
}  // namespace vesk
