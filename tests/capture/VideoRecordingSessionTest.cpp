#include "capture/VideoRecordingSession.h"
#include "capturekit/SetupException.h"
#include "capturekit/SyntheticSources.h"
#include "core/DefaultsKeys.h"
#include "platform/UserDefaults.h"
#include "support/MovieProbe.h"
#include "support/ProgramEnding.h"
#include "support/TempHome.h"
#include "support/Wait.h"

#include <QDir>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <thread>

namespace vesk {
namespace {

using namespace std::chrono_literals;

struct Finished {
  QRectF rect;
  QString path;
  bool truncated;
  bool success;
};

class RecordingFixture : public ::testing::Test, public VideoRecordingSessionDelegate {
 protected:
  void videoRecordingFinished(const QRectF &rect, const VideoRecordingResult &result) override {
    finished.push_back({rect, result.path, result.truncated, result.success});
  }

  CaptureSources sources() {
    CaptureSources s;
    s.screen = [this](const tagHVNImageFormat &format, ObjectRef<CapturePosition>) -> ObjectRef<ScreenCapture> {
      if (screenFails) throw SetupException("The screen cannot be read", 3);
      return makeObject<test::SyntheticScreen>(format.width, format.height);
    };
    s.audio = [this](const QString &, const AudioStreamFormat &) -> ObjectRef<AudioInput> {
      if (microphoneFails) {
        microphoneFails = false;   // a transient failure
        return makeObject<FailingMicrophone>();
      }
      return makeObject<test::ToneInput>();
    };
    return s;
  }

  RecordingServices services() {
    RecordingServices s;
    s.freeBytes = [this](const QString &path) -> std::optional<double> {
      measuredPath = path;
      return freeBytes;
    };
    s.alert = [this](const QString &title, const QString &message) { alerts.append({title, message}); };
    s.progressWindowDelayMs = progressDelayMs;
    return s;
  }

  std::unique_ptr<VideoRecordingSession> makeSession() {
    return std::make_unique<VideoRecordingSession>(*this, defaults, sources(), services());
  }

