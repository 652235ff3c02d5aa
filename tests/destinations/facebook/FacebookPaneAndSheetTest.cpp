// The Facebook setup pane and post sheet, offscreen: the sign-in through the login page (followed
// by curl as the browser, back to the pane's loopback address), the session, the user's name and
// picture; the sheet's texts, its upload, Share and a failed upload; screenshots of both.

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

#include "destinations/facebook/FacebookPreflightController.h"
#include "destinations/facebook/FacebookProfileViewController.h"
#include "destinations/facebook/FacebookShareHandler.h"
#include "hosting/MasterHostoraInfo.h"
#include "log/HVLog.h"
#include "sharing/PasswordKeeper.h"
#include "platform/DesktopOpener.h"
#include "support/FolderContents.h"
#include "support/LabelValues.h"
#include "support/Screenshots.h"
#include "support/Wait.h"
#include "support/destinations/FacebookTestBed.h"
#include "support/sharing/ShareHandlerHarness.h"
#include "widgets/WidgetAccessibility.h"

namespace vesk {
namespace {

// Finds a child widget by accessible name, not object name. It returns the first match or null,
// and callers use the result without checking.
template <typename Widget>
Widget *named(QWidget *view, const QString &name) {
  for (Widget *widget : view->findChildren<Widget *>())
    if (widget->accessibleName() == name) return widget;
  return nullptr;
}

class FacebookPaneAndSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The browser: follows the login page and its redirect back to the pane.
    DesktopOpener::setStandIn([this](const QUrl &url) {
      opened.append(url.toString());
      return QProcess::startDetached(
          QStringLiteral("curl"),
          {"-sS", "-L", "-o", "/dev/null", "--cacert", bed.authority.certificateFile(),
           url.toString(QUrl::FullyEncoded)});
    });
  }
  void TearDown() override { DesktopOpener::setStandIn(nullptr); }

  test::FacebookTestBed bed;
  QStringList opened;
};

TEST_F(FacebookPaneAndSheetTest, TheLoginPageGivesTheSessionNameAndPicture) {
  const QString email = test::HostoraDestinationTestBed::uniqueEmail("fbpane");
  MasterHostoraInfo::sharedMasterInfo().setDefaultEmailAddress(email);
  // Hands the bed the keychain key this sign-in will store (user ID, a bar, then the email) so it
  // can remove it.
  bed.forgetLater("100|" + email);
  // Turns every log flag on and keeps the old value, which is restored before the logs are read.
  const std::uint32_t savedFlags = gLogFlags.exchange(~0u);
  FacebookProfileViewController pane;
  pane.view()->resize(480, 240);
  test::saveScreenshot(*pane.view(), "facebook-pane-login");
  named<QPushButton>(pane.view(), "Log In to Facebook")->click();
  EXPECT_TRUE(pane.isWaitingForFacebook());
  ASSERT_EQ(opened.size(), 1);
  EXPECT_TRUE(
      opened[0].contains("/login.php?version=1.0&fbconnect=true&connect_display=popup&api_key="));
  EXPECT_TRUE(opened[0].contains("&next=http://127.0.0.1:"));
  // Passes once the redirect has reached the pane and the user's details have come back.
  ASSERT_TRUE(test::waitUntil([&] { return pane.showsAccounts(); }));
  EXPECT_FALSE(pane.isWaitingForFacebook());
  // The account row reads as it shows: "Facebook account: Ann".
  WidgetAccessibility::install();
  pane.view()->show();
  EXPECT_EQ(test::labelsHidingTheirText(), QStringList());
  pane.view()->hide();
  auto profile = pane.facebookProfile();
  EXPECT_EQ(profile->facebookUserID(), "100");
  EXPECT_EQ(profile->facebookSessionkey(), "3.SK-100");
  EXPECT_EQ(profile->facebookUserName(), "Ann");
  EXPECT_EQ(profile->userIcon().size(), QSize(48, 48));
  const auto stored =
      PasswordKeeper::passwordForHost(bed.facebook->hostAndPort(), "100|" + email, "Facebook");
  ASSERT_TRUE(stored && *stored);
  // The stored value joins an authorization code and the session secret with "&"; no Hostora
  // sign-in has happened yet, so the code part is empty.
  EXPECT_EQ(**stored, "&SEC");
  const auto requests = bed.facebook->requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "Users.getInfo");
  // The pane made one API call, signed with the application's key.
  EXPECT_EQ(requests[0].signedWith, "application");
  test::saveScreenshot(*pane.view(), "facebook-pane-accounts");
  gLogFlags = savedFlags;
  // Logged, but without the session, its secret or the loopback page's path.
  const QByteArray logs = bed.hosting.everyFileOfTheHome();
  EXPECT_TRUE(logs.contains("Users.getInfo"));
  // Every file in the home must be free of the session key, the secret in both quoted and
  // URL-encoded form, and the loopback page's path.
  EXPECT_TRUE(test::holdsNoSecret(logs, {"3.SK-100", "SEC\"", "%22SEC%22", "successFacebookAuth"}));

  // A new Hostora account keeps the secret with the button.
  const QString newEmail = test::HostoraDestinationTestBed::uniqueEmail("fbnew");
  bed.forgetLater("100|" + newEmail);
  // A finished Hostora sign-in with a new address and code moves the stored value under the new
  // address, now led by the code.
  pane.hostoraLoginEnded(QVariantMap{{"emailAddress", newEmail}, {"authCode", "CODE"}});
  ASSERT_TRUE(pane.verify());
  auto result = std::static_pointer_cast<FacebookProfile>(pane.resultProfile());
  const auto moved =
      PasswordKeeper::passwordForHost(bed.facebook->hostAndPort(), "100|" + newEmail, "Facebook");
  ASSERT_TRUE(moved && *moved);
  EXPECT_EQ(**moved, "CODE&SEC");
}

