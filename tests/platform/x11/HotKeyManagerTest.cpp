/*
 * Drives HotKeyManager with keys typed through a FakeKeyboard on a second X connection, and checks
 * which hot-key ids it signals. The cases cover Caps Lock and NumLock states, key repeat, grabs
 * held by another client, unregistering and destroying the manager. The fixture records each
 * hotKeyPressed id in `pressed`. Tests either wait for a count or call pressesBeforeSentinel,
 * which depends on key events being handled in order. The FakeKeyboard's connection also stands in
 * for another program that grabs keys directly, and TearDown turns off any locks a test turned on.
 */
#include "FakeKeyboard.h"

#include "platform/HotKeyManager.h"
#include "platform/KeyTranslation.h"
#include "platform/X11ErrorTrap.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>
#include <X11/keysym.h>

#include <algorithm>
#include <optional>

namespace vesk {
namespace {

using test::waitUntil;

}  // namespace

// Defined in namespace vesk, so gtest finds it by argument-dependent lookup and prints an id in
// failure messages as its quoted signature followed by its number.
void PrintTo(const HotKeyID &id, std::ostream *os) {
  *os << '"' << id.signature.toStdString() << "\" " << id.id;
}

namespace {

const HotKeyID kCapture{QStringLiteral("htk1"), 1};
const HotKeyID kDebugTwo{QStringLiteral("dbk2"), 12};
const HotKeyID kSentinel{QStringLiteral("test"), 99};

// The key codes given to registerHotKey; the tests type them as XK_1, XK_2 and XK_9. They are not
// X key codes.
constexpr int kKeyOne = 18;
constexpr int kKeyTwo = 19;
constexpr int kKeyNine = 25;
// The tests type Command as the Control key and Control as the Super key (Mod4Mask).
constexpr std::uint32_t kCommandShift = CarbonModifier::Command | CarbonModifier::Shift;  // 0x300
constexpr std::uint32_t kControlShift = CarbonModifier::Control | CarbonModifier::Shift;  // 0x1200

class HotKeyManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(X11Access::isAvailable()) << "needs the xcb platform on an X server";
    ASSERT_TRUE(keyboard.isOpen());
    // The NumLock bit depends on the keymap, so the lock states are worked out at run time.
    numLock = X11Access::modifierMasks(keyboard.display()).numLock;
    ASSERT_NE(numLock, 0) << "the keymap has no NumLock modifier";
    QObject::connect(manager.get(), &HotKeyManager::hotKeyPressed,
                     [this](const HotKeyID &id) { pressed.push_back(id); });
  }

  // Clears both locks even after a failed test, so the next test starts unlocked.
  void TearDown() override { keyboard.lock(LockMask | numLock, false); }

  // Presses a hot key of our own after whatever the test pressed: once it arrives, every earlier
  // key event has been handled too. Returns the hot keys pressed before it.
  std::vector<HotKeyID> pressesBeforeSentinel() {
    // The sentinel is registered once per test, on first use. It is typed as Control-Alt-9.
    if (!sentinelRegistered) {
      const auto ref = manager->registerHotKey(
          kKeyNine, CarbonModifier::Command | CarbonModifier::Option, kSentinel);
      EXPECT_TRUE(ref) << qPrintable(ref.error());
      sentinelRegistered = true;
    }
    keyboard.chord({XK_Control_L, XK_Alt_L, XK_9});
    EXPECT_TRUE(waitUntil([&] { return std::ranges::count(pressed, kSentinel) > 0; }));
    std::vector<HotKeyID> before;
    std::ranges::copy_if(pressed, std::back_inserter(before),
                         [](const HotKeyID &id) { return id != kSentinel; });
    // Clearing means a later call counts only presses made after this one.
    pressed.clear();
    return before;
  }

  std::vector<unsigned int> lockStates() const {
    // X matches lock bits as part of the modifier state, so a grab covers a combination only if it
    // is made in all four of these states.
    return {0u, unsigned(LockMask), unsigned(numLock), unsigned(LockMask | numLock)};
  }

