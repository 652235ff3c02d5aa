// The program's windows under each window manager a user may run (openbox, fluxbox, xfwm4), as
// the X server holds them: the docked sun where it docks, the manager's frame around it included.
#include <gtest/gtest.h>

#include <QDir>
#include <X11/Xlib.h>

#include <tuple>

#include "support/Wait.h"
#include "support/program/VeskDriver.h"

namespace {

using vesk::test::waitFor;
using vesk::test::WindowManager;
using vesk::test::windowManagerName;

// The test's screen is 1280 x 800.
struct SunPlace {
  const char *name;
  QVariantMap location;  // "LauncherLocation"; none: the first start's place
  QRect window;          // where the sun's window then lies on the screen (X11 pixels)
};
const SunPlace kSunPlaces[] = {
    // The default place: the first screen's top-right corner.
    {"TopRightCorner", {}, {1080, 0, 200, 200}},
    // The middle of the left edge.
    {"LeftEdge",
     {{"sunScreenNumber", 0},
      {"sunScreenPosition", 0.5},
      {"sunScreenHorzOrientation", 1},
      {"sunScreenVertOrientation", 0}},
     {0, 300, 200, 200}},
};

void PrintTo(const SunPlace &place, std::ostream *out) { *out << place.name; }

class WindowManagerProgram : public vesk::test::VeskDriver {
 protected:
  // The program's top-level window with this title that shows; 0 when none does.
  Window shownWindow(const QString &title) {
    QByteArray found;
    run("xdotool",
        {"search", "--onlyvisible", "--pid", QString::number(vesk.processId()), "--name",
         "^" + title + "$"},
        &found);
    return found.trimmed().split('\n').value(0).toULong();
  }

  // Where the window lies on the screen, and the root window's child that holds it: the window
  // manager's frame around it (the window itself where nothing frames it).
  struct Placement {
    QRect window;
    QRect frame;
  };
  Placement placementOf(Window window) {
    Placement placement;
    Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth) ||
        !XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child))
      return placement;
    placement.window = QRect(x, y, int(width), int(height));
    Window outer = window;
    for (;;) {
      Window parent = 0, *children = nullptr;
      unsigned count = 0;
      if (!XQueryTree(display, outer, &root, &parent, &children, &count)) return placement;
      if (children) XFree(children);
      if (parent == root) break;
      outer = parent;
    }
    if (XGetGeometry(display, outer, &root, &x, &y, &width, &height, &border, &depth))
      placement.frame = QRect(x, y, int(width + 2 * border), int(height + 2 * border));
    return placement;
  }
};

class SunUnderWindowManager
    : public WindowManagerProgram,
      public ::testing::WithParamInterface<std::tuple<WindowManager, SunPlace>> {};

TEST_P(SunUnderWindowManager, DocksWhereItIsPlacedFrameAndAll) {
  const auto &[manager, place] = GetParam();
  startWindowManager(manager);
  ASSERT_FALSE(HasFatalFailure());
  writePrefs(place.location.isEmpty()
                 ? QVariantMap{{"LaunchCount", 0}}
                 : QVariantMap{{"LaunchCount", 0}, {"LauncherLocation", place.location}});
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  Window sun = 0;
  ASSERT_TRUE(waitFor([&] { return (sun = shownWindow("Vesk")) != 0; })) << "no sun";
  // Managers place and frame a new window in steps: it is where it ends.
  Placement placed;
  EXPECT_TRUE(waitFor([&] {
    placed = placementOf(sun);
    return placed.window == place.window && placed.frame == place.window;
  })) << "the sun lies at "
      << placed.window.x() << "," << placed.window.y() << " " << placed.window.width() << "x"
      << placed.window.height() << " in a frame at " << placed.frame.x() << "," << placed.frame.y()
      << " " << placed.frame.width() << "x" << placed.frame.height();
  EXPECT_EQ(windowTitleAt(place.window.center()).toStdString(), "Vesk")
      << "the sun is not on top where it lies";
  keepScreenshot(place.window.adjusted(-60, -60, 60, 60).intersected({0, 0, 1280, 800}),
                 QStringLiteral("WindowManagers-Sun-%1-%2.png")
                     .arg(QString::fromStdString(windowManagerName(manager)), place.name));
}

INSTANTIATE_TEST_SUITE_P(Places, SunUnderWindowManager,
                         ::testing::Combine(::testing::ValuesIn(vesk::test::kWindowManagers),
                                            ::testing::ValuesIn(kSunPlaces)),
                         [](const auto &info) {
                           return windowManagerName(std::get<0>(info.param)) +
                                  std::get<1>(info.param).name;
                         });

}  // namespace
