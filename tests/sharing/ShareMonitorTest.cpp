/*
 * Checks the share monitor, which turns share notifications posted on worker threads into calls on
 * three GUI-side fakes: a controller, a presenter of toasts and alerts, and an upload display.
 * Each fake records what it is handed, and most check that they run on the GUI thread. The fixture
 * posts notifications from a thread of its own, then processes queued events so the monitor's
 * deliveries land before the checks. Later tests drive a real share manager whose scripted handler
 * fails deletes of titles beginning with "fail". The last test checks the batch-delete alert text
 * on its own.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <optional>
#include <thread>

#include "SampleProfile.h"
#include "ScriptedShareHandler.h"
#include "core/NotificationNames.h"
#include "platform/MainThread.h"
#include "sharing/DeleteFailureMessageFactory.h"
#include "sharing/ProfileLoader.h"
#include "sharing/ProfileManager.h"
#include "sharing/ShareFailureMessageFactory.h"
#include "sharing/ShareHandlerRegistry.h"
#include "sharing/ShareManager2.h"
#include "sharing/ShareManagerObserver.h"
#include "sharing/ShareMonitor.h"
#include "sharing/ShareMonitorBatchAlert.h"
#include "sharing/ShareMonitorUploadDisplay.h"
#include "support/ProgramEnding.h"
#include "support/TableRows.h"
#include "support/TempHome.h"
#include "support/Wait.h"
#include "support/sharing/ShareNotificationRecorder.h"

namespace vesk {
namespace {

using test::ScriptedShareHandler;
using test::ShareNotificationRecorder;
using Choice = ShareMonitorPresenter::BatchDeleteChoice;

// Every call the monitor makes on the GUI side must arrive on the GUI thread.
#define EXPECT_GUI_THREAD() EXPECT_TRUE(MainThread::isMainThread())

// Records completed and removed captures. The MainThread variants hop onto the GUI thread and
// block until the record is made, so a test waiting on these lists sees the entry once the call
// returns.
class FakeController : public ShareManagerObserver {
 public:
  void shareCompleted(const CaptureInfo::Ptr &capture) override {
    EXPECT_GUI_THREAD();
    completed.append(capture);
  }
  void shareCompletedMainThread(const CaptureInfo::Ptr &capture) override {
    MainThread::run([this, capture] { shareCompleted(capture); }, MainThread::Wait::Yes);
  }
  void shareFailed(const CaptureInfo::Ptr &) override { EXPECT_GUI_THREAD(); }
  void deleteItemWithCapture(const CaptureInfo::Ptr &capture) override {
    EXPECT_GUI_THREAD();
    removed.append(capture);
  }
  void deleteItemWithCaptureInfoMainThread(const CaptureInfo::Ptr &capture) override {
    MainThread::run([this, capture] { deleteItemWithCapture(capture); }, MainThread::Wait::Yes);
  }

  QList<CaptureInfo::Ptr> completed;
  QList<CaptureInfo::Ptr> removed;
};

// Records each toast, alert and batch alert as a title-then-text pair, even though
// showAlertMessage receives the message first. The batch alert returns whatever answer holds,
// which is Cancel unless a test changes it.
class FakePresenter : public ShareMonitorPresenter {
 public:
  void displayFailureToast(const QString &title, const QString &description) override {
    EXPECT_GUI_THREAD();
    toasts.append({title, description});
  }
  void showAlertMessage(const QString &message, const QString &title) override {
    EXPECT_GUI_THREAD();
    alerts.append({title, message});
  }
  BatchDeleteChoice runBatchDeleteAlert(const QString &title, const QString &text) override {
    EXPECT_GUI_THREAD();
    batchAlerts.append({title, text});
    return answer;
  }
  QList<QPair<QString, QString>> toasts, alerts, batchAlerts;
  BatchDeleteChoice answer = BatchDeleteChoice::Cancel;
};

// Flattens display calls into strings such as "bytes a 400/1000", so a test can compare the whole
// sequence at once. Only registration checks the thread, and overall keeps every overall
// percentage in the order it arrived.
class FakeUploadDisplay : public ShareMonitorUploadDisplay {
 public:
  void registerUploadProgress(const CaptureInfo::Ptr &capture, const QString &name) override {
    EXPECT_GUI_THREAD();
    events << "register " + capture->title() + " " + name;
  }
  void showUploadProgress(qint64 sent, qint64 total, const CaptureInfo::Ptr &capture) override {
    events << QString("bytes %1 %2/%3").arg(capture->title()).arg(sent).arg(total);
  }
  void showUploadProgressMessage(const QString &message, const CaptureInfo::Ptr &capture) override {
    events << "message " + capture->title() + " " + message;
  }
  void unRegisterUploadProgress(const CaptureInfo::Ptr &capture) override { events << "end " + capture->title(); }
  void showProgress(int percent) override { overall << percent; }
  QStringList events;
  QList<int> overall;
};

class ShareMonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(loader.registerProfileClass<test::SampleProfile>());
    profiles = std::make_unique<ProfileManager>(loader);
    // The scripted handler's share always succeeds. Its delete fails with failureSentence for any
    // capture whose title starts with "fail", and the batch-delete tests depend on that.
    ASSERT_TRUE(registry.registerShareHandler("SampleShareHandler", [this] {
      return std::make_unique<ScriptedShareHandler>(
          test::succeed(), [this](ScriptedShareHandler &h, const CaptureInfo::Ptr &c, const Profile::Ptr &p) {
            if (c->title().startsWith("fail"))
              h.deleteFailed(c, p, ShareError::destination("serverGone", "Server gone", failureSentence));
            else
              h.deleteCompletedSuccessfully(c, p);
          });
    }));
    manager = std::make_unique<ShareManager2>(*profiles, registry, [](const QString &, const QString &) {});
    auto profile = std::make_shared<test::SampleProfile>();
    profile->setFolder(home.path());
    // The returned GUID is stamped onto every capture, so the monitor and the manager resolve the
    // same sample profile.
    guid = profiles->registerShareProfile(profile);
    sampleProfile = profiles->profileForGUID(guid);
  }

  // A capture of its own file (a few bytes: no handler here reads them).
  CaptureInfo::Ptr capture(const QString &title) {
    auto c = CaptureInfo::create();
    c->setTitle(title);
    c->setFilePath(home.file(title + ".png"));
    QFile file(c->filePath());
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write("capture") == 7);
    c->setProfileGUID(guid);
    c->setProfileDictionary(ProfileManager::dictionaryFromProfile(*sampleProfile));
    return c;
  }

  // Posts as a share handler does, from a thread of its own, serving the GUI thread meanwhile (the
  // poster may wait for it).
  void postFromWorker(const char *name, const QVariantMap &info) {
    // done is set only after post returns. The jthread is joined when it leaves scope, which is
    // immediate once done is true; if the wait times out, the assertion returns and the destructor
    // still joins.
    std::atomic<bool> done = false;
    std::jthread worker([&] {
      NotificationCenter::defaultCenter().post(QString::fromLatin1(name), this, info);
      done = true;
    });
    ASSERT_TRUE(test::waitUntil([&] { return done.load(); }));
  }
  // Builds the payload a handler posts for progress: the capture, the profile, a percentage, and
  // the byte counts the display echoes back.
  QVariantMap progress(const CaptureInfo::Ptr &c, float percent, qint64 sent, qint64 total) {
    return {{ShareHandlerBase::kCaptureInfo, QVariant::fromValue(c)},
            {ShareHandlerBase::kProfile, QVariant::fromValue(sampleProfile)},
            {ShareHandlerBase::kProgress, percent},
            {ShareHandlerBase::kBytesSent, sent},
            {ShareHandlerBase::kTotalSize, total}};
  }
  QVariantMap outcome(const CaptureInfo::Ptr &c, const std::optional<ShareError> &error = {}) {
    QVariantMap info{{ShareHandlerBase::kCaptureInfo, QVariant::fromValue(c)},
                     {ShareHandlerBase::kProfile, QVariant::fromValue(sampleProfile)}};
    // Without an error the payload reads as a success; with one, the error's failure entries are
    // merged into the same map.
    if (error) info.insert(ShareHandlerBase::failureInfo(*error));
    return info;
  }
  // Delivers events queued for the GUI thread, such as the monitor's calls into the fakes, before
  // a test inspects them.
  static void settle() { QCoreApplication::processEvents(); }

  test::TempHome home;
  ProfileLoader loader;
  std::unique_ptr<ProfileManager> profiles;
  ShareHandlerRegistry registry;
  std::unique_ptr<ShareManager2> manager;
  QString guid;
  Profile::Ptr sampleProfile;
  QString failureSentence = "The server could not be reached.";
  FakeController controller;
  FakePresenter presenter;
  FakeUploadDisplay display;
  // Declared last, so it is built after the fakes it is given and destroyed before them.
  ShareMonitor monitor{controller, presenter, &display};
};

TEST_F(ShareMonitorTest, OverallProgressIsTheLeastAdvancedUploadAndEachRegistersOnce) {
  const auto a = capture("a");
  const auto b = capture("b");
  postFromWorker(SHShareUpdateProgress, progress(a, 40, 400, 1000));
  postFromWorker(SHShareUpdateProgress, progress(b, 10, 10, 100));
  postFromWorker(SHShareUpdateProgress, progress(a, 60, 600, 1000));
  settle();
  // Each capture registers once under its profile's name and shows 0/1 before its first real byte
  // count. A's second update adds only a bytes line, with no second registration.
  EXPECT_EQ(display.events, (QStringList{"register a Sample", "bytes a 0/1", "bytes a 400/1000", "register b Sample",
                                         "bytes b 0/1", "bytes b 10/100", "bytes a 600/1000"}));
  // Overall progress is the least advanced upload: 40 with a alone, then 10 once b joins at 10,
  // and still 10 after a reaches 60.
  EXPECT_EQ(display.overall, (QList<int>{40, 10, 10}));
  ASSERT_TRUE(a->uploadId() && b->uploadId());
  EXPECT_NE(*a->uploadId(), *b->uploadId());

  // A message update carries only the capture, with no profile or byte counts.
  postFromWorker(SHShareUpdateWithMessage,
                 {{ShareHandlerBase::kCaptureInfo, QVariant::fromValue(b)}, {ShareHandlerBase::kMessage, "Logging in"}});
  postFromWorker(SHShareCompletedSuccessfully, outcome(b));
  settle();
  // With b done, only a remains, at 60.
  EXPECT_EQ(display.overall.last(), 60);
  postFromWorker(SHShareFailed, outcome(a, ShareFailureMessageFactory::uploadCanceledMessage()));
  settle();
  EXPECT_EQ(display.overall.last(), 100);   // nothing left
  EXPECT_EQ(monitor.overallProgress(), 100);
  EXPECT_TRUE(display.events.contains("message b Logging in"));
  EXPECT_TRUE(display.events.contains("end a") && display.events.contains("end b"));
  EXPECT_EQ(controller.completed, QList<CaptureInfo::Ptr>{b});
}

TEST_F(ShareMonitorTest, FailuresShowAToastOrForACancelledLoginAnAlert) {
  // A plain destination failure and a missing network each become a toast; a cancelled login
  // becomes an alert instead.
  postFromWorker(SHShareFailed, outcome(capture("x"), ShareError::destination("broken", QString(), "Something broke.")));
  postFromWorker(SHShareFailed, outcome(capture("y"), ShareFailureMessageFactory::internetNotFoundMessage()));
  postFromWorker(SHShareFailed, outcome(capture("z"), ShareFailureMessageFactory::loginCanceledMessage()));
  // A destination's own cancelled login, in its own words and without the alert's error type: the
  // kind decides.
  ShareError cancelled;
  cancelled.kind = ShareError::Kind::LoginCancelled;
  cancelled.title = "User Canceled";
  cancelled.message = "User canceled the action";
  postFromWorker(SHShareFailed, outcome(capture("w"), cancelled));
  settle();
  ASSERT_EQ(presenter.toasts.size(), 2);
  EXPECT_EQ(presenter.toasts[0], qMakePair(QString("Share Failure"), QString("Something broke.")));
  EXPECT_EQ(presenter.toasts[1].first, "Network is unavailable");
  ASSERT_EQ(presenter.alerts.size(), 2);
  // The factory's cancelled login supplies its own title and text, while w's alert shows its
  // error's title and message exactly as given.
  EXPECT_EQ(presenter.alerts[0], qMakePair(QString("Login Cancelled"), QString("Vesk saved the capture in your History.")));
  EXPECT_EQ(presenter.alerts[1], qMakePair(QString("User Canceled"), QString("User canceled the action")));
  EXPECT_TRUE(controller.completed.isEmpty());
}

TEST_F(ShareMonitorTest, AShareRunByTheManagerEndsAtTheController) {
  ShareNotificationRecorder recorder({SHShareCompletedSuccessfully});
  const auto c = capture("shared");
  // The manager shares on a thread of its own, and the completion reaches the controller through
  // the monitor, so the test waits again after seeing the notification.
  manager->share(c);
  ASSERT_TRUE(recorder.waitForCount(1));
  ASSERT_TRUE(test::waitUntil([&] { return !controller.completed.isEmpty(); }));
  EXPECT_EQ(controller.completed, QList<CaptureInfo::Ptr>{c});
}

TEST_F(ShareMonitorTest, OneFailureInABatchOfThreeAsksAndDeleteRemovesItAnyway) {
  const auto good1 = capture("one");
  const auto bad = capture("fail-two");
  const auto good3 = capture("three");
  // Answering Delete removes the failed capture as well, after the two that succeeded, which is
  // why bad is the last one removed.
  presenter.answer = Choice::Delete;
  manager->deleteCaptures({good1, bad, good3});
  ASSERT_TRUE(test::waitUntil([&] { return controller.removed.size() == 3; }));
  ASSERT_EQ(presenter.batchAlerts.size(), 1);
  EXPECT_EQ(presenter.batchAlerts[0].first, "Unable to delete one item");
  // The alert text is the handler's failure sentence followed by the single-item remainder,
  // separated by two spaces.
  EXPECT_TRUE(presenter.batchAlerts[0].second.startsWith(failureSentence + "  The item remains in your History."))
      << presenter.batchAlerts[0].second.toStdString();
  EXPECT_EQ(controller.removed.last(), bad);
  EXPECT_EQ(monitor.sharedDialogResult(), Choice::Delete);
}

TEST_F(ShareMonitorTest, CancelKeepsTheFailedCaptureAndAllGoodShowsNoAlert) {
  const auto bad = capture("fail-one");
  // presenter.answer is Cancel by default, so of the two only the good capture is removed and the
  // failed one stays.
  manager->deleteCaptures({capture("ok"), bad});
  ASSERT_TRUE(test::waitUntil([&] { return presenter.batchAlerts.size() == 1; }));
  settle();
  EXPECT_EQ(controller.removed.size(), 1);
  EXPECT_FALSE(controller.removed.contains(bad));

  // A second batch with no failures removes both captures, bringing the total to three.
  manager->deleteCaptures({capture("a"), capture("b")});
  ASSERT_TRUE(test::waitUntil([&] { return controller.removed.size() == 3; }));
  settle();
  EXPECT_EQ(presenter.batchAlerts.size(), 1);   // no second alert
}

// Outcomes that come once the program's ending has begun (the share manager's end serves the
// share threads it joins) ask nobody: a cancelled login shows no alert, and a batch's failures
// none either, the failed captures staying in the history. In a child: the ending lasts.
TEST_F(ShareMonitorTest, OnceTheProgramIsEndingNoFailureWaitsForAnAnswer) {
  // When this returns true, the test has been run in a child, so the ending begun below stays out
  // of this process.
  if (test::endingTestRanInChild()) return;
  const test::EndingBegun ending;
  postFromWorker(SHShareFailed, outcome(capture("z"), ShareFailureMessageFactory::loginCanceledMessage()));
  const auto bad = capture("fail-one");
  // Even with Delete preset, the presenter is never asked, so the shared choice stays Cancel and
  // the failed capture is not removed.
  presenter.answer = Choice::Delete;
  ShareNotificationRecorder recorder({SMBatchDeleteEnded});
  manager->deleteCaptures({capture("ok"), bad});
  ASSERT_TRUE(recorder.waitForCount(1));
  manager.reset();  // the worker has left the batch's end
  settle();
  EXPECT_TRUE(presenter.alerts.isEmpty());
  EXPECT_TRUE(presenter.batchAlerts.isEmpty());
  EXPECT_EQ(monitor.sharedDialogResult(), Choice::Cancel);
  EXPECT_EQ(controller.removed.size(), 1);
  EXPECT_FALSE(controller.removed.contains(bad));
}

TEST(ShareMonitorBatchAlert, OneAlertPerBatchShape) {
  struct Case {
    int total;
    QList<QPair<QString, QString>> failures;   // short, long
    QString title;
    QString textStart;
  };
  const QString remainOne = "  The item remains in your History.  Delete from your History anyway?";
  const QString remainMany = "  The items remain in your History.  Delete from your History anyway?";
  // No failure gives no alert. A single failure takes its short text as the title. Equal long
  // texts are shown once, while different ones are listed as reasons. When there are more items
  // than failures, the title counts them, as in 2 of the 5. Printf-like markers in a text pass
  // through unchanged.
  const std::vector<Case> cases{
      {3, {}, "", ""},
      {1, {{"Gone", "It is gone."}}, "Gone", "It is gone." + remainOne},
      {2, {{"A", "Same."}, {"B", "Same."}}, "A", "Same." + remainMany},
      {2, {{"A", "One."}, {"B", "Two."}}, "Failed to delete all items", "Reasons for failures are listed below.\n"},
      {5, {{"A", "Same."}, {"B", "Same."}}, "Unable to delete 2 of the 5 items.", "Same." + remainMany},
      {5, {{"A", "One."}, {"B", "Two."}}, "Unable to delete 2 of the 5 items.", "Reasons for failures"},
      {5, {{"A", "%@ %d odd"}}, "Unable to delete one item", "%@ %d odd" + remainOne},
  };
  test::forEachRow(cases, [&](const Case &c) {
    auto info = BatchDeleteFailureInfo::batchDeleteFailureInfoWithTotalCount(c.total);
    int n = 0;
    // Failures are named item1, item2 and so on; only their short and long texts shape the alert.
    for (const auto &[shortText, longText] : c.failures) info.addFailureItem(QString("item%1").arg(++n), shortText, longText);
    const auto alert = ShareMonitorBatchAlert::generateDeleteFailureAlert(info);
    if (c.failures.isEmpty()) {
      EXPECT_FALSE(alert.has_value());
      return;
    }
    ASSERT_TRUE(alert.has_value());
    EXPECT_EQ(alert->title, c.title);
    EXPECT_TRUE(alert->informativeText.startsWith(c.textStart)) << alert->informativeText.toStdString();
  });
  // Each failure becomes one line of its first text, " : " and its last text, and the empty middle
  // fields do not appear. The list ends with a blank line and the plural remainder.
  const QString reasons = ShareMonitorBatchAlert::multipleDeleteReasonsMessageWithPrefix(
      "", {{"Holiday", "", "No network."}, {"Bug", "", "Refused."}});
  EXPECT_EQ(reasons,
            "Reasons for failures are listed below.\nHoliday : No network.\nBug : Refused.\n\n"
            "The items remain in your History.  Delete from your History anyways?");
}

}  // namespace
}  // namespace vesk
