// The Facebook client and destination against the loopback fake over TLS: the signature, the
// attachment byte for byte, the permalink, the service's errors, the keyring item, Users.getInfo,
// and the delete of the hosted copy.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "destinations/facebook/FacebookProfile.h"
#include "destinations/facebook/FacebookRESTResponse.h"
#include "destinations/facebook/FacebookRESTServer.h"
#include "destinations/facebook/FacebookShareHandler.h"
#include "hosting/HostoraOMatic.h"
#include "sharing/PasswordKeeper.h"
#include "support/destinations/FacebookTestBed.h"
#include "support/destinations/HostedCopy.h"
#include "support/sharing/ShareHandlerHarness.h"

namespace vesk {
namespace {

// Fixture for every test in this file: each test gets its own test bed, harness and handler, and
// SetUp puts "kept" on the clipboard so a test can show that a Facebook share leaves the clipboard
// alone.
class FacebookShareHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override { QGuiApplication::clipboard()->setText("kept"); }

  CaptureInfo::Ptr posted(const QString &title) {
    auto capture = bed.hosting.pngCapture();
    capture->setProfileSpecificInfo({{"publishMessage", "shared an image with Vesk"},
                                     {"publishTitle", title},
                                     {"publishDescription", "A \\ test"},
                                     {"url", "http://hostora.test/m/abc"},
                                     {"thumbnailURL", "http://hostora.test/t/abc'x"},
                                     {"mediaSetId", "1"}});
    return capture;
  }

  // Holds the fake Facebook service, the hosting fake and its network switch, all reached below
  // through bed.facebook and bed.hosting.
  test::FacebookTestBed bed;
  test::ShareHandlerHarness harness;
  FacebookShareHandler handler;
};

TEST_F(FacebookShareHandlerTest, EscapingAndSigningFollowTheService) {
  EXPECT_EQ(FacebookRESTServer::handleEscapingUnicorns(QString::fromUtf8("Tom's \"pic\" é\\\n😀")),
            "Tom\\u0027s \\u0022pic\\u0022 \\u00E9\\u005C\\u000A\\uD83D\\uDE00");
  FacebookRESTServer server;
  server.setSecretKey("S");
  // The client's signature over these three parameters with secret "S" must equal the fake's own
  // computation, so both agree on how parameters are signed, including a value that holds a space.
  const auto sig = server.generatedParameters({{"v", "1.0"}, {"method", "X"}, {"a", "b c"}});
  EXPECT_EQ(sig.value("sig")->toString(), test::FakeFacebookService::signatureOf(
                                              {{"v", "1.0"}, {"method", "X"}, {"a", "b c"}}, "S"));
  // Doubled key paths.
  const auto dictionary = FacebookRESTResponse::createDictionaryWithDocument(
      "<?xml version=\"1.0\"?><Stream_publish_response xmlns=\"x\" xmlns:xsi=\"y\" "
      "xsi:schemaLocation=\"z\">"
      "100_200</Stream_publish_response>");
  ASSERT_TRUE(dictionary);
  // The text of the root element sits one level down under the root's name again, so the post id
  // is reached through the same key twice.
  EXPECT_EQ(dictionary->value("Stream_publish_response").toMap().value("Stream_publish_response"),
            "100_200");
}

TEST_F(FacebookShareHandlerTest, ThePostIsPublishedWithItsAttachmentAndGivesThePermalink) {
  auto profile = bed.profile();
  auto capture = posted(QString::fromUtf8("Tom's \"pic\" é"));
  // On failure, the error dictionary's message is printed with the assertion.
  const auto outcome = harness.share(handler, capture, profile);
  ASSERT_TRUE(outcome.succeeded) << qPrintable(outcome.error.value("errorMessage").toString());
  // The default post id "100_200" is split at its underscore: the part after it becomes story_fbid
  // and the part before it becomes id.
  EXPECT_EQ(capture->url(), "http://facebook.test/permalink.php?story_fbid=200&id=100");
  // Still "kept": unlike the file destination, this share does not put the permalink on the
  // clipboard.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
  const auto requests = bed.facebook->requests();
  // Exactly one request reaches the fake: the publish call.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "Stream.publish");
  // Signed with the session's secret, not the application secret that Users.getInfo uses below.
  EXPECT_EQ(requests[0].signedWith, "session");
  EXPECT_EQ(requests[0].parameters.value("message"), "shared an image with Vesk");
  EXPECT_EQ(
      requests[0].parameters.value("attachment"),
      "{\"name\":\"Tom\\u0027s \\u0022pic\\u0022 \\u00E9\",\"description\":\"A \\u005C test\","
      "\"href\":\"http://hostora.test/m/abc\",\"media\":[{\"type\":\"image\","
      "\"src\":\"http://hostora.test/t/abc\\u0027x\",\"href\":\"http://hostora.test/m/abc\"}]}");
  EXPECT_EQ(requests[0].parameters.value("action_links"),
            "[{\"text\":\"Get Vesk!\",\"href\":\"https://vesk.app/\"}]");
  EXPECT_EQ(requests[0].parameters.value("ss"), "1");
  EXPECT_EQ(requests[0].parameters.value("session_key"), "3.SK-100");
}

// Each row sets one cause of failure: no keyring item, no network, an error code from the service,
// or a post id that does not split into exactly two parts at an underscore. A malformed post id
// leaves the parentheses of the message empty.
TEST_F(FacebookShareHandlerTest, EachFailureGivesItsMessage) {
  const struct {
    const char *name;
    bool item, online;
    std::optional<int> error;
    QString postId;
    const char *title, *message;
  } rows[] = {
      {"no secret",
       false,
       true,
       {},
       "100_200",
       "Keychain Error",
       "Vesk could not get required information from your Keychain.  Your capture is in your "
       "History."},
      {"offline",
       true,
       false,
       {},
       "100_200",
       "Network is unavailable",
       "There was a problem connecting to the Internet.  Your capture was not uploaded but is in "
       "your History."},
      {"error 340", true, true, 340, "100_200", "Could not publish to Facebook",
       "An unexpected problem occurred while posting to Facebook (340)"},
      {"no underscore",
       true,
       true,
       {},
       "100200",
       "Could not publish to Facebook",
       "An unexpected problem occurred while posting to Facebook ()"},
      {"two underscores",
       true,
       true,
       {},
       "1_2_3",
       "Could not publish to Facebook",
       "An unexpected problem occurred while posting to Facebook ()"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    // bed.profile(false) gives a profile whose keyring item is missing, which is what yields the
    // Keychain Error row.
    auto profile = bed.profile(row.item);
    // The bed lives for the whole test, so every row sets the network, the publish error and the
    // post id again, and no row's setting carries over to the next.
    bed.hosting.network->online = row.online;
    bed.facebook->setPublishError(row.error);
    bed.facebook->setPostId(row.postId);
    const auto outcome = harness.share(handler, posted("T"), profile);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.error.value("errorTitle").toString(), row.title);
    EXPECT_EQ(outcome.error.value("errorMessage").toString(), row.message);
  }
}

// This server has no secret key set, so the request is signed with the application secret; the
// fields are sent as a bracketed list with a space after the comma.
TEST_F(FacebookShareHandlerTest, UserInfoIsSignedWithTheApplicationSecret) {
  FacebookRESTServer server;
  const auto user = server.getUserInfoForUserID("100");
  ASSERT_TRUE(user);
  EXPECT_EQ(user->value("name"), "Ann");
  EXPECT_TRUE(user->value("pic_square").toString().endsWith("/pic.png"));
  const auto requests = bed.facebook->requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].signedWith, "application");
  EXPECT_EQ(requests[0].parameters.value("fields"), "[\"name\", \"pic_square\"]");
}

