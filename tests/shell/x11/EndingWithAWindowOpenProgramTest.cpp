// A logout's SIGTERM while a window that runs a loop of its own is open (the account window from
// the more ball, a share or the set-up, the preferences' windows, the sharing set-up, a share's
// save panel or sign-in window, a compose sheet, the editor's discard question, a recording's
// alert): the program ends within a few seconds, whatever the window or the work behind it was
// waiting on, and keeps what it must: the settings, and a capture or recording left in an editor,
// which the next start adds to the history.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTcpServer>
#include <QUuid>
#include <csignal>
#include <functional>
#include <memory>

#include "SheetButtonRoad.h"
#include "destinations/evernote/EvernoteProfile.h"
#include "destinations/flickr/FlickrProfile.h"
#include "destinations/flickr/FlickrServiceSettings.h"
#include "support/MovieProbe.h"
#include "support/Wait.h"
#include "support/destinations/FakeEvernoteService.h"
#include "support/destinations/FakeFlickrService.h"
#include "support/destinations/ProgramButton.h"

namespace {

using vesk::test::FakeFault;
using vesk::test::scaledMs;
using vesk::test::waitFor;

// How the program is set up before the start that opens the window.
enum class Before {
  KnownAccount,      // a default hosting account from an earlier first start, no buttons
  Unreachable,       // the same, the hosting service's address answering nothing
  SilentService,     // the same, the service taking its calls and never answering
  FirstStart,        // nothing yet: the first start's introduction and account window
  DefaultButtons,    // the buttons a first start installs, no hosting account
  TwitterButton,     // a Twitter button signed in beforehand
  TwitterStaleCode,  // the same, the hosting service's sign-in code it keeps no longer valid
  FacebookButton,    // a Facebook button signed in beforehand
  FlickrButton,      // a Flickr button whose authorisation is not in the keyring
  EvernoteButton,    // an Evernote button whose password is not in the keyring
  FileSizeLimit,     // recordings in SWF, the program's files limited to 256 KiB (`ulimit -f`)
  LowDisk,           // recordings in SWF, the capture folder's disk 500 MB short of full
};

// What the ending must keep, checked at the next start.
enum class Kept {
  Settings,         // the stored settings, as they were
  CaptureInEditor,  // the capture left in the editor joins the history, and a toast says so
  SharedCapture,    // the capture its share put in the history stays there
  Recording,        // the recording left in the preview joins the history, and a toast says so
};

class EndingWithAWindowOpen;

struct OpenWindow {
  const char *name;
  Before before;
  // Opens the window as a user would; returns once it shows.
  void (EndingWithAWindowOpen::*open)();
  Kept kept;
};

void PrintTo(const OpenWindow &window, std::ostream *os) { *os << window.name; }

class EndingWithAWindowOpen : public vesk::test::SheetButtonRoad,
                              public ::testing::WithParamInterface<OpenWindow> {
 protected:
  static constexpr const char *kDefaultAccount = "first@example.com";

  void TearDown() override {
    SheetButtonRoad::TearDown();
    if (flickr) {
      (void)vesk::PasswordKeeper::deleteKeychainItemFor(
          vesk::PasswordKeeper::generateKeychainIdentifier(vesk::FlickrProfile::kKeyringHost,
                                                           flickr->userName(), "Flickr"));
    }
  }

  void setUpAndStart(Before before) {
    QVariantMap preferences = hosting.programPreferences();
    switch (before) {
      case Before::Unreachable: {
        // A port nothing listens on once the probe has let it go: every call is refused at once.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        preferences.insert("HostoraAPI",
                           QStringLiteral("http://127.0.0.1:%1/api/").arg(probe.serverPort()));
      }
        [[fallthrough]];
      case Before::KnownAccount:
      case Before::SilentService:
        preferences.insert("LaunchCount", 1);
        preferences.insert("MasterHRAccount", kDefaultAccount);
        writePrefs(preferences);
        if (before == Before::SilentService) stallEveryCountryList();
        startVesk();
        return;
      case Before::FirstStart:
        writePrefs(preferences);
        launch(vesk);
        return;
      case Before::DefaultButtons:
        // Installed, its first start over without an account.
        preferences.insert("LaunchCount", 0);
        writePrefs(preferences);
        startVesk();
        return;
      case Before::FileSizeLimit:
      case Before::LowDisk:
        preferences.insert("LaunchCount", 0);
        preferences.insert("PrefFormat", 1);
        writePrefs(preferences);
        if (before == Before::FileSizeLimit) {
          // SIGXFSZ at its default action, as a shell leaves it: a write past it fails with EFBIG.
          launchWrapper = QStringList{"prlimit", "--fsize=262144"};
        } else {
          adjustProgramEnvironment = [](QProcessEnvironment &env) {
            env.insert("LD_PRELOAD", VESK_FAILING_FLUSH_LIBRARY);
            env.insert("VESK_TEST_FREE_BYTES_FOR", "/New Captures");
            env.insert("VESK_TEST_FREE_BYTES", "500000000");
            // The preloaded library comes before a sanitizer's runtime.
            env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
          };
        }
        startVesk();
        return;
      case Before::TwitterButton:
      case Before::TwitterStaleCode:
      case Before::FacebookButton:
      case Before::FlickrButton:
      case Before::EvernoteButton:
        break;
    }
    // A first start installs the buttons; the button is written after them, as the set-up
    // leaves it.
    startVesk();
    ASSERT_FALSE(HasFatalFailure());
    stopVesk();
    if (before == Before::TwitterButton || before == Before::TwitterStaleCode) setUpTwitterButton();
    if (before == Before::TwitterStaleCode) {
      ASSERT_TRUE(vesk::PasswordKeeper::savePasswordToKeychain(
          "AT&AS&stale-code", twitter->hostAndPort(), twitterKeyringUser(),
          vesk::TwitterKeychainManager::kShareType));
    }
    if (before == Before::FacebookButton) setUpFacebookButton();
    if (before == Before::FlickrButton) setUpFlickrButton();
    if (before == Before::EvernoteButton) setUpEvernoteButton();
    // The share asks the hosting service whether the Internet is there.
    addPrefs(hosting.programPreferences());
    ASSERT_FALSE(HasFatalFailure());
    startVesk();
  }

