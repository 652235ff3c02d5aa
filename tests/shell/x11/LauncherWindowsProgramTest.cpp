// The windows the launcher and the more ball open, on a desktop with a window manager (openbox),
// which keeps the launcher's floating windows above others: each comes up above them and takes the
// pointer's clicks, also the consent window of a first start under the splash; a share's toast
// beside the sun leaves its balls to the clicks (with a window manager and without); the help
// links open the browser with the program's own version and platform, and say so where no browser
// opened them (xdg-open ends with status 3), but not where a browser showed the page and crashed
// later.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include "platform/DesktopOpener.h"
#include "support/Wait.h"
#include "support/program/AtspiListing.h"
#include "support/program/VeskDriver.h"

namespace {

using vesk::test::waitFor;

class LauncherWindowsProgram : public vesk::test::VeskDriver {
 protected:
  void openMoreBall() {
    ASSERT_EQ(atspi({"press", "Vesk Launcher"}), 0);
    ASSERT_EQ(atspi({"press", "More"}), 0);
    ASSERT_TRUE(waitFor([&] { return windowShowing("Vesk Menu"); }));
    // Grown out of the sun: the window takes its place when the animation ends.
    ASSERT_TRUE(waitFor([&] { return windowTitleAt(controlCentre("Preferences")) == "Vesk Menu"; }));
  }

  // A click in the middle of the control reaches the window titled `title`: it is on top there.
  void expectOnTop(const QString &control, const QString &title) {
    const QPoint at = controlCentre(control);
    ASSERT_FALSE(at.isNull()) << control.toStdString();
    EXPECT_EQ(windowTitleAt(at), title) << "at " << control.toStdString();
  }

  QVariant storedConsent() { return prefs().value("UserAllowsSendingStats"); }

