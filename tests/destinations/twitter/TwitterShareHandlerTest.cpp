// The Twitter share (the status update of the tweet the sheet wrote) and delete (the media set on
// Hostora) through the handler harness, against the Twitter and hosting fakes.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "destinations/twitter/TwitterProfile.h"
#include "destinations/twitter/TwitterShareHandler.h"
#include "support/destinations/HostedCopy.h"
#include "support/destinations/TwitterTestBed.h"
#include "support/sharing/ShareHandlerHarness.h"

namespace vesk {
namespace {

using test::kUserName;

// Each test gets a fresh test bed, harness and handler; profiles, their authorization and both
// fakes come from the bed.
class TwitterShareHandlerTest : public ::testing::Test {
 protected:
  // The clipboard is seeded with "kept" so a test can check afterwards that the share left it
  // untouched.
  void SetUp() override { QGuiApplication::clipboard()->setText("kept"); }

  // A capture that the sheet has uploaded and written a tweet for.
  CaptureInfo::Ptr tweeted(const QString &text) {
    // The record is what the sheet leaves after its upload: the tweet text plus a "mediaSetId" of
    // "1", which names no set uploaded in the fake; tests that delete a real set overwrite the
    // record with the uploaded id.
    auto capture = bed.hosting.pngCapture();
    QVariantMap info{{"tweet", text}, {"mediaSetId", "1"}};
    capture->setProfileSpecificInfo(info);
    return capture;
  }
  test::TwitterTestBed bed;
  test::ShareHandlerHarness harness;
  TwitterShareHandler handler;
};

// The tweet mixes non-ASCII letters, "&", "%", "+", quotes and a link, so the comparison below
// shows the status reaches the Twitter fake with no encoding step altering it.
TEST_F(TwitterShareHandlerTest, TheTweetIsPostedAndItsLinkBecomesTheCapturesLink) {
  auto profile = bed.profile();
  bed.authorize(*profile);
  auto capture = tweeted(QString::fromUtf8("Grüße & 100% + 'ok' http://bit.ly/q1"));
  const test::ShareOutcome outcome = harness.share(handler, capture, profile);
  ASSERT_TRUE(outcome.succeeded) << qPrintable(outcome.error.value("errorMessage").toString());
  EXPECT_EQ(outcome.outcomes, 1);
  // Exactly one progress report, at 50, is expected for a successful post.
  EXPECT_EQ(outcome.progress, std::vector<float>{50});
  // The capture's link becomes the status URL the Twitter fake answers with, for user bob and
  // status 111.
  EXPECT_EQ(capture->url(), "http://twitter.test/bob/status/111");
  ASSERT_EQ(bed.twitter->statuses().size(), 1u);
  EXPECT_EQ(bed.twitter->statuses()[0], QString::fromUtf8("Grüße & 100% + 'ok' http://bit.ly/q1"));
  // Nothing goes to the clipboard.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
}

// Twitter's words; for a refused status the kind and status of the transfer's end.
TEST_F(TwitterShareHandlerTest, EachFailureGivesItsMessage) {
  using Kind = ShareError::Kind;
  // Each row sets whether the profile is authorized, whether the network is up and which HTTP
  // status the fake forces on the status update; the empty status in the first two rows means the
  // failure must come from the keychain or the network.
  const struct {
    const char *name;
    bool authorized, online;
    std::optional<int> status;
    const char *title, *message;
    Kind kind;
  } rows[] = {
      {"no token",
       false,
       true,
       {},
       "Keychain Error",
       "Vesk could not get required information from your Keychain.  Your capture is in your "
       "History.",
       Kind::Keychain},
      {"offline",
       true,
       false,
       {},
       "Network is unavailable",
       "There was a problem connecting to the Internet.  Your capture was not uploaded but is in "
       "your History.",
       Kind::NoNetwork},
      {"502", true, true, 502, "Error",
       "Vesk cannot connect to Twitter. Try checking your Internet connection.",
       Kind::ServerRefused},
      {"401", true, true, 401, "Error",
       "Vesk is not authorized to connect to Twitter. Please reconfigure your Twitter button to "
       "reauthenticate Vesk",
       Kind::AuthenticationRefused},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh, unauthorized profile per row, so one row's authorization cannot carry into the
    // next.
    auto profile = bed.profile("43", false);
    if (row.authorized) bed.authorize(*profile);
    bed.hosting.network->online = row.online;
    bed.twitter->setStatusFailure(row.status);
    const test::ShareOutcome outcome = harness.share(handler, tweeted("Hi"), profile);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.outcomes, 1);
    EXPECT_EQ(outcome.error.value("errorTitle").toString(), row.title);
    EXPECT_EQ(outcome.error.value("errorMessage").toString(), row.message);
    EXPECT_EQ(outcome.shareError.kind, row.kind);
    // The HTTP status is compared only for the rows that forced one.
    if (row.status) {
      EXPECT_EQ(outcome.shareError.httpStatus, *row.status);
    }
  }
  // Checked after every row: no failure case ever got a status recorded by the fake.
  EXPECT_TRUE(bed.twitter->statuses().empty());
}

// A fault is injected once with no clearFaults before the second remove, so the failed delete and
// the later successful one show the fault answered a single call.
TEST_F(TwitterShareHandlerTest, DeleteRemovesTheMediaSetOnHostora) {
  auto profile = bed.profile();
  bed.authorize(*profile);
  const QString mediaSetId = test::uploadMediaSet(bed.hosting);
  ASSERT_FALSE(mediaSetId.isEmpty());
  auto capture = tweeted("Hi");
  // The record is replaced so it names the set really uploaded to the hosting fake.
  capture->setProfileSpecificInfo({{"tweet", "Hi"}, {"mediaSetId", mediaSetId}});

  bed.hosting.bed.fake.injectFault(
      {.method = "Hostora.MediaSet.Delete", .code = 5, .message = "Nope"});
  test::ShareOutcome outcome = harness.remove(handler, capture, profile);
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_EQ(outcome.error.value("errorTitle").toString(), "Well, that didn't work");
  // The shown text is the handler's own message, not the fault's "Nope".
  EXPECT_EQ(outcome.error.value("errorMessage").toString(), "Could not delete on Hostora");
  EXPECT_EQ(bed.hosting.bed.fake.mediaSets().size(), 1u);

  outcome = harness.remove(handler, capture, profile);
  EXPECT_TRUE(outcome.succeeded);
  EXPECT_TRUE(bed.hosting.bed.fake.mediaSets().empty());
}

// Without a keyring item a delete that must reach Hostora fails on the keychain, while a record
// naming no media set has nothing to delete and succeeds.
TEST_F(TwitterShareHandlerTest, DeleteWithoutAnAuthCodeFailsAndWithoutAMediaSetSucceeds) {
  auto profile = bed.profile("43", false);  // no keyring item
  auto capture = tweeted("Hi");
  capture->setProfileSpecificInfo({{"tweet", "Hi"}, {"mediaSetId", "12345"}});
  test::ShareOutcome outcome = harness.remove(handler, capture, profile);
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_EQ(outcome.error.value("errorTitle").toString(), "Keychain Error");

  capture->setProfileSpecificInfo({{"tweet", "Hi"}});
  outcome = harness.remove(handler, capture, profile);
  EXPECT_TRUE(outcome.succeeded);
}

}  // namespace
}  // namespace vesk
