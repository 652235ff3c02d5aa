// The webcam overlay without a camera: finding a camera from sysfs alone, the test picture standing
// in, the composition's transition geometry and mirroring, and when the overlay may be offered.
#include "capture/webcam/WebcamComposition.h"
#include "capture/webcam/WebcamOverlay.h"
#include "capture/webcam/WebcamSource.h"
#include "capture/webcam/WebcamWindow.h"
#include "core/DefaultsKeys.h"
#include "platform/UserDefaults.h"
#include "support/TempHome.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <gtest/gtest.h>

namespace vesk {
namespace {

// An empty or missing sysfs tree gives no camera, and a node passing the index check still needs
// its device file under /dev.
TEST(WebcamCamera, FirstPictureNodeFromSysfsWithoutOpeningAnything) {
  QTemporaryDir sysfs;
  // Makes a node directory holding an index file with the given text; an ASSERT failure here
  // returns only from the lambda.
  const auto node = [&](const char *name, const char *index) {
    QDir(sysfs.path()).mkpath(name);
    QFile file(sysfs.filePath(QString::fromLatin1(name) + "/index"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(index);
  };
  EXPECT_FALSE(WebcamSourceConfig::firstCameraDevice(sysfs.path()));
  EXPECT_FALSE(WebcamSourceConfig::firstCameraDevice(sysfs.filePath("missing")));
  // Metadata nodes (index 1) are skipped; a node without its /dev entry is not a camera.
  node("video11", "1\n");
  node("video12", "0\n");
  EXPECT_FALSE(WebcamSourceConfig::firstCameraDevice(sysfs.path())) << "/dev/video12 does not exist here";
}

// Skipped where a real camera is found, since it would be chosen; otherwise a config exists only
// once the test-source key is set.
TEST(WebcamCamera, TestPictureStandsInOnlyWhenAsked) {
  test::TempHome home;
  UserDefaults defaults(home.file("defaults.plist"));
  if (WebcamSourceConfig::firstCameraDevice()) GTEST_SKIP() << "this machine has a camera";
  EXPECT_FALSE(WebcamSourceConfig::system(defaults));
  defaults.setBool(true, QLatin1String(WebcamSource::kTestSourceKey));
  const auto config = WebcamSourceConfig::system(defaults);
  ASSERT_TRUE(config);
  EXPECT_EQ(config->kind, WebcamSourceConfig::Kind::TestPicture);
}

// The handler is called on the source's own thread, so every access to frames is under the mutex.
TEST(WebcamCamera, TestPictureDeliversMovingFramesOnItsThreadAndStops) {
  std::mutex mutex;
  std::vector<QImage> frames;
  {
    WebcamSource source({WebcamSourceConfig::Kind::TestPicture, {}}, [&](const QImage &frame) {
      std::lock_guard guard(mutex);
      frames.push_back(frame);
    });
    ASSERT_TRUE(vesk::test::waitUntil([&] { return source.framesDelivered() >= 5; }, 5000)) << source.error().toStdString();
    EXPECT_TRUE(source.error().isEmpty());
  }
  std::size_t count = 0;
  {
    std::lock_guard guard(mutex);
    count = frames.size();
    ASSERT_GE(count, 5u);
    EXPECT_LE(frames[0].width(), 640);
    EXPECT_LE(frames[0].height(), 480);
    // The first and the last frame differ, so the picture changes from frame to frame.
    EXPECT_NE(frames[0], frames[count - 1]) << "the pattern moves";
  }
  // Unlocked meanwhile, so that a late frame could come.
  vesk::test::pauseFor(200);  // time for frames, of which none may come once the source is gone
  // Taken again after the pause; a frame delivered after destruction would raise the count.
  std::lock_guard guard(mutex);
  EXPECT_EQ(frames.size(), count) << "nothing after the source is gone";
}

// The failure to open arrives asynchronously, so the test polls for the error text and then checks
// that no frame was delivered.
TEST(WebcamCamera, CameraThatDoesNotOpenReportsWhy) {
  WebcamSource source({WebcamSourceConfig::Kind::Camera, QStringLiteral("/dev/no-such-camera")}, [](const QImage &) {});
  ASSERT_TRUE(vesk::test::waitUntil([&] { return !source.error().isEmpty(); }, 5000));
  EXPECT_EQ(source.framesDelivered(), 0);
}

TEST(WebcamCompositionTable, CameraShrinksTowardTheLowerRightAndFades) {
  const QRectF target(0, 0, 400, 300);
  struct Case {
    double time;
    QRectF camera;
  };
  for (const Case c : {Case{0, QRectF(0, 0, 400, 300)}, Case{1.0, QRectF(200, 150, 200, 150)},
                       Case{1.5, QRectF(300, 225, 100, 75)}, Case{2.0, QRectF(400, 300, 0, 0)},
                       Case{-1, QRectF(0, 0, 400, 300)}, Case{9, QRectF(400, 300, 0, 0)}}) {
    // The camera rectangle keeps its lower-right corner on the target's and scales by (1 - t/2):
    // at 1.5 that is 0.25, so 100x75 at (300,225); times below 0 act as 0 and times past 2 as 2.
    EXPECT_EQ(WebcamComposition::cameraRectAt(target, c.time), c.camera) << c.time;
  }
}

TEST(WebcamCompositionTable, MirroredLikeAMirrorUnlessFlipped) {
  QImage camera(40, 30, QImage::Format_RGB32);
  camera.fill(Qt::blue);
  // Only the camera's left half is red; the sample at (5,15) lies in the target's left part, so
  // its colour shows whether the picture was flipped.
  QPainter(&camera).fillRect(0, 0, 20, 30, Qt::red);   // red on the camera's left
  const auto leftColour = [&](bool notMirrored) {
    QImage target(40, 30, QImage::Format_RGB32);
    target.fill(Qt::white);
    WebcamComposition::State state;
    state.camera = camera;
    state.notMirrored = notMirrored;
    state.showInstructions = false;
    QPainter painter(&target);
    WebcamComposition::paint(painter, QRectF(0, 0, 40, 30), state, WebcamComposition::Instructions::Leave);
    painter.end();
    return target.pixelColor(5, 15);
  };
  EXPECT_EQ(leftColour(false), QColor(Qt::blue)) << "mirrored: the camera's left is on the right";
  EXPECT_EQ(leftColour(true), QColor(Qt::red));
}

// The instructions lie whole inside their band, however the selection's size makes them wrap, and
// the band inside the selection.
TEST(WebcamCompositionTable, InstructionsFitTheirBandAtEverySelectionSize) {
  QFont base;
  // A fixed family makes the measurements below use the same font in every run.
  base.setFamily(QStringLiteral("DejaVu Sans"));
  for (const QSizeF size : {QSizeF(160, 120), QSizeF(200, 300), QSizeF(320, 240), QSizeF(400, 300),
                            QSizeF(640, 480), QSizeF(1920, 1080)}) {
    SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
    const QRectF target(QPointF(30, 20), size);
    const auto layout = WebcamComposition::instructionsLayout(target, base);
    EXPECT_TRUE(target.contains(layout.band));
    EXPECT_EQ(layout.band.bottom(), target.bottom());
    EXPECT_TRUE(layout.band.contains(layout.textArea));
    // The text is measured again with the layout's font at the text area's width and an unbounded
    // height; it must fit that area, with half a point of slack in width.
    const QRectF needed = QFontMetricsF(layout.font).boundingRect(
        QRectF(QPointF(), QSizeF(layout.textArea.width(), 1e6)), Qt::AlignCenter | Qt::TextWordWrap,
        layout.text);
    EXPECT_LE(needed.height(), layout.textArea.height());
    EXPECT_LE(needed.width(), layout.textArea.width() + 0.5);
    // The band takes at most half the selection's height plus 12, so 72 for 160x120.
    EXPECT_LE(layout.band.height(), size.height() / 2 + 12);
  }
  // For a person to look at: the picture as the webcam window shows it before a recording.
  QImage shown(400, 300, QImage::Format_ARGB32_Premultiplied);
  shown.fill(QColor(60, 90, 140));
  WebcamComposition::State state;
  QPainter painter(&shown);
  painter.setFont(base);
  WebcamComposition::paint(painter, QRectF(0, 0, 400, 300), state, WebcamComposition::Instructions::Include);
  painter.end();
  // The picture goes to a screenshots folder under the working directory; nothing asserts on it.
  QDir().mkpath("screenshots");
  shown.save("screenshots/WebcamInstructions-400x300.png");
}

// A host whose selection, recording and countdown flags the test sets directly; controlsChanged
// counts the overlay's notifications.
struct Host : WebcamOverlayHost {
  QRectF selection{100, 100, 400, 300};
  bool started = false;
  bool counting = false;
  int controlsChanged = 0;
  QRectF currentSelection() override { return selection; }
  bool videoCaptureStarted() override { return started; }
  bool countingDown() override { return counting; }
  void webcamControlsChanged() override { ++controlsChanged; }
  void webcamWindowShown() override {}
};

class Overlay : public ::testing::Test {
 protected:
  test::TempHome home;
  UserDefaults defaults{home.file("defaults.plist")};
  Host host;
  bool hasCamera = true;
  int opened = 0;
  // The first service reports the test picture as a camera unless hasCamera is false; the second
  // opens a real source and counts each opening in opened.
  WebcamServices services() {
    return {[this]() -> std::optional<WebcamSourceConfig> {
              if (!hasCamera) return std::nullopt;
              return WebcamSourceConfig{WebcamSourceConfig::Kind::TestPicture, {}};
            },
            [this](WebcamSourceConfig config, WebcamSource::FrameHandler onFrame) {
              ++opened;
              return std::make_unique<WebcamSource>(std::move(config), std::move(onFrame));
            }};
  }
};

TEST_F(Overlay, OfferedOnlyForMPEG4ALargeEnoughSelectionAndACamera) {
  WebcamOverlay overlay(host, defaults, services());
  struct Case {
    long long format;
    QRectF selection;
    bool camera;
    bool usable;
  };
  // Only format 2 qualifies, the selection needs at least 160x120 (159 wide or 119 high fails),
  // and a missing camera rules it out.
  for (const Case c : {Case{2, QRectF(0, 0, 400, 300), true, true}, Case{1, QRectF(0, 0, 400, 300), true, false},
                       Case{2, QRectF(0, 0, 159, 300), true, false}, Case{2, QRectF(0, 0, 400, 119), true, false},
                       Case{2, QRectF(0, 0, 160, 120), true, true}, Case{2, QRectF(0, 0, 400, 300), false, false}}) {
    defaults.setInteger(c.format, QLatin1String(OvlUDPrefFormat));
    host.selection = c.selection;
    hasCamera = c.camera;
    EXPECT_EQ(overlay.canUseWebcam(false), c.usable) << c.format << " " << c.selection.width() << "x"
                                                     << c.selection.height() << " camera " << c.camera;
  }
  EXPECT_EQ(opened, 0) << "asking never opens the camera";
}

TEST_F(Overlay, SwitchedOffDuringARecordingShrinksAwayInTwoSeconds) {
  defaults.setInteger(2, QLatin1String(OvlUDPrefFormat));
  WebcamOverlay overlay(host, defaults, services());
  // Switched on before any recording, the overlay opens the camera once and takes the selection's
  // frame.
  overlay.toggleWebcam();
  ASSERT_TRUE(overlay.webcamOn());
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(overlay.window()->frame(), host.selection);
  EXPECT_EQ(overlay.frameKeptBySelection(), host.selection) << "the selection stays under the overlay";
  EXPECT_TRUE(overlay.composition()->isShown());
  // Waits for a camera frame so that switching off later has a live picture to shrink.
  ASSERT_TRUE(vesk::test::waitUntil([&] { return !overlay.composition()->snapshot().camera.isNull(); }, 5000));

  host.started = true;
  overlay.toggleWebcam();
  EXPECT_TRUE(overlay.nowTransitioning());
  host.counting = true;
  // While the overlay is transitioning and a countdown runs, this toggle has no effect.
  overlay.toggleWebcam();   // nothing while switching or counting down
  host.counting = false;
  // Bounded at 25 timer calls so a transition that never ends fails the test instead of hanging
  // it.
  for (int tick = 0; tick < 25 && overlay.webcamOn(); ++tick) overlay.webcamTimer();
  EXPECT_FALSE(overlay.webcamOn());
  EXPECT_FALSE(overlay.nowTransitioning());
  EXPECT_FALSE(overlay.composition()->isShown()) << "the movie no longer gets the camera";
  EXPECT_EQ(overlay.source(), nullptr) << "the camera is released";
  // At least two notifications: one for switching on and one for switching off.
  EXPECT_GE(host.controlsChanged, 2);
}

}  // namespace
}  // namespace vesk
