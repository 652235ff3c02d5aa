// The driver's own X windows, painted for the program to capture, and the screen's pixels read back.
#include "VeskDriver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/X11ScreenGrabber.h"
#include "support/PixelSample.h"
#include "support/Wait.h"

namespace vesk::test {

Window VeskDriver::stripedWindow(QRect frame, std::vector<unsigned long> colours) {
  const Pixmap pixmap =
      XCreatePixmap(display, DefaultRootWindow(display), unsigned(frame.width()),
                    unsigned(frame.height()), unsigned(DefaultDepth(display, DefaultScreen(display))));
  GC gc = XCreateGC(display, pixmap, 0, nullptr);
  const int stripe = frame.width() / int(colours.size());
  for (std::size_t i = 0; i < colours.size(); ++i) {
    XSetForeground(display, gc, colours[i]);
    XFillRectangle(display, pixmap, gc, int(i) * stripe, 0, unsigned(stripe + 1),
                   unsigned(frame.height()));
    XSetForeground(display, gc, colours[(i + 1) % colours.size()]);
    XFillRectangle(display, pixmap, gc, int(i) * stripe, int(i) * 7, 9, 9);  // a mark per stripe
  }
  XFreeGC(display, gc);
  return windowWithBackground(frame, pixmap);
}

Window VeskDriver::noiseWindow(QRect frame) {
  const int screen = DefaultScreen(display);
  const Pixmap pixmap = XCreatePixmap(display, DefaultRootWindow(display), unsigned(frame.width()),
                                      unsigned(frame.height()), unsigned(DefaultDepth(display, screen)));
  QImage noise = incompressiblePicture(frame.size());
  XImage *image = XCreateImage(display, DefaultVisual(display, screen),
                               unsigned(DefaultDepth(display, screen)), ZPixmap, 0,
                               reinterpret_cast<char *>(noise.bits()), unsigned(noise.width()),
                               unsigned(noise.height()), 32, int(noise.bytesPerLine()));
  GC gc = XCreateGC(display, pixmap, 0, nullptr);
  XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, unsigned(frame.width()),
            unsigned(frame.height()));
  XFreeGC(display, gc);
  image->data = nullptr;  // the QImage's
  XDestroyImage(image);
  return windowWithBackground(frame, pixmap);
}

Window VeskDriver::windowWithBackground(QRect frame, Pixmap pixmap) {
  XSetWindowAttributes attributes{};
  attributes.background_pixmap = pixmap;
  const Window window =
      XCreateWindow(display, DefaultRootWindow(display), frame.x(), frame.y(),
                    unsigned(frame.width()), unsigned(frame.height()), 0, CopyFromParent,
                    InputOutput, CopyFromParent, CWBackPixmap, &attributes);
  // An application's window that a window manager keeps beneath the windows it manages (the
  // program's editor comes up over it), undecorated, where it asks to be, and never gives the
  // keyboard. Without a manager it is mapped over what is there.
  const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  const Atom below = XInternAtom(display, "_NET_WM_STATE_BELOW", False);
  XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(&below), 1);
  const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  const long noDecorations[5] = {2 /* decorations given */, 0, 0, 0, 0};
  XChangeProperty(display, window, motif, motif, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(noDecorations), 5);
  XWMHints input{};
  input.flags = InputHint;
  input.input = False;
  XSetWMHints(display, window, &input);
  XSizeHints hints{};
  hints.flags = USPosition | USSize | PWinGravity;
  hints.win_gravity = NorthWestGravity;
  hints.x = frame.x();
  hints.y = frame.y();
  hints.width = frame.width();
  hints.height = frame.height();
  XSetWMNormalHints(display, window, &hints);
  XMapRaised(display, window);
  XSync(display, False);
  // The server paints a background pixmap itself as it maps the window; a manager maps it once
  // it has taken it in, where it asked to be.
  EXPECT_TRUE(waitFor([&] {
    XWindowAttributes attributes{};
    int x = 0, y = 0;
    Window child = 0;
    return XGetWindowAttributes(display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable &&
           XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y,
                                 &child) &&
           QPoint(x, y) == frame.topLeft();
  })) << "the test's window never showed at "
      << frame.x() << "," << frame.y();
  return window;
}

QImage VeskDriver::rootPixels(QRect rect) {
  X11ScreenGrabber grabber(display);
  auto image = grabber.grab(rect);
  return image ? *image : QImage();
}

}  // namespace vesk::test