  // Starts the program with its help links pointed at a test address and presses the more ball's
  // "Vesk Help Center".
  void openHelpCenter() {
    writePrefs({{"LaunchCount", 0}, {"RedirectEndpoint", "http://redirect.test/go.asp"}});
    startVesk();
    ASSERT_FALSE(HasFatalFailure());
    openMoreBall();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(atspi({"press", "Help"}), 0);
    ASSERT_EQ(atspi({"press", "Vesk Help Center"}), 0);
  }
};

TEST_F(LauncherWindowsProgram, WindowsTheMoreBallOpensComeUpAboveItAndTakeTheClicks) {
  startWindowManager();
  ASSERT_FALSE(HasFatalFailure());
  startVesk();  // the consent answered "no"
  ASSERT_FALSE(HasFatalFailure());
  openMoreBall();
  ASSERT_FALSE(HasFatalFailure());
  const QRect ball = windowFrame("Vesk Menu");

  // The logo: the About box, modal.
  click(ball.topLeft() + QPoint(230, 110));
  ASSERT_TRUE(waitFor([&] { return windowShowing("About Vesk"); }));
  ASSERT_EQ(atspi({"wait", "OK"}), 0);
  expectOnTop("OK", "About Vesk");
  click(controlCentre("OK"));
  ASSERT_TRUE(waitFor([&] { return !windowShowing("About Vesk"); })) << "the click did not reach it";

  // "Usage Reporting...": the consent window, application-modal, and its details over it.
  ASSERT_EQ(atspi({"press", "Preferences"}), 0);
  ASSERT_EQ(atspi({"wait", "Usage Reporting..."}), 0);
  click(controlCentre("Usage Reporting..."));
  ASSERT_TRUE(waitFor([&] { return windowShowing("Usage Reporting"); }));
  ASSERT_EQ(atspi({"wait", "Continue"}), 0);
  expectOnTop("Continue", "Usage Reporting");
  keepScreenshot(ball.adjusted(-40, -40, 40, 40), "UsageReporting-over-MoreBall-Xvfb.png");
  click(controlCentre("More Info"));
  ASSERT_TRUE(waitFor([&] { return windowShowing("About Usage Data"); }));
  expectOnTop("OK", "About Usage Data");
  keepScreenshot(windowFrame("About Usage Data"), "UsageDetails-Xvfb.png");
  click(controlCentre("OK"));
  ASSERT_TRUE(waitFor([&] { return !windowShowing("About Usage Data"); }));
  // Ticked and confirmed with the pointer.
  click(controlCentre("Send anonymous usage data"));
  click(controlCentre("Continue"));
  ASSERT_TRUE(waitFor([&] { return storedConsent() == QVariant(qint64(1)); }))
      << "the clicks did not reach the consent window";
  EXPECT_FALSE(windowShowing("Usage Reporting"));

  // "Set Up Sharing...": the set-up window.
  ASSERT_EQ(atspi({"press", "Set Up Sharing..."}), 0);
  ASSERT_TRUE(waitFor([&] { return windowShowing("Sharing Setup"); }));
  ASSERT_TRUE(waitForControl("Create New Share Button"));
  ASSERT_TRUE(waitFor([&] {
    return windowTitleAt(controlCentre("Create New Share Button")) == "Sharing Setup";
  }));
}

// The toast of a share lies beside the docked sun, with a window manager and without one: the
// sun opened over it shows its balls whole, the real pointer's click on the Capture ball starts a
// capture, and the toast's own controls stay the toast's.
class ToastBesideTheSun : public LauncherWindowsProgram,
                          public ::testing::WithParamInterface<bool> {};

TEST_P(ToastBesideTheSun, NeitherCoversTheOthersControls) {
  if (GetParam()) startWindowManager();
  ASSERT_FALSE(HasFatalFailure());
  writePrefs({{"LaunchCount", 0}, {"AutoHideToasts", false}});  // the toast stays while the sun is used
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  captureIntoEditor("Copy");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(clickControl("Copy"));
  const QRect toast = steadyWindowFrame("Capture Copied");
  ASSERT_FALSE(toast.isEmpty()) << "no toast";

  click(controlCentre("Vesk Launcher"));
  ASSERT_EQ(atspi({"wait", "Capture"}), 0) << "the click did not open the sun";
  const QRect ball = steadyControlFrame("Capture");
  ASSERT_FALSE(ball.isEmpty());
  keepScreenshot(toast.united(windowFrame("Vesk")).adjusted(-20, -20, 20, 20),
                 GetParam() ? "Toast-beside-the-sun-openbox.png" : "Toast-beside-the-sun.png");
  EXPECT_FALSE(toast.intersects(ball)) << "the toast lies over the Capture ball";
  expectOnTop("OK", "Capture Copied");
  expectOnTop("Hide automatically", "Capture Copied");
  ASSERT_TRUE(clickControl("Capture"));
  EXPECT_TRUE(waitFor([&] { return selectorShowing(); })) << "the Capture ball did not capture";
  xdotool({"key", "Escape"});
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutAWindowManager, ToastBesideTheSun, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Openbox" : "NoManager"; });

TEST_F(LauncherWindowsProgram, TheConsentWindowOfAFirstStartIsAboveTheSplash) {
  startWindowManager();
  ASSERT_FALSE(HasFatalFailure());
  seedUsageConsent = false;
  seedSkipSplash = false;
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitFor([&] { return windowShowing("Usage Reporting"); }));
  ASSERT_TRUE(waitFor([&] { return windowShowing("Vesk Is Starting"); }));
  ASSERT_EQ(atspi({"wait", "Continue"}), 0);
  // The splash's ball lies over the window's middle, where the window must be on top.
  const QRect splash = windowFrame("Vesk Is Starting");
  const QRect consent = windowFrame("Usage Reporting");
  ASSERT_TRUE(consent.contains(splash.center()));
  EXPECT_EQ(windowTitleAt(splash.center()), "Usage Reporting");
  keepScreenshot(splash.united(consent), "UsageReporting-over-Splash-Xvfb.png");
  click(controlCentre("Continue"));
  ASSERT_TRUE(waitFor([&] { return storedConsent().isValid(); })) << "the click did not reach it";
}

TEST_F(LauncherWindowsProgram, HelpLinksSendTheProgramsVersionAndSayWhenNoBrowserOpens) {
  const QString opened = home.filePath("opened.txt");
  const QString browser = writeRecordingBrowser(opened);
  const QString expected = QStringLiteral(
                               "http://redirect.test/go.asp?target=%1&product=vesk&lang=enu&ver=%2"
                               "&os=linux")
                               .arg("veskhelp", VESK_VERSION);
  bool browserAvailable = true;
  adjustProgramEnvironment = [&](QProcessEnvironment &env) {
    env.remove("DEFAULT_BROWSER");
    // Without a browser xdg-open starts, opens nothing and ends with status 3.
    if (browserAvailable) {
      env.insert("BROWSER", browser);
    } else {
      env.remove("BROWSER");
    }
  };
  openHelpCenter();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitFor([&] {
    QFile file(opened);
    return file.open(QIODevice::ReadOnly) && file.readAll().trimmed() == expected.toUtf8();
  })) << "the browser was not given " << expected.toStdString();
  EXPECT_EQ(atspi({"gone", "Vesk could not open a web browser.", "1"}), 0);
  stopVesk();

