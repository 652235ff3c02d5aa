// The launcher of the built program on a private X server, driven as a user would: the pointer
// and keys by xdotool (the balls clicked where they show), buttons and menus by their accessible
// names over AT-SPI, a system tray from trayer for the status-bar form; results read from the
// defaults file, the log and the windows.
#include <gtest/gtest.h>

#include <QDir>
#include <QPoint>
#include <QProcess>
#include <QSet>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "support/Wait.h"
#include "support/program/VeskDriver.h"

namespace {

using vesk::test::pauseFor;
using vesk::test::steadyValue;
using vesk::test::waitFor;

class LauncherProgram : public vesk::test::VeskDriver {
 protected:
  QProcess tray;

  void TearDown() override {
    stop(tray);
    VeskDriver::TearDown();
  }

  // A system tray for the status-bar form (trayer, a panel on the top edge); returns once it runs.
  void startTray() {
    tray.setProcessEnvironment(environment());
    tray.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24",
                          "--SetDockType", "true", "--SetPartialStrut", "true", "--expand", "false"});
    ASSERT_TRUE(tray.waitForStarted()) << "no trayer (scripts/setup-deps)";
    ASSERT_TRUE(openDisplay());
    ASSERT_TRUE(waitFor([&] { return trayRuns(); }));
  }
  bool trayRuns() {
    return XGetSelectionOwner(display, XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False)) != None;
  }

  // Starts Vesk with these defaults already written (the splash skipped).
  void startVesk(QVariantMap defaults = {}) {
    defaults.insert("SkipSplashScreen", true);
    // A start after the first run (whose account window is FirstRunProgramTest's).
    if (!defaults.contains("LaunchCount")) defaults.insert("LaunchCount", 0);
    writePrefs(defaults);
    launch(vesk);
    ASSERT_FALSE(HasFatalFailure());
    // The launch is counted once the sun shows.
    const int launches = defaults.value("LaunchCount").toInt();
    ASSERT_TRUE(waitFor([&] { return prefs().value("LaunchCount").toInt() > launches; }));
  }

  void mouse(QPoint at) {
    xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
  }
  // A step of a drag of the sun, which follows the pointer as the launcher's beat reads it: its
  // middle is under `at` once the beat has seen the pointer there.
  void dragSunTo(QPoint at) {
    mouse(at);
    EXPECT_TRUE(waitFor([&] { return windowFrame("Vesk").topLeft() == at - QPoint(100, 100); }))
        << "the sun did not follow to " << at.x() << "," << at.y() << ": "
        << qPrintable(window("Vesk"));
  }

  // The program's windows on the screen by their ids, menus without a title included.
  QSet<QByteArray> programWindows() {
    QByteArray found;
    run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(vesk.processId())}, &found);
    const QList<QByteArray> ids = found.split('\n');
    QSet<QByteArray> windows(ids.begin(), ids.end());
    windows.remove(QByteArray());
    return windows;
  }

  // Where the status menu's icon shows in the panel, once it stays there: the tray lays its panel
  // out again as it takes the icon in (a loaded tray shows it a while in a panel a pixel wider),
  // and a click before that may reach the panel, not the icon. Empty when none ever did.
  QRect dockedIcon(const QSet<QByteArray> &sunOnly) {
    const auto inPanel = [&] {
      const QRect panel = windowFrame("panel");
      for (const QByteArray &id : programWindows() - sunOnly) {
        const QRect icon = windowFrameOf(id);
        if (!icon.isEmpty() && panel.contains(icon)) return icon;
      }
      return QRect();
    };
    if (!waitFor([&] { return !inPanel().isEmpty(); })) return {};
    return steadyValue<QRect>(inPanel).value_or(QRect());
  }

  // The visible window with this title: "x y width height", empty when there is none.
  QString window(const QString &title) {
    const QRect frame = windowFrame(title);
    return frame.isNull() ? QString()
                          : QStringLiteral("%1 %2 %3 %4")
                                .arg(frame.x())
                                .arg(frame.y())
                                .arg(frame.width())
                                .arg(frame.height());
  }

  // The whole screen as the user sees it, to look at (build folder, tests/screenshots).
  void screenshot(const QString &name) {
    QDir().mkpath("screenshots");
    EXPECT_EQ(run("scrot", {"--overwrite", "screenshots/" + name + ".png"}), 0);
  }

  QVariantMap location(int screen, double position, int h, int v) {
    return {{"sunScreenNumber", screen},
            {"sunScreenPosition", position},
            {"sunScreenHorzOrientation", h},
            {"sunScreenVertOrientation", v}};
  }
};

