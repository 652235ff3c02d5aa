/*
 * Works out the part of each screen that panels and docks leave free, per monitor rather than for
 * the whole desktop. visibleFramesOfScreens first collects Qt's available geometry for every
 * screen and returns it unchanged when there is no X11 display or the struts cannot be read.
 * Otherwise readStruts gathers a strut from each viewable top-level client under an error trap.
 * The screen rectangles are converted to X11 device pixels, and fromStruts trims each monitor on
 * its own. The result is converted back to Qt coordinates with y up, in the same order as the
 * screens.
 */
#include "platform/VisibleFrames.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <memory>

#include "platform/ScreenGeometry.h"
#include "platform/X11Access.h"
#include "platform/X11ErrorTrap.h"
#include "platform/X11Handles.h"

// Xlib's macros (None, Success, ...) clash with Qt's headers: it comes last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace vesk {

Strut Strut::wholeEdges(int left, int right, int top, int bottom) {
  // The stretch 0..1073741824 along every edge meets any monitor whose coordinates lie in that
  // range, so spansMeet passes for each side.
  constexpr int kWhole = 1 << 30;
  return {left, right, top, bottom, 0, kWhole, 0, kWhole, 0, kWhole, 0, kWhole};
}

namespace VisibleFrames {

namespace {

// Stretches [a0, a1] and [b0, b1] (both ends inside) share at least one pixel.
bool spansMeet(int a0, int a1, int b0, int b1) { return a0 <= b1 && b0 <= a1; }

// A CARDINAL[] property of `window`; empty when absent or of another form.
std::vector<long> cardinals(Display *display, Window window, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char *raw = nullptr;
  // The length is counted in 32-bit items, so at most 64 values are read; 12 are needed for the
  // partial form. False leaves the property in place.
  const int status = XGetWindowProperty(display, window, property, 0, 64, False, XA_CARDINAL, &type, &format,
                                        &count, &remaining, &raw);
  XFreePtr<unsigned char> data(raw);
  if (status != Success || type != XA_CARDINAL || format != 32 || data == nullptr) {
    return {};
  }
  // Format-32 items come as an array of long even where long is 8 bytes, so they are read as long,
  // and count is the number of items.
  const auto *values = reinterpret_cast<const long *>(data.get());   // Xlib hands 32-bit items as long
  return std::vector<long>(values, values + count);
}

std::vector<Window> topLevelClients(Display *display, Window root) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char *raw = nullptr;
  // Up to 65536 window ids are read from the root's client list.
  const Atom clientList = XInternAtom(display, "_NET_CLIENT_LIST", False);
  if (XGetWindowProperty(display, root, clientList, 0, 1 << 16, False, XA_WINDOW, &type, &format, &count,
                         &remaining, &raw) == Success) {
    XFreePtr<unsigned char> data(raw);
    if (type == XA_WINDOW && format == 32 && data != nullptr) {
      const auto *windows = reinterpret_cast<const Window *>(data.get());
      return std::vector<Window>(windows, windows + count);
    }
  }
  // No window manager keeps a client list: the root's children are the top-level windows.
  Window rootReturn = 0, parent = 0;
  Window *children = nullptr;
  unsigned int childCount = 0;
  if (XQueryTree(display, root, &rootReturn, &parent, &children, &childCount) == 0) {
    return {};
  }
  // The vector is built from children before owned frees the array on return.
  XFreePtr<Window> owned(children);
  return std::vector<Window>(children, children + childCount);
}

}  // namespace

