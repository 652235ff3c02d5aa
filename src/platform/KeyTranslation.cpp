#include "platform/KeyTranslation.h"

#include <X11/XF86keysym.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <memory>

namespace vesk::KeyTranslation {

namespace {

struct ModifierPair {
  std::uint32_t cocoa;
  std::uint32_t carbon;
};

constexpr std::array<ModifierPair, 4> kModifiers{{
    {CocoaModifier::Shift, CarbonModifier::Shift},
    {CocoaModifier::Control, CarbonModifier::Control},
    {CocoaModifier::Option, CarbonModifier::Option},
    {CocoaModifier::Command, CarbonModifier::Command},
}};

struct KeyEntry {
  int keyCode;
  KeySym keySym;
};

// Positional key codes to the symbol of the same key on a US PC keyboard. Help sits where a PC
// keyboard has Insert, keypad Clear where it has NumLock (as the Linux input layer maps them).
constexpr KeyEntry kKeys[] = {
    {0, XK_a},
    {1, XK_s},
    {2, XK_d},
    {3, XK_f},
    {4, XK_h},
    {5, XK_g},
    {6, XK_z},
    {7, XK_x},
    {8, XK_c},
    {9, XK_v},
    {11, XK_b},
    {12, XK_q},
    {13, XK_w},
    {14, XK_e},
    {15, XK_r},
    {16, XK_y},
    {17, XK_t},
    {18, XK_1},
    {19, XK_2},
    {20, XK_3},
    {21, XK_4},
    {22, XK_6},
    {23, XK_5},
    {24, XK_equal},
    {25, XK_9},
    {26, XK_7},
    {27, XK_minus},
    {28, XK_8},
    {29, XK_0},
    {30, XK_bracketright},
    {31, XK_o},
    {32, XK_u},
    {33, XK_bracketleft},
    {34, XK_i},
    {35, XK_p},
    {36, XK_Return},
    {37, XK_l},
    {38, XK_j},
    {39, XK_apostrophe},
    {40, XK_k},
    {41, XK_semicolon},
    {42, XK_backslash},
    {43, XK_comma},
    {44, XK_slash},
    {45, XK_n},
    {46, XK_m},
    {47, XK_period},
    {48, XK_Tab},
    {49, XK_space},
    {50, XK_grave},
    {51, XK_BackSpace},
    {53, XK_Escape},
    {64, XK_F17},
    {65, XK_KP_Decimal},
    {67, XK_KP_Multiply},
    {69, XK_KP_Add},
    {71, XK_Num_Lock},
    {72, XF86XK_AudioRaiseVolume},
    {73, XF86XK_AudioLowerVolume},
    {74, XF86XK_AudioMute},
    {75, XK_KP_Divide},
    {76, XK_KP_Enter},
    {78, XK_KP_Subtract},
    {79, XK_F18},
    {80, XK_F19},
    {81, XK_KP_Equal},
    {82, XK_KP_0},
    {83, XK_KP_1},
    {84, XK_KP_2},
    {85, XK_KP_3},
    {86, XK_KP_4},
    {87, XK_KP_5},
    {88, XK_KP_6},
    {89, XK_KP_7},
    {90, XK_F20},
    {91, XK_KP_8},
    {92, XK_KP_9},
    {96, XK_F5},
    {97, XK_F6},
    {98, XK_F7},
    {99, XK_F3},
    {100, XK_F8},
    {101, XK_F9},
    {103, XK_F11},
    {105, XK_F13},
    {106, XK_F16},
    {107, XK_F14},
    {109, XK_F10},
    {111, XK_F12},
    {113, XK_F15},
    {114, XK_Insert},
    {115, XK_Home},
    {116, XK_Prior},
    {117, XK_Delete},
    {118, XK_F4},
    {119, XK_End},
    {120, XK_F2},
    {121, XK_Next},
    {122, XK_F1},
    {123, XK_Left},
    {124, XK_Right},
    {125, XK_Down},
    {126, XK_Up},
};

struct QtModifierPair {
  Qt::KeyboardModifier qt;
  std::uint32_t cocoa;
};

constexpr std::array<QtModifierPair, 4> kQtModifiers{{
    {Qt::ShiftModifier, CocoaModifier::Shift},
    {Qt::ControlModifier, CocoaModifier::Command},
    {Qt::AltModifier, CocoaModifier::Option},
    {Qt::MetaModifier, CocoaModifier::Control},
}};

constexpr std::uint16_t kCoreModifierBits = 0xFF;  // Shift, Lock, Control, Mod1..Mod5

struct XkbKeyboardFree {
  void operator()(XkbDescPtr keyboard) const { XkbFreeKeyboard(keyboard, 0, True); }
};
using XkbDescHandle = std::unique_ptr<XkbDescRec, XkbKeyboardFree>;

// Our own copy of the keyboard map. Xlib's copy is never refreshed under Qt (Qt's xcb connection
// takes the mapping notices), so a layout switched with setxkbmap after start would go unseen:
// the map is read afresh at each key press and hot-key registration. GUI thread.
struct Keymap {
  XkbDescHandle keyboard;
  int group = -1;  // the keyboard group of the last key press; -1 before the first
};

Keymap &keymap() {
  static Keymap map;
  return map;
}

XkbDescPtr readKeymap(Display *display) {
  keymap().keyboard.reset(XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd));
  return keymap().keyboard.get();
}

XkbDescPtr cachedKeymap(Display *display) {
  return keymap().keyboard ? keymap().keyboard.get() : readKeymap(display);
}

// The symbol at a level of a group, the group wrapping as the server's default rule does.
KeySym symbolAt(XkbDescPtr xkb, unsigned x11KeyCode, int group, int level) {
  if (xkb == nullptr || xkb->map == nullptr || x11KeyCode < xkb->min_key_code ||
      x11KeyCode > xkb->max_key_code) {
    return NoSymbol;
  }
  const int groups = XkbKeyNumGroups(xkb, x11KeyCode);
  if (groups == 0) {
    return NoSymbol;
  }
  group %= groups;
  if (level >= XkbKeyGroupWidth(xkb, x11KeyCode, group)) {
    return NoSymbol;
  }
  return XkbKeySymEntry(xkb, x11KeyCode, level, group);
}

int activeGroup(Display *display) {
  XkbStateRec state{};
  return XkbGetState(display, XkbUseCoreKbd, &state) == Success ? state.group : 0;
}

bool isDigit(KeySym sym) {
  return (sym >= XK_0 && sym <= XK_9) || (sym >= XK_KP_0 && sym <= XK_KP_9);
}

}  // namespace