  void stallEveryCountryList() {
    FakeFault stall;
    stall.method = QStringLiteral("Hostora.Admin.Account.GetCountryList");
    stall.kind = FakeFault::Kind::Stall;
    stall.stallMs = 120'000;
    stall.times = 10;
    hosting.fake.injectFault(stall);
  }

  void setUpFlickrButton() {
    flickr = std::make_unique<vesk::test::FakeFlickrService>(
        "ending-" + QUuid::createUuid().toString(QUuid::Id128).left(8));
    auto profile =
        std::static_pointer_cast<vesk::FlickrProfile>(vesk::FlickrProfile::defaultProfile());
    profile->setAccountName(flickr->userName());
    ASSERT_FALSE(vesk::test::addProgramButton(environment(), profile, "Flickr").isEmpty());
    using S = vesk::FlickrServiceSettings;
    addPrefs({{S::kAPIHostKey, flickr->host()},
              {S::kWebHostKey, flickr->host()},
              {S::kAPIKeyKey, flickr->kApiKey},
              {S::kSecretKeyKey, flickr->kSecret},
              {S::kCACertificatesKey, flickr->caCertificateFile()}});
  }

  void setUpEvernoteButton() {
    evernote = std::make_unique<vesk::test::FakeEvernoteService>();
    vesk::test::FakeEvernoteService::Account account;
    account.userName = "ending-" + QUuid::createUuid().toString(QUuid::Id128).left(8).toStdString();
    evernote->setAccount(account);
    auto profile = std::make_shared<vesk::EvernoteProfile>(
        QVariantMap{{"userName", QString::fromStdString(account.userName)},
                    {"notebook", "Work"},
                    {"shouldStorePasswordInKeychain", false}});
    ASSERT_FALSE(vesk::test::addProgramButton(environment(), profile, "Evernote").isEmpty());
    addPrefs({{"EvernoteAPIHost", evernote->host()},
              {"EvernoteConsumerKey", QString::fromStdString(evernote->kConsumerKey)},
              {"EvernoteConsumerSecret", QString::fromStdString(evernote->kConsumerSecret)},
              {"EvernoteCACertificates", evernote->caCertificatesFile()}});
  }

  // --- The windows, opened as a user opens them (public: the table names them) --------------
 public:
  void openPreferences() {
    ASSERT_EQ(atspi({"press", "Vesk Launcher"}), 0);
    ASSERT_EQ(atspi({"press", "More"}), 0);
    ASSERT_TRUE(waitFor([&] { return windowShowing("Vesk Menu"); }));
    ASSERT_EQ(atspi({"press", "Preferences"}), 0);
    ASSERT_TRUE(waitForControl("Hosting Account..."));
  }

