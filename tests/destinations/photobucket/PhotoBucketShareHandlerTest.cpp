/*
 * Tests that drive PhotoBucketShareHandler through a ShareHandlerHarness against a
 * FakePhotoBucketService, which records every request. They check the order of requests, OAuth
 * signing after each clock read, album creation, uploads, deletes and how failures map to
 * ShareError kinds and messages. The fixture wires the fake, a switchable reachability and a clean
 * clipboard, and builds profiles from token pairs so each test can start signed in or with a token
 * the service refuses. Free-standing tests cover PBRESTResponse parsing, PBConnection's error-code
 * classes and the move of tokens from an old profile file into the keychain.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "destinations/flickr/FlickrTestBed.h"
#include "destinations/photobucket/PBConnection.h"
#include "destinations/photobucket/PBRESTResponse.h"
#include "destinations/photobucket/PhotoBucketProfile.h"
#include "destinations/photobucket/PhotoBucketShareHandler.h"
#include "destinations/photobucket/PhotoBucketShareMessages.h"
#include "log/HVLog.h"
#include "sharing/ShareFailureMessageFactory.h"
#include "sharing/ShareJournal.h"
#include "support/FolderContents.h"
#include "support/TableRows.h"
#include "support/destinations/FakePhotoBucketService.h"
#include "support/sharing/ShareHandlerHarness.h"

namespace vesk {
namespace {

using test::AuthorizationRobot;
using test::FakePhotoBucketService;
using test::ShareOutcome;

class PhotoBucketShareHandlerTest : public ::testing::Test {
 protected:
  // The fake is installed first. The shared reachability is then pointed at network, so a test can
  // set network->online to false and get NoNetwork. The clipboard is cleared so a later clipboard
  // check only sees what this test's share copied.
  PhotoBucketShareHandlerTest() {
    fake.install();
    ReachabilityChecker::setShared(network);
    QGuiApplication::clipboard()->clear();
  }
  // Clears the shared reachability, then deletes the keychain items kept under each PBUser token
  // key for the fake's user and the "PhotoBucket" service, so stored tokens do not outlive the
  // test.
  ~PhotoBucketShareHandlerTest() override {
    ReachabilityChecker::setShared(nullptr);
    for (const QString &host : {PBUser::kOauthToken, PBUser::kOauthTokenSecret})
      PasswordKeeper::deleteKeychainItemFor(PasswordKeeper::generateKeychainIdentifier(
          host, fake.userName(), QStringLiteral("PhotoBucket")));
  }

  // Builds a signed-in PBUser from a (token, secret) pair and the fake's user name and subdomain.
  // A loginState of 2 is what the upload test later expects to find in the saved profile.
  PBUser user(const std::pair<QString, QString> &token) const {
    PBUser account;
    account.oauthToken = token.first;
    account.oauthTokenSecret = token.second;
    account.userName = fake.userName();
    account.userSubdomain = fake.subdomain();
    account.userHomeURL = QStringLiteral("http://s.pbfake.test/home");
    account.loginState = 2;
    return account;
  }
  // setUser's result is checked with EXPECT, so a refusal marks the test failed but still returns
  // the profile.
  std::shared_ptr<PhotoBucketProfile> profile(
      const std::pair<QString, QString> &token,
      const QString &album = QStringLiteral("Holiday_2024")) {
    auto photobucket = std::make_shared<PhotoBucketProfile>();
    photobucket->setAlbumName(album);
    EXPECT_TRUE(photobucket->setUser(user(token)));
    return photobucket;
  }
  // Every capture uses the harness's source PNG, which is what the upload test compares the
  // uploaded file bytes against.
  CaptureInfo::Ptr capture(const QString &title) {
    return test::ShareHandlerHarness::capture(title, harness.sourcePng());
  }
  // Every request but the clock reads and the browser's page is signed and follows a clock read.
  void expectSignedAfterTheClock() {
    // The flag is cleared after each signed request, so every request needs its own clock read.
    // For example, the sequence /time, upload, upload fails on the second upload.
    bool clockRead = false;
    for (const auto &call : fake.calls()) {
      if (call.path == QLatin1String("/time")) {
        clockRead = true;
        continue;
      }
      // The browser's sign-in page is neither signed nor a consumer of the clock read, so the next
      // request may still use the earlier /time.
      if (call.path.startsWith(QLatin1String("/apilogin"))) continue;
      EXPECT_TRUE(clockRead) << qPrintable(call.path);
      clockRead = false;
      // A token the service never issued cannot be checked: its secret is unknown there.
      if (call.value(QStringLiteral("oauth_token")) == QLatin1String("OLD.token")) continue;
      EXPECT_TRUE(call.signatureValid) << qPrintable(call.path) << qPrintable(call.baseText);
      // The nonce must be upper-case hex in 8-4-4-4-12 groups.
      EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                      .match(call.value(QStringLiteral("oauth_nonce")))
                      .hasMatch());
    }
  }
  // Request lines with the /time reads dropped, so expected sequences list only the calls that do
  // the work; /apilogin lines stay.
  QStringList serviceRequests() {
    QStringList lines;
    for (const QString &line : fake.requestLines())
      if (!line.endsWith(QLatin1String(" /time"))) lines.append(line);
    return lines;
  }

  // Temporary home directory; the log test scans every file under it.
  test::TempHome home;
  FakePhotoBucketService fake{test::uniqueUser(QStringLiteral("alice"))};
  std::shared_ptr<test::SwitchableReachability> network =
      std::make_shared<test::SwitchableReachability>();
  // The browser trusts the fake's CA certificate so it can fetch the fake's sign-in page.
  test::PageFetchingBrowser browser{fake.caCertificateFile()};
  test::ShareHandlerHarness harness;
};

// Traces the full recovery. The upload with OLD.token is refused, so the handler signs in
// (request, browser page, access). It uploads again, finds the album missing, creates it and
// uploads a third time: seven requests in all.
TEST_F(PhotoBucketShareHandlerTest, ARefusedTokenSignsInMakesTheAlbumAndUploads) {
  auto photobucket = profile({QStringLiteral("OLD.token"), QStringLiteral("old")});
  const auto record = capture(QStringLiteral("Harbour"));
  PhotoBucketShareHandler handler;
  AuthorizationRobot robot(browser, AuthorizationRobot::Plan::Grant);
  const ShareOutcome outcome = harness.share(handler, record, photobucket);
  ASSERT_TRUE(outcome.succeeded) << qPrintable(outcome.error.value("errorMessage").toString());

  const QString name = fake.userName();
  // The user name and album are joined by a literal %2F inside one path segment of the request
  // line.
  const QString upload = QStringLiteral("POST /album/%1%2FHoliday_2024/upload").arg(name);
  EXPECT_EQ(serviceRequests(),
            QStringList({upload, "POST /login/request", "GET /apilogin/login", "POST /login/access",
                         upload, "POST /album/" + name, upload}));
  expectSignedAfterTheClock();
  EXPECT_EQ(fake.albums(), QStringList{QStringLiteral("Holiday_2024")});
  const auto calls = fake.calls();
  const auto last = std::ranges::find_if(calls.rbegin(), calls.rend(), [](const auto &call) {
    return call.path.endsWith(QLatin1String("/upload"));
  });
  ASSERT_NE(last, calls.rend());
  // In the OAuth base text the URL is percent-encoded again. So ':' in the host becomes %3A and
  // the %2F inside the path becomes %252F, for example
  // ".../album/NAME%252FHoliday_2024%2Fupload&".
  const QString expectedStart = QStringLiteral("POST&http%3A%2F%2F") +
                                QString(fake.mainHost()).replace(u':', QStringLiteral("%3A")) +
                                QStringLiteral("%2Falbum%2F") + name +
                                QStringLiteral("%252FHoliday_2024%2Fupload&");
  EXPECT_TRUE(last->baseText.startsWith(expectedStart)) << qPrintable(last->baseText);
  // The signed text names the fake's main host, while the request itself must arrive at the user's
  // subdomain.
  EXPECT_EQ(last->host, fake.subdomain());
  EXPECT_EQ(last->files.at(QStringLiteral("uploadfile")),
            test::ShareHandlerHarness::readAll(harness.sourcePng()));
  EXPECT_EQ(last->value(QStringLiteral("description")),
            QStringLiteral("Captured and shared with Vesk, by Holvane"));

  // The single media key is the image URL, which is saved in the record's profile-specific info
  // under "imageURL". The public album link goes to the record's url and to the clipboard.
  ASSERT_EQ(fake.media().size(), 1u);
  const QString imageURL = fake.media().begin()->first;
  EXPECT_EQ(record->profileSpecificInfo(), QVariantMap({{"imageURL", imageURL}}));
  EXPECT_TRUE(record->url().startsWith(QLatin1String("http://s.pbfake.test/albums/")));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), record->url());

  // The file keeps the user, never the token or its secret.
  const QVariantMap stored = photobucket->serializeToDictionary();
  const QVariantMap storedUser = stored.value("user").toMap();
  EXPECT_EQ(storedUser.value("userName").toString(), name);
  EXPECT_EQ(storedUser.value("loginState").toInt(), 2);
  EXPECT_FALSE(storedUser.contains("oauth_token"));
  EXPECT_FALSE(storedUser.contains("oauth_token_secret"));
  // The sign-in replaced the refused token on the profile's user.
  EXPECT_NE(photobucket->user()->oauthToken, QStringLiteral("OLD.token"));

  // The delete looks the media up, then posts the delete signed as DELETE.
  fake.clearCalls();
  EXPECT_TRUE(harness.remove(handler, record, photobucket).succeeded);
  // The whole image URL becomes one encoded path segment. ':' and '/' are encoded, and '~' is
  // encoded too because it is passed as an extra character to encode.
  const QString mediaPath =
      QStringLiteral("/media/") + QString::fromLatin1(QUrl::toPercentEncoding(imageURL, {}, "~"));
  EXPECT_EQ(serviceRequests(), QStringList({"GET " + mediaPath, "POST " + mediaPath}));
  const auto deleteCall = fake.calls().back();
  // The delete travels as a POST with _method=DELETE, but its signature is computed over DELETE.
  EXPECT_EQ(deleteCall.value(QStringLiteral("_method")), QStringLiteral("DELETE"));
  EXPECT_TRUE(deleteCall.baseText.startsWith(QLatin1String("DELETE&")));
  expectSignedAfterTheClock();
  EXPECT_TRUE(fake.media().empty());
}

// The first three names are refused without any POST creating the album. "Trips" is sent, but a
// fault with code 107 (AlbumMissing, as the reply test maps it) keeps it missing, so exactly one
// creation POST is made. Both paths give albumCreationFailed.
TEST_F(PhotoBucketShareHandlerTest, AlbumsThatCannotBeMadeFailTheShare) {
  const struct {
    QString album;
    bool serviceKeepsItMissing;
  } cases[] = {{"x", false}, {QString(50, u'a'), false}, {"dot.album", false}, {"Trips", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(qPrintable(c.album));
    if (c.serviceKeepsItMissing) fake.setFault(QStringLiteral("/album/"), 107, 2);
    PhotoBucketShareHandler handler;
    fake.clearCalls();
    const ShareOutcome outcome = harness.share(handler, capture(QStringLiteral("Harbour")),
                                               profile(fake.issueAccessToken(), c.album));
    EXPECT_EQ(outcome.error, PhotoBucketShareMessages::albumCreationFailed().toDictionary());
    EXPECT_EQ(serviceRequests().count(QStringLiteral("POST /album/") + fake.userName()),
              c.serviceKeepsItMissing ? 1 : 0);
  }
  // Together with the refused cases this shows the accepted range. One character and 50 characters
  // fail, while 2 and 49 pass; spaces, hyphens and underscores pass, and a dot fails.
  EXPECT_TRUE(PBConnection::validateAlbumName(QStringLiteral("ab")));
  EXPECT_TRUE(PBConnection::validateAlbumName(QString(49, u'b')));
  EXPECT_TRUE(PBConnection::validateAlbumName(QStringLiteral("Holiday 2024-x_y")));
}

// A space in the album name reaches the service unchanged rather than being replaced with an
// underscore.
TEST_F(PhotoBucketShareHandlerTest, AnAlbumNameIsSentAsTyped) {
  PhotoBucketShareHandler handler;
  ASSERT_TRUE(harness
                  .share(handler, capture(QStringLiteral("Harbour")),
                         profile(fake.issueAccessToken(), QStringLiteral("Holiday 2024")))
                  .succeeded);
  EXPECT_EQ(fake.albums(), QStringList{QStringLiteral("Holiday 2024")});
}

// The album already exists, so the first share needs no creation. The second share of the same
// record only looks the media up (one GET /media/...), keeps the same link and adds no media.
TEST_F(PhotoBucketShareHandlerTest, ReSharingExistingMediaUploadsNothing) {
  PhotoBucketShareHandler handler;
  fake.addAlbum(QStringLiteral("Holiday_2024"));
  auto photobucket = profile(fake.issueAccessToken());
  const auto record = capture(QStringLiteral("Harbour"));
  ASSERT_TRUE(harness.share(handler, record, photobucket).succeeded);
  const QString link = record->url();
  fake.clearCalls();
  ASSERT_TRUE(harness.share(handler, record, photobucket).succeeded);
  EXPECT_EQ(serviceRequests().size(), 1);
  EXPECT_TRUE(serviceRequests().first().startsWith(QLatin1String("GET /media/")));
  EXPECT_EQ(record->url(), link);
  EXPECT_EQ(fake.media().size(), 1u);
}

// Deleting an image URL the service does not have counts as success. A dropped connection on the
// media lookup gives the auth-delete-failed message, a record with no image URL fails, and an
// offline network gives NoNetwork.
TEST_F(PhotoBucketShareHandlerTest, DeletesTellGoneFromFailed) {
  PhotoBucketShareHandler handler;
  auto photobucket = profile(fake.issueAccessToken());
  const auto record = capture(QStringLiteral("Harbour"));
  record->setProfileSpecificInfo({{"imageURL", QStringLiteral("http://i.pbfake.test/gone.png")}});
  EXPECT_TRUE(harness.remove(handler, record, photobucket).succeeded);

  fake.setFault(QStringLiteral("/media/"), 0);
  ShareOutcome outcome = harness.remove(handler, record, photobucket);
  EXPECT_EQ(outcome.error,
            PhotoBucketShareMessages::photobucketAuthDeleteFailedMessage().toDictionary());
  // The destination's words, the kind of the transfer that ended early.
  EXPECT_EQ(outcome.shareError.kind, ShareError::Kind::ConnectionFailed);

  record->setProfileSpecificInfo({});
  outcome = harness.remove(handler, record, photobucket);
  EXPECT_FALSE(outcome.succeeded);

  network->online = false;
  record->setProfileSpecificInfo({{"imageURL", QStringLiteral("http://i.pbfake.test/a.png")}});
  outcome = harness.remove(handler, record, photobucket);
  EXPECT_EQ(outcome.shareError.kind, ShareError::Kind::NoNetwork);
}

// The general error, of the kind of the upload's transfer; a connection dropped after the body,
// whose media the album's listing (refused too) cannot show, is not confirmed.
TEST_F(PhotoBucketShareHandlerTest, AFailedUploadIsTheGeneralErrorOfItsTransfersKind) {
  // Each row adds the album, so it exists before the upload is tried. The /album/ fault then hits
  // both the upload and the listing. Code 0 drops the connection and yields the general error
  // wrapped as unconfirmed; service code 211 yields the plain general error of kind Unknown.
  const ShareError general = ShareFailureMessageFactory::unknownErrorMessage();
  const struct {
    const char *name;
    int code;
    ShareError::Kind kind;
    ShareError told;
  } cases[] = {{"dropped connection", 0, ShareError::Kind::ConnectionFailed,
                ShareFailureMessageFactory::unconfirmedMessage(general)},
               {"a service error", 211, ShareError::Kind::Unknown, general}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    fake.addAlbum(QStringLiteral("Holiday_2024"));
    fake.setFault(QStringLiteral("/album/"), c.code);
    PhotoBucketShareHandler handler;
    const ShareOutcome outcome = harness.share(handler, capture(QStringLiteral("Harbour")),
                                               profile(fake.issueAccessToken()));
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.error, c.told.toDictionary());
    EXPECT_EQ(outcome.shareError.kind, c.kind);
  }
}

// The service refuses a request without its time: when the clock cannot be read nothing is sent,
// and the share fails with the clock read's own end in the destination's words, asking for no
// sign-in and leaving no share in flight. A delete cannot take it for the media being gone either.
TEST_F(PhotoBucketShareHandlerTest, AClockThatCannotBeReadFailsTheShareWithItsCause) {
  // Two ways the clock read can fail: a dropped connection (no HTTP status) or an empty 500 reply
  // (ServerRefused, status 500).
  const struct {
    const char *name;
    std::function<void()> spoil;
    ShareError::Kind kind;
    std::optional<int> httpStatus;
  } cases[] = {
      {"the connection dropped", [&] { fake.setFault(QStringLiteral("/time"), 0); },
       ShareError::Kind::ConnectionFailed, std::nullopt},
      {"an empty 500",
       [&] { fake.spoilAnswers(QStringLiteral("/time"), test::SpoiledAnswer::Empty500); },
       ShareError::Kind::ServerRefused, 500},
  };
  test::forEachRow(cases, [&](const auto &c) {
    fake.addAlbum(QStringLiteral("Holiday_2024"));
    PhotoBucketShareHandler handler;
    const auto photobucket = profile(fake.issueAccessToken());
    const CaptureInfo::Ptr sharedBefore = capture(QStringLiteral("Quay"));
    // A capture is shared while the clock still works, so the later delete has real media it could
    // wrongly remove. online records the media count to compare against.
    ASSERT_TRUE(harness.share(handler, sharedBefore, photobucket).succeeded);
    const std::size_t online = fake.media().size();
    fake.clearCalls();
    c.spoil();
    // The robot would cancel any sign-in window; windowsSeen must still be 0.
    AuthorizationRobot robot(browser, AuthorizationRobot::Plan::Cancel);
    const ShareOutcome outcome =
        harness.share(handler, capture(QStringLiteral("Harbour")), photobucket);
    // The delete runs while the clock is still spoiled; faults are cleared only after both calls.
    const ShareOutcome removal = harness.remove(handler, sharedBefore, photobucket);
    fake.clearFaults();
    // The expected error is serviceTimeUnread with the row's kind and HTTP status filled in.
    ShareError told = PhotoBucketShareMessages::serviceTimeUnread();
    told.kind = c.kind;
    told.httpStatus = c.httpStatus;
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.error, told.toDictionary());
    EXPECT_EQ(outcome.shareError.kind, c.kind);
    EXPECT_EQ(outcome.shareError.httpStatus, c.httpStatus);
    EXPECT_EQ(serviceRequests(), QStringList()) << "a request went out without the service's time";
    EXPECT_EQ(robot.windowsSeen, 0) << "a sign-in was asked for";
    // No journal entry means no share was left in flight.
    EXPECT_TRUE(ShareJournal::entries().empty());
    EXPECT_FALSE(removal.succeeded);
    EXPECT_EQ(fake.media().size(), online);
  });
}

// The refused token opens exactly one sign-in window, and cancelling it gives the
// cancel-authorization message.
TEST_F(PhotoBucketShareHandlerTest, ACancelledSignInFailsTheShare) {
  PhotoBucketShareHandler handler;
  AuthorizationRobot robot(browser, AuthorizationRobot::Plan::Cancel);
  const ShareOutcome outcome =
      harness.share(handler, capture(QStringLiteral("Harbour")),
                    profile({QStringLiteral("OLD.token"), QStringLiteral("old")}));
  EXPECT_EQ(outcome.error,
            PhotoBucketShareMessages::photobucketCancelAuthorization().toDictionary());
  EXPECT_EQ(robot.windowsSeen, 1);
}

// The fake offers a file: URL as the sign-in step. The share fails with the same cancel message,
// and the browser opens nothing.
TEST_F(PhotoBucketShareHandlerTest, ASignInPageThatIsNoWebAddressIsNotOpened) {
  fake.setNextStep(QStringLiteral("file:///etc/passwd"));
  PhotoBucketShareHandler handler;
  const ShareOutcome outcome =
      harness.share(handler, capture(QStringLiteral("Harbour")),
                    profile({QStringLiteral("OLD.token"), QStringLiteral("old")}));
  EXPECT_EQ(outcome.error,
            PhotoBucketShareMessages::photobucketCancelAuthorization().toDictionary());
  EXPECT_TRUE(browser.opened.isEmpty());
}

// An empty or non-XML reply, or one with the wrong root, gives 30002. An Exception reply carries
// its own code and message, and an OK reply gives 0 with an empty message. The empty reply's
// message is not checked.
TEST(PhotoBucketRepliesTest, BadRepliesGiveTheirErrors) {
  const struct {
    QByteArray reply;
    int code;
    const char *message;
  } cases[] = {
      {"", 30002, nullptr},
      {"not xml at all", 30002, "Error parsing XML response from server"},
      {"<rsp stat=\"ok\"/>", 30002, "Unexpected Response from Server"},
      {"<response><status>Exception</status><code>107</code><message>No album</message>"
       "</response>",
       107, "No album"},
      {"<response><status>OK</status><content/></response>", 0, ""},
  };
  for (const auto &c : cases) {
    PBRESTResponse response;
    response.initWithData(c.reply);
    EXPECT_EQ(response.errorCode(), c.code) << c.reply.constData();
    if (c.message) {
      EXPECT_EQ(response.errorString(), QString::fromUtf8(c.message));
    }
  }
  PBRESTAuthResponse form;
  // Auth replies are form-decoded, so "a%2Bb" reads as "a+b". A second '=' in next_step ends its
  // value, so "=y" is dropped.
  form.initWithData("oauth_token=a%2Bb&oauth_token_secret=s&next_step=http%3A%2F%2Fx%2F=y");
  EXPECT_EQ(form.results().value("oauth_token").toString(), QStringLiteral("a+b"));
  EXPECT_EQ(form.results().value("next_step").toString(), QStringLiteral("http://x/"));
  PBRESTAuthResponse withoutSecret;
  // A token without its secret is treated as a bad reply (30002).
  withoutSecret.initWithData("oauth_token=a");
  EXPECT_EQ(withoutSecret.errorCode(), 30002);

  // Codes 5 and 13 ask for sign-in, 107 means the album is missing, 0 is success, and other codes
  // shown, including -1 and 30001, are plain failures.
  for (const auto &[code, expected] : std::vector<std::pair<int, PBConnection::ResultClass>>{
           {0, PBConnection::ResultClass::Success},
           {5, PBConnection::ResultClass::AuthorizationNeeded},
           {13, PBConnection::ResultClass::AuthorizationNeeded},
           {107, PBConnection::ResultClass::AlbumMissing},
           {-1, PBConnection::ResultClass::Failure},
           {30001, PBConnection::ResultClass::Failure}})
    EXPECT_EQ(PBConnection::parseErrorCode(code), expected) << code;
}

// A profile read from a file that still holds tokens saves without them. A profile rebuilt from
// that save has an empty token until loadSecrets fetches both values from the keychain, after
// which it equals the original.
TEST(PhotoBucketProfileTest, TokensInAnOldFileMoveToTheKeyring) {
  test::TempHome home;
  const QString name = test::uniqueUser(QStringLiteral("carol"));
  const Profile::Ptr read = PhotoBucketProfile::staticProfileClass().make(
      {{"albumName", "Trips"},
       {"user", QVariantMap{{"oauth_token", "T"},
                            {"oauth_token_secret", "S"},
                            {"userName", name},
                            {"userSubdomain", "api1.pb.test"},
                            {"loginState", 2}}}});
  auto photobucket = std::static_pointer_cast<PhotoBucketProfile>(read);
  EXPECT_FALSE(photobucket->serializeToDictionary().value("user").toMap().contains("oauth_token"));
  auto fresh = std::static_pointer_cast<PhotoBucketProfile>(
      PhotoBucketProfile::staticProfileClass().make(photobucket->serializeToDictionary()));
  EXPECT_TRUE(fresh->user()->oauthToken.isEmpty());
  ASSERT_TRUE(fresh->loadSecrets());
  EXPECT_EQ(fresh->user()->oauthToken, QStringLiteral("T"));
  EXPECT_EQ(fresh->user()->oauthTokenSecret, QStringLiteral("S"));
  EXPECT_TRUE(fresh->isEqual(*photobucket));
  // Deletes the keychain items this test created, since it has no fixture destructor to do so.
  for (const QString &host : {PBUser::kOauthToken, PBUser::kOauthTokenSecret})
    PasswordKeeper::deleteKeychainItemFor(
        PasswordKeeper::generateKeychainIdentifier(host, name, QStringLiteral("PhotoBucket")));
}

}  // namespace
}  // namespace vesk

namespace vesk {
namespace {

TEST_F(PhotoBucketShareHandlerTest, NoTokenSecretOrSignatureReachesTheLogs) {
  // exchange turns every log flag on and returns the old flags. They are restored before the first
  // ASSERT, so a failure cannot leave logging fully on for later tests.
  const std::uint32_t savedFlags = gLogFlags.exchange(0xffffffffu);
  auto photobucket =
      profile({QStringLiteral("OLD.token"), QStringLiteral("old-secret-never-logged")});
  PhotoBucketShareHandler handler;
  AuthorizationRobot robot(browser, AuthorizationRobot::Plan::Grant);
  const auto record = capture(QStringLiteral("Harbour"));
  fake.addAlbum(QStringLiteral("Holiday_2024"));
  const bool shared = harness.share(handler, record, photobucket).succeeded;
  const bool removed = harness.remove(handler, record, photobucket).succeeded;
  gLogFlags = savedFlags;
  ASSERT_TRUE(shared);
  EXPECT_TRUE(removed);
  // The files must be non-empty, proving logs were written. They must contain none of the new
  // token, the new secret, the old secret, or any token or signature the fake received.
  const QByteArray files = test::everyFileIn(home.path());
  EXPECT_FALSE(files.isEmpty()) << "the logs were written";
  QByteArrayList secrets = {photobucket->user()->oauthToken.toUtf8(),
                            photobucket->user()->oauthTokenSecret.toUtf8(),
                            "old-secret-never-logged"};
  for (const auto &call : fake.calls()) {
    secrets.append(call.value(QStringLiteral("oauth_signature")).toUtf8());
    secrets.append(call.value(QStringLiteral("oauth_token")).toUtf8());
  }
  secrets.removeAll(QByteArray());
  EXPECT_TRUE(test::noFileHoldsASecret(home.path(), secrets));
}

}  // namespace
}  // namespace vesk

namespace vesk {
namespace {

// After a successful share the fake revokes all tokens. The delete is refused, signs in once
// through the granting robot, then deletes the media under a new token.
TEST_F(PhotoBucketShareHandlerTest, ADeleteWithARefusedTokenSignsInAndDeletes) {
  PhotoBucketShareHandler handler;
  fake.addAlbum(QStringLiteral("Holiday_2024"));
  auto photobucket = profile(fake.issueAccessToken());
  const auto record = capture(QStringLiteral("Harbour"));
  ASSERT_TRUE(harness.share(handler, record, photobucket).succeeded);
  const QString before = photobucket->user()->oauthToken;
  fake.revokeTokens();
  AuthorizationRobot robot(browser, AuthorizationRobot::Plan::Grant);
  EXPECT_TRUE(harness.remove(handler, record, photobucket).succeeded);
  EXPECT_EQ(robot.windowsSeen, 1);
  EXPECT_TRUE(fake.media().empty());
  EXPECT_NE(photobucket->user()->oauthToken, before);
}

}  // namespace
}  // namespace vesk
