// A toast on a real X server: where the window lands, and that it can be found by its title.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include "platform/UserDefaults.h"
#include "toasts/VeskToast.h"
#include "toasts/VeskToastAutoHide.h"
#include "toasts/VeskToastManager.h"
#include "toasts/VeskToastPlacement.h"
#include "support/TempHome.h"
#include "support/Wait.h"

// Last: Xlib defines macros (None, Status, ...) that clash with our own names.
#include <X11/Xlib.h>

namespace vesk {
namespace {

// The window's rectangle on the root window, as the X server has it.
QRect rootGeometry(Display *display, Window window) {
  Window root = 0;
  Window child = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth);
  int rootX = 0, rootY = 0;
  XTranslateCoordinates(display, window, root, 0, 0, &rootX, &rootY, &child);
  return QRect(rootX, rootY, int(width), int(height));
}

TEST(VeskToastX11, WithoutALauncherItSitsInThePrimaryScreensBottomRightCorner) {
  test::TempHome home;
  UserDefaults defaults(home.file("prefs.plist"));
  VeskToastManager::sharedManager().setDefaults(&defaults);
  Display *display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);

  auto toast = VeskToast::displayToastWithTitle("Capture Saved", "Your capture has been saved.", {}, {},
                                                VeskToast::AutoHideControl::Shown, nullptr);
  ASSERT_TRUE(toast);
  QWidget &window = toast->toastWindow();
  ASSERT_TRUE(test::waitUntilExposed(window));
  XSync(display, False);

  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const int margin = int(VeskToastPlacement::kCornerMargin);
  const QRect expected(screen.right() + 1 - margin - window.width(), screen.bottom() + 1 - margin - window.height(),
                       window.width(), window.height());
  EXPECT_EQ(rootGeometry(display, Window(window.winId())), expected);

  // No compositing manager runs here: the toast clips itself to its rounded shape instead of
  // painting see-through corners black.
  EXPECT_EQ(toast->toastWindow().seeThroughMode(), SeeThroughMode::ShapeClipped);
  EXPECT_FALSE(window.mask().contains(QPoint(0, 0)));
  EXPECT_TRUE(window.mask().contains(QPoint(window.width() / 2, window.height() / 2)));

  // What the screen shows there (no compositing manager runs on the test's X server), kept for a
  // person to look at (build folder, tests/screenshots).
  ASSERT_TRUE(test::waitUntil(
      [&] { return toast->animationState() == VeskToastAutoHide::AnimationState::Idle; }, 2000));   // faded in
  QDir().mkpath("screenshots");
  EXPECT_TRUE(QGuiApplication::primaryScreen()
                  ->grabWindow(0, expected.x() - 10, expected.y() - 10, expected.width() + 20, expected.height() + 20)
                  .save("screenshots/VeskToast-X11.png"));

  // Window lists, scripts and assistive tools know it by what it says.
  char *name = nullptr;
  ASSERT_TRUE(XFetchName(display, Window(window.winId()), &name));
  EXPECT_STREQ(name, "Capture Saved");
  XFree(name);

  VeskToastManager::sharedManager().closeCurrentToast();
  VeskToastManager::sharedManager().setDefaults(nullptr);
  XCloseDisplay(display);
}

}  // namespace
}  // namespace vesk
