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

#include "SheetButtonRoad.h"
#include "support/FolderContents.h"
#include "support/Wait.h"

namespace {

using vesk::test::kEmail;
using vesk::test::waitFor;

class FacebookShareRoad : public vesk::test::SheetButtonRoad {};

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
  EXPECT_TRUE(waitFor([&] { return shownControl("Share").enabled; })) << "Share stays disabled";
  EXPECT_EQ(shownControl("Message").text, "shared an image with Vesk");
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
  EXPECT_TRUE(vesk::test::noFileHoldsASecret(
      home.path(), {hosting.fake.authCodeFor(vesk::test::kUserName).toUtf8(), "&SEC"}));
}

}  // namespace