  browserAvailable = false;
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  openMoreBall();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(atspi({"press", "Help"}), 0);
  ASSERT_EQ(atspi({"press", "Getting Started"}), 0);
  ASSERT_TRUE(waitFor([&] { return windowShowing("No Web Browser"); })) << "nothing said so";
  QByteArray listing;
  ASSERT_EQ(atspi({"list"}, &listing), 0);
  EXPECT_TRUE(listing.contains(QString(expected).replace("veskhelp", "veskgetstarted").toUtf8()))
      << "the alert does not give the address: " << listing.constData();
  keepScreenshot(windowFrame("No Web Browser"), "NoWebBrowser-Xvfb.png");
  ASSERT_EQ(atspi({"press", "OK"}), 0);
  EXPECT_TRUE(waitFor([&] { return !windowShowing("No Web Browser"); }));

  // The sharing set-up's help link, which went nowhere and said nothing, says so too.
  openMoreBall();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(atspi({"press", "Preferences"}), 0);
  ASSERT_EQ(atspi({"press", "Set Up Sharing..."}), 0);
  ASSERT_TRUE(waitFor([&] { return windowShowing("Sharing Setup"); }));
  ASSERT_EQ(atspi({"press", "Help with share buttons"}), 0);
  ASSERT_TRUE(waitFor([&] { return windowShowing("No Web Browser"); })) << "nothing said so";
  ASSERT_EQ(atspi({"list"}, &listing), 0);
  EXPECT_TRUE(listing.contains(QString(expected).replace("veskhelp", "buttonhelp").toUtf8()))
      << listing.constData();
  ASSERT_EQ(atspi({"press", "OK"}), 0);
  EXPECT_TRUE(waitFor([&] { return !windowShowing("No Web Browser"); }));
}

// xdg-open where it knows no desktop waits on the browser it runs, and when that browser ends in
// failure it tries the next and then says it found none (status 3): a browser that showed the page
// for a while and then crashed is no missing browser, and the user hears nothing of it.
TEST_F(LauncherWindowsProgram, ABrowserThatShowedThePageAndCrashedLaterIsNoMissingBrowser) {
  const QString opened = home.filePath("opened.txt");
  const QString release = home.filePath("crash-now");
  const QString browser = home.filePath("crashing-browser.sh");
  QFile script(browser);
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write(QString("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n"
                       "while [ ! -e '%2' ]; do sleep 0.1; done\nkill -SEGV $$\n")
                   .arg(opened, release)
                   .toUtf8());
  script.close();
  QFile::setPermissions(browser, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  adjustProgramEnvironment = [&](QProcessEnvironment &env) {
    env.remove("DEFAULT_BROWSER");
    env.insert("BROWSER", browser);
  };
  openHelpCenter();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitFor([&] { return QFile::exists(opened); })) << "the browser was not started";
  vesk::test::pauseFor(vesk::DesktopOpener::kShownAfterMs + 500);  // the page shows a while
  QFile(release).open(QIODevice::WriteOnly);
  // The opener's end is logged, either way.
  ASSERT_TRUE(logged("opened http://redirect.test/go.asp")) << log().right(2000).constData();
  EXPECT_TRUE(
      log().contains("The web browser that opened http://redirect.test/go.asp ended in failure"))
      << log().right(2000).constData();
  EXPECT_EQ(atspi({"gone", "Vesk could not open a web browser.", "2"}), 0)
      << "the user was told so";
  EXPECT_FALSE(windowShowing("No Web Browser"));
}

}  // namespace
