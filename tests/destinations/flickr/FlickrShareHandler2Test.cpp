/*
 * Runs FlickrShareHandler2 against a fake Flickr service through a share harness. The tests check
 * the calls the handler makes, what it leaves in the capture record and the clipboard, and the
 * errors it reports. The fixture installs the fake, a switchable reachability stub and a browser
 * for the authorization pages, and clears the clipboard. Its destructor removes the stub and
 * deletes the fake user's keyring token. Profiles keep their token only in the keyring, as after
 * reading a file, so the handler must fetch it. When a token is refused, an AuthorizationRobot
 * answers the authorization window according to its plan.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

#include "FlickrTestBed.h"
#include "destinations/flickr/FlickrProfile.h"
#include "destinations/flickr/FlickrShareHandler2.h"
#include "destinations/flickr/FlickrShareMessages.h"
#include "log/HVLog.h"
#include "sharing/ShareFailureMessageFactory.h"
#include "support/FolderContents.h"
#include "support/ProgramEnding.h"
#include "support/TableRows.h"
#include "support/sharing/ShareHandlerHarness.h"

namespace vesk {
namespace {

using test::AuthorizationRobot;
using test::FakeFlickrService;
using test::ShareOutcome;

// Members are built in declaration order: home, then the fake with its unique user, the network
// stub, a browser given the fake's CA file, and the harness. The constructor body then wires them
// up.
class FlickrShareHandler2Test : public ::testing::Test {
 protected:
  FlickrShareHandler2Test() {
    // Installed so the handler's requests are answered and recorded by the fake, which the tests
    // read through calls() and methods().
    fake.install();
    // Shares the switchable stub, so a test can take the network down by setting online to false.
    ReachabilityChecker::setShared(network);
    // Cleared so each clipboard check sees only what this test's share put there.
    QGuiApplication::clipboard()->clear();
  }
  ~FlickrShareHandler2Test() override {
    // Removed so later tests do not keep this fixture's stub after it is destroyed.
    ReachabilityChecker::setShared(nullptr);
    PasswordKeeper::deleteKeychainItemFor(PasswordKeeper::generateKeychainIdentifier(
        FlickrProfile::kKeyringHost, fake.userName(), QStringLiteral("Flickr")));
  }

  // A profile of the fake's account whose keyring token is `token`.
  std::shared_ptr<FlickrProfile> profile(const QString &token, bool isPublic = true) {
    auto flickr = std::static_pointer_cast<FlickrProfile>(FlickrProfile::defaultProfile());
    flickr->setAccountName(fake.userName());
    flickr->setIsPublic(isPublic);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions that
    // return void.
    EXPECT_TRUE(flickr->storeToken(token));
    flickr->setToken(QString());  // as read from its file: the token waits in the keyring
    return flickr;
  }
  CaptureInfo::Ptr capture(const QString &title) {
    return test::ShareHandlerHarness::capture(title, harness.sourcePng());
  }
  QString keyringToken() {
    const auto stored = PasswordKeeper::passwordForHost(FlickrProfile::kKeyringHost,
                                                        fake.userName(), QStringLiteral("Flickr"));
    // Empty unless both the lookup and its stored value are present.
    return stored && *stored ? **stored : QString();
  }
  void expectEveryCallSigned() {
    // Every recorded call must carry a valid signature and API key. The path and method in the
    // message show which call failed.
    for (const FakeFlickrService::Call &call : fake.calls()) {
      EXPECT_TRUE(call.signatureValid) << qPrintable(call.path) << " " << qPrintable(call.method);
      EXPECT_TRUE(call.apiKeyValid) << qPrintable(call.method);
    }
  }

  test::TempHome home;
  FakeFlickrService fake{test::uniqueUser(QStringLiteral("alice"))};
  std::shared_ptr<test::SwitchableReachability> network =
      std::make_shared<test::SwitchableReachability>();
  // Given the fake's certificate file, so the browser can load the fake's authorization pages over
  // TLS.
  test::PageFetchingBrowser browser{fake.caCertificateFile()};
  test::ShareHandlerHarness harness;
};

TEST_F(FlickrShareHandler2Test, ARefusedTokenAuthorizesAnewThenUploadsFilesTagsAndLinks) {
  // A token the fake never issued, so the first checkToken refuses it and authorization begins.
  auto flickr = profile(QStringLiteral("old-token"), /*isPublic=*/false);
  flickr->setIsFriends(true);
  flickr->setSetName(QStringLiteral("Trips"));
  const auto record = capture(QStringLiteral("Dock"));
  FlickrShareHandler2 handler;

  AuthorizationRobot robot(browser, AuthorizationRobot::Plan::Grant);
  const ShareOutcome outcome = harness.share(handler, record, flickr);
  ASSERT_TRUE(outcome.succeeded) << qPrintable(outcome.error.value("errorMessage").toString());

  // The expected order: check the refused token, get a frob, open the auth page, exchange the frob
  // for a token, check it, and upload. Then list the sets, create the missing Trips set, add the
  // photo, tag it, and read its info for the page URL.
  EXPECT_EQ(fake.methods(), QStringList({"flickr.auth.checkToken", "flickr.auth.getFrob", "auth",
                                         "flickr.auth.getToken", "flickr.auth.checkToken", "upload",
                                         "flickr.photosets.getList", "flickr.photosets.create",
                                         "flickr.photosets.addPhoto", "flickr.photos.addTags",
                                         "flickr.photos.getInfo"}));
  expectEveryCallSigned();
  EXPECT_EQ(robot.windowsSeen, 1);
  EXPECT_TRUE(robot.alerts.isEmpty());
  ASSERT_EQ(browser.opened.size(), 1);
  EXPECT_EQ(browser.opened.first().path(), QStringLiteral("/services/auth"));

  const auto calls = fake.calls();
  const auto upload = std::ranges::find_if(
      calls, [](const auto &call) { return call.path == QLatin1String("/services/upload/"); });
  ASSERT_NE(upload, calls.end());
  // The upload has its own path and carries no method parameter.
  EXPECT_FALSE(upload->has(QStringLiteral("method")));
  // The privacy flags go as the strings 0 and 1: private, with friends only.
  EXPECT_EQ(upload->value(QStringLiteral("is_public")), QStringLiteral("0"));
  EXPECT_EQ(upload->value(QStringLiteral("is_friend")), QStringLiteral("1"));
  EXPECT_EQ(upload->value(QStringLiteral("is_family")), QStringLiteral("0"));
  EXPECT_EQ(upload->value(QStringLiteral("title")), QStringLiteral("Dock"));
  EXPECT_EQ(upload->files.at(QStringLiteral("photo")),
            test::ShareHandlerHarness::readAll(harness.sourcePng()));
  EXPECT_FALSE(upload->has(QStringLiteral("photo")));  // the bytes are a file part, unsigned

  const auto sets = fake.photoSets();
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].title, QStringLiteral("Trips"));
  EXPECT_EQ(sets[0].primary, QStringLiteral("P1"));
  // The tag is wrapped in double quotes, which keeps the two words as one tag.
  EXPECT_EQ(fake.photos().at(QStringLiteral("P1")).tags,
            QStringList{QStringLiteral("\"Holvane Vesk\"")});

  EXPECT_EQ(record->url(), fake.photoPage(QStringLiteral("P1")));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), record->url());
  // Only the photo id is kept with the record, and later shares and deletes look the photo up by
  // it.
  EXPECT_EQ(record->profileSpecificInfo(), QVariantMap({{"photoId", "P1"}}));
  // The new token replaced the refused one, in memory and in the keyring, never in the file.
  EXPECT_FALSE(flickr->token().isEmpty());
  EXPECT_NE(flickr->token(), QStringLiteral("old-token"));
  EXPECT_EQ(keyringToken(), flickr->token());
  EXPECT_FALSE(flickr->serializeToDictionary().contains(FlickrProfile::kToken));

  // The delete signs in with the new token and deletes once.
  fake.clearCalls();
  const ShareOutcome removed = harness.remove(handler, record, flickr);
  EXPECT_TRUE(removed.succeeded);
  EXPECT_EQ(fake.methods().count(QStringLiteral("flickr.photos.delete")), 1);
  // No getFrob, because the new token is accepted and no second window is needed.
  EXPECT_FALSE(fake.methods().contains(QStringLiteral("flickr.auth.getFrob")));
  EXPECT_FALSE(fake.photos().contains(QStringLiteral("P1")));
  expectEveryCallSigned();
}

