#include "sharing/ShareHandlerBase.h"

#include <QMessageBox>
#include <exception>

#include "core/Localization.h"
#include "core/NotificationNames.h"
#include "log/HVLog.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "sharing/ClipboardImageResultType.h"
#include "sharing/ClipboardStringResultType.h"
#include "sharing/DeleteFailureMessageFactory.h"
#include "sharing/PasswordKeeper.h"
#include "sharing/ProfileManager.h"
#include "sharing/ShareFailureMessageFactory.h"
#include "widgets/WindowTitles.h"

namespace vesk {

namespace {

// Runs one step of a destination; an exception is logged and reported by the caller's guard.
template <typename Step>
void runGuarded(const char *what, Step &&step) {
  try {
    step();
  } catch (const std::exception &e) {
    HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing, "%s threw: %s", what, e.what());
  } catch (...) {
    HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing, "%s threw an unknown exception",
                    what);
  }
}

}  // namespace

PasswordKeeper::Lookup ShareHandlerBase::passwordForHost(const QString &host, const QString &user,
                                                         const QString &shareType) {
  PasswordKeeper::Lookup found = PasswordKeeper::passwordForHost(host, user, shareType);
  // A desktop without a keyring keeps no password: the destination asks for one, as when none is
  // stored. A keyring that failed or stayed locked is still an error the user is told about.
  if (!found && found.error().kind == KeychainError::Kind::Unavailable) {
    HVLogWithPrefix(LogCategory::Sharing,
                    "No keyring on this desktop (%s); asking for the password",
                    qPrintable(found.error().message));
    return std::optional<QString>();
  }
  return found;
}

std::expected<void, KeychainError> ShareHandlerBase::savePassword(const QString &password,
                                                                  const QString &host,
                                                                  const QString &user,
                                                                  const QString &shareType) {
  return PasswordKeeper::savePasswordToKeychain(password, host, user, shareType);
}

QVariantMap ShareHandlerBase::failureInfo(const ShareError &error) {
  return {{kError, error.toDictionary()}, {kShareError, QVariant::fromValue(error)}};
}

void ShareHandlerBase::cancelShare() {
  std::stop_source running;
  {
    // Under the lock a share waiting for the handler checks it with, so the wait hears it.
    std::lock_guard lock(mOperationMutex);
    mShareShouldCancel = true;
    running = mShareStop;
  }
  mOperationEnded.notify_all();
  // Outside the lock: the token's callbacks abort transfers.
  running.request_stop();
}

std::stop_token ShareHandlerBase::beginCancellableShare() {
  std::lock_guard lock(mOperationMutex);
  mShareStop = std::stop_source();
  if (mShareShouldCancel) mShareStop.request_stop();
  return mShareStop.get_token();
}

std::optional<QString> ShareHandlerBase::requestCancel() {
  {
    std::lock_guard lock(mOperationMutex);
    if (mOperation == Operation::Share) {
      if (mSucceeded) {
        return localizedString("The upload has finished; it can no longer be stopped.", "Vesk");
      }
      if (!mStopRefusal.isEmpty()) return mStopRefusal;
    }
    // Set under the lock that claims a success, so a share either stops or says it cannot.
    mShareShouldCancel = true;
  }
  cancelShare();
  return std::nullopt;
}

bool ShareHandlerBase::refuseStops(const QString &reason) {
  std::lock_guard lock(mOperationMutex);
  if (mShareShouldCancel) return false;
  mStopRefusal = reason;
  return true;
}

bool ShareHandlerBase::prepareShare() {
  if (mCurrentlySharing.exchange(true)) return false;
  mShareShouldCancel = false;
  return true;
}

void ShareHandlerBase::beginShare(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {
  if (!prepareShare()) {
    HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing,
                    "beginShare: the handler is already sharing; share refused");
    return;
  }
  runShare(capture, profile);
}