  void openAccountWindowFromTheMoreBall() {
    openPreferences();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(atspi({"press", "Hosting Account..."}), 0);
    ASSERT_TRUE(waitForControl("Login")) << "no account window";
    ASSERT_TRUE(waitFor([&] { return shownControl("Login").enabled; }));
  }

  void openNoInternetSheetFromTheMoreBall() {
    openPreferences();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(atspi({"press", "Hosting Account..."}), 0);
    ASSERT_TRUE(waitFor([&] { return windowShowing("No Internet Connection"); }, 30000))
        << log().right(3000).constData();
  }

  // The window shows, greyed, while its worker waits for the service's answer.
  void openAccountWindowWaitingForTheService() {
    openPreferences();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(atspi({"press", "Hosting Account..."}), 0);
    ASSERT_TRUE(waitFor(
        [&] { return !hosting.fake.requestsFor("Hostora.Admin.Account.GetCountryList").empty(); }));
    ASSERT_TRUE(waitFor([&] { return windowShowing("Hostora Account"); }));
  }

  void openUsageReporting() {
    openPreferences();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(atspi({"press", "Usage Reporting..."}), 0);
    ASSERT_TRUE(waitFor([&] { return windowShowing("Usage Reporting"); }));
  }

  void openAudioInputSelection() {
    openPreferences();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(atspi({"press", "Select Audio Input..."}), 0);
    ASSERT_TRUE(waitFor([&] { return windowShowing("Audio Input Selection"); }));
  }

  void openSharingSetup() {
    openPreferences();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(atspi({"press", "Set Up Sharing..."}), 0);
    ASSERT_TRUE(waitFor([&] { return windowShowing("Sharing Setup"); }));
    ASSERT_TRUE(waitForControl("Create New Share Button"));
  }

  // A new button's editor opens on the hosting service's pane.
  void openButtonEditor() {
    openSharingSetup();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(atspi({"press", "Create New Share Button"}), 0);
    ASSERT_TRUE(waitFor([&] { return windowShowing("Share Button Editor"); }));
    ASSERT_TRUE(waitForControl("Button Name"));
  }

  void openAccountWindowFromTheSetUp() {
    openButtonEditor();
    ASSERT_FALSE(HasFatalFailure());
    // The default account's pane: "Change" signs in to another.
    ASSERT_TRUE(waitForControl("Change"));
    ASSERT_EQ(atspi({"press", "Change"}), 0);
    ASSERT_TRUE(waitFor([&] { return windowShowing("Hostora Account"); })) << "no account window";
  }

  // The Twitter pane's own sign-in to the hosting account it shares through.
  void openAccountWindowFromTheTwitterPane() {
    openButtonEditor();
    ASSERT_FALSE(HasFatalFailure());
    click(controlCentre("Twitter", "check box"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitForControl("Sign In to Hostora"));
    ASSERT_EQ(atspi({"press", "Sign In to Hostora"}), 0);
    ASSERT_TRUE(waitForControl("Login")) << "no account window";
  }

  void openFlickrAuthorizationFromTheSetUp() {
    openButtonEditor();
    ASSERT_FALSE(HasFatalFailure());
    click(controlCentre("Flickr", "check box"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitForControl("Authorize"));
    ASSERT_EQ(atspi({"press", "Authorize"}), 0);
    ASSERT_TRUE(waitFor([&] { return windowShowing("Flickr Authorization"); }, 30000))
        << log().right(3000).constData();
  }

  void openFirstStartsAccountWindow() {
    ASSERT_TRUE(waitForControl("Skip")) << "no introduction";
    ASSERT_EQ(atspi({"press", "Skip"}), 0);
    ASSERT_TRUE(waitForControl("Create"));
  }

  // A capture in the editor, then `button` pressed there.
  void shareWith(const QString &button) {
    captureIntoEditor(button);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitFor([&] { return !QImage(writtenCaptureFile()).isNull(); }));
    leftCapture = contentsOf(writtenCaptureFile());
    ASSERT_EQ(atspi({"press", button}), 0);
  }

  void openAccountWindowFromAShare() {
    shareWith("Share via Hostora");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitForControl("Login")) << "no account window\n" << log().right(3000).constData();
  }