TEST_F(FlickrShareHandler2Test, EmbedCodeTakesTheMediumSizeElseTheLastAndEscapesTheTitle) {
  const struct {
    bool withoutMedium;
    QString source;
    int width, height;
  } cases[] = {{false, "_m.png", 500, 375}, {true, "_b.png", 1024, 768}};
  test::forEachRow(cases, [&](const auto &c) {
    fake.setWithoutMediumSize(c.withoutMedium);
    // issueToken gives a token the fake accepts, so no authorization window opens.
    auto flickr = profile(fake.issueToken());
    flickr->setIsEmbed(true);
    // A quote, angle brackets and an ampersand in the title, which appear escaped in the alt text.
    const auto record = capture(QStringLiteral("Dock \"<b>&</b>\""));
    FlickrShareHandler2 handler;
    const ShareOutcome outcome = harness.share(handler, record, flickr);
    ASSERT_TRUE(outcome.succeeded);
    const QString id = record->profileSpecificInfo().value("photoId").toString();
    // With embed on, the record's url holds HTML embed code and not the page URL.
    EXPECT_EQ(record->url(),
              QStringLiteral("<a href=\"%1\" title=\"Photo Sharing\"><img "
                             "src=\"https://live.static.test/%2%3\" width=\"%4\" height=\"%5\" "
                             "alt=\"Dock &quot;&lt;b&gt;&amp;&lt;/b&gt;&quot;\"/></a>")
                  .arg(fake.photoPage(id), id, c.source)
                  .arg(c.width)
                  .arg(c.height));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), record->url());
  });
}

