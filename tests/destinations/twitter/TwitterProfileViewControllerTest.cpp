// The Twitter setup pane, offscreen: the PIN authorisation against the fake (the page opened, the
// token stored under the account), its alerts, verify, and the result profile after an account
// change; the pane is rendered for a person to look at.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "NamedChild.h"
#include "destinations/twitter/TwitterProfileViewController.h"
#include "destinations/twitter/TwitterShareHandler.h"
#include "hosting/MasterHostoraInfo.h"
#include "log/HVLog.h"
#include "sharing/PasswordKeeper.h"
#include "support/FolderContents.h"
#include "support/Screenshots.h"
#include "support/Wait.h"
#include "support/destinations/TwitterTestBed.h"
#include "support/sharing/ShareHandlerHarness.h"

namespace vesk {
namespace {

using test::named;

// The pane is created inside each test, after the test has set the default Hostora e-mail, so the
// pane starts from that e-mail.
class TwitterProfileViewControllerTest : public ::testing::Test {
 protected:
  void click(const char *name) {
    auto *button = named<QPushButton>(pane->view(), name);
    // A missing button fails with its name; the fatal assertion leaves only this helper, and the
    // test goes on.
    ASSERT_TRUE(button) << name;
    button->click();
  }
  // Tests delete each alert after checking it, so the next lookup by object name finds the new
  // one.
  QMessageBox *alert() { return pane->view()->findChild<QMessageBox *>("TwitterAlert"); }
  // Both clicks start network work, so each is followed by a wait until the pane is idle before
  // the next step.
  void authorizeWithPin(const QString &pin) {
    click("Get Twitter PIN");
    ASSERT_TRUE(test::waitUntil([&] { return !pane->isWorking(); }));
    named<QLineEdit>(pane->view(), "PIN")->setText(pin);
    click("Authorize");
    ASSERT_TRUE(test::waitUntil([&] { return !pane->isWorking(); }));
  }
  std::optional<QString> item(const QString &user) {
    const auto found = PasswordKeeper::passwordForHost(bed.twitter->hostAndPort(), user, "Twitter");
    return found ? *found : std::nullopt;
  }

