// The Twitter client against the loopback fake over TLS: the PIN authorisation, the status update,
// the picture and the credential check, each signed as the fake recomputes it; the bit.ly link.

#include <gtest/gtest.h>

#include <QUrl>

#include "destinations/twitter/TwitterServerProxy.h"
#include "destinations/twitter/VeskBitlyProvider.h"
#include "support/TableRows.h"
#include "support/destinations/TwitterTestBed.h"

namespace vesk {
namespace {

// Every report of the proxy, in order.
struct Recorder : TwitterServerProxyDelegate {
  void requestTokenCallSucceededWithRequestToken(const TwitterRequestToken &token) override {
    requestToken = token;
  }
  // Every failure callback writes the one error slot, so after several calls only the last error
  // remains.
  void requestTokenCallFailedWithError(const TwitterError &e) override { error = e; }
  void accessTokenCallSucceededWithAccessToken(const TwitterAccessToken &token) override {
    accessToken = token;
  }
  void accessTokenCallFailedWithError(const TwitterError &e) override { error = e; }
  void tweetCallSucceededWithURLString(const QString &url) override { link = url; }
  void tweetCallFailedWithError(const TwitterError &e) override { error = e; }
  void iconCallSucceededWithImage(const QImage &image) override { icon = image; }
  void iconCallFailedWithError(const TwitterError &e) override { error = e; }
  void verifyCredentialsCallReturnedValidCredentials(
      bool isValid, const std::optional<TwitterError> &e) override {
    valid = isValid;
    // A successful check writes an empty error too, which clears any earlier one.
    error = e;
  }
  std::optional<TwitterRequestToken> requestToken;
  std::optional<TwitterAccessToken> accessToken;
  std::optional<QString> link;
  std::optional<QImage> icon;
  std::optional<bool> valid;
  std::optional<TwitterError> error;
};

class TwitterServerProxyTest : public ::testing::Test {
 protected:
  // A fresh proxy per call, reporting to the fixture's recorder; each test reads the recorder
  // right after the call, so each report has arrived by the time the call returns.
  TwitterServerProxy proxy() { return TwitterServerProxy(recorder); }
  void expectEveryCallSigned() {
    const auto all = bed.twitter->requests();
    ASSERT_FALSE(all.empty());
    for (const auto &request : all) {
      // The shortener and the picture download are skipped; every other recorded request must pass
      // the fake's signature check.
      if (request.path == "/shorten" || request.path == "/pic.png") continue;
      EXPECT_TRUE(request.signatureValid)
          << qPrintable(request.path) << ": " << qPrintable(request.signatureProblem);
    }
  }
  // The token pair the fake accepts; XX/YY below is refused with 401.
  static TwitterAccessToken token() { return {"AT", "AS", "43", "bob"}; }