TEST_F(FlickrShareHandler2Test, ReSharingAnExistingPhotoUploadsNothingAndAGonePhotoUploadsAnew) {
  auto flickr = profile(fake.issueToken());
  FlickrShareHandler2 handler;
  const auto record = capture(QStringLiteral("Dock"));
  ASSERT_TRUE(harness.share(handler, record, flickr).succeeded);
  const QString first = record->profileSpecificInfo().value("photoId").toString();

  fake.clearCalls();
  // The same record shared again: its stored photo id is found, so nothing is uploaded and the url
  // is rebuilt from that id.
  ASSERT_TRUE(harness.share(handler, record, flickr).succeeded);
  EXPECT_FALSE(fake.methods().contains(QStringLiteral("upload")));
  EXPECT_EQ(record->profileSpecificInfo().value("photoId").toString(), first);
  EXPECT_EQ(record->url(), fake.photoPage(first));

  // Once the photo is gone from the service, the next share uploads again and stores a new id.
  fake.removePhoto(first);
  fake.clearCalls();
  ASSERT_TRUE(harness.share(handler, record, flickr).succeeded);
  EXPECT_EQ(fake.methods().count(QStringLiteral("upload")), 1);
  const QString second = record->profileSpecificInfo().value("photoId").toString();
  EXPECT_NE(second, first);
  EXPECT_EQ(record->url(), fake.photoPage(second));
}

