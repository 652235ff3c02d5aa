#pragma once

#include "platform/X11Access.h"

#include <cstdint>
#include <functional>
#include <initializer_list>

namespace vesk::test {

// Presses keys through XTest on a connection of its own, as a user at the keyboard would.
class FakeKeyboard {
 public:
  FakeKeyboard();

  bool isOpen() const { return mDisplay != nullptr; }
  Display *display() const { return mDisplay.get(); }

  // Presses the keys in order and lets them go in reverse order.
  void chord(std::initializer_list<unsigned long> keySyms);
  // `delayMs`: the server holds the event back that long, so its time stamp differs from the last.
  void press(unsigned long keySym, unsigned long delayMs = 0);
  void release(unsigned long keySym);

  // Turns the given lock modifiers (LockMask, the NumLock bit) on or off; returns the locked set.
  std::uint16_t lock(std::uint16_t modifiers, bool on);

 private:
  X11DisplayPtr mDisplay;
};

}  // namespace vesk::test
