// The record bar: its per-minute progress and time texts as frames arrive, the pulsing warning, no
// division by a zero rate or a limit under a minute, its place beside the recorded rectangle, the
// webcam button's room, the buttons' accessible names and enabled states.
#include "capture/controls/OvlVideoProgressView.h"
#include "capture/controls/RecordBarLayout.h"
#include "capture/controls/RecordBarPlacement.h"
#include "capture/controls/RecordControl.h"
#include "capture/controls/RecordControlProtocol.h"
#include "capture/controls/VideoProgress.h"
#include "core/DefaultsKeys.h"
#include "core/NotificationNames.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/TempHome.h"
#include "widgets/OvlVideoTimeField.h"
#include "widgets/ToolPaletteWindow.h"
#include "widgets/VeskButton.h"
#include "support/LabelValues.h"
#include "support/TableRows.h"
#include "widgets/WidgetAccessibility.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

// --- Progress and time, frame by frame ----------------------------------------------------------

struct ProgressCase {
  // The recorded frame count given both to VideoProgress::segments and to
  // OvlVideoTimeField::timeText, read at 10 frames per second.
  int frames;
  // Segments before this index must be filled all 60 points, the one at it holds partWidth, and
  // any after it must be empty.
  int filledSegments;        // wholly filled
  // One point per second of the current minute. For example, 1250 frames at 10 fps is 125 s, which
  // is two whole minutes and 5 s, so partWidth is 5.
  int partWidth;             // filled points of the segment in progress
  const char *timeText;      // what the time field reads
};

// A 300-point bar and a 3000-frame limit at 10 fps give five one-minute segments, each 60 points
// wide.
TEST(RecordBarProgress, FiveMinutesAtTenFramesFillOneSegmentPerMinute) {
  // 10 fps, 3000-frame limit (5 minutes), a bar 300 points wide: 5 segments of 60 points.
  const ProgressCase cases[] = {
      {0, 0, 0, "0:00 / 5:00"},     {9, 0, 0, "0:00 / 5:00"},     {10, 0, 1, "0:01 / 5:00"},
      {300, 0, 30, "0:30 / 5:00"},  {599, 0, 59, "0:59 / 5:00"},  {600, 1, 0, "1:00 / 5:00"},
      {1250, 2, 5, "2:05 / 5:00"},  {2999, 4, 59, "4:59 / 5:00"}, {3000, 5, 0, "5:00 / 5:00"},
  };
  // Each row is checked on its own, and SCOPED_TRACE names its frame count if an expectation
  // fails.
  test::forEachRow(cases, [&](const ProgressCase &c) {
    SCOPED_TRACE(c.frames);
    const auto segments = VideoProgress::segments(c.frames, 3000, 10, 300);
    ASSERT_EQ(segments.size(), 5u);
    for (int i = 0; i < 5; ++i) {
      const VideoProgress::Segment &segment = segments[std::size_t(i)];
      // Each segment starts 61 points after the one before it: 60 points of width and then a
      // one-point gap. When nothing is filled, the test reads the start from the grey part.
      EXPECT_EQ(segment.filled.isEmpty() ? segment.grey.x() : segment.filled.x(), i * 61)
          << "segments every width + 1 points";
      const double filled = segments[std::size_t(i)].filled.width();
      if (i < c.filledSegments) EXPECT_EQ(filled, 60) << "segment " << i;
      else if (i == c.filledSegments) EXPECT_EQ(filled, c.partWidth) << "segment " << i;
      else EXPECT_EQ(filled, 0) << "segment " << i;
      // The filled and grey parts always share the segment's 60 points, so a partly filled segment
      // is split between them and never overlaps.
      EXPECT_EQ(filled + segments[std::size_t(i)].grey.width(), 60);
    }
    // Seconds are cut down to whole seconds rather than rounded. For example, 9 frames is 0.9 s
    // and still reads "0:00", while 3000 frames reads "5:00".
    EXPECT_EQ(OvlVideoTimeField::timeText(unsigned(c.frames), 10) + " / " + OvlVideoTimeField::timeText(3000, 10),
              c.timeText);
  });
}

