// The hosting facade against the fake: its single operations, its threaded upload with the
// delegate, and the texts it makes of errors.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <chrono>
#include <condition_variable>

#include "hosting/HostoraOMatic.h"
#include "hosting/MasterHostoraInfo.h"
#include "hosting/VeskHostoraRDTGenerator.h"
#include "platform/MainThread.h"
#include "platform/UserDefaults.h"
#include "support/TableRows.h"
#include "support/Wait.h"
#include "support/hosting/HostoraTestBed.h"

namespace vesk {
namespace {

using namespace std::chrono_literals;
using test::FakeFault;
using Kind = test::FakeFault::Kind;

// Waits for the upload's one outcome.
class RecordingDelegate : public HostoraOMaticDelegate {
 public:
  // Called on the upload's thread. It records the info under the mutex and counts the outcome,
  // which wakes `waitForOutcome`.
  void uploadSucceededWithUploadInfo(const QVariantMap &info) override {
    std::lock_guard lock(mutex);
    succeeded = info;
    ++outcomes;
    changed.notify_all();
  }
  // A failure that comes without an error, as when the observer stops the upload, is recorded
  // separately in `failedWithoutError`.
  void uploadFailedWithError(const std::optional<HostoraOMaticError> &error) override {
    std::lock_guard lock(mutex);
    failed = error;
    failedWithoutError = !error;
    ++outcomes;
    changed.notify_all();
  }
  // The facade asks this to decide whether to fetch a thumbnail link; when it is true, the success
  // info carries the thumbnail URL.
  bool wantsThumbnailURLAfterUpload() override { return wantsThumbnail; }

  // Returns false on timeout. The predicate also covers an outcome that arrived before the wait
  // began, and spurious wake-ups.
  bool waitForOutcome(std::chrono::seconds limit = 30s) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, limit, [this] { return outcomes > 0; });
  }

  std::mutex mutex;
  std::condition_variable changed;
  // Counts both kinds of callback. Tests read it without the mutex only once the waiting is over
  // or the uploader is stopped.
  int outcomes = 0;
  std::optional<QVariantMap> succeeded;
  std::optional<HostoraOMaticError> failed;
  bool failedWithoutError = false;
  bool wantsThumbnail = false;
};

class HostoraOMaticTest : public ::testing::Test {
 protected:
  // The proxy URL is static state shared by every facade. It is saved here and restored in
  // TearDown so that the fake's web host does not leak into later tests.
  void SetUp() override {
    mSavedHost = HostoraOMatic::hostoraProxyUrl();
    HostoraOMatic::setHostoraProxyUrl(bed.fake.options().webHost);
  }
  void TearDown() override { HostoraOMatic::setHostoraProxyUrl(mSavedHost); }

  // The title, size and a pattern file of `bytes` bytes. The file name is the same on every call,
  // so each call rewrites the file.
  HostoraOMaticFileProperties capture(qint64 bytes = 300000) {
    return {QStringLiteral("My capture (1).png"), QSizeF(320, 200),
            test::writePatternFile(dir, QStringLiteral("capture.png"), bytes)};
  }

  test::HostoraTestBed bed;
  QTemporaryDir dir;
  // Members are built in declaration order, and each of these takes the one above it: the
  // directory, then the defaults, then the master info, then the facade.
  UserDefaults defaults{dir.filePath(QStringLiteral("defaults.plist"))};
  MasterHostoraInfo master{defaults};
  HostoraOMatic facade{bed.settings(), master};
  QString mSavedHost;
};

TEST_F(HostoraOMaticTest, SignInAndAccountLookUps) {
  const auto code = facade.authCodeFromEmailAddress(test::kEmail, test::kPassword);
  ASSERT_TRUE(code) << qPrintable(code.error().localizedDescription);
  // A code the service issued checks out, and an invented one does not.
  EXPECT_TRUE(facade.authCodeIsValid(*code));
  EXPECT_FALSE(facade.authCodeIsValid(QStringLiteral("made-up")));
  EXPECT_EQ(facade.emailAddressFromAuthCode(*code).value(), test::kEmail);
  EXPECT_EQ(facade.userNameFromEmail(test::kEmail), std::optional(test::kUserName));
  // An unknown address gives an empty result rather than an error.
  EXPECT_FALSE(facade.userNameFromEmail(QStringLiteral("nobody@example.com")));
  EXPECT_EQ(facade.userIdFromEmail(test::kEmail).value(), bed.userId);
  const auto countries = facade.countryList();
  ASSERT_TRUE(countries);
  EXPECT_EQ(countries->size(), 3);

  const auto wrong = facade.authCodeFromEmailAddress(test::kEmail, QStringLiteral("nope"));
  ASSERT_FALSE(wrong);
  // The service's code 10 is kept, but the text comes from the client's table.
  EXPECT_EQ(wrong.error().code, 10);
  EXPECT_EQ(wrong.error().localizedDescription, QStringLiteral("Unable to sign in."));
  // Every request sent during the test was signed, and none carried anything it should not.
  bed.expectEveryRequestSignedAndClean();
}