std::uint32_t cocoaToCarbonFlags(std::uint32_t cocoaFlags) {
  std::uint32_t carbon = 0;
  for (const ModifierPair &pair : kModifiers) {
    if ((cocoaFlags & pair.cocoa) != 0) {
      carbon |= pair.carbon;
    }
  }
  return carbon;
}

std::uint32_t carbonToCocoaFlags(std::uint32_t carbonFlags) {
  std::uint32_t cocoa = 0;
  for (const ModifierPair &pair : kModifiers) {
    if ((carbonFlags & pair.carbon) != 0) {
      cocoa |= pair.cocoa;
    }
  }
  return cocoa;
}

std::optional<std::uint32_t> keySymForKeyCode(int keyCode) {
  if (keyCode >= kX11KeyCodeBase) {
    auto display = X11Access::display();
    if (!display) {
      return std::nullopt;
    }
    const int group = keymap().group >= 0 ? keymap().group : activeGroup(*display);
    const KeySym sym =
        symbolAt(cachedKeymap(*display), unsigned(keyCode - kX11KeyCodeBase), group, 0);
    return sym == NoSymbol ? std::nullopt : std::optional<std::uint32_t>(std::uint32_t(sym));
  }
  const auto *it = std::ranges::find(kKeys, keyCode, &KeyEntry::keyCode);
  if (it == std::end(kKeys)) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(it->keySym);
}

std::optional<int> keyCodeForKeySym(std::uint32_t keySym) {
  KeySym lower = keySym;
  KeySym upper = keySym;
  XConvertCase(keySym, &lower, &upper);
  const auto *it = std::ranges::find(kKeys, lower, &KeyEntry::keySym);
  if (it == std::end(kKeys)) {
    return std::nullopt;
  }
  return it->keyCode;
}

std::optional<int> keyCodeForX11KeyCode(std::uint32_t x11KeyCode, std::uint32_t x11State) {
  auto display = X11Access::display();
  if (!display || x11KeyCode < 8 || x11KeyCode > 255) {
    return std::nullopt;
  }
  const int group = XkbGroupForCoreState(x11State);
  keymap().group = group;
  XkbDescPtr xkb = readKeymap(*display);
  if (xkb == nullptr) {
    return std::nullopt;
  }
  // Level 1 first; level 2 finds the digits of layouts that shift them (AZERTY) and the keypad
  // digits while NumLock is off (only digits: a shifted apostrophe must not turn "#" into "'").
  for (int level = 0; level < 2; ++level) {
    const KeySym sym = symbolAt(xkb, x11KeyCode, group, level);
    if (sym == NoSymbol || (level == 1 && !isDigit(sym))) {
      continue;
    }
    if (auto code = keyCodeForKeySym(static_cast<std::uint32_t>(sym))) {
      return code;
    }
  }
  // Kept by its X key code when it types a character (Ö); a key without one cannot be named.
  const KeySym sym = symbolAt(xkb, x11KeyCode, group, 0);
  if (!characterForKeySym(std::uint32_t(sym))) {
    return std::nullopt;
  }
  return kX11KeyCodeBase + int(x11KeyCode);
}

