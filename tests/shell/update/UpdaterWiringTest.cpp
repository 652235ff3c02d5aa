// The updater as the controller wires it: the splash's end starts the checks, and the more ball's
// "Check for Update" and the status menu's "Check for Updates..." ask for one the user sees. Only
// the user's check asks for a proxy's login, through the program's "Proxy Login" window.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>

#include "FakeHotKeys.h"
#include "UpdateTestBed.h"
#include "core/DefaultsKeys.h"
#include "launcher/MoreBall.h"
#include "launcher/MoreBallView.h"
#include "shell/OrvaneController.h"
#include "shell/ProxyCredentials.h"
#include "launcher/SunLauncher.h"
#include "toasts/VeskToastManager.h"
#include "support/ModalDialogs.h"
#include "support/ProgramEnding.h"
#include "support/Wait.h"
#include "support/net/LoopbackHttpProxy.h"
#include "support/net/ProxyLoginSupport.h"

namespace vesk {
namespace {

using Outcome = UpdateCheckResult::Outcome;

// The program's "Proxy Login" window as the controller asks it: answers with `login` (nothing: the
// user cancels) and counts the proxies it was asked for.
struct CountingPrompt : ProxyLoginPrompt {
  std::optional<ProxyCredentials> promptForProxyLogin(const QString &proxyName, bool) override {
    askedFor << proxyName;
    return login;
  }
  std::optional<ProxyCredentials> login;
  QStringList askedFor;
};

class UpdaterWiringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bed.publish("1.0.0");  // nothing newer than the running version
    updater = bed.makeUpdater("1.0.0");
    bed.defaults.setInteger(1, OvlUDLaunchCount);
    ASSERT_TRUE(OrvaneController::initialize(bed.defaults, false));
    OrvaneController::Environment environment{bed.defaults, hotKeys, prompt, [] { return false; },
                                              [] {}};
    environment.needsUpdate = [this] { return updater->needsUpdate(); };
    environment.updater = updater.get();
    controller = std::make_unique<OrvaneController>(environment);
    controller->applicationDidFinishLaunching();
    ASSERT_TRUE(controller->isSetUp());
  }
  void TearDown() override {
    VeskToastManager::sharedManager().closeCurrentToast();
    controller.reset();
  }

  // Runs `ask`, answers the alert it brings up and returns its title text.
  QString userCheckAlert(const std::function<void()> &ask) {
    QString text;
    test::answerNextModal(
        [&](QWidget *window) {
          auto *box = qobject_cast<QMessageBox *>(window);
          text = box->text();
          box->buttons().front()->click();
        },
        "VeskUpdateAlert");
    QSignalSpy finished(updater.get(), &VeskUpdater::checkFinished);
    ask();
    EXPECT_TRUE(test::waitUntil([&] { return finished.count() > 0; }));
    return text;
  }

  // The more ball's "Check for Update".
  QAbstractButton *checkForUpdateButton() {
    MoreBall *ball = controller->launcher().moreBall();
    ball->view()->switchToTab("prefs");
    for (auto *b : ball->window()->findChildren<QAbstractButton *>())
      if (b->accessibleName() == "Check for Update") return b;
    ADD_FAILURE() << "no \"Check for Update\"";
    return nullptr;
  }
  // The outcome of the next check to end, once `start` began it.
  Outcome checkEnded(const std::function<void()> &start) {
    QSignalSpy finished(updater.get(), &VeskUpdater::checkFinished);
    start();
    EXPECT_TRUE(test::waitUntil([&] { return finished.count() > 0; }));
    return finished.isEmpty() ? Outcome::Failed : finished.first().first().value<Outcome>();
  }

  test::UpdateTestBed bed;
  std::unique_ptr<VeskUpdater> updater;
  test::FakeHotKeys hotKeys;
  CountingPrompt prompt;
  std::unique_ptr<OrvaneController> controller;
};

