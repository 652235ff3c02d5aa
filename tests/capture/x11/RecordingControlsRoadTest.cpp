// The recording's controls on a real X server with the test session's PulseAudio (a null sink whose
// monitor plays a sine): the panel's video button opens the sound-input chooser with the sine's
// meter moving, Continue stores the input and the countdown runs under the record bar, the bar's
// pause and stop give a movie of the recorded length, and cancel during the countdown leaves no
// file. With VESK_SCREENSHOT_DIR set, the screen is saved at each stage.
#include "capture/CaptureControl.h"
#include "capture/audio/AudioDeviceListController.h"
#include "capture/audio/AudioLevelIndicator.h"
#include "capture/controls/RecordControl.h"
#include "capture/frame/RecordingFrameController.h"
#include "capture/frame/VideoCountdownView.h"
#include "CountdownShown.h"
#include "capture/webcam/WebcamSource.h"
#include "core/DefaultsKeys.h"
#include "platform/UserDefaults.h"
#include "support/MovieProbe.h"
#include "support/TableRows.h"
#include "support/TempHome.h"
#include "support/Wait.h"
#include "widgets/MAAttachedWindow.h"
#include "widgets/OvlVideoTimeField.h"
#include "widgets/ToolPaletteWindow.h"
#include "widgets/VeskButton.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace vesk {
namespace {

struct ControlsRoad : public ::testing::Test, public CaptureControlProtocol, public CaptureFileNamer {
  void captureFinished(const CaptureResult &result) override {
    if (result.kind != CaptureResult::Kind::Video) return;
    finishedPath = result.file;
    finishedSuccess = result.kept;
    ++finishedCount;
  }
  std::expected<QString, CaptureError> imageFilePath() override {
    return captureFailure(CaptureError::Kind::NoFile, QStringLiteral("unused"));
  }
  // "Capture a Video" records in the format the settings name ("swf" here).
  std::expected<QString, CaptureError> videoFilePath(const QString &format) override {
    EXPECT_EQ(format, movieFormat);
    return moviePath;
  }

  static bool soundServer() { return QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("info")}) == 0; }

  // Paints the desktop so the screenshots show what the controls stand over.
  static void paintDesktop() {
    QProcess::execute(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), QStringLiteral("#3a6ea5")});
  }

  void shoot(const char *name) {
    const QString folder = qEnvironmentVariable("VESK_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    // For a person to look at, once what shows has stopped changing (or after a few seconds).
    const auto screen = [] { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); };
    vesk::test::steadyValue<QImage>(screen, 5000).value_or(screen()).save(
        QDir(folder).filePath(QString::fromLatin1(name)));
  }

  // Design coordinates (y up): 640x400 with its bottom-left corner at (320, 240).
  QRectF region() const { return QRectF(320, 240, 640, 400); }

  void openPanel() {
    control->doCapture();
    ASSERT_TRUE(control->regionSelectorShowing());
    control->regionSelector().setRectCurrentSelection(region());
    control->regionSelected(region());
    ASSERT_TRUE(control->captureSelector().window()->isVisible());
  }

  test::TempHome home;
  QTemporaryDir dir;
  QString moviePath = dir.filePath("road.swf");
  QString movieFormat = QStringLiteral("swf");
  std::unique_ptr<CaptureControl> control;
  QString finishedPath;
  bool finishedSuccess = false;
  int finishedCount = 0;

  void SetUp() override {
    if (!soundServer()) GTEST_SKIP() << "no PulseAudio (run inside scripts/test-session)";
    paintDesktop();
    UserDefaults::standard().setInteger(0, QLatin1String(OvlUDMuteAudio));
    UserDefaults::standard().setString(QString(), QLatin1String(OvlUDAudioDeviceID));
    UserDefaults::standard().setInteger(1, QLatin1String(OvlUDPrefFormat));
    UserDefaults::standard().setBool(false, QLatin1String(WebcamSource::kTestSourceKey));
    control = std::make_unique<CaptureControl>(*this, *this, CaptureSources::system(), RecordingServices::system());
  }
  void TearDown() override { control.reset(); }
};

