#include "widgets/ScreenHelper.h"

#include "platform/X11Access.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

// Last: Xlib's macros (None, Bool, ...) would break the headers above.
#include <X11/Xlib.h>

namespace vesk {
namespace {

// A stand-in compositing manager on its own connection: it owns _NET_WM_CM_S<n> while it lives.
class FakeCompositor {
 public:
  explicit FakeCompositor(int screen) {
    auto opened = X11Access::openDisplay();
    if (!opened) return;
    mDisplay = std::move(*opened);
    Display *d = mDisplay.get();
    mWindow = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, 1, 1, 0, 0, 0);
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    XSetSelectionOwner(d, XInternAtom(d, name.constData(), False), mWindow, CurrentTime);
    XSync(d, False);
  }
  ~FakeCompositor() {
    if (!mDisplay) return;
    XDestroyWindow(mDisplay.get(), mWindow);
    XSync(mDisplay.get(), False);
  }
  bool ok() const { return mDisplay != nullptr; }

 private:
  X11DisplayPtr mDisplay;
  Window mWindow = 0;
};

TEST(ScreenHelperX11, TranslucencyFollowsTheCompositingSelection) {
  auto display = X11Access::display();
  ASSERT_TRUE(display.has_value()) << qPrintable(display.error());
  const int screen = DefaultScreen(*display);
  EXPECT_FALSE(ScreenHelper::compositingManagerRunning(screen));  // a bare Xvfb has none

  const ScreenFrame frame = ScreenHelper::currentScreenFrames().front();
  const QRectF onScreen(frame.frame.center(), QSizeF(20, 20));
  EXPECT_FALSE(ScreenHelper::screensWithRectCanUseOpenGLAcceleration(onScreen));
  {
    FakeCompositor compositor(screen);
    ASSERT_TRUE(compositor.ok());
    EXPECT_TRUE(ScreenHelper::compositingManagerRunning(screen));
    EXPECT_TRUE(ScreenHelper::screensWithRectCanUseOpenGLAcceleration(onScreen));
    EXPECT_FALSE(ScreenHelper::screensWithRectCanUseOpenGLAcceleration(QRectF(-5000, -5000, 10, 10)));
  }
  EXPECT_FALSE(ScreenHelper::compositingManagerRunning(screen));  // ownership ends with its window
}

TEST(ScreenHelperX11, LiveLookupsMatchTheXvfbScreen) {
  const std::vector<ScreenFrame> frames = ScreenHelper::currentScreenFrames();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.front().frame.size(), QSizeF(1280, 800));
  EXPECT_DOUBLE_EQ(ScreenHelper::rightMostBound(), 1280);
  EXPECT_EQ(ScreenHelper::screenContainingPoint(QPointF(1280, 400)), QGuiApplication::primaryScreen());
  EXPECT_EQ(ScreenHelper::screenContainingPoint(QPointF(1281, 400)), nullptr);
}

}  // namespace
}  // namespace vesk
