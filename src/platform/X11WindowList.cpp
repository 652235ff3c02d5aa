/*
 * Answers questions about top-level windows with direct Xlib round trips, built on two helpers
 * that read 32-bit properties and viewable frames. frontToBack takes the stacking order from
 * _NET_CLIENT_LIST_STACKING when hasEwmhWindowManager finds a manager, and otherwise from
 * XQueryTree on the root. It walks that order in reverse and keeps the viewable, non-empty windows
 * not excluded, each with its kind. The queries that can meet a window already gone run under an
 * X11ErrorTrap, so such a window is skipped or answered with nothing.
 */
#include "platform/X11WindowList.h"

#include "platform/X11ErrorTrap.h"
#include "platform/X11Handles.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace vesk::X11WindowList {

namespace {

// The 32-bit items of a window property (Xlib hands them as longs).
std::vector<unsigned long> cardinals(Display *display, Window window, const char *name, Atom type) {
  // only_if_exists is True: an atom no client has interned cannot be set on any window, so None
  // means an empty answer without creating the atom.
  const Atom property = XInternAtom(display, name, True);
  if (property == None) return {};
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char *raw = nullptr;
  // At most 1 << 16 (65,536) items are read; anything beyond, reported in remaining, is not
  // fetched.
  if (XGetWindowProperty(display, window, property, 0, 1 << 16, False, type, &actualType, &format, &count,
                         &remaining, &raw) != Success) {
    return {};
  }
  XFreePtr<unsigned char> data(raw);
  // A property of another type or format, or none at all, gives an empty list, which callers treat
  // as absent.
  if (actualType != type || format != 32 || data == nullptr) return {};
  const auto *items = reinterpret_cast<const unsigned long *>(data.get());
  return std::vector<unsigned long>(items, items + count);
}

X11WindowFrame::Kind kindOf(Display *display, Window window) {
  const Atom desktop = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
  const Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
  // The first desktop or dock type in the list decides; any other type, or none, is Normal.
  for (unsigned long type : cardinals(display, window, "_NET_WM_WINDOW_TYPE", XA_ATOM)) {
    if (type == desktop) return X11WindowFrame::Kind::Desktop;
    if (type == dock) return X11WindowFrame::Kind::Dock;
  }
  return X11WindowFrame::Kind::Normal;
}

// The window's outer rectangle on the root window when it is viewable.
std::optional<QRect> viewableFrame(Display *display, Window window, bool managed) {
  XWindowAttributes attributes{};
  // InputOnly windows draw nothing, so they never count as frames.
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable ||
      attributes.c_class != InputOutput) {
    return std::nullopt;
  }
  const int border = attributes.border_width;
  // x and y are the outer corner of the border; for example, a 100×50 window with border 2 at
  // (10,10) gives 104×54 at (10,10).
  QRect frame(attributes.x, attributes.y, attributes.width + 2 * border, attributes.height + 2 * border);
  if (managed) {
    // A managed client sits inside the manager's frame: place it on the root, then add the frame.
    Window child = None;
    int x = 0;
    int y = 0;
    // Starting at (-border, -border) translates the border's outer corner, matching the size
    // measured above.
    if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), -border, -border, &x, &y, &child)) {
      return std::nullopt;
    }
    frame.moveTo(x, y);
    const auto extents = cardinals(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    if (extents.size() == 4) {
      // Extents are left, right, top, bottom; for example, 4,4,24,4 grows a 100×50 frame at
      // (10,30) to 108×78 at (6,6).
      frame.adjust(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
    }
  }
  return frame;
}

}  // namespace

std::optional<std::vector<unsigned long>> childrenOf(Display *display, unsigned long window) {
  if (display == nullptr || window == 0) return std::nullopt;
  Window rootReturn = None;
  Window parent = None;
  Window *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, window, &rootReturn, &parent, &children, &count)) return std::nullopt;
  // The vector copies the list before owned frees it on return; a count of zero gives an empty
  // vector.
  XFreePtr<Window> owned(children);
  return std::vector<unsigned long>(children, children + count);
}

std::optional<X11OuterWindow> outerWindowOf(Display *display, unsigned long window) {
  if (display == nullptr || window == 0) return std::nullopt;
  const Window root = DefaultRootWindow(display);
  X11ErrorTrap trap(display);
  // A window manager takes its frame down when it sees the window go, maybe between two of these
  // requests: the walk then starts again from the window, whose parent is by then the root (or a
  // new frame). Only the window itself gone ends it with nothing.
  for (int attempt = 0; attempt < 4; ++attempt) {
    Window outer = window;
    bool walked = true;
    // A window manager nests a client a level or two deep (a frame, sometimes a wrapper in it).
    for (int depth = 0; depth < 8; ++depth) {
      Window rootReturn = None;
      Window parent = None;
      Window *children = nullptr;
      unsigned int count = 0;
      if (!XQueryTree(display, outer, &rootReturn, &parent, &children, &count)) {
        walked = false;
        break;
      }
      XFreePtr<Window> owned(children);
      // A parent of None occurs only for the root itself; stopping at a parent equal to root
      // leaves outer as the root's child.
      if (parent == root || parent == None) break;
      outer = parent;
    }
    XWindowAttributes attributes{};
    // The trap catches a BadWindow from any query of this attempt; only when it caught none is the
    // rectangle used.
    if (walked && XGetWindowAttributes(display, outer, &attributes) && !trap.check()) {
      const int border = attributes.border_width;
      return X11OuterWindow{outer, QRect(attributes.x, attributes.y, attributes.width + 2 * border,
                                         attributes.height + 2 * border)};
    }
    trap.check();
    // A walk that failed on the window itself means the window is gone. A failure higher up, such
    // as a frame torn down, tries again, four attempts in all.
    if (!walked && outer == window) return std::nullopt;
  }
  return std::nullopt;
}

