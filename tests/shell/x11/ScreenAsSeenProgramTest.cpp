// A capture holds the screen as the user sees it without the program's own windows, pixel for
// pixel: the sun and a toast step aside for it, with a window manager (openbox, which frames them)
// and without one. The desktop is a root window painted with a known pattern; each capture of the
// whole screen (the hot key, the launcher's Capture ball) must equal it.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <ostream>
#include <X11/Xlib.h>

#include "support/MovieProbe.h"
#include "support/Wait.h"
#include "support/program/VeskDriver.h"

namespace {

using vesk::test::pauseFor;
using vesk::test::waitFor;

enum class Manager { Openbox, NoWindowManager };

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
  return out << found.pixels << " pixels unlike the desktop within " << found.within.x() << ","
             << found.within.y() << " " << found.within.width() << "x" << found.within.height();
}

class ScreenAsSeen : public vesk::test::VeskDriver, public ::testing::WithParamInterface<Manager> {
 protected:
  // What the screen showed before the program started.
  QImage desktop;

  // The window manager of the case, the patterned desktop, then the program with its sun.
  void SetUp() override {
    if (GetParam() == Manager::Openbox) startWindowManager();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(openDisplay());
    desktop = paintDesktop();
    startVesk();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(steadyWindowFrame("Vesk").isEmpty()) << "no sun";
  }

  QRect screen() const {
    return {0, 0, DisplayWidth(display, DefaultScreen(display)),
            DisplayHeight(display, DefaultScreen(display))};
  }
  QString caseName() const { return GetParam() == Manager::Openbox ? "Openbox" : "NoWindowManager"; }

  // The root window painted with tiles of many colours (none black), which the server repaints by
  // itself wherever a window leaves it. What the screen then shows.
  QImage paintDesktop() {
    const QRect all = screen();
    const Window root = DefaultRootWindow(display);
    const Pixmap pixmap = XCreatePixmap(display, root, unsigned(all.width()), unsigned(all.height()),
                                        unsigned(DefaultDepth(display, DefaultScreen(display))));
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    constexpr int kTile = 23;
    for (int y = 0; y < all.height(); y += kTile) {
      for (int x = 0; x < all.width(); x += kTile) {
        const unsigned long red = 0x40 + (x * 7) % 0xc0, green = 0x40 + (y * 5) % 0xc0,
                            blue = 0x40 + ((x + y) * 3) % 0xc0;
        XSetForeground(display, gc, (red << 16) | (green << 8) | blue);
        XFillRectangle(display, pixmap, gc, x, y, kTile, kTile);
      }
    }
    XFreeGC(display, gc);
    XSetWindowBackgroundPixmap(display, root, pixmap);
    XClearWindow(display, root);
    XFreePixmap(display, pixmap);
    XSync(display, False);
    return rootPixels(all);
  }

  // With the selector up: a click on the bare desktop selects the whole screen, "Capture an
  // Image" writes it; it must equal the desktop. The capture is kept beside the screenshots.
  void expectWholeScreenCapture(const QString &how) {
    const QPoint bare = screen().center();
    xdotool({"mousemove", "--sync", QString::number(bare.x()), QString::number(bare.y())});
    xdotool({"click", "1"});
    ASSERT_EQ(atspi({"press", "Capture an Image"}), 0) << "no capture-type panel";
    const QImage written = writtenCapture().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(written.size(), desktop.size()) << qPrintable(how);
    QDir().mkpath("screenshots");
    written.save(QStringLiteral("screenshots/ScreenAsSeen-%1-%2.png").arg(caseName(), how));
    const Unlike found = unlike(written, desktop);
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

// The countdown's window covers the recorded rectangle until the recording starts: no frame of the
// movie holds it, nor the sun that stood in the rectangle, only the desktop.
TEST_P(ScreenAsSeen, EveryFrameOfARecordingHoldsTheDesktop) {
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

  const QImage expected = desktop.copy(kRecorded).convertToFormat(QImage::Format_RGB888);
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

INSTANTIATE_TEST_SUITE_P(WindowManagers, ScreenAsSeen, ::testing::Values(Manager::Openbox, Manager::NoWindowManager),
                         [](const testing::TestParamInfo<Manager> &info) {
                           return std::string(info.param == Manager::Openbox ? "Openbox" : "NoWindowManager");
                         });

}  // namespace
