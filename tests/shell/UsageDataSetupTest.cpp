/*
 * Drives the first-launch usage-data consent step through OrvaneController, using a real
 * UsageDataPermission and UsageDataSender inside a temporary home. The fixture's members are built
 * in declaration order. So the preferences folder exists before UserDefaults opens its file, and
 * the sender exists before the permission receives it. launch() resets the launch count and starts
 * a controller. The test answers the window, rereads the stored answer from disk, then starts
 * again. The second start must not ask, while the more ball can still reopen the window with the
 * stored answer.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QPushButton>

#include "NoProxyPrompt.h"
#include "FakeHotKeys.h"
#include "core/DefaultsKeys.h"
#include "launcher/MoreBall.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "usagedata/UsageDataPermission.h"
#include "usagedata/UsageDataSender.h"
#include "shell/OrvaneController.h"
#include "support/Screenshots.h"
#include "support/TempHome.h"
#include "widgets/VeskButton.h"

namespace vesk {
namespace {

using test::NoPrompt;

// The set-up's usage-data step with the program's own consent window and sender (nothing is
// shared, so nothing is posted: the endpoint is a closed port).
class UsageDataSetupTest : public ::testing::Test {
 protected:
  test::TempHome home;
  // Runs before `defaults` is built, so the preferences file has a folder to live in; the bool
  // only lets the call happen during member initialization.
  bool folderMade = Paths::ensurePrivateDir(Paths::preferencesDir()).has_value();
  UserDefaults defaults{Paths::preferencesFile()};
  test::FakeHotKeys hotKeys;
  NoPrompt prompt;
  UsageDataSender sender{{QStringLiteral("https://127.0.0.1:9/vesk/shareData.asp"), {}}};
  UsageDataPermission usage{defaults, sender};

  std::unique_ptr<OrvaneController> launch() {
    // Sets OvlUDLaunchCount to 0 before each launch, so both starts in the test begin from the
    // same count.
    defaults.setInteger(0, OvlUDLaunchCount);
    EXPECT_TRUE(OrvaneController::initialize(defaults, false));
    OrvaneController::Environment environment{defaults, hotKeys, prompt, [] { return false; },
                                              [] {}};
    // Hands the fixture's permission to the controller, so consentShown() inspects the very window
    // the launch opens.
    environment.usageData = &usage;
    auto controller = std::make_unique<OrvaneController>(std::move(environment));
    controller->applicationDidFinishLaunching();
    return controller;
  }
  // False both when no window was ever made and when one exists but is hidden, so it can be asked
  // before, during and after the window's life.
  bool consentShown() const { return usage.usageWindow() && usage.usageWindow()->isVisible(); }
};

TEST_F(UsageDataSetupTest, AStartAsksOnlyWhileUnanswered) {
  {
    // The controller lives only in this block, so it is destroyed before the preferences file is
    // reread below.
    auto controller = launch();
    ASSERT_TRUE(consentShown());
    QDialog *window = usage.usageWindow();
    EXPECT_EQ(window->objectName(), "UsagePermission");
    EXPECT_EQ(window->windowTitle(), "Usage Reporting");
    auto *allow = window->findChild<QCheckBox *>();
    ASSERT_TRUE(allow);
    EXPECT_EQ(allow->accessibleName(), "Send anonymous usage data");
    // Allowing is preselected; unchecking it is what makes the stored answer 0.
    EXPECT_TRUE(allow->isChecked());
    EXPECT_TRUE(test::saveScreenshot(*window, "UsagePermission"));
    allow->setChecked(false);
    QPushButton *goOn = nullptr;
    // Buttons are matched by accessible name; if several shared it, the last one found would be
    // clicked.
    for (auto *button : window->findChildren<QPushButton *>())
      if (button->accessibleName() == "Continue") goOn = button;
    ASSERT_TRUE(goOn);
    goOn->click();
    EXPECT_FALSE(consentShown());
  }
  // Stored as the integer 0, and the sender's configuration is made.
  UserDefaults reread(Paths::preferencesFile());
  // The raw stored value is read so that its type, not just its truth, can be checked.
  const QVariant stored = reread.persistentObjectForKey(OvlUDUserAllowsSendingStats);
  EXPECT_EQ(stored.typeId(), QMetaType::LongLong);
  EXPECT_EQ(stored.toLongLong(), 0);
  EXPECT_TRUE(QFile::exists(UsageDataSender::configPath()));

  // The configuration file is removed so its reappearance proves the second launch wrote it from
  // the stored answer.
  QFile::remove(UsageDataSender::configPath());
  auto controller = launch();
  EXPECT_FALSE(consentShown());
  // The answer 0 makes the configuration at the start.
  EXPECT_TRUE(QFile::exists(UsageDataSender::configPath()));

  // The more ball's "Usage Reporting..." shows the window again, with the stored answer.
  MoreBall *ball = controller->launcher().moreBall();
  ASSERT_TRUE(ball);
  ASSERT_TRUE(ball->usageReportingButton());
  ball->usageReportingButton()->click();
  ASSERT_TRUE(consentShown());
  // The box now shows the stored 0 rather than the preselected default.
  EXPECT_FALSE(usage.usageWindow()->findChild<QCheckBox *>()->isChecked());
  for (auto *button : usage.usageWindow()->findChildren<QPushButton *>())
    if (button->accessibleName() == "More Info") button->click();
  ASSERT_TRUE(usage.usageDetailsWindow());
  EXPECT_TRUE(usage.usageDetailsWindow()->isVisible());
  EXPECT_TRUE(test::saveScreenshot(*usage.usageDetailsWindow(), "UsageDetails"));
  usage.closeUsageDetail();
}

}  // namespace
}  // namespace vesk