// A service that does not answer its alive check, or answers that it is not alive, cannot be
// reached, in the words of no connection; the service's own error there, whatever its number, is
// an answer.
TEST_F(HostoraOMaticTest, AServiceThatIsNotAliveGivesTheNetworkError) {
  const QString alive = QStringLiteral("Hostora.Info.Alive");
  const struct {
    const char *name;
    FakeFault fault;
    bool unreachable;
  } rows[] = {
      {"no answer", {alive, Kind::Close, 1, 10}, true},
      {"not alive",
       {alive, Kind::Replace, 1, 10, 0, "<aliveResponse>maintenance</aliveResponse>"},
       true},
      {"the service's own 30001", {alive, Kind::ErrorCode, 1, 10, 30001}, false},
  };
  // The fault is cleared before any assertion, so a failing row does not leave it in place for the
  // next row.
  test::forEachRow(rows, [&](const auto &row) {
    bed.fake.injectFault(row.fault);
    const auto code = facade.authCodeFromEmailAddress(test::kEmail, test::kPassword);
    const auto userId = facade.userIdFromEmail(test::kEmail);
    bed.fake.clearFaults();
    ASSERT_FALSE(code);
    // Every row ends with code 30001 and the connect text; only `unreachable()` tells a silent or
    // not-alive service apart from the service's own 30001.
    EXPECT_EQ(code.error().code, 30001);
    EXPECT_EQ(code.error().localizedDescription,
              QStringLiteral("Vesk is unable to connect to Hostora."));
    EXPECT_EQ(code.error().unreachable(), row.unreachable);
    // When the alive check fails, the sign-in request is never sent.
    EXPECT_TRUE(bed.fake.requestsFor(QStringLiteral("Hostora.Auth.GetCode")).empty());
    ASSERT_FALSE(userId);
    EXPECT_EQ(userId.error().code, 30001);
    EXPECT_EQ(userId.error().unreachable(), row.unreachable);
  });
}

TEST_F(HostoraOMaticTest, CreateFolderMakesItHiddenAndTemplatesFollowTheDefaultAccount) {
  // A proxy signed in with the auth code the fake issued for the test user.
  auto proxy = facade.hostoraProxyWithAuthCode(bed.fake.authCodeFor(test::kUserName));
  const HostoraResult<QString> folder = HostoraOMatic::createFolder(QStringLiteral("Vesk"), *proxy);
  ASSERT_TRUE(folder);
  const auto created = bed.fake.requestsFor(QStringLiteral("Hostora.MediaGroup.Create")).back();
  // The description the facade sends when it makes a folder.
  EXPECT_EQ(created.value(QStringLiteral("description")), QStringLiteral("Place for sharing Vesk Files"));
  const auto groups = bed.fake.groups();
  const auto vesk = std::find_if(groups.begin(), groups.end(), [&](const auto &g) { return g.id == *folder; });
  ASSERT_NE(vesk, groups.end());
  // The folder is made hidden by a separate access call; a refusal of that call fails
  // `createFolder` as a whole.
  EXPECT_EQ(vesk->accessLevel, QStringLiteral("Hidden"));

  master.setDefaultEmailAddress(test::kEmail);
  // The template is "Vesk Pro" for the default account and "Vesk" for any other address.
  EXPECT_TRUE(facade.setDefaultTemplateForFolder(*folder, test::kEmail, *proxy));
  EXPECT_EQ(bed.fake.requestsFor(QStringLiteral("Hostora.Customization.MediaGroup.SetCustomizationGuidFromTemplate"))
                .back()
                .value(QStringLiteral("templateName")),
            QStringLiteral("Vesk Pro"));
  EXPECT_TRUE(facade.setDefaultTemplateForFolder(*folder, QStringLiteral("other@example.com"), *proxy));
  EXPECT_EQ(bed.fake.requestsFor(QStringLiteral("Hostora.Customization.MediaGroup.SetCustomizationGuidFromTemplate"))
                .back()
                .value(QStringLiteral("templateName")),
            QStringLiteral("Vesk"));

  // A refused access change leaves no folder id.
  bed.fake.injectFault({QStringLiteral("Hostora.MediaGroup.SetAccess"), Kind::ErrorCode, 1, 1, 5, QStringLiteral("No")});
  const HostoraResult<QString> refused = HostoraOMatic::createFolder(QStringLiteral("Other"), *proxy);
  ASSERT_FALSE(refused);
  // The refusal carries the service's own code, 5.
  EXPECT_EQ(refused.error().code, 5);
}

