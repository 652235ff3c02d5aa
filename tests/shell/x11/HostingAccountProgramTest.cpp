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

  // The account's e-mail and `password` in the sign-in form, as a screen reader puts them there.
  void fillIn(const QString &password) {
    ASSERT_EQ(atspi({"set", "Email", email}), 0);
    ASSERT_EQ(atspi({"set", "Password", password}), 0);
  }

  // The signed-in account became the default one.
  bool becameTheDefault() {
    return waitFor([&] { return prefs().value("MasterHRAccount").toString() == email; }, 30000);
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
  fillIn("other-secret-5");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(atspi({"press", "Login"}), 0);
  EXPECT_TRUE(becameTheDefault())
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
  fillIn("later-secret-3");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(atspi({"press", "Login"}), 0);
  EXPECT_TRUE(becameTheDefault())
      << log().constData();
}

// Return in a field signs in, as the window's default button does.
TEST_F(HostingAccountProgram, ReturnInThePasswordFieldSignsIn) {
  bed.fake.addUser("other", email, "other-secret-5");
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  openHostingAccount();
  ASSERT_FALSE(HasFatalFailure());
  fillIn("other-secret-5");
  ASSERT_FALSE(HasFatalFailure());
  click(controlCentre("Password", "password text"));
  ASSERT_TRUE(waitFor([&] { return focusedControl() == "Password"; })) << focusedControl().toStdString();
  xdotool({"key", "Return"});
  EXPECT_TRUE(becameTheDefault())
      << log().right(3000).constData();
  EXPECT_TRUE(waitFor([&] { return !windowShowing("Hostora Account"); }));
}

// The window opens busy while the program asks the service, so no control had the keys: once it
// is usable the sign-in's e-mail field has them, and what the user types replaces the address
// filled in, with a window manager and without one.
class FirstFieldAccountProgram : public HostingAccountProgram,
                                 public ::testing::WithParamInterface<bool> {};

TEST_P(FirstFieldAccountProgram, TheEmailFieldHasTheKeysOnceTheWindowIsUsable) {
  if (GetParam()) startWindowManager();
  ASSERT_FALSE(HasFatalFailure());
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  openHostingAccount();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitFor([&] { return shownControl("Login").enabled; }));
  EXPECT_TRUE(waitFor([&] { return focusedControl() == "Email"; }))
      << focusedControl().toStdString();
  keepScreenshot(steadyWindowFrame("Hostora Account"), GetParam()
                                                           ? "HostingAccount-keys-openbox.png"
                                                           : "HostingAccount-keys-Xvfb.png");
  xdotool({"type", "--delay", "30", email});
  EXPECT_TRUE(waitFor([&] { return shownTexts("Email").contains(email); }))
      << shownTexts("Email").join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutAWindowManager, FirstFieldAccountProgram,
                         ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Openbox" : "NoManager"; });

// A service that takes its calls and never answers: the account window shows at once, greyed while
// the program waits, and once the wait is over the no-Internet sheet comes up on the window, with a
// window manager placing the windows and without one.
class SilentServiceAccountProgram : public HostingAccountProgram,
                                    public ::testing::WithParamInterface<bool> {};

TEST_P(SilentServiceAccountProgram, TheWindowShowsAtOnceAndTheNoInternetSheetOnIt) {
  if (GetParam()) startWindowManager();
  ASSERT_FALSE(HasFatalFailure());
  vesk::test::FakeFault stall;
  stall.method = QStringLiteral("Hostora.Admin.Account.GetCountryList");
  stall.kind = vesk::test::FakeFault::Kind::Stall;
  stall.stallMs = 120'000;
  stall.times = 10;
  bed.fake.injectFault(stall);
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  openHostingAccount();
  ASSERT_FALSE(HasFatalFailure());
  // Shown while the service still holds the call: the sheet only comes once the program gives up.
  ASSERT_TRUE(waitFor([&] { return !bed.fake.requestsFor(stall.method).empty(); }));
  EXPECT_FALSE(windowShowing("No Internet Connection"));
  EXPECT_FALSE(shownControl("Login").enabled) << "not greyed while the service is asked";
  keepScreenshot(steadyWindowFrame("Hostora Account"),
                 GetParam() ? "HostingAccount-waiting-openbox.png" : "HostingAccount-waiting-Xvfb.png");

  ASSERT_TRUE(waitFor([&] { return windowShowing("No Internet Connection"); }, 60000))
      << log().right(3000).constData();
  const QRect window = steadyWindowFrame("Hostora Account");
  const QRect sheet = steadyWindowFrame("No Internet Connection");
  EXPECT_TRUE(window.contains(sheet.center()))
      << "sheet at " << sheet.x() << "," << sheet.y() << " window at " << window.x() << ","
      << window.y() << " " << window.width() << "x" << window.height();
  keepScreenshot(window.united(sheet), GetParam() ? "HostingAccount-no-internet-openbox.png"
                                                  : "HostingAccount-no-internet-Xvfb.png");
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutAWindowManager, SilentServiceAccountProgram,
                         ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Openbox" : "NoManager"; });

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