void ShareHandlerBase::runShare(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile,
                                std::stop_token stop) {
  const std::optional<OperationId> operation = acquireOperation(Operation::Share, stop);
  if (!operation) {
    postShareFailed(capture, profile, ShareFailureMessageFactory::uploadCanceledMessage());
    return;
  }
  if (!capture || !profile) {
    shareFailed(capture, profile, ShareFailureMessageFactory::unknownErrorMessage());
    return;
  }
  if (mShareShouldCancel) {
    shareFailed(capture, profile, ShareFailureMessageFactory::uploadCanceledMessage());
    return;
  }
  mOperationStop = stop;
  mUrlBeforeShare = capture->url();
  mInfoBeforeShare = capture->profileSpecificInfo();
  runGuarded("share", [&] { share(capture, profile); });
  finishGuard(*operation, capture, profile);
}

std::optional<ShareHandlerBase::DeleteResult> ShareHandlerBase::runDelete(
    const CaptureInfo::Ptr &capture, const Profile::Ptr &profile, std::stop_token stop,
    const std::optional<ShareError> &immediateError) {
  const std::optional<OperationId> operation = acquireOperation(Operation::Delete, stop);
  if (!operation) {
    post(SHDeleteFailed, capture, profile,
         failureInfo(DeleteFailureMessageFactory::unknownErrorMessage()));
    return std::nullopt;
  }
  if (immediateError) {
    deleteFailed(capture, profile, *immediateError);
  } else if (!capture || !profile) {
    deleteFailed(capture, profile, DeleteFailureMessageFactory::unknownErrorMessage());
  } else {
    runGuarded("delete", [&] { deleteWithProfile(capture, profile); });
    finishGuard(*operation, capture, profile);
  }
  return waitForDelete(*operation, stop);
}

std::optional<ShareHandlerBase::DeleteResult> ShareHandlerBase::waitForDelete(
    OperationId id, std::stop_token stop) {
  std::unique_lock lock(mOperationMutex);
  // Ended once the handler has moved on: free, or already running a later operation.
  if (!mOperationEnded.wait(lock, stop,
                            [&] { return mOperationId != id || mOperation == Operation::None; }))
    return std::nullopt;
  return mLastDelete.first == id ? std::optional(mLastDelete.second) : std::nullopt;
}

void ShareHandlerBase::outcomeWillFollow() {
  std::lock_guard lock(mOperationMutex);
  mOutcomeWillFollow = true;
}

std::optional<ShareHandlerBase::OperationId> ShareHandlerBase::acquireOperation(
    Operation operation, std::stop_token stop) {
  std::unique_lock lock(mOperationMutex);
  // A share that is stopped while a delete of this handler runs ends at once.
  const auto stopped = [&] { return operation == Operation::Share && mShareShouldCancel; };
  if (!mOperationEnded.wait(lock, stop,
                            [&] { return mOperation == Operation::None || stopped(); }) ||
      (mOperation != Operation::None && stopped()))
    return std::nullopt;
  mOperation = operation;
  mOutcomeReported = false;
  mOutcomeWillFollow = false;
  mSucceeded = false;
  mStopRefusal.clear();
  return ++mOperationId;
}

bool ShareHandlerBase::claimOutcome(Operation operation, const char *what, bool *succeeded) {
  std::lock_guard lock(mOperationMutex);
  if (mOperation != operation || mOutcomeReported) {
    HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing,
                    "%s reported outside its operation or a second time; dropped", what);
    return false;
  }
  mOutcomeReported = true;
  if (succeeded) *succeeded = mSucceeded = !mShareShouldCancel;
  return true;
}

void ShareHandlerBase::endOperation() {
  {
    std::lock_guard lock(mOperationMutex);
    mOperation = Operation::None;
  }
  mOperationEnded.notify_all();
}

void ShareHandlerBase::finishGuard(OperationId id, const CaptureInfo::Ptr &capture,
                                   const Profile::Ptr &profile) {
  Operation operation = Operation::None;
  {
    std::lock_guard lock(mOperationMutex);
    // A later operation may already have started once this one reported.
    if (mOperationId != id || mOperation == Operation::None || mOutcomeReported ||
        mOutcomeWillFollow)
      return;
    operation = mOperation;
  }
  HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing,
                  "%s ended without reporting an outcome",
                  operation == Operation::Share ? "share" : "delete");
  if (operation == Operation::Share)
    shareFailed(capture, profile, ShareFailureMessageFactory::unknownErrorMessage());
  else
    deleteFailed(capture, profile, DeleteFailureMessageFactory::unknownErrorMessage());
}