TEST_F(HostoraOMaticTest, OldVeskFolderTemplatesAreMovedOn) {
  struct Case {
    int before;
    int after;
  };
  // Only a "Vesk" folder with template 2 is moved on, to 8; folders with 8 or 5 are left as they
  // are.
  for (const Case c : {Case{2, 8}, Case{8, 8}, Case{5, 5}}) {
    // A fresh bed for each case, so every case starts with just the one folder it adds.
    test::HostoraTestBed fresh;
    const QString group = fresh.fake.addGroup(test::kUserName, QStringLiteral("Vesk"), c.before);
    auto proxy = fresh.signedInProxy();
    HostoraOMatic::verifyVeskFolderTemplateForUser(test::kUserName, *proxy);
    for (const auto &g : fresh.fake.groups()) {
      if (g.id == group) {
        EXPECT_EQ(g.templateId, c.after) << c.before;
      }
    }
  }
}

TEST_F(HostoraOMaticTest, ThreadedUploadMakesTheFolderAndReportsTheLink) {
  // With the default account set, a new folder gets the "Vesk Pro" template. The existing "Vesk"
  // folder with template 2 lets the same test check that the upload moves it on.
  master.setDefaultEmailAddress(test::kEmail);
  bed.fake.addGroup(test::kUserName, QStringLiteral("Vesk"), 2);
  RecordingDelegate delegate;
  delegate.wantsThumbnail = true;
  test::RecordingObserver observer;
  facade.setDelegate(&delegate);
  // The capture, the user's auth code, the folder title, player data for a non-MP4 movie, the
  // progress observer and a context value.
  facade.uploadMedia(capture(), bed.fake.authCodeFor(test::kUserName), QStringLiteral("Tweets"),
                     VeskHostoraRDTGenerator::rdtDataStringForVideoFileIsMP4(false), &observer,
                     QStringLiteral("context"));
  // `uploadMedia` returns at once; the outcome reaches the delegate from the upload thread.
  ASSERT_TRUE(delegate.waitForOutcome());
  ASSERT_TRUE(delegate.succeeded) << (delegate.failed ? qPrintable(delegate.failed->localizedDescription) : "");
  const QVariantMap info = *delegate.succeeded;

  // The new folder is hidden, templated for the default account and holds the upload.
  const auto groups = bed.fake.groups();
  const auto tweets = std::find_if(groups.begin(), groups.end(),
                                   [](const auto &g) { return g.title == QStringLiteral("Tweets"); });
  ASSERT_NE(tweets, groups.end());
  EXPECT_EQ(tweets->accessLevel, QStringLiteral("Hidden"));
  EXPECT_EQ(tweets->customization, QStringLiteral("Vesk Pro"));
  // The new folder holds exactly the one set just made.
  EXPECT_EQ(tweets->mediaSetIds, QStringList{info.value(HostoraOMatic::kUploadInfoMediaSetId).toString()});
  // The default account's old "Vesk" folder template was moved on.
  for (const auto &g : groups) {
    if (g.title == QStringLiteral("Vesk")) {
      EXPECT_EQ(g.templateId, 8);
    }
  }
  // The link loses its "www.", the title its spaces, the player data is stored.
  EXPECT_EQ(info.value(HostoraOMatic::kUploadInfoURL).toString().left(25),
            QStringLiteral("http://hostora.test/m/gui"));
  const auto sets = bed.fake.mediaSets();
  ASSERT_EQ(sets.size(), 1u);
  // Here the title keeps its extension; only the spaces become underscores.
  EXPECT_EQ(sets[0].title, QStringLiteral("My_capture_(1).png"));
  // The player data is stored under the controller key, byte for byte as given.
  EXPECT_EQ(QString::fromUtf8(sets[0].rdtData.at(QStringLiteral("/rdtData/general/controller"))),
            VeskHostoraRDTGenerator::rdtDataStringForVideoFileIsMP4(false));
  EXPECT_TRUE(info.value(HostoraOMatic::kUploadInfoThumbnailURL).toString().startsWith(
      QStringLiteral("http://content.hostora.test/thumbs/")));
  // The last progress the observer saw is 100 percent.
  EXPECT_FLOAT_EQ(observer.percents().back(), 100);
  bed.expectEveryRequestSignedAndClean();
}

