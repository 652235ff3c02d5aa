#include "platform/X11InputWatch.h"

#include "platform/X11ErrorTrap.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <QMetaObject>

namespace vesk {

std::expected<std::unique_ptr<X11InputWatch>, QString> X11InputWatch::create(
    std::function<void()> onInput) {
  auto display = X11Access::openDisplayOfQt();
  if (!display) return std::unexpected(display.error());
  Display *dpy = display->get();
  int opcode = 0;
  int firstEvent = 0;
  int firstError = 0;
  if (!XQueryExtension(dpy, "XInputExtension", &opcode, &firstEvent, &firstError)) {
    return std::unexpected(QStringLiteral("The X server has no XInput extension"));
  }
  // Raw events reach the root window whoever grabs the input from 2.1 on.
  int major = 2;
  int minor = 2;
  if (XIQueryVersion(dpy, &major, &minor) != Success || major < 2 || (major == 2 && minor < 1)) {
    return std::unexpected(QStringLiteral("The X server's XInput is older than 2.1"));
  }
  std::unique_ptr<X11InputWatch> watch(new X11InputWatch);
  watch->mDisplay = *std::move(display);
  watch->mOpcode = opcode;
  watch->mRoot = DefaultRootWindow(dpy);
  watch->mOnInput = std::move(onInput);
  watch->mNotifier =
      std::make_unique<QSocketNotifier>(ConnectionNumber(dpy), QSocketNotifier::Read);
  QObject::connect(watch->mNotifier.get(), &QSocketNotifier::activated, watch->mNotifier.get(),
                   [w = watch.get()] { w->readEvents(); });
  return watch;
}

X11InputWatch::~X11InputWatch() {
  // The notifier goes before the connection whose socket it watches.
  mNotifier.reset();
}

bool X11InputWatch::select(bool watch) {
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  if (watch) {
    for (int type :
         {XI_RawMotion, XI_RawKeyPress, XI_RawKeyRelease, XI_RawButtonPress, XI_RawButtonRelease}) {
      XISetMask(bits, type);
    }
  }
  XIEventMask mask{.deviceid = XIAllMasterDevices, .mask_len = int(sizeof bits), .mask = bits};
  X11ErrorTrap trap(mDisplay.get());
  XISelectEvents(mDisplay.get(), mRoot, &mask, 1);
  return !trap.check().has_value();
}

bool X11InputWatch::start() {
  if (mWatching) return true;
  if (!select(true)) return false;
  mWatching = true;
  // The round trip that confirmed the selection may have read events the socket notifier will not
  // report again: they are read at the next turn of the event loop.
  if (XPending(mDisplay.get()) > 0) {
    QMetaObject::invokeMethod(
        mNotifier.get(), [this] { readEvents(); }, Qt::QueuedConnection);
  }
  return true;
}

void X11InputWatch::stop() {
  if (!mWatching) return;
  mWatching = false;
  select(false);
}

void X11InputWatch::readEvents() {
  bool input = false;
  while (XPending(mDisplay.get()) > 0) {
    XEvent event;
    XNextEvent(mDisplay.get(), &event);
    // Only raw events are selected; their data need not be fetched to know one happened.
    if (event.type == GenericEvent && event.xcookie.extension == mOpcode) input = true;
  }
  if (input && mWatching && mOnInput) mOnInput();
}

}  // namespace vesk
