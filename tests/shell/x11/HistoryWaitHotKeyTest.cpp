// The capture hot key pressed while a caller waits for the history: it is held until the wait is
// over and then handled once, so the capture road never starts inside itself.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "history/Bin.h"
#include "history/BinPaths.h"
#include "shell/X11HotKeys.h"
#include "support/TempHome.h"
#include "support/Wait.h"

// Last: Xlib defines macros (None, Status, ...) that clash with our own names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace vesk {
namespace {

TEST(HistoryWaitX11, TheCaptureHotKeyWaitsUntilTheHistoryIsReady) {
  test::TempHome home;
  X11HotKeys hotKeys;
  const Bin *bin = nullptr;
  int presses = 0;
  bool readyAtPress = false;
  hotKeys.setPressHandler([&](std::uint32_t id) {
    if (id == 1) {
      ++presses;
      readyAtPress = bin && bin->isHistoryReady();
    }
  });
  ASSERT_TRUE(hotKeys.registerHotKey(1, {0x300, 18}, "htk1").has_value());   // Ctrl+Shift+1

  Bin history;
  bin = &history;
  ASSERT_FALSE(history.isHistoryReady());
  // The user presses the key from another client while the history loads.
  Display *display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const KeyCode ctrl = XKeysymToKeycode(display, XK_Control_L);
  const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
  const KeyCode one = XKeysymToKeycode(display, XK_1);
  for (KeyCode key : {ctrl, shift, one}) XTestFakeKeyEvent(display, key, True, CurrentTime);
  for (KeyCode key : {one, shift, ctrl}) XTestFakeKeyEvent(display, key, False, CurrentTime);
  XSync(display, False);

  // The wait ends a second after the history is ready, long after the press reached us.
  ASSERT_TRUE(history.historyIsAvailable().has_value());
  EXPECT_EQ(presses, 0);

  test::waitUntil([&] { return presses != 0; }, 10000);
  EXPECT_EQ(presses, 1);
  EXPECT_TRUE(readyAtPress);
  XCloseDisplay(display);
}

}  // namespace
}  // namespace vesk
