/*
 * Checks ScreenHelper against a live Xvfb. Its compositing and acceleration answers must follow
 * who owns the compositing selection, and its screen lookups must match one 1280×800 screen.
 */
#include "widgets/ScreenHelper.h"

#include "FakeCompositor.h"
#include "platform/X11Access.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

// Last: Xlib's macros (None, Bool, ...) would break the headers above.
#include <X11/Xlib.h>

namespace vesk {
namespace {

using test::FakeCompositor;

TEST(ScreenHelperX11, TranslucencyFollowsTheCompositingSelection) {
  auto display = X11Access::display();
  ASSERT_TRUE(display.has_value()) << qPrintable(display.error());
  const int screen = DefaultScreen(*display);
  EXPECT_FALSE(ScreenHelper::compositingManagerRunning(screen));  // a bare Xvfb has none

  const ScreenFrame frame = ScreenHelper::currentScreenFrames().front();
  // A 20×20 rectangle at the centre of the first screen, so it lies on that screen.
  const QRectF onScreen(frame.frame.center(), QSizeF(20, 20));
  EXPECT_FALSE(ScreenHelper::screensWithRectCanUseOpenGLAcceleration(onScreen));
  {
    FakeCompositor compositor;
    ASSERT_TRUE(compositor.ok());
    EXPECT_TRUE(ScreenHelper::compositingManagerRunning(screen));
    EXPECT_TRUE(ScreenHelper::screensWithRectCanUseOpenGLAcceleration(onScreen));
    // A rectangle far from every screen gets false even while a compositor runs.
    EXPECT_FALSE(ScreenHelper::screensWithRectCanUseOpenGLAcceleration(QRectF(-5000, -5000, 10, 10)));
  }
  // The compositor's destructor has destroyed the owning window at the end of the block.
  EXPECT_FALSE(ScreenHelper::compositingManagerRunning(screen));  // ownership ends with its window
}

TEST(ScreenHelperX11, LiveLookupsMatchTheXvfbScreen) {
  const std::vector<ScreenFrame> frames = ScreenHelper::currentScreenFrames();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.front().frame.size(), QSizeF(1280, 800));
  EXPECT_DOUBLE_EQ(ScreenHelper::rightMostBound(), 1280);
  // The right edge x = 1280 still counts as on the screen, while 1281 lies outside every screen.
  EXPECT_EQ(ScreenHelper::screenContainingPoint(QPointF(1280, 400)), QGuiApplication::primaryScreen());
  EXPECT_EQ(ScreenHelper::screenContainingPoint(QPointF(1281, 400)), nullptr);
}

}  // namespace
}  // namespace vesk
