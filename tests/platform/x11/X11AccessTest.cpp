/*
 * Tests X11Access, X11ErrorTrap and KeyTranslation against a running X server. Qt's own connection
 * and a second opened connection must see the same root window. A trap reports the error of a
 * request made on its connection while it lives, and a check clears that error. Nested traps each
 * take only their own errors, and an untrapped error must not end the process. The tests also
 * cover the server keymap's modifier masks and the translation of X11 key codes into positional
 * codes.
 */
#include "FakeKeyboard.h"

#include "platform/KeyTranslation.h"
#include "platform/X11Access.h"
#include "platform/X11ErrorTrap.h"
#include "support/TableRows.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace vesk {
namespace {

// A resource id the tests take to name no window, so every request on it is expected to fail.
constexpr unsigned long kNoSuchWindow = 0x3fffff1;

TEST(X11AccessTest, QtsOwnConnectionIsAvailable) {
  ASSERT_TRUE(X11Access::isAvailable());
  const auto display = X11Access::display();
  ASSERT_TRUE(display) << qPrintable(display.error());
  const auto root = X11Access::rootWindow();
  ASSERT_TRUE(root);
  EXPECT_EQ(*root, DefaultRootWindow(*display));

  auto other = X11Access::openDisplay();
  ASSERT_TRUE(other) << qPrintable(other.error());
  EXPECT_EQ(*root, DefaultRootWindow(other->get())) << "both connections see the same screen";
  EXPECT_FALSE(X11Access::openDisplay(":4711")) << "a display that does not exist";
}

TEST(X11AccessTest, TrapCatchesTheErrorOfARequest) {
  Display *display = *X11Access::display();
  X11ErrorTrap trap(display);
  XMapWindow(display, kNoSuchWindow);
  const std::optional<X11Error> error = trap.check();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->errorCode, BadWindow);
  EXPECT_EQ(error->resourceId, kNoSuchWindow);
  EXPECT_FALSE(error->text.isEmpty());
  EXPECT_FALSE(trap.check()) << "a check clears the error";
}

TEST(X11AccessTest, TrapOnASeparateConnection) {
  auto other = X11Access::openDisplay();
  ASSERT_TRUE(other);
  X11ErrorTrap trap(other->get());
  XUnmapWindow(other->get(), kNoSuchWindow);
  const std::optional<X11Error> error = trap.check();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->errorCode, BadWindow);
}

TEST(X11AccessTest, InnerTrapTakesItsErrorsAndOuterTrapItsOwn) {
  Display *display = *X11Access::display();
  X11ErrorTrap outer(display);
  {
    // The inner trap takes this BadWindow, so once it ends the outer check must come back empty.
    X11ErrorTrap inner(display);
    XMapWindow(display, kNoSuchWindow);
    ASSERT_TRUE(inner.check());
  }
  EXPECT_FALSE(outer.check());
  // Freeing the id as a pixmap yields BadPixmap, which tells the outer trap's own error apart from
  // the inner one.
  XFreePixmap(display, kNoSuchWindow);
  const auto error = outer.check();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->errorCode, BadPixmap);
}

TEST(X11AccessTest, AnErrorOutsideATrapDoesNotEndTheProgram) {
  XSetErrorHandler(nullptr);  // Xlib's own handler, which ends the process on any error
  auto other = X11Access::openDisplay();
  ASSERT_TRUE(other);
  XMapWindow(other->get(), kNoSuchWindow);
  // XSync makes the server report the error now, while Xlib's default handler is in place.
  XSync(other->get(), False);
  Display *display = *X11Access::display();
  XMapWindow(display, kNoSuchWindow);
  XSync(display, False);
  SUCCEED() << "still running";
}

TEST(X11AccessTest, ModifierMasksOfTheServersKeymap) {
  const X11ModifierMasks masks = X11Access::modifierMasks(*X11Access::display());
  EXPECT_EQ(masks.alt, Mod1Mask);
  EXPECT_EQ(masks.numLock, Mod2Mask);
  EXPECT_EQ(masks.super, Mod4Mask);
}

TEST(X11AccessTest, X11KeyCodesTranslateToPositionalKeyCodes) {
  Display *display = *X11Access::display();
  struct Case {
    unsigned long keySym;
    int keyCode;
  };
  const Case cases[] = {Case{XK_a, 0},       Case{XK_1, 18},    Case{XK_4, 21}, Case{XK_F1, 122},
                        Case{XK_Escape, 53}, Case{XK_KP_1, 83}, Case{XK_Up, 126}};
  test::forEachRow(cases, [&](const Case &c) {
    SCOPED_TRACE(c.keyCode);
    // Going through the server's keymap keeps the table independent of the server's keycode
    // numbering.
    const KeyCode x11KeyCode = XKeysymToKeycode(display, c.keySym);
    // A zero keycode means the keymap lacks the keysym, which would make the row meaningless.
    ASSERT_NE(x11KeyCode, 0);
    EXPECT_EQ(KeyTranslation::keyCodeForX11KeyCode(x11KeyCode), std::optional<int>(c.keyCode));
  });
  EXPECT_FALSE(KeyTranslation::keyCodeForX11KeyCode(XKeysymToKeycode(display, XK_Shift_L)));
  // Keycode 3 is below X11's minimum keycode of 8, so it has no positional code.
  EXPECT_FALSE(KeyTranslation::keyCodeForX11KeyCode(3));
}

}  // namespace
}  // namespace vesk