TEST_F(UpdaterWiringTest, TheSplashStartsChecksAndTheButtonAndMenuItemAskForOne) {
  // The splash's end starts the automatic checks: the feed is fetched, nothing is shown.
  QSignalSpy finished(updater.get(), &VeskUpdater::checkFinished);
  controller->launcher().splashHasFinished();
  ASSERT_TRUE(test::waitUntil([&] { return finished.count() > 0; }));
  EXPECT_TRUE(bed.requestedPaths().contains("/appcast.xml"));

  // The more ball's button.
  MoreBall *ball = controller->launcher().moreBall();
  ball->view()->switchToTab("prefs");
  QAbstractButton *button = nullptr;
  for (auto *b : ball->window()->findChildren<QAbstractButton *>())
    if (b->accessibleName() == "Check for Update") button = b;
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isVisibleTo(ball->window()));   // shown with an updater
  EXPECT_EQ(userCheckAlert([&] { button->click(); }), "You're up to date!");

  // The status menu's item.
  QAction *item = nullptr;
  for (QAction *action : controller->launcher().sunLauncher()->statusMenu()->actions())
    if (action->text() == "Check for Updates...") item = action;
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(userCheckAlert([&] { item->trigger(); }), "You're up to date!");
}

// Behind a proxy that wants a login: the check the splash's end starts asks nobody and fails; the
// user's check asks through the "Proxy Login" window; a later automatic check goes with the login
// the user gave, asking nothing and telling nothing.
TEST_F(UpdaterWiringTest, OnlyTheUsersCheckAsksForTheProxysLogin) {
  test::LoopbackHttpProxy proxy(QStringLiteral("office"), QStringLiteral("pr0xy"));
  const test::ProxyEnvironment throughTheProxy(proxy);
  prompt.login = ProxyCredentials{QStringLiteral("office"), QStringLiteral("pr0xy")};

  EXPECT_EQ(checkEnded([&] { controller->launcher().splashHasFinished(); }), Outcome::Failed);
  EXPECT_EQ(prompt.askedFor, QStringList());
  EXPECT_GE(proxy.challenges(), 1);
  EXPECT_FALSE(bed.requestedPaths().contains("/appcast.xml"));

  QAbstractButton *button = checkForUpdateButton();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(userCheckAlert([&] { button->click(); }), "You're up to date!");
  EXPECT_EQ(prompt.askedFor, QStringList{"127.0.0.1"});

  const test::ModalWindowsClosed windows;
  EXPECT_EQ(checkEnded([&] { updater->startupProcessHasFinished(); }), Outcome::NoUpdate);
  EXPECT_EQ(windows.closed(), QStringList());  // nobody asked: no alert
  EXPECT_EQ(prompt.askedFor.size(), 1);
  EXPECT_EQ(bed.requestedPaths().count("/appcast.xml"), 2);
}

// Once the program's ending has begun nobody is left to answer: the user's check behind that
// proxy asks for no login, and its failure shows no alert. In a child of its own: the ending
// lasts for the process.
TEST_F(UpdaterWiringTest, OnceTheProgramIsEndingTheUsersCheckAsksNothing) {
  if (test::endingTestRanInChild()) return;
  test::LoopbackHttpProxy proxy(QStringLiteral("office"), QStringLiteral("pr0xy"));
  const test::ProxyEnvironment throughTheProxy(proxy);
  prompt.login = ProxyCredentials{QStringLiteral("office"), QStringLiteral("pr0xy")};
  QAbstractButton *button = checkForUpdateButton();
  ASSERT_NE(button, nullptr);
  const test::EndingBegun windows;
  EXPECT_EQ(checkEnded([&] { button->click(); }), Outcome::Failed);
  EXPECT_EQ(prompt.askedFor, QStringList());
  EXPECT_EQ(windows.closed(), QStringList());
}

}  // namespace
}  // namespace vesk
