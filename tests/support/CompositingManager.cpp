/*
 * Starts xcompmgr or picom as a child process on the display that the given environment names, and
 * waits until the default screen's _NET_WM_CM_S<n> selection has an owner or the child has ended.
 * The destructor stops the child with SIGTERM, and then with SIGKILL if it lingers.
 * paintDesktopTiles() works on its own: it fills the root window with a tiled pixmap and publishes
 * that pixmap as the desktop background that a compositor draws.
 */
#include "CompositingManager.h"

#include "Wait.h"

#include <QByteArray>

// Last: Xlib's macros would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace vesk::test {

namespace {

// The command-line flags for each compositor. Only PicomFading runs picom, so the three xcompmgr
// values differ only in these flags.
QStringList argumentsOf(Compositor compositor) {
  switch (compositor) {
    case Compositor::Xcompmgr:
      return {};
    case Compositor::XcompmgrFading:
      return {"-f"};
    case Compositor::XcompmgrFadingOpacity:
      return {"-fF"};
    case Compositor::PicomFading:
      // No settings of the machine's user; XRender draws where there is no GL (Xvfb).
      return {"--config", "/dev/null", "--backend", "xrender", "--fading"};
  }
  // Reached only for a value outside the four named ones, which the switch covers.
  return {};
}

}  // namespace

std::string compositorName(Compositor compositor) {
  switch (compositor) {
    case Compositor::Xcompmgr:
      return "Xcompmgr";
    case Compositor::XcompmgrFading:
      return "XcompmgrFading";
    case Compositor::XcompmgrFadingOpacity:
      return "XcompmgrFadingOpacity";
    case Compositor::PicomFading:
      return "PicomFading";
  }
  return "Compositor";
}

// Does nothing for a child that never started or has already ended. Otherwise the child gets 10 s
// after SIGTERM, then SIGKILL and an unbounded wait, so it never outlives this object.
CompositingManager::~CompositingManager() {
  if (mProcess.state() == QProcess::NotRunning) return;
  mProcess.terminate();
  if (!mProcess.waitForFinished(10000)) {
    mProcess.kill();
    mProcess.waitForFinished();
  }
}

bool CompositingManager::start(Compositor compositor, const QProcessEnvironment &environment,
                               QString *error) {
  const QString program = compositor == Compositor::PicomFading ? "picom" : "xcompmgr";
  const auto fail = [&](const QString &why) {
    if (error) *error = program + ": " + why;
    return false;
  };
  // A separate connection to the same display the child will use, opened only to watch the
  // selection's owner.
  const QByteArray name = environment.value("DISPLAY").toLocal8Bit();
  Display *display = XOpenDisplay(name.constData());
  if (!display) return fail("no X server at " + QString::fromLocal8Bit(name));
  // The screen number is part of the name, so screen 0 gives _NET_WM_CM_S0. False creates the atom
  // if no client has made it yet.
  const QByteArray selectionName = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
  const Atom selection = XInternAtom(display, selectionName.constData(), False);
  mProcess.setProcessEnvironment(environment);
  // The child's output goes straight to this process's stdout and stderr.
  mProcess.setProcessChannelMode(QProcess::ForwardedChannels);
  mProcess.start(program, argumentsOf(compositor));
  const bool started = mProcess.waitForStarted();
  // Polls until the selection has any owner or the child has ended. The final state check turns a
  // child that exited into a failure.
  const bool owns = started && waitFor([&] {
                      return XGetSelectionOwner(display, selection) != None ||
                             mProcess.state() == QProcess::NotRunning;
                    }) &&
                    mProcess.state() == QProcess::Running;
  // Closed on both paths before either return.
  XCloseDisplay(display);
  if (!started) return fail("did not start (scripts/setup-deps)");
  // Either true, or false with the reason written to `error`.
  return owns || fail("never took the screen's compositing-manager selection");
}

void paintDesktopTiles(Display *display) {
  const int screen = DefaultScreen(display);
  const int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
  const Window root = RootWindow(display, screen);
  const Pixmap pixmap = XCreatePixmap(display, root, unsigned(width), unsigned(height),
                                      unsigned(DefaultDepth(display, screen)));
  GC gc = XCreateGC(display, pixmap, 0, nullptr);
  constexpr int kTile = 23;
  for (int y = 0; y < height; y += kTile) {
    for (int x = 0; x < width; x += kTile) {
      // Each component is 0x40 plus a value from 0 to 0xbf, so it lies in 64..255 and no tile is
      // black. The tile at x=46, y=23 gets red 64+322%192=194, green 64+115=179 and blue
      // 64+207%192=79.
      const unsigned long red = 0x40 + (x * 7) % 0xc0, green = 0x40 + (y * 5) % 0xc0,
                          blue = 0x40 + ((x + y) * 3) % 0xc0;
      // Packed as 0xRRGGBB into the pixel value.
      XSetForeground(display, gc, (red << 16) | (green << 8) | blue);
      // Tiles in the last row and column may overrun the edge and are clipped. With a width of
      // 1024, the last tile starts at 1012.
      XFillRectangle(display, pixmap, gc, x, y, kTile, kTile);
    }
  }
  XFreeGC(display, gc);
  // As the window's background, the picture is repainted by the server wherever a window uncovers
  // the root.
  XSetWindowBackgroundPixmap(display, root, pixmap);
  const Atom background = XInternAtom(display, "_XROOTPMAP_ID", False);
  // One 32-bit item holding the pixmap's id. The pixmap is never freed here, so it lasts as long
  // as the connection.
  XChangeProperty(display, root, background, XA_PIXMAP, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(&pixmap), 1);
  XClearWindow(display, root);
  // Waits until the server has handled every request, so the desktop is painted when this returns.
  XSync(display, False);
}

}  // namespace vesk::test
