// What a capture reads from the X server: the root window's pixels (shared memory and plain), the
// pointer's image, and the on-screen windows front to back, with and without a window manager.
#include "platform/X11Access.h"
#include "platform/X11CursorImage.h"
#include "platform/X11ScreenGrabber.h"
#include "platform/X11SharedMemory.h"
#include "platform/X11WindowList.h"
#include "support/TableRows.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QThread>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <functional>
#include <utility>
#include <vector>

namespace vesk {
namespace {

class X11Sources : public ::testing::Test {
 protected:
  X11DisplayPtr display = *X11Access::openDisplay();
  Display *dpy = display.get();
  Window root = DefaultRootWindow(dpy);

  // A mapped top-level window filled with one colour (0xRRGGBB on the 24-bit Xvfb).
  Window paintedWindow(QRect frame, unsigned long rgb) {
    XSetWindowAttributes attributes{};
    attributes.background_pixel = rgb;
    attributes.override_redirect = True;
    const Window window = XCreateWindow(dpy, root, frame.x(), frame.y(), unsigned(frame.width()),
                                        unsigned(frame.height()), 0, CopyFromParent, InputOutput, CopyFromParent,
                                        CWBackPixel | CWOverrideRedirect, &attributes);
    XMapRaised(dpy, window);
    XSync(dpy, False);
    waitViewable(window);
    XClearWindow(dpy, window);
    XSync(dpy, False);
    return window;
  }

  void waitViewable(Window window) {
    test::waitFor(
        [&] {
          XWindowAttributes attributes{};
          XGetWindowAttributes(dpy, window, &attributes);
          return attributes.map_state == IsViewable;
        },
        3000);
  }

  void setWindows(const char *property, const std::vector<Window> &windows) {
    std::vector<long> items(windows.begin(), windows.end());
    XChangeProperty(dpy, root, XInternAtom(dpy, property, False), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(items.data()), int(items.size()));
    XSync(dpy, False);
  }
};

class Grabber : public X11Sources, public ::testing::WithParamInterface<X11ScreenGrabber::Transport> {};

TEST_P(Grabber, CopiesTheRootWindowsPixelsAtAnySize) {
  paintedWindow({100, 100, 200, 150}, 0xff0000);
  paintedWindow({250, 200, 100, 100}, 0x00ff80);
  X11ScreenGrabber grabber(dpy, GetParam());

  const auto small = grabber.grab({90, 90, 40, 40});
  ASSERT_TRUE(small) << qPrintable(small.error());
  EXPECT_EQ(small->format(), QImage::Format_RGB32);
  EXPECT_EQ(small->pixel(15, 15), qRgb(255, 0, 0));
  EXPECT_EQ(small->pixel(5, 5), qRgb(0, 0, 0));   // Xvfb's black root

  // A larger grab after a smaller one (the segment grows), then the same rectangle again.
  for (int round = 0; round < 2; ++round) {
    const auto large = grabber.grab({0, 0, 1280, 800});
    ASSERT_TRUE(large);
    EXPECT_EQ(large->pixel(299, 249), qRgb(0, 255, 128)) << "the later window is on top";
    EXPECT_EQ(large->pixel(249, 249), qRgb(255, 0, 0));
  }
  EXPECT_EQ(grabber.transport(), GetParam());
}

// Rows are copied in blocks of pixels with the rest one by one: every stored pixel of a width
// that is no multiple of the block, the last ones included, holds the colour and is opaque.
TEST_P(Grabber, EveryPixelOfARowIsCopiedAndOpaque) {
  paintedWindow({100, 100, 200, 150}, 0xff0000);
  X11ScreenGrabber grabber(dpy, GetParam());
  test::forEachRow({1, 7, 8, 13, 29}, [&](int width) {
    const auto image = grabber.grab({110, 110, width, 3});
    ASSERT_TRUE(image);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < width; ++x)
        EXPECT_EQ(reinterpret_cast<const quint32 *>(image->constScanLine(y))[x], 0xffff0000u)
            << "width " << width << " at " << x << "," << y;
  });
}

TEST_P(Grabber, PartOutsideTheRootWindowIsBlack) {
  paintedWindow({1180, 700, 100, 100}, 0x0000ff);
  X11ScreenGrabber grabber(dpy, GetParam());
  const auto image = grabber.grab({1230, 750, 100, 100});
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), QSize(100, 100));
  EXPECT_EQ(image->pixel(10, 10), qRgb(0, 0, 255));
  EXPECT_EQ(image->pixel(60, 10), qRgb(0, 0, 0));
  EXPECT_EQ(image->pixel(10, 60), qRgb(0, 0, 0));
  EXPECT_TRUE(grabber.grab({2000, 2000, 10, 10})) << "wholly outside: all black, no X error";
  EXPECT_FALSE(grabber.grab({0, 0, 0, 10}));
}

