/*
 * Tests the base share handler through a ScriptedShareHandler whose share and delete steps each
 * test scripts as lambdas, while a ShareNotificationRecorder collects the posts made on the
 * default notification center. A share is prepared and then run, and must end with exactly one
 * outcome notification. A delete is run directly with runDelete, which also hands its outcome back
 * to the caller. The tests check what each report posts, and that throws, silent returns and
 * double reports still give one outcome. They also check how cancels, stop tokens, other threads
 * and a running delete affect a share. Latches park one thread at a known point while another
 * acts.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <condition_variable>
#include <latch>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "SampleProfile.h"
#include "ScriptedShareHandler.h"
#include "core/NotificationNames.h"
#include "sharing/DeleteFailureMessageFactory.h"
#include "sharing/ShareFailureMessageFactory.h"
#include "support/TableRows.h"
#include "support/Wait.h"
#include "support/sharing/ShareNotificationRecorder.h"
#include "support/sharing/ShareStart.h"

namespace vesk {
namespace {

using test::ScriptedShareHandler;
using test::ShareNotificationRecorder;

// The four outcome names. A recorder built from this list sees only endings, so a count of one
// means the share or delete ended once.
const QStringList kOutcomes = {SHShareCompletedSuccessfully, SHShareFailed,
                               SHDeleteCompletedSuccessfully, SHDeleteFailed};

// The URL set here is what the success test later expects on the clipboard, so the two must stay
// in step.
CaptureInfo::Ptr makeCapture(const QString &path = "/tmp/capture.png") {
  auto capture = CaptureInfo::create();
  capture->setFilePath(path);
  capture->setUrl("https://example.test/c/1");
  return capture;
}

// Every report posts with the handler as object and with the capture and profile in its info. The
// info sizes show what each report adds to those two keys. Progress adds three: a float and two
// byte counts that, at three and six billion, do not fit in 32 bits and must come through as
// 64-bit. The message adds one, and the success adds none.
TEST(ShareHandlerBaseTest, ReportsPostTheirNotificationsWithTheSpecifiedKeys) {
  ShareNotificationRecorder recorder(
      {SHShareUpdateProgress, SHShareUpdateWithMessage, SHShareCompletedSuccessfully});
  ScriptedShareHandler handler(
      [](ScriptedShareHandler &h, const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {
        h.shareUpdateProgress(capture, profile, 42.5f, 3'000'000'000, 6'000'000'000);
        h.shareUpdateProgressMessage("Signing in", capture, profile);
        h.shareCompletedSuccessfully(capture, profile);
      },
      {});
  const auto capture = makeCapture();
  const Profile::Ptr profile = std::make_shared<test::SampleProfile>();
  test::startShare(handler, capture, profile);

  const auto notes = recorder.notifications();
  ASSERT_EQ(recorder.names(), QStringList({SHShareUpdateProgress, SHShareUpdateWithMessage,
                                           SHShareCompletedSuccessfully}));
  for (const Notification &note : notes) {
    EXPECT_EQ(note.object, &handler);
    EXPECT_EQ(test::captureOf(note), capture);
    EXPECT_EQ(test::profileOf(note), profile);
  }
  const QVariantMap progress = notes[0].userInfo;
  EXPECT_EQ(progress.size(), 5);
  // The progress must stay a float and not be widened to a double.
  EXPECT_EQ(progress.value("progress").typeId(), QMetaType::Float);
  EXPECT_FLOAT_EQ(progress.value("progress").toFloat(), 42.5f);
  EXPECT_EQ(progress.value("bytesSent").toLongLong(), 3'000'000'000);
  EXPECT_EQ(progress.value("totalSize").toLongLong(), 6'000'000'000);
  EXPECT_EQ(notes[1].userInfo.value("message").toString(), "Signing in");
  EXPECT_EQ(notes[1].userInfo.size(), 3);
  EXPECT_EQ(notes[2].userInfo.size(), 2);
}

// The observer snapshots the clipboard and the capture's flags at the moment the success is
// posted. That proves the URL is copied and the capture marked before observers run. The internet
// flag is set only for the online profile.
TEST(ShareHandlerBaseTest, SuccessPutsTheResultOnTheClipboardAndMarksTheCaptureBeforePosting) {
  struct Case {
    Profile::Ptr profile;
    bool sharedToInternet;
  };
  const Case cases[] = {{std::make_shared<test::OnlineSampleProfile>(), true},
                        {std::make_shared<test::SampleProfile>(), false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(qPrintable(c.profile->profileName()));
    // Seeding the clipboard makes a success that copies nothing fail the check.
    QGuiApplication::clipboard()->setText("before");
    const auto capture = makeCapture();
    QString clipboardAtPost;
    bool sharedAtPost = false;
    // Starting opposite to the expected value makes a post that never happened fail the check.
    bool internetAtPost = !c.sharedToInternet;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        SHShareCompletedSuccessfully, [&](const Notification &) {
          clipboardAtPost = QGuiApplication::clipboard()->text();
          sharedAtPost = capture->isAlreadyShared();
          internetAtPost = capture->isSharedToInternet();
        });
    ScriptedShareHandler handler(test::succeed(), {});
    test::startShare(handler, capture, c.profile);
    // The observer captures this iteration's locals by reference, so it must go before they do.
    NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(clipboardAtPost, "https://example.test/c/1");
    EXPECT_TRUE(sharedAtPost);
    EXPECT_EQ(internetAtPost, c.sharedToInternet);
    EXPECT_FALSE(handler.currentlySharing());
  }
}

// One row: a scripted step, the only outcome name it may end with, and whether that outcome is a
// synthesized failure of kind Unknown.
struct GuardCase {
  const char *name;
  ScriptedShareHandler::Step step;
  const char *expectedOutcome;  // share or delete notification name
  bool unknownError;
};

// These steps break the one-outcome rule in three ways the base must absorb: throwing a
// std::exception, throwing something that is not one, and returning without a report.
ScriptedShareHandler::Step throwsStdException() {
  return [](ScriptedShareHandler &, const CaptureInfo::Ptr &, const Profile::Ptr &) {
    throw std::runtime_error("disk on fire");
  };
}
ScriptedShareHandler::Step throwsAnything() {
  return [](ScriptedShareHandler &, const CaptureInfo::Ptr &, const Profile::Ptr &) { throw 42; };
}
ScriptedShareHandler::Step returnsEarly() {
  return [](ScriptedShareHandler &, const CaptureInfo::Ptr &, const Profile::Ptr &) {};
}

// An escaping throw or a silent return becomes one failure of kind Unknown. A second report, or a
// throw after a first report, is ignored, so the first report stands.
TEST(ShareHandlerBaseTest, EveryShareEndsWithExactlyOneOutcome) {
  const GuardCase cases[] = {
      {"throws std::exception", throwsStdException(), SHShareFailed, true},
      {"throws something else", throwsAnything(), SHShareFailed, true},
      {"returns without reporting", returnsEarly(), SHShareFailed, true},
      {"reports twice, then throws",
       [](ScriptedShareHandler &h, const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {
         h.shareCompletedSuccessfully(capture, profile);
         h.shareFailed(capture, profile, ShareFailureMessageFactory::internetNotFoundMessage());
         throw std::runtime_error("late");
       },
       SHShareCompletedSuccessfully, false},
  };
  test::forEachRow(cases, [&](const GuardCase &c) {
    ShareNotificationRecorder recorder(kOutcomes);
    ScriptedShareHandler handler(c.step, {});
    test::startShare(handler, makeCapture(), std::make_shared<test::SampleProfile>());
    ASSERT_EQ(recorder.names(), QStringList({c.expectedOutcome}));
    if (c.unknownError) {
      // The posted error dictionary must be built from the same ShareError the handler acted on,
      // titled "Error".
      const Notification failed = recorder.notifications()[0];
      EXPECT_EQ(test::shareErrorOf(failed).kind, ShareError::Kind::Unknown);
      // The user sees the dictionary made from the very error the code acts on.
      EXPECT_EQ(test::errorOf(failed), test::shareErrorOf(failed).toDictionary());
      EXPECT_EQ(test::errorOf(failed).value("errorTitle").toString(), "Error");
    }
    EXPECT_FALSE(handler.currentlySharing());
    // A report after the share ended belongs to no share and is dropped.
    handler.shareFailed(makeCapture(), std::make_shared<test::SampleProfile>(), {});
    // Still one, though a failure was just reported to the idle handler.
    EXPECT_EQ(recorder.count(), 1u);
  });
}

// The delete counterpart of the share guard. runDelete needs no prepare, and a double success
// still gives a single outcome.
TEST(ShareHandlerBaseTest, EveryDeleteEndsWithExactlyOneOutcome) {
  const GuardCase cases[] = {
      {"throws std::exception", throwsStdException(), SHDeleteFailed, true},
      {"throws something else", throwsAnything(), SHDeleteFailed, true},
      {"returns without reporting", returnsEarly(), SHDeleteFailed, true},
      {"reports twice",
       [](ScriptedShareHandler &h, const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {
         h.deleteCompletedSuccessfully(capture, profile);
         h.deleteCompletedSuccessfully(capture, profile);
       },
       SHDeleteCompletedSuccessfully, false},
  };
  test::forEachRow(cases, [&](const GuardCase &c) {
    ShareNotificationRecorder recorder(kOutcomes);
    ScriptedShareHandler handler({}, c.step);
    handler.runDelete(makeCapture(), std::make_shared<test::SampleProfile>());
    ASSERT_EQ(recorder.names(), QStringList({c.expectedOutcome}));
    if (c.unknownError) {
      EXPECT_EQ(test::shareErrorOf(recorder.notifications()[0]).kind,
                ShareError::Kind::Unknown);
    }
  });
}

// The delete's caller learns how it ended from the call itself, also when the destination reports
// later from another thread.
TEST(ShareHandlerBaseTest, ADeleteReturnsTheOutcomeItReported) {
  // runDelete returns an optional around an expected. The optional is filled once the delete has
  // ended, and the expected is empty on success or holds the reported error. A silent return ends
  // with the same unknownErrorMessage error that is reported as refused.
  const ShareError refused = DeleteFailureMessageFactory::unknownErrorMessage();
  std::jthread reporter;
  const struct {
    const char *name;
    ScriptedShareHandler::Step step;
    std::optional<ShareError> error;
  } cases[] = {
      {"succeeds", test::deleteSucceeds(), std::nullopt},
      {"fails",
       [&](ScriptedShareHandler &h, const CaptureInfo::Ptr &c, const Profile::Ptr &p) {
         h.deleteFailed(c, p, refused);
       },
       refused},
      {"returns without reporting", returnsEarly(), refused},
      {"reports from another thread",
       [&](ScriptedShareHandler &h, const CaptureInfo::Ptr &c, const Profile::Ptr &p) {
         // The success is reported from a thread other than the one in runDelete, and the step
         // joins that thread before returning.
         reporter = std::jthread([&h, c, p] { h.deleteCompletedSuccessfully(c, p); });
         reporter.join();
       },
       std::nullopt},
  };
  test::forEachRow(cases, [&](const auto &c) {
    ScriptedShareHandler handler({}, c.step);
    const auto ended = handler.runDelete(makeCapture(), std::make_shared<test::SampleProfile>());
    ASSERT_TRUE(ended.has_value());
    ASSERT_EQ(ended->has_value(), !c.error);
    if (c.error) {
      EXPECT_EQ(ended->error(), *c.error);
    }
    if (reporter.joinable()) reporter.join();
  });
}

// A delete whose outcome another thread is still posting (its observers are slow) keeps its
// worker waiting until the post is done, or until a quit stops the wait.
TEST(ShareHandlerBaseTest, AStopEndsTheWaitForADeleteWhoseOutcomeIsStillBeingPosted) {
  // The observer announces the post through posting and then blocks until releasePost. So the
  // outcome is still being posted when the stop is requested, and runDelete must give up waiting
  // and return an empty optional.
  std::latch posting(1);
  std::latch releasePost(1);
  const auto token = NotificationCenter::defaultCenter().addObserver(
      SHDeleteCompletedSuccessfully, [&](const Notification &) {
        posting.count_down();
        releasePost.wait();
      });
  std::jthread reporter;
  ScriptedShareHandler handler(
      {}, [&](ScriptedShareHandler &h, const CaptureInfo::Ptr &c, const Profile::Ptr &p) {
        reporter = std::jthread([&h, c, p] { h.deleteCompletedSuccessfully(c, p); });
        posting.wait();
      });
  std::stop_source stop;
  // Starts filled, so an empty result can only have been written by runDelete.
  std::optional<ShareHandlerBase::DeleteResult> ended = ShareHandlerBase::DeleteResult();
  std::jthread deleter([&] {
    ended = handler.runDelete(makeCapture(), std::make_shared<test::SampleProfile>(),
                              stop.get_token());
  });
  posting.wait();
  stop.request_stop();
  deleter.join();
  EXPECT_FALSE(ended.has_value());
  // Released only after the check, so the reporter finishes its post and can be joined.
  releasePost.count_down();
  reporter.join();
  NotificationCenter::defaultCenter().removeObserver(token);
}

// The fourth argument makes runDelete fail at once with that error, kind LoginCancelled, without
// calling the delete step.
TEST(ShareHandlerBaseTest, ImmediateDeleteErrorFailsWithoutContactingTheDestination) {
  ShareNotificationRecorder recorder(kOutcomes);
  ScriptedShareHandler handler({}, test::deleteSucceeds());
  handler.runDelete(makeCapture(), std::make_shared<test::SampleProfile>(), {},
                    DeleteFailureMessageFactory::loginCancelledMessage());
  EXPECT_EQ(handler.deleteCalls, 0);
  ASSERT_EQ(recorder.names(), QStringList({SHDeleteFailed}));
  EXPECT_EQ(test::shareErrorOf(recorder.notifications()[0]).kind,
            ShareError::Kind::LoginCancelled);
}

// A cancel that lands after prepareShare but before runShare is kept. The run posts
// UploadCancelled without calling the share step, and the handler drops its sharing state.
TEST(ShareHandlerBaseTest, CancelBetweenPreparingAndRunningIsNotLost) {
  ShareNotificationRecorder recorder(kOutcomes);
  ScriptedShareHandler handler(test::succeed(), {});
  ASSERT_TRUE(handler.prepareShare());
  EXPECT_TRUE(handler.currentlySharing());
  handler.cancelShare();
  handler.runShare(makeCapture(), std::make_shared<test::SampleProfile>());
  EXPECT_EQ(handler.shareCalls, 0);
  ASSERT_EQ(recorder.names(), QStringList({SHShareFailed}));
  EXPECT_EQ(test::shareErrorOf(recorder.notifications()[0]).kind,
            ShareError::Kind::UploadCancelled);
  EXPECT_FALSE(handler.currentlySharing());

  // The next share starts clean.
  test::startShare(handler, makeCapture(), std::make_shared<test::SampleProfile>());
  EXPECT_EQ(handler.shareCalls, 1);
  EXPECT_EQ(recorder.names().last(), SHShareCompletedSuccessfully);
}

// The share's one stop token: the Stop stops it while the share waits on it (an exchange, a
// sign-in window), and a delete, which no Stop ends, gets one that never stops.
TEST(ShareHandlerBaseTest, TheStopStopsTheSharesTokenAndADeleteHasNone) {
  // Inside a share, shareStopToken is the token that requestCancel stops. The wait's predicate is
  // always false, so the wait returns false only when woken by the stop, and stoppedInShare
  // records that. Inside a delete the token has no stop source, so stop_possible is false.
  std::latch waiting(1);
  bool stoppedInShare = false;
  bool deleteTokenStoppable = true;
  ScriptedShareHandler handler(
      [&](ScriptedShareHandler &h, const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {
        std::mutex mutex;
        std::condition_variable_any stopped;
        std::unique_lock lock(mutex);
        waiting.count_down();
        const std::stop_token stop = h.shareStopToken();
        stoppedInShare = !stopped.wait(lock, stop, [] { return false; });
        h.shareFailed(capture, profile, ShareFailureMessageFactory::uploadCanceledMessage());
      },
      [&](ScriptedShareHandler &h, const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {
        deleteTokenStoppable = h.shareStopToken().stop_possible();
        h.deleteCompletedSuccessfully(capture, profile);
      });
  std::jthread sharer(
      [&] { test::startShare(handler, makeCapture(), std::make_shared<test::SampleProfile>()); });
  waiting.wait();
  // requestCancel returns nullopt here, while a share is running.
  EXPECT_EQ(handler.requestCancel(), std::nullopt);
  sharer.join();
  EXPECT_TRUE(stoppedInShare);
  handler.runDelete(makeCapture(), std::make_shared<test::SampleProfile>());
  EXPECT_FALSE(deleteTokenStoppable);
}

// prepareShare refuses with false while a share is already prepared, and the refusal must not
// disturb that share.
TEST(ShareHandlerBaseTest, ASecondPrepareWhileSharingIsRefused) {
  ScriptedShareHandler handler(test::succeed(), {});
  EXPECT_TRUE(handler.prepareShare());
  EXPECT_FALSE(handler.prepareShare());
  ShareNotificationRecorder recorder(kOutcomes);
  // The refusal leaves the prepared share as it was: it runs once, with one outcome.
  handler.runShare(makeCapture(), std::make_shared<test::SampleProfile>());
  EXPECT_EQ(handler.shareCalls, 1);
  EXPECT_EQ(recorder.names(), QStringList({SHShareCompletedSuccessfully}));
}

// A success reported from a thread the step spawns and joins still ends the share once and clears
// its sharing state.
TEST(ShareHandlerBaseTest, AnOutcomeReportedFromAnotherThreadEndsTheShareOnce) {
  ShareNotificationRecorder recorder(kOutcomes);
  ScriptedShareHandler handler(
      [&](ScriptedShareHandler &h, const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {
        std::jthread([&] { h.shareCompletedSuccessfully(capture, profile); }).join();
      },
      {});
  // The success puts its result on the clipboard through the GUI thread, which stays free.
  std::jthread sharer(
      [&] { test::startShare(handler, makeCapture(), std::make_shared<test::SampleProfile>()); });
  // Waiting for the outcome before joining keeps this thread out of a blocking join while the
  // success's clipboard step needs it.
  ASSERT_TRUE(recorder.waitForCount(1));
  sharer.join();
  EXPECT_EQ(recorder.names(), QStringList({SHShareCompletedSuccessfully}));
  EXPECT_FALSE(handler.currentlySharing());
}

// A delete started while its handler's share is parked must not enter its step until the share has
// reported. The atomics record whether the two ever ran at the same time.
TEST(ShareHandlerBaseTest, ADeleteWaitsForTheRunningShareOfItsHandler) {
  std::latch shareEntered(1);
  std::latch releaseShare(1);
  std::atomic<bool> shareRunning = false;
  std::atomic<bool> deleteOverlapped = false;
  std::atomic<bool> deleteEntered = false;
  ScriptedShareHandler handler(
      [&](ScriptedShareHandler &h, const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {
        shareRunning = true;
        shareEntered.count_down();
        releaseShare.wait();
        shareRunning = false;
        h.shareCompletedSuccessfully(capture, profile);
      },
      [&](ScriptedShareHandler &h, const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {
        deleteEntered = true;
        deleteOverlapped = shareRunning.load();
        h.deleteCompletedSuccessfully(capture, profile);
      });
  ShareNotificationRecorder recorder(kOutcomes);
  const Profile::Ptr profile = std::make_shared<test::SampleProfile>();
  std::jthread sharer([&] { test::startShare(handler, makeCapture(), profile); });
  shareEntered.wait();
  std::jthread deleter([&] { handler.runDelete(makeCapture(), profile); });
  test::pauseFor(100);  // every chance for the delete to start early; it must not
  EXPECT_FALSE(deleteEntered);
  releaseShare.count_down();
  ASSERT_TRUE(recorder.waitForCount(2));  // the share's result goes through the GUI thread
  sharer.join();
  deleter.join();
  EXPECT_TRUE(deleteEntered);
  EXPECT_FALSE(deleteOverlapped);
  EXPECT_EQ(recorder.names(),
            QStringList({SHShareCompletedSuccessfully, SHDeleteCompletedSuccessfully}));
}

// A share that waits for a delete of its handler (a slow service) ends "Upload Cancelled" at once,
// without waiting for the delete, when the program quits (its thread's stop) or the user presses
// Stop in the upload window.
TEST(ShareHandlerBaseTest, AStopWhileTheShareWaitsForADeleteEndsItAtOnce) {
  // Each row parks a delete inside its step so the handler is busy, then stops the share either
  // through its thread's stop token or through requestCancel. The share must post UploadCancelled
  // without calling its step and without waiting for the delete.
  test::forEachRow({true, false}, [&](const bool quit) {
    SCOPED_TRACE(quit ? "a quit" : "the user's Stop");
    std::latch deleteEntered(1);
    std::latch releaseDelete(1);
    ScriptedShareHandler handler(
        test::succeed(),
        [&](ScriptedShareHandler &h, const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {
          deleteEntered.count_down();
          releaseDelete.wait();
          h.deleteCompletedSuccessfully(capture, profile);
        });
    const Profile::Ptr profile = std::make_shared<test::SampleProfile>();
    std::jthread deleter([&] { handler.runDelete(makeCapture(), profile); });
    deleteEntered.wait();
    ShareNotificationRecorder recorder({SHShareFailed, SHShareCompletedSuccessfully});
    ASSERT_TRUE(handler.prepareShare());
    std::stop_source stop;
    std::atomic<bool> ended = false;
    std::jthread sharer([&] {
      handler.runShare(makeCapture(), profile, stop.get_token());
      ended = true;
    });
    if (quit) {
      stop.request_stop();
    } else {
      EXPECT_EQ(handler.requestCancel(), std::nullopt);
    }
    // This is checked while the delete is still held, so a share that waited for the delete would
    // time out here and fail.
    const bool endedBeforeTheDelete = test::waitUntil([&] { return ended.load(); });
    // Freeing the delete lets both threads finish so they can be joined.
    releaseDelete.count_down();
    sharer.join();
    EXPECT_TRUE(endedBeforeTheDelete) << "the share waited for the delete";
    EXPECT_EQ(handler.shareCalls, 0);
    ASSERT_EQ(recorder.names(), QStringList({SHShareFailed}));
    EXPECT_EQ(test::shareErrorOf(recorder.notifications()[0]).kind,
              ShareError::Kind::UploadCancelled);
    EXPECT_FALSE(handler.currentlySharing());
  });
}

}  // namespace
}  // namespace vesk
