// The updater as the controller wires it: the splash's end starts the checks, and the more ball's
// "Check for Update" and the status menu's "Check for Updates..." ask for one the user sees.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>

#include "NoProxyPrompt.h"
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
#include "support/Wait.h"

namespace vesk {
namespace {

using test::NoPrompt;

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

  test::UpdateTestBed bed;
  std::unique_ptr<VeskUpdater> updater;
  test::FakeHotKeys hotKeys;
  NoPrompt prompt;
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

}  // namespace
}  // namespace vesk
