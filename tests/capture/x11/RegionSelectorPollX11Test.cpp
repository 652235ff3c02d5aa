// The region selector's pointer poll on a real X server: it rests while the pointer and the keys
// are still, and the user's next input wakes it even where none of the selector's windows sees
// that input (another program's window above them, the keys going to another program); once the
// selection ends, nothing the user does wakes it.
#include "capture/CGRegionSelectorView.h"
#include "capture/RegionSelector.h"
#include "platform/X11Access.h"
#include "support/Wait.h"
#include "widgets/BorderlessWindow.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace vesk {
namespace {

class CountingSelector : public RegionSelector {
 public:
  int ticks = 0;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;

 protected:
  void pollTick() override { ++ticks; }
  void flagsChanged(Qt::KeyboardModifiers keys) override {
    modifiers = keys;
    RegionSelector::flagsChanged(keys);
  }
};

class SelectorPoll : public ::testing::Test {
 protected:
  CountingSelector mSelector;
  X11DisplayPtr mPeer;  // another program on the same server

  void SetUp() override {
    ASSERT_FALSE(mSelector.windows().empty());
    auto peer = X11Access::openDisplay();
    ASSERT_TRUE(peer) << qPrintable(peer.error());
    mPeer = *std::move(peer);
  }
  void TearDown() override {
    if (mPeer)
      XTestFakeKeyEvent(mPeer.get(), XKeysymToKeycode(mPeer.get(), XK_Shift_L), False, CurrentTime);
    if (mPeer) XSync(mPeer.get(), False);
  }
  void movePointer(QPoint to) {
    XTestFakeMotionEvent(mPeer.get(), -1, to.x(), to.y(), CurrentTime);
    XSync(mPeer.get(), False);
  }
  bool rests() {
    return test::waitUntil([&] { return mSelector.pollIntervalMs() == 0; }, 5000);
  }
  // The pointer's x in the first display's view, as the selector last polled it.
  double polledX() { return mSelector.model().viewState(0).cursor.x(); }
};

TEST_F(SelectorPoll, AStillPointerCostsNoPollUntilTheUsersNextInputAnywhere) {
  const QRect screen = mSelector.windows().front()->geometry();
  movePointer(screen.topLeft() + QPoint(100, 100));
  mSelector.startSelecting();
  ASSERT_TRUE(rests()) << "a still pointer is polled on";
  int ticks = mSelector.ticks;
  test::runEventsFor(400);
  EXPECT_EQ(mSelector.ticks, ticks) << "the resting poll ticked";

  // Another program's window above the selector's: motion over it reaches no window of ours.
  Display *peer = mPeer.get();
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  const Window cover =
      XCreateWindow(peer, DefaultRootWindow(peer), screen.x() + 300, screen.y() + 300, 200, 200, 0,
                    CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
  XMapRaised(peer, cover);
  XSync(peer, False);
  movePointer(screen.topLeft() + QPoint(400, 400));
  EXPECT_TRUE(test::waitUntil([&] { return polledX() == 400; }, 5000))
      << "the crosshair stayed at " << polledX() << " while the pointer moved over another window";

  // The keys going to that program (its window has the focus, the selector holds no grab): Shift
  // still reaches the selector.
  ASSERT_TRUE(rests());
  for (QWidget *view : mSelector.fullScreenViews()) view->releaseKeyboard();
  XSetInputFocus(peer, cover, RevertToParent, CurrentTime);
  XSync(peer, False);
  XTestFakeKeyEvent(peer, XKeysymToKeycode(peer, XK_Shift_L), True, CurrentTime);
  XSync(peer, False);
  EXPECT_TRUE(
      test::waitUntil([&] { return mSelector.modifiers.testFlag(Qt::ShiftModifier); }, 5000))
      << "Shift went unseen";

  // The selection over: input wakes nothing.
  mSelector.endSelecting();
  EXPECT_EQ(mSelector.pollIntervalMs(), 0);
  ticks = mSelector.ticks;
  movePointer(screen.topLeft() + QPoint(150, 120));
  XTestFakeKeyEvent(peer, XKeysymToKeycode(peer, XK_Shift_L), False, CurrentTime);
  XSync(peer, False);
  test::runEventsFor(400);
  EXPECT_EQ(mSelector.ticks, ticks) << "the poll ran on after the selection ended";
  EXPECT_EQ(mSelector.pollIntervalMs(), 0);
  XDestroyWindow(peer, cover);
  XSync(peer, False);
}

}  // namespace
}  // namespace vesk
