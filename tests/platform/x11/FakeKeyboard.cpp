/*
 * Fakes key presses, key releases and lock-modifier changes through XTest and XKB on an X
 * connection the keyboard opens for itself. Each press, release and lock call syncs before
 * returning, so the server has handled the request by then.
 */
#include "FakeKeyboard.h"


#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace vesk::test {

FakeKeyboard::FakeKeyboard() {
  // If no display can be opened, mDisplay stays null and isOpen() reports false.
  if (auto display = X11Access::openDisplay()) {
    mDisplay = std::move(*display);
  }
}

void FakeKeyboard::press(unsigned long keySym, unsigned long delayMs) {
  XTestFakeKeyEvent(mDisplay.get(), XKeysymToKeycode(mDisplay.get(), keySym), True, delayMs);
  XSync(mDisplay.get(), False);
}

void FakeKeyboard::release(unsigned long keySym) {
  XTestFakeKeyEvent(mDisplay.get(), XKeysymToKeycode(mDisplay.get(), keySym), False, CurrentTime);
  XSync(mDisplay.get(), False);
}

void FakeKeyboard::chord(std::initializer_list<unsigned long> keySyms) {
  for (unsigned long keySym : keySyms) {
    press(keySym);
  }
  // Releasing in reverse order lets the modifiers go last, after the key they modify.
  for (auto it = std::rbegin(keySyms); it != std::rend(keySyms); ++it) {
    release(*it);
  }
}

std::uint16_t FakeKeyboard::lock(std::uint16_t modifiers, bool on) {
  // The affected mask and the new values are the same bits: passing them sets the locks, and
  // passing 0 clears them.
  XkbLockModifiers(mDisplay.get(), XkbUseCoreKbd, modifiers, on ? modifiers : 0);
  XSync(mDisplay.get(), False);
  XkbStateRec state{};
  // The state is read back, so callers see which locks actually took hold.
  XkbGetState(mDisplay.get(), XkbUseCoreKbd, &state);
  return state.locked_mods;
}

}  // namespace vesk::test