// A recorder's frames live in shared memory the server grabs into: the pixels land there as the
// copying grab gives them (B, G, R; the fourth byte is the server's), and only a rectangle wholly
// on the root window goes in place, the rest is left to the copying grab.
TEST_P(Grabber, GrabsInPlaceIntoSharedMemoryOnlyWhatLiesWhollyOnTheRoot) {
  paintedWindow({100, 100, 200, 150}, 0xff0000);
  paintedWindow({250, 200, 100, 100}, 0x00ff80);
  X11ScreenGrabber grabber(dpy, GetParam());
  const QRect area(90, 90, 301, 250);
  auto segment = grabber.attachSegment(std::size_t(area.width()) * area.height() * 4);
  if (GetParam() == X11ScreenGrabber::Transport::Plain) {
    EXPECT_EQ(segment, nullptr);
    return;
  }
  ASSERT_NE(segment, nullptr);
  const auto inPlace = grabber.grabInPlace(area, *segment);
  ASSERT_TRUE(inPlace) << qPrintable(inPlace.error());
  ASSERT_TRUE(*inPlace);
  const auto copied = grabber.grab(area);
  ASSERT_TRUE(copied);
  const auto *pixels = reinterpret_cast<const quint32 *>(segment->data());
  int different = 0;
  for (int y = 0; y < area.height(); ++y)
    for (int x = 0; x < area.width(); ++x)
      different += (pixels[y * area.width() + x] & 0xffffff) != (copied->pixel(x, y) & 0xffffff);
  EXPECT_EQ(different, 0);
  EXPECT_EQ(pixels[20 * area.width() + 20] & 0xffffff, 0xff0000u);

  const auto offTheRoot = grabber.grabInPlace({1200, 700, 301, 250}, *segment);
  ASSERT_TRUE(offTheRoot);
  EXPECT_FALSE(*offTheRoot);
  const auto tooLarge = grabber.grabInPlace({0, 0, 1280, 800}, *segment);
  ASSERT_TRUE(tooLarge);
  EXPECT_FALSE(*tooLarge);
}

INSTANTIATE_TEST_SUITE_P(Transports, Grabber,
                         ::testing::Values(X11ScreenGrabber::Transport::SharedMemory,
                                           X11ScreenGrabber::Transport::Plain));

TEST_F(X11Sources, CursorImageWithHotSpotAndPosition) {
  XWarpPointer(dpy, None, root, 0, 0, 0, 0, 321, 123);
  XSync(dpy, False);
  const auto cursor = X11Cursor::current(dpy);
  ASSERT_TRUE(cursor) << qPrintable(cursor.error());
  EXPECT_FALSE(cursor->image.isNull());
  EXPECT_EQ(cursor->position, QPoint(321, 123));
  EXPECT_TRUE(QRect(QPoint(), cursor->image.size()).contains(cursor->hotSpot));
  EXPECT_EQ(cursor->topLeft(), QPoint(321, 123) - cursor->hotSpot);
}

TEST_F(X11Sources, WithoutAWindowManagerTheTopLevelsInStackingOrder) {
  const Window back = paintedWindow({10, 10, 300, 200}, 0x111111);
  const Window front = paintedWindow({50, 50, 100, 100}, 0x222222);
  const Window hidden = XCreateSimpleWindow(dpy, root, 0, 0, 50, 50, 0, 0, 0);   // never mapped
  XSync(dpy, False);
  ASSERT_FALSE(X11WindowList::hasEwmhWindowManager(dpy));

  auto windows = X11WindowList::frontToBack(dpy);
  ASSERT_TRUE(windows);
  ASSERT_GE(windows->size(), 2u);
  EXPECT_EQ((*windows)[0].window, front);
  EXPECT_EQ((*windows)[0].frame, QRect(50, 50, 100, 100));
  EXPECT_EQ((*windows)[1].window, back);
  for (const X11WindowFrame &w : *windows) EXPECT_NE(w.window, hidden);

  XRaiseWindow(dpy, back);
  const std::vector<unsigned long> exclude = {front};
  windows = X11WindowList::frontToBack(dpy, exclude);
  ASSERT_TRUE(windows);
  EXPECT_EQ((*windows)[0].window, back);
  for (const X11WindowFrame &w : *windows) EXPECT_NE(w.window, front);
}