TEST_F(LauncherProgram, SunDocksWhereStoredIsDraggedToTheBottomEdgeAndItsCaptureBallCaptures) {
  startVesk({{"LauncherLocation", location(0, 0.5, 1, 0)}});
  ASSERT_FALSE(HasFatalFailure());
  // The middle of the left edge of the 1280 x 800 screen: the window's centre-left is the sun.
  EXPECT_EQ(window("Vesk"), "0 300 200 200");

  // Dragged by its centre to the bottom edge: it docks there and the place is stored.
  mouse({3, 400});
  xdotool({"mousedown", "1"});
  for (const QPoint step : {QPoint(200, 500), QPoint(450, 700), QPoint(640, 790)}) dragSunTo(step);
  xdotool({"mouseup", "1"});
  ASSERT_TRUE(waitFor([&] { return window("Vesk") == "540 600 200 200"; })) << qPrintable(window("Vesk"));
  ASSERT_TRUE(waitFor([&] { return prefs().value("LauncherLocation").toMap().value("sunScreenVertOrientation") == 1; }));
  const QVariantMap stored = prefs().value("LauncherLocation").toMap();
  EXPECT_EQ(stored.value("sunScreenNumber").toInt(), 0);
  EXPECT_NEAR(stored.value("sunScreenPosition").toDouble(), 0.5, 0.01);
  EXPECT_EQ(stored.value("sunScreenHorzOrientation").toInt(), 0);

  // A click on the sun opens it; a click on the capture ball starts a capture.
  click({615, 785});
  ASSERT_EQ(atspi({"wait", "Capture"}), 0);
  screenshot("Sun-Xvfb-BottomEdge");
  ASSERT_TRUE(clickControl("Capture"));
  EXPECT_TRUE(waitFor([&] { return log().contains("OrvaneController: selectionShouldShow"); }));
  xdotool({"key", "Escape"});
}

TEST_F(LauncherProgram, MoreBallPreferencesChangeTheHotKeyTheVideoFormatAndTheLauncherKind) {
  startTray();
  ASSERT_FALSE(HasFatalFailure());
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(keyIsGrabbedElsewhere(XK_1, ControlMask | ShiftMask));
  // The panel's strut keeps the sun under it: the top-right corner, 24 pixels down.
  EXPECT_EQ(window("Vesk"), "1080 24 200 200");

  ASSERT_EQ(atspi({"press", "Vesk Launcher"}), 0);
  ASSERT_TRUE(clickControl("More"));
  ASSERT_TRUE(waitFor([&] { return !window("Vesk Menu").isEmpty(); }));
  ASSERT_EQ(atspi({"press", "Preferences"}), 0);

  // The hot key: record Ctrl+Alt+4.
  ASSERT_EQ(atspi({"press", "Capture Shortcut"}), 0);
  ASSERT_TRUE(waitForControl("Use Old Shortcut")) << "not recording";  // it holds the keyboard
  xdotool({"key", "ctrl+alt+4"});
  ASSERT_TRUE(waitFor([&] { return prefs().value("HotKeyCaptureCode").toInt() == 21; }));
  EXPECT_EQ(prefs().value("HotKeyCaptureFlags").toLongLong(), 0x180000);   // Command and Option
  // The key is grabbed before it is stored, so one look suffices; polling with grabs of our own
  // could hold it at the moment the program grabs it.
  EXPECT_TRUE(keyIsGrabbedElsewhere(XK_4, ControlMask | Mod1Mask));
  screenshot("MoreBall-Xvfb");
  EXPECT_FALSE(keyIsGrabbedElsewhere(XK_1, ControlMask | ShiftMask));

  // The video format: MPEG-4 from the pop-up (a combo box is named by the choice it shows).
  const QPoint format = controlCentre("Flash (SWF)", "combo box");
  ASSERT_FALSE(format.isNull());
  click(format);
  ASSERT_TRUE(waitForControl("MPEG-4")) << "the pop-up did not open";
  xdotool({"key", "Down"});
  xdotool({"key", "Return"});
  EXPECT_TRUE(waitFor([&] { return prefs().value("PrefFormat").toInt() == 2; }));

  // The launcher kind: the status menu in the tray instead of the sun.
  const QSet<QByteArray> sunOnly = programWindows();
  ASSERT_EQ(atspi({"press", "Use the status menu instead of the sun"}), 0);
  EXPECT_TRUE(waitFor([&] { return prefs().value("UseStatusMenuLauncher").toBool(); }));
  EXPECT_TRUE(waitFor([&] { return window("Vesk").isEmpty(); }));
  ASSERT_EQ(atspi({"press", "Done"}), 0);
  ASSERT_TRUE(waitFor([&] { return window("Vesk Menu").isEmpty(); }));
  const QRect icon = dockedIcon(sunOnly);
  ASSERT_FALSE(icon.isEmpty()) << "no icon docked";

  // The tray icon's menu. (A popup menu is not among the application's accessible children, so
  // its items are reached with the keys, as a keyboard user does.)
  const QSet<QByteArray> before = programWindows();
  click(icon.center());
  ASSERT_TRUE(waitFor([&] { return !(programWindows() - before).isEmpty(); })) << "no menu";
  screenshot("StatusMenu-Xvfb");
  for (const char *key : {"Down", "Down", "Return"}) xdotool({"key", key});
  EXPECT_TRUE(waitFor([&] { return log().contains("OrvaneController: binShouldShow"); }));
}

