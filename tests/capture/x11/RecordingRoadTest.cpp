// A region of the real X screen recorded with the test session's PulseAudio (a null sink whose
// monitor plays a sine), through the capture control's operations as the record bar will call
// them: 5 s, a 3 s pause, 5 s more, then stop; ffprobe checks the movie.
#include "capture/CaptureControl.h"
#include "capture/frame/RecordingFrameController.h"
#include "capture/frame/VideoCountdownView.h"
#include "CountdownShown.h"
#include "support/MovieProbe.h"
#include "support/TempHome.h"
#include "support/Wait.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <atomic>
#include <thread>

namespace vesk {
namespace {

using namespace std::chrono_literals;

// Paints a square moving across the recorded area on the root window, on a connection of its own.
class MovingContent {
 public:
  explicit MovingContent(QRect area) {
    mThread = std::jthread([area](std::stop_token stop) {
      Display *display = XOpenDisplay(nullptr);
      if (!display) return;
      const Window root = DefaultRootWindow(display);
      GC gc = XCreateGC(display, root, 0, nullptr);
      for (int step = 0; !stop.stop_requested(); ++step) {
        XSetForeground(display, gc, 0x204060);
        XFillRectangle(display, root, gc, area.x(), area.y(), unsigned(area.width()), unsigned(area.height()));
        XSetForeground(display, gc, 0xF0C020);
        XFillRectangle(display, root, gc, area.x() + (step * 17) % (area.width() - 100), area.y() + 200, 100, 100);
        XSync(display, False);
        test::takeTime(40ms);  // moving at 25 pictures a second
      }
      XFreeGC(display, gc);
      XCloseDisplay(display);
    });
  }

 private:
  std::jthread mThread;
};

// The recordings here are started with their own paths; the namer is never asked.
struct Road : public ::testing::Test, public CaptureControlProtocol, public CaptureFileNamer {
  void captureFinished(const CaptureResult &result) override {
    if (result.kind != CaptureResult::Kind::Video) return;
    finishedPath = result.file;
    finishedTruncated = result.truncated;
    finishedSuccess = result.kept;
    ++finishedCount;
  }
  std::expected<QString, CaptureError> imageFilePath() override {
    return captureFailure(CaptureError::Kind::NoFile, QStringLiteral("unused"));
  }
  std::expected<QString, CaptureError> videoFilePath(const QString &) override {
    return captureFailure(CaptureError::Kind::NoFile, QStringLiteral("unused"));
  }

  static bool soundServer() { return QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("info")}) == 0; }

  // Y-up global coordinates (y up from the bottom of the 1280x800 screen): the top 1280x720.
  QRectF region() const {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return QRectF(0, screen.height() - 720, 1280, 720);
  }

  void recordWithPause(const QString &path, const QString &format) {
    MovingContent content(QRect(0, 0, 1280, 720));
    CaptureControl control(*this, *this, CaptureSources::system(), services());
    control.startCaptureVideoToFile(path, format, region(), true);
    // The bar and the frame come up at once; frames are recorded after the "3", "2", "1".
    ASSERT_NE(control.recordControl(), nullptr);
    ASSERT_NE(control.recordingFrame(), nullptr);
    EXPECT_FALSE(control.isCapturingVideo());
    EXPECT_TRUE(control.nowCountingDown());
    ASSERT_TRUE(vesk::test::waitUntil([&] { return control.isCapturingVideo(); }, 6000));
    EXPECT_FALSE(control.nowCountingDown());
    test::pauseFor(5000);  // five seconds recorded
    control.doCapture();   // the hot key during a recording pauses it
    EXPECT_FALSE(control.isCapturingVideo());
    test::pauseFor(3000);  // three seconds paused
    control.togglePlayPauseRecording();
    EXPECT_TRUE(control.isCapturingVideo());
    test::pauseFor(5000);  // five seconds more
    control.stopRecording();
    vesk::test::waitUntil([&] { return finishedCount > 0; }, 60000);
    ASSERT_EQ(finishedCount, 1);
    EXPECT_TRUE(finishedSuccess);
    EXPECT_FALSE(finishedTruncated);
  }