std::vector<QRect> fromStruts(QSize rootSize, std::span<const QRect> monitors, std::span<const Strut> struts) {
  std::vector<QRect> result;
  result.reserve(monitors.size());
  const int rootW = rootSize.width();
  const int rootH = rootSize.height();
  for (const QRect &monitor : monitors) {
    // With exclusive right and bottom ends, width is right - left; a 1920-wide monitor at x 0
    // gives left 0 and right 1920.
    int left = monitor.left(), right = monitor.right() + 1;   // right and bottom exclusive
    int top = monitor.top(), bottom = monitor.bottom() + 1;
    for (const Strut &s : struts) {
      // Each side reserves a band from the root's edge; the monitor gives way when the band reaches
      // into it without covering it.
      if (s.left > 0 && spansMeet(s.leftStartY, s.leftEndY, monitor.top(), monitor.bottom()) &&
          s.left > monitor.left() && s.left < monitor.right() + 1) {
        // A left strut is measured from the root's left edge, so it is an x coordinate. With
        // monitors A at 0 and B at 1920, each 1920 wide, a panel on B's left edge gives left 1960.
        // A ignores it because 1960 is not below 1920, while B's left becomes 1960.
        left = std::max(left, s.left);
      }
      if (s.right > 0 && spansMeet(s.rightStartY, s.rightEndY, monitor.top(), monitor.bottom())) {
        // A right strut is a thickness from the root's right edge: with rootW 3840 and right 30
        // the edge is x 3810.
        const int edge = rootW - s.right;
        // The edge must fall strictly inside the monitor. An edge at the monitor's own left would
        // cover it whole, and one past its right leaves it untouched.
        if (edge > monitor.left() && edge < monitor.right() + 1) right = std::min(right, edge);
      }
      if (s.top > 0 && spansMeet(s.topStartX, s.topEndX, monitor.left(), monitor.right()) &&
          s.top > monitor.top() && s.top < monitor.bottom() + 1) {
        top = std::max(top, s.top);
      }
      if (s.bottom > 0 && spansMeet(s.bottomStartX, s.bottomEndX, monitor.left(), monitor.right())) {
        // Same as the right side, measured up from the root's bottom: rootH 1080 and bottom 40
        // give y 1040.
        const int edge = rootH - s.bottom;
        if (edge > monitor.top() && edge < monitor.bottom() + 1) bottom = std::min(bottom, edge);
      }
    }
    // Struts that together leave no width or height fall back to the whole monitor.
    if (right <= left || bottom <= top) {
      result.push_back(monitor);   // panels that leave nothing are taken as a mistake
    } else {
      result.emplace_back(left, top, right - left, bottom - top);
    }
  }
  return result;
}

std::expected<std::vector<Strut>, QString> readStruts(Display *display) {
  if (display == nullptr) {
    return std::unexpected(QStringLiteral("no X display"));
  }
  // Only the root of the display's default screen is searched for clients.
  const Window root = DefaultRootWindow(display);
  const Atom partialAtom = XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False);
  const Atom strutAtom = XInternAtom(display, "_NET_WM_STRUT", False);
  std::vector<Strut> struts;
  // A client may go away between the list and our questions; its errors are expected.
  X11ErrorTrap trap(display);
  for (Window window : topLevelClients(display, root)) {
    XWindowAttributes attributes{};
    // Windows whose attributes cannot be read, because they are gone, and unmapped or unviewable
    // windows reserve nothing.
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable) {
      continue;
    }
    // The partial form wins when it has all 12 values, whose order matches Strut's fields: four
    // thicknesses, then start and end pairs for left, right, top and bottom.
    if (const auto p = cardinals(display, window, partialAtom); p.size() >= 12) {
      struts.push_back({int(p[0]), int(p[1]), int(p[2]), int(p[3]), int(p[4]), int(p[5]), int(p[6]), int(p[7]),
                        int(p[8]), int(p[9]), int(p[10]), int(p[11])});
    } else if (const auto s = cardinals(display, window, strutAtom); s.size() >= 4) {
      // The plain form gives only the four thicknesses, each spread over its whole edge.
      struts.push_back(Strut::wholeEdges(int(s[0]), int(s[1]), int(s[2]), int(s[3])));
    }
  }
  trap.check();
  return struts;
}

std::vector<QRectF> visibleFramesOfScreens(std::span<QScreen *const> screens) {
  std::vector<QRectF> fromQt;
  fromQt.reserve(screens.size());
  for (QScreen *screen : screens) {
    // Qt's frames are computed first so every failure below can return them as they are.
    fromQt.push_back(ScreenGeometry::visibleFrameOfScreen(screen));
  }
  const auto display = X11Access::display();
  if (!display) {
    return fromQt;
  }
  const auto struts = readStruts(*display);
  if (!struts) {
    return fromQt;
  }
  std::vector<QRect> monitors;
  for (QScreen *screen : screens) {
    // The monitors keep the screens' order, so visible[i] below belongs to screens[i].
    monitors.push_back(ScreenGeometry::qtToX11(QRectF(screen->geometry()), screen));
  }
  // The root window's size on the default screen, which right and bottom struts are measured from.
  const QSize rootSize(DisplayWidth(*display, DefaultScreen(*display)),
                       DisplayHeight(*display, DefaultScreen(*display)));
  const std::vector<QRect> visible = fromStruts(rootSize, monitors, *struts);
  std::vector<QRectF> result;
  result.reserve(screens.size());
  for (std::size_t i = 0; i < screens.size(); ++i) {
    // Back from X11 device pixels to Qt's global coordinates, then to y-up.
    result.push_back(ScreenGeometry::qtToYUp(ScreenGeometry::x11ToQt(visible[i], screens[i])));
  }
  return result;
}

}  // namespace VisibleFrames
}  // namespace vesk
