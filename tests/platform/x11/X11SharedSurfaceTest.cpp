// A shared-memory surface over a window of ours on a real X server: what it presents is what the
// server shows (and nothing drawn after), it leaves nothing of the screen in its memory once
// readied, clicks on it reach the window beneath, and parts uncovered by another window are
// reported for presenting again.
#include "platform/X11Access.h"
#include "platform/X11ScreenGrabber.h"
#include "platform/X11SharedSurface.h"
#include "support/PixelSample.h"
#include "support/Wait.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstring>

namespace vesk {
namespace {

class PressRecorder : public QWidget {
 public:
  std::vector<QPoint> presses;

 protected:
  void mousePressEvent(QMouseEvent *event) override {
    presses.push_back(event->position().toPoint());
  }
};

class SharedSurface : public ::testing::Test {
 protected:
  const QRect mWhere{30, 40, 240, 160};
  PressRecorder mWindow;
  std::unique_ptr<X11SharedSurface> mSurface;

  void SetUp() override {
    const auto display = X11Access::display();
    ASSERT_TRUE(display.has_value());
    mWindow.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    mWindow.setGeometry(mWhere);
    auto surface = X11SharedSurface::create(*display, mWindow.winId(), mWhere.size());
    ASSERT_TRUE(surface.has_value()) << surface.error().toStdString();
    mSurface = *std::move(surface);
    mWindow.show();
    ASSERT_TRUE(test::waitUntil([&] { return mWindow.windowHandle()->isVisible(); }));
  }

  QImage onScreen() {
    X11ScreenGrabber grabber(*X11Access::display());
    return grabber.grab(mWhere).value_or(QImage());
  }

  void fillNoise() {
    QImage &image = mSurface->image();
    const QImage noise = test::noisyPicture(image.size(), 11);
    for (int y = 0; y < image.height(); ++y)
      std::memcpy(image.scanLine(y), noise.constScanLine(y), std::size_t(image.width()) * 4);
  }
};

TEST_F(SharedSurface, ReadiedMemoryHoldsNothingAndPresentedPixelsAreWhatTheServerShows) {
  mSurface->prepare();
  const QImage &image = mSurface->image();
  ASSERT_EQ(image.size(), mWhere.size());
  bool wiped = true;
  for (int y = 0; y < image.height() && wiped; ++y)
    for (int x = 0; x < image.width() && wiped; ++x) wiped = (image.pixel(x, y) & 0xffffff) == 0;
  EXPECT_TRUE(wiped) << "the screen grabbed to ready the memory stayed in it";

  fillNoise();
  mSurface->present(QRegion(image.rect()));
  EXPECT_EQ(onScreen(), image.convertToFormat(QImage::Format_RGB32));

  // Only the parts presented change on the server.
  const QImage before = onScreen();
  mSurface->image().fill(Qt::white);
  mSurface->present(QRegion(QRect(10, 20, 30, 40)));
  const QImage after = onScreen();
  EXPECT_EQ(after.pixel(10, 20), qRgb(255, 255, 255));
  EXPECT_EQ(after.pixel(39, 59), qRgb(255, 255, 255));
  EXPECT_EQ(after.pixel(40, 20), before.pixel(40, 20));
  EXPECT_EQ(after.pixel(100, 100), before.pixel(100, 100));
}

// A present returns before the server has read the memory; drawing at once must still not reach
// the screen unpresented.
TEST_F(SharedSurface, WhatIsDrawnRightAfterAPresentStaysOffTheScreen) {
  fillNoise();
  const QImage presented = mSurface->image().copy();
  mSurface->present(QRegion(presented.rect()));
  mSurface->image().fill(Qt::white);
  EXPECT_EQ(onScreen(), presented);
}

TEST_F(SharedSurface, AClickOnTheSurfaceReachesTheWindowBeneath) {
  mSurface->present(QRegion(mSurface->image().rect()));
  auto peer = X11Access::openDisplay();
  ASSERT_TRUE(peer.has_value());
  Display *display = peer->get();
  XTestFakeMotionEvent(display, -1, mWhere.x() + 50, mWhere.y() + 60, CurrentTime);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XFlush(display);
  ASSERT_TRUE(test::waitUntil([&] { return !mWindow.presses.empty(); }, 10000));
  EXPECT_EQ(mWindow.presses.front(), QPoint(50, 60));
}

TEST_F(SharedSurface, PartsUncoveredByAnotherWindowAreReportedForPresentingAgain) {
  fillNoise();
  mSurface->present(QRegion(mSurface->image().rect()));
  QRegion exposed;
  mSurface->setExposedHandler([&](const QRect &rect) {
    exposed += rect;
    mSurface->present(QRegion(rect));
  });
  test::runEventsFor(200);
  exposed = {};

  // Another client's window over part of ours, then gone: the server leaves that part to us.
  auto peer = X11Access::openDisplay();
  ASSERT_TRUE(peer.has_value());
  Display *display = peer->get();
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = 0x00ff00;
  const Window cover = XCreateWindow(display, DefaultRootWindow(display), mWhere.x() + 20,
                                     mWhere.y() + 30, 60, 50, 0, CopyFromParent, InputOutput,
                                     CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(display, cover);
  XSync(display, False);
  ASSERT_TRUE(test::waitFor([&] { return onScreen().pixel(40, 50) == qRgb(0, 255, 0); }));
  XDestroyWindow(display, cover);
  XSync(display, False);

  ASSERT_TRUE(test::waitUntil(
      [&] { return exposed.intersected(QRect(20, 30, 60, 50)) == QRegion(20, 30, 60, 50); },
      10000));
  EXPECT_TRUE(test::waitFor(
      [&] { return onScreen() == mSurface->image().convertToFormat(QImage::Format_RGB32); }));
}

}  // namespace
}  // namespace vesk