// A tray that starts after Vesk (an autostarted Vesk racing the panel at login) is found: the
// preferences' status-menu box wakes while they show, and the status menu chosen there takes the
// sun's place. While the tray is gone the sun stands in, the choice kept; the status menu comes
// back with the tray.
TEST_F(LauncherProgram, ATrayThatComesAfterTheStartAndGoesAgainIsFollowed) {
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_FALSE(window("Vesk").isEmpty()) << "no sun";
  ASSERT_EQ(atspi({"press", "Vesk Launcher"}), 0);
  ASSERT_TRUE(clickControl("More"));
  ASSERT_TRUE(waitFor([&] { return !window("Vesk Menu").isEmpty(); }));
  ASSERT_EQ(atspi({"press", "Preferences"}), 0);
  const QString box = "Use the status menu instead of the sun";
  const QString why = "No system tray runs on this desktop, so the sun stays.";
  ASSERT_TRUE(waitForControl(why));
  EXPECT_FALSE(shownControl(box).enabled);

  startTray();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(waitFor([&] { return shownControl(box).enabled; })) << "the box did not wake";
  EXPECT_EQ(atspi({"gone", why, "5"}), 0);
  screenshot("MoreBall-prefs-tray-came-Xvfb");
  ASSERT_EQ(atspi({"press", box}), 0);
  EXPECT_TRUE(waitFor([&] { return prefs().value("UseStatusMenuLauncher").toBool(); }));
  EXPECT_TRUE(waitFor([&] { return window("Vesk").isEmpty(); })) << "the sun stayed beside the tray";
  ASSERT_EQ(atspi({"press", "Done"}), 0);
  ASSERT_TRUE(waitFor([&] { return window("Vesk Menu").isEmpty(); }));

  // The tray goes: the sun stands in.
  stop(tray);
  ASSERT_TRUE(waitFor([&] { return !trayRuns(); }));
  EXPECT_TRUE(waitFor([&] { return !window("Vesk").isEmpty(); })) << "no launcher at all";
  EXPECT_TRUE(prefs().value("UseStatusMenuLauncher").toBool()) << "the choice was not kept";
  ASSERT_EQ(atspi({"press", "Vesk Launcher"}), 0);
  EXPECT_EQ(atspi({"wait", "History"}), 0) << "the sun that stands in does not open";

  // It comes back: so does the status menu, whose icon (docked in the panel) opens its menu.
  const QSet<QByteArray> sunOnly = programWindows();
  startTray();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(waitFor([&] { return window("Vesk").isEmpty(); })) << "the sun stayed";
  const QRect icon = dockedIcon(sunOnly);
  ASSERT_FALSE(icon.isEmpty()) << "no icon docked";
  const QSet<QByteArray> before = programWindows();
  click(icon.center());
  EXPECT_TRUE(waitFor([&] { return !(programWindows() - before).isEmpty(); })) << "no status menu";
  screenshot("StatusMenu-tray-came-back-Xvfb");
  xdotool({"key", "Escape"});
}

