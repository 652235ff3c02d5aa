// The first start's account window against a slow service: the calls run on a worker, so the
// window stays drawn and answering (disabled, with the busy pointer) and comes back when the
// answer is in; quitting during a call neither hangs nor calls into what has gone.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <qpa/qwindowsysteminterface.h>

#include "destinations/hostora/HostoraFirstRun.h"
#include "destinations/hostoraaccount/HostoraAccount.h"
#include "hosting/MasterHostoraInfo.h"
#include "support/Wait.h"
#include "support/destinations/AccountWindowDriving.h"
#include "support/destinations/HostoraDestinationTestBed.h"

namespace vesk {
namespace {

using test::kEmail;
using test::kPassword;
using test::visibleAccountWindow;
using test::whenReady;
using Kind = test::FakeFault::Kind;

class HostoraFirstRunTest : public ::testing::Test {
 protected:
  void TearDown() override { QApplication::closeAllWindows(); }

  // Every sign-in waits at the service before it answers.
  void stallSignIns(int times, int stallMs) {
    t.bed.fake.injectFault({.method = QStringLiteral("Hostora.Auth.GetCode"),
                            .kind = Kind::Stall,
                            .times = times,
                            .stallMs = stallMs});
  }

  // Skips the introduction, then signs in with `password` once the account window runs.
  static void signInWith(const QString &password) {
    whenReady([] { return visibleAccountWindow() && visibleAccountWindow()->isRunning(); },
              [password] {
                HostoraAccount *window = visibleAccountWindow();
                window->chooseAccountMode(1);
                test::type(window, "Email", kEmail);
                test::type(window, "Password", password);
                test::press(window, "Login");
              });
  }

  // The window is busy and the sign-in is at the service.
  bool busyWithTheSignIn() const {
    return visibleAccountWindow() && visibleAccountWindow()->isBusy() &&
           !t.bed.fake.requestsFor(QStringLiteral("Hostora.Auth.GetCode")).empty();
  }

  static void skipTheIntroduction() {
    whenReady([] { return visibleAccountWindow() && visibleAccountWindow()->tutorialIsShowing(); },
              [] { test::press(visibleAccountWindow(), "Skip"); });
  }

  test::HostoraDestinationTestBed t;
};

TEST_F(HostoraFirstRunTest, AStalledSignInLeavesTheWindowAnsweringDisabledAndBusyThenEnabled) {
  stallSignIns(2, 1500);
  std::optional<bool> goOn;
  bool sawBusy = false;
  skipTheIntroduction();
  signInWith(QStringLiteral("not the password"));
  // Runs from the GUI thread's event loop while the sign-in is at the service: the loop is free.
  whenReady([this] { return busyWithTheSignIn(); },
            [&] {
              HostoraAccount *window = visibleAccountWindow();
              sawBusy = true;
              EXPECT_FALSE(window->isEnabled());
              EXPECT_EQ(window->cursor().shape(), Qt::BusyCursor);
              // The user's close button waits for the answer as well.
              QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
                  window->windowHandle());
              EXPECT_TRUE(window->isVisible());
              EXPECT_FALSE(test::sheetNamed(window, "SignUpOrQuit"));
              // The refusal comes over a window that takes input again.
              whenReady(
                  [] {
                    return visibleAccountWindow() &&
                           test::sheetNamed(visibleAccountWindow(), "HostoraAccountAlert");
                  },
                  [] {
                    HostoraAccount *window = visibleAccountWindow();
                    EXPECT_TRUE(window->isEnabled());
                    EXPECT_FALSE(window->isBusy());
                    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
                    test::press(test::sheetNamed(window, "HostoraAccountAlert"), "OK");
                    signInWith(kPassword);
                  });
            });
  HostoraFirstRun step([&](bool go) { goOn = go; });
  ASSERT_TRUE(test::waitUntil([&] { return goOn.has_value(); }));
  EXPECT_TRUE(sawBusy);
  EXPECT_TRUE(*goOn);
  EXPECT_EQ(MasterHostoraInfo::sharedMasterInfo().defaultEmailAddress(), kEmail);
  EXPECT_FALSE(visibleAccountWindow());
}

// From the Skip until the sign-in ends, the window takes input only while it runs: a form
// finished in the turns between (before the service said it answers, or as a run begins) would
// have no run to take it and be lost. The service's first answer comes late, so those turns are
// many.
TEST_F(HostoraFirstRunTest, TheWindowTakesInputOnlyWhileARunTakesWhatTheUserDoes) {
  t.bed.fake.injectFault({.method = QStringLiteral("Hostora.Info.Alive"),
                          .kind = Kind::Stall,
                          .times = 1,
                          .stallMs = 300});
  std::optional<bool> goOn;
  int enabledWithoutARun = 0;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const HostoraAccount *window = visibleAccountWindow();
    if (window && !window->tutorialIsShowing() && window->isEnabled() && !window->isRunning())
      ++enabledWithoutARun;
  });
  skipTheIntroduction();
  whenReady([] { return visibleAccountWindow() && !visibleAccountWindow()->tutorialIsShowing(); },
            [&] { watch.start(0); });
  signInWith(kPassword);
  HostoraFirstRun step([&](bool go) { goOn = go; });
  ASSERT_TRUE(test::waitUntil([&] { return goOn.has_value(); }));
  watch.stop();
  EXPECT_TRUE(*goOn);
  EXPECT_EQ(enabledWithoutARun, 0) << "turns in which the window took input with no run to take it";
}

TEST_F(HostoraFirstRunTest, QuittingDuringAStalledSignInNeitherHangsNorCallsBack) {
  // Far longer than the test may take: quitting must stop the call, not wait for its answer.
  stallSignIns(1, 600000);
  bool called = false;
  skipTheIntroduction();
  signInWith(kPassword);
  whenReady([this] { return busyWithTheSignIn(); }, [] { QApplication::quit(); });
  auto step = std::make_unique<HostoraFirstRun>([&](bool) { called = true; });
  QApplication::exec();
  step.reset();  // stops the call and joins the worker
  // What the worker left queued for the GUI thread finds the step and its window gone.
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(called);
  EXPECT_FALSE(visibleAccountWindow());
}

}  // namespace
}  // namespace vesk
