/*
 * Reads the window's current _NET_WM_STATE atoms, appends whichever of the two skip states are
 * missing, and writes the list back only if something was added. Calling it again on a window that
 * already holds both sends no change. All requests share one error trap, whose check decides the
 * result.
 */
#include "platform/X11WindowHints.h"

#include "platform/X11Access.h"
#include "platform/X11ErrorTrap.h"
#include "platform/X11Handles.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

namespace vesk::X11WindowHints {

std::expected<void, QString> skipTaskbarAndPager(unsigned long window) {
  const auto display = X11Access::display();
  if (!display) return std::unexpected(display.error());
  Display *dpy = *display;
  const Atom property = XInternAtom(dpy, "_NET_WM_STATE", False);
  X11ErrorTrap trap(dpy);
  std::vector<Atom> states;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char *raw = nullptr;
  // At most 1024 longs are read. A missing property, or one of another type, leaves states empty,
  // and the write then sets just the two skip states.
  if (XGetWindowProperty(dpy, window, property, 0, 1024, False, XA_ATOM, &type, &format, &count,
                         &remaining, &raw) == Success) {
    XFreePtr<unsigned char> data(raw);
    if (type == XA_ATOM && format == 32 && data != nullptr) {
      // Xlib returns format-32 items as longs whatever the width of long, matching Atom's unsigned
      // long.
      const auto *items = reinterpret_cast<const unsigned long *>(data.get());
      states.assign(items, items + count);
    }
  }
  const std::size_t held = states.size();
  for (const char *name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
    const Atom state = XInternAtom(dpy, name, False);
    if (std::ranges::find(states, state) == states.end()) states.push_back(state);
  }
  if (states.size() != held) {
    // PropModeReplace with the full merged list keeps the states already held and adds no
    // duplicates.
    XChangeProperty(dpy, window, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(states.data()), int(states.size()));
  }
  if (const std::optional<X11Error> error = trap.check()) return std::unexpected(error->text);
  return {};
}

}  // namespace vesk::X11WindowHints