// Zero, negative or sub-minute limits and rates must still give at least one segment, without
// dividing by zero.
TEST(RecordBarProgress, NeitherAZeroRateNorAShortLimitDividesByZero) {
  struct Case {
    int frameLimit, frameRate;
    std::size_t segments;
  };
  // A zero rate is counted as 10 fps, so 3000 frames still makes five minutes. A 300-frame limit
  // at 10 fps is 30 s, which is less than a minute, so it gets one segment. Zero and negative
  // limits also get one.
  for (const Case c : {Case{3000, 0, 5}, Case{300, 10, 1}, Case{0, 10, 1}, Case{0, 0, 1}, Case{-5, -1, 1}}) {
    SCOPED_TRACE(testing::Message() << c.frameLimit << " at " << c.frameRate);
    // Each row asks for 150 frames on a 100-point bar.
    const auto segments = VideoProgress::segments(150, c.frameLimit, c.frameRate, 100);
    EXPECT_EQ(segments.size(), c.segments);
  }
  // A 30-second limit is one segment spanning it: 15 s of it fill half.
  const auto half = VideoProgress::segments(150, 300, 10, 100);
  EXPECT_EQ(half[0].filled.width(), 50);
  // This is the rate that the zero-rate row above relies on.
  EXPECT_EQ(VideoProgress::effectiveFrameRate(0), 10);
}

// The warning limit here is 2400 frames, which is second 0 of the fifth minute at 10 fps.
TEST(RecordBarProgress, WarningPulsesRedFasterInTheLastTwentySecondsOfAMinute) {
  // One frame before the warning limit, the bar is still amber: full red with green near 0.812.
  const QColor amber = VideoProgress::progressColor(2399, 2400, 10);
  EXPECT_NEAR(amber.redF(), 1.0, 0.01);
  EXPECT_NEAR(amber.greenF(), 0.812, 0.01);
  // From the warning limit: hue 0, saturation swinging 1.0 -> 0.6 -> 1.0 over 20 frames
  // (seconds 0-39 of the minute) and over 10 frames (seconds 40-59).
  struct Case {
    int frames;
    double saturation;
  };
  // At 10 fps, 2400 to 2420 is one 20-frame swing: 1.0, then 0.6 at 2410, then back to 1.0. Frame
  // 2800 is 280 s, which is second 40 of the minute, so the swing shortens to 10 frames and
  // reaches 0.6 at 2805.
  for (const Case c : {Case{2400, 1.0}, Case{2405, 0.8}, Case{2410, 0.6}, Case{2415, 0.8}, Case{2420, 1.0},
                       Case{2800, 1.0}, Case{2805, 0.6}, Case{2810, 1.0}}) {
    SCOPED_TRACE(c.frames);
    const QColor red = VideoProgress::progressColor(c.frames, 2400, 10);
    // The hue stays at 0 throughout, and only the saturation pulses.
    EXPECT_EQ(red.hue(), 0);
    EXPECT_NEAR(red.hsvSaturationF(), c.saturation, 0.01);
  }
}

// --- Placement ------------------------------------------------------------------------------------

TEST(RecordBarPlacementTable, BesideTheRectangleInOrderBelowLeftAboveRight) {
  // One 1280x800 screen (y up), a 24-point menu bar at the top.
  const std::vector<ScreenFrame> screens{{QRectF(0, 0, 1280, 800), QRectF(0, 0, 1280, 776), 0}};
  // The bar is 380 by 62 points. It is placed in the first spot that fits, and the visible frame
  // ends at y 776.
  const QSizeF bar(380, 62);
  // An empty expected frame means only the alpha and the containment in the visible frame are
  // checked for that row.
  struct Case {
    const char *name;
    QRectF capture;
    QRectF frame;
    double alpha;
  };
  // Worked placements with y up. For "below", the bar's y is 300 - 62 = 238. For "pulled inside",
  // x would be 1000, so it is pulled to 1280 - 380 = 900. For "left", below would need y -22, so x
  // is 500 - 380 = 120. For "above", left would need x -180, so y is 40 + 300 = 340 and x is 600 -
  // 380 = 220. For "right", the top edge is 740 and 740 + 62 is over 776, so y is 740 - 62 = 678.
  const Case cases[] = {
      {"below, left edges aligned", QRectF(100, 300, 400, 300), QRectF(100, 238, 380, 62), 1.0},
      {"below, pulled inside the right edge", QRectF(1000, 300, 200, 200), QRectF(900, 238, 380, 62), 1.0},
      {"left, bottom edges aligned", QRectF(500, 40, 400, 300), QRectF(120, 40, 380, 62), 1.0},
      {"above, right edges aligned", QRectF(200, 40, 400, 300), QRectF(220, 340, 380, 62), 1.0},
      {"right, top edges aligned", QRectF(200, 40, 400, 700), QRectF(600, 678, 380, 62), 1.0},
      {"full screen: over the rectangle, see-through", QRectF(0, 0, 1280, 800), QRectF(), 0.6},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const auto placement = RecordBarPlacement::placementForCaptureRect(bar, c.capture, screens);
    if (!c.frame.isEmpty()) {
      EXPECT_EQ(placement.frame, c.frame);
    }
    // This check holds for every row, including the full-screen one, where the bar lies over the
    // rectangle at alpha 0.6.
    EXPECT_TRUE(screens[0].visibleFrame.contains(placement.frame)) << "always within the visible frame";
    EXPECT_EQ(placement.alpha, c.alpha);
  }
}