TEST_F(ControlsRoad, ChooserCountdownRecordBarPauseAndStopGiveTheRecordedLength) {
  openPanel();
  CaptureSelectorController &panel = control->captureSelector();
  panel.mVideoButton->click();
  AudioDeviceListController *chooser = panel.audioDeviceSelector();
  ASSERT_NE(chooser, nullptr) << "no stored input: the video button asks first";
  ASSERT_TRUE(panel.audioDevicePopOverWindow()->isVisible());
  ASSERT_TRUE(vesk::test::waitUntil([&] { return chooser->parameters().enabledButtons; }));
  ASSERT_EQ(chooser->selectedDeviceID(), QStringLiteral("vesk_null.monitor")) << "the default input is selected";
  AudioLevelIndicator *meter = chooser->levelIndicatorFor(QStringLiteral("vesk_null.monitor"));
  ASSERT_NE(meter, nullptr);
  // The sine moves the meter: it reads a level above silence within a moment.
  ASSERT_TRUE(vesk::test::waitUntil([&] { return meter->level() > 3; }, 5000)) << "meter at " << meter->level();
  shoot("recording-chooser.png");

  // A sound input that comes while the chooser is open joins the list; the selection stays.
  QProcess load;
  load.start("pactl", {"load-module", "module-null-sink", "sink_name=vesk_hotplug"});
  ASSERT_TRUE(load.waitForFinished(5000));
  const QString module = QString::fromLatin1(load.readAllStandardOutput()).trimmed();
  const auto listed = [&](const char *id) {
    for (const AudioSource &source : chooser->audioDevices())
      if (source.uniqueID == QLatin1String(id)) return true;
    return false;
  };
  EXPECT_TRUE(vesk::test::waitUntil([&] { return listed("vesk_hotplug.monitor"); }));
  EXPECT_EQ(chooser->selectedDeviceID(), QStringLiteral("vesk_null.monitor"));
  QProcess::execute("pactl", {"unload-module", module});
  EXPECT_TRUE(vesk::test::waitUntil([&] { return !listed("vesk_hotplug.monitor"); }));
  meter = chooser->levelIndicatorFor(QStringLiteral("vesk_null.monitor"));
  ASSERT_NE(meter, nullptr);

  chooser->finishedSelectingDevice();
  EXPECT_EQ(UserDefaults::standard().stringForKey(QLatin1String(OvlUDAudioDeviceID)), "vesk_null.monitor");
  ASSERT_NE(control->recordControl(), nullptr);
  ASSERT_NE(control->recordingFrame(), nullptr);
  RecordControl &bar = *control->recordControl();
  EXPECT_TRUE(bar.window()->isVisible());
  EXPECT_TRUE(control->nowCountingDown());
  EXPECT_FALSE(bar.mStopButton->isEnabled()) << "nothing to stop during the countdown";
  EXPECT_TRUE(bar.mCancelButton->isEnabled());
  ASSERT_TRUE(vesk::test::waitUntil([&] { return !vesk::test::shownCountdownNumber(*control).isEmpty(); }));
  EXPECT_EQ(control->recordingFrame()->countdownView()->additionalText(), "Mic on");
  shoot("recording-countdown.png");

  ASSERT_TRUE(vesk::test::waitUntil([&] { return control->isCapturingVideo(); }));
  EXPECT_TRUE(bar.mStopButton->isEnabled());
  EXPECT_TRUE(bar.mPauseButton->isEnabled());
  vesk::test::pauseFor(3000);  // three seconds recorded
  shoot("recording-record-bar.png");
  EXPECT_TRUE(bar.mVideoTimeField->text().startsWith("0:02") || bar.mVideoTimeField->text().startsWith("0:03"))
      << bar.mVideoTimeField->text().toStdString();
  bar.mPauseButton->click();
  EXPECT_FALSE(control->isCapturingVideo());
  EXPECT_EQ(bar.mPauseButton->accessibleName(), "Resume");
  EXPECT_FALSE(control->recordingFrame()->isFilmAnimating());
  vesk::test::pauseFor(2000);  // two seconds paused
  bar.mPauseButton->click();
  EXPECT_TRUE(control->isCapturingVideo());
  EXPECT_EQ(bar.mPauseButton->accessibleName(), "Pause");
  vesk::test::pauseFor(3000);  // three seconds more
  bar.mStopButton->click();
  ASSERT_TRUE(vesk::test::waitUntil([&] { return finishedCount > 0; }));
  EXPECT_TRUE(finishedSuccess);
  EXPECT_EQ(finishedPath, moviePath);
  EXPECT_EQ(control->recordControl(), nullptr);

  auto movie = test::probeMovie(finishedPath);
  ASSERT_TRUE(movie.has_value()) << movie.error().toStdString();
  const auto video = movie->stream("video");
  ASSERT_TRUE(video.has_value());
  ASSERT_TRUE(movie->stream("audio").has_value());
  EXPECT_NEAR(video->end - video->start, 6.0, 0.4) << "3 s, a 2 s pause, 3 s";
  EXPECT_EQ(video->width, 640);
  EXPECT_EQ(video->height, 400);
}

