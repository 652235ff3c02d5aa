/*
 * Runs the video destination's share handler against a local fake service, through a harness that
 * shares or deletes a capture and collects the outcome, progress and errors. SetUp points user
 * defaults at the fake. Tests that need a password store one in the session keyring, and TearDown
 * removes it and requires the fake to have recorded no violations. Login windows are answered by
 * answerNextModal or, where none may appear, recorded and closed by UnexpectedModalWatch.
 * Interceptors on the fake replace chosen responses to reproduce refusals, delays, dropped
 * sign-ins and missing videos, and the tests check request lines, clipboard text and what the
 * record keeps.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <atomic>

#include "FakeYoutubeService.h"
#include "YoutubeFakeDefaults.h"
#include "destinations/youtube/YoutubeProfile.h"
#include "destinations/youtube/YoutubeServiceSettings.h"
#include "destinations/youtube/YoutubeShareHandler.h"
#include "log/HVLog.h"
#include "platform/UserDefaults.h"
#include "sharing/PasswordKeeper.h"
#include "support/FolderContents.h"
#include "support/ModalDialogs.h"
#include "support/Screenshots.h"
#include "support/TempHome.h"
#include "support/Wait.h"
#include "support/sharing/ShareHandlerHarness.h"

namespace vesk {
namespace {

using test::FakeYoutubeService;
using test::ShareOutcome;

// Per test process: the session's one keyring is shared by tests running side by side.
const QString kUser = QStringLiteral("vesktester%1").arg(QCoreApplication::applicationPid());
// The password the fake accepts; the last test searches logs and files for it.
const QString kPassword = QStringLiteral("pa55-word-never-logged");

// With tls false the fake serves plain http. The fake expects this title, which holds markup and
// quote characters.
FakeYoutubeService::Options fakeOptions(bool tls = true) {
  FakeYoutubeService::Options options;
  options.tls = tls;
  options.user = kUser;
  options.password = kPassword;
  options.expectedTitle = QStringLiteral("Tour <of> the \"menu\" & more");
  return options;
}

// Notes every modal window the code under test opens and closes it: for "no window" checks,
// which must fail rather than hang.
class UnexpectedModalWatch {
 public:
  // Every 20 ms, the active modal widget, if any, has its object name recorded and is closed. Only
  // names are kept, so seen() can be compared with an empty list.
  UnexpectedModalWatch() {
    QObject::connect(&mTimer, &QTimer::timeout, [this] {
      if (QWidget *modal = QApplication::activeModalWidget()) {
        mSeen << modal->objectName();
        modal->close();
      }
    });
    mTimer.start(20);
  }
  QStringList seen() const { return mSeen; }

 private:
  QTimer mTimer;
  QStringList mSeen;
};

class YoutubeShareHandlerTest : public ::testing::Test {
 protected:
  // Defaults must name the fake before any share. Otherwise the settings fall back to the built-in
  // hosts.
  void SetUp() override {
    test::pointUserDefaultsAt(fake);
    harness.onShareThread = true;
  }

  // The keyring item is keyed by the per-process user name, so it is deleted even when the test
  // stored none, and the result is ignored. Any violation the fake recorded during the test fails
  // it here.
  void TearDown() override {
    (void)PasswordKeeper::deleteKeychainItemFor(
        PasswordKeeper::generateKeychainIdentifier({}, kUser, YoutubeProfile::kShareType));
    EXPECT_EQ(fake.violations(), QStringList());
  }

  // An ASSERT here returns only from this helper, not from the calling test.
  static void storePassword(const QString &password) {
    ASSERT_TRUE(
        PasswordKeeper::savePasswordToKeychain(password, {}, kUser, YoutubeProfile::kShareType));
  }
  // Empty when no password is stored for kUser.
  static std::optional<QString> keyringPassword() {
    const auto stored = PasswordKeeper::passwordForHost({}, kUser, YoutubeProfile::kShareType);
    return stored ? *stored : std::nullopt;
  }

  // keychain decides whether a password typed in the login window is kept in the keyring. embed
  // decides whether the clipboard gets player markup instead of the watch link.
  static std::shared_ptr<YoutubeProfile> profile(bool keychain = true, bool embed = false) {
    auto made = std::make_shared<YoutubeProfile>();
    made->setUserName(kUser);
    made->setStorePasswordInKeychain(keychain);
    made->setIsEmbed(embed);
    return made;
  }

  // A history video "00000001.mp4" of `bytes` bytes.
  CaptureInfo::Ptr video(qint64 bytes = 200 * 1024) {
    // The file starts with a fixed twelve-byte header and is padded with a repeating run of
    // letters up to bytes. The default gives 204800 bytes, the size the first upload test checks.
    QByteArray data(
        "\0\0\0\x18"
        "ftypmp42",
        12);
    data.reserve(bytes);
    while (data.size() < bytes) data.append(char('a' + data.size() % 23));
    const QString path = harness.path("00000001.mp4");
    EXPECT_TRUE(test::ShareHandlerHarness::writeFile(path, data));
    // The capture carries the title the fake expects to receive.
    auto record = test::ShareHandlerHarness::capture(fake.options().expectedTitle, path);
    record->setFileType(QStringLiteral("mp4"));
    return record;
  }

  QString uploadsPath() const { return QStringLiteral("/feeds/api/users/%1/uploads").arg(kUser); }

  // Empty when the error map holds no title, as after a success.
  static QString errorTitle(const ShareOutcome &outcome) {
    return outcome.error.value(ShareError::kTitle).toString();
  }

  test::TempHome home;
  test::ShareHandlerHarness harness;
  FakeYoutubeService fake{fakeOptions()};
  YoutubeShareHandler handler;
};

// A stored password gives three requests: the sign-in, a GET probe of the uploads feed, then the
// upload POST. All go over TLS, and no window opens.
TEST_F(YoutubeShareHandlerTest, AStoredPasswordSignsInProbesAndUploadsWithoutAWindow) {
  storePassword(kPassword);
  UnexpectedModalWatch windows;
  const auto record = video();
  const auto account = profile();
  const ShareOutcome outcome = harness.share(handler, record, account);

  ASSERT_TRUE(outcome.succeeded) << qPrintable(errorTitle(outcome));
  EXPECT_EQ(windows.seen(), QStringList());
  EXPECT_EQ(fake.requestLines(), (QStringList{"POST /accounts/ClientLogin", "GET " + uploadsPath(),
                                              "POST " + uploadsPath()}));
  const auto requests = fake.requests();
  ASSERT_EQ(requests.size(), 3u);
  for (const auto &request : requests) EXPECT_TRUE(request.secure);
  const test::YoutubeRequest &upload = requests[2];
  EXPECT_EQ(upload.slug, "00000001.mp4");
  EXPECT_EQ(upload.videoBytes, 200 * 1024);
  EXPECT_EQ(upload.videoStart.left(12), QByteArray("\0\0\0\x18"
                                                   "ftypmp42",
                                                   12));
  EXPECT_EQ(upload.status, 201);

  // The watch link on the fake's base is copied and kept as the record's URL. The entry's self
  // link is kept as uniqueIdentifier, which later shares and deletes use.
  const QString watch = fake.baseURL() + "/watch?v=vid1AbC_-";
  EXPECT_EQ(QGuiApplication::clipboard()->text(), watch);
  EXPECT_EQ(record->url(), watch);
  EXPECT_EQ(record->profileSpecificInfo(),
            (QVariantMap{{"uniqueIdentifier", fake.selfLink("vid1AbC_-")}}));
  // Progress never says 100 from the byte counts; the entry's arrival does.
  ASSERT_FALSE(outcome.progress.empty());
  EXPECT_EQ(outcome.progress.back(), 100.0f);
  // The final report pairs the 100 with a byte count of 0.
  EXPECT_EQ(outcome.bytesSent.back(), 0);
  for (size_t i = 0; i + 1 < outcome.progress.size(); ++i) EXPECT_LT(outcome.progress[i], 100.0f);
}

// Player markup with the player URL twice replaces the watch link, in both the clipboard and the
// record's URL.
TEST_F(YoutubeShareHandlerTest, AnEmbedProfileCopiesThePlayerMarkup) {
  storePassword(kPassword);
  const auto record = video();
  ASSERT_TRUE(harness.share(handler, record, profile(true, true)).succeeded);
  const QString player = fake.baseURL() + "/v/vid1AbC_-&hl=en&fs=1";
  const QString expected =
      "<object width=\"640\" height=\"385\"><param name=\"movie\" value=\"" + player +
      "\"></param><param name=\"allowFullScreen\" value=\"true\"></param><embed src=\"" + player +
      "\" type=\"application/x-shockwave-flash\" allowfullscreen=\"true\" width=\"640\" "
      "height=\"385\"></embed></object>";
  EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
  EXPECT_EQ(record->url(), expected);
}

// A second share of the same record reuses the kept sign-in and looks the entry up by its self
// link. It sends no sign-in and no upload, and copies the watch link again.
TEST_F(YoutubeShareHandlerTest, SharingAgainFetchesTheEntryOnly) {
  storePassword(kPassword);
  const auto record = video();
  const auto account = profile();
  ASSERT_TRUE(harness.share(handler, record, account).succeeded);
  // Clearing the requests and the clipboard leaves only the second share's traffic and copy to
  // check.
  fake.clearRequests();
  QGuiApplication::clipboard()->clear();

  ASSERT_TRUE(harness.share(handler, record, account).succeeded);
  EXPECT_EQ(fake.requestLines(), QStringList{"GET " + uploadsPath() + "/vid1AbC_-"});
  EXPECT_EQ(QGuiApplication::clipboard()->text(), fake.baseURL() + "/watch?v=vid1AbC_-");
}

// The service drops the sign-in of an earlier share (401 TokenExpired): a share, a share again and
// a delete each sign in again at once and go through, without a window; never "Unknown".
TEST_F(YoutubeShareHandlerTest, ADroppedSignInSignsInAgainAtOnceForEveryOperation) {
  storePassword(kPassword);
  const auto account = profile();
  const auto first = video();
  ASSERT_TRUE(harness.share(handler, first, account).succeeded);
  const QString signIn = QStringLiteral("POST /accounts/ClientLogin");
  // Before each row the fake drops the token. Exactly one sign-in request per row shows the
  // handler signs in once and retries the operation, and the watch confirms no window appeared.
  const struct {
    const char *name;
    std::function<ShareOutcome()> operation;
  } rows[] = {
      {"a new share", [&] { return harness.share(handler, video(), account); }},
      {"a share again", [&] { return harness.share(handler, first, account); }},
      {"a delete", [&] { return harness.remove(handler, first, account); }},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    fake.expireToken();
    fake.clearRequests();
    const UnexpectedModalWatch windows;
    const ShareOutcome outcome = row.operation();
    EXPECT_TRUE(outcome.succeeded) << qPrintable(outcome.error.value("errorTitle").toString());
    EXPECT_EQ(fake.requestLines().count(signIn), 1);
    EXPECT_TRUE(windows.seen().isEmpty());
  }
  // The delete row runs last, so the first upload is gone by the end.
  EXPECT_FALSE(fake.hasVideo("vid1AbC_-"));
}

// The stored password is refused, so the login window opens with the user name filled in and the
// keyring box cleared. Ticking the box stores the right password. The request lines show the
// refused sign-in, the accepted one, the probe and the upload.
TEST_F(YoutubeShareHandlerTest, ARefusedStoredPasswordAsksAgainAndStoresTheRightOne) {
  storePassword(QStringLiteral("an old password"));
  const auto account = profile();
  bool boxWasTicked = true;
  QString shownUser;
  test::answerNextModal(
      [&](QWidget *window) {
        shownUser = window->findChild<QLineEdit *>("emailAddress")->text();
        auto *box = window->findChild<QCheckBox *>("useKeychainButton");
        boxWasTicked = box->isChecked();
        box->setChecked(true);
        window->findChild<QLineEdit *>("password")->setText(kPassword);
        EXPECT_TRUE(test::saveScreenshot(*window, "YouTubeLogin"));
        window->findChild<QPushButton *>("authenticate")->click();
      },
      QStringLiteral("YouTubeLogin"));
  const ShareOutcome outcome = harness.share(handler, video(), account);

  ASSERT_TRUE(outcome.succeeded) << qPrintable(errorTitle(outcome));
  EXPECT_EQ(shownUser, kUser);
  EXPECT_FALSE(boxWasTicked) << "the refusal turns the keyring flag off";
  EXPECT_TRUE(account->storePasswordInKeychain());
  EXPECT_EQ(keyringPassword(), kPassword);
  EXPECT_EQ(fake.requestLines(),
            (QStringList{"POST /accounts/ClientLogin", "POST /accounts/ClientLogin",
                         "GET " + uploadsPath(), "POST " + uploadsPath()}));
}

// The service's own "BadAuthentication" with a status that refuses the account (401 or 403) asks
// for the password again, whichever of the two it is.
TEST_F(YoutubeShareHandlerTest, ABadAuthenticationRefusalAsksAgainWhateverItsRefusingStatus) {
  // Only the first sign-in is refused, and signIns counts every sign-in request, so 2 means one
  // refusal and one accepted retry. Each row uses a fresh handler so it starts without the
  // previous row's sign-in.
  for (const int status : {401, 403}) {
    SCOPED_TRACE(status);
    storePassword(kPassword);
    std::atomic<int> signIns = 0;
    fake.setInterceptor([&](const test::HttpRequest &request) -> std::optional<test::HttpResponse> {
      if (!request.target.startsWith("/accounts/ClientLogin") || ++signIns > 1) return std::nullopt;
      test::HttpResponse refusal;
      refusal.status = status;
      refusal.headers = {{"Content-Type", "text/plain"}};
      refusal.body = "Error=BadAuthentication\n";
      return refusal;
    });
    fake.clearRequests();
    bool asked = false;
    test::answerNextModal(
        [&](QWidget *window) {
          asked = true;
          window->findChild<QLineEdit *>("password")->setText(kPassword);
          window->findChild<QPushButton *>("authenticate")->click();
        },
        QStringLiteral("YouTubeLogin"));
    YoutubeShareHandler fresh;
    const ShareOutcome outcome = harness.share(fresh, video(), profile());
    EXPECT_TRUE(asked);
    EXPECT_TRUE(outcome.succeeded) << qPrintable(errorTitle(outcome));
    EXPECT_EQ(signIns, 2);
  }
}

// A button without a user name: the name typed in the window is the one signed in with, uploaded
// to, and kept in the profile; with the keyring box off nothing is stored.
TEST_F(YoutubeShareHandlerTest, TheNameTypedInTheLoginWindowIsTheOneUsed) {
  // The profile has no user name, so the window opens with an empty address field. The third
  // request is the upload to kUser's feed. With the keyring box left off, the keyring stays empty.
  const auto account = std::make_shared<YoutubeProfile>();
  test::answerNextModal(
      [&](QWidget *window) {
        EXPECT_TRUE(window->findChild<QLineEdit *>("emailAddress")->text().isEmpty());
        window->findChild<QLineEdit *>("emailAddress")->setText(kUser);
        window->findChild<QLineEdit *>("password")->setText(kPassword);
        window->findChild<QPushButton *>("authenticate")->click();
      },
      QStringLiteral("YouTubeLogin"));
  const ShareOutcome outcome = harness.share(handler, video(), account);
  ASSERT_TRUE(outcome.succeeded) << qPrintable(errorTitle(outcome));
  EXPECT_EQ(account->userName(), kUser);
  EXPECT_EQ(fake.requestLines().value(2), "POST " + uploadsPath());
  EXPECT_EQ(keyringPassword(), std::nullopt);
}

// Cancelling before any request ends LoginCancelled, and the fake receives nothing at all.
TEST_F(YoutubeShareHandlerTest, CancelInTheLoginWindowEndsLoginCancelledWithNothingSent) {
  const auto account = profile(false);
  test::answerNextModal(
      [](QWidget *window) { window->findChild<QPushButton *>("cancel")->click(); },
      QStringLiteral("YouTubeLogin"));
  const ShareOutcome outcome = harness.share(handler, video(), account);
  EXPECT_EQ(outcome.shareError.kind, ShareError::Kind::LoginCancelled);
  EXPECT_EQ(errorTitle(outcome), "Login Cancelled");
  EXPECT_EQ(fake.requestLines(), QStringList());
  EXPECT_EQ(keyringPassword(), std::nullopt);
}

// Each row refuses the probe GET with an error name and status; the sign-in POST is left alone.
// Known names under 401 or 403 give their own titles. An unknown name, or a known one under 500,
// gives Unknown with a fixed opening to its message. In every row the share stops before the
// upload.
TEST_F(YoutubeShareHandlerTest, TheServicesErrorNamesGiveTheirRows) {
  storePassword(kPassword);
  const struct {
    int status;
    const char *name;
    const char *title;
  } cases[] = {
      {403, "NotVerified", "Account Not Verified"},
      {401, "TermsNotAgreed", "Terms of Use Not Agreed To"},
      {403, "AccountDeleted", "Account Deleted"},
      {403, "AccountDisabled", "Account Disabled"},
      {401, "ServiceDisabled", "Access Disabled"},
      {403, "ServiceUnavailable", "YouTube Unavailable"},
      {401, "SomethingNew", "Unknown"},
      {500, "NotVerified", "Unknown"},
  };
  for (const auto &row : cases) {
    SCOPED_TRACE(row.name);
    fake.setInterceptor([&](const test::HttpRequest &request) -> std::optional<test::HttpResponse> {
      if (request.method != "GET") return std::nullopt;
      test::HttpResponse refusal;
      refusal.status = row.status;
      refusal.headers = {{"Content-Type", "text/plain"}};
      refusal.body = QByteArray("Error=") + row.name + "\n";
      return refusal;
    });
    fake.clearRequests();
    const ShareOutcome outcome = harness.share(handler, video(), profile());
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(errorTitle(outcome), row.title);
    if (QLatin1String(row.title) == QLatin1String("Unknown")) {
      EXPECT_TRUE(outcome.error.value(ShareError::kMessage)
                      .toString()
                      .startsWith("Vesk's not sure what just happened."));
    }
    EXPECT_FALSE(fake.requestLines().contains("POST " + uploadsPath())) << "nothing uploaded";
  }
}

// A fake built and destroyed inside the block leaves a base URL with nothing listening. Pointing
// the API host there gives ConnectionFailed.
TEST_F(YoutubeShareHandlerTest, AClosedPortIsNetworkUnavailable) {
  storePassword(kPassword);
  QString closed;
  {
    FakeYoutubeService gone(fakeOptions(false));
    closed = gone.baseURL();
  }
  UserDefaults::standard().setString(closed, YoutubeServiceSettings::kAPIHostKey);
  const ShareOutcome outcome = harness.share(handler, video(), profile());
  EXPECT_EQ(outcome.shareError.kind, ShareError::Kind::ConnectionFailed);
  EXPECT_EQ(errorTitle(outcome), "Network Unavailable");
}

// Without the authority in defaults, the fake's certificate is not accepted. The share fails
// before the fake records any request.
TEST_F(YoutubeShareHandlerTest, AServiceWithoutTheTrustedAuthorityIsRefused) {
  storePassword(kPassword);
  UserDefaults::standard().removeObjectForKey(YoutubeServiceSettings::kCACertificatesKey);
  const ShareOutcome outcome = harness.share(handler, video(), profile());
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_EQ(fake.requestLines(), QStringList()) << "nothing reached the untrusted peer";
}

// The fake takes the body at 64 KiB per 10 ms, so a 16 MiB upload needs about 2.56 s. That leaves
// time to cancel at progress 1.0 of 100. No request may end with 201, the status of a created
// video.
TEST_F(YoutubeShareHandlerTest, CancelMidUploadEndsUploadCancelled) {
  storePassword(kPassword);
  fake.server().setBodyPace({.bytesPerTick = 64 * 1024, .tickMs = 10});
  bool cancelled = false;
  const ShareOutcome outcome =
      harness.shareCancelledAt(handler, video(16 * 1024 * 1024), profile(), 1.0f, &cancelled);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(outcome.shareError.kind, ShareError::Kind::UploadCancelled);
  EXPECT_EQ(errorTitle(outcome), "Upload Cancelled");
  for (const auto &request : fake.requests()) EXPECT_NE(request.status, 201) << "no video made";
}

// A cancel while the share waits for the sign-in, the probe or the entry of an earlier share
// ends it at once, cancelled, with nothing uploaded.
TEST_F(YoutubeShareHandlerTest, CancelWhileWaitingForTheServiceEndsUploadCancelled) {
  storePassword(kPassword);
  const struct {
    const char *step;
    QByteArray method;
    bool alreadyShared;
  } cases[] = {{"sign-in", "POST", false}, {"probe", "GET", false}, {"entry fetch", "GET", true}};
  // Each row answers only its matching request with a 503 delayed 4 s, and sets waiting. The poll
  // timer cancels the fresh handler as soon as waiting turns true. An Upload Cancelled title
  // therefore comes from the cancel, not from the late 503.
  for (const auto &row : cases) {
    SCOPED_TRACE(row.step);
    YoutubeShareHandler fresh;
    std::atomic<bool> waiting = false;
    fake.setInterceptor([&](const test::HttpRequest &request) -> std::optional<test::HttpResponse> {
      const bool signIn = request.target == "/accounts/ClientLogin";
      // The sign-in row matches only the ClientLogin POST. The GET rows match any GET, which is
      // the probe for a new record and the entry fetch for one already shared.
      if (request.method != row.method ||
          signIn != (QLatin1String(row.step) == QLatin1String("sign-in"))) {
        return std::nullopt;
      }
      waiting = true;
      test::HttpResponse late;
      late.status = 503;
      late.delayMs = 4000;
      return late;
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (waiting) {
        poll.stop();
        fresh.cancelShare();
      }
    });
    poll.start(10);
    const auto record = video();
    // An already shared record carries the self link of a video added to the fake, so the share
    // fetches that entry instead of probing.
    if (row.alreadyShared) {
      record->setIsAlreadyShared(true);
      record->setProfileSpecificInfo({{"uniqueIdentifier", fake.addVideo("earlier1")}});
    }
    fake.clearRequests();
    const ShareOutcome outcome = harness.share(fresh, record, profile());
    EXPECT_TRUE(waiting);
    EXPECT_EQ(errorTitle(outcome), "Upload Cancelled");
    EXPECT_FALSE(fake.requestLines().contains("POST " + uploadsPath()));
  }
}

// A GET answered only after 8 s outlasts the limits set here. The share ends Unknown before any
// upload.
TEST_F(YoutubeShareHandlerTest, AStalledServiceFailsAfterTheTimeOut) {
  storePassword(kPassword);
  handler.setTimeouts(5, 1);
  fake.setInterceptor([](const test::HttpRequest &request) -> std::optional<test::HttpResponse> {
    if (request.method != "GET") return std::nullopt;
    test::HttpResponse silent;
    silent.delayMs = 8000;
    return silent;
  });
  const ShareOutcome outcome = harness.share(handler, video(), profile());
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_EQ(errorTitle(outcome), "Unknown");
  EXPECT_FALSE(fake.requestLines().contains("POST " + uploadsPath()));
}

// The share leaves a kept sign-in, so the delete sends no ClientLogin. It fetches the entry by its
// self link, then sends DELETE to the same path.
TEST_F(YoutubeShareHandlerTest, DeleteSendsDeleteToTheSelfLink) {
  storePassword(kPassword);
  const auto record = video();
  const auto account = profile();
  ASSERT_TRUE(harness.share(handler, record, account).succeeded);
  fake.clearRequests();
  const ShareOutcome outcome = harness.remove(handler, record, account);
  EXPECT_TRUE(outcome.succeeded);
  EXPECT_EQ(fake.requestLines(), (QStringList{"GET " + uploadsPath() + "/vid1AbC_-",
                                              "DELETE " + uploadsPath() + "/vid1AbC_-"}));
  EXPECT_FALSE(fake.hasVideo("vid1AbC_-"));
}

// A record never shared is deleted without any request. The second part uses another handler,
// which has no kept sign-in, and a keyring-off profile, so the login window opens. Cancelling it
// gives the delete's own LoginCancelled message and leaves the video in place.
TEST_F(YoutubeShareHandlerTest, DeletesThatNeedNoRequestOrGetNoPassword) {
  // Never shared: done without a word to the service.
  storePassword(kPassword);
  EXPECT_TRUE(harness.remove(handler, video(), profile()).succeeded);
  EXPECT_EQ(fake.requestLines(), QStringList());

  // No password given: the delete's own "Login Cancelled".
  const auto record = video();
  record->setIsAlreadyShared(true);
  record->setProfileSpecificInfo({{"uniqueIdentifier", fake.addVideo("kept")}});
  test::answerNextModal(
      [](QWidget *window) { window->findChild<QPushButton *>("cancel")->click(); },
      QStringLiteral("YouTubeLogin"));
  YoutubeShareHandler other;
  const ShareOutcome outcome = harness.remove(other, record, profile(false));
  EXPECT_EQ(outcome.shareError.kind, ShareError::Kind::LoginCancelled);
  EXPECT_EQ(outcome.error.value(ShareError::kMessage).toString(),
            "You need to log in if you want to delete.");
  EXPECT_TRUE(fake.hasVideo("kept"));
}

// A self link to a video the fake never had counts as deleted. So does a 404 ResourceNotFound on
// the DELETE after the look-up found the video.
TEST_F(YoutubeShareHandlerTest, AVideoGoneAlreadyCountsAsDeleted) {
  storePassword(kPassword);
  const auto account = profile();
  // Gone before the delete looked it up, and gone between the look-up and the DELETE.
  const auto record = video();
  record->setIsAlreadyShared(true);
  record->setProfileSpecificInfo({{"uniqueIdentifier", fake.selfLink("neverThere")}});
  EXPECT_TRUE(harness.remove(handler, record, account).succeeded);

  record->setProfileSpecificInfo({{"uniqueIdentifier", fake.addVideo("vanishing")}});
  fake.setInterceptor([](const test::HttpRequest &request) -> std::optional<test::HttpResponse> {
    if (request.method != "DELETE") return std::nullopt;
    test::HttpResponse gone;
    gone.status = 404;
    gone.body = "Error=ResourceNotFound\n";
    return gone;
  });
  YoutubeShareHandler other;
  EXPECT_TRUE(harness.remove(other, record, account).succeeded);
  EXPECT_TRUE(fake.requestLines().contains("DELETE " + uploadsPath() + "/vanishing"));

  // Only a status that says the video is not there counts: a 410 does, a server error does not.
  for (const auto &[status, deleted] : {std::pair{410, true}, std::pair{500, false}}) {
    SCOPED_TRACE(status);
    record->setProfileSpecificInfo({{"uniqueIdentifier", fake.addVideo("leaving")}});
    fake.setInterceptor([&](const test::HttpRequest &request) -> std::optional<test::HttpResponse> {
      if (request.method != "DELETE") return std::nullopt;
      test::HttpResponse answer;
      answer.status = status;
      return answer;
    });
    // A fresh handler per status keeps each row's outcome apart from the last.
    YoutubeShareHandler handlerForStatus;
    EXPECT_EQ(harness.remove(handlerForStatus, record, account).succeeded, deleted);
  }
}

// The 201 body has an id but no self link, so the handler has no uniqueIdentifier to keep.
TEST_F(YoutubeShareHandlerTest, AnEntryWithoutASelfLinkFailsWithoutACrash) {
  storePassword(kPassword);
  fake.setInterceptor([](const test::HttpRequest &request) -> std::optional<test::HttpResponse> {
    if (request.method != "POST" || request.target == "/accounts/ClientLogin") return std::nullopt;
    test::HttpResponse created;
    created.status = 201;
    created.body = "<entry xmlns='http://www.w3.org/2005/Atom'><id>x/videos/abc</id></entry>";
    return created;
  });
  const auto record = video();
  const ShareOutcome outcome = harness.share(handler, record, profile());
  // The service took the upload, which its feed does not list: not confirmed.
  EXPECT_EQ(errorTitle(outcome), "Upload Not Confirmed");
  EXPECT_TRUE(record->profileSpecificInfo().isEmpty());
}

// The token and the password reach the service only: no log line, file or history record holds
// either.
TEST_F(YoutubeShareHandlerTest, NoPasswordOrTokenIsWrittenAnywhere) {
  // Every bit of the log flags is set so each path writes its lines, and the old value is restored
  // after the share and the delete.
  const std::uint32_t savedFlags = gLogFlags.exchange(0xffffffffu);
  // A refused stored password first, so the failure paths log too.
  storePassword(QStringLiteral("an old password"));
  test::answerNextModal(
      [&](QWidget *window) {
        window->findChild<QLineEdit *>("password")->setText(kPassword);
        window->findChild<QCheckBox *>("useKeychainButton")->setChecked(true);
        window->findChild<QPushButton *>("authenticate")->click();
      },
      QStringLiteral("YouTubeLogin"));
  const auto record = video();
  const auto account = profile();
  ASSERT_TRUE(harness.share(handler, record, account).succeeded);
  ASSERT_TRUE(harness.remove(handler, record, account).succeeded);
  gLogFlags = savedFlags;

  // The fake's token is read after the run. It is then searched for in the record's settings, the
  // profile's stored form, the record's URL and every file under both roots. The refused old
  // password is searched for in the files too.
  const QByteArray token = fake.authToken().toUtf8();
  for (const QVariantMap &settings :
       {record->profileSpecificInfo(), account->serializeToDictionary()})
    EXPECT_TRUE(test::holdsNoSecret(settings, {kPassword.toUtf8(), token}));
  EXPECT_TRUE(test::holdsNoSecret(record->url().toUtf8(), {kPassword.toUtf8(), token}));
  for (const QString &root : {home.path(), harness.folder()})
    EXPECT_TRUE(test::noFileHoldsASecret(root, {kPassword.toUtf8(), token, "an old password"}));
  EXPECT_TRUE(test::everyFileIn(home.path()).contains("YouTube sign-in failed"))
      << "the log was written where the scan looks";
}

}  // namespace
}  // namespace vesk