std::unique_ptr<ResultTypeBase> ShareHandlerBase::makeResultType(ResultTypeKind kind) {
  switch (kind) {
    case ResultTypeKind::ClipboardString:
      return std::make_unique<ClipboardStringResultType>();
    case ResultTypeKind::ClipboardImage:
      return std::make_unique<ClipboardImageResultType>();
    case ResultTypeKind::None:
      break;
  }
  return nullptr;
}

void ShareHandlerBase::shareCompletedSuccessfully(const CaptureInfo::Ptr &capture,
                                                  const Profile::Ptr &profile) {
  bool succeeded = false;
  if (!claimOutcome(Operation::Share, "shareCompletedSuccessfully", &succeeded)) return;
  if (!succeeded) {
    // A Stop was accepted while the last step ran: what this share put online goes again, and
    // the share ends as the user asked.
    HVLogWithPrefix(LogCategory::Sharing, "A share stopped as it finished is undone");
    if (mJournalEntry && capture && mJournalEntry->remote.isEmpty())
      mJournalEntry->remote = capture->profileSpecificInfo();
    if (capture) {
      capture->setUrl(mUrlBeforeShare);
      capture->setProfileSpecificInfo(mInfoBeforeShare);
    }
    const ShareError cancelled = ShareFailureMessageFactory::uploadCanceledMessage();
    postShareFailed(capture, profile, endJournal(profile, cancelled));
    endOperation();
    return;
  }
  if (capture && profile) {
    runGuarded("result type", [&] {
      if (auto result = makeResultType(profile->resultType()))
        result->handleResult(profile->generateResultTypeDictionary(*capture));
    });
    capture->setIsAlreadyShared(true);
    capture->setIsSharedToInternet(profile->requiresInternetAccess());
  }
  mCurrentlySharing = false;
  post(SHShareCompletedSuccessfully, capture, profile);
  // The history has recorded the share (its observer runs before post() returns).
  endJournal();
  endOperation();
}

void ShareHandlerBase::shareFailed(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile,
                                   const ShareError &error) {
  if (!claimOutcome(Operation::Share, "shareFailed")) return;
  postShareFailed(capture, profile, endJournal(profile, error));
  endOperation();
}

void ShareHandlerBase::postShareFailed(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile,
                                       const ShareError &error) {
  mCurrentlySharing = false;
  post(SHShareFailed, capture, profile, failureInfo(error));
}

void ShareHandlerBase::shareUpdateProgress(const CaptureInfo::Ptr &capture,
                                           const Profile::Ptr &profile, float progressPercent,
                                           qint64 bytesSent, qint64 totalSize) {
  post(SHShareUpdateProgress, capture, profile,
       {{kProgress, progressPercent}, {kBytesSent, bytesSent}, {kTotalSize, totalSize}});
}

void ShareHandlerBase::shareUpdateProgressMessage(const QString &message,
                                                  const CaptureInfo::Ptr &capture,
                                                  const Profile::Ptr &profile) {
  post(SHShareUpdateWithMessage, capture, profile, {{kMessage, message}});
}

// --- Shares in flight ----------------------------------------------------------------------------

void ShareHandlerBase::journalUploadStarting(const CaptureInfo::Ptr &capture,
                                             const Profile::Ptr &profile,
                                             const QVariantMap &lookup) {
  ShareJournal::Entry entry;
  entry.capturePath = capture->filePath();
  entry.title = capture->title();
  entry.profileGUID = capture->profileGUID();
  entry.profile = capture->profileDictionary();
  if (entry.profile.isEmpty() && profile) entry.profile = ProfileManager::dictionaryFromProfile(*profile);
  entry.started = QDateTime::currentDateTimeUtc();
  entry.lookup = lookup;
  // A journal that cannot be written leaves only a kill unsettled: the share goes on.
  if (const auto added = ShareJournal::add(entry)) entry.id = *added;
  mJournalEntry = entry;
}

void ShareHandlerBase::journalRemoteCopy(const QVariantMap &identity) {
  if (!mJournalEntry) return;
  mJournalEntry->remote = identity;
  if (!mJournalEntry->id.isEmpty()) {
    (void)ShareJournal::update(mJournalEntry->id,
                               [&](ShareJournal::Entry &entry) { entry.remote = identity; });
  }
}