// Escape, pressed wherever the keys go, is the bar's Cancel while the countdown runs: the key is
// taken for those seconds only, and let go when the countdown ends either way.
TEST_F(ControlsRoad, CancelDuringTheCountdownLeavesNoFile) {
  UserDefaults::standard().setString(QStringLiteral("vesk_null.monitor"), QLatin1String(OvlUDAudioDeviceID));
  Display *keyboard = XOpenDisplay(nullptr);
  ASSERT_NE(keyboard, nullptr);
  const KeyCode escape = XKeysymToKeycode(keyboard, XK_Escape);
  const auto escapeTaken = [&] {
    static int refused = 0;
    refused = 0;
    const auto old = XSetErrorHandler([](Display *, XErrorEvent *) { return ++refused, 0; });
    XGrabKey(keyboard, escape, 0, DefaultRootWindow(keyboard), True, GrabModeAsync, GrabModeAsync);
    XSync(keyboard, False);
    XSetErrorHandler(old);
    if (refused == 0) XUngrabKey(keyboard, escape, 0, DefaultRootWindow(keyboard));
    XSync(keyboard, False);
    return refused != 0;
  };
  const struct {
    const char *how;
    std::function<void()> cancel;
  } ways[] = {
      {"the bar's Cancel", [&] { control->recordControl()->mCancelButton->click(); }},
      {"Escape",
       [&] {
         XTestFakeKeyEvent(keyboard, escape, True, CurrentTime);
         XTestFakeKeyEvent(keyboard, escape, False, CurrentTime);
         XSync(keyboard, False);
       }},
  };
  test::forEachRow(ways, [&](const auto &way) {
    SCOPED_TRACE(way.how);
    const int finished = finishedCount;
    openPanel();
    control->captureSelector().mVideoButton->click();
    EXPECT_EQ(control->captureSelector().audioDeviceSelector(), nullptr) << "the stored input is there: no chooser";
    ASSERT_NE(control->recordControl(), nullptr);
    ASSERT_TRUE(vesk::test::waitUntil([&] { return !vesk::test::shownCountdownNumber(*control).isEmpty(); }));
    EXPECT_TRUE(escapeTaken());
    way.cancel();
    ASSERT_TRUE(vesk::test::waitUntil([&] { return finishedCount == finished + 1; }));
    EXPECT_FALSE(finishedSuccess);
    vesk::test::pauseFor(500);  // a file the cancelled recording left would be there by now
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(control->recordControl(), nullptr);
    EXPECT_FALSE(control->isCapturingVideo());
    EXPECT_FALSE(escapeTaken()) << "Escape is still held after the countdown";
  });
  XCloseDisplay(keyboard);
}