  // Grabs key+modifiers in every lock state from the other connection, as another program
  // would, and lets go again; returns the first refusal.
  std::optional<X11Error> grabElsewhere(unsigned long keySym, unsigned int modifiers) {
    Display *other = keyboard.display();
    const KeyCode code = XKeysymToKeycode(other, keySym);
    // The trap collects errors on the other connection; check() returns the first one.
    X11ErrorTrap trap(other);
    for (unsigned int lock : lockStates()) {
      XGrabKey(other, code, modifiers | lock, DefaultRootWindow(other), False, GrabModeAsync,
               GrabModeAsync);
    }
    std::optional<X11Error> error = trap.check();
    for (unsigned int lock : lockStates()) {
      XUngrabKey(other, code, modifiers | lock, DefaultRootWindow(other));
    }
    // Errors from the ungrabs are dropped, so only a refused grab is reported.
    trap.check();
    return error;
  }

  test::FakeKeyboard keyboard;
  // Held by pointer so that DestroyingTheManagerReleasesItsGrabs can destroy it in the middle of
  // the test.
  std::unique_ptr<HotKeyManager> manager = std::make_unique<HotKeyManager>();
  std::vector<HotKeyID> pressed;
  std::uint16_t numLock = 0;
  bool sentinelRegistered = false;
};

struct LockCase {
  const char *name;
  bool capsLock;
  bool numLock;
};

void PrintTo(const LockCase &lockCase, std::ostream *os) {
  *os << lockCase.name;
}

class HotKeyLockTest : public HotKeyManagerTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(HotKeyLockTest, PressReachesTheHandlerWithItsId) {
  ASSERT_TRUE(manager->registerHotKey(kKeyOne, kCommandShift, kCapture));
  ASSERT_TRUE(manager->registerHotKey(kKeyTwo, kControlShift, kDebugTwo));
  const std::uint16_t locks =
      (GetParam().capsLock ? LockMask : 0) | (GetParam().numLock ? numLock : 0);
  // Only the two lock bits are compared, since other locked modifiers may be set as well.
  ASSERT_EQ(keyboard.lock(locks, true) & (LockMask | numLock), locks);

  keyboard.chord({XK_Control_L, XK_Shift_L, XK_1});  // Command-Shift-1
  keyboard.chord({XK_Super_L, XK_Shift_L, XK_2});    // Control-Shift-2

  ASSERT_TRUE(waitUntil([&] { return pressed.size() >= 2; }));
  EXPECT_EQ(pressed, (std::vector<HotKeyID>{kCapture, kDebugTwo}));
}