TEST_F(HostoraOMaticTest, AFailedFolderLookUpNeverMakesASecondFolder) {
  bed.fake.addGroup(test::kUserName, QStringLiteral("Vesk"));
  // Twice: libcurl itself sends a request again once when a kept-alive connection closes unanswered.
  bed.fake.injectFault({QStringLiteral("Hostora.MediaGroup.FindByUserAndTitle"), Kind::Close, 1, 2});
  RecordingDelegate delegate;
  facade.setDelegate(&delegate);
  // The folder look-up never gets an answer, so the upload fails with 30001 instead of taking the
  // silence to mean that no folder exists.
  facade.uploadMedia(capture(), bed.fake.authCodeFor(test::kUserName), QStringLiteral("Vesk"),
                     std::nullopt, nullptr, {});
  ASSERT_TRUE(delegate.waitForOutcome());
  ASSERT_TRUE(delegate.failed);
  EXPECT_EQ(delegate.failed->code, 30001);
  // No create request was sent and only one "Vesk" folder is left, so a failed look-up is never
  // read as a missing folder.
  EXPECT_TRUE(bed.fake.requestsFor(QStringLiteral("Hostora.MediaGroup.Create")).empty());
  int vesk = 0;
  for (const auto &g : bed.fake.groups()) vesk += g.title == QStringLiteral("Vesk");
  EXPECT_EQ(vesk, 1);
}

TEST_F(HostoraOMaticTest, WithoutTheUserNameTheFolderIsNotLookedUp) {
  // The user look-up fails after the auth code checked out: nothing is made.
  bed.fake.injectFault({QStringLiteral("Hostora.User.GetInfo"), Kind::ErrorCode, 2, 1, 2, QStringLiteral("Old")});
  RecordingDelegate delegate;
  facade.setDelegate(&delegate);
  facade.uploadMedia(capture(), bed.fake.authCodeFor(test::kUserName), QStringLiteral("Vesk"),
                     std::nullopt, nullptr, {});
  // The fault's code 2 reaches the delegate with the table's text, not the fault's "Old".
  ASSERT_TRUE(delegate.waitForOutcome());
  ASSERT_TRUE(delegate.failed);
  EXPECT_EQ(delegate.failed->code, 2);
  EXPECT_EQ(delegate.failed->localizedDescription, QStringLiteral("Unable to communicate with Hostora."));
  // Without a user name the upload stops before any folder request is sent.
  EXPECT_TRUE(bed.fake.requestsFor(QStringLiteral("Hostora.MediaGroup.FindByUserAndTitle")).empty());
  EXPECT_TRUE(bed.fake.requestsFor(QStringLiteral("Hostora.MediaGroup.Create")).empty());
}

