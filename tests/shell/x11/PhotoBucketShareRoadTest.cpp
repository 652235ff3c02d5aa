// The Photobucket button of the built program, written beforehand with the account's token and
// secret in the keyring, pressed in the image editor: the picture reaches the album at the loopback
// fake of the service and its page is on the clipboard. Deleted from the history window, the
// picture goes at the service too.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

#include "destinations/photobucket/PBUser.h"
#include "destinations/photobucket/PhotoBucketProfile.h"
#include "destinations/photobucket/PhotoBucketServiceSettings.h"
#include "sharing/PasswordKeeper.h"
#include "support/FolderContents.h"
#include "support/SanitizerSkips.h"
#include "support/Wait.h"
#include "support/destinations/FakePhotoBucketService.h"
#include "support/destinations/ProgramButton.h"
#include "support/hosting/HostoraTestBed.h"
#include "support/program/VeskDriver.h"

namespace {

using vesk::PasswordKeeper;
using vesk::PBUser;
using vesk::PhotoBucketProfile;
using vesk::PhotoBucketServiceSettings;
using vesk::test::waitFor;

const QString kAlbum = QStringLiteral("Holiday_2024");

class PhotoBucketShareRoad : public vesk::test::VeskDriver {
 protected:
  void SetUp() override {
    // The share checks the network through the system name lookup first.
    if (vesk::test::kThreadSanitizer) GTEST_SKIP() << vesk::test::kNoSystemNameLookup;
  }

  void TearDown() override {
    VeskDriver::TearDown();
    for (const QString &host : {PBUser::kOauthToken, PBUser::kOauthTokenSecret})
      (void)PasswordKeeper::deleteKeychainItemFor(PasswordKeeper::generateKeychainIdentifier(
          host, fake.userName(), QStringLiteral("PhotoBucket")));
  }

  // The sharing set-up's Photobucket button for the fake's signed-in account and an album it has,
  // the token and secret in the keyring, and the program pointed at the fakes (the hosting one only
  // answers whether the Internet is there).
  void setUpPhotoBucketButton() {
    fake.addAlbum(kAlbum);
    token = fake.issueAccessToken();
    PBUser account;
    account.oauthToken = token.first;
    account.oauthTokenSecret = token.second;
    account.userName = fake.userName();
    account.userSubdomain = fake.subdomain();
    account.userHomeURL = QStringLiteral("http://s.pbfake.test/home/") + fake.userName();
    account.loginState = 2;
    auto photobucket =
        std::static_pointer_cast<PhotoBucketProfile>(PhotoBucketProfile::defaultProfile());
    ASSERT_EQ(photobucket->profileClass().serializationKey, "hvnPhotobucketProfile");
    photobucket->setAlbumName(kAlbum);
    ASSERT_TRUE(photobucket->setUser(account));  // the secrets go to the keyring
    ASSERT_FALSE(vesk::test::addProgramButton(environment(), photobucket, "Photobucket").isEmpty());
    QVariantMap preferences = hosting.programPreferences();
    preferences.insert(PhotoBucketServiceSettings::kAPIHostKey, "https://" + fake.mainHost());
    preferences.insert(PhotoBucketServiceSettings::kAPIKeyKey, fake.kConsumerKey);
    preferences.insert(PhotoBucketServiceSettings::kSecretKeyKey, fake.kConsumerSecret);
    preferences.insert(PhotoBucketServiceSettings::kCACertificatesKey, fake.caCertificateFile());
    addPrefs(preferences);
  }

  QStringList serviceRequests() const {
    QStringList lines;
    for (const QString &line : fake.requestLines())
      if (!line.endsWith(QLatin1String(" /time"))) lines.append(line);
    return lines;
  }

  vesk::test::FakePhotoBucketService fake{QStringLiteral("alice")};
  std::pair<QString, QString> token;
  vesk::test::HostoraTestBed hosting;
};

TEST_F(PhotoBucketShareRoad, ThePictureGoesToTheAlbumAndTheHistoryDeletesItThere) {
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  stopVesk();
  setUpPhotoBucketButton();
  ASSERT_FALSE(HasFatalFailure());
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  captureIntoEditor("Photobucket");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(atspi({"press", "Photobucket"}), 0);

  ASSERT_TRUE(waitFor([&] { return fake.media().size() == 1; }, 30000))
      << fake.requestLines().join(", ").toStdString() << "\n"
      << log().constData();
  const auto [imageURL, bytes] = *fake.media().begin();
  EXPECT_TRUE(imageURL.startsWith("http://i.pbfake.test/albums/alice/" + kAlbum + "/"))
      << imageURL.toStdString();
  EXPECT_TRUE(bytes.startsWith("\x89PNG")) << "not the PNG capture";
  const QString browseURL =
      QStringLiteral("http://s.pbfake.test/albums/alice/?action=view&current=") +
      QUrl(imageURL).fileName();
  EXPECT_TRUE(waitFor([&] { return QGuiApplication::clipboard()->text() == browseURL; }, 15000))
      << QGuiApplication::clipboard()->text().toStdString();
  for (const auto &call : fake.calls()) {
    if (call.path != QLatin1String("/time")) {
      EXPECT_TRUE(call.signatureValid) << call.path.toStdString();
    }
  }
  for (const QString &line : fake.requestLines())
    EXPECT_FALSE(line.contains("/login/")) << "a stored token asks for no sign-in";

  // History: the item is the shared picture; Delete asks, then looks the media up and posts the
  // delete signed as DELETE; the item goes here too.
  EXPECT_TRUE(waitFor([&] {
    return vesk::test::everyFileIn(historyDir() + "/00000001").contains(imageURL.toUtf8());
  }));
  fake.clearCalls();
  deleteFirstHistoryCapture();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(waitFor([&] { return fake.media().empty(); }, 30000))
      << fake.requestLines().join(", ").toStdString() << "\n"
      << log().constData();
  const QString mediaPath =
      QStringLiteral("/media/") + QString::fromLatin1(QUrl::toPercentEncoding(imageURL, {}, "~"));
  EXPECT_EQ(serviceRequests(), QStringList({"GET " + mediaPath, "POST " + mediaPath}));
  const auto calls = fake.calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().value(QStringLiteral("_method")), QStringLiteral("DELETE"));
  EXPECT_TRUE(calls.back().baseText.startsWith(QLatin1String("DELETE&")))
      << calls.back().baseText.toStdString();
  EXPECT_TRUE(calls.back().signatureValid);
  EXPECT_TRUE(waitFor([&] { return !QFileInfo::exists(historyDir() + "/00000001"); }))
      << QDir(historyDir()).entryList().join(", ").toStdString();

  // The token and its secret stay in the keyring only.
  stopVesk();
  EXPECT_TRUE(
      vesk::test::noFileHoldsASecret(home.path(), {token.first.toUtf8(), token.second.toUtf8()}));
}

}  // namespace