TEST_F(FlickrShareHandler2Test, AnExistingSetIsFilledAndAnEmptySetNameFilesNothing) {
  const QString trips = fake.addPhotoSet(QStringLiteral("Trips"));
  // A second set whose name differs only in case. Only the first set gets the photo, so the match
  // is exact.
  fake.addPhotoSet(QStringLiteral("trips"));
  FlickrShareHandler2 handler;
  auto flickr = profile(fake.issueToken());
  flickr->setSetName(QStringLiteral("Trips"));
  ASSERT_TRUE(harness.share(handler, capture(QStringLiteral("one")), flickr).succeeded);
  // Still two sets, because Trips was found and not created.
  EXPECT_EQ(fake.photoSets().size(), 2u);
  EXPECT_EQ(fake.photoSets()[0].photos, QStringList{QStringLiteral("P1")});

  // With an empty set name, the list is still read, but nothing is added or created.
  flickr->setSetName(QString());
  fake.clearCalls();
  ASSERT_TRUE(harness.share(handler, capture(QStringLiteral("two")), flickr).succeeded);
  EXPECT_TRUE(fake.methods().contains(QStringLiteral("flickr.photosets.getList")));
  EXPECT_FALSE(fake.methods().contains(QStringLiteral("flickr.photosets.addPhoto")));
  EXPECT_FALSE(fake.methods().contains(QStringLiteral("flickr.photosets.create")));

  // A list that could not be read says nothing about the set, so none is made.
  fake.setFault(QStringLiteral("flickr.photosets.getList"), {105, "Service currently unavailable"});
  flickr->setSetName(QStringLiteral("Holidays"));
  fake.clearCalls();
  // The share still succeeds, so filing the photo in a set is not needed for success.
  ASSERT_TRUE(harness.share(handler, capture(QStringLiteral("three")), flickr).succeeded);
  EXPECT_FALSE(fake.methods().contains(QStringLiteral("flickr.photosets.create")));
  EXPECT_EQ(fake.photoSets().size(), 2u);
}

// The words come from the destination's table, the kind from how the transfer ended; an upload
// whose answer was lost after the body, whose photo is not found, is not confirmed.
TEST_F(FlickrShareHandler2Test, UploadFailuresGiveTheirRows) {
  using Kind = ShareError::Kind;
  const struct {
    FakeFlickrService::Fault fault;
    int code;
    Kind kind;
    bool answerLost = false;
  } cases[] = {{{5, "Filetype was not recognised"}, 5, Kind::Destination},
               {{6, "User exceeded upload limit"}, 6, Kind::Destination},
               {{99, "Insufficient permissions"}, 99, Kind::Destination},
               {{105, "Service currently unavailable"}, 105, Kind::Destination},
               {{0}, 30001, Kind::ConnectionFailed, true},
               {{42, "Something else"}, 42, Kind::Destination}};
  for (const auto &c : cases) {
    fake.setFault(QStringLiteral("upload"), c.fault);
    FlickrShareHandler2 handler;
    const auto record = capture(QStringLiteral("Dock"));
    const ShareOutcome outcome = harness.share(handler, record, profile(fake.issueToken()));
    EXPECT_FALSE(outcome.succeeded);
    const ShareError row = FlickrShareMessages::errorMessageForCode(c.code);
    // For a lost answer the row is wrapped in the unconfirmed message. Every other case is
    // compared with the row itself.
    EXPECT_EQ(outcome.error,
              (c.answerLost ? ShareFailureMessageFactory::unconfirmedMessage(row) : row)
                  .toDictionary())
        << c.code;
    EXPECT_EQ(outcome.shareError.kind, c.kind) << c.code;
    // No URL is stored on any failure.
    EXPECT_TRUE(record->url().isEmpty());
  }
}