void ShareHandlerBase::journalNothingArrived() {
  if (!mJournalEntry) return;
  if (!mJournalEntry->id.isEmpty()) (void)ShareJournal::remove(mJournalEntry->id);
  mJournalEntry.reset();
}

std::expected<std::vector<QVariantMap>, ShareError> ShareHandlerBase::findRemoteCopies(
    const ShareJournal::Entry &, const Profile::Ptr &, std::stop_token) {
  return std::vector<QVariantMap>();
}

std::expected<void, ShareError> ShareHandlerBase::removeRemoteCopy(const QVariantMap &,
                                                                   const Profile::Ptr &,
                                                                   std::stop_token) {
  return std::unexpected(DeleteFailureMessageFactory::unknownErrorMessage());
}

ShareHandlerBase::Settlement ShareHandlerBase::settle(const ShareJournal::Entry &entry,
                                                      const Profile::Ptr &profile,
                                                      const KnownCopy &known, std::stop_token stop,
                                                      bool lateCopyPossible) {
  const bool mayAsk = mMayAskUser.exchange(false);
  Settlement settlement;
  runGuarded("settling a share in flight", [&] {
    std::vector<QVariantMap> copies;
    if (!entry.remote.isEmpty()) {
      copies.push_back(entry.remote);
    } else if (entry.lookup.isEmpty()) {
      settlement = {true, QStringLiteral("nothing was put online")};
      return;
    } else {
      auto found = findRemoteCopies(entry, profile, stop);
      if (!found) {
        settlement = {false, QStringLiteral("the service could not be asked (%1)")
                                 .arg(found.error().message)};
        return;
      }
      copies = std::move(*found);
      // A copy may still be on its way (or not listed yet) for a while after its upload stopped
      // sending; and without the history's records a look-up that finds several cannot tell which
      // is this share's: the share manager decides later.
      if (copies.empty() && lateCopyPossible) {
        settlement = {false, QStringLiteral("no copy found yet")};
        return;
      }
      if (!known && copies.size() > 1) {
        settlement = {false, QStringLiteral("%1 copies could be this share's").arg(copies.size())};
        return;
      }
    }
    int removed = 0;
    int held = 0;
    for (const QVariantMap &copy : copies) {
      if (known && known(copy)) {
        ++held;
        continue;
      }
      if (const auto gone = removeRemoteCopy(copy, profile, stop); !gone) {
        settlement = {false,
                      QStringLiteral("a copy could not be removed (%1)").arg(gone.error().message),
                      true};
        if (!entry.id.isEmpty() && entry.remote != copy) {
          (void)ShareJournal::update(entry.id,
                                     [&](ShareJournal::Entry &kept) { kept.remote = copy; });
        }
        return;
      }
      ++removed;
    }
    settlement = {true, copies.empty() ? QStringLiteral("the service holds no copy")
                        : removed == 0 ? QStringLiteral("the history holds the copy")
                                       : QStringLiteral("%1 copy removed, %2 held by the history")
                                             .arg(removed)
                                             .arg(held)};
  });
  mMayAskUser = mayAsk;
  return settlement;
}

void ShareHandlerBase::endJournal() {
  if (!mJournalEntry) return;
  const ShareJournal::Entry entry = *std::exchange(mJournalEntry, std::nullopt);
  HVLogWithPrefix(LogCategory::Normal | LogCategory::Sharing,
                  "Share of \"%s\" succeeded: recorded in the history", qUtf8Printable(entry.title));
  if (!entry.id.isEmpty()) (void)ShareJournal::remove(entry.id);
}