TEST_F(HostoraOMaticTest, UploadFailuresReachTheDelegateAsTableErrors) {
  struct Case {
    const char *name;
    std::optional<FakeFault> fault;
    QString authCode;  // empty: a valid one
    int code;
    bool withoutError;
  };
  // Code -1 stands for a refused auth code, which has a text of its own; the fault codes map
  // through the error table; the stopped row expects no error at all.
  const Case cases[] = {
      {"refused auth code", std::nullopt, QStringLiteral("made-up"), -1, false},
      {"storage full", FakeFault{QStringLiteral("Hostora.Upload.AppendData"), Kind::ErrorCode, 1, 1, 26}, {}, 26, false},
      {"expired", FakeFault{QStringLiteral("Hostora.MediaSet.Create"), Kind::ErrorCode, 1, 1, 28}, {}, 28, false},
      {"no link", FakeFault{QStringLiteral("Hostora.MediaSet.GetUrl"), Kind::ErrorCode, 1, 1, 19}, {}, 19, false},
      {"observer stop", std::nullopt, {}, 0, true},
  };
  test::forEachRow(cases, [&](const Case &c) {
    // A fresh bed and uploader for each row, so faults and sets from one row never reach the next;
    // only the master info is shared.
    test::HostoraTestBed fresh;
    HostoraOMatic uploader(fresh.settings(), master);
    if (c.fault) fresh.fake.injectFault(*c.fault);
    RecordingDelegate delegate;
    test::RecordingObserver observer;
    // The observer stops the upload after three progress reports, which ends it with a failure
    // that carries no error.
    if (c.withoutError) observer.stopAfter = 3;
    uploader.setDelegate(&delegate);
    uploader.uploadMedia(capture(), c.authCode.isEmpty() ? fresh.fake.authCodeFor(test::kUserName) : c.authCode,
                         QStringLiteral("Vesk"), std::nullopt, &observer, {});
    ASSERT_TRUE(delegate.waitForOutcome()) << c.name;
    EXPECT_FALSE(delegate.succeeded) << c.name;
    EXPECT_EQ(delegate.failedWithoutError, c.withoutError) << c.name;
    if (!c.withoutError) {
      ASSERT_TRUE(delegate.failed) << c.name;
      EXPECT_EQ(delegate.failed->code, c.code) << c.name;
      EXPECT_EQ(delegate.failed->localizedDescription,
                c.code == -1 ? QStringLiteral("Hostora log in failed")
                             : HostoraOMaticError::errorForErrorCode(c.code).localizedDescription)
          << c.name;
    }
    // A failed upload leaves nothing online.
    EXPECT_TRUE(fresh.fake.mediaSets().empty()) << c.name;
  });
}

// A delegate that fails the test if it is called after its owner let go of the facade.
class OwnerDelegate : public HostoraOMaticDelegate, public ProgressObserver {
 public:
  // Either outcome counts as late once `released` is set.
  void uploadSucceededWithUploadInfo(const QVariantMap &) override { calledAfterRelease(); }
  void uploadFailedWithError(const std::optional<HostoraOMaticError> &) override { calledAfterRelease(); }
  // Returning true lets the upload go on; each call is counted so the test knows the transfer is
  // under way.
  bool updateProgress(float, qint64, qint64, const QVariant &) override {
    ++progressCalls;
    calledAfterRelease();
    test::takeTime(50ms);  // holds the upload in a callback, so the owner goes away meanwhile
    return true;
  }
  void calledAfterRelease() {
    if (released) lateCalls.fetch_add(1);
  }
  // These are atomic because the test thread writes them while the upload thread reads them, and
  // the other way round.
  std::atomic<bool> released = false;
  std::atomic<int> lateCalls = 0;
  std::atomic<int> progressCalls = 0;
};

TEST_F(HostoraOMaticTest, NothingIsCalledAfterTheOwnerLetsGoOfTheFacade) {
  // The body pace slows how the fake takes in the request body, so that a 3 << 20 = 3145728-byte
  // upload is still running when the owner lets go.
  bed.fake.server().setBodyPace({32 * 1024, 10, 0, 0});
  auto owner = std::make_unique<OwnerDelegate>();
  auto uploader = std::make_unique<HostoraOMatic>(bed.settings(), master);
  uploader->setDelegate(owner.get());
  uploader->uploadMedia(capture(3 << 20), bed.fake.authCodeFor(test::kUserName), QStringLiteral("Vesk"),
                        std::nullopt, owner.get(), {});
  // Three progress calls mean the transfer is well under way.
  ASSERT_TRUE(test::waitUntil([&] { return owner->progressCalls >= 3; }, 20000));
  uploader.reset();  // stops the upload and waits for it
  // This is set only after `reset()` returns, so a callback still running inside `reset` is not
  // counted; only calls after it are.
  owner->released = true;
  test::pauseFor(300);  // nothing may call the delegate once its owner let go
  EXPECT_EQ(owner->lateCalls, 0);
  // The stopped upload cleaned up after itself.
  EXPECT_TRUE(bed.fake.mediaSets().empty());
}

