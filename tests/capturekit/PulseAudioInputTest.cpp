#include "SyntheticSources.h"
#include "capturekit/PulseAudioInput.h"
#include "capturekit/RealTimeSWFCapture.h"
#include "capturekit/Recorder.h"
#include "capturekit/ScreenCaptureThread.h"
#include "capturekit/SetupException.h"
#include "support/MovieProbe.h"
#include "support/SanitizerSkips.h"
#include "support/Wait.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>

namespace vesk {
namespace {

using namespace std::chrono_literals;

// The test session runs a PulseAudio whose default source is a null sink's monitor playing a sine.
bool soundServerRunning() { return QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("info")}) == 0; }

QString sourceVolume() {
  QProcess pactl;
  pactl.start(QStringLiteral("pactl"), {QStringLiteral("get-source-volume"), QStringLiteral("@DEFAULT_SOURCE@")});
  pactl.waitForFinished();
  return QString::fromUtf8(pactl.readAllStandardOutput());
}

TEST(PulseAudioInput, RecordsTheSineFromTheDefaultSourceInTheMoviesFormat) {
  if (!soundServerRunning()) GTEST_SKIP() << "no PulseAudio (run inside scripts/test-session)";
  auto input = makeObject<PulseAudioInput>(QString(), AudioStreamFormat{22050, 1});
  input->open();
  std::mutex mutex;
  std::vector<std::int16_t> samples;
  auto lastStamp = std::chrono::steady_clock::time_point::min();
  input->start([&](const std::int16_t *data, std::size_t frames, std::chrono::steady_clock::time_point until) {
    std::lock_guard lock(mutex);
    samples.insert(samples.end(), data, data + frames);
    lastStamp = std::max(lastStamp, until);
  });
  // A null sink's monitor may take a second or two to deliver its first sound: the sink finishes
  // the long block it was rendering before it follows the short latency asked for.
  test::pauseFor(3500);  // a recording of three and a half seconds
  const auto stopped = std::chrono::steady_clock::now();
  input->stop();
  std::lock_guard lock(mutex);
  // At least a second of sound, the last of it stamped about when it was captured.
  EXPECT_GT(double(samples.size()), 22050.0);
  EXPECT_LT(double(samples.size()), 22050.0 * 3.6);
  EXPECT_LT(std::chrono::abs(stopped - lastStamp), 300ms);
  double power = 0;
  for (std::int16_t s : samples) power += double(s) * s;
  EXPECT_GT(std::sqrt(power / double(std::max<std::size_t>(samples.size(), 1))), 1000.0);
}

TEST(PulseAudioInput, AMissingSourceFallsBackToTheDefault) {
  if (!soundServerRunning()) GTEST_SKIP() << "no PulseAudio (run inside scripts/test-session)";
  auto input = makeObject<PulseAudioInput>(QStringLiteral("no.such.source"), AudioStreamFormat{22050, 1});
  ASSERT_NO_THROW(input->open());
  EXPECT_NE(input->sourceInUse(), "no.such.source");
  EXPECT_FALSE(input->sourceInUse().isEmpty());
  input->stop();
}

TEST(PulseAudioInput, NoServerIsASetupError) {
  const QByteArray saved = qgetenv("PULSE_SERVER");
  qputenv("PULSE_SERVER", "unix:/nonexistent/pulse/native");
  auto input = makeObject<PulseAudioInput>(QString(), AudioStreamFormat{22050, 1});
  EXPECT_THROW(input->open(), SetupException);
  if (saved.isNull()) qunsetenv("PULSE_SERVER");
  else qputenv("PULSE_SERVER", saved);
}

// A recording with the real sound server: the sound lasts as long as the picture, and muting (here:
// recording while nothing is muted at the device) leaves the device's volume as it was.
TEST(PulseAudioInput, RecordingKeepsSoundOnThePictureAndTheDeviceVolumeAlone) {
  if (test::kThreadSanitizer) GTEST_SKIP() << test::kNoRealTimeRecording;
  if (!soundServerRunning()) GTEST_SKIP() << "no PulseAudio (run inside scripts/test-session)";
  const QString volumeBefore = sourceVolume();
  QTemporaryDir dir;
  const QString path = dir.filePath("pulse.swf");
  auto recorder = makeObject<Recorder>(
      makeObject<RealTimeSWFCapture>(path.toStdString(), 160, 120, 0, HVNPixelFormat::BGRA));
  recorder->addVideoInput(makeObject<ScreenCaptureThread>(makeObject<test::SyntheticScreen>(160, 120), nullptr, 10.0));
  recorder->addAudioInput(makeObject<PulseAudioInput>(QString(), AudioStreamFormat{22050, 1}));
  ASSERT_TRUE(recorder->prepareRecording());
  recorder->startRecording();
  test::pauseFor(1500);  // a second and a half recorded
  recorder->pauseRecording();
  test::pauseFor(1000);  // a second paused
  recorder->unpauseRecording();
  test::pauseFor(1500);  // a second and a half more
  ASSERT_TRUE(recorder->stopRecording().has_value());
  auto movie = test::probeMovie(path);
  ASSERT_TRUE(movie.has_value());
  EXPECT_NEAR(movie->stream("video")->end, 3.0, 0.2);
  EXPECT_NEAR(movie->stream("audio")->end, movie->stream("video")->end, 0.1);
  EXPECT_GT(test::meanVolumeDb(path).value_or(-200), -40.0);
  EXPECT_EQ(sourceVolume(), volumeBefore);
}

}  // namespace
}  // namespace vesk
