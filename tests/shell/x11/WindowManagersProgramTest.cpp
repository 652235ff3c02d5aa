// The program's windows under each window manager a user may run (openbox, fluxbox, xfwm4), as
// the X server holds them: the docked sun where it docks, the manager's frame around it included;
// only the windows a user switches to listed by taskbars (_NET_WM_STATE_SKIP_TASKBAR on every other
// one, fluxbox's toolbar showing no entry for them); the editor and its panels stacked so that each
// takes the clicks on itself.
#include <gtest/gtest.h>

#include <QDir>
#include <QMap>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <tuple>
#include <vector>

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

  // The program's windows the window manager manages now, by title: whether each carries
  // _NET_WM_STATE_SKIP_TASKBAR, which the manager keeps while it manages the window.
  QMap<QString, bool> managedWindows() {
    QMap<QString, bool> windows;
    const Window root = DefaultRootWindow(display);
    const auto atoms = [&](Window window, const char *name, Atom type) {
      Atom actual = 0;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char *data = nullptr;
      std::vector<unsigned long> items;
      if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False,
                             type, &actual, &format, &count, &after, &data) == Success &&
          data != nullptr && format == 32) {
        const auto *values = reinterpret_cast<const unsigned long *>(data);
        items.assign(values, values + count);
      }
      if (data) XFree(data);
      return items;
    };
    const Atom skip = XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False);
    for (const unsigned long client : atoms(root, "_NET_CLIENT_LIST", XA_WINDOW)) {
      const std::vector<unsigned long> pid = atoms(client, "_NET_WM_PID", XA_CARDINAL);
      if (pid.size() != 1 || qint64(pid[0]) != vesk.processId()) continue;
      char *name = nullptr;
      if (!XFetchName(display, client, &name) || name == nullptr) continue;
      const QString title = QString::fromLocal8Bit(name);
      XFree(name);
      windows.insert(title, std::ranges::count(atoms(client, "_NET_WM_STATE", XA_ATOM), skip) > 0);
    }
    return windows;
  }

  // Adds the managed windows showing now to `seen`, once the manager manages `title`.
  void note(QMap<QString, bool> &seen, const QString &title) {
    QMap<QString, bool> now;
    EXPECT_TRUE(waitFor([&] { return (now = managedWindows()).contains(title); }))
        << "the window manager does not manage \"" << title.toStdString() << "\"";
    seen.insert(now);
  }

  // A click in the middle of the control reaches the window titled `title`: it is on top there.
  void expectOnTop(const QString &control, const QString &title, const QString &role = {}) {
    const QPoint at = controlCentre(control, role);
    ASSERT_FALSE(at.isNull()) << control.toStdString();
    EXPECT_EQ(windowTitleAt(at).toStdString(), title.toStdString())
        << "at " << control.toStdString();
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

class TasksUnderWindowManager : public WindowManagerProgram,
                                public ::testing::WithParamInterface<WindowManager> {};

TEST_P(TasksUnderWindowManager,
       OnlyTheWindowsAUserSwitchesToAreListedAndTheEditorsPanelsStayOnTop) {
  startWindowManager(GetParam());
  ASSERT_FALSE(HasFatalFailure());
  const QString saved = home.filePath("Saved Captures");
  ASSERT_TRUE(QDir().mkpath(saved));
  setUpSaveButton(saved);
  ASSERT_FALSE(HasFatalFailure());
  QMap<QString, bool> seen;

  // The splash, then the sun.
  addPrefs({{"SkipSplashScreen", false}});
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  note(seen, "Vesk Is Starting");
  ASSERT_TRUE(waitFor([&] { return windowShowing("Vesk"); })) << "no sun after the splash";
  note(seen, "Vesk");

  // The editor with its tool palette and its share buttons, over the test's own window it
  // captured: each is on top where it shows, as it was before any of them was kept off the
  // taskbar.
  captureIntoEditor();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_FALSE(steadyControlFrame("Arrow").isEmpty()) << "the palette never settled";
  note(seen, "Image Editor");
  note(seen, "Tools");
  expectOnTop("Arrow", "Tools");
  expectOnTop("Capture", "Image Editor");
  expectOnTop("Save", "Share");
  // The font panel stands whole over the editor's windows.
  ASSERT_EQ(atspi({"press", "Text"}), 0);
  ASSERT_TRUE(waitForControl("Font"));
  click(controlCentre("Font", "push button"));
  QRect fonts;
  ASSERT_TRUE(waitFor([&] { return !(fonts = steadyWindowFrame("Fonts")).isEmpty(); }))
      << "no font panel";
  note(seen, "Fonts");
  for (const QPoint at :
       {fonts.topLeft() + QPoint(8, 8), fonts.center(), fonts.bottomRight() - QPoint(8, 8)})
    EXPECT_EQ(windowTitleAt(at).toStdString(), "Fonts") << at.x() << "," << at.y();
  expectOnTop("Arrow", "Tools");
  if (GetParam() == WindowManager::Fluxbox) {
    // Its taskbar along the bottom edge: the editor's entry only.
    keepScreenshot({0, 760, 1280, 40}, "WindowManagers-Taskbar-Fluxbox.png");
  }

  // The toast of a share.
  ASSERT_EQ(atspi({"press", "Save"}), 0);
  ASSERT_EQ(atspi({"wait", "Capture Saved"}), 0);
  note(seen, "Capture Saved");

  openHistory();
  ASSERT_FALSE(HasFatalFailure());
  note(seen, "Vesk History");
  // The pointer resting on the saved capture's cell: its detail panel.
  const QRect history = windowFrame("Vesk History");
  QRect cell;
  ASSERT_TRUE(waitFor([&] {
    QByteArray listing;
    atspi({"list"}, &listing);
    for (const QString &name : vesk::test::showingControlsOfRole(listing, "list item")) {
      if (history.contains(cell = controlFrame(name))) return true;  // not a font in the font panel
    }
    return false;
  })) << "no capture in the history window";
  // Into the window, then onto the cell, as a hand moves it.
  for (const QPoint at : {QPoint(history.center().x(), history.bottom() - 20), cell.center()})
    xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
  ASSERT_TRUE(waitFor([&] { return windowShowing("Details"); })) << "no detail panel";
  note(seen, "Details");
  if (GetParam() == WindowManager::Fluxbox) {
    // The history's entry only.
    keepScreenshot({0, 760, 1280, 40}, "WindowManagers-Taskbar-Fluxbox-History.png");
  }

  ASSERT_EQ(atspi({"press", "Vesk Launcher"}), 0);
  ASSERT_EQ(atspi({"press", "More"}), 0);
  ASSERT_TRUE(waitFor([&] { return windowShowing("Vesk Menu"); }));
  note(seen, "Vesk Menu");

  const QStringList tasks = {"Image Editor", "Vesk History"};
  for (auto window = seen.cbegin(); window != seen.cend(); ++window) {
    EXPECT_EQ(window.value(), !tasks.contains(window.key()))
        << "\"" << window.key().toStdString() << "\" "
        << (window.value() ? "is kept off" : "is listed in") << " the taskbar";
  }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, TasksUnderWindowManager,
                         ::testing::ValuesIn(vesk::test::kWindowManagers),
                         [](const auto &info) { return windowManagerName(info.param); });

}  // namespace