// An empty HTTP 500 is the service's answer, one that cannot be used: a refusal of the service,
// not a missing network. The photo it may have stored is looked for and not found (yet): the
// upload is not confirmed.
TEST_F(FlickrShareHandler2Test, AnEmpty500IsAnErrorOfTheServiceNotOfTheNetwork) {
  fake.setFault(QStringLiteral("upload"), {0, {}, test::SpoiledAnswer::Empty500, 0, false});
  FlickrShareHandler2 handler;
  const auto record = capture(QStringLiteral("Dock"));
  const ShareOutcome outcome = harness.share(handler, record, profile(fake.issueToken()));
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_EQ(outcome.error.value("errorTitle"), "Upload Not Confirmed");
  EXPECT_EQ(outcome.shareError.kind, ShareError::Kind::ServerRefused);
  EXPECT_EQ(outcome.shareError.httpStatus, 500);
  // After the 500, the handler searches for the photo, and the fake never stored it.
  EXPECT_TRUE(fake.methods().contains(QStringLiteral("flickr.photos.search")));
  EXPECT_TRUE(fake.photos().empty());
}

TEST_F(FlickrShareHandler2Test, MessageTableOfTheCodes) {
  const struct {
    int code;
    const char *title;
    const char *message;
  } rows[] = {
      {5, "Invalid file type.",
       "Unable to share your capture.  Your capture has been sent to your History"},
      {6, "Upload Limit Exceeded",
       "You have exceeded your upload limit on Flickr.  Your capture has been sent to your "
       "History."},
      {99, "Insufficient Permissions",
       "You do not have the necessary permissions to upload to Flickr.  Your capture has been "
       "sent to your History"},
      {105, "Flickr Unavailable",
       "Flickr is currently unavailable.  Your capture has been sent to your History"},
      {2000, "File cannot be opened",
       "Unable to share your capture.  Local file cannot be opened."},
      {30001, "Network is unavailable",
       "Unable to share your capture.  Your capture has been sent to your History"},
      {30003, "HTTP Proxy Requires Authentication",
       "Your capture cannot be shared until you log in to your HTTP proxy.  Your capture has been "
       "sent to your History"},
      {7, "An error has occurred",
       "Unable to share your capture.  Your capture has been sent to your History"},
  };
  // Code 7 has no row of its own and falls back to the general message.
  for (const auto &row : rows) {
    const ShareError error = FlickrShareMessages::errorMessageForCode(row.code);
    EXPECT_EQ(error.title, QString::fromUtf8(row.title)) << row.code;
    EXPECT_EQ(error.message, QString::fromUtf8(row.message)) << row.code;
  }
}

TEST_F(FlickrShareHandler2Test, AnUnreadableCaptureAndNoNetworkFailBeforeUploading) {
  FlickrShareHandler2 handler;
  const auto missing =
      test::ShareHandlerHarness::capture(QStringLiteral("gone"), harness.path("missing.png"));
  ShareOutcome outcome = harness.share(handler, missing, profile(fake.issueToken()));
  // Code 2000 is the row for a local file that cannot be opened, and the share stops before any
  // upload.
  EXPECT_EQ(outcome.error, FlickrShareMessages::errorMessageForCode(2000).toDictionary());
  EXPECT_FALSE(fake.methods().contains(QStringLiteral("upload")));

  // With the network off, the share stops with NoNetwork before any call reaches the fake.
  network->online = false;
  fake.clearCalls();
  outcome = harness.share(handler, capture(QStringLiteral("Dock")), profile(fake.issueToken()));
  EXPECT_EQ(outcome.shareError.kind, ShareError::Kind::NoNetwork);
  EXPECT_TRUE(fake.calls().empty());
}