// An upload stopped once its bytes are up, while the set's player data or its link is on the
// way, removes the set: no delegate heard of it, so nobody else would.
TEST_F(HostoraOMaticTest, AnUploadStoppedAfterItsBytesRemovesTheSetNobodyHeardOf) {
  // The two requests sent after the bytes are up: the player data and the link.
  const char *const methods[] = {"Hostora.MediaSet.SetRdtData", "Hostora.MediaSet.GetUrl"};
  test::forEachRow(methods, [&](const char *method) {
    bed.fake.clearRequests();
    // The stall holds that request on the fake for 30 seconds, far longer than the test takes to
    // cancel while it is pending.
    bed.fake.injectFault({.method = method, .kind = Kind::Stall, .stallMs = 30000});
    RecordingDelegate delegate;
    HostoraOMatic uploader(bed.settings(), master);
    uploader.setDelegate(&delegate);
    uploader.uploadMedia(capture(), bed.fake.authCodeFor(test::kUserName), QStringLiteral("Vesk"),
                         VeskHostoraRDTGenerator::rdtDataStringForVideoFileIsMP4(false), nullptr,
                         {});
    // Once the stalled request has arrived, the set already exists on the fake.
    ASSERT_TRUE(test::waitUntil([&] { return !bed.fake.requestsFor(method).empty(); }));
    ASSERT_EQ(bed.fake.mediaSets().size(), 1u);
    // Cancelling must deliver no outcome and remove the set before it returns, since both are
    // checked straight after.
    uploader.cancelUploads();
    EXPECT_EQ(delegate.outcomes, 0);
    EXPECT_TRUE(bed.fake.mediaSets().empty());
    // Requests are cleared at the start of each row and faults at its end, so `requestsFor` sees
    // only this row's traffic.
    bed.fake.clearFaults();
  });
}

// A delegate whose failure callback takes a while.
class SlowDelegate : public HostoraOMaticDelegate {
 public:
  void uploadSucceededWithUploadInfo(const QVariantMap &) override {}
  // `entered` tells the test that the callback has started, and `done` that it has finished.
  void uploadFailedWithError(const std::optional<HostoraOMaticError> &) override {
    entered = true;
    test::takeTime(300ms);  // a failure callback that takes a while
    done = true;
  }
  std::atomic<bool> entered = false;
  std::atomic<bool> done = false;
};

TEST_F(HostoraOMaticTest, ClearingTheDelegateWaitsForARunningCallback) {
  SlowDelegate delegate;
  facade.setDelegate(&delegate);
  // A 10-byte file and an invented auth code make the upload fail quickly, which runs the slow
  // failure callback.
  facade.uploadMedia(capture(10), QStringLiteral("made-up"), QStringLiteral("Vesk"), std::nullopt,
                     nullptr, {});
  ASSERT_TRUE(test::waitUntil([&] { return delegate.entered.load(); }, 20000));
  // `setDelegate(nullptr)` returns only after the running callback has finished, so `done` is
  // already true.
  facade.setDelegate(nullptr);
  EXPECT_TRUE(delegate.done);
}

TEST_F(HostoraOMaticTest, DeleteGivesTheServicesOwnError) {
  auto proxy = bed.signedInProxy();
  // The set is made directly through the proxy, bypassing the facade; `value()` gives its id.
  const QString set = proxy->uploadFile(test::writePatternFile(dir, QStringLiteral("d.bin"), 100), QStringLiteral("D"), {}).value();
  const QString code = bed.fake.authCodeFor(test::kUserName);
  EXPECT_TRUE(facade.deleteMediaSet(set, code));
  // A second delete of the same set gives the service's own code 19 and its message, not the
  // table's.
  const auto again = facade.deleteMediaSet(set, code);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().code, 19);
  EXPECT_EQ(again.error().localizedDescription, QStringLiteral("Media set not found"));
}

TEST_F(HostoraOMaticTest, FolderSettingsLinkIsSignedForTheUser) {
  const QString code = bed.fake.authCodeFor(test::kUserName);
  // The result is empty when the sign-in token cannot be had, as the fault at the end shows.
  const std::optional<QString> link = facade.urlOfFolderConfigOnHostoraWithAuthCode(code, test::kEmail);
  ASSERT_TRUE(link);
  const QUrl url(*link);
  EXPECT_EQ(url.host(), QStringLiteral("www.hostora.test"));
  const QUrlQuery query(url);
  const auto token = bed.fake.requestsFor(QStringLiteral("Hostora.Admin.User.GetSigninToken")).back();
  EXPECT_FALSE(query.queryItemValue(QStringLiteral("s")).isEmpty());
  // The "s" parameter must not be empty, and "r" is exactly 40 characters long.
  EXPECT_EQ(query.queryItemValue(QStringLiteral("r")).size(), 40);
  // The link ends with the user's own page as its "t" parameter, written without encoding.
  EXPECT_TRUE(link->endsWith(QStringLiteral("&t=http://hostora.test/users/alice")));
  bed.fake.injectFault({QStringLiteral("Hostora.Admin.User.GetSigninToken"), Kind::ErrorCode});
  EXPECT_FALSE(facade.urlOfFolderConfigOnHostoraWithAuthCode(code, test::kEmail));
}

