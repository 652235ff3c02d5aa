/*
 * Tells whether a combination is free by briefly grabbing it on the root window for each lock
 * variant: a BadAccess on any variant marks it Taken, and a granted grab is released at once.
 */
#include "platform/HotKeyProbe.h"

#include "platform/KeyTranslation.h"
#include "platform/X11Access.h"
#include "platform/X11ErrorTrap.h"

// Xlib's macros clash with Qt's headers: it comes last.
#include <X11/Xlib.h>

namespace vesk {

HotKeyAvailability probeHotKey(int keyCode, std::uint32_t carbonModifiers) {
  const auto display = X11Access::display();
  const auto root = X11Access::rootWindow();
  if (!display || !root) {
    return HotKeyAvailability::Unknown;
  }
  const KeyCode x11KeyCode = KeyTranslation::x11KeyCodeForKeyCode(keyCode).value_or(0);
  if (x11KeyCode == 0) {
    return HotKeyAvailability::Unknown;
  }
  const X11ModifierMasks masks = X11Access::modifierMasks(*display);
  const std::uint16_t modifiers =
      KeyTranslation::x11ModifiersForCarbonFlags(carbonModifiers & CarbonModifier::All, masks);
  bool taken = false;
  for (std::uint16_t lock : KeyTranslation::lockVariants(masks)) {
    // Each variant gets its own trap, so every error is tied to the grab that raised it.
    X11ErrorTrap trap(*display);
    XGrabKey(*display, x11KeyCode, modifiers | lock, *root, False, GrabModeAsync, GrabModeAsync);
    const std::optional<X11Error> error = trap.check();
    // Errors other than BadAccess neither mark the combination taken nor call for an ungrab, so
    // they leave the result Free.
    if (error && error->errorCode == BadAccess) {
      taken = true;
    } else if (!error) {
      XUngrabKey(*display, x11KeyCode, modifiers | lock, *root);   // ours for a moment only
      trap.check();
    }
  }
  return taken ? HotKeyAvailability::Taken : HotKeyAvailability::Free;
}

}  // namespace vesk
