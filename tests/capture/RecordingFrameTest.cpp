// The recording frame: its five windows around the rectangle, the "3", "2", "1" countdown on an
// injected clock with the microphone's state, the film strips' cycle and a single film timer.
#include "capture/frame/RecordingCountdown.h"
#include "capture/frame/RecordingFrameController.h"
#include "capture/frame/RecordingFrameGeometry.h"
#include "capture/frame/VideoCountdownView.h"
#include "core/DefaultsKeys.h"
#include "platform/UserDefaults.h"
#include "support/TableRows.h"
#include "support/Wait.h"
#include "widgets/BorderlessWindow.h"
#include "widgets/TiledImageView.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(RecordingFrameGeometryTable, StripsBesideLinesAboveAndBelowCountdownOver) {
  using namespace RecordingFrameGeometry;
  struct Case {
    QRectF rect;
    std::array<QRectF, kWindowCount> frames;
  };
  const Case cases[] = {
      {QRectF(100, 50, 400, 300),
       {QRectF(80, 48, 20, 304), QRectF(500, 48, 20, 304), QRectF(99, 48, 402, 2), QRectF(99, 350, 402, 2),
        QRectF(100, 50, 400, 300)}},
      // At the very left of the screen the left strip lies off it; nothing moves to compensate.
      {QRectF(0, 0, 1280, 800),
       {QRectF(-20, -2, 20, 804), QRectF(1280, -2, 20, 804), QRectF(-1, -2, 1282, 2), QRectF(-1, 800, 1282, 2),
        QRectF(0, 0, 1280, 800)}},
  };
  for (const Case &c : cases) {
    const auto frames = windowFrames(c.rect);
    for (int i = 0; i < kWindowCount; ++i) EXPECT_EQ(frames[std::size_t(i)], c.frames[std::size_t(i)]) << i;
  }
}

TEST(RecordingFrameGeometryTable, FilmStepsTwoPointsThroughASevenTickCycle) {
  std::vector<double> seen;
  double y = -12;
  for (int i = 0; i < 8; ++i) seen.push_back(y = RecordingFrameGeometry::nextFilmOffset(y));
  EXPECT_EQ(seen, (std::vector<double>{-10, -8, -6, -4, -2, 0, -12, -10}));
}

struct Clock {
  double now = 100.0;
  RecordingCountdown::Clock function() {
    return [this] { return now; };
  }
};

TEST(Countdown, ThreeTwoOneOnTheInjectedClockWithTheMicrophoneState) {
  struct Case {
    long long muteAudio;
    const char *text;
  };
  const Case cases[] = {{0, "Mic on"}, {1, "Muted"}, {2, "No Mic detected"}};
  test::forEachRow(cases, [&](const Case c) {
    SCOPED_TRACE(c.text);
    Clock clock;
    RecordingCountdown countdown(clock.function(), [&] { return c.muteAudio; });
    EXPECT_FALSE(countdown.tick()) << "the first tick only notes the start";
    struct Tick {
      double at;
      const char *number;   // nullptr: finished, nothing shown
    };
    for (const Tick t : {Tick{0.05, "3"}, Tick{1.0, "3"}, Tick{1.05, "2"}, Tick{2.0, "2"}, Tick{2.05, "1"},
                         Tick{2.85, "1"}, Tick{2.95, nullptr}}) {
      clock.now = 100.0 + t.at;
      const auto step = countdown.tick();
      if (t.number) {
        ASSERT_TRUE(step) << t.at;
        EXPECT_EQ(step->number, t.number) << t.at;
        EXPECT_EQ(step->additionalText, c.text);
        EXPECT_FALSE(countdown.isFinished());
      } else {
        EXPECT_FALSE(step);
        EXPECT_TRUE(countdown.isFinished());
      }
    }
    clock.now += 10;
    EXPECT_FALSE(countdown.tick()) << "finished stays finished";
  });
}

TEST(Countdown, MicrophoneTextColours) {
  EXPECT_EQ(VideoCountdownView::microphoneTextColor(0).green(), 255);
  const QColor yellow = VideoCountdownView::microphoneTextColor(1);
  EXPECT_GT(yellow.red(), 200);
  EXPECT_GT(yellow.green(), 200);
  EXPECT_LT(yellow.blue(), 100);
  const QColor red = VideoCountdownView::microphoneTextColor(2);
  EXPECT_GT(red.red(), 200);
  EXPECT_LT(red.green(), 100);
}

