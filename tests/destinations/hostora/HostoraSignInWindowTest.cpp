// The account window run for a share: the share manager's thread waits while the user signs in on
// the GUI thread; the wait ends when the window ends for any reason, and quitting never hangs.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>
#include <QLineEdit>
#include <QApplication>
#include <QCloseEvent>
#include <qpa/qwindowsysteminterface.h>

#include "core/NotificationNames.h"
#include "destinations/BuiltinDestinations.h"
#include "destinations/hostora/HostoraProfile.h"
#include "destinations/hostoraaccount/HostoraAccount.h"
#include "sharing/ProfileLoader.h"
#include "sharing/ProfileManager.h"
#include "sharing/ShareHandlerRegistry.h"
#include "sharing/ShareManager2.h"
#include "support/FolderContents.h"
#include "support/Wait.h"
#include "support/destinations/AccountWindowDriving.h"
#include "support/destinations/HostoraDestinationTestBed.h"
#include "support/sharing/ShareNotificationRecorder.h"

namespace vesk {
namespace {

using test::kEmail;
using test::kPassword;
using test::kUserName;

class HostoraSignInWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(registerBuiltinDestinations(loader, registry));
    profiles = std::make_unique<ProfileManager>(loader);
    manager = std::make_unique<ShareManager2>(*profiles, registry,
                                              [](const QString &, const QString &) {});
    // Alice's button, whose password is nowhere: sharing asks for it.
    auto profile = test::HostoraDestinationTestBed::profile(kEmail);
    guid = profiles->registerShareProfile(profile);
  }
  void TearDown() override { QApplication::closeAllWindows(); }

  CaptureInfo::Ptr capture() {
    auto made = t.pngCapture();
    made->setProfileGUID(guid);
    made->setProfileDictionary(ProfileManager::dictionaryFromProfile(*profiles->profileForGUID(guid)));
    return made;
  }

  // The window shows at once, greyed while the service is asked; it waits for the user once it runs.
  static bool windowWaitsForTheUser() {
    return test::visibleAccountWindow() && test::visibleAccountWindow()->isRunning();
  }

  bool finished(const test::ShareNotificationRecorder &recorder) {
    for (const Notification &note : recorder.notifications())
      if (note.name == SHShareCompletedSuccessfully || note.name == SHShareFailed) return true;
    return false;
  }

  test::HostoraDestinationTestBed t;
  ProfileLoader loader;
  ShareHandlerRegistry registry;
  std::unique_ptr<ProfileManager> profiles;
  std::unique_ptr<ShareManager2> manager;
  QString guid;
};

TEST_F(HostoraSignInWindowTest, TheUserSignsInWhileTheShareWaitsAndTheShareGoesOn) {
  test::ShareNotificationRecorder recorder({SHShareCompletedSuccessfully, SHShareFailed});
  bool sawLogInMode = false;
  test::whenReady(windowWaitsForTheUser, [&] {
    HostoraAccount *window = test::visibleAccountWindow();
    sawLogInMode = window->form().mode() == HostoraAccountMode::LogIn;
    EXPECT_EQ(test::control<QLineEdit>(window, "Email")->text(), kEmail);
    test::type(window, "Password", kPassword);
    window->findChild<QCheckBox *>("storePasswordInKeychain")->setChecked(false);
    test::press(window, "Login");
  });
  auto shared = capture();
  manager->share(shared);
  ASSERT_TRUE(test::waitUntil([&] { return finished(recorder); }));
  EXPECT_TRUE(sawLogInMode);
  ASSERT_EQ(recorder.names(), QStringList{SHShareCompletedSuccessfully});
  EXPECT_TRUE(shared->url().startsWith("http://hostora.test/m/"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), shared->url());
  EXPECT_FALSE(test::visibleAccountWindow());
  // The sign-in is kept for the button's next share, in memory only.
  auto stored = std::dynamic_pointer_cast<HostoraProfile>(profiles->profileForGUID(guid));
  EXPECT_EQ(stored->userName(), kUserName);
  EXPECT_TRUE(test::holdsNoSecret(t.everyFileOfTheHome(), {kPassword.toUtf8()}));
}