std::optional<char32_t> characterForKeySym(std::uint32_t keySym) {
  if ((keySym >= 0x20 && keySym <= 0x7e) || (keySym >= 0xa0 && keySym <= 0xff)) {
    return char32_t(keySym);  // Latin-1 symbols are their own code points
  }
  if (keySym >= 0x1000100 && keySym <= 0x110ffff) {
    return char32_t(keySym - 0x1000000);  // Unicode symbols
  }
  return std::nullopt;
}

std::optional<std::uint8_t> x11KeyCodeForKeyCode(int keyCode) {
  if (keyCode >= kX11KeyCodeBase + 8 && keyCode <= kX11KeyCodeBase + 255) {
    return std::uint8_t(keyCode - kX11KeyCodeBase);
  }
  const std::optional<std::uint32_t> wanted = keySymForKeyCode(keyCode);
  auto display = X11Access::display();
  if (!wanted || keyCode >= kX11KeyCodeBase || !display) {
    return std::nullopt;
  }
  XkbDescPtr xkb = readKeymap(*display);
  if (xkb == nullptr) {
    return std::nullopt;
  }
  // The first group, then the lowest level, that has the symbol: a letter is grabbed on its key in
  // the main layout.
  for (int group = 0; group < XkbNumKbdGroups; ++group) {
    for (int level = 0; level < 4; ++level) {
      for (unsigned code = xkb->min_key_code; code <= xkb->max_key_code; ++code) {
        if (group < XkbKeyNumGroups(xkb, code) && symbolAt(xkb, code, group, level) == *wanted) {
          return std::uint8_t(code);
        }
      }
    }
  }
  return std::nullopt;
}

std::uint16_t x11ModifiersForCarbonFlags(std::uint32_t carbonFlags, const X11ModifierMasks &masks) {
  std::uint16_t state = 0;
  if ((carbonFlags & CarbonModifier::Command) != 0) {
    state |= ControlMask;
  }
  if ((carbonFlags & CarbonModifier::Shift) != 0) {
    state |= ShiftMask;
  }
  if ((carbonFlags & CarbonModifier::Option) != 0) {
    state |= masks.alt;
  }
  if ((carbonFlags & CarbonModifier::Control) != 0) {
    state |= masks.super;
  }
  return state;
}

std::vector<std::uint16_t> lockVariants(const X11ModifierMasks &masks) {
  std::vector<std::uint16_t> variants{0};
  for (std::uint16_t lock : {std::uint16_t(LockMask), masks.numLock, masks.scrollLock}) {
    if (lock == 0 || std::ranges::any_of(variants, [lock](auto v) { return (v & lock) != 0; })) {
      continue;
    }
    const std::size_t count = variants.size();
    for (std::size_t i = 0; i < count; ++i) {
      variants.push_back(static_cast<std::uint16_t>(variants[i] | lock));
    }
  }
  return variants;
}

std::uint16_t significantModifiers(std::uint16_t state, const X11ModifierMasks &masks) {
  const auto locks = static_cast<std::uint16_t>(LockMask | masks.numLock | masks.scrollLock);
  return static_cast<std::uint16_t>(state & kCoreModifierBits & ~locks);
}

std::uint32_t cocoaFlagsForQtModifiers(Qt::KeyboardModifiers modifiers) {
  std::uint32_t cocoa = 0;
  for (const QtModifierPair &pair : kQtModifiers) {
    if (modifiers.testFlag(pair.qt)) {
      cocoa |= pair.cocoa;
    }
  }
  return cocoa;
}

Qt::KeyboardModifiers qtModifiersForCocoaFlags(std::uint32_t cocoaFlags) {
  Qt::KeyboardModifiers modifiers;
  for (const QtModifierPair &pair : kQtModifiers) {
    if ((cocoaFlags & pair.cocoa) != 0) {
      modifiers |= pair.qt;
    }
  }
  return modifiers;
}

}  // namespace vesk::KeyTranslation
