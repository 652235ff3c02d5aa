#pragma once

#include "platform/X11Access.h"

#include <QByteArray>
#include <QSocketNotifier>
#include <QString>

#include <expected>
#include <functional>
#include <memory>

namespace vesk {

// Follows whether an X selection has an owner, as clients that offer a service come and go (the
// system tray owns "_NET_SYSTEM_TRAY_S<screen>"): XFixes tells of every new owner, of the owner's
// window going and of its client ending, on a connection of its own, so nothing is polled. GUI
// thread only (a socket notifier in its event loop).
class X11SelectionWatch {
 public:
  // A watch of `selection` on the server Qt's connection uses, calling `onChange` with whether it
  // has an owner each time that changes. An error where there is no X server or it lacks XFixes.
  static std::expected<std::unique_ptr<X11SelectionWatch>, QString> create(
      const QByteArray &selection, std::function<void(bool owned)> onChange);
  ~X11SelectionWatch();
  X11SelectionWatch(const X11SelectionWatch &) = delete;
  X11SelectionWatch &operator=(const X11SelectionWatch &) = delete;

  // Whether the selection has an owner, as the last event (or the start) told.
  bool owned() const { return mOwned; }

 private:
  X11SelectionWatch() = default;
  void readEvents();

  X11DisplayPtr mDisplay;
  int mEventBase = 0;  // XFixes' first event number
  std::unique_ptr<QSocketNotifier> mNotifier;
  std::function<void(bool)> mOnChange;
  bool mOwned = false;
};

}  // namespace vesk