TEST_F(FlickrShareHandler2Test, FinishBeforeGrantingShowsTheAlertAndTheWindowStaysAtFinish) {
  FlickrShareHandler2 handler;
  AuthorizationRobot robot(browser, AuthorizationRobot::Plan::FinishBeforeGrant);
  robot.alertScreenshot = QStringLiteral("AuthorizationWindow-refused-alert");
  const ShareOutcome outcome =
      harness.share(handler, capture(QStringLiteral("Dock")), profile(QStringLiteral("old")));
  EXPECT_TRUE(outcome.succeeded);
  EXPECT_EQ(robot.alerts, QStringList{QStringLiteral("Flickr Authorization Failed")});
  // Finish is pressed before the grant, so the first getToken fails, the alert shows and the
  // window stays at Finish. The second Finish succeeds, and that makes two getToken calls.
  EXPECT_EQ(robot.headers, QStringList({"Start", "Finish", "Finish"}));
  EXPECT_EQ(robot.windowsSeen, 1);
  EXPECT_EQ(fake.methods().count(QStringLiteral("flickr.auth.getToken")), 2);
}

TEST_F(FlickrShareHandler2Test, CancellingTheAuthorizationFailsTheShareAndTheDelete) {
  FlickrShareHandler2 handler;
  AuthorizationRobot robot(browser, AuthorizationRobot::Plan::Cancel);
  const auto record = capture(QStringLiteral("Dock"));
  // The record already points at a photo the fake holds, so the delete below has something to
  // remove.
  record->setProfileSpecificInfo({{"photoId", fake.addPhoto("Dock")}});
  auto flickr = profile(QStringLiteral("old"));
  ShareOutcome outcome = harness.share(handler, record, flickr);
  EXPECT_EQ(outcome.error, FlickrShareMessages::flickrCancelAuthorization().toDictionary());
  EXPECT_FALSE(fake.methods().contains(QStringLiteral("upload")));
  outcome = harness.remove(handler, record, flickr);
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_EQ(outcome.shareError.kind, ShareError::Kind::LoginCancelled);
  // The photo survives the cancelled delete.
  EXPECT_EQ(fake.photos().size(), 1u);
}

// Once the program's ending has begun nobody answers the authorisation window: a share whose
// token was refused shows none and ends as with its Cancel, uploading nothing. In a child of its
// own: the ending lasts for the process.
TEST_F(FlickrShareHandler2Test, OnceTheProgramIsEndingNoAuthorizationWindowShows) {
  if (test::endingTestRanInChild()) return;
  const test::EndingBegun windows;
  harness.onShareThread = true;
  FlickrShareHandler2 handler;
  const ShareOutcome outcome =
      harness.share(handler, capture(QStringLiteral("Dock")), profile(QStringLiteral("old")));
  // Nothing is listed, because no authorization window was shown.
  EXPECT_EQ(windows.closed(), QStringList());
  EXPECT_EQ(outcome.error, FlickrShareMessages::flickrCancelAuthorization().toDictionary());
  EXPECT_FALSE(fake.methods().contains(QStringLiteral("upload")));
  EXPECT_TRUE(browser.opened.isEmpty());
}