// A capture rectangle far off every screen still yields a bar of its full size inside the first
// screen's visible frame.
TEST(RecordBarPlacementTable, RectangleOnNoScreenStillGetsAFrameOnTheFirst) {
  const std::vector<ScreenFrame> screens{{QRectF(0, 0, 1280, 800), QRectF(0, 0, 1280, 776), 0}};
  const auto placement = RecordBarPlacement::placementForCaptureRect(QSizeF(380, 62), QRectF(5000, 5000, 100, 100),
                                                                     screens);
  EXPECT_TRUE(screens[0].visibleFrame.contains(placement.frame));
  EXPECT_EQ(placement.frame.size(), QSizeF(380, 62));
}

// Showing the webcam button adds exactly one kButtonStep to the window and to the progress view,
// and moves the mute button by that one step.
TEST(RecordBarPlacementTable, WebcamRoomIsOneButtonAndTheMuteButtonComesFromTheLayout) {
  const RecordBarLayout shown = RecordBarLayout::forWebcam(RecordBarLayout::Webcam::Shown);
  const RecordBarLayout hidden = RecordBarLayout::forWebcam(RecordBarLayout::Webcam::Hidden);
  EXPECT_EQ(shown.window.width() - hidden.window.width(), RecordBarLayout::kButtonStep);
  EXPECT_EQ(shown.progressView.width() - hidden.progressView.width(), RecordBarLayout::kButtonStep);
  EXPECT_EQ(shown.mute.x() - hidden.mute.x(), RecordBarLayout::kButtonStep);
  // The mute button sits one step after the webcam button when it is shown, and one step after the
  // pause button when the webcam button is hidden.
  EXPECT_EQ(shown.mute.x(), shown.webcam.x() + RecordBarLayout::kButtonStep);
  EXPECT_EQ(hidden.mute.x(), hidden.pause.x() + RecordBarLayout::kButtonStep) << "no gap where the webcam was";
  EXPECT_FALSE(shown.mute.intersects(shown.redo));
}

// --- The bar ----------------------------------------------------------------------------------------

struct FakeRecorder : RecordControlProtocol {
  // These counters record how many times the bar called each protocol method.
  int pauses = 0, stops = 0, cancels = 0, redos = 0, mutes = 0, webcamToggles = 0;
  // The answers to the bar's queries; tests flip them and then call adjustControls so the bar
  // reads them again.
  bool webcamUsable = false, overlayOn = false, countingDown = false, transitioning = false;
  // Set by make(). toggleMuteAudio dereferences it, so the bar must be built through make() before
  // any mute click.
  UserDefaults *defaults = nullptr;
  void togglePlayPauseRecording() override { ++pauses; }
  void stopRecording() override { ++stops; }
  void cancelRecording() override { ++cancels; }
  void redoRecording() override { ++redos; }
  void toggleMuteAudio() override {
    ++mutes;
    // Flips the stored value between 0 and 1, so a mute click shows up in the defaults the bar
    // reads. Any nonzero value turns into 0.
    defaults->setInteger(defaults->integerForKey(QLatin1String(OvlUDMuteAudio)) == 0 ? 1 : 0,
                         QLatin1String(OvlUDMuteAudio));
  }
  bool canUseWebcam(bool) override { return webcamUsable; }
  // Flipping overlayOn makes webcamOn answer the new state, and the bar reads that answer to name
  // its webcam button.
  void toggleWebcam() override {
    ++webcamToggles;
    overlayOn = !overlayOn;
  }
  bool webcamOn() override { return overlayOn; }
  bool nowCountingDown() override { return countingDown; }
  bool nowTransitioning() override { return transitioning; }
};