INSTANTIATE_TEST_SUITE_P(LockStates, HotKeyLockTest,
                         ::testing::Values(LockCase{"NoLock", false, false},
                                           LockCase{"CapsLock", true, false},
                                           LockCase{"NumLock", false, true},
                                           LockCase{"CapsAndNumLock", true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(HotKeyManagerTest, OptionIsAlt) {
  const HotKeyID optionOne{QStringLiteral("opt1"), 7};
  ASSERT_TRUE(manager->registerHotKey(kKeyOne, CarbonModifier::Option, optionOne));
  keyboard.chord({XK_Alt_L, XK_1});
  EXPECT_EQ(pressesBeforeSentinel(), std::vector<HotKeyID>{optionOne});
}

// Each chord differs from Control+Shift+1 in one way: no Shift, no Control, an extra Alt, or the
// wrong key.
TEST_F(HotKeyManagerTest, OtherModifiersDoNotFire) {
  ASSERT_TRUE(manager->registerHotKey(kKeyOne, kCommandShift, kCapture));
  keyboard.chord({XK_Control_L, XK_1});
  keyboard.chord({XK_Shift_L, XK_1});
  keyboard.chord({XK_Control_L, XK_Alt_L, XK_Shift_L, XK_1});
  keyboard.chord({XK_Control_L, XK_Shift_L, XK_2});
  EXPECT_TRUE(pressesBeforeSentinel().empty());
}

// Counts the presses of one X key code that reach the application, before any other filter.
class KeyPressCounter : public QAbstractNativeEventFilter {
 public:
  explicit KeyPressCounter(std::uint8_t keyCode) : mKeyCode(keyCode) {
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override {
    // Masking with 0x7F drops the bit X sets on events sent with SendEvent, so synthetic presses
    // count too; `detail` holds the X key code.
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if (eventType == "xcb_generic_event_t" && (event->response_type & 0x7F) == XCB_KEY_PRESS &&
        reinterpret_cast<const xcb_key_press_event_t *>(event)->detail == mKeyCode) {
      ++presses;
    }
    // Returning false lets the event go on to the other filters and to the manager.
    return false;
  }
  int presses = 0;

 private:
  std::uint8_t mKeyCode;
};

TEST_F(HotKeyManagerTest, HoldingTheKeysFiresOnce) {
  ASSERT_TRUE(manager->registerHotKey(kKeyOne, kCommandShift, kCapture));
  KeyPressCounter counter(XKeysymToKeycode(keyboard.display(), XK_1));
  unsigned int savedDelayMs = 0;
  unsigned int savedIntervalMs = 0;
  ASSERT_TRUE(XkbGetAutoRepeatRate(keyboard.display(), XkbUseCoreKbd, &savedDelayMs,
                                   &savedIntervalMs));
  // A 50 ms delay and a 20 ms interval make repeats arrive quickly; the old rate is saved first so
  // it can be put back.
  ASSERT_TRUE(XkbSetAutoRepeatRate(keyboard.display(), XkbUseCoreKbd, 50, 20));
  XSync(keyboard.display(), False);

  keyboard.press(XK_Control_L);
  keyboard.press(XK_Shift_L);
  keyboard.press(XK_1);
  // Held until the server has repeated the key a few times.
  EXPECT_TRUE(waitUntil([&] { return counter.presses >= 4; }));
  keyboard.release(XK_1);
  keyboard.press(XK_1, 20);  // let go and, a moment later, pressed again: a second press
  keyboard.release(XK_1);
  keyboard.release(XK_Shift_L);
  keyboard.release(XK_Control_L);
  // The two expected ids are the held press, whose repeats must not fire again, and the second
  // press.
  XkbSetAutoRepeatRate(keyboard.display(), XkbUseCoreKbd, savedDelayMs, savedIntervalMs);
  EXPECT_EQ(pressesBeforeSentinel(), (std::vector<HotKeyID>{kCapture, kCapture}));
}

TEST_F(HotKeyManagerTest, GrabHeldByAnotherProgramIsReported) {
  Display *other = keyboard.display();
  const KeyCode one = XKeysymToKeycode(other, XK_1);
  {
    // The other connection grabs Control+Shift+1 with no lock bits; registerHotKey must then fail
    // and name the combination as an X user would see it.
    X11ErrorTrap trap(other);
    XGrabKey(other, one, ControlMask | ShiftMask, DefaultRootWindow(other), False, GrabModeAsync,
             GrabModeAsync);
    ASSERT_FALSE(trap.check());
  }

  const auto ref = manager->registerHotKey(kKeyOne, kCommandShift, kCapture);
  ASSERT_FALSE(ref);
  EXPECT_TRUE(ref.error().contains(QStringLiteral("another program"))) << qPrintable(ref.error());
  EXPECT_TRUE(ref.error().contains(QStringLiteral("Ctrl+Shift+1"))) << qPrintable(ref.error());
  EXPECT_TRUE(manager->registeredHotKeys().empty());

  // None of the lock states that were granted is kept.
  X11ErrorTrap trap(other);
  for (unsigned int lock : lockStates()) {
    XGrabKey(other, one, ControlMask | ShiftMask | lock, DefaultRootWindow(other), False,
             GrabModeAsync, GrabModeAsync);
  }
  EXPECT_FALSE(trap.check());
}

TEST_F(HotKeyManagerTest, AGrabOfOneLockStateAloneAlsoBlocks) {
  Display *other = keyboard.display();
  {
    X11ErrorTrap trap(other);
    // Only the NumLock state is held elsewhere. Registration must fail and must let go of the
    // states it did get, so grabbing all of them from the other connection succeeds.
    XGrabKey(other, XKeysymToKeycode(other, XK_1), ControlMask | ShiftMask | numLock,
             DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
    ASSERT_FALSE(trap.check());
  }
  EXPECT_FALSE(manager->registerHotKey(kKeyOne, kCommandShift, kCapture));
  EXPECT_FALSE(grabElsewhere(XK_1, ControlMask | ShiftMask)) << "a partial grab was kept";
}

TEST_F(HotKeyManagerTest, UnregisterReleasesTheGrab) {
  const auto ref = manager->registerHotKey(kKeyOne, kCommandShift, kCapture);
  ASSERT_TRUE(ref);
  // An error from grabElsewhere proves the manager holds the grab.
  ASSERT_TRUE(grabElsewhere(XK_1, ControlMask | ShiftMask)) << "the grab was not held";

  EXPECT_TRUE(manager->unregisterHotKey(*ref));
  EXPECT_FALSE(grabElsewhere(XK_1, ControlMask | ShiftMask));
  keyboard.chord({XK_Control_L, XK_Shift_L, XK_1});
  EXPECT_TRUE(pressesBeforeSentinel().empty());
  EXPECT_FALSE(manager->unregisterHotKey(*ref)) << "a second unregister must be an error";
}

TEST_F(HotKeyManagerTest, DestroyingTheManagerReleasesItsGrabs) {
  ASSERT_TRUE(manager->registerHotKey(kKeyOne, kCommandShift, kCapture));
  ASSERT_TRUE(manager->registerHotKey(kKeyTwo, kControlShift, kDebugTwo));
  manager.reset();
  EXPECT_FALSE(grabElsewhere(XK_1, ControlMask | ShiftMask));
  // Control maps to Mod4, so the second key is checked with Mod4Mask.
  EXPECT_FALSE(grabElsewhere(XK_2, Mod4Mask | ShiftMask));
}

TEST_F(HotKeyManagerTest, TheSameCombinationTwiceIsRefused) {
  ASSERT_TRUE(manager->registerHotKey(kKeyOne, kCommandShift, kCapture));
  const auto second =
      manager->registerHotKey(kKeyOne, kCommandShift, HotKeyID{QStringLiteral("htk2"), 2});
  ASSERT_FALSE(second);
  EXPECT_TRUE(second.error().contains(QStringLiteral("already registered")));
  keyboard.chord({XK_Control_L, XK_Shift_L, XK_1});
  EXPECT_EQ(pressesBeforeSentinel(), std::vector<HotKeyID>{kCapture});
}

TEST_F(HotKeyManagerTest, UnknownKeyCodeIsAnError) {
  // 10 is a key code with no key behind it, and the error message must say so.
  const auto ref = manager->registerHotKey(10, kCommandShift, kCapture);
  ASSERT_FALSE(ref);
  EXPECT_TRUE(ref.error().contains(QStringLiteral("Unknown key code 10")));
}

TEST_F(HotKeyManagerTest, AHandlerMayUnregisterItsOwnHotKey) {
  const auto ref = manager->registerHotKey(kKeyOne, kCommandShift, kCapture);
  ASSERT_TRUE(ref);
  // A second handler, connected after the fixture's recorder, unregisters on the first press; the
  // second chord must then produce nothing.
  QObject::connect(manager.get(), &HotKeyManager::hotKeyPressed, [&](const HotKeyID &id) {
    if (id == kCapture) {
      EXPECT_TRUE(manager->unregisterHotKey(*ref));
    }
  });
  keyboard.chord({XK_Control_L, XK_Shift_L, XK_1});
  keyboard.chord({XK_Control_L, XK_Shift_L, XK_1});
  EXPECT_EQ(pressesBeforeSentinel(), std::vector<HotKeyID>{kCapture});
}

}  // namespace
}  // namespace vesk
