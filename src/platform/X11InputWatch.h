#pragma once

#include "platform/X11Access.h"

#include <QSocketNotifier>
#include <QString>

#include <expected>
#include <functional>
#include <memory>

namespace vesk {

// Tells when the user moves the pointer, presses or lets go of a button or a key anywhere on the X
// server, whichever window is under the pointer, has the focus or grabs the input: XInput 2 raw
// events on the root window, read from a connection of its own. While it watches, an idle user
// costs no wake-up at all, where a poll of the pointer would cost one every few milliseconds; while
// it does not, the server sends it nothing, so a program in the background is not woken by every
// motion of the mouse. GUI thread only (a socket notifier in its event loop).
class X11InputWatch {
 public:
  // A watch on the server Qt's connection uses, calling `onInput` once for each input seen while
  // it watches (several events read at once count once). An error where there is no X server or
  // it lacks XInput 2.
  static std::expected<std::unique_ptr<X11InputWatch>, QString> create(
      std::function<void()> onInput);
  ~X11InputWatch();
  X11InputWatch(const X11InputWatch &) = delete;
  X11InputWatch &operator=(const X11InputWatch &) = delete;

  // Input from now on is reported: returns once the server has taken the selection, so nothing
  // the user does after it is missed. False when the server refused it.
  bool start();
  // No more input is reported, and the server stops sending it.
  void stop();
  bool isWatching() const { return mWatching; }

 private:
  X11InputWatch() = default;
  bool select(bool watch);
  // Reads every event waiting; calls the handler when one was input and the watch is on.
  void readEvents();

  X11DisplayPtr mDisplay;
  int mOpcode = 0;  // the XInput extension's major opcode, which its events carry
  unsigned long mRoot = 0;
  std::unique_ptr<QSocketNotifier> mNotifier;
  std::function<void()> mOnInput;
  bool mWatching = false;
};

}  // namespace vesk