// The sun steps aside for a capture: a capture of its corner holds none of its pixels, only the
// window under it, and the sun is back once the capture is taken.
TEST_F(LauncherProgram, ACaptureOfTheLaunchersCornerHoldsNoLauncherPixel) {
  ASSERT_TRUE(openDisplay());
  constexpr unsigned long kUnder = 0x3050d0;
  stripedWindow({0, 0, 1280, 800}, {kUnder});
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  const QRect sun = windowFrame("Vesk");
  ASSERT_EQ(sun, QRect(1080, 0, 200, 200));

  openSelector();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(windowFrame("Vesk").isEmpty()) << "the sun shows over the selection";
  drag({1040, 2}, {1278, 240});
  ASSERT_TRUE(clickControl("Capture an Image"));
  const QImage written = writtenCapture().convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(written.isNull());
  int launcherPixels = 0;
  for (int y = 0; y < written.height(); ++y) {
    for (int x = 0; x < written.width(); ++x) {
      if ((written.pixel(x, y) & 0xffffff) != kUnder) ++launcherPixels;
    }
  }
  EXPECT_EQ(launcherPixels, 0) << "of " << written.width() << "x" << written.height();
  EXPECT_TRUE(waitFor([&] { return windowFrame("Vesk") == sun; })) << "the sun did not come back";
}

// The more ball opened from the sun grows out of it for half a second; its buttons must then
// answer a real click (a quick one, shorter than the pointer's beat).
TEST_F(LauncherProgram, MoreBallOpenedFromTheSunAnswersTheMouse) {
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(atspi({"press", "Vesk Launcher"}), 0);
  ASSERT_TRUE(clickControl("More"));
  // It shows at the end of its opening animation.
  ASSERT_TRUE(waitFor([&] { return !window("Vesk Menu").isEmpty(); }));
  const QRect done = steadyControlFrame("Done");
  ASSERT_FALSE(done.isEmpty());
  click(done.center());
  EXPECT_TRUE(waitFor([&] { return window("Vesk Menu").isEmpty(); })) << "the click did nothing";
}

// From the open sun to a ball at an ordinary speed: the pointer crosses the gap between them
// (outside the window's painted shape) and the balls must stay open for the click.
TEST_F(LauncherProgram, PointerFromTheSunToABallKeepsTheBallsOpen) {
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  const QPoint sun = controlCentre("Vesk Launcher");
  ASSERT_FALSE(sun.isNull());
  click(sun);
  ASSERT_EQ(atspi({"wait", "History"}), 0) << "the click did not open the sun";
  const QPoint ball = steadyControlFrame("History").center();  // opened
  ASSERT_FALSE(ball.isNull());
  constexpr int kSteps = 12;  // about 40 pixels in 0.25 s
  for (int i = 1; i <= kSteps; ++i) {
    const QPoint at = sun + (ball - sun) * i / kSteps;
    xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
    pauseFor(20);  // a hand's pace
  }
  // Settled under the pointer: the launcher's beat has seen the whole way, and the balls it
  // would have closed on the way are gone by now.
  EXPECT_FALSE(steadyControlFrame("History").isEmpty()) << "the balls closed on the way";
  xdotool({"click", "1"});
  EXPECT_TRUE(waitFor([&] { return log().contains("SunLauncher: click on \"near 45\""); }))
      << "the balls closed on the way";
}

// A screen reader ticks "Launch Vesk at login" with the check box's Toggle action: the autostart
// entry must be written (and removed again), not only the tick shown.
TEST_F(LauncherProgram, LaunchAtLoginTickedOverAtSpiWritesTheAutostartEntry) {
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  const QDir autostart(home.filePath("config/autostart"));
  const auto entries = [&] { return autostart.entryList({"*.desktop"}, QDir::Files); };
  ASSERT_TRUE(entries().isEmpty());
  ASSERT_EQ(atspi({"press", "Vesk Launcher"}), 0);
  ASSERT_TRUE(clickControl("More"));
  ASSERT_TRUE(waitFor([&] { return !window("Vesk Menu").isEmpty(); }));
  ASSERT_EQ(atspi({"press", "Preferences"}), 0);
  ASSERT_EQ(atspi({"press", "Launch Vesk at login"}), 0);
  EXPECT_TRUE(waitFor([&] { return entries().size() == 1; })) << "ticked and nothing written";
  ASSERT_EQ(atspi({"press", "Launch Vesk at login"}), 0);
  EXPECT_TRUE(waitFor([&] { return entries().isEmpty(); }));
}

}  // namespace