TEST_F(FacebookPaneAndSheetTest, CancelEndsTheWaitAndVerifySaysWhatIsMissing) {
  // This browser opens nothing, so the pane keeps waiting until cancelled.
  DesktopOpener::setStandIn([](const QUrl &) { return true; });
  MasterHostoraInfo::sharedMasterInfo().setDefaultEmailAddress({});
  FacebookProfileViewController pane;
  named<QPushButton>(pane.view(), "Log In to Facebook")->click();
  ASSERT_TRUE(pane.isWaitingForFacebook());
  // A second press only brings the window forward.
  named<QPushButton>(pane.view(), "Log In to Facebook")->click();
  // The waiting window is found by object name, and its Cancel button by accessible name.
  auto *waiting = pane.view()->findChild<QDialog *>("WaitingForFacebook");
  named<QPushButton>(waiting, "Cancel")->click();
  EXPECT_FALSE(pane.isWaitingForFacebook());
  // A session arriving now is ignored.
  pane.processFBAuthorizationURL(
      QUrl("http://127.0.0.1/x/"
           "successFacebookAuth?session=%7B%22session_key%22%3A%22K%22%2C%22uid%22%3A%22100%22%2C%"
           "22secret%22%3A%22S%22%7D"));
  EXPECT_TRUE(pane.facebookProfile()->facebookUserID().isEmpty());
  const auto errors = pane.verify();
  ASSERT_FALSE(errors);
  // Both missing pieces are listed, Facebook first; no Hostora address was set above.
  EXPECT_EQ(
      errors.error(),
      (QStringList{"You need to authorize Vesk to share to your Facebook account before creating "
                   "this button.",
                   "You must login or create your Hostora account before creating this button."}));
}