bool isViewable(Display *display, unsigned long window) {
  if (display == nullptr || window == 0) return false;
  X11ErrorTrap trap(display);
  XWindowAttributes attributes{};
  const bool viewable =
      XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
  // An error from the server turns the answer to false even if the attributes were filled.
  return !trap.check() && viewable;
}

std::optional<QRect> viewableRect(Display *display, unsigned long window) {
  if (display == nullptr || window == 0) return std::nullopt;
  X11ErrorTrap trap(display);
  XWindowAttributes attributes{};
  int x = 0;
  int y = 0;
  Window child = None;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable ||
      !XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child) ||
      trap.check()) {
    return std::nullopt;
  }
  return QRect(x, y, attributes.width, attributes.height);
}

bool anyWindowOver(Display *display, const QRegion &area) {
  // True when nothing can be checked, the same answer as for a covered area.
  if (display == nullptr) return true;
  const auto children = childrenOf(display, DefaultRootWindow(display));
  if (!children) return true;
  // A window that goes meanwhile is skipped.
  X11ErrorTrap trap(display);
  const bool over = std::ranges::any_of(*children, [&](Window child) {
    // managed is false: the root's children are measured as they stand, window-manager frames
    // included.
    const auto frame = viewableFrame(display, child, false);
    return frame && area.intersects(*frame);
  });
  trap.check();
  return over;
}

bool hasEwmhWindowManager(Display *display) {
  const Window root = DefaultRootWindow(display);
  X11ErrorTrap trap(display);
  const auto check = cardinals(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  // The root must name exactly one check window, and that window must name itself. A property left
  // naming a window that is gone fails the second read through the trap.
  if (check.size() != 1) return false;
  const auto self = cardinals(display, check.front(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  return !trap.check() && self.size() == 1 && self.front() == check.front();
}

std::expected<std::vector<X11WindowFrame>, QString> frontToBack(Display *display,
                                                                std::span<const unsigned long> exclude) {
  if (display == nullptr) return std::unexpected(QStringLiteral("no X display"));
  const Window root = DefaultRootWindow(display);
  const bool managed = hasEwmhWindowManager(display);

  std::vector<unsigned long> bottomToTop;
  if (managed) bottomToTop = cardinals(display, root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
  // An empty stacking list falls back to the root's children, so a manager that has not published
  // one still yields windows.
  if (!managed || bottomToTop.empty()) {
    const auto children = childrenOf(display, root);
    if (!children) return std::unexpected(QStringLiteral("XQueryTree failed on the root window"));
    bottomToTop.assign(children->begin(), children->end());
  }

  std::vector<X11WindowFrame> windows;
  // A window may vanish between the list and the queries: its BadWindow is caught and it is skipped.
  X11ErrorTrap trap(display);
  // Walking in reverse turns bottom-to-top into front-to-back.
  for (auto it = bottomToTop.rbegin(); it != bottomToTop.rend(); ++it) {
    if (std::ranges::find(exclude, *it) != exclude.end()) continue;
    const auto frame = viewableFrame(display, *it, managed);
    // Zero-sized windows are dropped along with those not viewable.
    if (!frame || frame->isEmpty()) continue;
    windows.push_back({.window = *it, .frame = *frame, .kind = kindOf(display, *it)});
  }
  trap.check();
  return windows;
}

bool setShownNowhere(Display *display, unsigned long window, bool nowhere) {
  int eventBase = 0, errorBase = 0;
  if (!XShapeQueryExtension(display, &eventBase, &errorBase)) return false;
  X11ErrorTrap trap(display);
  if (nowhere) {
    // Zero rectangles combined with ShapeSet give an empty bounding region.
    XShapeCombineRectangles(display, window, ShapeBounding, 0, 0, nullptr, 0, ShapeSet, Unsorted);
  } else {
    // A mask of None with ShapeSet removes the bounding shape, so the full rectangle shows again.
    XShapeCombineMask(display, window, ShapeBounding, 0, 0, None, ShapeSet);
  }
  return !trap.check();
}

}  // namespace vesk::X11WindowList
