#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <atomic>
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

  // Both must outlive the manager. Without a presenter the refusal is a modal alert.
  ShareManager2(ProfileManager &profileManager, const ShareHandlerRegistry &registry,
                AlertPresenter alertPresenter = {});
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

  // Settles the shares in flight an earlier run left in the journal (ShareJournal), on the delete
  // worker before any delete queued later: each copy the history does not hold is removed at its
  // destination, without the user; what cannot be settled now stays for the next start. Every
  // entry's end is logged.
  void settleSharesInFlight(HistoryRecords records);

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
  void settleOne(const ShareJournal::Entry &entry, const HistoryRecords &records,
                 std::stop_token stop);
  void deleteOne(const CaptureInfo::Ptr &capture, std::vector<Profile::Ptr> &userCanceledProfiles,
                 std::stop_token stop);

  ProfileManager &mProfileManager;
  const ShareHandlerRegistry &mRegistry;
  AlertPresenter mAlertPresenter;
  std::atomic<bool> mStopping = false;

  std::mutex mMutex;  // guards the handler map, the queue, the worker flag and the share runs
  std::map<QString, std::unique_ptr<ShareHandlerBase>> mShareHandlerInstances;
  std::deque<QList<CaptureInfo::Ptr>> mBatchDeleteQueue;
  std::optional<HistoryRecords> mSettlement;  // the shares in flight to settle first
  bool mDeleteWorkerIsRunning = false;
  std::jthread mDeleteWorker;
  std::list<ShareRun> mShareRuns;
};

}  // namespace vesk
