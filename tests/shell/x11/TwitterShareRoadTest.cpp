// The Twitter button of the built program, written beforehand (the Twitter account and the
// Hostora account it shares through, their tokens in the keyring), pressed in the image editor:
// the tweet sheet comes up while the capture uploads to the hosting fake, the user types "Hi" and
// presses Tweet, and the status with the capture's short link is posted at the Twitter fake;
// deleted in the history window, the capture goes from the hosting service.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "SheetButtonRoad.h"
#include "support/FolderContents.h"
#include "support/Wait.h"

namespace {

using vesk::test::kEmail;
using vesk::test::waitFor;

using TwitterShareRoad = vesk::test::SheetButtonRoad;

TEST_F(TwitterShareRoad, TheTweetSheetUploadsTheCaptureAndPostsTheStatus) {
  startWithTwitterButton();
  ASSERT_FALSE(HasFatalFailure());
  captureIntoEditor("Twitter");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(atspi({"press", "Twitter"}), 0);

  // The sheet: the capture goes to the hosting fake and its short link into the text.
  ASSERT_EQ(atspi({"wait", "Tweet Text"}), 0) << log().constData();
  ASSERT_EQ(atspi({"wait", "Characters Left"}), 0);
  EXPECT_TRUE(waitFor([&] { return hosting.fake.mediaSets().size() == 1; }, 30000))
      << log().constData();
  EXPECT_TRUE(waitFor([&] {
    return shownControl("Tweet Text").text == "[Type your tweet here] http://bit.ly/q1";
  })) << shownControl("Tweet Text").text.toStdString();
  EXPECT_TRUE(waitFor([&] { return shownControl("Tweet").enabled; }));
  EXPECT_EQ(shownControl("Characters Left").description, "101");
  const QRect sheet = windowFrame("Tweet");
  keepScreenshot(sheet, "TweetSheet-Xvfb.png");

  // Typed into the sheet, which has the keyboard: over the prompt, which is selected.
  ASSERT_EQ(xdotool({"search", "--name", "^Tweet$", "windowfocus", "--sync"}), 0);
  xdotool({"type", "--delay", "50", "Hi"});
  EXPECT_TRUE(waitFor([&] { return shownControl("Tweet Text").text == "Hi http://bit.ly/q1"; }))
      << shownControl("Tweet Text").text.toStdString();
  EXPECT_EQ(shownControl("Characters Left").description, "121");

  ASSERT_EQ(atspi({"press", "Tweet"}), 0);
  EXPECT_TRUE(waitFor([&] { return !twitter->statuses().empty(); }, 30000)) << log().constData();
  EXPECT_EQ(twitter->statuses(), std::vector<QString>{"Hi http://bit.ly/q1"});
  // Every OAuth call signed as the protocol says (the picture and bit.ly take no signature).
  ASSERT_FALSE(twitter->requestsTo("/statuses/update.xml").empty());
  for (const auto &request : twitter->requests()) {
    if (request.oauth.isEmpty()) continue;
    EXPECT_TRUE(request.signatureValid)
        << request.path.toStdString() << ": " << request.signatureProblem.toStdString();
  }

  // Deleted in the history window: the capture's media set goes from the hosting service too.
  EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(historyDir() + "/00000001"); }));
  deleteFirstHistoryCapture();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(waitFor([&] { return hosting.fake.mediaSets().empty(); }, 30000))
      << log().constData();
  EXPECT_TRUE(waitFor([&] { return !QFileInfo::exists(historyDir() + "/00000001"); }));
  hosting.expectEveryRequestSignedAndClean();

  // The tokens stay in the keyring only.
  stopVesk();
  EXPECT_TRUE(vesk::test::noFileHoldsASecret(
      home.path(), {hosting.fake.authCodeFor(vesk::test::kUserName).toUtf8(), "AT&AS"}));
}

}  // namespace
