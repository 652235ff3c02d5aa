// The more ball's "Hosting Account..." in the built program, against the loopback fake of the
// hosting service: signing in to another account makes it the default; giving up keeps the old one
// and shows the ball again. Driven over AT-SPI by the controls' names.
#include <gtest/gtest.h>

#include <QUuid>

#include "sharing/PasswordKeeper.h"
#include "support/SanitizerSkips.h"
#include "support/Wait.h"
#include "support/hosting/HostoraTestBed.h"
#include "support/program/VeskDriver.h"

namespace {

using vesk::test::HostoraTestBed;
using vesk::test::waitFor;

class HostingAccountProgram : public vesk::test::VeskDriver {
 protected:
  void SetUp() override {
    if (vesk::test::kThreadSanitizer) GTEST_SKIP() << vesk::test::kNoSystemNameLookup;
    email = QStringLiteral("other-%1@example.com")
                .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).left(8));
    QVariantMap preferences = bed.programPreferences();
    preferences.insert("LaunchCount", 1);
    preferences.insert("MasterHRAccount", "first@example.com");
    writePrefs(preferences);
  }

  void TearDown() override {
    VeskDriver::TearDown();
    vesk::PasswordKeeper::deleteKeychainItemFor(
        vesk::PasswordKeeper::generateKeychainIdentifier({}, email, "Hostora"));
  }

  void openHostingAccount() {
    ASSERT_EQ(atspi({"press", "Vesk Launcher"}), 0);
    ASSERT_EQ(atspi({"press", "More"}), 0);
    ASSERT_TRUE(waitFor([&] { return windowShowing("Vesk Menu"); }));
    ASSERT_EQ(atspi({"press", "Preferences"}), 0);
    ASSERT_EQ(atspi({"press", "Hosting Account..."}), 0);
    ASSERT_TRUE(waitForControl("Login")) << "no account window";
  }

  HostoraTestBed bed;
  QString email;
};

TEST_F(HostingAccountProgram, SigningInToAnotherAccountMakesItTheDefault) {
  bed.fake.addUser("other", email, "other-secret-5");
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  openHostingAccount();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_FALSE(windowShowing("Vesk Menu")) << "the ball hides while the account window runs";
  ASSERT_EQ(atspi({"set", "Email", email}), 0);
  ASSERT_EQ(atspi({"set", "Password", "other-secret-5"}), 0);
  ASSERT_EQ(atspi({"press", "Login"}), 0);
  EXPECT_TRUE(waitFor([&] { return prefs().value("MasterHRAccount").toString() == email; }, 30000))
      << prefs().value("MasterHRAccount").toString().toStdString();
  EXPECT_TRUE(waitFor([&] { return !windowShowing("Hostora Account"); }));
  EXPECT_FALSE(windowShowing("Vesk Menu")) << "an account chosen closes the ball";
}

// A first start that went on without an account (the service could not be reached) signs in
// later from the more ball.
TEST_F(HostingAccountProgram, WithoutAnAccountSigningInMakesTheFirstDefault) {
  bed.fake.addUser("later", email, "later-secret-3");
  writePrefs({{"LaunchCount", 1},
              {"HostoraAPI", bed.endpoint()},
              {"HostoraAPIKey", bed.fake.options().apiKey},
              {"HostoraSecretKey", bed.fake.options().secretKey}});
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  openHostingAccount();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(atspi({"set", "Email", email}), 0);
  ASSERT_EQ(atspi({"set", "Password", "later-secret-3"}), 0);
  ASSERT_EQ(atspi({"press", "Login"}), 0);
  EXPECT_TRUE(waitFor([&] { return prefs().value("MasterHRAccount").toString() == email; }, 30000))
      << log().constData();
}

TEST_F(HostingAccountProgram, GivingUpKeepsTheDefaultAndShowsTheBallAgain) {
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  openHostingAccount();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(atspi({"press", "Cancel"}), 0);
  EXPECT_TRUE(waitFor([&] { return windowShowing("Vesk Menu"); }));
  EXPECT_EQ(prefs().value("MasterHRAccount").toString(), "first@example.com");
}

}  // namespace