TEST(HostoraOMaticTextTest, TitleCleaningKeepsLettersOfAnyCaseAndTheAllowedMarks) {
  struct Case {
    QString title;
    QString clean;
  };
  // Spaces, slashes, backslashes, colons, asterisks and question marks become underscores. Letters
  // of any script and case are kept, as are digits and the marks - , $ ! ' ( ) and the dot, while
  // each CJK character becomes one underscore.
  const Case cases[] = {
      {QStringLiteral("Screen shot (2).png"), QStringLiteral("Screen_shot_(2).png")},
      {QStringLiteral("a/b\\c:d*e?f"), QStringLiteral("a_b_c_d_e_f")},
      {QStringLiteral("Ünïcödé Ωμέγα"), QStringLiteral("Ünïcödé_Ωμέγα")},
      {QStringLiteral("截图-1,$!'"), QStringLiteral("__-1,$!'")},
      {QString(), QString()},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(HostoraOMatic::validateAndCorrectFilename(c.title), c.clean) << qPrintable(c.title);
    // Cleaning swaps one character for one character, so the length never changes.
    EXPECT_EQ(HostoraOMatic::validateAndCorrectFilename(c.title).size(), c.title.size());
  }
}

TEST(HostoraOMaticTextTest, PlayerDataForEachKindOfMovie) {
  // The exact player data for MP4 and for non-MP4 movies, compared character for character.
  EXPECT_EQ(VeskHostoraRDTGenerator::rdtDataStringForVideoFileIsMP4(true),
            QStringLiteral("<version>1.0.0</version><type>mp4</type><filename>veskh264player.swf</filename>"
                           "<parameterList><parameter><name>showbranding</name><value>false</value>"
                           "</parameter></parameterList>"));
  EXPECT_EQ(VeskHostoraRDTGenerator::rdtDataStringForVideoFileIsMP4(false),
            QStringLiteral("<version>1.0.0</version><type>swf</type><filename>veskswfplayer.swf</filename>"
                           "<parameterList><parameter><name>loaderstyle</name><value>veskpro</value>"
                           "</parameter></parameterList>"));
}

TEST(HostoraOMaticTextTest, ErrorTableAndLinks) {
  const struct {
    int code;
    const char *title;
  } rows[] = {{30001, "Vesk is unable to connect to Hostora."},
              {30003, "HTTP Proxy Requires Authentication."},
              {2, "Unable to communicate with Hostora."},
              {26, "Storage Limit Reached."},
              {28, "Account Expired."},
              {2000, "File cannot be opened."},
              {10, "Unable to sign in."},
              {0, "Error"},
              {30002, "Error"},
              {30004, "Error"}};
  // Codes missing from the table (0, 30002, 30004) give the plain text "Error"; every code gets a
  // recovery suggestion that is not empty.
  for (const auto &row : rows) {
    const HostoraOMaticError error = HostoraOMaticError::errorForErrorCode(row.code);
    EXPECT_EQ(error.code, row.code);
    EXPECT_EQ(error.localizedDescription, QString::fromUtf8(row.title));
    EXPECT_FALSE(error.localizedRecoverySuggestion.isEmpty());
  }
  // No error at all maps to code 0.
  EXPECT_EQ(HostoraOMaticError::tableErrorFor(std::nullopt).code, 0);
  // A service error with code 7 and no message gives an empty description; the table's text for
  // the code is not used.
  EXPECT_EQ(HostoraOMaticError::errorFromHostoraErrorDictionary({7, {}}).localizedDescription,
            QStringLiteral(""));
}

