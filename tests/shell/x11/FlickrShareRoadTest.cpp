// The Flickr button of the built program, written beforehand with the account's token in the
// keyring, pressed in the image editor: the photo reaches the loopback fake of the service and its
// page is on the clipboard. Deleted from the history window, the photo goes at the service too.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUuid>

#include "destinations/flickr/FlickrProfile.h"
#include "destinations/flickr/FlickrServiceSettings.h"
#include "sharing/PasswordKeeper.h"
#include "support/FolderContents.h"
#include "support/SanitizerSkips.h"
#include "support/Wait.h"
#include "support/destinations/FakeFlickrService.h"
#include "support/destinations/ProgramButton.h"
#include "support/hosting/HostoraTestBed.h"
#include "support/program/VeskDriver.h"

namespace {

using vesk::FlickrProfile;
using vesk::FlickrServiceSettings;
using vesk::PasswordKeeper;
using vesk::test::waitFor;

class FlickrShareRoad : public vesk::test::VeskDriver {
 protected:
  void SetUp() override {
    // The share checks the network through the system name lookup first.
    if (vesk::test::kThreadSanitizer) GTEST_SKIP() << vesk::test::kNoSystemNameLookup;
  }

  void TearDown() override {
    VeskDriver::TearDown();
    (void)PasswordKeeper::deleteKeychainItemFor(PasswordKeeper::generateKeychainIdentifier(
        FlickrProfile::kKeyringHost, fake.userName(), "Flickr"));
  }

  // The sharing set-up's Flickr button for the fake's account, its token in the keyring, and the
  // program pointed at the fakes (the hosting one only answers whether the Internet is there).
  void setUpFlickrButton() {
    auto flickr = std::static_pointer_cast<FlickrProfile>(FlickrProfile::defaultProfile());
    flickr->setAccountName(fake.userName());
    ASSERT_FALSE(vesk::test::addProgramButton(environment(), flickr, "Flickr").isEmpty());
    ASSERT_TRUE(PasswordKeeper::savePasswordToKeychain(
        fake.issueToken(), FlickrProfile::kKeyringHost, fake.userName(), "Flickr"));
    QVariantMap preferences = hosting.programPreferences();
    preferences.insert(FlickrServiceSettings::kAPIHostKey, fake.host());
    preferences.insert(FlickrServiceSettings::kWebHostKey, fake.host());
    preferences.insert(FlickrServiceSettings::kAPIKeyKey, fake.kApiKey);
    preferences.insert(FlickrServiceSettings::kSecretKeyKey, fake.kSecret);
    preferences.insert(FlickrServiceSettings::kCACertificatesKey, fake.caCertificateFile());
    addPrefs(preferences);
  }

  vesk::test::FakeFlickrService fake{"road-" + QUuid::createUuid().toString(QUuid::Id128).left(8)};
  vesk::test::HostoraTestBed hosting;
};

TEST_F(FlickrShareRoad, ThePhotoGoesToFlickrAndTheHistoryDeletesItThere) {
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  stopVesk();
  setUpFlickrButton();
  ASSERT_FALSE(HasFatalFailure());
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  captureIntoEditor("Flickr");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(atspi({"press", "Flickr"}), 0);

  ASSERT_TRUE(waitFor([&] { return fake.photos().size() == 1; }, 30000))
      << fake.methods().join(", ").toStdString() << "\n"
      << log().constData();
  const auto [id, photo] = *fake.photos().begin();
  EXPECT_TRUE(photo.bytes.startsWith("\x89PNG")) << "not the PNG capture";
  EXPECT_TRUE(
      waitFor([&] { return QGuiApplication::clipboard()->text() == fake.photoPage(id); }, 15000))
      << QGuiApplication::clipboard()->text().toStdString();
  for (const auto &call : fake.calls()) {
    EXPECT_TRUE(call.apiKeyValid) << call.method.toStdString();
    EXPECT_TRUE(call.signatureValid) << call.method.toStdString();
  }
  EXPECT_FALSE(fake.methods().contains("auth")) << "a stored token asks for no authorisation";

  // History: the item is the shared photo; Delete asks, and the photo goes at Flickr and here.
  EXPECT_TRUE(waitFor([&] {
    return vesk::test::everyFileIn(historyDir() + "/00000001")
        .contains(fake.photoPage(id).toUtf8());
  }));
  deleteFirstHistoryCapture();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(waitFor([&] { return fake.photos().empty(); }, 30000))
      << fake.methods().join(", ").toStdString() << "\n"
      << log().constData();
  EXPECT_TRUE(fake.methods().contains("flickr.photos.delete"));
  EXPECT_TRUE(waitFor([&] { return !QFileInfo::exists(historyDir() + "/00000001"); }))
      << QDir(historyDir()).entryList().join(", ").toStdString();

  // The token stays in the keyring only.
  stopVesk();
  QByteArrayList tokens;
  for (const auto &call : fake.calls())
    if (call.has("auth_token")) tokens.append(call.value("auth_token").toUtf8());
  EXPECT_TRUE(vesk::test::noFileHoldsASecret(home.path(), tokens));
}

}  // namespace