// Each test gets its own temporary home, so a mute setting written by one test never reaches
// another.
class RecordBar : public ::testing::Test {
 protected:
  test::TempHome home;
  // Members are initialised in declaration order, so home exists before defaults opens a file
  // inside it.
  UserDefaults defaults{home.file("defaults.plist")};
  FakeRecorder recorder;
  // Built late by make(), so a test can first set the recorder's flags and the stored mute value
  // that the bar reads at construction.
  std::unique_ptr<RecordControl> bar;
  void make() {
    recorder.defaults = &defaults;
    bar = std::make_unique<RecordControl>(&recorder, defaults);
  }
};

// webcamUsable is set first so the bar builds with a webcam button to name and click.
TEST_F(RecordBar, ButtonsCarryTheirAccessibleNamesAndForwardEveryClick) {
  recorder.webcamUsable = true;
  make();
  EXPECT_EQ(bar->window()->objectName(), "VideoControl");
  EXPECT_EQ(bar->mStopButton->accessibleName(), "Stop Recording");
  EXPECT_EQ(bar->mPauseButton->accessibleName(), "Pause");
  EXPECT_EQ(bar->mWebcamButton->accessibleName(), "Turn webcam on");
  EXPECT_EQ(bar->mMuteButton->accessibleName(), "Mute");
  EXPECT_EQ(bar->mRedoButton->accessibleName(), "Record Again");
  EXPECT_EQ(bar->mCancelButton->accessibleName(), "Cancel");

  bar->mStopButton->click();
  bar->mPauseButton->click();
  bar->mRedoButton->click();
  bar->mCancelButton->click();
  EXPECT_EQ(recorder.stops, 1);
  EXPECT_EQ(recorder.pauses, 1);
  EXPECT_EQ(recorder.redos, 1);
  EXPECT_EQ(recorder.cancels, 1);

  // Setting the pause tooltip also renames the button for screen readers.
  bar->setPauseTooltip("Resume");
  EXPECT_EQ(bar->mPauseButton->accessibleName(), "Resume");
  // The click goes through the recorder, which stores 1, and the button is then named "Unmute".
  bar->mMuteButton->click();
  EXPECT_EQ(bar->mMuteButton->accessibleName(), "Unmute");
  EXPECT_EQ(defaults.integerForKey(QLatin1String(OvlUDMuteAudio)), 1);
  bar->mMuteButton->click();
  EXPECT_EQ(bar->mMuteButton->accessibleName(), "Mute");
  bar->mWebcamButton->click();
  EXPECT_EQ(recorder.webcamToggles, 1);
  EXPECT_EQ(bar->mWebcamButton->accessibleName(), "Turn webcam off");
}

// A stored value of 2 disables the mute button and leaves it named "Mute".
TEST_F(RecordBar, NoMicrophoneDisablesMuteAndMutedStartsUnmuteable) {
  defaults.setInteger(2, QLatin1String(OvlUDMuteAudio));
  make();
  EXPECT_FALSE(bar->mMuteButton->isEnabled());
  EXPECT_EQ(bar->mMuteButton->accessibleName(), "Mute");
  // The bar is destroyed before the stored value changes, and the next make() reads the new value
  // at construction.
  bar.reset();
  defaults.setInteger(1, QLatin1String(OvlUDMuteAudio));
  make();
  EXPECT_TRUE(bar->mMuteButton->isChecked());
  EXPECT_EQ(bar->mMuteButton->accessibleName(), "Unmute");
}