  QString moviePath(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
  QStringList files() const { return QDir(dir.path()).entryList(QDir::Files); }
  void waitForFinish() {
    vesk::test::waitUntil([&] { return !finished.empty(); }, 30000);
  }

  struct FailingMicrophone : AudioInput {
    AudioStreamFormat streamFormat() const override { return {22050, 1}; }
    void open() override { throw SetupException("No such microphone", 2); }
    void start(Sink) override {}
    void stop() override {}
  };

  test::TempHome home;
  QTemporaryDir dir;
  UserDefaults defaults{home.file("defaults.plist")};
  std::vector<Finished> finished;
  QList<QPair<QString, QString>> alerts;
  std::optional<double> freeBytes = 50e9;
  QString measuredPath;
  bool screenFails = false;
  bool microphoneFails = false;
  int progressDelayMs = 60000;
  const QRectF rect{0, 0, 160, 120};
};

TEST_F(RecordingFixture, SWFRecordingStopsIntoAFinishedMovie) {
  auto session = makeSession();
  ASSERT_TRUE(session->setUp(moviePath("v.swf"), "swf", rect));
  EXPECT_EQ(session->state(), VideoRecordingSession::State::CountingDown);
  EXPECT_FALSE(session->isCapturingVideo());
  EXPECT_EQ(session->frameLimit(), 3000);
  EXPECT_EQ(session->warningLimit(), 2400);
  session->togglePlayPauseRecording();   // during the countdown: nothing
  EXPECT_EQ(session->state(), VideoRecordingSession::State::CountingDown);
  session->countdownFinished();
  EXPECT_TRUE(session->isCapturingVideo());
  test::pauseFor(600);  // a recording of that length
  session->togglePlayPauseRecording();
  EXPECT_FALSE(session->isCapturingVideo());
  session->togglePlayPauseRecording();
  EXPECT_TRUE(session->isCapturingVideo());
  test::pauseFor(300);  // a recording of that length
  session->stopRecording();
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].path, moviePath("v.swf"));
  EXPECT_TRUE(finished[0].success);
  EXPECT_FALSE(finished[0].truncated);
  EXPECT_EQ(finished[0].rect, rect);
  EXPECT_EQ(files(), QStringList{"v.swf"});
  auto movie = test::probeMovie(moviePath("v.swf"));
  ASSERT_TRUE(movie.has_value());
  EXPECT_EQ(movie->stream("video")->width, 160);
  EXPECT_TRUE(movie->stream("audio").has_value());
}

TEST_F(RecordingFixture, FrameLimitStopsWithTruncation) {
  auto session = makeSession();
  ASSERT_TRUE(session->setUp(moviePath("limit.swf"), "swf", rect));
  session->countdownFinished();
  test::pauseFor(200);  // a recording of that length
  session->updateWithCurrentFrame(2999);
  EXPECT_TRUE(finished.empty());
  session->updateWithCurrentFrame(3000);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_TRUE(finished[0].truncated);
  EXPECT_TRUE(finished[0].success);
  EXPECT_TRUE(QFile::exists(moviePath("limit.swf")));
  session->updateWithCurrentFrame(3010);   // a late notice changes nothing
  EXPECT_EQ(finished.size(), 1u);
}

TEST_F(RecordingFixture, LowDiskStopsUntruncatedMeasuringTheMoviesFileSystem) {
  auto session = makeSession();
  ASSERT_TRUE(session->setUp(moviePath("disk.swf"), "swf", rect));
  session->countdownFinished();
  test::pauseFor(200);  // a recording of that length
  freeBytes = 799.9e6;
  session->updateWithCurrentFrame(9);     // not a tenth frame: not measured
  EXPECT_TRUE(measuredPath.isEmpty());
  session->updateWithCurrentFrame(12);    // jumped over 10 (repeated frames): measured
  EXPECT_EQ(measuredPath, moviePath("disk.swf"));
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_FALSE(finished[0].truncated);
  EXPECT_TRUE(finished[0].success);
  ASSERT_EQ(alerts.size(), 1);
  EXPECT_EQ(alerts[0].first, "Low Disk Space");
  EXPECT_EQ(alerts[0].second,
            "Recording has been stopped because you are running low on disk space (799.9M remaining).");
}

TEST_F(RecordingFixture, FrameLimitAndLowDiskTogetherReportOnce) {
  auto session = makeSession();
  ASSERT_TRUE(session->setUp(moviePath("both.swf"), "swf", rect));
  session->countdownFinished();
  freeBytes = 1e6;
  session->updateWithCurrentFrame(3000);
  EXPECT_EQ(finished.size(), 1u);
  EXPECT_TRUE(finished[0].truncated);
}

// A movie the disk will not rename to its name at the end (a name taken meanwhile here; ENOSPC or
// EIO on a failing volume): it is kept for the next start, nothing opens a movie that is not
// there, and the user is told in words that name no file.
TEST_F(RecordingFixture, AMovieThatCannotTakeItsNameIsKeptAndTheUserIsToldWhy) {
  auto session = makeSession();
  ASSERT_TRUE(session->setUp(moviePath("n.swf"), "swf", rect));
  session->countdownFinished();
  test::pauseFor(400);  // a recording of that length
  QFile taken(moviePath("n.swf"));
  ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
  session->stopRecording();
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_FALSE(finished[0].success);
  EXPECT_TRUE(finished[0].path.isEmpty()) << "the file taken at the name would be removed";
  EXPECT_EQ(session->state(), VideoRecordingSession::State::Idle);
  ASSERT_EQ(alerts.size(), 1);
  EXPECT_EQ(alerts[0].first, "Recording Not Finished");
  EXPECT_EQ(alerts[0].second,
            "Your recording could not be finished: Cannot save the movie: File exists. What was "
            "recorded is kept, and Vesk adds it to your History the next time it starts.");
  EXPECT_EQ(files(), (QStringList{"n.swf", "n.swf.partial"}));
  EXPECT_TRUE(test::probeMovie(moviePath("n.swf.partial")).has_value());
}

// Once the program is ending (a logout's SIGTERM), a recording's alerts ask nobody: the frame
// notices the ending still serves as it joins its workers leave the recording to it, and it is
// kept as a quit keeps it; an alert shown all the same is dropped (MainThread::askUser), never
// waited on. The ending lasts for the process: a child of its own.
TEST_F(RecordingFixture, OnceTheProgramIsEndingItsAlertsWaitForNobody) {
  if (test::endingTestRanInChild()) return;
  const test::EndingBegun ending;
  RecordingServices system = RecordingServices::system();
  auto session = std::make_unique<VideoRecordingSession>(*this, defaults, sources(), [&] {
    RecordingServices s = services();
    s.alert = system.alert;
    return s;
  }());
  ASSERT_TRUE(session->setUp(moviePath("end.swf"), "swf", rect));
  session->countdownFinished();
  test::pauseFor(400);  // a recording of that length
  freeBytes = 1e6;
  session->updateWithCurrentFrame(10);
  session->updateWithCurrentFrame(3000);
  EXPECT_TRUE(finished.empty());
  session.reset();  // the ending keeps the recording
  EXPECT_EQ(files(), QStringList{"end.swf"});
  system.alert("Low Disk Space", VideoRecordingSession::lowDiskMessage(1.0));
  EXPECT_TRUE(ending.closed().isEmpty()) << ending.closed().join(", ").toStdString();
}

TEST_F(RecordingFixture, SetUpFailureEndsTheRoadWithoutAMovie) {
  screenFails = true;
  auto session = makeSession();
  EXPECT_FALSE(session->setUp(moviePath("fail.swf"), "swf", rect));
  ASSERT_EQ(alerts.size(), 1);
  EXPECT_EQ(alerts[0].second, "The screen cannot be read");  // the code goes to the log only
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_FALSE(finished[0].success);
  EXPECT_EQ(session->state(), VideoRecordingSession::State::Idle);
  session->countdownFinished();   // the countdown does not run on into a recording
  EXPECT_FALSE(session->isCapturingVideo());
  EXPECT_TRUE(files().isEmpty());
}

TEST_F(RecordingFixture, CancelLeavesNoFile) {
  auto session = makeSession();
  ASSERT_TRUE(session->setUp(moviePath("gone.swf"), "swf", rect));
  session->countdownFinished();
  test::pauseFor(300);  // a recording of that length
  session->cancelRecording();
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_FALSE(finished[0].success);
  EXPECT_FALSE(finished[0].truncated);
  EXPECT_EQ(finished[0].path, moviePath("gone.swf"));
  EXPECT_TRUE(files().isEmpty());
}

// A microphone that fails once gives one recording without sound; the next one has sound again.
TEST_F(RecordingFixture, TransientMicrophoneFailureDoesNotSilenceLaterRecordings) {
  microphoneFails = true;
  auto session = makeSession();
  ASSERT_TRUE(session->setUp(moviePath("first.swf"), "swf", rect));
  EXPECT_FALSE(session->driver().isRecordingSound());
  session->countdownFinished();
  test::pauseFor(300);  // a recording of that length
  session->stopRecording();
  ASSERT_TRUE(session->setUp(moviePath("second.swf"), "swf", rect));
  EXPECT_TRUE(session->driver().isRecordingSound());
  session->cancelRecording();
  EXPECT_EQ(session->driver().currentSettings()->audioEnable, true);
}

TEST_F(RecordingFixture, MPEG4RecordingIsConvertedAndTheQuickTimeMovieRemoved) {
  progressDelayMs = 0;
  auto session = makeSession();
  QSignalSpy shown(session.get(), &VideoRecordingSession::progressWindowShown);
  ASSERT_TRUE(session->setUp(moviePath("v.mov"), "mp4", rect));
  EXPECT_TRUE(session->driver().wantsConversionToMPEG4());
  session->countdownFinished();
  test::pauseFor(1000);  // a recording of that length
  session->stopRecording();
  EXPECT_EQ(session->state(), VideoRecordingSession::State::Finishing);
  waitForFinish();
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].path, moviePath("v.mp4"));
  EXPECT_TRUE(finished[0].success);
  EXPECT_EQ(files(), QStringList{"v.mp4"});
  EXPECT_GE(shown.count(), 1);
  auto movie = test::probeMovie(moviePath("v.mp4"));
  ASSERT_TRUE(movie.has_value());
  EXPECT_EQ(movie->stream("audio")->codec, "aac");
}