TEST_F(HostoraOMaticTest, TheBuiltInServicesLinksLoseTheirWww) {
  // Sets the static proxy URL to the built-in host; TearDown puts the saved one back.
  HostoraOMatic::setHostoraProxyUrl(QStringLiteral("hostora.com"));
  const HostoraOMatic builtIn(
      HostoraServiceSettings::fromUserDefaults(defaults, QStringLiteral("hostora.com")), master);
  EXPECT_EQ(builtIn.serviceHost(), QStringLiteral("hostora.com"));
  EXPECT_EQ(builtIn.removeWWWFromLink(QStringLiteral("http://www.hostora.com/a/www.hostora.com")),
            QStringLiteral("http://hostora.com/a/hostora.com"));
  EXPECT_EQ(builtIn.removeWWWFromLink(QStringLiteral("http://WWW.hostora.com/x")),
            QStringLiteral("http://WWW.hostora.com/x"));
  // The content host is "content." put in front of the service host.
  EXPECT_EQ(builtIn.contentHost(), QStringLiteral("content.hostora.com"));
}

TEST_F(HostoraOMaticTest, LinkAndThumbnailHostsFollowTheConfiguredService) {
  // The fake answers with links and a thumbnail on its own address, as a service set by
  // "HostoraAPI" does.
  const QString host = bed.fake.endpoint().section(QLatin1Char('/'), 0, 0);
  EXPECT_EQ(facade.serviceHost(), host);
  bed.fake.injectFault({QStringLiteral("Hostora.MediaSet.GetUrl"), Kind::Replace, 1, 1, 0,
                        QStringLiteral("<url>http://www.%1/m/abc</url>").arg(host)});
  bed.fake.injectFault(
      {QStringLiteral("Hostora.MediaSet.GetInfo"), Kind::Replace, 1, 1, 0,
       QStringLiteral("<mediaSetInfo><thumbnailID>th1</thumbnailID></mediaSetInfo>")});
  RecordingDelegate delegate;
  delegate.wantsThumbnail = true;
  facade.setDelegate(&delegate);
  facade.uploadMedia(capture(), bed.fake.authCodeFor(test::kUserName), QStringLiteral("Vesk"),
                     std::nullopt, nullptr, {});
  ASSERT_TRUE(delegate.waitForOutcome());
  ASSERT_TRUE(delegate.succeeded) << (delegate.failed ? qPrintable(delegate.failed->localizedDescription) : "");
  EXPECT_EQ(delegate.succeeded->value(HostoraOMatic::kUploadInfoURL).toString(),
            QStringLiteral("http://%1/m/abc").arg(host));
  EXPECT_TRUE(delegate.succeeded->value(HostoraOMatic::kUploadInfoThumbnailURL)
                  .toString()
                  .startsWith(QStringLiteral("http://%1/media/th1_").arg(host)))
      << qPrintable(delegate.succeeded->value(HostoraOMatic::kUploadInfoThumbnailURL).toString());
  // The local delegate is destroyed before the fixture's facade, so it is cleared from the facade
  // first.
  facade.setDelegate(nullptr);
}

TEST(HostoraServiceSettingsTest, UserDefaultsOverrideTheBuiltInValues) {
  QTemporaryDir dir;
  UserDefaults defaults(dir.filePath(QStringLiteral("d.plist")));
  const HostoraServiceSettings builtIn = HostoraServiceSettings::fromUserDefaults(defaults, QStringLiteral("hostora.com"));
  // The built-in endpoint is https with the host and "/api/"; both keys are 36 characters, the
  // secret in lower-case hex UUID form.
  EXPECT_EQ(builtIn.endpoint, QStringLiteral("https://hostora.com/api/"));
  EXPECT_EQ(builtIn.apiKey.size(), 36);
  EXPECT_EQ(builtIn.secretKey.size(), 36);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))
                  .match(builtIn.secretKey)
                  .hasMatch());
  // `setString` takes the value first and then the key.
  defaults.setString(QStringLiteral("127.0.0.1:9/api/"), QStringLiteral("HostoraAPI"));
  defaults.setString(QStringLiteral("k"), QStringLiteral("HostoraAPIKey"));
  defaults.setString(QStringLiteral("s"), QStringLiteral("HostoraSecretKey"));
  const HostoraServiceSettings set = HostoraServiceSettings::fromUserDefaults(defaults, QStringLiteral("hostora.com"));
  // The override is used exactly as written, with no scheme added.
  EXPECT_EQ(set.endpoint, QStringLiteral("127.0.0.1:9/api/"));
  EXPECT_EQ(set.apiKey, QStringLiteral("k"));
  EXPECT_EQ(set.secretKey, QStringLiteral("s"));
}

}  // namespace
}  // namespace vesk
