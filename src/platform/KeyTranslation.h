#pragma once

#include "platform/X11Access.h"

#include <Qt>

#include <cstdint>
#include <optional>
#include <vector>

namespace vesk {

// Modifier flags as the stored defaults and the shortcut recorder keep them.
namespace CocoaModifier {
inline constexpr std::uint32_t Shift = 0x20000;
inline constexpr std::uint32_t Control = 0x40000;
inline constexpr std::uint32_t Option = 0x80000;
inline constexpr std::uint32_t Command = 0x100000;
inline constexpr std::uint32_t All = Shift | Control | Option | Command;
}  // namespace CocoaModifier

// Modifier flags as a hot-key registration takes them.
namespace CarbonModifier {
inline constexpr std::uint32_t Command = 0x100;
inline constexpr std::uint32_t Shift = 0x200;
inline constexpr std::uint32_t Option = 0x800;
inline constexpr std::uint32_t Control = 0x1000;
inline constexpr std::uint32_t All = Command | Shift | Option | Control;
}  // namespace CarbonModifier

// Key codes are positional virtual key codes of a US ANSI keyboard (0 is the "A" key, 18 to 21
// the keys "1" to "4"), −1 meaning no key. Modifiers map as Command = Ctrl, Option = Alt,
// Control = Super, Shift = Shift. This is the one file that translates either to X11 or Qt.
namespace KeyTranslation {

inline constexpr int kNoKeyCode = -1;
inline constexpr int kKeyCodeDigitOne = 18;  // the "1" key; "2" to "4" follow it
inline constexpr int kKeyCodeEscape = 53;
// A key whose symbol the US table lacks (Ö, Ä, ß on a German keyboard) is kept as this base plus
// its X key code; codes below it keep their US meaning, so stored hot keys keep working.
inline constexpr int kX11KeyCodeBase = 256;

// The four modifier bits map one to one; every other bit is dropped.
std::uint32_t cocoaToCarbonFlags(std::uint32_t cocoaFlags);
std::uint32_t carbonToCocoaFlags(std::uint32_t carbonFlags);

// The X keysym of the key at a key code's position on a US layout; for a code from
// kX11KeyCodeBase on, the unshifted symbol of that X key in the keyboard group of the last key
// press (or the active one); none for an unknown code.
std::optional<std::uint32_t> keySymForKeyCode(int keyCode);
// The key code of a keysym (upper- and lower-case letters alike); none for a key we do not map.
std::optional<int> keyCodeForKeySym(std::uint32_t keySym);

// The key code of an X key code on Qt's display (a QKeyEvent's nativeScanCode()), from the key's
// unshifted symbols in the keyboard group of `x11State` (the event's state, nativeModifiers()), so
// Shift+1 still records the "1" key; a key whose symbols the US table lacks gives
// kX11KeyCodeBase + its X key code. The keymap is read afresh, so a layout switched while the
// program runs is seen. None without X11 or for a key code outside 8..255.
std::optional<int> keyCodeForX11KeyCode(std::uint32_t x11KeyCode, std::uint32_t x11State = 0);
// The X key code a hot key grabs for a key code, on the current keymap; none when the keyboard
// has no such key.
std::optional<std::uint8_t> x11KeyCodeForKeyCode(int keyCode);

// The character a keysym types (Latin-1 and Unicode symbols); none for a key such as F1 or Shift.
std::optional<char32_t> characterForKeySym(std::uint32_t keySym);

// X11 modifier state for Carbon flags, with the keymap's Alt and Super bits.
std::uint16_t x11ModifiersForCarbonFlags(std::uint32_t carbonFlags, const X11ModifierMasks &masks);

// The lock states a grab must cover so the hot key works with CapsLock, NumLock or ScrollLock on:
// every combination of the lock bits the keymap has (0 first, no duplicates).
std::vector<std::uint16_t> lockVariants(const X11ModifierMasks &masks);
// The bits of an event's state that take part in matching a hot key (locks, buttons and the
// keyboard group removed).
std::uint16_t significantModifiers(std::uint16_t state, const X11ModifierMasks &masks);

// Qt's modifiers (as a QKeyEvent reports them on X11) <-> Cocoa flags.
std::uint32_t cocoaFlagsForQtModifiers(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers qtModifiersForCocoaFlags(std::uint32_t cocoaFlags);

}  // namespace KeyTranslation
}  // namespace vesk
