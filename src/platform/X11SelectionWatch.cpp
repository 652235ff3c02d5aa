/*
 * Follows whether one selection has an owner, on a private connection to Qt's server. create
 * selects XFixes owner events on the root before reading the current owner, then a socket notifier
 * on the connection drives readEvents, which drains every queued event and calls onChange only
 * when the result differs from the last one told.
 */
#include "platform/X11SelectionWatch.h"

#include "platform/X11ErrorTrap.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace vesk {

std::expected<std::unique_ptr<X11SelectionWatch>, QString> X11SelectionWatch::create(
    const QByteArray &selection, std::function<void(bool owned)> onChange) {
  auto display = X11Access::openDisplayOfQt();
  if (!display) return std::unexpected(display.error());
  Display *dpy = display->get();
  int eventBase = 0;
  int errorBase = 0;
  int major = 1;
  int minor = 0;
  // XFixes requires its version query before other requests; 1.0 is the version asked for.
  if (!XFixesQueryExtension(dpy, &eventBase, &errorBase) || !XFixesQueryVersion(dpy, &major, &minor)) {
    return std::unexpected(QStringLiteral("the X server has no XFixes extension"));
  }
  // False makes the atom if it does not exist, so a selection no one has owned yet can still be
  // watched.
  const Atom atom = XInternAtom(dpy, selection.constData(), False);
  {
    X11ErrorTrap trap(dpy);
    XFixesSelectSelectionInput(dpy, DefaultRootWindow(dpy), atom,
                               XFixesSetSelectionOwnerNotifyMask |
                                   XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    if (const auto refused = trap.check()) return std::unexpected(refused->text);
  }
  std::unique_ptr<X11SelectionWatch> watch(new X11SelectionWatch);
  // Selected first, then read: an owner that comes between the two is told by an event.
  watch->mOwned = XGetSelectionOwner(dpy, atom) != None;
  watch->mDisplay = *std::move(display);
  watch->mEventBase = eventBase;
  watch->mOnChange = std::move(onChange);
  watch->mNotifier = std::make_unique<QSocketNotifier>(ConnectionNumber(dpy), QSocketNotifier::Read);
  // The notifier is the context, so the connection stops with it and never calls into a destroyed
  // watch.
  QObject::connect(watch->mNotifier.get(), &QSocketNotifier::activated, watch->mNotifier.get(),
                   [w = watch.get()] { w->readEvents(); });
  // The round trips above may have read events the notifier will not report again.
  if (XPending(dpy) > 0) {
    // Queued, so the first read runs from the event loop after create has returned the watch.
    QMetaObject::invokeMethod(
        watch->mNotifier.get(), [w = watch.get()] { w->readEvents(); }, Qt::QueuedConnection);
  }
  return watch;
}

X11SelectionWatch::~X11SelectionWatch() {
  // The notifier goes before the connection whose socket it watches.
  mNotifier.reset();
}

void X11SelectionWatch::readEvents() {
  bool owned = mOwned;
  // Only the last selection event counts; other events are read and dropped.
  while (XPending(mDisplay.get()) > 0) {
    XEvent event;
    XNextEvent(mDisplay.get(), &event);
    if (event.type != mEventBase + XFixesSelectionNotify) continue;
    const auto &notify = reinterpret_cast<const XFixesSelectionNotifyEvent &>(event);
    // A destroyed window or closed client means no owner, as does a new owner of None.
    owned = notify.subtype == XFixesSetSelectionOwnerNotify && notify.owner != None;
  }
  // Unchanged ownership calls nothing, e.g. an owner replaced by another within one batch.
  if (owned == mOwned) return;
  mOwned = owned;
  if (mOnChange) mOnChange(owned);
}

}  // namespace vesk
