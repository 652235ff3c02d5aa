#include "platform/X11RetainedContents.h"

#include "platform/X11ErrorTrap.h"
#include "platform/X11WindowList.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xcomposite.h>
#include <xcb/xcb.h>

#include <algorithm>

namespace vesk {

std::expected<std::unique_ptr<X11RetainedContents>, QString> X11RetainedContents::start() {
  const auto qt = X11Access::xcbConnection();
  if (!qt) return std::unexpected(qt.error());
  auto display = X11Access::openDisplayOfQt();
  if (!display) return std::unexpected(display.error());
  Display *dpy = display->get();
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 4;
  if (!XCompositeQueryExtension(dpy, &eventBase, &errorBase) ||
      !XCompositeQueryVersion(dpy, &major, &minor)) {
    return std::unexpected(QStringLiteral("the X server has no Composite extension"));
  }
  std::unique_ptr<X11RetainedContents> retained(new X11RetainedContents);
  const xcb_setup_t *setup = xcb_get_setup(*qt);
  retained->mOurBase = setup->resource_id_base;
  retained->mOurMask = setup->resource_id_mask;
  retained->mRoot = DefaultRootWindow(dpy);
  retained->mDisplay = *std::move(display);
  // Selected first, then listed: a window mapped between the two is met twice, and taken in once.
  XSelectInput(dpy, retained->mRoot, SubstructureNotifyMask);
  const auto children = X11WindowList::childrenOf(dpy, retained->mRoot);
  if (!children)
    return std::unexpected(QStringLiteral("the root window's children could not be listed"));
  for (const unsigned long child : *children) {
    XWindowAttributes attributes{};
    X11ErrorTrap trap(dpy);
    if (XGetWindowAttributes(dpy, child, &attributes) && !trap.check() &&
        attributes.map_state != IsUnmapped) {
      retained->takeIn(child);
    }
  }
  retained->mNotifier =
      std::make_unique<QSocketNotifier>(ConnectionNumber(dpy), QSocketNotifier::Read);
  QObject::connect(retained->mNotifier.get(), &QSocketNotifier::activated,
                   retained->mNotifier.get(), [r = retained.get()] { r->readEvents(); });
  // The round trips above may have read events the notifier will not report again.
  retained->readEvents();
  return retained;
}

X11RetainedContents::~X11RetainedContents() {
  // The notifier goes before the connection whose socket it watches; the server ends the
  // redirections with the connection.
  mNotifier.reset();
}

void X11RetainedContents::catchUp() {
  if (mDisplay) readEvents();
}

void X11RetainedContents::readEvents() {
  Display *dpy = mDisplay.get();
  while (XPending(dpy) > 0) {
    XEvent event;
    XNextEvent(dpy, &event);
    switch (event.type) {
      case MapNotify:
        if (event.xmap.event == mRoot) takeIn(event.xmap.window);
        break;
      case DestroyNotify:
        if (event.xdestroywindow.event == mRoot) mKept.erase(event.xdestroywindow.window);
        break;
      case ReparentNotify:
        // No longer a root window's child: its redirection goes with it, and it is forgotten here.
        if (event.xreparent.event == mRoot && event.xreparent.parent != mRoot)
          mKept.erase(event.xreparent.window);
        break;
      default:
        break;
    }
  }
}

void X11RetainedContents::takeIn(unsigned long window) {
  if (mKept.contains(window) || isOurs(window)) return;
  Display *dpy = mDisplay.get();
  X11ErrorTrap trap(dpy);
  // A window manager's frame around one of ours holds it as a direct child.
  const auto children = X11WindowList::childrenOf(dpy, window);
  if (!children) return;  // gone meanwhile
  if (std::ranges::any_of(*children, [this](unsigned long child) { return isOurs(child); })) return;
  XCompositeRedirectWindow(dpy, window, CompositeRedirectAutomatic);
  // Refused for a window that went meanwhile or takes no drawing (input only): nothing to keep.
  if (!trap.check()) mKept.insert(window);
}

}  // namespace vesk