// Once the clock runs out the countdown's window goes, with its backing store as large as the
// recorded rectangle, while the frame stays for the recording.
TEST(RecordingFrame, CountdownWindowGoesWhenTheClockRunsOut) {
  Clock clock;
  long long muteAudio = 1;
  RecordingFrameController frame(QRectF(100, 100, 320, 200), clock.function(), [&] { return muteAudio; });
  frame.showWindows();
  EXPECT_TRUE(frame.window(RecordingFrameGeometry::Countdown)->isVisible());
  EXPECT_EQ(frame.window(RecordingFrameGeometry::LeftStrip)->geometry().width(), 20);
  frame.animateCountdown();
  clock.now += 0.5;
  frame.animateCountdown();
  EXPECT_EQ(frame.countdownView()->number(), "3");
  EXPECT_EQ(frame.countdownView()->additionalText(), "Muted");
  // What it paints, a screen reader reads.
  EXPECT_EQ(frame.countdownView()->accessibleDescription(), "3, Muted");
  clock.now += 1.0;
  frame.animateCountdown();
  EXPECT_EQ(frame.countdownView()->number(), "2");
  clock.now += 1.5;
  frame.animateCountdown();
  EXPECT_TRUE(frame.isCountdownFinished());
  EXPECT_EQ(frame.countdownView(), nullptr);
  EXPECT_EQ(frame.window(RecordingFrameGeometry::Countdown), nullptr);
  EXPECT_TRUE(frame.window(RecordingFrameGeometry::LeftStrip)->isVisible()) << "the frame stays while recording";
  frame.showWindows();  // after a pause
  frame.closeWindows();
  for (int i = 0; i < RecordingFrameGeometry::kWindowCount; ++i) {
    if (i != RecordingFrameGeometry::Countdown) {
      EXPECT_FALSE(frame.window(RecordingFrameGeometry::Window(i))->isVisible());
    }
  }
}

// The program's own countdown asks the sound server: with none running, an unmuted setting must
// not promise "Mic on".
TEST(RecordingFrame, CountdownSaysNoMicWithoutASoundServer) {
  EXPECT_EQ(RecordingCountdown::shownMuteAudio(0, true), 0);
  EXPECT_EQ(RecordingCountdown::shownMuteAudio(1, false), 1) << "muted stays muted";
  const QByteArray oldServer = qgetenv("PULSE_SERVER");
  const QTemporaryDir dir;
  qputenv("PULSE_SERVER", ("unix:" + dir.filePath("no-server")).toUtf8());
  const long long oldMute = UserDefaults::standard().integerForKey(QLatin1String(OvlUDMuteAudio));
  UserDefaults::standard().setInteger(0, QLatin1String(OvlUDMuteAudio));
  {
    RecordingFrameController frame(QRectF(100, 100, 320, 200));
    frame.showWindows();
    frame.animateCountdown();  // the first tick only notes the start
    frame.animateCountdown();
    EXPECT_EQ(frame.countdownView()->additionalText(), "No Mic detected");
    frame.closeWindows();
  }
  UserDefaults::standard().setInteger(oldMute, QLatin1String(OvlUDMuteAudio));
  if (oldServer.isNull()) qunsetenv("PULSE_SERVER");
  else qputenv("PULSE_SERVER", oldServer);
}

TEST(RecordingFrame, OneFilmTimerAtATimeAndPauseKeepsTheOffset) {
  RecordingFrameController frame(QRectF(100, 100, 320, 200));
  frame.showWindows();
  frame.startFilmAnimation();
  frame.startFilmAnimation();   // a quick pause and resume
  ASSERT_TRUE(frame.isFilmAnimating());
  // Two starts, one timer: over 0.4 s the strips move about ten ticks, not twenty.
  const double start = frame.leftFilmStrip()->yOffset();
  int ticks = 0;
  double last = start;
  QElapsedTimer elapsed;
  elapsed.start();
  while (elapsed.elapsed() < 400) {
    test::pauseFor(5);  // the ticks of 0.4 s, counted as they come
    if (frame.leftFilmStrip()->yOffset() != last) {
      ++ticks;
      last = frame.leftFilmStrip()->yOffset();
    }
  }
  EXPECT_LE(ticks, 12);
  EXPECT_GE(ticks, 1);
  frame.stopFilmAnimation();
  EXPECT_FALSE(frame.isFilmAnimating());
  const double stopped = frame.leftFilmStrip()->yOffset();
  test::pauseFor(150);  // a film timer still running would have ticked by now
  EXPECT_EQ(frame.leftFilmStrip()->yOffset(), stopped);
  EXPECT_EQ(frame.rightFilmStrip()->yOffset(), stopped);
  frame.animateFilmSides();
  EXPECT_EQ(frame.leftFilmStrip()->yOffset(), RecordingFrameGeometry::nextFilmOffset(stopped)) << "resumes from there";
}

}  // namespace
}  // namespace vesk