TEST_F(FacebookPaneAndSheetTest, ThePostSheetUploadsAndShareHandsThePostOn) {
  auto profile = bed.profile();
  auto capture = bed.hosting.pngCapture("post.png");
  capture->setTitle("2010-04-01_1530");
  std::vector<int> ended;
  FacebookPreflightController sheet(profile);
  sheet.setSheetDidEnd([&](int code) { ended.push_back(code); });
  sheet.window()->show();
  sheet.setCaptureInfoAndUpload(capture);
  // The title and message start with these defaults, and Share stays disabled until the upload
  // ends.
  EXPECT_EQ(named<QLineEdit>(sheet.window(), "Title")->text(), "View my image");
  EXPECT_EQ(named<QLineEdit>(sheet.window(), "Message")->text(), "shared an image with Vesk");
  EXPECT_FALSE(named<QPushButton>(sheet.window(), "Share")->isEnabled());
  // Waits for either ending, so a failed upload fails here at once with its error printed.
  ASSERT_TRUE(
      test::waitUntil([&] { return sheet.uploadCompleted() || !sheet.uploadError().isEmpty(); }));
  ASSERT_TRUE(sheet.uploadCompleted()) << qPrintable(sheet.uploadError());
  // An apostrophe, double quotes and a non-ASCII letter test how the description is escaped.
  named<QLineEdit>(sheet.window(), "Description")->setText(QString::fromUtf8("Tom's \"pic\" é"));
  test::saveScreenshot(*sheet.window(), "facebook-post-sheet");
  named<QPushButton>(sheet.window(), "Share")->click();
  // Share ends the sheet with code 0 and stores the title and the uploaded media's identifiers on
  // the capture.
  EXPECT_EQ(ended, std::vector<int>{0});
  const QVariantMap info = capture->profileSpecificInfo();
  EXPECT_EQ(info.value("publishTitle"), "View my image");
  EXPECT_FALSE(info.value("mediaSetId").toString().isEmpty());
  EXPECT_FALSE(info.value("thumbnailURL").toString().isEmpty());

  FacebookShareHandler handler;
  test::ShareHandlerHarness harness;
  const auto outcome = harness.share(handler, capture, profile);
  ASSERT_TRUE(outcome.succeeded) << qPrintable(outcome.error.value("errorMessage").toString());
  EXPECT_EQ(capture->url(), "http://facebook.test/permalink.php?story_fbid=200&id=100");
  EXPECT_TRUE(bed.facebook->requests()
                  .back()
                  .parameters.value("attachment")
                  .contains("\"description\":\"Tom\\u0027s \\u0022pic\\u0022 \\u00E9\""));
}

TEST_F(FacebookPaneAndSheetTest, AFailedUploadShowsInTheSheetAndShareWaits) {
  auto profile = bed.profile(false);
  FacebookPreflightController sheet(profile);
  int asked = 0;
  // The Hostora sign-in is answered with nothing, as if it were declined.
  sheet.setHostoraSignIn([&](const QString &) -> std::optional<QVariantMap> {
    ++asked;
    return std::nullopt;
  });
  sheet.window()->show();
  sheet.setCaptureInfoAndUpload(bed.hosting.pngCapture());
  ASSERT_TRUE(test::waitUntil([&] { return !sheet.uploadError().isEmpty(); }));
  // The sign-in was asked once, after which the upload fails with the sheet's message.
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(sheet.uploadError(), "Error Vesk requires a Hostora account to share to Facebook.");
  EXPECT_FALSE(named<QPushButton>(sheet.window(), "Share")->isEnabled());
  // fittedSize scales to fit without enlarging: 20x10 stays as it is, 640x480 scales by 0.25 to
  // 160x120, and 1000x100 scales by 0.16 to 160x16.
  EXPECT_EQ(FacebookPreflightController::fittedSize({20, 10}, {160, 120}), QSize(20, 10));
  EXPECT_EQ(FacebookPreflightController::fittedSize({640, 480}, {160, 120}), QSize(160, 120));
  EXPECT_EQ(FacebookPreflightController::fittedSize({1000, 100}, {160, 120}), QSize(160, 16));
}

}  // namespace
}  // namespace vesk
