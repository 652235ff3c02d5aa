// The input watch on a real X server: while it watches, pointer motion and keys sent to nobody of
// ours are reported; stopped, nothing is.
#include "platform/X11InputWatch.h"
#include "support/TableRows.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace vesk {
namespace {

TEST(X11InputWatch, ReportsPointerAndKeysOnlyWhileWatching) {
  int inputs = 0;
  auto watch = X11InputWatch::create([&] { ++inputs; });
  ASSERT_TRUE(watch) << qPrintable(watch.error());
  auto peer = X11Access::openDisplay();
  ASSERT_TRUE(peer) << qPrintable(peer.error());
  Display *dpy = peer->get();
  const KeyCode shift = XKeysymToKeycode(dpy, XK_Shift_L);
  const struct {
    const char *what;
    std::function<void(int)> send;
  } inputsToSend[] = {
      {"motion", [&](int i) { XTestFakeMotionEvent(dpy, -1, 50 + i, 60, CurrentTime); }},
      {"a key", [&](int i) { XTestFakeKeyEvent(dpy, shift, i % 2 == 0, CurrentTime); }},
  };
  int round = 0;
  test::forEachRow(inputsToSend, [&](const auto &input) {
    SCOPED_TRACE(input.what);
    ASSERT_TRUE((*watch)->start());
    inputs = 0;
    input.send(round++);
    XSync(dpy, False);
    EXPECT_TRUE(test::waitUntil([&] { return inputs > 0; }, 5000));
    (*watch)->stop();
    EXPECT_FALSE((*watch)->isWatching());
    inputs = 0;
    input.send(round++);
    XSync(dpy, False);
    test::runEventsFor(300);
    EXPECT_EQ(inputs, 0) << "reported after it stopped";
  });
}

}  // namespace
}  // namespace vesk
