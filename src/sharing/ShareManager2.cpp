#include "sharing/ShareManager2.h"

#include <QSet>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

#include "core/Localization.h"
#include "core/NotificationNames.h"
#include "log/HVLog.h"
#include "net/ProxyLogins.h"
#include "platform/GuardedFileRead.h"
#include "platform/MainThread.h"
#include "sharing/DeleteFailureMessageFactory.h"
#include "sharing/ProfileManager.h"
#include "sharing/ShareAlert.h"
#include "sharing/ShareFailureMessageFactory.h"
#include "sharing/ShareHandlerBase.h"
#include "sharing/ShareHandlerRegistry.h"

namespace vesk {

namespace {

QVariantList variantList(const QList<CaptureInfo::Ptr> &captures) {
  QVariantList list;
  for (const CaptureInfo::Ptr &capture : captures) list.append(QVariant::fromValue(capture));
  return list;
}

using SteadyClock = std::chrono::steady_clock;

// Whether one of `records`, shared, holds the copy an identity names. The records' information
// is read now: the share or settlement that asks runs on another thread.
ShareHandlerBase::KnownCopy copiesHeldByRecords(const ShareManager2::HistoryRecords &records) {
  std::vector<QVariantMap> held;
  for (const CaptureInfo::Ptr &record : records)
    if (record && record->isAlreadyShared()) held.push_back(record->profileSpecificInfo());
  return [held = std::move(held)](const QVariantMap &identity) {
    return std::ranges::any_of(held, [&](const QVariantMap &info) {
      for (auto it = identity.cbegin(); it != identity.cend(); ++it)
        if (info.value(it.key()).toString() != it.value().toString()) return false;
      return true;
    });
  };
}

// The same, with the records read when the settlement first asks, on the GUI thread. It asks with
// the handler's operation held, so no share of the handler can end unseen between the reading and
// the removal of a copy the history does not hold.
ShareHandlerBase::KnownCopy copiesHeldByHistory(const ShareManager2::HistoryRecordsSource &source) {
  return [source, held = ShareHandlerBase::KnownCopy()](const QVariantMap &identity) mutable {
    if (!held) {
      ShareManager2::HistoryRecords records;
      MainThread::run([&] { records = source(); }, MainThread::Wait::Yes);
      held = copiesHeldByRecords(records);
    }
    return held(identity);
  };
}

// Why the capture's file cannot be handed to a destination: it cannot be opened as a regular
// file, or it holds nothing (a destination would upload, copy or save an empty file and call
// that a success). Nothing when it can be read.
std::optional<QString> unshareableCaptureFile(const QString &path) {
  const auto file = GuardedFileRead::openRegular(path);
  if (!file) return file.error().text;
  struct stat info {};
  if (::fstat(file->get(), &info) != 0) return FileUtilities::errnoText(path, errno);
  if (info.st_size == 0) return QStringLiteral("%1 is empty").arg(path);
  return std::nullopt;
}

}  // namespace

ShareManager2::ShareManager2(ProfileManager &profileManager, const ShareHandlerRegistry &registry,
                             AlertPresenter alertPresenter,
                             std::chrono::milliseconds lateCopyWindow)
    : mProfileManager(profileManager),
      mRegistry(registry),
      mAlertPresenter(std::move(alertPresenter)),
      mLateCopyWindow(lateCopyWindow) {
  if (!mAlertPresenter) {
    mAlertPresenter = [](const QString &message, const QString &title) {
      ShareAlert::show(title, message);
    };
  }
}

ShareManager2::~ShareManager2() {
  mStopping = true;
  {
    std::lock_guard lock(mMutex);
    // A quit (or logout) does not wait for a transfer: the running call ends at once, and the
    // handler removes what it had put at the destination.
    for (auto &[guid, handler] : mShareHandlerInstances) {
      if (!handler->currentlySharing()) continue;
      HVLogWithPrefix(LogCategory::Normal | LogCategory::Sharing,
                      "ShareManager2: Quit during an upload: the share with profile %s is stopped",
                      qPrintable(guid));
      handler->cancelShare();
    }
    for (ShareRun &run : mShareRuns) run.thread.request_stop();
    mDeleteWorker.request_stop();
  }
  MainThread::waitServing([this] {
    std::lock_guard lock(mMutex);
    if (mDeleteWorkerIsRunning) return false;
    for (const ShareRun &run : mShareRuns)
      if (!*run.finished) return false;
    return true;
  });
  // Joined without the lock: a finishing thread may still take it.
  std::list<ShareRun> runs;
  {
    std::lock_guard lock(mMutex);
    runs.swap(mShareRuns);
  }
  runs.clear();
  if (mDeleteWorker.joinable()) mDeleteWorker.join();
}

ShareHandlerBase *ShareManager2::findShareHandlerForProfile(const Profile &profile,
                                                            const QString &guid) {
  std::lock_guard lock(mMutex);
  return findShareHandlerLocked(profile, guid);
}

ShareHandlerBase *ShareManager2::findShareHandlerLocked(const Profile &profile,
                                                        const QString &guid) {
  if (const auto it = mShareHandlerInstances.find(guid); it != mShareHandlerInstances.end())
    return it->second.get();
  auto handler = mRegistry.instantiateShareHandler(profile.shareHandlerName());
  if (!handler) {
    HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing, "ShareManager2: %s",
                    qPrintable(handler.error().describe()));
    return nullptr;
  }
  ShareHandlerBase *made = handler->get();
  mShareHandlerInstances.emplace(guid, std::move(*handler));
  return made;
}