  test::TwitterTestBed bed;
  std::unique_ptr<TwitterProfileViewController> pane;
};

TEST_F(TwitterProfileViewControllerTest, ThePinAuthorisesTheAccountAndStoresItsToken) {
  const QString email = QStringLiteral("a@b.c");
  MasterHostoraInfo::sharedMasterInfo().setDefaultEmailAddress(email);
  bed.forgetLater("43|" + email);
  // Any item left from an earlier run is deleted, so the value checked below comes from this
  // authorisation.
  PasswordKeeper::deleteKeychainItemFor(PasswordKeeper::generateKeychainIdentifier(
      bed.twitter->hostAndPort(), "43|" + email, "Twitter"));
  bed.twitter->setAccessTokenReply(
      "oauth_token=AT&oauth_token_secret=AS&user_id=42&screen_name=bob&user_id=43");
  pane = std::make_unique<TwitterProfileViewController>();
  pane->view()->resize(460, 260);
  test::saveScreenshot(*pane->view(), "twitter-pane-login");

  authorizeWithPin("1234");
  // Only the request token goes into the opened page.
  EXPECT_EQ(bed.openedPages(), QStringList{"https://twitter.test/oauth/authorize?oauth_token=RT"});
  EXPECT_FALSE(alert());
  EXPECT_TRUE(pane->showsAuthenticationInfo());
  EXPECT_EQ(pane->twitterProfile()->userId(), "43");
  EXPECT_EQ(pane->twitterProfile()->screenName(), "bob");
  // Right after the PIN only the token is stored, so the code field is empty.
  EXPECT_EQ(item("43|" + email), "AT&AS&");
  // The real picture follows.
  ASSERT_TRUE(test::waitUntil(
      [&] { return pane->twitterProfile()->userIcon().pixelColor(5, 5) == QColor(29, 161, 242); }));
  EXPECT_TRUE(named<QLineEdit>(pane->view(), "PIN")->text().isEmpty());
  test::saveScreenshot(*pane->view(), "twitter-pane-authorized");
}

TEST_F(TwitterProfileViewControllerTest, ItsAlertsSayWhatIsMissing) {
  MasterHostoraInfo::sharedMasterInfo().setDefaultEmailAddress({});
  pane = std::make_unique<TwitterProfileViewController>();
  // Authorize before any PIN request gives the general "Twitter Error".
  click("Authorize");
  ASSERT_TRUE(alert());
  EXPECT_EQ(alert()->windowTitle(), "Twitter Error");
  delete alert();

  click("Get Twitter PIN");
  ASSERT_TRUE(test::waitUntil([&] { return !pane->isWorking(); }));
  // After a PIN request, Authorize with an empty PIN field gives "Missing PIN".
  click("Authorize");
  ASSERT_TRUE(alert());
  EXPECT_EQ(alert()->windowTitle(), "Missing PIN");
  delete alert();

  // Without a Hostora e-mail no keyring item can be named.
  ASSERT_TRUE(pane->twitterProfile()->hostoraEmailAddress().isEmpty());
  // With no Hostora e-mail the accepted PIN cannot be stored, so the pane reports a keyring error
  // and takes no user id.
  authorizeWithPin("1234");
  ASSERT_TRUE(alert());
  EXPECT_EQ(alert()->windowTitle(), "Keychain Error");
  EXPECT_EQ(alert()->text(),
            "Vesk requires that you save your Twitter authorization to your Keychain.");
  EXPECT_TRUE(pane->twitterProfile()->userId().isEmpty());
  delete alert();

  // The fake refuses this PIN.
  authorizeWithPin("9999");
  ASSERT_TRUE(alert());
  EXPECT_EQ(alert()->windowTitle(), "PIN not Accepted");
  delete alert();

  // With the network offline, the PIN request fails before anything is sent and the alert asks to
  // check the connection.
  bed.hosting.network->online = false;
  click("Get Twitter PIN");
  ASSERT_TRUE(alert());
  EXPECT_EQ(alert()->windowTitle(), "Connection Problem");
  EXPECT_EQ(alert()->text(),
            "Vesk cannot connect to Twitter. Try checking your Internet connection.");

  // verify lists both missing pieces, Twitter first and Hostora second.
  const auto errors = pane->verify();
  ASSERT_FALSE(errors);
  EXPECT_EQ(
      errors.error(),
      (QStringList{"You need to authorize Twitter before creating this button.",
                   "You must login or create your Hostora account before creating this button."}));
}

TEST_F(TwitterProfileViewControllerTest, ChangingTheHostoraAccountKeepsTheButtonTweeting) {
  auto profile = bed.profile("43", false);
  bed.authorize(*profile);
  pane = std::make_unique<TwitterProfileViewController>();
  // An authorised profile shows its account and carries the stored Hostora code.
  pane->updateViewWithProfile(profile, ButtonModel());
  EXPECT_TRUE(pane->showsAuthenticationInfo());
  ASSERT_TRUE(pane->hostoraAuthInfo());
  EXPECT_FALSE(pane->hostoraAuthInfo()->value("authCode").toString().isEmpty());

  const QString newEmail = test::HostoraDestinationTestBed::uniqueEmail("moved");
  bed.forgetLater("43|" + newEmail);
  // A new sign-in moves the keyring item to "43|" plus the new e-mail, keeping the token and
  // adding the new code.
  pane->hostoraLoginEnded(QVariantMap{{"emailAddress", newEmail}, {"authCode", "NEWCODE"}});
  ASSERT_TRUE(pane->verify());
  auto result = std::static_pointer_cast<TwitterProfile>(pane->resultProfile());
  EXPECT_EQ(result->hostoraEmailAddress(), newEmail);
  EXPECT_EQ(result->userId(), "43");
  EXPECT_EQ(item("43|" + newEmail), "AT&AS&NEWCODE");

  TwitterShareHandler handler;
  test::ShareHandlerHarness harness;
  auto capture = bed.hosting.pngCapture();
  capture->setProfileSpecificInfo({{"tweet", "still here"}, {"mediaSetId", "1"}});
  // The share reads the token under the new keyring name, so its success shows the move took
  // effect.
  const auto outcome = harness.share(handler, capture, result);
  EXPECT_TRUE(outcome.succeeded) << qPrintable(outcome.error.value("errorTitle").toString());
  test::saveScreenshot(*pane->view(), "twitter-pane-accounts");

  // Cancelling the sign-in clears the account; verify says so.
  pane->hostoraLoginEnded(std::nullopt);
  const auto errors = pane->verify();
  ASSERT_FALSE(errors);
  EXPECT_EQ(
      errors.error(),
      QStringList{"You must login or create your Hostora account before creating this button."});
}

// Every log flag is switched on for the run, and the earlier flags are restored after the share.
TEST_F(TwitterProfileViewControllerTest, NoTokenSecretOrPinReachesTheLogsTheProfileOrTheCapture) {
  const std::uint32_t savedFlags = gLogFlags.exchange(~0u);
  const QString email = test::HostoraDestinationTestBed::uniqueEmail("quiet");
  MasterHostoraInfo::sharedMasterInfo().setDefaultEmailAddress(email);
  bed.forgetLater("43|" + email);
  // The fake accepts only this PIN and this token pair, so each secret in the list below is one
  // the run really used.
  bed.twitter->setPin("73519");
  bed.twitter->setAccessTokenReply(
      "oauth_token=TOKENqq81&oauth_token_secret=SECRETzz27&user_id=43&screen_name=bob");
  bed.twitter->setAccessToken("TOKENqq81", "SECRETzz27");
  pane = std::make_unique<TwitterProfileViewController>();
  authorizeWithPin("73519");
  ASSERT_TRUE(pane->showsAuthenticationInfo());
  pane->hostoraLoginEnded(QVariantMap{{"emailAddress", email}, {"authCode", "CODEkk55"}});
  auto result = std::static_pointer_cast<TwitterProfile>(pane->resultProfile());
  TwitterShareHandler handler;
  test::ShareHandlerHarness harness;
  auto capture = bed.hosting.pngCapture();
  capture->setProfileSpecificInfo({{"tweet", "quiet"}, {"mediaSetId", "1"}});
  ASSERT_TRUE(harness.share(handler, capture, result).succeeded);
  gLogFlags = savedFlags;

  const QByteArray logs = bed.hosting.everyFileOfTheHome();
  // The calls were logged (so the check below looks at real log lines).
  EXPECT_TRUE(logs.contains("/statuses/update.xml"));
  // "RTS" is the request token secret the fake hands out; the list covers both token pairs, the
  // PIN and the Hostora code.
  const QByteArrayList secrets = {"TOKENqq81", "SECRETzz27", "RTS", "73519", "CODEkk55"};
  EXPECT_TRUE(test::holdsNoSecret(logs, secrets));
  // The same search covers the logs, the saved profile and the capture's info.
  EXPECT_TRUE(test::holdsNoSecret(result->serializeToDictionary(), secrets));
  EXPECT_TRUE(test::holdsNoSecret(capture->profileSpecificInfo(), secrets));
}

}  // namespace
}  // namespace vesk