  void openSavePanel() {
    shareWith("Save");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitFor([&] { return windowShowing("Save Capture"); }))
        << log().right(3000).constData();
  }

  void openFlickrAuthorizationFromAShare() {
    shareWith("Flickr");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitFor([&] { return windowShowing("Flickr Authorization"); }, 30000))
        << log().right(3000).constData();
  }

  void openEvernoteSignIn() {
    shareWith("Evernote");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitFor([&] { return windowShowing("Evernote Login"); }, 30000))
        << log().right(3000).constData();
  }

  void openTweetSheet() {
    shareWith("Twitter");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(atspi({"wait", "Tweet Text"}), 0) << log().right(3000).constData();
  }

  // The sheet's upload signs in to the hosting account again first.
  void openAccountWindowOverATweetSheet() {
    shareWith("Twitter");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(atspi({"wait", "Tweet Text"}), 0) << log().right(3000).constData();
    ASSERT_TRUE(waitForControl("Login")) << "no account window\n" << log().right(3000).constData();
  }

  void openFacebookSheet() {
    shareWith("Facebook");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitFor([&] { return windowShowing("Post to Facebook"); }, 30000))
        << log().right(3000).constData();
  }

  // A recording the full disk (the file-size limit) cuts short: its alert over the preview.
  void openRecordingCutShort() {
    startRecording(kCaptureSelection);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitFor([&] { return windowShowing("Recording Cut Short"); }, 30000))
        << log().right(3000).constData();
  }

  // A recording the low-disk check stops: its alert over the preview.
  void openLowDiskSpace() {
    startRecording(kCaptureSelection);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitFor([&] { return windowShowing("Low Disk Space"); }, 30000))
        << log().right(3000).constData();
  }

  void openDiscardQuestion() {
    captureIntoEditor();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitFor([&] { return !QImage(writtenCaptureFile()).isNull(); }));
    leftCapture = contentsOf(writtenCaptureFile());
    xdotool({"key", "Escape"});
    ASSERT_TRUE(waitFor([&] { return windowShowing("Delete Capture"); }));
  }

  // --- The ending and what it keeps -----------------------------------------------------------
 protected:
  QString writtenCaptureFile() const {
    const QStringList names = captures();
    return names.size() == 1 ? QDir(newCaptures()).filePath(names.front()) : QString();
  }
  static QByteArray contentsOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // SIGTERM, as a logout sends it: true once the program has ended through its shut-down within
  // a few seconds. A program that did not is killed.
  bool endsOnSigterm() {
    if (::kill(pid_t(vesk.processId()), SIGTERM) != 0) return false;
    if (vesk.waitForFinished(scaledMs(kEndsWithinMs))) return true;
    vesk.kill();
    vesk.waitForFinished();
    return false;
  }

  static constexpr int kEndsWithinMs = 5000;
  std::unique_ptr<vesk::test::FakeFlickrService> flickr;
  std::unique_ptr<vesk::test::FakeEvernoteService> evernote;
  QByteArray leftCapture;
};