TEST_F(FlickrShareHandler2Test, AGonePhotoCountsAsDeletedButAFailedLookUpDoesNot) {
  FlickrShareHandler2 handler;
  auto flickr = profile(fake.issueToken());
  const auto record = capture(QStringLiteral("Dock"));
  // P404 is unknown to the fake, so the delete counts as done.
  record->setProfileSpecificInfo({{"photoId", QStringLiteral("P404")}});
  EXPECT_TRUE(harness.remove(handler, record, flickr).succeeded);

  record->setProfileSpecificInfo({{"photoId", fake.addPhoto("Dock")}});
  // A fault with code 0 on getInfo ends the look-up as ConnectionFailed. The delete is not
  // confirmed and the photo stays.
  fake.setFault(QStringLiteral("flickr.photos.getInfo"), {0});
  const ShareOutcome outcome = harness.remove(handler, record, flickr);
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_EQ(outcome.error, FlickrShareMessages::deleteFailed({}).toDictionary());
  EXPECT_EQ(outcome.shareError.kind, ShareError::Kind::ConnectionFailed);
  EXPECT_EQ(fake.photos().size(), 1u);

  // The decision is the kind: the service's own "photo not found" in a reply it could read, never
  // an HTTP status of its endpoint, which names no photo.
  using Outcome = HttpExchange::Outcome;
  // Attaches the way the transfer ended to the error, then wraps it as a service-call failure for
  // deleteFailed.
  const auto failure = [](RESTError error, TransferEnd end) {
    error.transfer = end;
    return ServiceCallFailure{error};
  };
  // Only the service's photo-not-found code in a completed 200 reply gives NotFound. A completed
  // 404 gives ServerRefused, and a failed transfer gives ConnectionFailed.
  const struct {
    ServiceCallFailure failure;
    ShareError::Kind kind;
  } rows[] = {
      {failure({FlickrErrorCode::kPhotoNotFound, QStringLiteral("Photo not found")},
               {Outcome::Completed, 200}),
       ShareError::Kind::NotFound},
      {failure(RESTError::serverRuntimeError(), {Outcome::Completed, 404}),
       ShareError::Kind::ServerRefused},
      {failure(RESTError::requestFailed(), {Outcome::Failed}), ShareError::Kind::ConnectionFailed},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.failure.transfer().httpStatus);
    EXPECT_EQ(FlickrShareMessages::deleteFailed(row.failure).kind, row.kind);
  }
}

}  // namespace
}  // namespace vesk

namespace vesk {
namespace {

TEST_F(FlickrShareHandler2Test, NoTokenFrobOrSignatureReachesTheLogs) {
  // Every log flag is turned on so that anything loggable is written, and the old value is kept to
  // restore.
  const std::uint32_t savedFlags = gLogFlags.exchange(0xffffffffu);
  auto flickr = profile(QStringLiteral("old-token-never-logged"));
  FlickrShareHandler2 handler;
  AuthorizationRobot robot(browser, AuthorizationRobot::Plan::Grant);
  const auto record = capture(QStringLiteral("Dock"));
  const bool shared = harness.share(handler, record, flickr).succeeded;
  // Restored before the assert, because a failing ASSERT returns at once and would leave every
  // flag on.
  gLogFlags = savedFlags;
  ASSERT_TRUE(shared);
  const QByteArray files = test::everyFileIn(home.path());
  EXPECT_FALSE(files.isEmpty()) << "the logs were written";
  // The secrets are both tokens, plus every signature and frob the fake received.
  QByteArrayList secrets = {flickr->token().toUtf8(), "old-token-never-logged"};
  for (const auto &call : fake.calls()) {
    secrets.append(call.value(QStringLiteral("api_sig")).toUtf8());
    secrets.append(call.value(QStringLiteral("frob")).toUtf8());
  }
  // Calls without a signature or frob add empty entries. They are removed because an empty pattern
  // would be found in any file.
  secrets.removeAll(QByteArray());
  EXPECT_TRUE(test::noFileHoldsASecret(home.path(), secrets));
}

}  // namespace
}  // namespace vesk

namespace vesk {
namespace {

TEST_F(FlickrShareHandler2Test, ACancelledUploadIsReportedAsCancelledAndProgressStartsAtFive) {
  FlickrShareHandler2 handler;
  bool cancelled = false;
  // Cancelled at 0, before any bytes are sent, as the first bytesSent entry confirms.
  const ShareOutcome outcome = harness.shareCancelledAt(handler, capture(QStringLiteral("Dock")),
                                                        profile(fake.issueToken()), 0, &cancelled);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(outcome.shareError, ShareFailureMessageFactory::uploadCanceledMessage());
  ASSERT_FALSE(outcome.progress.empty());
  // The first progress report is 5, even though no bytes have been sent yet.
  EXPECT_EQ(outcome.progress.front(), 5.0f);
  EXPECT_EQ(outcome.bytesSent.front(), 0);
}

}  // namespace
}  // namespace vesk