void ShareManager2::reapFinishedSharesLocked() {
  // Only threads that have left their work are joined here, so the GUI thread never waits for one.
  std::erase_if(mShareRuns, [](const ShareRun &run) { return run.finished->load(); });
}

void ShareManager2::share(const CaptureInfo::Ptr &capture, const HistoryRecords &records) {
  if (!capture || mStopping) return;
  const QString guid = capture->profileGUID();
  bool anotherShareRuns = false;
  {
    std::lock_guard lock(mMutex);
    reapFinishedSharesLocked();
    for (const auto &[handlerGuid, handler] : mShareHandlerInstances)
      anotherShareRuns = anotherShareRuns || handler->currentlySharing();
  }
  if (anotherShareRuns) {
    // Shown without the lock: the alert runs the event loop, which may deliver a cancel.
    mAlertPresenter(localizedString("Only one capture can be uploaded at a time. Your capture has "
                                    "been sent to your History.",
                                    "Localizable"),
                    localizedString("Another upload is in progress", "Localizable"));
    return;
  }

  if (const auto why = unshareableCaptureFile(capture->filePath())) {
    return failShareToStart(capture, qPrintable(*why),
                            ShareFailureMessageFactory::unreadableCaptureMessage());
  }

  const auto built = mProfileManager.profileFromDictionary(capture->profileDictionary());
  if (!built) {
    // No share starts without the profile the capture was shared with; the user is told which
    // button that was.
    return failShareToStart(capture, qPrintable(built.error().describe()),
                            ShareFailureMessageFactory::noProfileMessage(capture->shareLocation()));
  }
  const Profile::Ptr &profile = *built;

  {
    std::lock_guard lock(mMutex);
    // Checked again under the lock that also marks the handler, so two presses never both start.
    for (const auto &[handlerGuid, other] : mShareHandlerInstances)
      if (other->currentlySharing()) return;
    if (ShareHandlerBase *handler = findShareHandlerLocked(*profile, guid)) {
      handler->prepareShare();
      handler->setCopiesHeldByHistory(copiesHeldByRecords(records));
      auto finished = std::make_shared<std::atomic<bool>>(false);
      mShareRuns.push_back(ShareRun{
          finished, std::jthread([this, handler, capture, profile, finished](std::stop_token stop) {
            handler->runShare(capture, profile, stop);
            // What the share could not settle as it ended is settled later.
            settleWhenLateCopiesCannotArrive();
            settleWithANewProxyLogin();
            *finished = true;
          })});
      return;
    }
  }
  failShareToStart(capture, "no share handler exists for its profile",
                   ShareFailureMessageFactory::unknownErrorMessage());
}

void ShareManager2::failShareToStart(const CaptureInfo::Ptr &capture, const char *reason,
                                     const ShareError &error) {
  HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing, "ShareManager2: cannot share %s: %s",
                  qPrintable(capture->filePath()), reason);
  QVariantMap info = ShareHandlerBase::failureInfo(error);
  info.insert(ShareHandlerBase::kCaptureInfo, QVariant::fromValue(capture));
  NotificationCenter::defaultCenter().post(QString::fromLatin1(SHShareFailed), this, info);
}

std::optional<QString> ShareManager2::cancelShares() {
  std::lock_guard lock(mMutex);
  std::optional<QString> refused;
  for (auto &[guid, handler] : mShareHandlerInstances) {
    if (!handler->currentlySharing()) continue;
    std::optional<QString> reason = handler->requestCancel();
    if (reason && !refused) refused = std::move(reason);
  }
  if (refused) {
    HVLogWithPrefix(LogCategory::Sharing, "ShareManager2: Stop refused: %s",
                    qUtf8Printable(*refused));
  }
  return refused;
}

