// Where the program's windows and controls show: every window a test saw lay on the screens, and a
// control is clicked with the real pointer where it shows, as a user reaches it. Pressed over AT-SPI
// instead, a control answers wherever it is, on the screen or off it, covered or not.
#include "VeskDriver.h"

#include <QRegion>
#include <QStringList>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "support/Wait.h"

namespace vesk::test {
namespace {

// Whether a window of the program with this title may lie partly off the screens at `frame`, as
// the program places it on purpose.
bool mayLeaveTheScreens(const QString &title, QRect frame, const QRegion &screens) {
  // A window stepping aside for a capture where a compositing manager draws (ScreenClearance) goes
  // to -10000,-10000 before it hides, where the manager fades it out unseen; a window manager may
  // keep a corner of it on the screen there (openbox: 20 by 20 pixels at most, the window empty).
  if (frame.topLeft() == QPoint(-10000, -10000) ||
      (frame.left() < 0 && frame.top() < 0 && frame.right() < 40 && frame.bottom() < 40))
    return true;
  // The sun's window is larger than the sun. Dragged, the window keeps its middle under the pointer
  // wherever that goes; docked along an edge near the screen's end, it reaches past that end.
  if (title == QLatin1String("Vesk")) return screens.contains(frame.center());
  // The film strips and lines frame the recorded rectangle from outside: off the screen where the
  // rectangle reaches the screen's edge (a recording of the whole screen).
  if (title == QLatin1String("Recording Frame")) return true;
  // The zoom of a window opening from a ball flies from the ball, which reaches past the screen's
  // edge with the docked sun, to the window: on the way its frames may reach past that edge too.
  if (title == QLatin1String("Animation")) return screens.contains(frame.center());
  return false;
}

QString describe(QRect rect) {
  return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

QString describe(const QList<QRect> &rects) {
  QStringList parts;
  for (const QRect &rect : rects) parts << describe(rect);
  return parts.join(QStringLiteral(", "));
}

QRegion regionOf(const QList<QRect> &rects) {
  QRegion region;
  for (const QRect &rect : rects) region += rect;
  return region;
}

}  // namespace

QList<QRect> VeskDriver::screens() {
  if (!openDisplay()) return {};
  QList<QRect> found;
  int count = 0;
  const std::unique_ptr<XRRMonitorInfo, decltype(&XRRFreeMonitors)> monitors(
      XRRGetMonitors(display, DefaultRootWindow(display), True, &count), &XRRFreeMonitors);
  for (int i = 0; monitors && i < count; ++i) {
    const XRRMonitorInfo &monitor = monitors.get()[i];
    found << QRect(monitor.x, monitor.y, monitor.width, monitor.height);
  }
  if (found.isEmpty()) {
    found << QRect(0, 0, DisplayWidth(display, DefaultScreen(display)),
                   DisplayHeight(display, DefaultScreen(display)));
  }
  return found;
}

void VeskDriver::startTwoMonitorServer(QSize left, QSize right) {
  startPrivateServer(QSize(left.width() + right.width(), std::max(left.height(), right.height())));
  ASSERT_FALSE(HasFatalFailure());
  // Sizes in millimetres too, as RandR's monitors carry them.
  const auto monitor = [&](const char *name, QSize size, int x, const char *output) {
    return run("xrandr", {"--setmonitor", name,
                          QStringLiteral("%1/300x%2/200+%3+0").arg(size.width()).arg(size.height()).arg(x),
                          output});
  };
  ASSERT_EQ(monitor("Left", left, 0, "screen"), 0);
  ASSERT_EQ(monitor("Right", right, left.width(), "none"), 0);
}

void VeskDriver::expectWindowsOnTheScreens() {
  if (!windowTitles) return;
  // Without a connection the server has gone (killPrivateServer): a new connection to its name
  // could reach another server that took the number since, and stay open for the rest of the test.
  const QList<QRect> on = display != nullptr ? screens() : screensAtLaunch;
  if (on.isEmpty()) return;
  const QRegion screensRegion = regionOf(on);
  for (const qint64 pid : launchedPids) {
    for (const WindowTitleWatch::Window &window : windowTitles->mappedWindowsOf(pid)) {
      // A tray icon lies where the tray lays it out, not where the program puts it.
      if (window.embedded) continue;
      const QString title = window.titles.value(window.titles.size() - 1);
      QList<QRect> off;
      for (const QRect &frame : window.frames) {
        if (!QRegion(frame).subtracted(screensRegion).isEmpty() &&
            !mayLeaveTheScreens(title, frame, screensRegion))
          off << frame;
      }
      if (off.isEmpty()) continue;
      ADD_FAILURE() << "the window \"" << title.toStdString() << "\" showed at "
                    << describe(off.front()).toStdString()
                    << (off.size() > 1 ? " and " + std::to_string(off.size() - 1) + " more places"
                                       : std::string())
                    << ", not wholly on the screens (" << describe(on).toStdString() << ")";
    }
  }
}

::testing::AssertionResult VeskDriver::clickControl(const QString &name, const QString &role) {
  const auto place = [&]() -> std::optional<AtspiPlace> {
    QByteArray output;
    QStringList arguments{"place", name};
    if (!role.isEmpty()) arguments << role;
    if (atspi(arguments, &output) != 0) return std::nullopt;
    return atspiPlace(output);
  };
  if (!waitForControl(name)) return ::testing::AssertionFailure() << name.toStdString() << " does not show";
  const std::optional<std::optional<AtspiPlace>> settled = steadyValue<std::optional<AtspiPlace>>(place);
  if (!settled) return ::testing::AssertionFailure() << name.toStdString() << " never stopped moving";
  if (!*settled) return ::testing::AssertionFailure() << name.toStdString() << " went before the click";
  const AtspiPlace &shown = **settled;
  const QList<QRect> on = screens();
  if (!QRegion(shown.frame).subtracted(regionOf(on)).isEmpty()) {
    return ::testing::AssertionFailure()
           << name.toStdString() << " (in \"" << shown.window.toStdString() << "\") shows at "
           << describe(shown.frame).toStdString() << ", off the screens ("
           << describe(on).toStdString() << "): no pointer reaches it";
  }
  const QPoint middle = shown.frame.center();
  const QString there = windowTitleAt(middle);
  if (there != shown.window) {
    return ::testing::AssertionFailure()
           << name.toStdString() << " (in \"" << shown.window.toStdString() << "\") at "
           << describe(shown.frame).toStdString() << " is covered: a click there reaches "
           << (there.isEmpty() ? std::string("no window of the program")
                               : "\"" + there.toStdString() + "\"");
  }
  click(middle);
  return ::testing::AssertionSuccess();
}

}  // namespace vesk::test