TEST_P(EndingWithAWindowOpen, ASigtermEndsTheProgramWithinSecondsAndKeepsWhatItMust) {
  const OpenWindow &window = GetParam();
  setUpAndStart(window.before);
  ASSERT_FALSE(HasFatalFailure());
  (this->*window.open)();
  ASSERT_FALSE(HasFatalFailure());
  const QVariantMap settings = prefs();

  ASSERT_TRUE(endsOnSigterm()) << "still running " << kEndsWithinMs << " ms after SIGTERM";
  EXPECT_EQ(vesk.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(vesk.exitCode(), 0);

  switch (window.kept) {
    case Kept::Settings:
      EXPECT_EQ(prefs().value("MasterHRAccount"), settings.value("MasterHRAccount"));
      EXPECT_EQ(prefs().value("LaunchCount"), settings.value("LaunchCount"));
      break;
    case Kept::CaptureInEditor:
      ASSERT_EQ(captures().size(), 1) << "the capture left in the editor is not kept";
      startVesk();
      ASSERT_FALSE(HasFatalFailure());
      EXPECT_EQ(atspi({"wait", "Image Kept"}), 0) << log().right(3000).constData();
      EXPECT_EQ(contentsOf(historyDir() + "/00000001/00000001.png"), leftCapture)
          << "the history's capture is not the one left";
      // What a compose sheet put online for its post does not outlive it.
      EXPECT_TRUE(waitFor([&] { return hosting.fake.mediaSets().empty(); }, 30000))
          << "a copy the history does not know stays online";
      break;
    case Kept::Recording: {
      // The disk is whole again.
      launchWrapper.clear();
      adjustProgramEnvironment = nullptr;
      startVesk();
      ASSERT_FALSE(HasFatalFailure());
      EXPECT_EQ(atspi({"wait", "Recording Kept"}), 0) << log().right(3000).constData();
      const auto movie = vesk::test::probeMovie(historyDir() + "/00000001/00000001.swf");
      ASSERT_TRUE(movie.has_value()) << movie.error().toStdString();
      EXPECT_TRUE(movie->stream("video").has_value());
      break;
    }
    case Kept::SharedCapture: {
      startVesk();
      ASSERT_FALSE(HasFatalFailure());
      const QImage item(historyDir() + "/00000001/00000001.png");
      EXPECT_EQ(item.size(), kCaptureSelection.size()) << "the shared capture left the history";
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, EndingWithAWindowOpen,
    ::testing::Values(
        OpenWindow{"AccountWindowFromTheMoreBall", Before::KnownAccount,
                   &EndingWithAWindowOpen::openAccountWindowFromTheMoreBall, Kept::Settings},
        OpenWindow{"AccountWindowFromTheMoreBallServiceUnreachable", Before::Unreachable,
                   &EndingWithAWindowOpen::openNoInternetSheetFromTheMoreBall, Kept::Settings},
        OpenWindow{"AccountWindowFromTheMoreBallServiceSilent", Before::SilentService,
                   &EndingWithAWindowOpen::openAccountWindowWaitingForTheService, Kept::Settings},
        OpenWindow{"AccountWindowFromAShare", Before::DefaultButtons,
                   &EndingWithAWindowOpen::openAccountWindowFromAShare, Kept::SharedCapture},
        OpenWindow{"AccountWindowFromTheSetUp", Before::KnownAccount,
                   &EndingWithAWindowOpen::openAccountWindowFromTheSetUp, Kept::Settings},
        OpenWindow{"AccountWindowOfTheFirstStart", Before::FirstStart,
                   &EndingWithAWindowOpen::openFirstStartsAccountWindow, Kept::Settings},
        OpenWindow{"Preferences", Before::KnownAccount, &EndingWithAWindowOpen::openPreferences,
                   Kept::Settings},
        OpenWindow{"UsageReporting", Before::KnownAccount,
                   &EndingWithAWindowOpen::openUsageReporting, Kept::Settings},
        OpenWindow{"AudioInputSelection", Before::KnownAccount,
                   &EndingWithAWindowOpen::openAudioInputSelection, Kept::Settings},
        OpenWindow{"SharingSetup", Before::KnownAccount, &EndingWithAWindowOpen::openSharingSetup,
                   Kept::Settings},
        OpenWindow{"AccountWindowFromTheTwitterPane", Before::KnownAccount,
                   &EndingWithAWindowOpen::openAccountWindowFromTheTwitterPane, Kept::Settings},
        OpenWindow{"FlickrAuthorizationFromTheSetUp", Before::FlickrButton,
                   &EndingWithAWindowOpen::openFlickrAuthorizationFromTheSetUp, Kept::Settings},
        OpenWindow{"SavePanel", Before::DefaultButtons, &EndingWithAWindowOpen::openSavePanel,
                   Kept::SharedCapture},
        OpenWindow{"FlickrAuthorizationFromAShare", Before::FlickrButton,
                   &EndingWithAWindowOpen::openFlickrAuthorizationFromAShare, Kept::SharedCapture},
        OpenWindow{"EvernoteSignIn", Before::EvernoteButton,
                   &EndingWithAWindowOpen::openEvernoteSignIn, Kept::SharedCapture},
        OpenWindow{"TweetSheet", Before::TwitterButton, &EndingWithAWindowOpen::openTweetSheet,
                   Kept::CaptureInEditor},
        OpenWindow{"AccountWindowOverATweetSheet", Before::TwitterStaleCode,
                   &EndingWithAWindowOpen::openAccountWindowOverATweetSheet, Kept::CaptureInEditor},
        OpenWindow{"FacebookSheet", Before::FacebookButton,
                   &EndingWithAWindowOpen::openFacebookSheet, Kept::CaptureInEditor},
        OpenWindow{"DiscardQuestion", Before::KnownAccount,
                   &EndingWithAWindowOpen::openDiscardQuestion, Kept::CaptureInEditor},
        OpenWindow{"RecordingCutShort", Before::FileSizeLimit,
                   &EndingWithAWindowOpen::openRecordingCutShort, Kept::Recording},
        OpenWindow{"LowDiskSpace", Before::LowDisk, &EndingWithAWindowOpen::openLowDiskSpace,
                   Kept::Recording}),
    [](const ::testing::TestParamInfo<OpenWindow> &info) { return std::string(info.param.name); });

}  // namespace
