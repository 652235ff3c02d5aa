// The first start of the controller against the loopback fake of the hosting service: the
// introduction and the account window come before the set-up, their account becomes the default
// one and the default share button's, and the set-up completes; quitting from the window or going
// on without Internet are the other ways out.

#include <gtest/gtest.h>

#include <QDir>
#include <QDialog>
#include <QApplication>
#include <QAbstractButton>
#include <QTimer>

#include "FakeHotKeys.h"
#include "NoProxyPrompt.h"
#include "core/DefaultsKeys.h"
#include "destinations/hostora/HostoraProfile.h"
#include "destinations/hostoraaccount/HostoraAccount.h"
#include "hosting/MasterHostoraInfo.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "sharing/ButtonConfigManager.h"
#include "sharing/ProfileManager.h"
#include "shell/OrvaneController.h"
#include "support/FolderContents.h"
#include "support/Wait.h"
#include "support/destinations/AccountWindowDriving.h"
#include "support/destinations/HostoraDestinationTestBed.h"
#include <qpa/qwindowsysteminterface.h>

namespace vesk {
namespace {

using test::control;
using test::press;
using test::type;
using test::whenReady;

using test::NoPrompt;

class FirstRunTest : public ::testing::Test {
 protected:
  void TearDown() override { QApplication::closeAllWindows(); }

  void launch() {
    UserDefaults &defaults = UserDefaults::standard();
    ASSERT_TRUE(OrvaneController::initialize(defaults, false));
    controller = std::make_unique<OrvaneController>(OrvaneController::Environment{
        defaults, hotKeys, prompt, [] { return false; }, [] {}});
    controller->applicationDidFinishLaunching();
  }

  // The introduction shows first; Skip turns it into the account window, whose run `act` fills.
  void skipIntroductionThen(std::function<void(HostoraAccount &)> act) {
    whenReady([] { return test::visibleAccountWindow() && test::visibleAccountWindow()->tutorialIsShowing(); },
              [this, act] {
                introductionShown = true;
                EXPECT_FALSE(controller->isSetUp());
                EXPECT_TRUE(hotKeys.registered.isEmpty());
                press(test::visibleAccountWindow(), "Skip");
                whenReady([] { return test::visibleAccountWindow() && test::visibleAccountWindow()->isRunning(); },
                          [act] { act(*test::visibleAccountWindow()); });
              });
  }

  std::shared_ptr<HostoraProfile> defaultButtonProfile() {
    const QList<ButtonModel> buttons = ButtonConfigManager::sharedButtonConfigManager().buttons();
    if (buttons.isEmpty()) return nullptr;
    return std::dynamic_pointer_cast<HostoraProfile>(
        controller->profileManager().profileForGUID(buttons.first().profileGuid()));
  }

  test::HostoraDestinationTestBed t;
  test::FakeHotKeys hotKeys;
  NoPrompt prompt;
  std::unique_ptr<OrvaneController> controller;
  bool introductionShown = false;
};

TEST_F(FirstRunTest, CreatingAnAccountMakesItTheDefaultAndTheSetUpCompletes) {
  const QString email = test::HostoraDestinationTestBed::uniqueEmail("newcomer");
  t.savedPasswords.append(email);
  skipIntroductionThen([email](HostoraAccount &window) {
    EXPECT_EQ(window.form().mode(), HostoraAccountMode::Create);
    EXPECT_FALSE(control<QAbstractButton>(&window, "Cancel"));
    type(&window, "Email", email);
    type(&window, "Display Name", "Newcomer");
    type(&window, "Password", "first-secret");
    press(&window, "Create");
  });
  launch();
  ASSERT_TRUE(test::waitUntil([this] { return controller->isSetUp(); }));
  EXPECT_TRUE(introductionShown);

  EXPECT_EQ(UserDefaults::standard().stringForKey(OvlUDMasterHRAccount), email);
  EXPECT_EQ(MasterHostoraInfo::sharedMasterInfo().defaultAccountInfo().value("userName"), "Newcomer");
  // Counted once the launcher's splash is over.
  EXPECT_TRUE(test::waitUntil([] { return UserDefaults::standard().integerForKey(OvlUDLaunchCount) == 1; }));
  EXPECT_TRUE(hotKeys.registered.contains(1));
  EXPECT_EQ(t.storedPassword(email), QString("first-secret"));
  ASSERT_TRUE(t.bed.fake.user("Newcomer"));
  EXPECT_TRUE(t.bed.fake.user("Newcomer")->activated);

  // The default share button shares with that account, already signed in.
  auto button = defaultButtonProfile();
  ASSERT_TRUE(button);
  EXPECT_EQ(button->userEmailAddress(), email);
  EXPECT_EQ(button->userName(), "Newcomer");
  EXPECT_FALSE(button->authCode().isEmpty());
  EXPECT_FALSE(test::visibleAccountWindow());
  // Nothing of the account's secrets is in a file.
  EXPECT_TRUE(
      test::holdsNoSecret(t.everyFileOfTheHome(), {"first-secret", button->authCode().toUtf8()}));
}

TEST_F(FirstRunTest, SigningInToAnAccountMakesItTheDefault) {
  const QString email = test::HostoraDestinationTestBed::uniqueEmail("returning");
  t.bed.fake.addUser("returning", email, "older-secret");
  t.savedPasswords.append(email);
  skipIntroductionThen([email](HostoraAccount &window) {
    press(&window, "Sign In");
    type(&window, "Email", email);
    type(&window, "Password", "older-secret");
    press(&window, "Login");
  });
  launch();
  ASSERT_TRUE(test::waitUntil([this] { return controller->isSetUp(); }));
  EXPECT_EQ(UserDefaults::standard().stringForKey(OvlUDMasterHRAccount), email);
  auto button = defaultButtonProfile();
  ASSERT_TRUE(button);
  EXPECT_EQ(button->userName(), "returning");
  EXPECT_EQ(t.storedPassword(email), QString("older-secret"));
}

TEST_F(FirstRunTest, QuitFromTheCloseSheetEndsTheFirstRunWithoutSetUp) {
  skipIntroductionThen([](HostoraAccount &window) {
    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
        window.windowHandle());
    press(test::sheetNamed(&window, "SignUpOrQuit"), "Quit");
  });
  // The application runs as the program's does, until the sheet's Quit ends it.
  QTimer::singleShot(0, qApp, [this] { launch(); });
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_FALSE(controller->isSetUp());
  // The program's end follows: the controller goes, and its first run with it.
  controller.reset();
  EXPECT_FALSE(UserDefaults::standard().objectForKey(OvlUDLaunchCount).isValid());
  EXPECT_TRUE(hotKeys.registered.isEmpty());
}

TEST_F(FirstRunTest, WithoutInternetSkipGoesOnWithoutAnAccount) {
  t.network->online = false;
  skipIntroductionThen([](HostoraAccount &window) {
    QDialog *sheet = test::sheetNamed(&window, "internetUnreachablePanel");
    ASSERT_TRUE(sheet);
    press(sheet, "Skip");
  });
  launch();
  ASSERT_TRUE(test::waitUntil([this] { return controller->isSetUp(); }));
  EXPECT_FALSE(UserDefaults::standard().objectForKey(OvlUDMasterHRAccount).isValid());
  // Counted once the launcher's splash is over.
  EXPECT_TRUE(test::waitUntil([] { return UserDefaults::standard().integerForKey(OvlUDLaunchCount) == 1; }));
  auto button = defaultButtonProfile();
  ASSERT_TRUE(button);
  EXPECT_TRUE(button->userEmailAddress().isEmpty());
}

}  // namespace
}  // namespace vesk
