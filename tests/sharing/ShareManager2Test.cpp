/*
 * Tests ShareManager2, which accepts captures through share and deleteCaptures, picks a profile
 * and a handler for each profile GUID, and runs shares and delete batches on other threads while
 * posting notifications. The fixture registers one profile class and one handler factory. Its
 * handlers run the fixture's shareStep and deleteStep, so each test scripts those before acting.
 * It also records every handler made and every alert shown. Because work ends on other threads,
 * some of which need the GUI thread, tests wait on latches or notification counts rather than
 * blocking.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <atomic>
#include <functional>
#include <latch>
#include <mutex>
#include <stdexcept>

#include "SampleProfile.h"
#include "ScriptedShareHandler.h"
#include "core/NotificationNames.h"
#include "platform/MainThread.h"
#include "sharing/DeleteFailureMessageFactory.h"
#include "sharing/ProfileLoader.h"
#include "sharing/ProfileManager.h"
#include "sharing/ShareFailureMessageFactory.h"
#include "sharing/ShareHandlerRegistry.h"
#include "sharing/ShareAlert.h"
#include "sharing/ShareManager2.h"
#include "support/ProgramEnding.h"
#include "support/TableRows.h"
#include "support/TempHome.h"
#include "support/Wait.h"
#include "support/sharing/ShareNotificationRecorder.h"

namespace vesk {
namespace {

using test::ScriptedShareHandler;
using test::ShareNotificationRecorder;

// Outcomes plus the batch markers. A recorder on this list sees a delete batch as Began, one
// outcome per capture, then Ended.
const QStringList kAll = {
    SHShareCompletedSuccessfully, SHShareFailed,     SHDeleteCompletedSuccessfully, SHDeleteFailed,
    SMBatchDeleteBegan,           SMBatchDeleteEnded};

// A latch the GUI thread waits on while serving share threads.
void waitServing(std::latch &latch) {
  // Polls through waitUntil rather than blocking in wait, so this thread keeps serving the share
  // or delete thread that needs it.
  ASSERT_TRUE(test::waitUntil([&] { return latch.try_wait(); }));
}

// A fresh manager per test, built over a ProfileManager, the registry and a temporary home. The
// per-profile handlers it makes are recorded in handlers.
class ShareManager2Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(loader.registerProfileClass<test::SampleProfile>());
    profiles = std::make_unique<ProfileManager>(loader);
    // The factory may run on another thread, so the list of made handlers is guarded. Tests read
    // handlers[0] only after handlerCount shows there is one.
    ASSERT_TRUE(registry.registerShareHandler("SampleShareHandler", [this] {
      auto handler = std::make_unique<ScriptedShareHandler>(
          [this](ScriptedShareHandler &h, const CaptureInfo::Ptr &c, const Profile::Ptr &p) {
            // The steps are read through this when called, so a test may reassign them after
            // SetUp.
            shareStep(h, c, p);
          },
          [this](ScriptedShareHandler &h, const CaptureInfo::Ptr &c, const Profile::Ptr &p) {
            deleteStep(h, c, p);
          });
      std::lock_guard lock(handlersMutex);
      handlers.push_back(handler.get());
      return handler;
    }));
    // Each alert is stored as a pair of message and title.
    manager = std::make_unique<ShareManager2>(*profiles, registry,
                                              [this](const QString &message, const QString &title) {
                                                alerts.append({message, title});
                                              });
  }

  // A profile registered under a GUID of its own.
  QString registerProfile(const QString &folder) {
    auto profile = std::make_shared<test::SampleProfile>();
    profile->setFolder(folder);
    return profiles->registerShareProfile(profile);
  }

  // A capture of its own file (a few bytes: no handler here reads them).
  CaptureInfo::Ptr captureFor(const QString &guid, const QString &title = "capture") {
    auto capture = CaptureInfo::create();
    capture->setFilePath(home.file(title + ".png"));
    QFile file(capture->filePath());
    // Seven bytes are written, so the file is non-empty and readable, which a share needs to reach
    // a handler.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write("capture") == 7);
    capture->setTitle(title);
    capture->setProfileGUID(guid);
    // The snapshot is set only for a registered GUID; tests about missing snapshots overwrite it
    // later.
    if (const Profile::Ptr profile = profiles->profileForGUID(guid))
      capture->setProfileDictionary(ProfileManager::dictionaryFromProfile(*profile));
    return capture;
  }

  // Shares the capture, which the manager refuses to start: the failure it posts, its only
  // notification.
  ShareError failureOfAShareRefused(const CaptureInfo::Ptr &capture) {
    ShareNotificationRecorder recorder(kAll);
    manager->share(capture);
    EXPECT_EQ(recorder.names(), QStringList({SHShareFailed}));
    // Returning a default error once the expectation has failed keeps the index below from running
    // past the list.
    if (recorder.notifications().size() != 1) return {};
    EXPECT_EQ(recorder.notifications()[0].object, manager.get());
    EXPECT_EQ(test::captureOf(recorder.notifications()[0]), capture);
    return test::shareErrorOf(recorder.notifications()[0]);
  }

  std::size_t handlerCount() {
    std::lock_guard lock(handlersMutex);
    return handlers.size();
  }

  test::TempHome home;
  ProfileLoader loader;
  std::unique_ptr<ProfileManager> profiles;
  ShareHandlerRegistry registry;
  // Defaults that succeed; tests reassign them before starting work.
  ScriptedShareHandler::Step shareStep = test::succeed();
  ScriptedShareHandler::Step deleteStep = test::deleteSucceeds();
  std::mutex handlersMutex;
  std::vector<ScriptedShareHandler *> handlers;
  QList<QPair<QString, QString>> alerts;
  // Declared last, so it is destroyed first, before the profiles, registry and handler list it
  // relies on.
  std::unique_ptr<ShareManager2> manager;
};

// The first share is held inside its step, so the second press arrives while sharing whether or
// not the first thread has started. It shows the alert and posts nothing. A third share after the
// first has ended reuses the same handler, giving it two share calls.
TEST_F(ShareManager2Test, ASecondPressWhileSharingShowsTheAlertAndStartsNothing) {
  std::latch release(1);
  shareStep = [&](ScriptedShareHandler &h, const CaptureInfo::Ptr &c, const Profile::Ptr &p) {
    release.wait();
    h.shareCompletedSuccessfully(c, p);
  };
  ShareNotificationRecorder recorder(kAll);
  const QString guid = registerProfile("/tmp/a");
  manager->share(captureFor(guid, "first"));
  manager->share(captureFor(guid, "second"));  // before or after the first thread started
  ASSERT_EQ(alerts.size(), 1);
  EXPECT_EQ(
      alerts[0].first,
      "Only one capture can be uploaded at a time. Your capture has been sent to your History.");
  EXPECT_EQ(alerts[0].second, "Another upload is in progress");

  release.count_down();
  ASSERT_TRUE(recorder.waitForCount(1));
  EXPECT_EQ(recorder.names(), QStringList({SHShareCompletedSuccessfully}));
  EXPECT_EQ(test::captureOf(recorder.notifications()[0])->title(), "first");

  manager->share(captureFor(guid, "third"));
  ASSERT_TRUE(recorder.waitForCount(2));
  EXPECT_EQ(alerts.size(), 1);
  ASSERT_EQ(handlerCount(), 1u);
  EXPECT_EQ(handlers[0]->shareCalls, 2);
  EXPECT_EQ(recorder.notifications()[1].object, handlers[0]);
}

// A snapshot equal to the registered profile shares through that very profile object.
TEST_F(ShareManager2Test, TheShareUsesTheRegisteredProfileEqualToTheSnapshot) {
  Profile::Ptr used;
  shareStep = [&](ScriptedShareHandler &h, const CaptureInfo::Ptr &c, const Profile::Ptr &p) {
    used = p;
    h.shareCompletedSuccessfully(c, p);
  };
  ShareNotificationRecorder recorder(kAll);
  const QString guid = registerProfile("/tmp/a");
  manager->share(captureFor(guid));
  ASSERT_TRUE(recorder.waitForCount(1));
  EXPECT_EQ(used, profiles->profileForGUID(guid));

  // A snapshot no longer equal to the registered profile is rebuilt as a profile of its own.
  auto changed = captureFor(guid);
  QVariantMap snapshot = changed->profileDictionary();
  // Only the folder changes, yet equality fails, so the share gets a new profile built from the
  // snapshot.
  snapshot.insert(test::SampleProfile::kFolder, "/tmp/elsewhere");
  changed->setProfileDictionary(snapshot);
  manager->share(changed);
  ASSERT_TRUE(recorder.waitForCount(2));
  ASSERT_NE(used, nullptr);
  EXPECT_NE(used, profiles->profileForGUID(guid));
  EXPECT_EQ(std::static_pointer_cast<test::SampleProfile>(used)->folder(), "/tmp/elsewhere");
}

// The delete is parked in its step, so the share queued behind it on the same handler is still
// waiting when cancelShares runs. The cancel must give one UploadCancelled failure without the
// share step ever running, and the batch must still end.
TEST_F(ShareManager2Test, ACancelBeforeTheShareRunsIsNotLostAndNeverOverlapsADelete) {
  std::latch deleteEntered(1);
  std::latch releaseDelete(1);
  deleteStep = [&](ScriptedShareHandler &h, const CaptureInfo::Ptr &c, const Profile::Ptr &p) {
    deleteEntered.count_down();
    releaseDelete.wait();
    h.deleteCompletedSuccessfully(c, p);
  };
  ShareNotificationRecorder recorder(kAll);
  const QString guid = registerProfile("/tmp/a");
  manager->deleteCaptures({captureFor(guid, "deleted")});
  waitServing(deleteEntered);

  // The handler is busy deleting, so the share's thread cannot run its share yet.
  manager->share(captureFor(guid, "shared"));
  // cancelShares returns nullopt here.
  EXPECT_EQ(manager->cancelShares(), std::nullopt);
  releaseDelete.count_down();
  ASSERT_TRUE(test::waitUntil(
      [&] { return recorder.names().contains(SHShareFailed); }));
  ASSERT_TRUE(test::waitUntil(
      [&] { return recorder.names().contains(SMBatchDeleteEnded); }));
  ASSERT_EQ(handlerCount(), 1u);
  EXPECT_EQ(handlers[0]->shareCalls, 0);
  for (const Notification &note : recorder.notifications()) {
    if (note.name == SHShareFailed) {
      EXPECT_EQ(test::shareErrorOf(note).kind, ShareError::Kind::UploadCancelled);
    }
  }
  EXPECT_EQ(recorder.names().count(SHShareFailed), 1);
  EXPECT_FALSE(recorder.names().contains(SHShareCompletedSuccessfully));
}

TEST_F(ShareManager2Test, AHandlerThatThrowsEndsWithOneFailureAndLeavesTheManagerUsable) {
  shareStep = [](ScriptedShareHandler &, const CaptureInfo::Ptr &, const Profile::Ptr &) {
    throw std::runtime_error("boom");
  };
  ShareNotificationRecorder recorder(kAll);
  const QString guid = registerProfile("/tmp/a");
  manager->share(captureFor(guid));
  ASSERT_TRUE(recorder.waitForCount(1));
  EXPECT_EQ(recorder.names(), QStringList({SHShareFailed}));
  EXPECT_EQ(test::shareErrorOf(recorder.notifications()[0]).kind,
            ShareError::Kind::Unknown);

  shareStep = test::succeed();
  // Waiting until the handler has left its sharing state keeps the next share from being refused
  // as a second press, which would add an alert.
  ASSERT_TRUE(
      test::waitUntil([&] { return !handlers[0]->currentlySharing(); }));
  manager->share(captureFor(guid));
  ASSERT_TRUE(recorder.waitForCount(2));
  EXPECT_EQ(recorder.names().last(), SHShareCompletedSuccessfully);
  EXPECT_TRUE(alerts.isEmpty());
}

// No share starts without the profile the capture was shared with (a record without its
// snapshot, or one naming a destination this program lacks); the user is told which button that
// was, not that some error occurred.
TEST_F(ShareManager2Test, ASnapshotThatNamesNoProfileClassSaysWhichButtonItNeeds) {
  // Once the registered snapshot is wiped or names an unknown class, the share is refused with
  // NoProfile. The message names the capture's share location when one is set, and falls back to
  // generic wording when it is empty.
  const struct {
    const char *name;
    QVariantMap snapshot;
    QString button, message;
  } rows[] = {
      {"no snapshot",
       {},
       "Shots",
       "This capture no longer holds the settings of its button \"Shots\". Open it from your "
       "History and press \"Shots\" in the editor to share it again."},
      {"an unknown destination",
       {{"serializationKey", "noSuchProfile"}},
       "",
       "This capture no longer holds the settings of its button. Open it from your History and "
       "share it with a button in the editor."},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    auto capture = captureFor(registerProfile("/tmp/a"));
    capture->setProfileDictionary(row.snapshot);
    capture->setShareLocation(row.button);
    const ShareError error = failureOfAShareRefused(capture);
    EXPECT_EQ(error.kind, ShareError::Kind::NoProfile);
    EXPECT_EQ(error.title, "Capture Not Shared");
    EXPECT_EQ(error.message, row.message);
  }
  // Neither refusal made a handler or showed an alert.
  EXPECT_EQ(handlerCount(), 0u);
  EXPECT_TRUE(alerts.isEmpty());
}

// No handler is handed a capture whose file holds nothing or cannot be read as a file: it would
// upload, copy or save nothing and report a success.
TEST_F(ShareManager2Test, ACaptureWhoseFileIsEmptyOrUnreadableReachesNoHandler) {
  // Three ways to spoil the file: truncate it to zero bytes, delete it, or replace it with a
  // folder of the same path.
  const struct {
    const char *name;
    std::function<bool(const QString &)> spoil;
  } rows[] = {
      {"empty", [](const QString &path) { return QFile(path).resize(0); }},
      {"gone", [](const QString &path) { return QFile::remove(path); }},
      {"a folder", [](const QString &path) { return QFile::remove(path) && QDir().mkpath(path); }},
  };
  const QString guid = registerProfile("/tmp/a");
  test::forEachRow(rows, [&](const auto &row) {
    auto capture = captureFor(guid, row.name);
    // Each spoiler reports whether the filesystem step worked, so a row that could not spoil its
    // file stops here.
    ASSERT_TRUE(row.spoil(capture->filePath()));
    const ShareError error = failureOfAShareRefused(capture);
    EXPECT_EQ(error.kind, ShareError::Kind::CaptureUnreadable);
    EXPECT_EQ(error.title, "Capture Not Shared");
  });
  EXPECT_EQ(handlerCount(), 0u);
  EXPECT_TRUE(alerts.isEmpty());
}

// Handlers are keyed by GUID, not by profile content. The same profile under two GUIDs gets two
// handlers, and a repeat lookup returns the first.
TEST_F(ShareManager2Test, OneHandlerPerGuidEvenForEqualProfiles) {
  const test::SampleProfile profile;
  ShareHandlerBase *a = manager->findShareHandlerForProfile(profile, "GUID-A");
  ShareHandlerBase *b = manager->findShareHandlerForProfile(profile, "GUID-B");
  EXPECT_NE(a, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(manager->findShareHandlerForProfile(profile, "GUID-A"), a);
  EXPECT_EQ(handlerCount(), 2u);
}

// An empty batch still posts its two markers, each from the manager and each with an empty capture
// set.
TEST_F(ShareManager2Test, AnEmptyBatchGivesBeganAndEndedOnly) {
  ShareNotificationRecorder recorder(kAll);
  manager->deleteCaptures({});
  ASSERT_TRUE(recorder.waitForCount(2));
  EXPECT_EQ(recorder.names(), QStringList({SMBatchDeleteBegan, SMBatchDeleteEnded}));
  for (const Notification &note : recorder.notifications()) {
    EXPECT_EQ(note.object, manager.get());
    EXPECT_TRUE(note.userInfo.value(ShareManager2::kCapturesSet).toList().isEmpty());
  }
}

// The second batch is queued while the first is parked in a1's delete. It must not interleave, so
// its Began comes only after the first batch's Ended.
TEST_F(ShareManager2Test, QueuedBatchesRunInOrderEachBetweenItsOwnNotifications) {
  std::latch deleteEntered(1);
  std::latch releaseDelete(1);
  deleteStep = [&](ScriptedShareHandler &h, const CaptureInfo::Ptr &c, const Profile::Ptr &p) {
    if (c->title() == "a1") {
      deleteEntered.count_down();
      releaseDelete.wait();
    }
    h.deleteCompletedSuccessfully(c, p);
  };
  ShareNotificationRecorder recorder(kAll);
  const QString guid = registerProfile("/tmp/a");
  const auto a1 = captureFor(guid, "a1");
  const auto b1 = captureFor(guid, "b1");
  const auto b2 = captureFor(guid, "b2");
  manager->deleteCaptures({a1, a1});  // a set: the duplicate counts once
  waitServing(deleteEntered);
  manager->deleteCaptures({b1, b2});  // queued while the worker is busy
  releaseDelete.count_down();
  // Seven posts: two markers per batch, one outcome for a1 and two for b1 and b2.
  ASSERT_TRUE(recorder.waitForCount(7));
  EXPECT_EQ(recorder.names(),
            QStringList({SMBatchDeleteBegan, SHDeleteCompletedSuccessfully, SMBatchDeleteEnded,
                         SMBatchDeleteBegan, SHDeleteCompletedSuccessfully,
                         SHDeleteCompletedSuccessfully, SMBatchDeleteEnded}));
  const auto notes = recorder.notifications();
  EXPECT_EQ(notes[0].userInfo.value(ShareManager2::kCapturesSet).toList().size(), 1);
  EXPECT_EQ(test::captureOf(notes[1]), a1);
  EXPECT_EQ(notes[3].userInfo.value(ShareManager2::kCapturesSet).toList().size(), 2);
  EXPECT_EQ(test::captureOf(notes[4]), b1);
  EXPECT_EQ(test::captureOf(notes[5]), b2);
}

// After the first delete fails with LoginCancelled, the other two captures of that profile fail
// with the same kind without reaching the handler, which keeps one delete call. The next batch
// calls the handler again.
TEST_F(ShareManager2Test, ALoginCancelledDuringADeleteFailsTheRestOfThatProfileInTheBatch) {
  deleteStep = [](ScriptedShareHandler &h, const CaptureInfo::Ptr &c, const Profile::Ptr &p) {
    h.deleteFailed(c, p, DeleteFailureMessageFactory::loginCancelledMessage());
  };
  ShareNotificationRecorder recorder(kAll);
  const QString guid = registerProfile("/tmp/a");
  manager->deleteCaptures({captureFor(guid, "1"), captureFor(guid, "2"), captureFor(guid, "3")});
  ASSERT_TRUE(recorder.waitForCount(5));
  EXPECT_EQ(recorder.names(), QStringList({SMBatchDeleteBegan, SHDeleteFailed, SHDeleteFailed,
                                           SHDeleteFailed, SMBatchDeleteEnded}));
  for (const Notification &note : recorder.notifications()) {
    if (note.name == SHDeleteFailed) {
      EXPECT_EQ(test::shareErrorOf(note).kind, ShareError::Kind::LoginCancelled);
    }
  }
  ASSERT_EQ(handlerCount(), 1u);
  EXPECT_EQ(handlers[0]->deleteCalls, 1);

  // The next batch tries the login again.
  manager->deleteCaptures({captureFor(guid, "4")});
  // Eight posts: the five above plus Began, one outcome and Ended.
  ASSERT_TRUE(recorder.waitForCount(8));
  EXPECT_EQ(handlers[0]->deleteCalls, 2);
}

// The worker goes on when its own call has ended, whatever is posted about the capture meanwhile:
// a failure someone else posts for it neither starts the next delete early nor counts as the
// user's cancelled login.
TEST_F(ShareManager2Test, ADeleteEndsWithItsHandlersOwnOutcomeNotAnyPostAboutItsCapture) {
  std::latch waiting(1);
  std::latch release(1);
  std::jthread reporter;
  deleteStep = [&](ScriptedShareHandler &h, const CaptureInfo::Ptr &c, const Profile::Ptr &p) {
    if (c->title() != "1") return h.deleteCompletedSuccessfully(c, p);
    reporter = std::jthread([&h, c, p, &waiting, &release] {
      waiting.count_down();
      release.wait();
      h.deleteCompletedSuccessfully(c, p);
    });
    reporter.join();
  };
  ShareNotificationRecorder recorder(kAll);
  const QString guid = registerProfile("/tmp/a");
  const auto first = captureFor(guid, "1");
  manager->deleteCaptures({first, captureFor(guid, "2")});
  waitServing(waiting);
  // A LoginCancelled failure for the first capture, posted with the fixture as object while that
  // capture's delete is still held.
  QVariantMap foreign =
      ShareHandlerBase::failureInfo(DeleteFailureMessageFactory::loginCancelledMessage());
  foreign.insert(ShareHandlerBase::kCaptureInfo, QVariant::fromValue(first));
  NotificationCenter::defaultCenter().post(SHDeleteFailed, this, foreign);
  // Gives the manager time to act wrongly on the foreign post before the count is checked.
  test::runEventsFor(100);
  ASSERT_EQ(handlerCount(), 1u);
  EXPECT_EQ(handlers[0]->deleteCalls, 1) << "the next delete started before the first ended";
  release.count_down();
  ASSERT_TRUE(recorder.waitForCount(5));
  // The recorder also sees the foreign failure, but both real deletes still succeed. A second call
  // of 2 shows the cancelled login did not fail the rest of the profile.
  EXPECT_EQ(recorder.names(),
            QStringList({SMBatchDeleteBegan, SHDeleteFailed, SHDeleteCompletedSuccessfully,
                         SHDeleteCompletedSuccessfully, SMBatchDeleteEnded}));
  EXPECT_EQ(handlers[0]->deleteCalls, 2);
}

TEST_F(ShareManager2Test, ACaptureOfAnUnregisteredProfileCountsAsDeleted) {
  ShareNotificationRecorder recorder(kAll);
  const auto orphan = captureFor("00000000-0000-0000-0000-000000000000");
  manager->deleteCaptures({orphan});
  ASSERT_TRUE(recorder.waitForCount(3));
  const auto notes = recorder.notifications();
  ASSERT_EQ(notes[1].name, QString(SHDeleteCompletedSuccessfully));
  EXPECT_EQ(notes[1].object, manager.get());
  // The manager posts this success itself, with only the capture in its info, and no handler is
  // made.
  EXPECT_EQ(notes[1].userInfo.keys(), QStringList({"captureInfo"}));
  EXPECT_EQ(test::captureOf(notes[1]), orphan);
  EXPECT_EQ(handlerCount(), 0u);
}

// The throw becomes one Unknown failure for "bad", and "good" is still deleted in the same batch.
TEST_F(ShareManager2Test, ADeleteThatThrowsFailsOnceAndTheBatchGoesOn) {
  deleteStep = [](ScriptedShareHandler &h, const CaptureInfo::Ptr &c, const Profile::Ptr &p) {
    if (c->title() == "bad") throw std::runtime_error("boom");
    h.deleteCompletedSuccessfully(c, p);
  };
  ShareNotificationRecorder recorder(kAll);
  const QString guid = registerProfile("/tmp/a");
  manager->deleteCaptures({captureFor(guid, "bad"), captureFor(guid, "good")});
  ASSERT_TRUE(recorder.waitForCount(4));
  EXPECT_EQ(recorder.names(), QStringList({SMBatchDeleteBegan, SHDeleteFailed,
                                           SHDeleteCompletedSuccessfully, SMBatchDeleteEnded}));
  EXPECT_EQ(test::shareErrorOf(recorder.notifications()[1]).kind,
            ShareError::Kind::Unknown);
}

// The step waits for the cancel and then makes a blocking call on the GUI thread. If the manager's
// destruction did not serve that call, served would stay false and the failure would carry an
// empty error instead of UploadCancelled.
TEST_F(ShareManager2Test, DestroyingTheManagerStopsAShareThatNeedsTheGuiThread) {
  std::latch shareEntered(1);
  shareStep = [&](ScriptedShareHandler &h, const CaptureInfo::Ptr &c, const Profile::Ptr &p) {
    shareEntered.count_down();
    test::waitUntil([&] { return h.shareShouldCancel(); });
    bool served = false;
    MainThread::run([&] { served = true; }, MainThread::Wait::Yes);
    h.shareFailed(c, p,
                  served ? ShareFailureMessageFactory::uploadCanceledMessage() : ShareError{});
  };
  ShareNotificationRecorder recorder(kAll);
  manager->share(captureFor(registerProfile("/tmp/a")));
  waitServing(shareEntered);
  manager.reset();  // must cancel, serve the GUI call and join
  ASSERT_EQ(recorder.names(), QStringList({SHShareFailed}));
  EXPECT_EQ(test::shareErrorOf(recorder.notifications()[0]).kind,
            ShareError::Kind::UploadCancelled);
}

// The same end once the program's ending has begun: the share thread still gets the steps of the
// GUI thread it waits for, but the alert it shows as it ends asks nobody, so the end waits for no
// answer. In a child of its own: the ending lasts for the process.
TEST_F(ShareManager2Test, AtTheProgramsEndingAShareThatEndsShowsNoAlert) {
  if (test::endingTestRanInChild()) return;
  std::latch shareEntered(1);
  std::atomic<bool> served = false;
  shareStep = [&](ScriptedShareHandler &h, const CaptureInfo::Ptr &c, const Profile::Ptr &p) {
    shareEntered.count_down();
    test::waitUntil([&] { return h.shareShouldCancel(); });
    // The step blocks until the GUI thread has run this, so served can only be true if the
    // teardown served it.
    MainThread::run([&] { served = true; }, MainThread::Wait::Yes);
    ShareAlert::show("The upload was stopped.", "Your capture is in your History.");
    h.shareFailed(c, p, ShareFailureMessageFactory::uploadCanceledMessage());
  };
  ShareNotificationRecorder recorder(kAll);
  manager->share(captureFor(registerProfile("/tmp/a")));
  waitServing(shareEntered);
  // With the ending begun, the alert in the step must leave closed() empty, and the share still
  // ends with one failure.
  const test::EndingBegun windows;
  manager.reset();  // cancels, serves the share thread and joins it
  EXPECT_TRUE(served.load());
  EXPECT_EQ(windows.closed(), QStringList());
  EXPECT_EQ(recorder.names(), QStringList({SHShareFailed}));
}

// Each of the three captures goes down a different path. The orphan's snapshot still builds a
// profile and reaches the handler. The never-known capture counts as deleted without a handler.
// The unreadable snapshot is reported as failed.
TEST_F(ShareManager2Test, ADeleteWhoseButtonIsGoneUsesTheCapturesOwnProfile) {
  Profile::Ptr used;
  deleteStep = [&](ScriptedShareHandler &h, const CaptureInfo::Ptr &c, const Profile::Ptr &p) {
    used = p;
    h.deleteCompletedSuccessfully(c, p);
  };
  ShareNotificationRecorder recorder(kAll);
  // Shared with a profile whose GUID the store no longer knows: still online, so still deleted.
  auto orphan = captureFor(registerProfile("/tmp/gone"), "orphan");
  orphan->setProfileGUID("GUID-NO-LONGER-THERE");
  // Never shared with any profile: nothing to delete anywhere.
  auto unknown = captureFor("GUID-NEVER-KNOWN", "unknown");
  // A snapshot no profile class reads: reported failed, never counted deleted.
  auto unreadable = captureFor("GUID-NEVER-KNOWN", "unreadable");
  unreadable->setProfileDictionary({{"serializationKey", "noSuchProfile"}});
  manager->deleteCaptures({orphan, unknown, unreadable});
  ASSERT_TRUE(test::waitUntil([&] { return recorder.names().contains(SMBatchDeleteEnded); }));
  ASSERT_NE(used, nullptr);
  // The profile handed to the handler was built from the orphan's snapshot, since its folder is
  // the one registered for it.
  EXPECT_EQ(std::static_pointer_cast<test::SampleProfile>(used)->folder(), "/tmp/gone");
  QStringList outcomes;
  for (const Notification &note : recorder.notifications()) {
    if (note.name == SHDeleteCompletedSuccessfully || note.name == SHDeleteFailed)
      outcomes.append(test::captureOf(note)->title() + ":" + note.name);
  }
  EXPECT_EQ(outcomes, QStringList({"orphan:" + QString(SHDeleteCompletedSuccessfully),
                                   "unknown:" + QString(SHDeleteCompletedSuccessfully),
                                   "unreadable:" + QString(SHDeleteFailed)}));
  ASSERT_EQ(handlerCount(), 1u);
  // Only the orphan reached the handler.
  EXPECT_EQ(handlers[0]->deleteCalls, 1);
}

}  // namespace
}  // namespace vesk
