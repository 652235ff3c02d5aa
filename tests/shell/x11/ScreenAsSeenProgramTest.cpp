// A capture holds the screen as the user sees it without the program's own windows, pixel for
// pixel: the sun and a toast step aside for it, with a window manager (openbox, fluxbox or xfwm4,
// which frame them) and without one. The desktop is a root window painted with a known pattern, and
// beneath the sun and the toast another program's window may lie: one with no background that
// repaints what is uncovered 40 or 200 ms late, or one that draws a new frame 60 times a second.
// Each capture of the whole screen (the hot key, the launcher's Capture ball) must equal what the
// screen showed before the program started, that window's frame as it drew it then. So too where
// a compositing manager draws the screen (xcompmgr, picom), one that fades windows out where they
// stood as they unmap, started before the program or after it.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <X11/Xlib.h>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/CompositingManager.h"
#include "support/MovieProbe.h"
#include "support/Wait.h"
#include "support/WindowPainter.h"
#include "support/program/VeskDriver.h"

namespace {

using vesk::test::Compositor;
using vesk::test::pauseFor;
using vesk::test::waitFor;
using vesk::test::WindowManager;
using vesk::test::WindowPainter;

// What lies beneath the sun and the toast.
enum class Beneath { Desktop, LateBy40Ms, LateBy200Ms, Film };

// When the compositing manager starts: before the program, or once its sun shows.
enum class Starts { BeforeVesk, AfterVesk };

struct Surroundings {
  std::optional<WindowManager> manager;  // none: no window manager
  Beneath beneath;
  std::optional<Compositor> compositor = std::nullopt;  // none: the server draws the screen
  Starts starts = Starts::BeforeVesk;
};

std::string nameOf(const Surroundings &around) {
  std::string name =
      around.manager ? vesk::test::windowManagerName(*around.manager) : "NoWindowManager";
  if (around.compositor) {
    name += "_" + vesk::test::compositorName(*around.compositor) +
            (around.starts == Starts::BeforeVesk ? "BeforeVesk" : "AfterVesk");
  }
  switch (around.beneath) {
    case Beneath::Desktop:
      return name;
    case Beneath::LateBy40Ms:
      return name + "_WindowLateBy40Ms";
    case Beneath::LateBy200Ms:
      return name + "_WindowLateBy200Ms";
    case Beneath::Film:
      return name + "_Film";
  }
  return name;
}
void PrintTo(const Surroundings &around, std::ostream *out) { *out << nameOf(around); }

// The other program's window: over the sun in the top right corner and the toast beside it, clear
// of the middle of the screen, where a click selects the whole screen.
constexpr QRect kPainted{700, 0, 580, 330};

// Where two pictures of one size differ: how many pixels, within which rectangle.
struct Unlike {
  int pixels = 0;
  QRect within;
};
Unlike unlike(const QImage &a, const QImage &b) {
  const QImage left = a.convertToFormat(QImage::Format_RGB32);
  const QImage right = b.convertToFormat(QImage::Format_RGB32);
  Unlike found;
  for (int y = 0; y < left.height(); ++y) {
    for (int x = 0; x < left.width(); ++x) {
      if ((left.pixel(x, y) & 0xffffff) == (right.pixel(x, y) & 0xffffff)) continue;
      ++found.pixels;
      found.within |= QRect(x, y, 1, 1);
    }
  }
  return found;
}
std::ostream &operator<<(std::ostream &out, const Unlike &found) {
  return out << found.pixels << " pixels unlike the screen within " << found.within.x() << ","
             << found.within.y() << " " << found.within.width() << "x" << found.within.height();
}

class ScreenAsSeen : public vesk::test::VeskDriver,
                     public ::testing::WithParamInterface<Surroundings> {
 protected:
  // What the screen showed before the program started.
  QImage desktop;
  WindowPainter painter;
  vesk::test::CompositingManager compositor;
  // Where the painter's window shows its pixels (root pixels); empty without one.
  QRect painted;

  // The window manager of the case, the patterned desktop, the other program's window, then the
  // program with its sun.
  void SetUp() override {
    ASSERT_TRUE(openDisplay());
    paintDesktop();
    // The other program first: a window manager takes in the windows already there as it starts
    // (one asking to be mapped while the manager still starts may be lost).
    startPainter();
    ASSERT_FALSE(HasFatalFailure());
    if (GetParam().manager) startWindowManager(*GetParam().manager);
    ASSERT_FALSE(HasFatalFailure());
    locatePainter();
    ASSERT_FALSE(HasFatalFailure());
    if (GetParam().compositor && GetParam().starts == Starts::BeforeVesk) startCompositor();
    ASSERT_FALSE(HasFatalFailure());
    // A film never stands still: its window is taken as showing its first frame.
    const auto steady = vesk::test::steadyValue<QImage>([&] {
      const QImage now = rootPixels(screen());
      return painted.isEmpty() ? now : WindowPainter::withFrame(now, painted, 0);
    });
    ASSERT_TRUE(steady) << "the screen never settled";
    desktop = *steady;
    startVesk();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(steadyWindowFrame("Vesk").isEmpty()) << "no sun";
    if (GetParam().compositor && GetParam().starts == Starts::AfterVesk) {
      startCompositor();
      ASSERT_FALSE(HasFatalFailure());
      // Drawn by the manager now (the sun, which may be turning, left out).
      const QRect sun = steadyWindowFrame("Vesk");
      ASSERT_TRUE(vesk::test::steadyValue<QImage>([&] {
        QImage now = rootPixels(screen());
        QPainter(&now).fillRect(sun, Qt::black);
        return now;
      })) << "the screen never settled";
    }
  }

  void startCompositor() {
    QString error;
    ASSERT_TRUE(compositor.start(*GetParam().compositor, environment(), &error))
        << qPrintable(error);
  }

  QRect screen() const {
    return {0, 0, DisplayWidth(display, DefaultScreen(display)),
            DisplayHeight(display, DefaultScreen(display))};
  }
  QString caseName() const { return QString::fromStdString(nameOf(GetParam())); }

  void startPainter() {
    WindowPainter::Pace pace;
    switch (GetParam().beneath) {
      case Beneath::Desktop:
        return;
      case Beneath::LateBy40Ms:
        pace.lateMs = 40;
        break;
      case Beneath::LateBy200Ms:
        pace.lateMs = 200;
        break;
      case Beneath::Film:
        pace.framesPerSecond = 60;
        break;
    }
    QString error;
    ASSERT_TRUE(painter.start(kPainted, pace, environment(), &error)) << qPrintable(error);
  }

  // Where the painter's window shows, inside the frame a window manager put around it.
  void locatePainter() {
    if (painter.window() == 0) return;
    const Window root = DefaultRootWindow(display);
    const bool framed = GetParam().manager.has_value();
    int x = 0, y = 0;
    ASSERT_TRUE(waitFor([&] {
      XWindowAttributes attributes{};
      Window rootReturn = 0, parent = 0, child = 0, *children = nullptr;
      unsigned count = 0;
      if (!XQueryTree(display, painter.window(), &rootReturn, &parent, &children, &count))
        return false;
      if (children) XFree(children);
      return (parent != root || !framed) &&
             XGetWindowAttributes(display, painter.window(), &attributes) &&
             attributes.map_state == IsViewable &&
             XTranslateCoordinates(display, painter.window(), root, 0, 0, &x, &y, &child);
    })) << "the painter's window never showed";
    painted = QRect(QPoint(x, y), kPainted.size()).intersected(screen());
  }

  // What a capture of the screen should hold: the desktop, with the painter's window in the frame
  // the capture shows of it (its one picture, or the film's frame at the moment of the capture).
  QImage expectedFor(const QImage &captured) const {
    if (painted.isEmpty()) return desktop;
    const int frame = WindowPainter::frameShownAt(captured, painted.topLeft(), painted.topLeft());
    return WindowPainter::withFrame(desktop, painted, frame);
  }

  // The root window painted with tiles of many colours (none black), which the server (or the
  // compositing manager) repaints by itself wherever a window leaves it.
  void paintDesktop() { vesk::test::paintDesktopTiles(display); }

  // With the selector up: a click on the bare desktop selects the whole screen, "Capture an
  // Image" writes it; it must equal what the screen showed. The capture is kept beside the
  // screenshots.
  void expectWholeScreenCapture(const QString &how) {
    const QPoint bare = screen().center();
    xdotool({"mousemove", "--sync", QString::number(bare.x()), QString::number(bare.y())});
    xdotool({"click", "1"});
    ASSERT_EQ(atspi({"press", "Capture an Image"}), 0) << "no capture-type panel";
    const QImage written = writtenCapture().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(written.size(), desktop.size()) << qPrintable(how);
    QDir().mkpath("screenshots");
    written.save(QStringLiteral("screenshots/ScreenAsSeen-%1-%2.png").arg(caseName(), how));
    const Unlike found = unlike(written, expectedFor(written));
    EXPECT_EQ(found.pixels, 0) << qPrintable(how) << ": " << found;
  }

  // "Copy" in the capture's editor: the editor closes, the capture goes into the history and the
  // toast says so beside the sun.
  void copyToShowAToast() {
    ASSERT_EQ(atspi({"press", "Copy"}), 0);
    ASSERT_EQ(atspi({"wait", "Capture Copied"}), 0) << log().constData();
    ASSERT_TRUE(waitFor([&] { return captures().isEmpty(); }));
    ASSERT_FALSE(steadyWindowFrame("Capture Copied").isEmpty()) << "no toast";
  }
};

TEST_P(ScreenAsSeen, WholeScreenCapturesHoldNeitherTheSunNorTheToast) {
  openSelector();
  ASSERT_FALSE(HasFatalFailure());
  expectWholeScreenCapture("HotKey-Sun");
  ASSERT_FALSE(HasFatalFailure());
  copyToShowAToast();
  ASSERT_FALSE(HasFatalFailure());
  keepScreenshot(screen(), QStringLiteral("ScreenAsSeen-%1-SunAndToast.png").arg(caseName()));

  openSelector();
  ASSERT_FALSE(HasFatalFailure());
  expectWholeScreenCapture("HotKey-SunAndToast");
  ASSERT_FALSE(HasFatalFailure());
  copyToShowAToast();
  ASSERT_FALSE(HasFatalFailure());

  // The sun opened with a click, then its Capture ball.
  click(controlCentre("Vesk Launcher"));
  ASSERT_EQ(atspi({"wait", "Capture"}), 0) << "the click did not open the sun";
  click(steadyControlFrame("Capture").center());
  ASSERT_TRUE(waitFor([&] { return selectorShowing(); })) << "the Capture ball did not capture";
  expectWholeScreenCapture("CaptureBall-SunAndToast");
}

class RecordedAsSeen : public ScreenAsSeen {};

// The countdown's window covers the recorded rectangle until the recording starts: no frame of the
// movie holds it, nor the sun that stood in the rectangle, only what lay beneath them.
TEST_P(RecordedAsSeen, EveryFrameOfARecordingHoldsTheDesktop) {
  constexpr QRect kRecorded{560, 20, 640, 360};  // over the sun's lower left part
  openSelector();
  ASSERT_FALSE(HasFatalFailure());
  drag(kRecorded.topLeft(), kRecorded.topLeft() + QPoint(kRecorded.width(), kRecorded.height()));
  // The pointer, which a recording holds, away from the rectangle.
  xdotool({"mousemove", "--sync", "100", "700"});
  ASSERT_EQ(atspi({"press", "Capture a Video"}), 0);
  ASSERT_EQ(atspi({"press", "Continue"}), 0) << "no sound-input chooser";
  ASSERT_TRUE(waitFor([&] { return log().contains("CC started video capture"); }, 30000));
  pauseFor(1000);  // a movie of some length
  ASSERT_EQ(atspi({"press", "Stop Recording"}), 0);
  ASSERT_TRUE(waitFor([&] { return log().contains("(goodRecording)"); }, 60000)) << log().constData();
  const QStringList movies = QDir(newCaptures()).entryList({"*.swf", "*.mp4"}, QDir::Files);
  ASSERT_EQ(movies.size(), 1);
  const auto frames = vesk::test::decodeFramesRGB(QDir(newCaptures()).filePath(movies.front()));
  ASSERT_TRUE(frames.has_value()) << qPrintable(frames.error());

  // The painter's window shows its one picture (no film is recorded here).
  const QImage seen = painted.isEmpty() ? desktop : WindowPainter::withFrame(desktop, painted, 0);
  const QImage expected = seen.copy(kRecorded).convertToFormat(QImage::Format_RGB888);
  const qsizetype frameBytes = expected.sizeInBytes();
  ASSERT_EQ(expected.bytesPerLine(), kRecorded.width() * 3);
  ASSERT_GE(frames->size(), frameBytes);
  ASSERT_EQ(frames->size() % frameBytes, 0) << "frames of another size";
  for (qsizetype at = 0, frame = 0; at < frames->size(); at += frameBytes, ++frame) {
    const QImage picture(reinterpret_cast<const uchar *>(frames->constData() + at), kRecorded.width(),
                         kRecorded.height(), kRecorded.width() * 3, QImage::Format_RGB888);
    if (picture == expected) continue;
    QDir().mkpath("screenshots");
    picture.save(QStringLiteral("screenshots/ScreenAsSeen-%1-RecordedFrame%2.png").arg(caseName()).arg(frame));
    ADD_FAILURE() << "frame " << frame << ": " << unlike(picture, expected);
    break;
  }
}

std::string caseName(const testing::TestParamInfo<Surroundings> &info) {
  return nameOf(info.param);
}

// Each window manager and none, over each thing beneath.
std::vector<Surroundings> everySurroundings(std::initializer_list<Beneath> beneath) {
  std::vector<std::optional<WindowManager>> managers(std::begin(vesk::test::kWindowManagers),
                                                     std::end(vesk::test::kWindowManagers));
  managers.push_back(std::nullopt);
  std::vector<Surroundings> all;
  for (const Beneath under : beneath) {
    for (const auto &manager : managers) all.push_back({manager, under});
  }
  return all;
}

// Each compositing manager that fades, started before the program and after it, and xcompmgr
// without fades started after it; under openbox and under no window manager.
std::vector<Surroundings> everyCompositor() {
  std::vector<Surroundings> all;
  for (const std::optional<WindowManager> manager :
       {std::optional<WindowManager>(), std::optional<WindowManager>(WindowManager::Openbox)}) {
    all.push_back({manager, Beneath::Desktop, Compositor::Xcompmgr, Starts::AfterVesk});
    for (const Compositor compositor : {Compositor::XcompmgrFading, Compositor::XcompmgrFadingOpacity,
                                        Compositor::PicomFading}) {
      for (const Starts starts : {Starts::BeforeVesk, Starts::AfterVesk})
        all.push_back({manager, Beneath::Desktop, compositor, starts});
    }
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(CompositingManagers, ScreenAsSeen, ::testing::ValuesIn(everyCompositor()),
                         caseName);
INSTANTIATE_TEST_SUITE_P(
    WindowManagers, ScreenAsSeen,
    ::testing::ValuesIn(everySurroundings({Beneath::Desktop, Beneath::LateBy40Ms,
                                           Beneath::LateBy200Ms, Beneath::Film})),
    caseName);
INSTANTIATE_TEST_SUITE_P(
    WindowManagers, RecordedAsSeen,
    ::testing::ValuesIn(everySurroundings({Beneath::Desktop, Beneath::LateBy200Ms})), caseName);

}  // namespace