TEST_F(HostoraSignInWindowTest, AWindowClosedByTheApplicationEndsTheShareAsACancelledLogin) {
  test::ShareNotificationRecorder recorder({SHShareCompletedSuccessfully, SHShareFailed});
  test::whenReady(windowWaitsForTheUser, [] { test::visibleAccountWindow()->close(); });
  manager->share(capture());
  ASSERT_TRUE(test::waitUntil([&] { return finished(recorder); }));
  ASSERT_EQ(recorder.names(), QStringList{SHShareFailed});
  EXPECT_EQ(test::shareErrorOf(recorder.notifications()[0]).kind, ShareError::Kind::LoginCancelled);
  EXPECT_TRUE(t.bed.fake.mediaSets().empty());
}

// Quitting while the share waits for the window: the application's loop ends, the share manager
// goes, and nothing hangs.
TEST_F(HostoraSignInWindowTest, QuittingWhileTheWindowIsOpenDoesNotHang) {
  test::ShareNotificationRecorder recorder({SHShareCompletedSuccessfully, SHShareFailed});
  test::whenReady(windowWaitsForTheUser, [] { QApplication::quit(); });
  QTimer::singleShot(0, qApp, [this] { manager->share(capture()); });
  QApplication::exec();
  manager.reset();  // joins the share thread
  ASSERT_EQ(recorder.names(), QStringList{SHShareFailed});
  EXPECT_FALSE(test::visibleAccountWindow());
}

// Quit on the window's sign-up sheet asks the application to quit. A window that will not close
// (work it would lose) keeps the application running, and the next share that needs a sign-in
// gets its window as the first did.
TEST_F(HostoraSignInWindowTest, AQuitThatDidNotHappenLeavesTheNextSignInItsWindow) {
  class KeepsTheApplication : public QWidget {
   public:
    int closesRefused = 0;

   protected:
    void closeEvent(QCloseEvent *event) override {
      ++closesRefused;
      event->ignore();
    }
  } keeps;
  keeps.show();
  test::ShareNotificationRecorder recorder({SHShareCompletedSuccessfully, SHShareFailed});
  test::whenReady(windowWaitsForTheUser, [] {
    HostoraAccount *window = test::visibleAccountWindow();
    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
        window->windowHandle());
    test::press(test::sheetNamed(window, "SignUpOrQuit"), "Quit");
  });
  // Once the first share has ended and the application's windows were asked to close, the second
  // share: the user signs in, and the application's loop ends with it.
  test::whenReady([&] { return recorder.count() == 1 && keeps.closesRefused > 0; }, [&] {
    manager->share(capture());
    test::whenReady(windowWaitsForTheUser, [] {
      HostoraAccount *window = test::visibleAccountWindow();
      test::type(window, "Password", kPassword);
      window->findChild<QCheckBox *>("storePasswordInKeychain")->setChecked(false);
      test::press(window, "Login");
    });
    test::whenReady([&] { return recorder.count() == 2; }, [] { QApplication::exit(0); });
  });
  QTimer limit;  // keeps a broken build from hanging
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &limit, [] { QApplication::exit(1); });
  limit.start(test::scaledMs(60000));
  QTimer::singleShot(0, qApp, [this] { manager->share(capture()); });
  EXPECT_EQ(QApplication::exec(), 0) << "the shares did not end";
  ASSERT_EQ(recorder.names(), (QStringList{SHShareFailed, SHShareCompletedSuccessfully}));
  EXPECT_EQ(test::shareErrorOf(recorder.notifications()[0]).kind, ShareError::Kind::LoginCancelled);
  EXPECT_EQ(t.bed.fake.mediaSets().size(), 1u);
}

}  // namespace
}  // namespace vesk