  test::TwitterTestBed bed;
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(TwitterServerProxyTest, TheRequestTokenOpensTheAuthorizationPageWithTheTokenOnly) {
  proxy().requestRequestTokenAndDirectUserToLoginPage();
  ASSERT_TRUE(recorder->requestToken);
  EXPECT_EQ(recorder->requestToken->oAuthToken(), "RT");
  EXPECT_EQ(recorder->requestToken->oAuthTokenSecret(), "RTS");
  // The secret never reaches the browser.
  EXPECT_EQ(bed.openedPages(), QStringList{"https://twitter.test/oauth/authorize?oauth_token=RT"});
  const auto calls = bed.twitter->requestsTo("/oauth/request_token");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].method, "GET");
  // The request token call is a GET with the out-of-band callback "oob" and, since no token exists
  // yet, no oauth_token.
  EXPECT_EQ(calls[0].oauth.value("oauth_callback"), "oob");
  EXPECT_FALSE(calls[0].oauth.contains("oauth_token"));
  expectEveryCallSigned();
}

TEST_F(TwitterServerProxyTest, ARequestTokenReplyWithoutATokenFailsAndOpensNoPage) {
  // A reply with only the secret, an HTML page and an empty reply all lack oauth_token.
  const QByteArray tokenless[] = {QByteArray("oauth_token_secret=RTS"),
                                  QByteArray("<html>oops</html>"), QByteArray()};
  test::forEachRow(tokenless, [&](const QByteArray &reply) {
    // A fresh recorder per row, so no row sees an earlier row's result.
    recorder = std::make_shared<Recorder>();
    bed.twitter->setRequestTokenReply(reply);
    proxy().requestRequestTokenAndDirectUserToLoginPage();
    EXPECT_FALSE(recorder->requestToken);
    ASSERT_TRUE(recorder->error);
    EXPECT_EQ(recorder->error->localizedDescription, "Vesk cannot connect to Twitter.");
  });
  // No page was opened for any of the three replies.
  EXPECT_TRUE(bed.openedPages().isEmpty());
}

TEST_F(TwitterServerProxyTest, ThePinGivesTheAccessTokenAndALaterKeyReplacesAnEarlierOne) {
  bed.twitter->setAccessTokenReply(
      "oauth_token=AT&oauth_token_secret=AS&user_id=42&screen_name=bob&user_id=43");
  proxy().verifyPin("1234", TwitterRequestToken("RT", "RTS"));
  ASSERT_TRUE(recorder->accessToken)
      << (recorder->error ? qPrintable(recorder->error->localizedDescription) : "");
  EXPECT_EQ(recorder->accessToken->oAuthToken(), "AT");
  EXPECT_EQ(recorder->accessToken->oAuthTokenSecret(), "AS");
  EXPECT_EQ(recorder->accessToken->userId(), "43");
  EXPECT_EQ(recorder->accessToken->screenName(), "bob");
  const auto calls = bed.twitter->requestsTo("/oauth/access_token");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].method, "POST");
  EXPECT_EQ(calls[0].oauth.value("oauth_verifier"), "1234");
  // The access token call is a POST carrying the PIN as the verifier and the request token.
  EXPECT_EQ(calls[0].oauth.value("oauth_token"), "RT");
  expectEveryCallSigned();
}

TEST_F(TwitterServerProxyTest, AnAccessTokenReplyLackingAKeyOrAWrongPinGivesTheGeneralError) {
  // Each reply lacks one of the four keys: token, secret, user id or screen name.
  const QByteArray replies[] = {"oauth_token_secret=AS&user_id=43&screen_name=bob",
                                "oauth_token=AT&user_id=43&screen_name=bob",
                                "oauth_token=AT&oauth_token_secret=AS&screen_name=bob",
                                "oauth_token=AT&oauth_token_secret=AS&user_id=43"};
  test::forEachRow(replies, [&](const QByteArray &reply) {
    recorder = std::make_shared<Recorder>();
    bed.twitter->setAccessTokenReply(reply);
    proxy().verifyPin("1234", TwitterRequestToken("RT", "RTS"));
    EXPECT_FALSE(recorder->accessToken);
    ASSERT_TRUE(recorder->error);
    // Code -1 is the general error, as opposed to an HTTP status.
    EXPECT_EQ(recorder->error->code, -1);
  });
  recorder = std::make_shared<Recorder>();
  proxy().verifyPin("9999", TwitterRequestToken("RT", "RTS"));
  EXPECT_FALSE(recorder->accessToken);
  EXPECT_TRUE(recorder->error);
}

TEST_F(TwitterServerProxyTest, TheStatusArrivesByteForByteAndGivesTheTweetsLink) {
  // Non-ASCII letters, '&', '%', '+' and a quote must all be escaped for the body and the
  // signature, and the status still arrives unchanged.
  const QString text = QString::fromUtf8("Grüße & 100% + 'ok'");
  proxy().tweet(text, token());
  ASSERT_TRUE(recorder->link) << (recorder->error
                                      ? qPrintable(recorder->error->localizedDescription)
                                      : "");
  // The link is built from the screen name and the status id the fake returns.
  EXPECT_EQ(*recorder->link, "http://twitter.test/bob/status/111");
  ASSERT_EQ(bed.twitter->statuses().size(), 1u);
  EXPECT_EQ(bed.twitter->statuses()[0].toUtf8(), text.toUtf8());
  expectEveryCallSigned();
}