TEST_F(RecordBar, CountdownAndTransitionEnableTheRightButtons) {
  make();
  struct Case {
    bool countingDown, transitioning;
    bool stop, pause, webcam, redo, cancel;
  };
  // The three rows are: idle, with every button enabled; counting down, with only redo and cancel
  // enabled; and transitioning, with only stop enabled.
  for (const Case c : {Case{false, false, true, true, true, true, true}, Case{true, false, false, false, false, true, true},
                       Case{false, true, true, false, false, false, false}}) {
    SCOPED_TRACE(testing::Message() << c.countingDown << c.transitioning);
    recorder.countingDown = c.countingDown;
    recorder.transitioning = c.transitioning;
    // The bar takes the new states only when adjustControls runs.
    bar->adjustControls();
    EXPECT_EQ(bar->mStopButton->isEnabled(), c.stop);
    EXPECT_EQ(bar->mPauseButton->isEnabled(), c.pause);
    EXPECT_EQ(bar->mWebcamButton->isEnabled(), c.webcam);
    EXPECT_EQ(bar->mRedoButton->isEnabled(), c.redo);
    EXPECT_EQ(bar->mCancelButton->isEnabled(), c.cancel);
  }
}

TEST_F(RecordBar, WebcamButtonHidesAndShowsWithoutTheButtonsDrifting) {
  recorder.webcamUsable = true;
  make();
  const QRect muteShown = bar->mMuteButton->geometry();
  const int widthShown = bar->window()->width();
  // Three hide-and-show rounds catch any drift that builds up: each round must restore the exact
  // geometry.
  for (int round = 0; round < 3; ++round) {
    recorder.webcamUsable = false;
    bar->adjustControls();
    // A second adjustment while the button is hidden must not take off a second step.
    bar->adjustControls();
    EXPECT_TRUE(bar->mWebcamButton->isHidden());
    EXPECT_EQ(bar->window()->width(), widthShown - RecordBarLayout::kButtonStep);
    EXPECT_EQ(bar->mMuteButton->x(), muteShown.x() - RecordBarLayout::kButtonStep);
    recorder.webcamUsable = true;
    bar->adjustControls();
    EXPECT_EQ(bar->mMuteButton->geometry(), muteShown) << "round " << round;
    EXPECT_EQ(bar->window()->width(), widthShown);
  }
}

// With webcamUsable left false, the webcam button starts hidden.
TEST_F(RecordBar, HoveringTheHiddenWebcamButtonShowsNoTooltip) {
  make();
  ASSERT_TRUE(bar->mWebcamButton->isHidden());
  QVariantMap info;
  // The notification's "superview" entry carries the progress view's parent as a pointer-sized
  // integer.
  info.insert("superview", QVariant::fromValue(qulonglong(quintptr(bar->mVideoProgressView->parentWidget()))));
  info.insert("entering", true);
  info.insert("xcenter", 40.0f);
  info.insert("text", "Turn webcam on");
  // A mouse notification from the hidden button must leave the progress view's text empty. The
  // same notification from the visible redo button, just below, sets the text.
  NotificationCenter::defaultCenter().post(QString::fromLatin1(VeskButtonMouseNotification), bar->mWebcamButton, info);
  EXPECT_TRUE(bar->mVideoProgressView->text().isEmpty());
  info.insert("text", "Record Again");
  NotificationCenter::defaultCenter().post(QString::fromLatin1(VeskButtonMouseNotification), bar->mRedoButton, info);
  EXPECT_EQ(bar->mVideoProgressView->text(), "Record Again");
}

TEST_F(RecordBar, TimeTextFollowsTheFramesAndPulsesWithTheBar) {
  make();
  bar->setVideoRecordingFrameLimit(3000, 2400, 0);   // an unknown rate counts as 10
  bar->resetVideoProgress();
  EXPECT_EQ(bar->mVideoTimeField->text(), "0:00 / 5:00");
  // 725 frames is 72.5 s, which is cut down to "1:12".
  bar->updateWithCurrentFrame(725);
  EXPECT_EQ(bar->mVideoTimeField->text(), "1:12 / 5:00");
  // "Recording Time" reads the time it shows.
  WidgetAccessibility::install();
  bar->showWindow();
  // After the window is shown, no label may hide its text from accessibility, so the time field
  // can be read as it appears.
  EXPECT_EQ(test::labelsHidingTheirText(), QStringList());
  // 2410 frames is past the warning limit of 2400, so the time field's text colour must match the
  // progress view's red.
  bar->updateWithCurrentFrame(2410);
  EXPECT_EQ(bar->mVideoTimeField->palette().color(QPalette::WindowText), bar->mVideoProgressView->progressColor());
  EXPECT_EQ(bar->mVideoProgressView->progressColor().hue(), 0);
  EXPECT_EQ(bar->frameLimit(), 3000);
}

}  // namespace
}  // namespace vesk