  RecordingServices services() {
    RecordingServices s = RecordingServices::system();
    s.alert = [this](const QString &, const QString &message) { alerts.append(message); };
    return s;
  }

  void checkMovie(const QString &path, const QString &codec) {
    auto movie = test::probeMovie(path);
    ASSERT_TRUE(movie.has_value()) << movie.error().toStdString();
    const auto video = movie->stream("video");
    const auto audio = movie->stream("audio");
    ASSERT_TRUE(video.has_value());
    ASSERT_TRUE(audio.has_value()) << "no sound stream";
    EXPECT_EQ(video->codec, codec);
    EXPECT_EQ(video->width, 1280);
    EXPECT_EQ(video->height, 720);
    EXPECT_DOUBLE_EQ(video->frameRate, 10.0);
    EXPECT_NEAR(video->end - video->start, 10.0, 0.3);   // the 3 s pause is not in the movie
    EXPECT_NEAR(audio->end, video->end, 0.1);
    EXPECT_GT(video->packets, 80);
    EXPECT_GT(test::meanVolumeDb(path).value_or(-200), -45.0);
  }

  test::TempHome home;
  QTemporaryDir dir;
  QString finishedPath;
  bool finishedTruncated = false;
  bool finishedSuccess = false;
  int finishedCount = 0;
  QStringList alerts;
};

TEST_F(Road, SWFRecordingWithPauseHasThePictureAndTheSound) {
  if (!soundServer()) GTEST_SKIP() << "no PulseAudio (run inside scripts/test-session)";
  const QString path = dir.filePath("road.swf");
  recordWithPause(path, QStringLiteral("swf"));
  EXPECT_EQ(finishedPath, path);
  EXPECT_TRUE(alerts.isEmpty()) << alerts.join(", ").toStdString();
  checkMovie(path, QStringLiteral("flashsv"));
}

TEST_F(Road, MPEG4RecordingWithPauseIsConverted) {
  if (!soundServer()) GTEST_SKIP() << "no PulseAudio (run inside scripts/test-session)";
  const QString path = dir.filePath("road.mov");
  recordWithPause(path, QStringLiteral("mp4"));
  EXPECT_EQ(finishedPath, dir.filePath("road.mp4"));
  EXPECT_FALSE(QFile::exists(path));
  checkMovie(finishedPath, QStringLiteral("h264"));
  auto movie = test::probeMovie(finishedPath);
  ASSERT_TRUE(movie.has_value());
  EXPECT_EQ(movie->stream("audio")->codec, "aac");
}

TEST_F(Road, CancelLeavesNoFile) {
  if (!soundServer()) GTEST_SKIP() << "no PulseAudio (run inside scripts/test-session)";
  CaptureControl control(*this, *this, CaptureSources::system(), services());
  control.startCaptureVideoToFile(dir.filePath("gone.swf"), QStringLiteral("swf"), region(), true);
  // The countdown shows its numbers.
  ASSERT_TRUE(test::waitUntil([&] { return !test::shownCountdownNumber(control).isEmpty(); }))
      << "no countdown: frame " << (control.recordingFrame() != nullptr) << ", counting down "
      << control.nowCountingDown() << ", recording " << control.isCapturingVideo() << ", finished "
      << finishedCount << ", alerts: " << alerts.join(", ").toStdString();
  ASSERT_TRUE(control.nowCountingDown()) << "cancelled during the countdown";
  control.cancelRecording();
  EXPECT_EQ(finishedCount, 1);
  EXPECT_EQ(control.recordControl(), nullptr) << "the bar goes with the recording";
  EXPECT_FALSE(finishedSuccess);
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
  EXPECT_FALSE(control.recording().isActive());
  control.togglePlayPauseRecording();   // nothing left to pause
  EXPECT_FALSE(control.isCapturingVideo());
}

}  // namespace
}  // namespace vesk