TEST_F(TwitterServerProxyTest, AFailedStatusUpdateGivesTheErrorOfItsStatus) {
  const struct {
    int status;
    int code;
    const char *description, *suggestion;
  } rows[] = {
      {502, 502, "Vesk cannot connect to Twitter.", "Try checking your Internet connection."},
      {503, 503, "Vesk cannot connect to Twitter.", "Try checking your Internet connection."},
      {401, 401, "Vesk is not authorized to connect to Twitter.",
       "Please reconfigure your Twitter button to reauthenticate Vesk"},
      {305, 305, "Vesk cannot connect to Twitter.", "Try checking your proxy settings."},
      {404, -1, "Vesk cannot connect to Twitter.",
       "Vesk isn't sure what happened, but Twitter could not be reached."},
  };
  test::forEachRow(rows, [&](const auto &row) {
    SCOPED_TRACE(row.status);
    recorder = std::make_shared<Recorder>();
    bed.twitter->setStatusFailure(row.status);
    proxy().tweet("Hi", token());
    EXPECT_FALSE(recorder->link);
    ASSERT_TRUE(recorder->error);
    EXPECT_EQ(recorder->error->code, row.code);
    EXPECT_EQ(recorder->error->localizedDescription, row.description);
    EXPECT_EQ(recorder->error->localizedRecoverySuggestion, row.suggestion);
    EXPECT_EQ(recorder->error->transfer.outcome, HttpExchange::Outcome::Completed);
    EXPECT_EQ(recorder->error->transfer.httpStatus, row.status);
  });
  // A token the service does not know is refused as unauthorised.
  bed.twitter->setStatusFailure(std::nullopt);
  recorder = std::make_shared<Recorder>();
  proxy().tweet("Hi", TwitterAccessToken("XX", "YY", "43", "bob"));
  ASSERT_TRUE(recorder->error);
  EXPECT_EQ(recorder->error->code, 401);
}

TEST_F(TwitterServerProxyTest, TheCredentialCheckAndThePicture) {
  proxy().verifyCredentials(token());
  EXPECT_EQ(recorder->valid, true);
  EXPECT_FALSE(recorder->error);

  // The fake refuses in the body of a successful reply, so the check fails with -1 rather than an
  // HTTP status.
  bed.twitter->setCredentialsRefusedInBody(true);
  proxy().verifyCredentials(token());
  EXPECT_EQ(recorder->valid, false);
  ASSERT_TRUE(recorder->error);
  EXPECT_EQ(recorder->error->code, -1);

  bed.twitter->setCredentialsRefusedInBody(false);
  proxy().verifyCredentials(TwitterAccessToken("XX", "YY", "43", "bob"));
  EXPECT_EQ(recorder->valid, false);
  ASSERT_TRUE(recorder->error);
  EXPECT_EQ(recorder->error->code, 401);

  proxy().requestIconForLoggedInUserWithAccessToken(token());
  ASSERT_TRUE(recorder->icon);
  EXPECT_EQ(recorder->icon->size(), QSize(48, 48));
  for (const auto &request : bed.twitter->requestsTo("/account/verify_credentials.xml")) {
    // Only requests made with AT pass the signature check; the XX request fails it.
    EXPECT_EQ(request.signatureValid, request.oauth.value("oauth_token") == "AT");
  }
}

TEST_F(TwitterServerProxyTest, ADelegateThatIsGoneIsNotCalled) {
  std::weak_ptr<Recorder> gone;
  {
    auto shortLived = std::make_shared<Recorder>();
    // The recorder is destroyed here, so the proxy gets an expired weak pointer.
    gone = shortLived;
  }
  TwitterServerProxy orphan(gone);
  orphan.tweet("Hi", token());  // must not crash; the tweet still went out
  EXPECT_EQ(bed.twitter->statuses().size(), 1u);
}

TEST_F(TwitterServerProxyTest, BitlyShortensTheEscapedLinkOrGivesNothing) {
  const QUrl longLink("http://hostora.test/media/abc?x=1&y=2");
  const auto shortLink = VeskBitlyProvider().shortenURL(longLink);
  ASSERT_TRUE(shortLink);
  EXPECT_EQ(shortLink->toString(), "http://bit.ly/q1");
  const auto calls = bed.twitter->requestsTo("/shorten");
  ASSERT_EQ(calls.size(), 1u);
  // The fake receives the long URL unchanged after decoding, including its query string.
  EXPECT_EQ(calls[0].parameters.value("longUrl"), longLink.toString());

  // With an empty short link from the fake the shortener gives nothing.
  bed.twitter->setShortUrl({});
  EXPECT_FALSE(VeskBitlyProvider().shortenURL(longLink));
}

}  // namespace
}  // namespace vesk
