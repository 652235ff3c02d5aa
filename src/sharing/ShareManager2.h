#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "core/CaptureInfo.h"
#include "platform/NotificationCenter.h"
#include "sharing/Profile.h"
#include "sharing/ShareError.h"
#include "sharing/ShareJournal.h"

namespace vesk {

class ProfileManager;
class ShareHandlerBase;
class ShareHandlerRegistry;

// Runs every share and every delete at a destination. One share at a time, each on a thread of
// its own with the profile rebuilt from the capture's profile snapshot; deletes are queued set by
// set and drained by one worker thread, one capture at a time. Keeps one share handler per profile
// GUID for its whole life. Outcomes are posted by the handlers; the manager posts only the batch
// notifications and, when a share cannot start at all, its failure.
//
// share(), deleteCaptures() and cancelShares() are called on the GUI thread. The destructor stops
// and joins every thread it started (running the GUI thread's events meanwhile, since a share may
// be waiting for it).
class ShareManager2 {
 public:
  // Shows the refusal of a second share; the application shows it as its toast alert.
  using AlertPresenter = std::function<void(const QString &message, const QString &title)>;

  // User-info key of the batch notifications: the batch's captures (a QVariantList of
  // CaptureInfo::Ptr).
  static inline const QString kCapturesSet = QStringLiteral("capturesSet");

  // How long after an upload stopped sending a copy of it may still appear at the service (it had
  // the whole body and stores it late, or lists it late): until then a look-up that finds nothing
  // does not settle its share in flight.
  static constexpr std::chrono::milliseconds kLateCopyWindow = std::chrono::minutes(5);

  // Both must outlive the manager. Without a presenter the refusal is a modal alert.
  ShareManager2(ProfileManager &profileManager, const ShareHandlerRegistry &registry,
                AlertPresenter alertPresenter = {},
                std::chrono::milliseconds lateCopyWindow = kLateCopyWindow);
  ~ShareManager2();
  ShareManager2(const ShareManager2 &) = delete;
  ShareManager2 &operator=(const ShareManager2 &) = delete;

  // The history's records.
  using HistoryRecords = std::vector<CaptureInfo::Ptr>;
  // Starts sharing the capture with the profile of its snapshot, or shows "Another upload is in
  // progress" while a share runs. The copies `records` hold are not this share's (a look-up of
  // a lost reply passes over them).
  void share(const CaptureInfo::Ptr &capture, const HistoryRecords &records = {});
  // Queues one batch of captures to delete at their destinations (duplicates count once).
  void deleteCaptures(const QList<CaptureInfo::Ptr> &captures);
  // The upload window's Stop: asks every handler that is sharing to stop. Nothing when they will,
  // the reason of the first that cannot (its share goes on).
  std::optional<QString> cancelShares();

  // The history's records as they stand; called on the GUI thread.
  using HistoryRecordsSource = std::function<HistoryRecords()>;
  // Once the history has been read: settles the shares in flight an earlier run left in the
  // journal (ShareJournal) on the delete worker, before any delete queued later, and from then on
  // what this run's shares leave unsettled, once a late copy can no longer appear
  // (kLateCopyWindow after the upload stopped sending; an earlier run's stopped before this run
  // began): each copy the history does not hold is removed at its destination, without the user.
  // An entry whose look-up finds nothing while a late copy may still appear is settled again once
  // it cannot; what cannot be settled then waits for the next start. `records` is asked when a
  // settlement needs to know which copies the history holds. Every entry's end is logged. It never
  // asks the user for a proxy's login: an entry whose proxy wants one it does not have waits for
  // the next start, or for a share of the user's own after which a login for that proxy is known.
  void settleSharesInFlight(HistoryRecordsSource records);

  ProfileManager &profileManager() const { return mProfileManager; }
  // The handler for a profile GUID, made from the profile class's handler name on first use;
  // nullptr when no handler class of that name is registered. Owned by the manager.
  ShareHandlerBase *findShareHandlerForProfile(const Profile &profile, const QString &guid);

 private:
  struct ShareRun {
    std::shared_ptr<std::atomic<bool>> finished;
    std::jthread thread;
  };

  ShareHandlerBase *findShareHandlerLocked(const Profile &profile, const QString &guid);
  void reapFinishedSharesLocked();
  // Posts the share's failure with `error`; `reason` goes to the log.
  void failShareToStart(const CaptureInfo::Ptr &capture, const char *reason,
                        const ShareError &error);
  // Starts the delete worker unless it runs; under mMutex.
  void startWorkerLocked();
  void processBatchesOnSeparateThread(std::stop_token stop);
  // Settles every entry to settle, then waits for the next that cannot be settled yet.
  void settleEntries(const HistoryRecordsSource &records, std::stop_token stop);
  void settleOne(const ShareJournal::Entry &entry, const HistoryRecordsSource &records,
                 std::stop_token stop);
  // Has the worker settle again once the first entry whose late copy may still appear can no
  // longer have one; nothing when there is none, or no history yet.
  void settleWhenLateCopiesCannotArrive();
  // Has the worker settle again at once when a proxy that wanted a login of a settlement has one
  // now (the share that just ended asked the user for it).
  void settleWithANewProxyLogin();
  void deleteOne(const CaptureInfo::Ptr &capture, std::vector<Profile::Ptr> &userCanceledProfiles,
                 std::stop_token stop);

  ProfileManager &mProfileManager;
  const ShareHandlerRegistry &mRegistry;
  AlertPresenter mAlertPresenter;
  const std::chrono::milliseconds mLateCopyWindow;
  std::atomic<bool> mStopping = false;

  // Guards the handler map, the queue, the settlement, the worker flag and the share runs.
  std::mutex mMutex;
  std::condition_variable_any mWorkQueued;  // a batch or a settlement came
  std::map<QString, std::unique_ptr<ShareHandlerBase>> mShareHandlerInstances;
  std::deque<QList<CaptureInfo::Ptr>> mBatchDeleteQueue;
  HistoryRecordsSource mHistoryRecords;  // from settleSharesInFlight()
  // When the shares in flight are settled next (before the batches queued by then).
  std::optional<std::chrono::steady_clock::time_point> mSettleAt;
  // The proxies whose login a settlement wanted and did not have since its last run.
  QStringList mProxiesWantingALogin;
  bool mDeleteWorkerIsRunning = false;
  std::jthread mDeleteWorker;
  std::list<ShareRun> mShareRuns;
};

}  // namespace vesk