TEST_F(X11Sources, WithAnEwmhWindowManagerItsStackingListFramesAndKinds) {
  const Window wmCheck = XCreateSimpleWindow(dpy, root, -10, -10, 1, 1, 0, 0, 0);
  const long self = long(wmCheck);
  const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
  XChangeProperty(dpy, wmCheck, check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char *>(&self), 1);
  XChangeProperty(dpy, root, check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char *>(&self), 1);

  const Window dock = paintedWindow({0, 0, 1280, 30}, 0x333333);
  const Window editor = paintedWindow({200, 200, 400, 300}, 0x444444);
  const Window desktop = paintedWindow({0, 0, 1280, 800}, 0x555555);
  const long extents[4] = {2, 3, 20, 4};   // left, right, top, bottom
  XChangeProperty(dpy, editor, XInternAtom(dpy, "_NET_FRAME_EXTENTS", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(extents), 4);
  const auto setType = [&](Window window, const char *type) {
    const long atom = long(XInternAtom(dpy, type, False));
    XChangeProperty(dpy, window, XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&atom), 1);
  };
  setType(dock, "_NET_WM_WINDOW_TYPE_DOCK");
  setType(desktop, "_NET_WM_WINDOW_TYPE_DESKTOP");
  // Bottom to top, as the manager keeps it: the desktop, the editor, the dock.
  setWindows("_NET_CLIENT_LIST_STACKING", {desktop, editor, dock});
  ASSERT_TRUE(X11WindowList::hasEwmhWindowManager(dpy));

  const auto windows = X11WindowList::frontToBack(dpy);
  ASSERT_TRUE(windows);
  ASSERT_EQ(windows->size(), 3u);
  EXPECT_EQ((*windows)[0].window, dock);
  EXPECT_EQ((*windows)[0].kind, X11WindowFrame::Kind::Dock);
  EXPECT_EQ((*windows)[1].window, editor);
  EXPECT_EQ((*windows)[1].frame, QRect(198, 180, 405, 324));
  EXPECT_EQ((*windows)[1].kind, X11WindowFrame::Kind::Normal);
  EXPECT_EQ((*windows)[2].kind, X11WindowFrame::Kind::Desktop);
}

// What a window manager does once, right after the next request the program's connection makes.
std::function<void()> gAfterNextRequest;
int runAfterNextRequest(Display *display) {
  XSetAfterFunction(display, nullptr);
  std::exchange(gAfterNextRequest, nullptr)();
  return 0;
}

TEST_F(X11Sources, OuterWindowIsFoundWhenTheFrameGoesDuringTheWalk) {
  // A reparenting manager on a connection of its own: a frame with the program's window in it.
  X11DisplayPtr manager = *X11Access::openDisplay();
  const Window frame = XCreateSimpleWindow(manager.get(), root, 100, 100, 300, 220, 0, 0, 0);
  XMapWindow(manager.get(), frame);
  XSync(manager.get(), False);
  const Window client = XCreateSimpleWindow(dpy, root, 0, 0, 300, 200, 0, 0, 0);
  XSync(dpy, False);
  XReparentWindow(manager.get(), client, frame, 0, 20);
  XMapWindow(manager.get(), client);
  XSync(manager.get(), False);
  const auto framed = X11WindowList::outerWindowOf(dpy, client);
  ASSERT_TRUE(framed);
  EXPECT_EQ(framed->window, frame);
  EXPECT_EQ(framed->frame, QRect(100, 100, 300, 220));

  // The window hidden: the manager takes the window out of its frame and destroys the frame just
  // after the program's first look at the window's parent.
  XUnmapWindow(dpy, client);
  XSync(dpy, False);
  gAfterNextRequest = [&] {
    XReparentWindow(manager.get(), client, root, 100, 120);
    XDestroyWindow(manager.get(), frame);
    XSync(manager.get(), False);
  };
  XSetAfterFunction(dpy, runAfterNextRequest);
  const auto unframed = X11WindowList::outerWindowOf(dpy, client);
  EXPECT_FALSE(gAfterNextRequest) << "the manager never acted";
  ASSERT_TRUE(unframed) << "the frame's going lost the window";
  EXPECT_EQ(unframed->window, client);
  EXPECT_EQ(unframed->frame, QRect(100, 120, 300, 200));

  XDestroyWindow(dpy, client);
  XSync(dpy, False);
  EXPECT_FALSE(X11WindowList::outerWindowOf(dpy, client)) << "a window that is gone";
}

TEST_F(X11Sources, ManagerThatNoLongerRunsIsIgnored) {
  const long gone = 0x3fffff1;
  XChangeProperty(dpy, root, XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(&gone), 1);
  XSync(dpy, False);
  EXPECT_FALSE(X11WindowList::hasEwmhWindowManager(dpy));
  EXPECT_TRUE(X11WindowList::frontToBack(dpy));
}

}  // namespace
}  // namespace vesk