ShareError ShareHandlerBase::endJournal(const Profile::Ptr &profile, const ShareError &failure) {
  if (!mJournalEntry) return failure;
  const ShareJournal::Entry entry = *std::exchange(mJournalEntry, std::nullopt);
  // The upload has only just stopped sending: a copy may still appear.
  const Settlement settlement = settle(entry, profile, {}, mOperationStop, true);
  const bool kept = !settlement.settled && !entry.id.isEmpty();
  HVLogWithPrefix(LogCategory::Normal | LogCategory::Sharing,
                  "Share of \"%s\" ended without success: %s%s", qUtf8Printable(entry.title),
                  qUtf8Printable(settlement.note), kept ? "; kept to settle later" : "");
  if (entry.id.isEmpty()) return failure;
  if (settlement.settled) {
    (void)ShareJournal::remove(entry.id);
    return failure;
  }
  ShareJournal::release(entry.id);
  return settlement.copyRemains ? ShareFailureMessageFactory::copyLeftOnlineMessage(failure)
                                : ShareFailureMessageFactory::unconfirmedMessage(failure);
}

ShareHandlerBase::Settlement ShareHandlerBase::settleShareInFlight(
    const ShareJournal::Entry &entry, const Profile::Ptr &profile, const KnownCopy &known,
    std::stop_token stop, bool lateCopyPossible) {
  const std::optional<OperationId> operation = acquireOperation(Operation::Delete, stop);
  if (!operation) return {false, QStringLiteral("the program quit first")};
  mOperationStop = stop;
  const Settlement settlement = settle(entry, profile, known, stop, lateCopyPossible);
  endOperation();
  return settlement;
}

void ShareHandlerBase::deleteCompletedSuccessfully(const CaptureInfo::Ptr &capture,
                                                   const Profile::Ptr &profile) {
  if (!claimOutcome(Operation::Delete, "deleteCompletedSuccessfully")) return;
  post(SHDeleteCompletedSuccessfully, capture, profile);
  endDelete({});
}

void ShareHandlerBase::deleteFailed(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile,
                                    const ShareError &error) {
  if (!claimOutcome(Operation::Delete, "deleteFailed")) return;
  post(SHDeleteFailed, capture, profile, failureInfo(error));
  endDelete(std::unexpected(error));
}

void ShareHandlerBase::endDelete(DeleteResult result) {
  {
    std::lock_guard lock(mOperationMutex);
    mLastDelete = {mOperationId, std::move(result)};
  }
  endOperation();
}

void ShareHandlerBase::post(const char *name, const CaptureInfo::Ptr &capture,
                            const Profile::Ptr &profile, QVariantMap userInfo) {
  // A missing record or profile leaves out its own key only; the rest is still delivered.
  if (capture) userInfo.insert(kCaptureInfo, QVariant::fromValue(capture));
  if (profile) userInfo.insert(kProfile, QVariant::fromValue(profile));
  NotificationCenter::defaultCenter().post(QString::fromLatin1(name), this, userInfo);
}

void ShareHandlerBase::displayAlertMessage(const QVariantMap &messages) {
  const QString messageText = messages.value(QStringLiteral("messageText")).toString();
  const QString informativeText = messages.value(QStringLiteral("informativeText")).toString();
  MainThread::run(
      [messageText, informativeText] {
        QMessageBox alert(QMessageBox::Warning, QString(), messageText, QMessageBox::Ok);
        WindowTitles::name(alert, QStringLiteral("ShareHandlerAlert"));
        alert.setInformativeText(informativeText);
        alert.show();
        alert.raise();
        alert.activateWindow();
        alert.exec();
      },
      MainThread::Wait::Yes);
}

QString ShareHandlerBase::makeCodeFrom(const QString &codeTemplate, const QVariantMap &info) {
  // One pass over the template: a value put in is never searched again, so a title or a name that
  // happens to contain a placeholder arrives as written.
  QString code;
  code.reserve(codeTemplate.size());
  const QStringView rest(codeTemplate);
  qsizetype at = 0;
  while (at < rest.size()) {
    const QString *placeholder = nullptr;
    QString value;
    for (auto it = info.cbegin(); it != info.cend(); ++it) {
      // An empty key would match everywhere; the longest key wins where keys overlap.
      if (it.key().isEmpty() || !rest.mid(at).startsWith(it.key())) continue;
      if (!placeholder || it.key().size() > placeholder->size()) {
        placeholder = &it.key();
        value = it.value().toString();
      }
    }
    if (placeholder) {
      code += value;
      at += placeholder->size();
    } else {
      code += rest.at(at);
      ++at;
    }
  }
  return code;
}

}  // namespace vesk