TEST_F(RecordingFixture, QuickConversionShowsNoProgressWindow) {
  auto session = makeSession();   // the window waits a minute
  QSignalSpy shown(session.get(), &VideoRecordingSession::progressWindowShown);
  ASSERT_TRUE(session->setUp(moviePath("q.mov"), "mp4", rect));
  session->countdownFinished();
  test::pauseFor(300);  // a recording of that length
  session->stopRecording();
  waitForFinish();
  EXPECT_EQ(shown.count(), 0);
}

TEST_F(RecordingFixture, FailedConversionReportsTheKeptQuickTimeMovie) {
  QFile blocker(moviePath("k.mp4"));   // the MPEG-4 name is taken: the conversion cannot write
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  auto session = makeSession();
  ASSERT_TRUE(session->setUp(moviePath("k.mov"), "mp4", rect));
  session->countdownFinished();
  test::pauseFor(300);  // a recording of that length
  session->stopRecording();
  waitForFinish();
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].path, moviePath("k.mov"));
  EXPECT_TRUE(finished[0].success);
  EXPECT_TRUE(QFile::exists(moviePath("k.mov")));
}

TEST_F(RecordingFixture, MuteIsRememberedAndReplacesTheSound) {
  defaults.setInteger(1, OvlUDMuteAudio);
  auto session = makeSession();
  ASSERT_TRUE(session->setUp(moviePath("m.swf"), "swf", rect));
  EXPECT_TRUE(session->driver().isAudioMuted());
  session->countdownFinished();
  test::pauseFor(500);  // a recording of that length
  session->stopRecording();
  EXPECT_LT(test::meanVolumeDb(moviePath("m.swf")).value_or(0), -70.0);

  ASSERT_TRUE(session->setUp(moviePath("n.swf"), "swf", rect));
  session->toggleMuteAudio();
  EXPECT_FALSE(session->driver().isAudioMuted());
  EXPECT_EQ(defaults.integerForKey(OvlUDMuteAudio), 0);
  session->countdownFinished();
  test::pauseFor(500);  // a recording of that length
  session->stopRecording();
  EXPECT_GT(test::meanVolumeDb(moviePath("n.swf")).value_or(-200), -30.0);
}

}  // namespace
}  // namespace vesk