TEST_F(ControlsRoad, WebcamTestPictureIsComposedIntoTheMPEG4Movie) {
  if (WebcamSourceConfig::firstCameraDevice()) GTEST_SKIP() << "a real camera would stand in for the test picture";
  UserDefaults::standard().setInteger(2, QLatin1String(OvlUDPrefFormat));
  UserDefaults::standard().setBool(true, QLatin1String(WebcamSource::kTestSourceKey));
  UserDefaults::standard().setString(QStringLiteral("vesk_null.monitor"), QLatin1String(OvlUDAudioDeviceID));
  moviePath = dir.filePath("webcam.mov");
  movieFormat = QStringLiteral("mp4");
  openPanel();
  CaptureSelectorController &panel = control->captureSelector();
  ASSERT_FALSE(panel.mWebcamButton->isHidden()) << "MPEG-4 and a (test) camera: the webcam is offered";
  panel.mWebcamButton->click();
  ASSERT_TRUE(control->webcamOn());
  EXPECT_EQ(panel.mWebcamButton->accessibleName(), "Turn off Webcam");
  ASSERT_TRUE(vesk::test::waitUntil([&] { return !control->webcam().composition()->snapshot().camera.isNull(); }));
  shoot("recording-webcam.png");
  panel.mVideoButton->click();
  ASSERT_TRUE(vesk::test::waitUntil([&] { return control->isCapturingVideo(); }));
  ASSERT_NE(control->recordControl(), nullptr);
  EXPECT_EQ(control->recordControl()->mWebcamButton->accessibleName(), "Turn webcam off");
  vesk::test::pauseFor(2500);  // two and a half seconds recorded
  control->recordControl()->mStopButton->click();
  ASSERT_TRUE(vesk::test::waitUntil([&] { return finishedCount > 0; }));
  ASSERT_TRUE(finishedSuccess);
  ASSERT_TRUE(finishedPath.endsWith(".mp4")) << finishedPath.toStdString();

  // A frame from the middle of the movie: the moving test pattern, not the plain desktop.
  const QString still = dir.filePath("still.png");
  ASSERT_EQ(QProcess::execute("ffmpeg", {"-v", "error", "-y", "-ss", "1.5", "-i", finishedPath, "-frames:v", "1", still}),
            0);
  const QImage frame(still);
  ASSERT_FALSE(frame.isNull());
  EXPECT_EQ(frame.size(), QSize(640, 400));
  QSet<QRgb> colours;
  for (int y = 0; y < frame.height(); y += 8)
    for (int x = 0; x < frame.width(); x += 8) colours.insert(frame.pixel(x, y) & 0xF0F0F0);
  EXPECT_GT(colours.size(), 12) << "the desktop alone is one colour";
}

// Presses the control with this accessible name over AT-SPI, while this process keeps answering.
bool pressOverAtspi(const QString &name) {
  // Tests run side by side on one accessibility bus: a name of its own keeps the press in this one.
  QCoreApplication::setApplicationName(QStringLiteral("vesk-recording-road-%1").arg(QCoreApplication::applicationPid()));
  QProcess script;
  script.start("/usr/bin/python3", {VESK_ATSPI_SCRIPT, QCoreApplication::applicationName(), "press", name});
  if (!vesk::test::waitUntil([&] { return script.state() == QProcess::NotRunning; }, 30000)) return false;
  return script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
}

TEST_F(ControlsRoad, EveryStepPressedByItsAccessibleName) {
  openPanel();
  ASSERT_TRUE(pressOverAtspi("Capture a Video"));
  ASSERT_TRUE(vesk::test::waitUntil([&] { return control->captureSelector().audioDeviceSelector() != nullptr; }, 3000))
      << "bar " << (control->recordControl() != nullptr);
  ASSERT_TRUE(vesk::test::waitUntil(
      [&] { return control->captureSelector().audioDeviceSelector()->parameters().enabledButtons; }, 3000));
  ASSERT_TRUE(pressOverAtspi("Continue"));
  ASSERT_TRUE(vesk::test::waitUntil([&] { return control->recordControl() != nullptr; }));
  ASSERT_TRUE(vesk::test::waitUntil([&] { return control->isCapturingVideo(); }));
  vesk::test::pauseFor(1500);  // a second and a half recorded
  ASSERT_TRUE(pressOverAtspi("Pause"));
  EXPECT_TRUE(vesk::test::waitUntil([&] { return !control->isCapturingVideo(); }));
  ASSERT_TRUE(pressOverAtspi("Resume"));
  EXPECT_TRUE(vesk::test::waitUntil([&] { return control->isCapturingVideo(); }));
  vesk::test::pauseFor(1500);  // a second and a half more
  ASSERT_TRUE(pressOverAtspi("Stop Recording"));
  ASSERT_TRUE(vesk::test::waitUntil([&] { return finishedCount > 0; }));
  EXPECT_TRUE(finishedSuccess);
  EXPECT_TRUE(QFileInfo::exists(finishedPath));
}

}  // namespace
}  // namespace vesk
