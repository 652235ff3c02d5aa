#pragma once

#include "platform/X11Access.h"

#include <optional>

namespace vesk {

// Catches the errors of the Xlib requests made on `display` by this thread while the trap lives,
// instead of letting them reach the log (or, with Xlib's default handler, end the process).
//
//   X11ErrorTrap trap(display);
//   XGrabKey(display, ...);
//   if (auto error = trap.check()) { ... error->errorCode == BadAccess ... }
//
// Traps nest; the innermost trap for a display takes its errors.
class X11ErrorTrap {
 public:
  explicit X11ErrorTrap(Display *display);
  ~X11ErrorTrap();
  X11ErrorTrap(const X11ErrorTrap &) = delete;
  X11ErrorTrap &operator=(const X11ErrorTrap &) = delete;

  // Waits for the server to answer every request made so far (XSync) and returns the first error
  // caught since the trap was made or last checked, clearing it.
  std::optional<X11Error> check();

 private:
  friend struct X11ErrorDispatch;
  Display *mDisplay = nullptr;
  unsigned long mFirstSerial = 0;
  std::optional<X11Error> mError;
  X11ErrorTrap *mOuter = nullptr;
};

}  // namespace vesk
