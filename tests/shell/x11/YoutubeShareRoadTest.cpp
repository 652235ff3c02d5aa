// A YouTube button written beforehand, pressed in the preview of a recording of the built program:
// with the account's password in the keyring no window shows, the fake video service sees the
// sign-in, the probe and the upload and nothing else, the clipboard gets the watch link and the
// history item records the video's self link.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>

#include "FakeYoutubeService.h"
#include "history/BinFileHelper.h"
#include "platform/PropertyList.h"
#include "sharing/PasswordKeeper.h"
#include "support/FolderContents.h"
#include "support/Wait.h"
#include "support/program/VeskDriver.h"

namespace {

using vesk::test::waitFor;

class YoutubeShareRoad : public vesk::test::VeskDriver {
 protected:
  // The selection runs from (200,150) to (840,550), so it lies wholly inside the striped window
  // drawn at (100,100) with size 900 x 560, which ends at (1000,660).
  static constexpr QRect kSelection{200, 150, 640, 400};

  // Deletes the keychain item that setUpYoutubeButton saves, under the same user and service,
  // before the base teardown runs; its result is discarded, so a run that ended before the
  // password was saved does not fail here.
  void TearDown() override {
    (void)vesk::PasswordKeeper::deleteKeychainItemFor(
        vesk::PasswordKeeper::generateKeychainIdentifier({}, fake.options().user, "YouTube"));
    VeskDriver::TearDown();
  }

  static vesk::test::FakeYoutubeService::Options options() {
    vesk::test::FakeYoutubeService::Options made;
    // The user name carries this test process's pid, so test processes running at the same time
    // use different account names and keychain items.
    made.user = QStringLiteral("roadtester%1").arg(QCoreApplication::applicationPid());
    return made;
  }

  // A first start installs the buttons; the Save button's profile is then rewritten as a YouTube
  // profile of the account, and the preferences point at the fake and record MPEG-4.
  void setUpYoutubeButton() {
    startVesk();
    ASSERT_FALSE(HasFatalFailure());
    stopVesk();
    // Counts the profiles rewritten; the first start must have left exactly one "fpProfile" among
    // the plist files, or the check below fails.
    int changed = 0;
    for (const QFileInfo &file : QDir(profilesDir()).entryInfoList({"*.plist"}, QDir::Files)) {
      auto profile = vesk::PropertyList::readFile(file.filePath());
      if (!profile || profile->toMap().value("serializationKey") != "fpProfile") continue;
      const QVariantMap old = profile->toMap();
      // Only "version" and "key" are carried over from the old profile; every other entry is
      // replaced by the YouTube account's.
      const QVariantMap youtube{
          {"serializationKey", "ytProfile"}, {"version", old.value("version")},
          {"key", old.value("key")},         {"isEmbed", false},
          {"userName", fake.options().user}, {"storePasswordInKeychain", true}};
      ASSERT_TRUE(vesk::PropertyList::writeFile(file.filePath(), youtube, vesk::PlistFormat::Xml));
      ++changed;
    }
    ASSERT_EQ(changed, 1);
    QVariantMap preferences = prefs();
    preferences.insert("PrefFormat", 2);
    preferences.insert("YouTubeAPIHost", fake.baseURL());
    preferences.insert("YouTubeWebHost", fake.baseURL());
    preferences.insert("YouTubeClientID", fake.options().clientID);
    preferences.insert("YouTubeDeveloperKey", fake.options().developerKey);
    preferences.insert("YouTubeCACertificates", fake.caCertificatesFile());
    writePrefs(preferences);
    // The password goes into the keychain under the same user and "YouTube" service that TearDown
    // deletes, so the upload can sign in without asking for it.
    ASSERT_TRUE(vesk::PasswordKeeper::savePasswordToKeychain(fake.options().password, {},
                                                             fake.options().user, "YouTube"));
  }

