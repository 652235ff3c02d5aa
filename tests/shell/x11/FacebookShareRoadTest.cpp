// The Facebook button of the built program, written beforehand (a signed-in Facebook session and
// the Hostora account it shares through, the session secret and the sign-in code in the keyring),
// pressed in the image editor: the post sheet comes up while the capture uploads to the hosting
// fake, the user types a title and presses Share, and the stream post with the capture's link is
// published at the Facebook fake, signed with the session secret; the capture keeps the post's
// permalink. Deleted in the history window, the capture goes from the hosting service.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "destinations/facebook/FacebookProfile.h"
#include "destinations/facebook/FacebookServiceSettings.h"
#include "sharing/PasswordKeeper.h"
#include "support/FolderContents.h"
#include "support/SanitizerSkips.h"
#include "support/Wait.h"
#include "support/destinations/FakeFacebookService.h"
#include "support/destinations/ProgramButton.h"
#include "support/hosting/HostoraTestBed.h"
#include "support/net/LocalCertificateAuthority.h"
#include "support/program/VeskDriver.h"

namespace {

using vesk::FacebookProfile;
using vesk::PasswordKeeper;
using vesk::test::kEmail;
using vesk::test::waitFor;

class FacebookShareRoad : public vesk::test::VeskDriver {
 protected:
  void SetUp() override {
    // The share checks the network through the system name lookup first.
    if (vesk::test::kThreadSanitizer) GTEST_SKIP() << vesk::test::kNoSystemNameLookup;
    vesk::test::FakeFacebookService::Options options;
    options.tls = authority.issueServerCertificate("facebook", {"localhost"}, {"127.0.0.1"});
    facebook = std::make_unique<vesk::test::FakeFacebookService>(options);
  }
  void TearDown() override {
    VeskDriver::TearDown();
    if (!facebook) return;  // skipped before the fake started
    (void)PasswordKeeper::deleteKeychainItemFor(PasswordKeeper::generateKeychainIdentifier(
        facebook->hostAndPort(), keyringUser(), FacebookProfile::kShareType));
  }
  QString keyringUser() const { return facebook->options().uid + '|' + kEmail; }

  // As the sharing set-up leaves it after the Facebook login: the button of user 100 with the
  // session key, sharing through alice's Hostora account; alice's sign-in code and the session
  // secret in one keyring item.
  void setUpFacebookButton() {
    const auto &options = facebook->options();
    auto profile = std::make_shared<FacebookProfile>();
    profile->setHostoraEmailAddress(kEmail);
    profile->setFacebookUserID(options.uid);
    profile->setFacebookSessionkey(options.sessionKey);
    profile->setFacebookUserName("Ann");
    ASSERT_FALSE(vesk::test::addProgramButton(environment(), profile, "Facebook").isEmpty());
    ASSERT_TRUE(PasswordKeeper::savePasswordToKeychain(
        hosting.fake.authCodeFor(vesk::test::kUserName) + '&' + options.sessionSecret,
        facebook->hostAndPort(), keyringUser(), FacebookProfile::kShareType));

    using S = vesk::FacebookServiceSettings;
    QVariantMap preferences = hosting.programPreferences();
    preferences.insert(S::kAPIHostKey, facebook->hostAndPort());
    preferences.insert(S::kLoginHostKey, facebook->hostAndPort());
    preferences.insert(S::kWebHostKey, "facebook.test");
    preferences.insert(S::kAPIKeyKey, options.apiKey);
    preferences.insert(S::kSecretKeyKey, options.appSecret);
    preferences.insert(S::kCACertificatesKey, authority.certificateFile());
    addPrefs(preferences);
  }

  QTemporaryDir certificates;
  vesk::test::LocalCertificateAuthority authority{certificates.path()};
  std::unique_ptr<vesk::test::FakeFacebookService> facebook;
  vesk::test::HostoraTestBed hosting;
};

TEST_F(FacebookShareRoad, ThePostSheetUploadsTheCaptureAndPublishesTheStreamPost) {
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  stopVesk();
  setUpFacebookButton();
  ASSERT_FALSE(HasFatalFailure());
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  captureIntoEditor("Facebook");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(atspi({"press", "Facebook"}), 0);

  // The sheet: the capture goes to the hosting fake, and Share waits for it.
  ASSERT_EQ(atspi({"wait", "Title"}), 0) << log().constData();
  ASSERT_EQ(atspi({"wait", "Description"}), 0);
  EXPECT_TRUE(waitFor([&] { return hosting.fake.mediaSets().size() == 1; }, 30000))
      << log().constData();
  EXPECT_TRUE(waitFor([&] { return shownControl("Share").value("enabled").toBool(); }))
      << QJsonDocument(shownControl("Share")).toJson().constData();
  EXPECT_EQ(shownControl("Message").value("text").toString(), "shared an image with Vesk");
  keepScreenshot(windowFrame("Post to Facebook"), "FacebookPostSheet-Xvfb.png");

  // The title typed over the proposed one, as the user does: the editor behind has a "Title"
  // field of its own, so the sheet's is reached from its message field with Tab, which selects it.
  click(controlCentre("Message", "text"));
  ASSERT_FALSE(HasFatalFailure());
  xdotool({"key", "Tab"});
  xdotool({"type", "--delay", "50", "Harbour"});
  EXPECT_TRUE(waitFor([&] { return shownTexts("Title").contains("Harbour"); }))
      << shownTexts("Title").join(", ").toStdString();

  ASSERT_EQ(atspi({"press", "Share"}), 0);
  EXPECT_TRUE(waitFor(
      [&] {
        for (const auto &request : facebook->requests())
          if (request.method == "Stream.publish") return true;
        return false;
      },
      30000))
      << log().constData();
  const auto requests = facebook->requests();
  ASSERT_FALSE(requests.empty());
  const auto &post = requests.back();
  EXPECT_EQ(post.method, "Stream.publish");
  EXPECT_TRUE(post.signatureValid);
  EXPECT_EQ(post.signedWith, "session");
  EXPECT_EQ(post.parameters.value("session_key"), "3.SK-100");
  EXPECT_EQ(post.parameters.value("message"), "shared an image with Vesk");
  const QJsonObject attachment =
      QJsonDocument::fromJson(post.parameters.value("attachment").toUtf8()).object();
  EXPECT_EQ(attachment.value("name").toString(), "Harbour");
  EXPECT_TRUE(attachment.value("href").toString().startsWith("http"))
      << post.parameters.value("attachment").toStdString();

  // The capture keeps the post's permalink in the history.
  EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(historyDir() + "/00000001"); }));
  EXPECT_TRUE(waitFor([&] {
    return vesk::test::everyFileIn(historyDir()).contains("story_fbid=200");
  })) << log().constData();

  // Deleted in the history window: the capture's media set goes from the hosting service too.
  deleteFirstHistoryCapture();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(waitFor([&] { return hosting.fake.mediaSets().empty(); }, 30000))
      << log().constData();
  EXPECT_TRUE(waitFor([&] { return !QFileInfo::exists(historyDir() + "/00000001"); }));
  hosting.expectEveryRequestSignedAndClean();

  // The code and the secret stay in the keyring only.
  stopVesk();
  const QByteArray written = vesk::test::everyFileIn(home.path());
  EXPECT_FALSE(written.contains(hosting.fake.authCodeFor(vesk::test::kUserName).toUtf8()));
  EXPECT_FALSE(written.contains("&SEC"));
}

}  // namespace
