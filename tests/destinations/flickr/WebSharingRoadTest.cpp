/*
 * Drives a Flickr share and a Photobucket share end to end through the share manager against
 * loopback fakes, then deletes both captures in one batch. The fixture installs both fakes, swaps
 * in a switchable network, registers the built-in destinations and builds the profile and share
 * managers over them, and writes a small image for every capture to point at. Each share starts
 * from a capture whose profile dictionary is a snapshot of the registered profile. shareAndWait
 * then polls the notification recorder for that capture's outcome. The authorisation robot answers
 * the Flickr window, and the browser's fetch of the opened page is what grants access.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include "FlickrTestBed.h"
#include "core/NotificationNames.h"
#include "destinations/BuiltinDestinations.h"
#include "destinations/flickr/FlickrProfile.h"
#include "destinations/photobucket/PhotoBucketProfile.h"
#include "sharing/ProfileLoader.h"
#include "sharing/ProfileManager.h"
#include "sharing/ShareHandlerRegistry.h"
#include "sharing/ShareManager2.h"
#include "support/destinations/FakePhotoBucketService.h"
#include "support/sharing/ShareNotificationRecorder.h"

namespace vesk {
namespace {

using test::ShareNotificationRecorder;

// Flickr and Photobucket through the share manager as the program runs them: the profiles in the
// store, each share on a thread of its own with the profile rebuilt from the capture's snapshot
// (which holds no token: it comes from the keyring), the authorisation window on the GUI thread
// while the share thread waits, and one delete batch.
class WebSharingRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    flickrFake.install();
    photobucketFake.install();
    // The shares read the shared reachability, so the test's switchable network is put in here;
    // TearDown sets it back to nullptr so no later test sees this fixture's object.
    ReachabilityChecker::setShared(network);
    ASSERT_TRUE(registerBuiltinDestinations(loader, registry));
    profiles = std::make_unique<ProfileManager>(loader);
    // The callback handed to the share manager ignores both of its strings.
    manager = std::make_unique<ShareManager2>(*profiles, registry,
                                              [](const QString &, const QString &) {});
    // A 320x200 solid image saved as capture.png; record points each capture at it and gives it
    // the same size.
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(qRgb(10, 120, 200));
    ASSERT_TRUE(image.save(home.file("capture.png")));
  }
  void TearDown() override {
    // The manager is released first, before the reachability and the keyring entries that shares
    // may use are removed.
    manager.reset();
    ReachabilityChecker::setShared(nullptr);
    // The keyring items are removed under the identifiers the profiles stored them under: Flickr's
    // keyring host with the fake's user, and one item each for Photobucket's token and secret.
    PasswordKeeper::deleteKeychainItemFor(PasswordKeeper::generateKeychainIdentifier(
        FlickrProfile::kKeyringHost, flickrFake.userName(), QStringLiteral("Flickr")));
    for (const QString &host : {PBUser::kOauthToken, PBUser::kOauthTokenSecret})
      PasswordKeeper::deleteKeychainItemFor(PasswordKeeper::generateKeychainIdentifier(
          host, photobucketFake.userName(), QStringLiteral("PhotoBucket")));
  }

  // Builds a capture as the program records one: the file, a title and a size, the profile's GUID,
  // and a dictionary snapshot of the registered profile that the test later checks for tokens.
  CaptureInfo::Ptr record(const QString &guid) {
    auto capture = CaptureInfo::create();
    capture->setFilePath(home.file("capture.png"));
    capture->setTitle("Dock");
    capture->setSize(QSizeF(320, 200));
    capture->setProfileGUID(guid);
    capture->setProfileDictionary(
        ProfileManager::dictionaryFromProfile(*profiles->profileForGUID(guid)));
    return capture;
  }
  // Only notifications about this very capture count, so an earlier share's success is never taken
  // for this one. The result is true only on success; a failure returns false, and so does a wait
  // that runs out, which also fails the test.
  bool shareAndWait(const CaptureInfo::Ptr &capture, ShareNotificationRecorder &recorder) {
    manager->share(capture);
    bool succeeded = false;
    EXPECT_TRUE(test::waitUntil([&] {
      for (const Notification &note : recorder.notifications()) {
        if (test::captureOf(note) != capture) continue;
        if (note.name == SHShareCompletedSuccessfully) return succeeded = true;
        if (note.name == SHShareFailed) return true;
      }
      return false;
    }));
    return succeeded;
  }

  test::TempHome home;
  // Each fake's user name ends in eight characters of a fresh UUID, so keyring items from
  // different runs do not meet.
  test::FakeFlickrService flickrFake{test::uniqueUser(QStringLiteral("alice"))};
  test::FakePhotoBucketService photobucketFake{test::uniqueUser(QStringLiteral("alice"))};
  std::shared_ptr<test::SwitchableReachability> network =
      std::make_shared<test::SwitchableReachability>();
  // The browser trusts the Flickr fake's certificate authority, so its curl fetch of the
  // authorisation page succeeds over TLS.
  test::PageFetchingBrowser browser{flickrFake.caCertificateFile()};
  ProfileLoader loader;
  ShareHandlerRegistry registry;
  std::unique_ptr<ProfileManager> profiles;
  std::unique_ptr<ShareManager2> manager;
};

TEST_F(WebSharingRoadTest, BothServicesShareOnTheirThreadsAndOneBatchDeletesBoth) {
  auto flickr = std::static_pointer_cast<FlickrProfile>(FlickrProfile::defaultProfile());
  flickr->setAccountName(flickrFake.userName());
  ASSERT_TRUE(flickr->storeToken(QStringLiteral("refused-token")));
  const QString flickrGuid = profiles->registerShareProfile(flickr);

  auto photobucket = std::make_shared<PhotoBucketProfile>();
  photobucket->setAlbumName(QStringLiteral("Holiday_2024"));
  photobucketFake.addAlbum(QStringLiteral("Holiday_2024"));
  // The Photobucket user carries a token and secret that the fake really issued, so its share
  // needs no authorisation window.
  const auto [token, secret] = photobucketFake.issueAccessToken();
  PBUser user;
  user.oauthToken = token;
  user.oauthTokenSecret = secret;
  user.userName = photobucketFake.userName();
  user.userSubdomain = photobucketFake.subdomain();
  user.loginState = 2;
  ASSERT_TRUE(photobucket->setUser(user));
  const QString photobucketGuid = profiles->registerShareProfile(photobucket);

  ShareNotificationRecorder recorder({SHShareCompletedSuccessfully, SHShareFailed,
                                      SHDeleteCompletedSuccessfully, SHDeleteFailed,
                                      SMBatchDeleteEnded});
  // The refused token brings the authorisation window up on the GUI thread.
  test::AuthorizationRobot robot(browser, test::AuthorizationRobot::Plan::Grant);
  const auto flickrCapture = record(flickrGuid);
  ASSERT_TRUE(shareAndWait(flickrCapture, recorder));
  // Exactly one window: the robot presses Start, the browser's fetch grants access, then Finish
  // lets the waiting share thread go on.
  EXPECT_EQ(robot.windowsSeen, 1);
  EXPECT_EQ(flickrCapture->url(), flickrFake.photoPage(QStringLiteral("P1")));
  EXPECT_TRUE(test::waitUntil(
      [&] { return QGuiApplication::clipboard()->text() == flickrCapture->url(); }));
  // The token granted during the share must stay in the keyring and never enter the capture's
  // snapshot.
  EXPECT_FALSE(flickrCapture->profileDictionary().contains(QStringLiteral("token")));

  const auto photobucketCapture = record(photobucketGuid);
  ASSERT_TRUE(shareAndWait(photobucketCapture, recorder));
  EXPECT_EQ(photobucketFake.media().size(), 1u);
  EXPECT_FALSE(photobucketCapture->profileDictionary()
                   .value(QStringLiteral("user"))
                   .toMap()
                   .contains(QStringLiteral("oauth_token")));

  // One batch deletes both; Flickr signs in with the token its share got, without a window.
  const std::size_t before = recorder.count();
  manager->deleteCaptures({flickrCapture, photobucketCapture});
  // The batch should give at least three notifications: two delete successes and
  // SMBatchDeleteEnded; only the names recorded after before are checked.
  ASSERT_TRUE(recorder.waitForCount(before + 3));
  const QStringList names = recorder.names().mid(static_cast<qsizetype>(before));
  EXPECT_EQ(names.count(QString(SHDeleteCompletedSuccessfully)), 2) << qPrintable(names.join(", "));
  EXPECT_TRUE(flickrFake.photos().empty());
  EXPECT_TRUE(photobucketFake.media().empty());
  EXPECT_EQ(robot.windowsSeen, 1);
}

}  // namespace
}  // namespace vesk