  // Built with the fixture, so the user name from options() is fixed before setUpYoutubeButton or
  // TearDown read it.
  vesk::test::FakeYoutubeService fake{options()};
};

TEST_F(YoutubeShareRoad, AWrittenYoutubeButtonUploadsTheRecordingWithoutAWindow) {
  // A nonzero exit from "pactl info" means no PulseAudio server answers, so the test is skipped
  // rather than failed.
  if (QProcess::execute("pactl", {"info"}) != 0)
    GTEST_SKIP() << "no PulseAudio (run inside scripts/test-session)";
  setUpYoutubeButton();
  ASSERT_FALSE(HasFatalFailure());
  startVesk();
  ASSERT_FALSE(HasFatalFailure());

  stripedWindow({100, 100, 900, 560}, {0x3050d0, 0x30a040, 0xe0c020, 0x808080});
  openSelector();
  ASSERT_FALSE(HasFatalFailure());
  // Drags from the selection's top-left corner (200,150) to its bottom-right corner (840,550).
  drag(kSelection.topLeft(),
       kSelection.topLeft() + QPoint(kSelection.width(), kSelection.height()));
  ASSERT_EQ(atspi({"press", "Capture a Video"}), 0);
  EXPECT_EQ(atspi({"press", "Continue"}), 0) << "no sound-input chooser";
  ASSERT_TRUE(waitFor([&] { return log().contains("CC started video capture"); }, 30000))
      << log().constData();
  vesk::test::pauseFor(1500);  // a movie of some length
  ASSERT_EQ(atspi({"press", "Stop Recording"}), 0);
  ASSERT_EQ(atspi({"wait", "Play", "20"}), 0) << "no preview";

  ASSERT_EQ(atspi({"press", "Save"}), 0);  // the button's name; its profile is YouTube's now
  ASSERT_EQ(
      atspi({"wait",
             "The link to your video is ready to be pasted. Allow YouTube a few minutes to process "
             "the video."}),
      0)
      << log().constData();
  EXPECT_FALSE(windowShowing("YouTube Login"));

  const QString uploads = "/feeds/api/users/" + fake.options().user + "/uploads";
  // The fake must have seen exactly three requests, in this order: the sign-in, a GET of the
  // account's uploads feed, then the POST of the video to that feed.
  EXPECT_EQ(fake.requestLines(),
            (QStringList{"POST /accounts/ClientLogin", "GET " + uploads, "POST " + uploads}));
  EXPECT_EQ(fake.violations(), QStringList());
  const auto requests = fake.requests();
  ASSERT_EQ(requests.size(), 3u);
  // The third request is the upload: its slug is the history item's movie name, and bytes 4 to 7
  // of an MP4 file hold the "ftyp" box type, which follows the box's 4-byte size.
  EXPECT_EQ(requests[2].slug, "00000001.mp4");
  EXPECT_GT(requests[2].videoBytes, 1000);
  EXPECT_EQ(requests[2].videoStart.mid(4, 4), "ftyp");

  const QString watch = fake.baseURL() + "/watch?v=vid1AbC_-";
  EXPECT_TRUE(waitFor([&] { return QGuiApplication::clipboard()->text() == watch; }))
      << QGuiApplication::clipboard()->text().toStdString();
  // Item 00000001 is the same item whose movie was uploaded as "00000001.mp4".
  const QString info = historyDir() + "/00000001/00000001.info2";
  const auto item = vesk::BinFileHelper::infoDictionaryFromInfoFilePath(info);
  ASSERT_TRUE(item.has_value()) << item.error().text.toStdString();
  EXPECT_EQ(item->value("sharedURL").toString(), watch);
  // The item is written out as an XML plist and read back as bytes, so the self link can be found
  // as text wherever it is nested in the dictionary.
  EXPECT_TRUE(
      vesk::PropertyList::writeFile(home.filePath("item.plist"), *item, vesk::PlistFormat::Xml));
  const QByteArray stored = [&] {
    QFile file(home.filePath("item.plist"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  EXPECT_TRUE(stored.contains(fake.selfLink("vid1AbC_-").toUtf8())) << stored.constData();
  // Neither the account's password nor the fake's auth token may appear in the program's log.
  EXPECT_TRUE(vesk::test::holdsNoSecret(
      log(), {fake.options().password.toUtf8(), fake.authToken().toUtf8()}));
}

}  // namespace