void ShareManager2::settleSharesInFlight(HistoryRecordsSource records) {
  if (mStopping) return;
  const bool entriesLeft = !ShareJournal::entriesToSettle().empty();
  std::lock_guard lock(mMutex);
  mHistoryRecords = std::move(records);
  if (!entriesLeft) return;
  mSettleAt = SteadyClock::now();
  startWorkerLocked();
}

void ShareManager2::settleWhenLateCopiesCannotArrive() {
  std::optional<SteadyClock::time_point> due;
  const SteadyClock::time_point now = SteadyClock::now();
  for (const ShareJournal::Entry &entry : ShareJournal::entriesToSettle()) {
    const SteadyClock::time_point quiet = ShareJournal::stoppedSendingBy(entry.id) + mLateCopyWindow;
    if (quiet > now && (!due || quiet < *due)) due = quiet;
  }
  if (!due) return;
  std::lock_guard lock(mMutex);
  // Checked under the lock the destructor stops the worker under: no worker starts after that.
  if (mStopping || !mHistoryRecords) return;  // without records the start's settlement comes
  if (!mSettleAt || *due < *mSettleAt) mSettleAt = due;
  startWorkerLocked();
}

void ShareManager2::settleWithANewProxyLogin() {
  QStringList proxies;
  {
    std::lock_guard lock(mMutex);
    proxies = mProxiesWantingALogin;
  }
  const std::shared_ptr<HVNRESTProxyCredentialDelegate> logins = installedProxyLogins();
  if (!logins || std::ranges::none_of(proxies, [&](const QString &proxy) {
        return logins->knownCredentialsForProxy(proxy).has_value();
      })) {
    return;
  }
  std::lock_guard lock(mMutex);
  if (mStopping || !mHistoryRecords) return;
  mProxiesWantingALogin.clear();
  mSettleAt = SteadyClock::now();
  startWorkerLocked();
}

void ShareManager2::settleEntries(const HistoryRecordsSource &records, std::stop_token stop) {
  // Work the user did not start: a proxy's login is never asked for here.
  UnaskedProxyLogins unasked;
  for (const ShareJournal::Entry &entry : ShareJournal::entriesToSettle()) {
    if (stop.stop_requested()) break;
    settleOne(entry, records, stop);
  }
  {
    std::lock_guard lock(mMutex);
    mProxiesWantingALogin = unasked.proxiesWantingALogin();
  }
  if (!stop.stop_requested()) settleWhenLateCopiesCannotArrive();
}

void ShareManager2::settleOne(const ShareJournal::Entry &entry, const HistoryRecordsSource &records,
                              std::stop_token stop) {
  const auto log = [&](const QString &note) {
    HVLogWithPrefix(LogCategory::Normal | LogCategory::Sharing,
                    "Share in flight (\"%s\", %s): %s",
                    qUtf8Printable(entry.title), qUtf8Printable(entry.capturePath),
                    qUtf8Printable(note));
  };
  const auto built = mProfileManager.profileFromDictionary(entry.profile);
  ShareHandlerBase *handler =
      built ? findShareHandlerForProfile(**built, entry.profileGUID) : nullptr;
  if (!handler) {
    log(QStringLiteral("its destination is unknown; kept"));
    return;
  }
  const bool lateCopyPossible =
      SteadyClock::now() < ShareJournal::stoppedSendingBy(entry.id) + mLateCopyWindow;
  // A copy any record names stays: the history shows it and deletes it.
  const ShareHandlerBase::Settlement settlement = handler->settleShareInFlight(
      entry, *built, copiesHeldByHistory(records), stop, lateCopyPossible);
  log(settlement.settled ? settlement.note : settlement.note + QStringLiteral("; kept"));
  if (settlement.settled) (void)ShareJournal::remove(entry.id);
}

void ShareManager2::deleteCaptures(const QList<CaptureInfo::Ptr> &captures) {
  if (mStopping) return;
  QList<CaptureInfo::Ptr> batch;
  QSet<const CaptureInfo *> seen;
  for (const CaptureInfo::Ptr &capture : captures)
    if (capture && !seen.contains(capture.get())) {
      seen.insert(capture.get());
      batch.append(capture);
    }
  std::lock_guard lock(mMutex);
  mBatchDeleteQueue.push_back(std::move(batch));
  startWorkerLocked();
}

void ShareManager2::startWorkerLocked() {
  if (mDeleteWorkerIsRunning) {
    mWorkQueued.notify_all();  // it may be waiting for a later settlement
    return;
  }
  mDeleteWorkerIsRunning = true;
  // A worker that cleared the flag has nothing left to do but return, so this join is immediate.
  if (mDeleteWorker.joinable()) mDeleteWorker.join();
  mDeleteWorker =
      std::jthread([this](std::stop_token stop) { processBatchesOnSeparateThread(stop); });
}