// The keyring item, found by the fake's host and port, the profile's keeper user and the
// "Facebook" label, holds the Hostora auth code and the session secret joined by "&".
TEST_F(FacebookShareHandlerTest, TheKeyringItemHoldsCodeAndSecret) {
  auto profile = bed.profile();
  const auto stored = PasswordKeeper::passwordForHost(bed.facebook->hostAndPort(),
                                                      profile->passwordKeeperUser(), "Facebook");
  // Both layers of the lookup result must be present before the value is read.
  ASSERT_TRUE(stored && *stored);
  EXPECT_EQ(**stored, profile->keychainValueForKey(FacebookProfile::kHostoraAuth) + "&SEC");
  EXPECT_FALSE(profile->keychainValueForKey(FacebookProfile::kHostoraAuth).isEmpty());
  // An item of another shape is not read.
  ASSERT_TRUE(PasswordKeeper::savePasswordToKeychain("a&b&c", bed.facebook->hostAndPort(),
                                                     profile->passwordKeeperUser(), "Facebook"));
  // A profile rebuilt from its dictionary reads the keyring again; "a&b&c" splits into three
  // pieces instead of two, so the Facebook info comes back empty.
  FacebookProfile fresh(profile->serializeToDictionary());
  EXPECT_TRUE(fresh.keychainValueForKey(FacebookProfile::kFacebookInfo).isEmpty());
  // The profile file keeps the session key but no secret.
  const QVariantMap file = profile->serializeToDictionary();
  EXPECT_EQ(file.value("facebookSessionKey"), "3.SK-100");
  // No stored value equals the secret "SEC".
  EXPECT_FALSE(file.values().contains(QVariant("SEC")));
}

// Four cases in turn: an injected fault with code 5 gives the Hostora message, an uploaded set is
// deleted, a profile without its keyring item fails, and a capture without a media set id succeeds
// even with that profile.
TEST_F(FacebookShareHandlerTest, DeleteRemovesTheHostedCopy) {
  auto profile = bed.profile();
  // The fake's error 5, then a media set that is there.
  bed.hosting.bed.fake.injectFault(
      {.method = "Hostora.MediaSet.Delete", .code = 5, .message = "No"});
  auto outcome = harness.remove(handler, posted("T"), profile);
  EXPECT_EQ(outcome.error.value("errorMessage").toString(), "Could not delete on Hostora");

  auto capture = posted("T");
  // Replaces the capture's info with only the id of a freshly uploaded set, so the fake holds
  // exactly one set to delete.
  capture->setProfileSpecificInfo({{"mediaSetId", test::uploadMediaSet(bed.hosting)}});
  ASSERT_EQ(bed.hosting.bed.fake.mediaSets().size(), 1u);
  outcome = harness.remove(handler, capture, profile);
  EXPECT_TRUE(outcome.succeeded);
  EXPECT_TRUE(bed.hosting.bed.fake.mediaSets().empty());

  auto orphan = bed.profile(false);
  outcome = harness.remove(handler, posted("T"), orphan);
  EXPECT_EQ(outcome.error.value("errorTitle").toString(), "Keychain Error");

  auto noSet = posted("T");
  noSet->setProfileSpecificInfo({});
  // Without a media set id there is nothing to delete, so the missing keyring item does not matter
  // here and the remove succeeds.
  outcome = harness.remove(handler, noSet, orphan);
  EXPECT_TRUE(outcome.succeeded);
}

}  // namespace
}  // namespace vesk
