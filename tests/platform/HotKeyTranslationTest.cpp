/*
 * Tests KeyTranslation, which converts hot-key modifiers among the flag sets the code calls cocoa,
 * carbon, X11 and Qt, and converts key codes to and from X11 key symbols. Flag conversions are
 * checked in both directions from one table, and key codes from another. Every key code below 128
 * must map to a symbol of its own. X11 masks come from X11ModifierMasks, so keymaps with Alt,
 * Super, NumLock or ScrollLock on other bits are covered too. The last test needs a platform other
 * than X11 and checks that HotKeyManager fails with a message instead of grabbing keys.
 */
#include "platform/HotKeyManager.h"
#include "platform/KeyTranslation.h"
#include "platform/X11Access.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <X11/keysym.h>

#include <set>

namespace vesk {
namespace {

using namespace KeyTranslation;

// One set of modifiers written in both encodings; each row is checked in both directions.
struct FlagCase {
  std::uint32_t cocoa;
  std::uint32_t carbon;
};

const FlagCase kFlagCases[] = {
    {0, 0},
    {0x20000, 0x200},    // Shift
    {0x40000, 0x1000},   // Control
    {0x80000, 0x800},    // Option
    {0x100000, 0x100},   // Command
    {0x120000, 0x300},   // the registered capture hot key: Shift-Command
    {0x60000, 0x1200},   // the debug hot keys: Control-Shift
    {0x1E0000, 0x1B00},  // all four
};

TEST(HotKeyTranslationTest, CocoaAndCarbonFlagsMapOneToOne) {
  for (const FlagCase &c : kFlagCases) {
    // SCOPED_TRACE tags any failure with the row's cocoa value.
    SCOPED_TRACE(c.cocoa);
    EXPECT_EQ(cocoaToCarbonFlags(c.cocoa), c.carbon);
    EXPECT_EQ(carbonToCocoaFlags(c.carbon), c.cocoa);
  }
}

TEST(HotKeyTranslationTest, OtherFlagBitsAreDropped) {
  // Caps lock (0x10000), numeric pad (0x200000) and device bits are not modifiers of a hot key.
  EXPECT_EQ(cocoaToCarbonFlags(0x10000 | 0x200000 | 0x100 | 0x120000), 0x300u);
  // Carbon bits other than the four modifiers are dropped in the same way, leaving 0x300, which
  // maps back to 0x120000.
  EXPECT_EQ(carbonToCocoaFlags(0x400 | 0x80 | 0x1 | 0x300), 0x120000u);
}

// A key code, which names a key position, paired with the X11 key symbol of the key at that
// position.
struct KeyCase {
  int keyCode;
  std::uint32_t keySym;
};

// The codes follow key positions rather than characters, which is why neighbouring keys have
// scattered numbers. Each row is also checked in reverse.
const KeyCase kKeyCases[] = {
    {0, XK_a},          {11, XK_b},         {6, XK_z},          {12, XK_q},
    {18, XK_1},         {19, XK_2},         {20, XK_3},         {21, XK_4},
    {23, XK_5},         {22, XK_6},         {29, XK_0},         {25, XK_9},
    {122, XK_F1},       {120, XK_F2},       {99, XK_F3},        {118, XK_F4},
    {96, XK_F5},        {111, XK_F12},      {105, XK_F13},      {106, XK_F16},
    {123, XK_Left},     {124, XK_Right},    {125, XK_Down},     {126, XK_Up},
    {49, XK_space},     {36, XK_Return},    {53, XK_Escape},    {48, XK_Tab},
    {51, XK_BackSpace}, {117, XK_Delete},   {115, XK_Home},     {119, XK_End},
    {116, XK_Prior},    {121, XK_Next},     {27, XK_minus},     {24, XK_equal},
    {33, XK_bracketleft}, {30, XK_bracketright}, {41, XK_semicolon}, {39, XK_apostrophe},
    {43, XK_comma},     {47, XK_period},    {44, XK_slash},     {42, XK_backslash},
    {50, XK_grave},     {76, XK_KP_Enter},  {82, XK_KP_0},      {92, XK_KP_9},
};

TEST(HotKeyTranslationTest, KeyCodesNameTheKeyAtTheirPosition) {
  for (const KeyCase &c : kKeyCases) {
    SCOPED_TRACE(c.keyCode);
    // Both directions must agree: the symbol for the code, and the code for that symbol.
    EXPECT_EQ(keySymForKeyCode(c.keyCode), std::optional<std::uint32_t>(c.keySym));
    EXPECT_EQ(keyCodeForKeySym(c.keySym), std::optional<int>(c.keyCode));
  }
}

TEST(HotKeyTranslationTest, EveryMappedKeyCodeHasItsOwnKeySym) {
  // Holds every symbol seen, so a second key code with the same symbol fails; two codes on one
  // symbol would leave the reverse lookup ambiguous.
  std::set<std::uint32_t> seen;
  int mapped = 0;
  for (int keyCode = 0; keyCode < 128; ++keyCode) {
    const auto keySym = keySymForKeyCode(keyCode);
    if (!keySym) {
      continue;
    }
    ++mapped;
    EXPECT_TRUE(seen.insert(*keySym).second) << "key code " << keyCode;
    EXPECT_EQ(keyCodeForKeySym(*keySym), std::optional<int>(keyCode)) << "key code " << keyCode;
  }
  // At least 100 of the 128 codes must be mapped, so a table that lost its entries cannot pass.
  EXPECT_GE(mapped, 100);
}

TEST(HotKeyTranslationTest, UnknownKeysHaveNoTranslation) {
  for (int keyCode : {-1, 10, 52, 54, 55, 56, 127, 128, 32767}) {
    // Negative, unmapped and out-of-range codes all give no symbol.
    EXPECT_FALSE(keySymForKeyCode(keyCode)) << keyCode;
  }
  EXPECT_FALSE(keyCodeForKeySym(XK_exclam));  // a shifted symbol, not a key
  EXPECT_FALSE(keyCodeForKeySym(XK_Shift_L));
  // Upper-case letters map to the same key as lower case, so XK_A gives code 0, just as XK_a does.
  EXPECT_EQ(keyCodeForKeySym(XK_A), std::optional<int>(0));
  EXPECT_EQ(keyCodeForKeySym(XK_Q), std::optional<int>(12));
}

TEST(HotKeyTranslationTest, CarbonFlagsBecomeX11ModifiersOfTheKeymap) {
  const X11ModifierMasks usual;  // Alt on Mod1, Super on Mod4
  EXPECT_EQ(x11ModifiersForCarbonFlags(0x300, usual), 0x4 | 0x1);   // Ctrl+Shift
  EXPECT_EQ(x11ModifiersForCarbonFlags(0x100, usual), 0x4);         // Command = Ctrl
  EXPECT_EQ(x11ModifiersForCarbonFlags(0x800, usual), 0x8);         // Option = Alt (Mod1)
  EXPECT_EQ(x11ModifiersForCarbonFlags(0x1000, usual), 0x40);       // Control = Super (Mod4)
  EXPECT_EQ(x11ModifiersForCarbonFlags(0x1200, usual), 0x40 | 0x1);
  EXPECT_EQ(x11ModifiersForCarbonFlags(0, usual), 0);

  const X11ModifierMasks moved{.alt = 0x20, .super = 0x80, .numLock = 0x10, .scrollLock = 0};
  // With Alt and Super moved to other bits, the result follows the masks given: Option plus
  // Control (0x1800) gives 0x20 | 0x80.
  EXPECT_EQ(x11ModifiersForCarbonFlags(0x1800, moved), 0x20 | 0x80);
}

TEST(HotKeyTranslationTest, GrabsCoverEveryLockState) {
  const auto asSet = [](const std::vector<std::uint16_t> &v) {
    // Fails on duplicates, so no lock state would be grabbed twice.
    EXPECT_EQ(std::set<std::uint16_t>(v.begin(), v.end()).size(), v.size()) << "duplicates";
    return std::set<std::uint16_t>(v.begin(), v.end());
  };
  const X11ModifierMasks usual;  // CapsLock and NumLock (Mod2), no ScrollLock bit
  // CapsLock is 0x2 and NumLock 0x10 here; every combination of the locks present must be listed.
  EXPECT_EQ(asSet(lockVariants(usual)), (std::set<std::uint16_t>{0, 0x2, 0x10, 0x12}));

  const X11ModifierMasks withScroll{.numLock = 0x10, .scrollLock = 0x20};
  // Adding ScrollLock on 0x20 makes three lock bits, so all eight combinations appear.
  EXPECT_EQ(asSet(lockVariants(withScroll)),
            (std::set<std::uint16_t>{0, 0x2, 0x10, 0x12, 0x20, 0x22, 0x30, 0x32}));

  const X11ModifierMasks noNumLock{.numLock = 0};
  // Without NumLock, only CapsLock on or off remains.
  EXPECT_EQ(asSet(lockVariants(noNumLock)), (std::set<std::uint16_t>{0, 0x2}));
}

TEST(HotKeyTranslationTest, MatchingIgnoresLocksButtonsAndGroup) {
  const X11ModifierMasks usual;
  // Ctrl+Shift with CapsLock, NumLock, mouse button 1 and the second keyboard group.
  EXPECT_EQ(significantModifiers(0x4 | 0x1 | 0x2 | 0x10 | 0x100 | 0x2000, usual), 0x5);
  EXPECT_EQ(significantModifiers(0x8 | 0x10, usual), 0x8);  // Alt stays, NumLock goes
  const X11ModifierMasks scrollOnMod3{.scrollLock = 0x20};
  // With ScrollLock on 0x20, that bit is ignored while the Super bit 0x40 is kept.
  EXPECT_EQ(significantModifiers(0x20 | 0x40, scrollOnMod3), 0x40);
}

TEST(HotKeyTranslationTest, QtModifiersFollowTheKeyMapping) {
  // Qt's Control becomes Command and Meta becomes Control, matching the X11 mapping, where Command
  // is grabbed as Ctrl.
  EXPECT_EQ(cocoaFlagsForQtModifiers(Qt::ControlModifier), CocoaModifier::Command);
  EXPECT_EQ(cocoaFlagsForQtModifiers(Qt::AltModifier), CocoaModifier::Option);
  EXPECT_EQ(cocoaFlagsForQtModifiers(Qt::MetaModifier), CocoaModifier::Control);
  EXPECT_EQ(cocoaFlagsForQtModifiers(Qt::ShiftModifier), CocoaModifier::Shift);
  EXPECT_EQ(cocoaFlagsForQtModifiers(Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier),
            0x120000u);
  // The reverse direction gives back Control and Shift, with no keypad bit.
  EXPECT_EQ(qtModifiersForCocoaFlags(0x120000), Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(qtModifiersForCocoaFlags(0x40000 | 0x80000), Qt::MetaModifier | Qt::AltModifier);
}

TEST(HotKeyTranslationTest, WithoutX11EverythingFailsCleanly) {
  // Under xcb this test fails outright, because it needs a Qt platform without X11.
  ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("xcb"));
  EXPECT_FALSE(X11Access::isAvailable());
  const auto display = X11Access::display();
  ASSERT_FALSE(display);
  // The error names the platform in use, offscreen.
  EXPECT_TRUE(display.error().contains(QStringLiteral("offscreen"))) << qPrintable(display.error());
  EXPECT_FALSE(X11Access::rootWindow());
  EXPECT_FALSE(keyCodeForX11KeyCode(10));

  HotKeyManager manager;
  // Registering fails because no display can be reached, and nothing is recorded as registered.
  const auto ref = manager.registerHotKey(18, 0x300, HotKeyID{QStringLiteral("htk1"), 1});
  ASSERT_FALSE(ref);
  EXPECT_TRUE(ref.error().contains(QStringLiteral("not X11"))) << qPrintable(ref.error());
  EXPECT_TRUE(manager.registeredHotKeys().empty());
}

}  // namespace
}  // namespace vesk