void ShareManager2::processBatchesOnSeparateThread(std::stop_token stop) {
  for (;;) {
    QList<CaptureInfo::Ptr> batch;
    HistoryRecordsSource settlement;
    {
      std::unique_lock lock(mMutex);
      const auto settlementDue = [&] { return mSettleAt && SteadyClock::now() >= *mSettleAt; };
      // A settlement due later keeps the worker, waiting for it or for a batch.
      while (!stop.stop_requested() && mBatchDeleteQueue.empty() && mSettleAt && !settlementDue()) {
        const SteadyClock::time_point due = *mSettleAt;
        mWorkQueued.wait_until(lock, stop, due, [&] {
          return !mBatchDeleteQueue.empty() || mSettleAt != due || SteadyClock::now() >= due;
        });
      }
      if (stop.stop_requested() || (mBatchDeleteQueue.empty() && !settlementDue())) {
        mDeleteWorkerIsRunning = false;
        return;
      }
      if (settlementDue()) {
        mSettleAt.reset();
        settlement = mHistoryRecords;
      } else {
        batch = std::move(mBatchDeleteQueue.front());
        mBatchDeleteQueue.pop_front();
      }
    }
    if (settlement) {
      settleEntries(settlement, stop);
      continue;
    }
    const QVariantMap info{{kCapturesSet, variantList(batch)}};
    NotificationCenter::defaultCenter().post(QString::fromLatin1(SMBatchDeleteBegan), this, info);
    // Profiles whose login the user cancelled in this batch: their other deletes fail at once.
    std::vector<Profile::Ptr> userCanceledProfiles;
    for (const CaptureInfo::Ptr &capture : batch) {
      if (stop.stop_requested()) break;
      deleteOne(capture, userCanceledProfiles, stop);
    }
    NotificationCenter::defaultCenter().post(QString::fromLatin1(SMBatchDeleteEnded), this, info);
  }
}

void ShareManager2::deleteOne(const CaptureInfo::Ptr &capture,
                              std::vector<Profile::Ptr> &userCanceledProfiles,
                              std::stop_token stop) {
  const QString guid = capture->profileGUID();
  // When its button is gone, the capture keeps the profile it was shared with: the media is still
  // online and is deleted with that profile.
  auto found = mProfileManager.profileForCapture(*capture);
  if (!found) {
    HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing, "ShareManager2: cannot delete %s: %s",
                    qPrintable(capture->filePath()), qPrintable(found.error().describe()));
    QVariantMap info =
        ShareHandlerBase::failureInfo(DeleteFailureMessageFactory::unknownErrorMessage());
    info.insert(ShareHandlerBase::kCaptureInfo, QVariant::fromValue(capture));
    NotificationCenter::defaultCenter().post(QString::fromLatin1(SHDeleteFailed), this, info);
    return;
  }
  Profile::Ptr profile = *found;
  if (!profile) {
    // Nothing is known of where it went, so there is nothing left to delete.
    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(SHDeleteCompletedSuccessfully), this,
        {{ShareHandlerBase::kCaptureInfo, QVariant::fromValue(capture)}});
    return;
  }
  ShareHandlerBase *handler = findShareHandlerForProfile(*profile, guid);
  if (!handler) {
    QVariantMap info =
        ShareHandlerBase::failureInfo(DeleteFailureMessageFactory::unknownErrorMessage());
    info.insert(ShareHandlerBase::kCaptureInfo, QVariant::fromValue(capture));
    info.insert(ShareHandlerBase::kProfile, QVariant::fromValue(profile));
    NotificationCenter::defaultCenter().post(QString::fromLatin1(SHDeleteFailed), this, info);
    return;
  }
  const bool loginCanceled =
      std::ranges::find(userCanceledProfiles, profile) != userCanceledProfiles.end();
  // Returns once the destination has reported; no time-out: it may wait for the user (a login).
  const std::optional<ShareHandlerBase::DeleteResult> ended = handler->runDelete(
      capture, profile, stop,
      loginCanceled ? std::optional(DeleteFailureMessageFactory::loginCancelledMessage())
                    : std::nullopt);
  if (!ended || *ended) return;
  HVLogWithPrefix(LogCategory::Sharing, "sm2 delete failed");
  if (!loginCanceled && ended->error().kind == ShareError::Kind::LoginCancelled)
    userCanceledProfiles.push_back(profile);
}

}  // namespace vesk
