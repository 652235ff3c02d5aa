/*
 * Registers global hot keys by grabbing a key with its modifiers on the X root window once per
 * lock-bit combination, and turns matching presses into hotKeyPressed signals. registerHotKey
 * translates the positional key code and Carbon flags into an X key code and modifier state,
 * refuses a combination this manager already holds, grabs under an error trap and undoes the grabs
 * on failure; the first success installs the native event filter. nativeEventFilter records
 * release times per key and matches presses on key code and lock-free modifiers. ungrab serves
 * unregisterHotKey and the destructor alike.
 */
#include "platform/HotKeyManager.h"

#include "platform/KeyTranslation.h"
#include "platform/X11ErrorTrap.h"

#include <QCoreApplication>
#include <QStringList>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <algorithm>

namespace vesk {

namespace {

// Builds the readable name used in error messages, in the order Ctrl, Alt, Super, Shift, then the
// key, following the Command = Ctrl, Control = Super mapping; for example Command|Shift on XK_a
// gives "Ctrl+Shift+a".
QString describeCombination(std::uint32_t carbonModifiers, std::uint32_t keySym) {
  QStringList parts;
  if ((carbonModifiers & CarbonModifier::Command) != 0) {
    parts << QStringLiteral("Ctrl");
  }
  if ((carbonModifiers & CarbonModifier::Option) != 0) {
    parts << QStringLiteral("Alt");
  }
  if ((carbonModifiers & CarbonModifier::Control) != 0) {
    parts << QStringLiteral("Super");
  }
  if ((carbonModifiers & CarbonModifier::Shift) != 0) {
    parts << QStringLiteral("Shift");
  }
  // When Xlib has no name for the keysym, its hexadecimal value is shown instead.
  const char *name = XKeysymToString(keySym);
  parts << (name != nullptr ? QString::fromLatin1(name) : QString::number(keySym, 16));
  return parts.join(QLatin1Char('+'));
}

}  // namespace

HotKeyManager::HotKeyManager(QObject *parent) : QObject(parent) {}

HotKeyManager::~HotKeyManager() {
  // Without a display (the application already gone) the connection, and its grabs, are gone too.
  if (X11Access::isAvailable()) {
    for (const Registration &registration : mRegistrations) {
      ungrab(registration);
    }
  }
}

std::expected<HotKeyRef, QString> HotKeyManager::registerHotKey(int keyCode,
                                                                 std::uint32_t carbonModifiers,
                                                                 const HotKeyID &hotKeyID) {
  auto display = X11Access::display();
  if (!display) {
    return std::unexpected(display.error());
  }
  auto root = X11Access::rootWindow();
  if (!root) {
    return std::unexpected(root.error());
  }
  const std::optional<std::uint32_t> keySym = KeyTranslation::keySymForKeyCode(keyCode);
  // A code from kX11KeyCodeBase on may have no symbol in the current group and still be grabbed by
  // its X key code; only a US-table code missing from the table is refused here.
  if (!keySym && keyCode < KeyTranslation::kX11KeyCodeBase) {
    return std::unexpected(QStringLiteral("Unknown key code %1").arg(keyCode));
  }
  // Bits outside the four Carbon flags are dropped before naming, grabbing and the duplicate
  // check, so they cannot change the X modifier state.
  carbonModifiers &= CarbonModifier::All;
  const QString combination = describeCombination(carbonModifiers, keySym.value_or(NoSymbol));
  // A key the US table lacks is kept by its X key code and grabbed on that key directly.
  const KeyCode x11KeyCode = KeyTranslation::x11KeyCodeForKeyCode(keyCode).value_or(0);
  // value_or(0) turns "no such key" into 0, which this check rejects.
  if (x11KeyCode == 0) {
    return std::unexpected(
        QStringLiteral("The key of the hot key %1 is not on this keyboard").arg(combination));
  }

  const X11ModifierMasks masks = X11Access::modifierMasks(*display);
  // The reference is taken from mNextRef, but the counter only advances after a successful grab,
  // so failed attempts use up no reference.
  Registration registration{.ref = HotKeyRef{mNextRef},
                            .hotKeyID = hotKeyID,
                            .x11KeyCode = x11KeyCode,
                            .x11Modifiers =
                                KeyTranslation::x11ModifiersForCarbonFlags(carbonModifiers, masks),
                            .lockVariants = KeyTranslation::lockVariants(masks)};
  // Duplicates are judged by X key code and modifiers, not by HotKeyID, so two positional codes
  // that resolve to the same X key also collide.
  const bool alreadyHeld = std::ranges::any_of(mRegistrations, [&](const Registration &other) {
    return other.x11KeyCode == registration.x11KeyCode &&
           other.x11Modifiers == registration.x11Modifiers;
  });
  if (alreadyHeld) {
    return std::unexpected(
        QStringLiteral("The hot key %1 is already registered").arg(combination));
  }

  // Owner events off: while the grab is active every key event goes to the root window, whichever
  // window has the focus.
  X11ErrorTrap trap(*display);
  // All lock variants are grabbed under one trap, and its errors are checked once after the loop.
  for (std::uint16_t lock : registration.lockVariants) {
    XGrabKey(*display, registration.x11KeyCode, registration.x11Modifiers | lock, *root, False,
             GrabModeAsync, GrabModeAsync);
  }
  if (std::optional<X11Error> error = trap.check()) {
    // Drop the lock states that were granted; ungrabbing never touches another client's grab.
    ungrab(registration);
    // The result is dropped: errors raised while undoing the partial grab are not reported.
    trap.check();
    // BadAccess is the error X returns when another client already holds the grab.
    if (error->errorCode == BadAccess) {
      return std::unexpected(
          QStringLiteral("The hot key %1 is already taken by another program").arg(combination));
    }
    return std::unexpected(
        QStringLiteral("The hot key %1 could not be registered: %2").arg(combination, error->text));
  }

  if (!mFilterInstalled) {
    QCoreApplication::instance()->installNativeEventFilter(this);
    mFilterInstalled = true;
  }
  // The masks of the latest keymap serve every registration when nativeEventFilter strips lock
  // bits.
  mMasks = masks;
  ++mNextRef;
  mRegistrations.push_back(std::move(registration));
  // The registration was moved into the vector, so the reference is read back from its last
  // element.
  return mRegistrations.back().ref;
}

std::expected<void, QString> HotKeyManager::unregisterHotKey(HotKeyRef ref) {
  const auto it = std::ranges::find(mRegistrations, ref, &Registration::ref);
  if (it == mRegistrations.end()) {
    return std::unexpected(QStringLiteral("No hot key is registered under this reference"));
  }
  // Without X11 the grab is not released, but the registration is still removed.
  if (X11Access::isAvailable()) {
    ungrab(*it);
  }
  mRegistrations.erase(it);
  return {};
}

std::vector<HotKeyID> HotKeyManager::registeredHotKeys() const {
  std::vector<HotKeyID> ids;
  ids.reserve(mRegistrations.size());
  for (const Registration &registration : mRegistrations) {
    ids.push_back(registration.hotKeyID);
  }
  return ids;
}

// Does nothing without a display or root window; failed ungrabs are only logged.
void HotKeyManager::ungrab(const Registration &registration) {
  auto display = X11Access::display();
  auto root = X11Access::rootWindow();
  if (!display || !root) {
    return;
  }
  X11ErrorTrap trap(*display);
  for (std::uint16_t lock : registration.lockVariants) {
    XUngrabKey(*display, registration.x11KeyCode, registration.x11Modifiers | lock, *root);
  }
  if (std::optional<X11Error> error = trap.check()) {
    qWarning("Releasing a hot key failed: %s", qPrintable(error->text));
  }
}

bool HotKeyManager::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) {
  if (eventType != "xcb_generic_event_t") {
    return false;
  }
  const auto *event = static_cast<const xcb_generic_event_t *>(message);
  // Clearing bit 0x80, which xcb sets on events sent with SendEvent, lets synthetic key events
  // match too.
  const std::uint8_t type = event->response_type & 0x7F;
  if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) {
    return false;
  }
  const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
  if (type == XCB_KEY_RELEASE) {
    // Modifiers may be let go first, so a release matches on the key alone.
    for (Registration &registration : mRegistrations) {
      if (registration.x11KeyCode == key->detail) {
        registration.lastReleaseTime = key->time;
      }
    }
    // Releases are only recorded, never consumed.
    return false;
  }
  // Lock bits are removed so that a press with CapsLock or NumLock on matches the registered
  // modifiers.
  const std::uint16_t modifiers = KeyTranslation::significantModifiers(key->state, mMasks);
  const auto it = std::ranges::find_if(mRegistrations, [&](const Registration &registration) {
    return registration.x11KeyCode == key->detail && registration.x11Modifiers == modifiers;
  });
  if (it == mRegistrations.end()) {
    return false;
  }
  // The server repeats a held key as a release and a press with one time stamp.
  const bool autoRepeat = it->lastReleaseTime != 0 && it->lastReleaseTime == key->time;
  if (!autoRepeat) {
    // A handler may unregister hot keys; emit a copy, after the lookup is done with.
    const HotKeyID hotKeyID = it->hotKeyID;
    Q_EMIT hotKeyPressed(hotKeyID);
  }
  // Every matching press is consumed, repeats included, so it never reaches the focused window
  // through Qt.
  return true;
}

}  // namespace vesk
